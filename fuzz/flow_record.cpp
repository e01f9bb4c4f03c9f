// Feeds arbitrary bytes to the screen flow's record readers and those of the
// veks a flow is made of (see vek_record.h).
// Links: Zobench
// Builds: Tolvcourse Tolvfluxform zo_home_resources
#include "fuzz/vek_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const fuzzrecord::Target t =
      fuzzrecord::make("flow_record", "Tolvcourse.dll", "_ZoScreenFlowVek_CREATE_VEK@0");
  return fuzzrecord::run(t, data, size);
}
