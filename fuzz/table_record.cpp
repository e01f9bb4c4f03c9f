// Feeds arbitrary bytes to the table's record readers (see vek_record.h).
// Links: Zobench
// Builds: Tolvgrid zo_home_resources
#include "fuzz/vek_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const fuzzrecord::Target t = fuzzrecord::make("table_record", "Tolvgrid.dll", "_ZoTableVek_CREATE_VEK@0");
  return fuzzrecord::run(t, data, size);
}
