#pragma once
// Object types that scripts may declare: class names from the user's type
// list, each made by the data-class library that registered it.
#include "script/engine/ZoScriptVariant.h"

class ZoBasicObject;

namespace ZO_SCRIPT_NS {

using ZoUserObjectFactory = ZoBasicObject *(*)(const char *className);

// Registers the maker of a class's objects (replacing an earlier one).
void registerUserType(const char *className, ZoUserObjectFactory factory);
void clearUserTypes();
// A new object of the class, or null when no maker knows it.
ZoBasicObject *createUserObject(const char *className);

}  // namespace ZO_SCRIPT_NS
