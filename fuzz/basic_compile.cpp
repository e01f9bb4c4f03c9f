// Feeds arbitrary text to the BASIC compiler: lexer, grammar, declarations,
// the object-statement rewriting and the compile-time stores. Programs are
// compiled, never run (a random program may loop forever).
// Flags: -DZO_SCRIPT_VARIANT_BASIC
// Links: Tolvbasrun
#include "fuzz/desktop_fakes.h"
#include "script/basic/BasicLanguage.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static zobasic::BasicLanguage *keeper = new zobasic::BasicLanguage;  // keeps the keyword list alive
  (void)keeper;
  const std::string text(reinterpret_cast<const char *>(data), size);
  zobasic::BasicLanguage b;
  char *errors = nullptr;
  b._init();
  b._parse(text.c_str(), &errors, nullptr, 1);
  // A second parse over the first, as a host does on every change.
  b._init();
  b._parse(text.c_str(), &errors, nullptr, 1);
  delete[] errors;
  // The text as a body with objects declared, so that its lines go through
  // the bridge's check and rewriting.
  const std::string body = "Dim o As Object\nDim a As Object\nSub z(Dim k As Number)\nDim x As Object\nDim n As Number\n" +
                           text + "\nEnd Sub\n";
  errors = nullptr;
  b._init();
  b._parse(body.c_str(), &errors, nullptr, 2);
  delete[] errors;
  return 0;
}
