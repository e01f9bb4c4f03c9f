#include "kernel/services/ZoClassManager.h"

// The class records and the manager's list come with the class manager's
// work; the base class exists already for the values that hold its objects.
ZoClass::~ZoClass() = default;

ZoClassManager::ZoClassManager() = default;
ZoClassManager::~ZoClassManager() = default;
ZoClass *ZoClassManager::ClassAt(const char *, ZOCLASSTYPE) { return nullptr; }
