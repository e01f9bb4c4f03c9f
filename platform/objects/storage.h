#pragma once
// The object files' structured storage: named streams of bytes in one file,
// guarded by a checksum so that a damaged file is refused whole.
//
// Layout (all numbers 32-bit little-endian):
//   8 bytes   signature "ZOSTG\r\n\x1a"
//   4         version (1)
//   4         number of streams
//   per stream:
//     4       name length (1 to 255), then the name's bytes
//     4       data length, then the data
//   4         CRC-32 of every byte before it
#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace pf {

class ObjectStorage {
 public:
  // Replaces a stream of the same name.
  void put(const std::string &name, const QByteArray &data);
  // Null when the storage has no stream of that name.
  const QByteArray *get(const std::string &name) const;
  void clear() { streams_.clear(); }

  QByteArray save() const;
  // False, and out left empty, for anything but a whole, intact storage.
  static bool load(const QByteArray &bytes, ObjectStorage *out);

 private:
  std::vector<std::pair<std::string, QByteArray>> streams_;
};

std::uint32_t crc32(const char *data, std::size_t length);

}  // namespace pf
