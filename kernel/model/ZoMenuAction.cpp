/*
 * Runs a stored command on the shared menu target, then clears that target; without a target it
 * returns 0.
 */
#include "kernel/model/ZoMenuAction.h"

#include "kernel/model/ZoSimpleVek.h"

ZoMenuAction::ZoMenuAction(unsigned command) : command_(command) {}
ZoMenuAction::~ZoMenuAction() = default;

char ZoMenuAction::Execute(void *) {
  ZoSimpleVek *&target = zoMenuTargetVek();
  if (!target) return 0;
  ZoSimpleVek *vek = target;
  vek->call_menu_action(int(command_));
  target = nullptr;
  return 1;
}
