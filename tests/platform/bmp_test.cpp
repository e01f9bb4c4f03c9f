// BMP files: parsing every stored layout and writing them back byte for byte.
#include "platform/image/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as BMP files store numbers; bits above the sixteenth are dropped.
void put16(Bytes &b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes &b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// core asks for the 12-byte header with three-byte colours, otherwise the 40-byte one with
// four-byte colours.
struct Fixture {
  int width, height, depth;
  bool core;
};

// A BMP as a careful writer makes it: file header, the header kind asked for,
// a table of distinct colours, rows of a recognisable pattern.
Bytes makeBmp(const Fixture &f, bool withFileHeader = true, bool infoForm = false) {
  // infoForm overrides a core fixture, giving the 40-byte file with the same colours and pixels
  // that a core file should turn into when written back.
  const bool core = f.core && !infoForm;
  const int table = f.depth == 24 ? 0 : (1 << f.depth);
  // Rows are rounded up to whole 32-bit words: 7 pixels of 4 bits are 28 bits and take 4 bytes,
  // while 5 pixels of 8 bits take 8.
  const std::uint32_t row = ((f.width * f.depth + 31) / 32) * 4;
  const std::uint32_t image = row * f.height;
  const std::uint32_t header = core ? 12 + 3 * table : 40 + 4 * table;
  Bytes b;
  if (withFileHeader) {
    b.push_back('B');
    b.push_back('M');
    put32(b, 14 + header + image);
    put16(b, 0);
    put16(b, 0);
    // The pixel offset, counted from the start of the file. For a 4-bit core file it is 14 + 12 +
    // 48 = 74.
    put32(b, 14 + header);
  }
  if (core) {
    put32(b, 12);
    put16(b, f.width);
    put16(b, f.height);
    put16(b, 1);
    put16(b, f.depth);
  } else {
    put32(b, 40);
    put32(b, f.width);
    put32(b, f.height);
    put16(b, 1);
    put16(b, f.depth);
    put32(b, 0);
    put32(b, image);
    put32(b, 0);
    put32(b, 0);
    put32(b, table);
    put32(b, table);
  }
  for (int i = 0; i < table; ++i) {
    // Stored blue, green, red. Green alone already differs for every index up to 255, so a shifted
    // or swapped table shows.
    b.push_back(std::uint8_t(i * 7));
    b.push_back(std::uint8_t(255 - i));
    b.push_back(std::uint8_t(i * 3));
    if (!core) b.push_back(0);
  }
  // The pattern fills the padding bytes too, so the comparison also covers those. As 37 is odd, it
  // repeats after 256 bytes and not sooner.
  for (std::uint32_t i = 0; i < image; ++i) b.push_back(std::uint8_t(i * 37 + 11));
  return b;
}

// Parses and writes back through the same header block an image keeps.
Bytes roundTrip(const Bytes &file) {
  pf::BmpLayout l;
  // EXPECT and not ASSERT, because an ASSERT needs a function returning void.
  EXPECT_EQ(pf::parseBmp(file.data(), file.size(), &l), pf::BmpStatus::Ok);
  // encodeBmp is handed just a header pointer, so the colour table has to follow the 40 header
  // bytes in the same block.
  std::vector<std::uint8_t> block(40 + 4 * l.tableEntries);
  std::memcpy(block.data(), &l.header, 40);
  pf::readBmpTable(file.data(), l, reinterpret_cast<pf::RgbQuad *>(block.data() + 40));
  Bytes out;
  pf::encodeBmp(reinterpret_cast<const pf::BitmapInfoHeader *>(block.data()), file.data() + l.pixelOffset, &out);
  return out;
}

TEST(Bmp, EveryDepthAndHeaderKindWritesBackByteForByte) {
  // Odd widths so that every row carries padding; core files come back in
  // the 40-byte form with the same colours and pixels.
  const Fixture cases[] = {{13, 5, 1, false}, {7, 3, 4, false}, {5, 4, 8, false}, {3, 2, 24, false},
                           {13, 5, 1, true},  {7, 3, 4, true},  {5, 4, 8, true},  {3, 2, 24, true}};
  for (const Fixture &f : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << f.depth << (f.core ? " core" : " info"));
    // For info files both sides are the same bytes; for core files the right side is the 40-byte
    // form.
    EXPECT_EQ(roundTrip(makeBmp(f)), makeBmp(f, true, true));
  }
}

TEST(Bmp, InfoHeaderWithoutFileHeaderReadsPixelsAfterTable) {
  const Fixture f{6, 3, 8, false};
  // With no file header there is no stored pixel offset, so the parser must work it out from the
  // header and table sizes.
  const Bytes bare = makeBmp(f, false);
  EXPECT_EQ(roundTrip(bare), makeBmp(f));
}

TEST(Bmp, CoreHeaderGetsSizesAndColourCountFilled) {
  const Bytes file = makeBmp({7, 3, 4, true});
  pf::BmpLayout l;
  ASSERT_EQ(pf::parseBmp(file.data(), file.size(), &l), pf::BmpStatus::Ok);
  EXPECT_EQ(l.header.size, 40u);
  EXPECT_EQ(l.header.bitCount, 4);
  EXPECT_EQ(l.tableEntries, 16u);
  EXPECT_EQ(l.header.clrUsed, 16u);
  EXPECT_EQ(l.header.sizeImage, 12u);  // 3 rows of 4 bytes
  pf::RgbQuad table[16];
  pf::readBmpTable(file.data(), l, table);
  // Entry 2 as makeBmp wrote it: 2 * 7, 255 - 2 and 2 * 3. The fourth byte is absent from a core
  // table and must come out as zero.
  EXPECT_EQ(table[2].blue, 14);
  EXPECT_EQ(table[2].green, 253);
  EXPECT_EQ(table[2].red, 6);
  EXPECT_EQ(table[2].reserved, 0);
}

TEST(Bmp, ZeroImageSizeAndColourCountAreFilledIn) {
  Bytes file = makeBmp({5, 4, 8, false});
  // Offsets count from the 14-byte file header: the image size lies 20 bytes into the info header
  // and the colour count 32.
  std::memset(file.data() + 14 + 20, 0, 4);  // image size
  std::memset(file.data() + 14 + 32, 0, 4);  // colours used
  pf::BmpLayout l;
  ASSERT_EQ(pf::parseBmp(file.data(), file.size(), &l), pf::BmpStatus::Ok);
  // Five 8-bit pixels pad to 8 bytes, times 4 rows.
  EXPECT_EQ(l.header.sizeImage, 32u);
  EXPECT_EQ(l.tableEntries, 256u);
}

TEST(Bmp, UnreadableFilesAreRefused) {
  // The base is 14 + 40 + 1024 + 32 = 1110 bytes and parses well, so each case fails for its own
  // change alone. The bounds cases are measured against that length: 200000 colours would need
  // 800000 bytes, and a width of 0x7FFFFFFF times 8 bits does not fit in 32 bits.
  const Bytes good = makeBmp({5, 4, 8, false});
  // Overwrites four bytes, low byte first, in a fresh copy of the good file.
  auto withField = [&](std::size_t at, std::uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    return b;
  };
  struct Case {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"file header only", Bytes(good.begin(), good.begin() + 14)},
      {"truncated header", Bytes(good.begin(), good.begin() + 30)},
      {"truncated table", Bytes(good.begin(), good.begin() + 14 + 40 + 100)},
      {"truncated pixels", Bytes(good.begin(), good.end() - 1)},
      {"wrong magic and header size", withField(0, 0x12345678u)},
      {"header size 64", withField(14, 64)},
      {"zero width", withField(14 + 4, 0)},
      {"zero height", withField(14 + 8, 0)},
      {"top-down rows", withField(14 + 8, std::uint32_t(-4))},
      {"depth 16", withField(14 + 14, 16 | (0u << 16))},
      {"compressed", withField(14 + 16, 1)},
      {"image size below the rows", withField(14 + 20, 8)},
      {"image size beyond the file", withField(14 + 20, 0x7FFFFFF0u)},
      {"colour count beyond the file", withField(14 + 32, 200000)},
      {"pixel offset beyond the file", withField(10, 0xFFFFFFF0u)},
      {"width overflowing the row size", withField(14 + 4, 0x7FFFFFFFu)},
  };
  // The 16-bit depth field shares its 32-bit word with the planes.
  cases[10].bytes[14 + 12] = 1;
  cases[10].bytes[14 + 13] = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    pf::BmpLayout l;
    EXPECT_EQ(pf::parseBmp(c.bytes.data(), c.bytes.size(), &l), pf::BmpStatus::Unreadable);
  }
}

}  // namespace
