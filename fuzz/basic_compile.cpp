// Feeds arbitrary text to the BASIC compiler: lexer, grammar, declarations,
// the object-statement rewriting and the compile-time stores; a program that
// compiles has each of its procedures run, confined and bounded
// (fuzz/script_run.h).
// Flags: -DZO_SCRIPT_VARIANT_BASIC
// Links: Tolvbasrun
#include "fuzz/script_run.h"
#include "script/basic/BasicLanguage.h"

#include <cstdint>
#include <string>

namespace {
fuzzrun::Watch *watch = nullptr;

void runAll(zobasic::BasicLanguage &b, int instance) {
  fuzzrun::runAll(*watch, b.symbols(),
                  [&](const char *name, int argc, zobasic::Datum *args) { b._run(instance, name, argc, args); });
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  watch = &fuzzrun::start(argc, argv);
  return 0;
}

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
  const int cells = b._parse(text.c_str(), &errors, nullptr, 1);
  delete[] errors;
  if (cells >= 0) runAll(b, 1);
  // The text as a body with objects declared, so that its lines go through
  // the bridge's check and rewriting.
  const std::string body = "Dim o As Object\nDim a As Object\nSub z(Dim k As Number)\nDim x As Object\nDim n As Number\n" +
                           text + "\nEnd Sub\n";
  errors = nullptr;
  b._init();
  const int bodyCells = b._parse(body.c_str(), &errors, nullptr, 2);
  delete[] errors;
  if (bodyCells >= 0) runAll(b, 2);
  return 0;
}
