// What every BASIC interpreter of the process shares, built by the first
// instance and released by the last.
#include "script/basic/BasicLanguage.h"
#include "script/basic/ZoBasicLexer.h"

namespace ZO_SCRIPT_NS {

void basicStartUp() {
  resetProgramStep();
  programStep();
  buildBasicKeywords();
}

void basicRelease() {
  freeBasicKeywords();
  basicfiles::closeAll();
  closeBasicOleDriver();
}

}  // namespace ZO_SCRIPT_NS
