// What every procedure interpreter of the process shares, built by the first
// instance: the keyword list with the builtins of the users' builtin tables
// and the object types of the user's type list.
#include "script/procedure/ZoProcStartup.h"

#include "script/engine/ZoMachine.h"
#include "script/engine/ZoStartup.h"
#include "script/procedure/ZoProcLexer.h"

namespace ZO_SCRIPT_NS {

void procedureStartUp() {
  resetProgramStep();
  programStep();
  buildKeywords();
  readUserBuiltinTables();
  readUserTypeList();
}

void procedureRelease() {
  freeKeywords();
  releaseBuiltinLibraries();
}

}  // namespace ZO_SCRIPT_NS
