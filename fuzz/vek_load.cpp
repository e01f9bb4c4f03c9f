// Feeds arbitrary bytes to the vek file reader: the whole reader on a disk
// file (format check, tree reader, linking onto a desk top), the tree reader
// on a memory stream with both integer widths, and the native items read one
// by one.
#include "fuzz/fuzz_desk.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string scratchFile;

void loadTree(const std::uint8_t *data, std::size_t size, int width) {
  ZoSave::SetIntegerWidth(width);
  ZoSave in(reinterpret_cast<char *>(const_cast<std::uint8_t *>(data)), static_cast<ULONG>(size), ZO_NATIVE_READ);
  if (!in.Open()) return;
  load(static_cast<NxStorage *>(&in), 1);
  in.Close();
  fuzzdesk::clearDesk();
}

// One record's worth of items: tags until the end item, nested sections and
// the model's record read as the reader reads them, everything else dropped.
bool walk(ZoSave &in, int depth) {
  for (int items = 0; items < 10000; ++items) {
    int tag = 0;
    if (!in.ClassTagRead(&tag)) return false;
    if (tag <= -1 && tag >= -5) return in.ClassEndRead();
    switch (tag) {
      case 1: {
        std::int32_t indexes[3];
        ULONG got = 0;
        if (!in.VekReadRaw(indexes, sizeof indexes, &got)) return false;
        break;
      }
      case 14:
      case 8:
        if (depth > 8 || !in.DtypeRead() || !walk(in, depth + 1)) return false;
        break;
      case 15: {
        ZoSimpleModel model;
        if (!in.DtypeRead() || !model.load(&in)) return false;
        break;
      }
      case 30: {
        char **names = nullptr;
        unsigned count = 0;
        if (!in.VekRead(&names, ZO_STRING, &count)) return false;
        for (unsigned i = 0; i < count; ++i) FreeString(&names[i]);
        delete[] names;
        break;
      }
      case 31: {
        std::int32_t *ints = nullptr;
        unsigned count = 0;
        if (!in.VekRead(&ints, ZO_INT, &count)) return false;
        delete[] ints;
        break;
      }
      case 32: {
        ZoDictionary *d = nullptr;
        const char ok = in.VekRead(&d, ZO_DICTIONARY);
        delete d;
        if (!ok) return false;
        break;
      }
      case 33: {
        NxFont *f = nullptr;
        const char ok = in.VekRead(&f, ZO_SAVE_FONT);
        delete f;
        if (!ok) return false;
        break;
      }
      default:
        if (!in.VekRead(nullptr)) return false;
        break;
    }
  }
  return false;
}

void readAll(const std::uint8_t *data, std::size_t size, int width) {
  ZoSave::SetIntegerWidth(width);
  ZoSave in(reinterpret_cast<char *>(const_cast<std::uint8_t *>(data)), static_cast<ULONG>(size), ZO_NATIVE_READ);
  if (!in.Open()) return;
  char *version = nullptr;
  if (!load_string(&version, &in)) return;
  FreeString(&version);
  std::uint32_t count = 0;
  in.Read10Int(&count, 1);
  for (int records = 0; records < 1000; ++records) {
    char *name = nullptr;
    if (!load_string(&name, &in)) break;
    FreeString(&name);
    if (!walk(in, 0)) break;
  }
  in.Close();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  fuzzdesk::start("vek_load");
  scratchFile = fuzzdesk::scratchFile();
  (void)argc;
  (void)argv;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzzdesk::loadFile(scratchFile, data, size);
  loadTree(data, size, 4);
  loadTree(data, size, 2);
  readAll(data, size, 4);
  readAll(data, size, 2);
  ZoSave::SetIntegerWidth(4);
  return 0;
}
