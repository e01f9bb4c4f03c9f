#include "wrapper/NxSystemFont.h"
#include "wrapper/NxSystem.h"

#include "platform/base/text.h"

#include <cstdlib>
#include <cstring>

namespace {
int defaultFontSize = 0;
char defaultFontName[32] = {};
char printFont = 0;

// The wrapper's string 3 in the English and the Japanese resources (the
// Japanese face is a Mincho face in code page 932).
const char *defaultFaceResource() {
  return pf::isJapanese() ? "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9" : "Courier New";
}
}  // namespace

int NxGetDefaultFontSize() {
  if (defaultFontSize == 0) {
    const char *v = NxGetEnvironment("Vekmosaicworks", "DefaultFontSize");
    defaultFontSize = v ? std::atoi(v) : 18;
  }
  return defaultFontSize;
}

const char *NxGetDefaultFontName() {
  if (!defaultFontName[0]) {
    const char *v = NxGetEnvironment("Vekmosaicworks", "DefaultFontName");
    std::strncpy(defaultFontName, v ? v : defaultFaceResource(), sizeof defaultFontName - 1);
  }
  return defaultFontName;
}

void NxChangePrintFont(char on) { printFont = on; }
char NxGetPrintFontFlag() { return printFont; }
