// Feeds arbitrary bytes to the table's record readers: as the model's part
// of a native stream in the current layout and in the oldest one, and as
// whole .vek and .pcf files loaded by name. The first byte picks the way.
// Links: Zobench
// Builds: Tolvgrid zo_home_resources
#include "fuzz/fuzz_desk.h"
#include "platform/library/library.h"
#include "wrapper/NxRectangle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string vekFile, pcfFile;

ZoSimpleVek *tableVek() {
  const char *home = std::getenv("ZO_HOME_DIR");
  if (!home) return nullptr;
  fuzzdesk::start("table_record", {"-ZODIR", pf::toSystemPath(home)});
  void *library = pf::loadLibrary(pf::toSystemPath(home) + "\\system\\veklib\\Tolvgrid.dll");
  using Make = void *(*)();
  auto make = reinterpret_cast<Make>(library ? pf::libraryExport(library, "_ZoTableVek_CREATE_VEK@0") : nullptr);
  auto *vek = static_cast<ZoSimpleVek *>(make ? make() : nullptr);
  NxRectangle area(10, 10, 300, 200);
  if (!vek || !vek->create(nullptr, &area, 1, NXBORDER_SOLID)) return nullptr;
  vek->show();
  vekFile = fuzzdesk::scratchFile(".vek");
  pcfFile = fuzzdesk::scratchFile(".pcf");
  return vek;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static ZoSimpleVek *vek = tableVek();
  if (!vek) std::abort();  // ZO_HOME_DIR names an installation with the vek's library
  if (size < 1) return 0;
  const int way = data[0] % 4;
  ++data, --size;
  if (way < 2) {
    ZoSave in(reinterpret_cast<char *>(const_cast<std::uint8_t *>(data)), static_cast<ULONG>(size), ZO_NATIVE_READ);
    if (in.Open()) {
      if (way == 1) in.GetSaveImpl()->SetVersion(nullptr, "V00 L20");
      vek->get_model()->load(&in);
      in.Close();
    }
    vek->redisplay();
  } else {
    // The loaded file's veks go; the one made here stays for the next input.
    const std::string &file = way == 2 ? vekFile : pcfFile;
    if (FILE *f = std::fopen(file.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      std::string name = pf::toSystemPath(file);
      load(name.data(), 1);
      fuzzdesk::clearDesk({vek});
    }
  }
  pf::processPendingMessages();
  ZoSaveObjectNesting() = 0;
  ZoSave::SetIntegerWidth(4);
  return 0;
}
