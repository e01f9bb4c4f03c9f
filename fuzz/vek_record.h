#pragma once
// A plug-in vek's record readers fed arbitrary bytes: as the model's part of
// a native stream in the current layout and in the oldest one, and as whole
// .vek and .pcf files loaded by name. The first byte picks the way.
#include "fuzz/fuzz_desk.h"
#include "platform/library/library.h"
#include "wrapper/NxRectangle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzrecord {

struct Target {
  ZoSimpleVek *vek = nullptr;
  std::string vekFile, pcfFile;
};

// The vek made once by the factory of the installation's vek library (the
// name table's reader lives in the desktop library, which is not loaded).
inline Target make(const char *target, const char *library, const char *factory) {
  Target t;
  const char *home = std::getenv("ZO_HOME_DIR");
  if (!home) return t;
  fuzzdesk::start(target, {"-ZODIR", pf::toSystemPath(home)});
  void *lib = pf::loadLibrary(pf::toSystemPath(home) + "\\system\\veklib\\" + library);
  using Make = void *(*)();
  auto made = reinterpret_cast<Make>(lib ? pf::libraryExport(lib, factory) : nullptr);
  auto *vek = static_cast<ZoSimpleVek *>(made ? made() : nullptr);
  NxRectangle area(10, 10, 300, 200);
  if (!vek || !vek->create(nullptr, &area, 1, NXBORDER_SOLID)) return t;
  vek->show();
  t.vek = vek;
  t.vekFile = fuzzdesk::scratchFile(".vek");
  t.pcfFile = fuzzdesk::scratchFile(".pcf");
  return t;
}

inline int run(const Target &t, const std::uint8_t *data, std::size_t size) {
  if (!t.vek) std::abort();  // ZO_HOME_DIR names an installation with the vek's library
  if (size < 1) return 0;
  const int way = data[0] % 4;
  ++data, --size;
  if (way < 2) {
    ZoSave in(reinterpret_cast<char *>(const_cast<std::uint8_t *>(data)), static_cast<ULONG>(size), ZO_NATIVE_READ);
    if (in.Open()) {
      if (way == 1) in.GetSaveImpl()->SetVersion(nullptr, "V00 L20");
      t.vek->get_model()->load(&in);
      in.Close();
    }
    t.vek->redisplay();
  } else {
    // The loaded file's veks go; the one made here stays for the next input.
    const std::string &file = way == 2 ? t.vekFile : t.pcfFile;
    if (FILE *f = std::fopen(file.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      std::string name = pf::toSystemPath(file);
      load(name.data(), 1);
      fuzzdesk::clearDesk({t.vek});
    }
  }
  pf::processPendingMessages();
  ZoSaveObjectNesting() = 0;
  ZoSave::SetIntegerWidth(4);
  return 0;
}

}  // namespace fuzzrecord
