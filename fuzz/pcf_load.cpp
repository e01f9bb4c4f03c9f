// Feeds arbitrary bytes to the common-format reader: the whole reader on a
// disk file (format check, header, records, linking onto a desk top), the
// tree reader and the memory loader on images in memory, and the labelled
// items of a vek's class section read one by one.
#include "fuzz/fuzz_desk.h"
#include "kernel/services/ZoTagList.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxRectangle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string scratchFile;
ZoTagList *tags = nullptr;

// The items of one class section, by the types their tags stand for.
void readItems(const std::uint8_t *data, std::size_t size, int mode) {
  ZoSave in(reinterpret_cast<char *>(const_cast<std::uint8_t *>(data)), static_cast<ULONG>(size), ZO_COMMON_READ);
  if (!in.Open()) return;
  in.GetSaveImpl()->SetTagList(tags);
  in.GetSaveImpl()->SetTagMode(mode);
  in.SetTagTable(const_cast<char *>("Fuzz"));
  static const int types[] = {ZO_INT,    ZO_NUMBER,     ZO_STRING,        ZO_DICTIONARY,    ZO_SAVE_FONT,
                              ZO_SAVE_COLOR, ZO_SAVE_LINEATTR, ZO_SAVE_RECTANGLE, ZO_SAVE_SLOT, ZO_BOOLEAN};
  for (int items = 0; items < 1000; ++items) {
    int tag = 0;
    if (!in.ClassTagRead(&tag)) break;
    if (tag >= 1 && tag <= 10) {
      void *value = nullptr;
      std::int32_t scalar[2] = {0, 0};
      const int type = types[tag - 1];
      const bool simple = type == ZO_INT || type == ZO_NUMBER || type == ZO_BOOLEAN;
      if (!in.VekRead(simple ? static_cast<void *>(scalar) : &value, type)) break;
      if (!simple && value) ZoSaveFreeElement(type, value);
    } else if (tag == 11) {
      char **strings = nullptr;
      if (!in.VekRead(&strings, ZO_STRING, 3u)) break;
      for (int i = 0; i < 3; ++i) FreeString(&strings[i]);
      delete[] strings;
    } else if (tag == 12) {
      std::int32_t *ints = nullptr;
      if (!in.VekRead(&ints, ZO_INT, 4u)) break;
      delete[] ints;
    }
  }
  in.Close();
}

void loadTree(const std::uint8_t *data, std::size_t size) {
  ZoSave in(reinterpret_cast<char *>(const_cast<std::uint8_t *>(data)), static_cast<ULONG>(size), ZO_COMMON_READ);
  if (!in.Open()) return;
  load(static_cast<NxStorage *>(&in), 1);
  in.Close();
  fuzzdesk::clearDesk();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzdesk::start("pcf_load");
  tags = ZoNewTagList();
  static const char *const fields[] = {"I", "N", "S", "D", "F", "C", "L", "R", "Slot", "B", "Strings", "Ints"};
  for (int i = 0; i < 12; ++i) tags->entry(i + 1, const_cast<char *>(fields[i]), const_cast<char *>("Fuzz"));
  scratchFile = fuzzdesk::scratchFile(".pcf");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzzdesk::loadFile(scratchFile, data, size);
  loadTree(data, size);
  if (size < (1u << 20)) {
    std::string copy(reinterpret_cast<const char *>(data), size);
    memoryload(copy.data(), static_cast<ULONG>(copy.size()), 1);
    fuzzdesk::clearDesk();
  }
  for (int mode : {0, 2, 5}) readItems(data, size, mode);
  ZoSaveObjectNesting() = 0;
  ZoSave::SetIntegerWidth(4);
  return 0;
}
