#pragma once
// Objects of the classes that the user's type list names, made by the desk
// top's class manager from the data-class library that serves the class.
#include "script/engine/ZoScriptVariant.h"

class ZoBasicObject;

namespace ZO_SCRIPT_NS {

// A new object of the class, or null when none can be made.
ZoBasicObject *createUserObject(const char *className);

}  // namespace ZO_SCRIPT_NS
