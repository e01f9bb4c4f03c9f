#include "kernel/model/ZoMenuAction.h"

ZoMenuAction::ZoMenuAction(unsigned command) : command_(command) {}
ZoMenuAction::~ZoMenuAction() = default;

char ZoMenuAction::Execute(void *) { return 0; }
