#pragma once
// Device-independent bitmaps: the 40-byte header followed by its colour table
// and the pixel rows, bottom row first, each row filled to 4 bytes; and the
// BMP file that stores them. The layout is a stored format: files are read
// and written byte by byte, little-endian, and every size, offset and count
// read from a file is checked against the bytes that remain.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pf {

struct RgbQuad {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
};

struct BitmapInfoHeader {
  std::uint32_t size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the header is a stored layout");

// The colour table lies right behind the header in one block.
inline RgbQuad *dibColors(BitmapInfoHeader *h) { return reinterpret_cast<RgbQuad *>(h + 1); }
inline const RgbQuad *dibColors(const BitmapInfoHeader *h) { return reinterpret_cast<const RgbQuad *>(h + 1); }

// Table size by depth: 1 -> 2, 4 -> 16, 8 -> 256, others none.
int dibColorNum(int depth);
// Entries in a header's table: its own count of used colours when set.
std::uint32_t dibTableSize(const BitmapInfoHeader &h);
// height x row bytes; 0 when the size does not fit in 32 bits or is not positive.
std::uint32_t dibImageSize(std::int32_t width, std::int32_t height, int depth);
inline std::uint32_t dibRowBytes(std::int32_t width, int depth) {
  return static_cast<std::uint32_t>(((static_cast<std::uint64_t>(width) * unsigned(depth) + 31) / 32) * 4);
}
// Depths the system stores.
inline bool dibDepthKnown(int depth) { return depth == 1 || depth == 4 || depth == 8 || depth == 24; }

// Where the parts of a BMP lie in the file's bytes, after every check.
struct BmpLayout {
  BitmapInfoHeader header;     // in its 40-byte form, image size and colour count filled
  std::uint32_t tableEntries = 0;
  bool coreTable = false;      // 3-byte table entries of the 12-byte core header
  std::size_t tableOffset = 0;
  std::size_t pixelOffset = 0;
  std::uint32_t pixelBytes = 0;  // the header's image size
};

enum class BmpStatus { Ok, Unreadable };

// A file may begin with the 14-byte file header or directly with the info
// header (then the pixels follow the table). Only uncompressed images of the
// depths above are readable, and 32-bit ones when the caller converts them.
BmpStatus parseBmp(const std::uint8_t *data, std::size_t size, BmpLayout *out, bool with32 = false);
// The table as 4-byte entries (core entries widened).
void readBmpTable(const std::uint8_t *data, const BmpLayout &layout, RgbQuad *out);

// A whole BMP file: file header, 40-byte header, the header's table
// (dibTableSize entries) and image-size bytes of pixels.
void encodeBmp(const BitmapInfoHeader *header, const std::uint8_t *pixels, std::vector<std::uint8_t> *out);

}  // namespace pf
