/*
 * Packs named byte streams into one checksummed block and unpacks it again. save() writes the
 * header and the streams in the order they were first put, then a CRC over all of it. load()
 * checks signature and CRC before it relies on any length, and hands over the result only when
 * every byte is accounted for.
 */
#include "platform/objects/storage.h"

#include <array>
#include <cstring>

namespace pf {

namespace {

constexpr char kSignature[8] = {'Z', 'O', 'S', 'T', 'G', '\r', '\n', '\x1a'};
constexpr std::uint32_t kVersion = 1;

void putWord(QByteArray &out, std::uint32_t v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  out.append(b, 4);
}

// Keeps a reference, so the array must outlive the reader. The position never passes the end, and
// a read that fails moves nothing and leaves its output alone.
struct Reader {
  const QByteArray &bytes;
  qsizetype at = 0;
  bool word(std::uint32_t *v) {
    if (bytes.size() - at < 4) return false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    *v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    at += 4;
    return true;
  }
  bool take(std::uint32_t n, QByteArray *out) {
    if (std::uint64_t(bytes.size() - at) < n) return false;
    *out = bytes.mid(at, qsizetype(n));
    at += qsizetype(n);
    return true;
  }
};

}  // namespace

// The usual reflected CRC-32, with the table built on the first call. Zero bytes give 0, and the
// text 123456789 gives 0xCBF43926.
std::uint32_t crc32(const char *data, std::size_t length) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void ObjectStorage::put(const std::string &name, const QByteArray &data) {
  for (auto &[n, d] : streams_)
    if (n == name) {
      d = data;
      return;
    }
  streams_.emplace_back(name, data);
}

// The pointer leads into streams_, so a later put of a new name or a clear() invalidates it.
const QByteArray *ObjectStorage::get(const std::string &name) const {
  for (const auto &[n, d] : streams_)
    if (n == name) return &d;
  return nullptr;
}

// An empty storage takes 20 bytes: 8 of signature, then version, count and CRC. Names must have 1
// to 255 bytes, since load() refuses others.
QByteArray ObjectStorage::save() const {
  QByteArray out(kSignature, sizeof kSignature);
  putWord(out, kVersion);
  putWord(out, std::uint32_t(streams_.size()));
  for (const auto &[n, d] : streams_) {
    putWord(out, std::uint32_t(n.size()));
    out.append(n.data(), qsizetype(n.size()));
    putWord(out, std::uint32_t(d.size()));
    out.append(d);
  }
  putWord(out, crc32(out.constData(), std::size_t(out.size())));
  return out;
}

bool ObjectStorage::load(const QByteArray &bytes, ObjectStorage *out) {
  if (!out) return false;
  out->clear();
  if (bytes.size() < qsizetype(sizeof kSignature) + 12 ||
      std::memcmp(bytes.constData(), kSignature, sizeof kSignature) != 0)
    return false;
  Reader r{bytes, bytes.size() - 4};
  std::uint32_t sum = 0;
  if (!r.word(&sum) || sum != crc32(bytes.constData(), std::size_t(bytes.size() - 4))) return false;
  // The CRC is cut off so that no stream length can reach into it.
  const QByteArray body = bytes.left(bytes.size() - 4);
  Reader b{body, qsizetype(sizeof kSignature)};
  std::uint32_t version = 0, count = 0;
  if (!b.word(&version) || version != kVersion || !b.word(&count)) return false;
  ObjectStorage s;
  // A stream takes at least 9 bytes, so a count too large for the body fails at the first read
  // past its end.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t nameLength = 0, dataLength = 0;
    QByteArray name, data;
    if (!b.word(&nameLength) || nameLength == 0 || nameLength > 255 || !b.take(nameLength, &name) ||
        !b.word(&dataLength) || !b.take(dataLength, &data))
      return false;
    // A stream named twice is a damaged file: which one counts is unknown.
    if (s.get(name.toStdString())) return false;
    s.put(name.toStdString(), data);
  }
  if (b.at != body.size()) return false;
  *out = std::move(s);
  return true;
}

}  // namespace pf
