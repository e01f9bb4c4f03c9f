// What every BASIC interpreter of the process shares, built by the first
// instance and released by the last.
#include "script/basic/BasicLanguage.h"
#include "script/basic/ZoBasicLexer.h"
#include "script/engine/ZoStartup.h"

namespace ZO_SCRIPT_NS {

static_assert(TK_USER_TYPE == 402, "the engine installs user types with this token");

void basicStartUp() {
  resetProgramStep();
  programStep();
  buildBasicKeywords();
  readUserBuiltinTables();
  readUserTypeList();
}

void basicRelease() {
  freeBasicKeywords();
  releaseBuiltinLibraries();
  basicfiles::closeAll(basicfiles::current());
  closeBasicOleDriver();
}

}  // namespace ZO_SCRIPT_NS
