/*
 * Makes an object of a named data class through the desk top's class manager; a null name, or no
 * desk top, manager or class of that name, gives null.
 */
#include "script/engine/ZoUserTypes.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"

namespace ZO_SCRIPT_NS {

ZoBasicObject *createUserObject(const char *className) {
  if (!className) return nullptr;
  ZoDeskTop *desk = zodesk::get();
  ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
  ZoClass *cls = classes ? classes->ClassAt(className, ZO_DATACLASS) : nullptr;
  return cls ? static_cast<ZoBasicObject *>(cls->CreateInstance()) : nullptr;
}

}  // namespace ZO_SCRIPT_NS
