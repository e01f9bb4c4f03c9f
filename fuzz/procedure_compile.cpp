// Feeds arbitrary text to the procedure-language compiler: lexer, grammar,
// declarations and the compile-time stores. Scripts are compiled, never run
// (a random script may loop forever).
// Flags: -DZO_SCRIPT_VARIANT_PROCEDURE
// Links: Tolvroutrun
#include "fuzz/desktop_fakes.h"
#include "script/procedure/Procedure.h"

#include <cstdint>
#include <string>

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
  p._parse(text.c_str(), &errors);
  delete[] errors;
  return 0;
}
