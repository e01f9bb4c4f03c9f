// Feeds arbitrary bytes to the desktop snapshot reader: the file found by
// its name along the snapshot path, its integer width told from its first
// bytes, the attribute records applied and the vek part read onto the desk.
#include "fuzz/fuzz_desk.h"
#include "desktop/VekDictionary.h"
#include "platform/file/pathmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string directory;
}  // namespace

// The desk top reads the class manager's name table of its installation
// directory through the desktop library; here the installation has none, and
// the kernel's own classes are the ones a snapshot can make.
int ReadNameTableLibraries(const std::string &, std::vector<std::pair<std::string, std::string>> *) { return 0; }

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
