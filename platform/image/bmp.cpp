/*
 * Reads and writes uncompressed BMP data byte by byte, low byte first, so neither the host's byte
 * order nor alignment matters. parseBmp checks the headers and records where table and rows lie
 * without copying them; readBmpTable then uses that layout on the same data. encodeBmp builds a
 * whole file in one buffer from a header with its table behind it.
 */
#include "platform/image/dib.h"

#include <cstring>

namespace pf {

namespace {
std::uint16_t get16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
void put16(std::uint8_t *p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t *p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kMaxTable = 256;
}  // namespace

// An answer of 0 means no table, as at 24 bits.
int dibColorNum(int depth) {
  switch (depth) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// A clrUsed of 0 stands for the full table of the depth.
std::uint32_t dibTableSize(const BitmapInfoHeader &h) {
  return h.clrUsed ? h.clrUsed : static_cast<std::uint32_t>(dibColorNum(h.bitCount));
}

std::uint32_t dibImageSize(std::int32_t width, std::int32_t height, int depth) {
  if (width <= 0 || height <= 0 || depth <= 0) return 0;
  // Multiplied in 64 bits so that a large picture cannot wrap to a small size. A result beyond 32
  // bits gives 0, the same answer as for bad dimensions.
  const std::uint64_t size = std::uint64_t(height) * dibRowBytes(width, depth);
  return size > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(size);
}

// Accepts data with or without the 14-byte file header. out is written on success alone, and its
// offsets count from the start of data.
BmpStatus parseBmp(const std::uint8_t *data, std::size_t size, BmpLayout *out, bool with32) {
  if (!data || !out) return BmpStatus::Unreadable;
  std::size_t pos = 0;
  bool offsetKnown = false;
  std::uint32_t pixelOffset = 0;
  if (size >= kFileHeader && data[0] == 0x42 && data[1] == 0x4D) {
    pixelOffset = get32(data + 10);
    offsetKnown = true;
    pos = kFileHeader;
  }
  // pos does not exceed size here (14 is added only when size is at least 14), so the unsigned
  // subtraction cannot wrap; the later checks keep to the same order.
  if (size - pos < 12) return BmpStatus::Unreadable;
  BmpLayout l;
  BitmapInfoHeader &h = l.header;
  const std::uint32_t headerSize = get32(data + pos);
  if (headerSize == 40) {
    if (size - pos < 40) return BmpStatus::Unreadable;
    const std::uint8_t *p = data + pos;
    h.width = static_cast<std::int32_t>(get32(p + 4));
    h.height = static_cast<std::int32_t>(get32(p + 8));
    h.planes = get16(p + 12);
    h.bitCount = get16(p + 14);
    h.compression = get32(p + 16);
    h.sizeImage = get32(p + 20);
    h.xPelsPerMeter = static_cast<std::int32_t>(get32(p + 24));
    h.yPelsPerMeter = static_cast<std::int32_t>(get32(p + 28));
    h.clrUsed = get32(p + 32);
    h.clrImportant = get32(p + 36);
    pos += 40;
  } else if (headerSize == 12) {
    // The short header has unsigned 16-bit dimensions and no colour count, so the table is taken
    // as full for the depth: 256 entries at 8 bits. Its entries are three bytes long.
    const std::uint8_t *p = data + pos;
    h.width = get16(p + 4);
    h.height = get16(p + 6);
    h.planes = get16(p + 8);
    h.bitCount = get16(p + 10);
    h.clrUsed = h.clrImportant = static_cast<std::uint32_t>(dibColorNum(h.bitCount));
    l.coreTable = true;
    pos += 12;
  } else {
    return BmpStatus::Unreadable;
  }
  // Only uncompressed rows of the stored depths can be shown; a size of zero
  // or a top-down image is no picture of the stored format.
  const bool depthKnown = dibDepthKnown(h.bitCount) || (with32 && h.bitCount == 32);
  if (h.compression != 0 || !depthKnown || h.width <= 0 || h.height <= 0)
    return BmpStatus::Unreadable;
  const std::uint32_t computed = dibImageSize(h.width, h.height, h.bitCount);
  if (computed == 0) return BmpStatus::Unreadable;
  if (h.sizeImage == 0) h.sizeImage = computed;
  // More bytes than needed are accepted, fewer are not: where 64 are computed, a stored 70 is kept
  // and 60 is refused.
  if (h.sizeImage < computed) return BmpStatus::Unreadable;
  if (h.clrUsed == 0) h.clrUsed = static_cast<std::uint32_t>(dibColorNum(h.bitCount));
  // The limit also bounds what readBmpTable writes, so 256 places are enough for its caller.
  if (h.clrUsed > kMaxTable) return BmpStatus::Unreadable;
  // Both header kinds leave here in the 40-byte form; coreTable alone still tells them apart.
  h.size = 40;

  l.tableEntries = h.clrUsed;
  const std::size_t entryBytes = l.coreTable ? 3 : 4;
  const std::size_t tableBytes = entryBytes * l.tableEntries;
  if (size - pos < tableBytes) return BmpStatus::Unreadable;
  l.tableOffset = pos;
  pos += tableBytes;

  // With a file header its offset decides where the rows begin, which allows a gap after the
  // table; otherwise they follow the table directly.
  if (offsetKnown) pos = pixelOffset;
  // The offset comes from the data and may lie past the end, so it is compared with size before
  // the subtraction.
  if (pos > size || size - pos < h.sizeImage) return BmpStatus::Unreadable;
  l.pixelOffset = pos;
  l.pixelBytes = h.sizeImage;
  *out = l;
  return BmpStatus::Ok;
}

// Needs a layout parseBmp accepted for this same data, as nothing is checked again, and room for
// tableEntries colours at out. Three-byte entries get a reserved byte of 0.
void readBmpTable(const std::uint8_t *data, const BmpLayout &l, RgbQuad *out) {
  const std::uint8_t *p = data + l.tableOffset;
  const std::size_t step = l.coreTable ? 3 : 4;
  for (std::uint32_t i = 0; i < l.tableEntries; ++i, p += step) {
    out[i].blue = p[0];
    out[i].green = p[1];
    out[i].red = p[2];
    out[i].reserved = l.coreTable ? 0 : p[3];
  }
}

// A null header leaves out empty. The header must have dibTableSize entries behind it in memory,
// and sizeImage sets how many row bytes are written.
void encodeBmp(const BitmapInfoHeader *h, const std::uint8_t *pixels, std::vector<std::uint8_t> *out) {
  out->clear();
  if (!h) return;
  const std::uint32_t table = dibTableSize(*h);
  // A full 8-bit table gives 40 + 4 * 256 = 1064, so the rows start at 14 + 1064 = 1078, the
  // offset stored at byte 10.
  const std::uint32_t headerBytes = 40 + 4 * table;
  const std::uint32_t image = h->sizeImage;
  out->resize(kFileHeader + headerBytes + image);
  std::uint8_t *p = out->data();
  p[0] = 0x42;
  p[1] = 0x4D;
  put32(p + 2, std::uint32_t(kFileHeader) + headerBytes + image);
  put16(p + 6, 0);
  put16(p + 8, 0);
  put32(p + 10, std::uint32_t(kFileHeader) + headerBytes);
  p += kFileHeader;
  put32(p, 40);
  put32(p + 4, static_cast<std::uint32_t>(h->width));
  put32(p + 8, static_cast<std::uint32_t>(h->height));
  put16(p + 12, h->planes);
  put16(p + 14, h->bitCount);
  put32(p + 16, h->compression);
  put32(p + 20, h->sizeImage);
  put32(p + 24, static_cast<std::uint32_t>(h->xPelsPerMeter));
  put32(p + 28, static_cast<std::uint32_t>(h->yPelsPerMeter));
  put32(p + 32, h->clrUsed);
  put32(p + 36, h->clrImportant);
  p += 40;
  const RgbQuad *c = dibColors(h);
  for (std::uint32_t i = 0; i < table; ++i, p += 4) {
    p[0] = c[i].blue;
    p[1] = c[i].green;
    p[2] = c[i].red;
    p[3] = c[i].reserved;
  }
  // Without pixels the rows stay zero, as resize after clear fills the buffer with zeros.
  if (image && pixels) std::memcpy(p, pixels, image);
}

}  // namespace pf
