// Feeds arbitrary bytes to the desktop snapshot reader: the file found by
// its name along the snapshot path, its integer width told from its first
// bytes, the attribute records applied and the vek part read onto the desk.
#include "fuzz/fuzz_desk.h"
#include "platform/file/pathmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string directory;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  directory = fuzzdesk::scratchDirectory();
  if (directory.empty()) return 1;
  const std::string home = pf::toSystemPath(directory);
  fuzzdesk::start("snp_load", {"-ZODIR", home, "-ZOSNAPSHOTPATH", home});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (FILE *f = std::fopen((directory + "/fuzz.snp").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    char name[] = "fuzz";
    fuzzdesk::desk()->Load(name);
    fuzzdesk::clearDesk();
  }
  ZoSave::SetIntegerWidth(4);
  return 0;
}
