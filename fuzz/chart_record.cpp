// Feeds arbitrary bytes to the chart's record readers (see vek_record.h).
// Links: Zobench
// Builds: Tolvchart zo_home_resources
#include "fuzz/vek_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const fuzzrecord::Target t = fuzzrecord::make("chart_record", "Tolvchart.dll", "_ZoMChartVek_CREATE_VEK@0");
  return fuzzrecord::run(t, data, size);
}
