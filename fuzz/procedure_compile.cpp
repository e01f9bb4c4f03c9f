// Feeds arbitrary text to the procedure-language compiler: lexer, grammar,
// declarations and the compile-time stores; a script that compiles has each
// of its functions run, confined and bounded (fuzz/script_run.h).
// Flags: -DZO_SCRIPT_VARIANT_PROCEDURE
// Links: Tolvroutrun
#include "fuzz/script_run.h"
#include "script/procedure/Procedure.h"

#include <cstdint>
#include <string>

namespace {
fuzzrun::Watch *watch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  watch = &fuzzrun::start(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static zoproc::Procedure *keeper = new zoproc::Procedure;  // keeps the keyword list alive
  (void)keeper;
  const std::string text(reinterpret_cast<const char *>(data), size);
  zoproc::Procedure p;
  char *errors = nullptr;
  p._init();
  p._parse(text.c_str(), &errors);
  // A second parse over the first, as a host does on every change.
  p._init();
  const int cells = p._parse(text.c_str(), &errors);
  delete[] errors;
  if (cells >= 0)
    fuzzrun::runAll(*watch, p.symbols(), [&](const char *name, int argc, zoproc::Datum *args) { p._run(name, argc, args); });
  return 0;
}
