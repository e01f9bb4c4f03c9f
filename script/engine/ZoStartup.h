#pragma once
// The users' builtin tables ("bltintab" in each builtin directory) and the
// user type list ("userdef.lst"), read into the keyword list at start-up.
#include "script/engine/ZoScriptVariant.h"

namespace ZO_SCRIPT_NS {

void readUserBuiltinTables();
void readUserTypeList();
// Unloads the libraries the tables named.
void releaseBuiltinLibraries();

}  // namespace ZO_SCRIPT_NS
