// Feeds arbitrary bytes to the object files' storage reader and, when they
// make a whole storage, to a client item reading its streams from it; the
// item then gives its text, its data for the clipboard and a clone. The
// input is a storage without its checksum, which is added here so that the
// reader's parsing, not the checksum, is what the fuzzer explores.
#include "platform/objects/clientitem.h"
#include "platform/objects/storage.h"

#include <QMimeData>

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const std::uint32_t sum = pf::crc32(bytes.constData(), std::size_t(bytes.size()));
  for (int i = 0; i < 4; ++i) bytes.append(char((sum >> (8 * i)) & 0xFF));
  pf::ObjectStorage storage;
  if (!pf::ObjectStorage::load(bytes, &storage)) return 0;
  // A storage read back writes the same bytes.
  if (storage.save() != bytes) __builtin_trap();
  pf::OleDocument document;
  auto *item = new pf::OleClientItem(&document);
  bool ok = true;
  item->Serialize(storage, false, &ok);
  if (!ok) return 0;
  std::string text;
  item->GetText(&text);
  std::unique_ptr<QMimeData> mime(item->MakeMimeData());
  auto *clone = new pf::OleClientItem(&document);
  clone->CreateCloneFrom(*item);
  return 0;
}
