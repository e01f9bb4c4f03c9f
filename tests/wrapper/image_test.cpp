// Images and canvases: BMP files in and out, the arrays, stretching, drawing
// by draw mode and off-screen canvases, checked by their pixels and files.
#include "tests/support/test_util.h"
#include "tests/wrapper/image_support.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxPath.h"

#include <gtest/gtest.h>
#include <vector>

#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the n low bytes of v, lowest first, the byte order of BMP fields.
void put(Bytes &b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A 4 x 2 image of the given depth and header kind whose pixels use table
// entries 0..3 (24 bits: the same colours directly). Entry i is (40i, 255-i, 10i) as r, g, b.
Bytes makeBmp(int depth, bool core, bool fileHeader = true) {
  // 24-bit pixels hold their colours themselves, so they get no table. Other depths get a full
  // one: 2, 16 or 256 entries.
  const int table = depth == 24 ? 0 : (1 << depth);
  // Rows are padded to a multiple of 4 bytes: four pixels take 4 bytes at 1, 4 and 8 bits, and 12
  // at 24 bits.
  const std::uint32_t row = ((4 * depth + 31) / 32) * 4;
  Bytes rows;
  for (int y = 1; y >= 0; --y) {  // bottom row first
    Bytes r(row, 0);
    for (int x = 0; x < 4; ++x) {
      // One bit can only choose between entries 0 and 1. The other depths go through 0 to 3 along
      // the diagonals, so a shifted or flipped picture is noticed. The function expected repeats
      // this rule, and the two must change together.
      const int index = depth == 1 ? ((x + y) & 1) : (x + y) % 4;
      if (depth == 24) {
        r[3 * x] = std::uint8_t(10 * index);
        r[3 * x + 1] = std::uint8_t(255 - index);
        r[3 * x + 2] = std::uint8_t(40 * index);
      } else if (depth == 8) {
        r[x] = std::uint8_t(index);
      } else if (depth == 4) {
        // Two pixels share a byte, with the even x in the high half.
        r[x / 2] |= std::uint8_t(index << ((x & 1) ? 0 : 4));
      } else {
        // The leftmost pixel is the highest bit. All four fit in the first byte, and the rest of
        // the row is padding.
        if (index) r[0] |= std::uint8_t(0x80 >> x);
      }
    }
    rows.insert(rows.end(), r.begin(), r.end());
  }
  // The core header has 12 bytes and 3-byte table entries, the info header 40 and 4-byte ones. At
  // 8 bits that makes 780 or 1064 bytes.
  const std::uint32_t header = core ? 12 + 3 * table : 40 + 4 * table;
  Bytes b;
  if (fileHeader) {
    b = {'B', 'M'};
    // The file header takes 14 bytes. It holds the size of the whole file and, in its last field,
    // the offset of the pixel rows.
    put(b, 14 + header + std::uint32_t(rows.size()), 4);
    put(b, 0, 4);
    put(b, 14 + header, 4);
  }
  if (core) {
    // Width and height are 16-bit fields in the core header but 32-bit fields in the info header
    // below.
    put(b, 12, 4), put(b, 4, 2), put(b, 2, 2), put(b, 1, 2), put(b, std::uint32_t(depth), 2);
  } else {
    put(b, 40, 4), put(b, 4, 4), put(b, 2, 4), put(b, 1, 2), put(b, std::uint32_t(depth), 2);
    put(b, 0, 4), put(b, std::uint32_t(rows.size()), 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4);
  }
  // Entries are stored blue first. Red wraps around in a byte from entry 7 on, which does not
  // matter because pixels use entries 0 to 3 only.
  for (int i = 0; i < table; ++i) {
    b.push_back(std::uint8_t(10 * i));
    b.push_back(std::uint8_t(255 - i));
    b.push_back(std::uint8_t(40 * i));
    if (!core) b.push_back(0);
  }
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// caller loads it.
void writeFile(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}
Bytes readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// The colour that makeBmp gave pixel (x, y), counted from the top row. At 8 bits (2, 1) has index
// 3 and so is (120, 252, 30).
COLORREF expected(int depth, int x, int y) {
  const int index = depth == 1 ? ((x + y) & 1) : (x + y) % 4;
  return pf::rgb(40u * index, 255u - index, 10u * index);
}

// Rows of a 24-bit picture as GetImage hands them out (bottom row first).
COLORREF pixel24(const unsigned char *pixels, unsigned width, unsigned height, unsigned x, unsigned y) {
  // The stride includes the padding to 4 bytes. With two rows, y = 0 is the second row in memory.
  const unsigned stride = ((width * 24 + 31) / 32) * 4;
  const unsigned char *p = pixels + (height - 1 - y) * stride + 3 * x;
  return pf::rgb(p[2], p[1], p[0]);
}

TEST(NxImage, EveryLayoutLoadsAndSavesAgainWithItsPicture) {
  zotest::TempDir dir;
  struct Case {
    int depth;
    bool core;
    bool fileHeader;
  } cases[] = {{1, false, true}, {4, false, true}, {8, false, true}, {24, false, true},
               {1, true, true},  {4, true, true},  {8, true, true},  {24, true, true}, {8, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << (c.core ? " core" : " info")
                                    << (c.fileHeader ? "" : " bare"));
    const std::string in = dir.file("in.bmp"), out = dir.file("out.bmp");
    writeFile(in, makeBmp(c.depth, c.core, c.fileHeader));
    NxImage image;
    NxPath inPath(zotest::systemPath(in).c_str());
    ASSERT_TRUE(image.LoadImageA(&inPath));
    unsigned w = 0, h = 0, d = 0;
    NxColor **colors = nullptr;
    // GetImage hands out a new array of new colours, which the test deletes one by one. A null
    // argument for the colours or the pixels leaves that part out.
    ASSERT_TRUE(image.GetImage(&w, &h, &d, &colors, nullptr));
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(d, unsigned(c.depth));
    if (c.depth == 24) {
      // A 24-bit picture has no table, so the pointer is null and there is nothing to delete.
      EXPECT_EQ(colors, nullptr);
    } else {
      ASSERT_NE(colors, nullptr);
      unsigned short r, g, b;
      colors[1]->GetRGB(&r, &g, &b);
      EXPECT_EQ(r, 40);
      EXPECT_EQ(g, 254);
      EXPECT_EQ(b, 10);
      for (int i = 0; i < pf::dibColorNum(c.depth); ++i) delete colors[i];
      delete[] colors;
    }
    // A freshly loaded image saves (its device bitmap is made for it); the
    // file holds the screen's 24-bit picture of the same colours.
    NxPath outPath(zotest::systemPath(out).c_str());
    ASSERT_TRUE(image.SaveImage(&outPath));
    NxImage again;
    ASSERT_TRUE(again.LoadImageA(&outPath));
    unsigned char *pixels = nullptr;
    ASSERT_TRUE(again.GetImage(&w, &h, &d, nullptr, &pixels));
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(d, 24u);
    for (unsigned y = 0; y < 2; ++y)
      for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(pixel24(pixels, w, h, x, y), expected(c.depth, int(x), int(y)));
    // Pixel rows handed out by GetImage go back through DeleteData.
    again.DeleteData(pixels);
  }
}

TEST(NxImage, BadFilesReportTheirCodesAndKeepThePicture) {
  zotest::TempDir dir;
  Bytes good = makeBmp(8, false);
  // Three bytes short means the headers are intact and the last pixel row is incomplete.
  Bytes truncated(good.begin(), good.end() - 3);
  Bytes magic = good;
  magic[0] = 'X';  // then read as an info header of size "XM.." -> refused
  Bytes zero = good;
  // The width follows the 14-byte file header and the 4-byte header size, so it is in bytes 18 to
  // 21.
  for (int i = 0; i < 4; ++i) zero[14 + 4 + i] = 0;
  struct Case {
    const char *what;
    const Bytes *bytes;
    unsigned code;
  } cases[] = {{"truncated", &truncated, 11003}, {"wrong magic", &magic, 11003}, {"zero width", &zero, 11003},
               {"missing", nullptr, 11002}};

  // One image is used for all cases. After each failed load it must still hold the good picture, 4
  // pixels wide at 8 bits.
  NxImage image;
  NxPath goodPath(zotest::systemPath(dir.file("good.bmp")).c_str());
  writeFile(dir.file("good.bmp"), good);
  ASSERT_TRUE(image.LoadImageA(&goodPath));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.file(std::string(c.what) + ".bmp");
    // The "missing" case has no bytes, so its file is never written.
    if (c.bytes) writeFile(file, *c.bytes);
    NxPath path(zotest::systemPath(file).c_str());
    // A new log in each round keeps the codes of one case from being taken for those of the next.
    zotest::ErrorLog log;
    EXPECT_FALSE(image.LoadImageA(&path));
    EXPECT_EQ(log.last(), c.code);
    EXPECT_EQ(log.reports.back().name, "NxImage::LoadImage");
    unsigned w = 0, h = 0, d = 0;
    ASSERT_TRUE(image.GetImage(&w, &h, &d, nullptr, nullptr));
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(d, 8u);
  }
  zotest::ErrorLog log;
  EXPECT_FALSE(image.LoadImageA(nullptr));
  EXPECT_EQ(log.last(), 1u);
}

TEST(NxImage, FailedSaveLeavesAnExistingFileAlone) {
  zotest::TempDir dir;
  const std::string file = dir.file("keep.bmp");
  writeFile(file, makeBmp(4, false));
  NxImage empty;
  NxPath path(zotest::systemPath(file).c_str());
  // An image without a picture has nothing to save, and this must come out before the existing
  // file is opened for writing.
  EXPECT_FALSE(empty.SaveImage(&path));
  EXPECT_EQ(readFile(file), makeBmp(4, false));
}

TEST(NxImage, SetImageTablesAndArgumentErrors) {
  zotest::ErrorLog log;
  NxImage image;
  unsigned char none = 0;
  (void)none;
  EXPECT_FALSE(image.SetImage(2, 2, 8, nullptr, nullptr));
  EXPECT_EQ(log.last(), 1u);
  // Two 8-bit pixels with two bytes of padding in each row. The value 9 is an index into the
  // table.
  unsigned char pixels[8] = {9, 9, 0, 0, 9, 9, 0, 0};
  // A depth of 16 is not supported and has its own code, 3, while missing pixels give 1.
  EXPECT_FALSE(image.SetImage(2, 2, 16, nullptr, pixels));
  EXPECT_EQ(log.last(), 3u);
  // Without colours an 8-bit picture gets a default table of 256 entries, which GetImage then
  // hands out.
  ASSERT_TRUE(image.SetImage(2, 2, 8, nullptr, pixels));
  NxColor **colors = nullptr;
  unsigned w, h, d;
  ASSERT_TRUE(image.GetImage(&w, &h, &d, &colors, nullptr));
  unsigned short r, g, b;
  colors[9]->GetRGB(&r, &g, &b);  // the colour cube
  EXPECT_EQ(r, 32);
  EXPECT_EQ(g, 32);
  EXPECT_EQ(b, 0);
  for (int i = 0; i < 256; ++i) delete colors[i];
  delete[] colors;
  // The width pointer is required, unlike those for the colours and the pixels.
  EXPECT_FALSE(image.GetImage(nullptr, &h, &d, nullptr, nullptr));
  EXPECT_EQ(log.last(), 2u);
  // A 4-bit picture without colours takes the default table: entries 10 and
  // 12 are green and yellow.
  ASSERT_TRUE(image.SetImage(2, 2, 4, nullptr, pixels));
  ASSERT_TRUE(image.GetImage(&w, &h, &d, &colors, nullptr));
  ASSERT_EQ(d, 4u);
  colors[10]->GetRGB(&r, &g, &b);
  EXPECT_EQ((std::vector<unsigned short>{r, g, b}), (std::vector<unsigned short>{0, 255, 0}));
  colors[12]->GetRGB(&r, &g, &b);
  EXPECT_EQ((std::vector<unsigned short>{r, g, b}), (std::vector<unsigned short>{255, 255, 0}));
  for (int i = 0; i < 16; ++i) delete colors[i];
  delete[] colors;
  NxImage empty;
  EXPECT_FALSE(empty.GetImage(&w, &h, &d, nullptr, nullptr));
  EXPECT_EQ(log.last(), 11004u);
}

TEST(NxImage, ResizeStretchesUnlessPrintingAndRefusesZero) {
  zotest::ErrorLog log;
  NxImage empty;
  // Resizing an image without a picture fails but reports nothing.
  EXPECT_FALSE(empty.Resize(10, 10));
  EXPECT_TRUE(log.reports.empty());

  unsigned char pixels[8] = {0xFF, 0, 0, 0, 0x00, 0, 0, 0};  // 2 x 2, 1 bit: top row black, bottom row white
  NxImage image;
  ASSERT_TRUE(image.SetImage(2, 2, 1, nullptr, pixels));
  EXPECT_FALSE(image.Resize(0, 10));
  EXPECT_EQ(log.last(), 4u);
  EXPECT_EQ(NxImageSetPrint(1), 0);
  // While printing is set, Resize returns true and leaves the picture at 2 x 2, as the width read
  // below shows.
  EXPECT_TRUE(image.Resize(8, 8));
  // The setting is global to the images. Left on, it would turn the stretch below, and those of
  // later tests, into no-ops.
  NxImageSetPrint(0);
  unsigned w, h, d;
  image.GetImage(&w, &h, &d, nullptr, nullptr);
  EXPECT_EQ(w, 2u);
  ASSERT_TRUE(image.Resize(6, 4));
  image.GetImage(&w, &h, &d, nullptr, nullptr);
  EXPECT_EQ(w, 6u);
  EXPECT_EQ(h, 4u);
  HBITMAP bm = NxImageTestAccess::bitmap(image);
  // With 2 rows stretched to 4, rows 0 and 1 come from the black top row and rows 2 and 3 from the
  // white bottom one.
  EXPECT_EQ(pf::bitmapPixel(bm, 5, 0), pf::rgb(0, 0, 0));
  EXPECT_EQ(pf::bitmapPixel(bm, 5, 3), pf::rgb(255, 255, 255));
}

// A 64 x 64 24-bit image whose pixel shows its own coordinates.
void coordinateImage(NxImage &image) {
  // A row takes 64 * 3 = 192 bytes, a multiple of 4, so no padding is needed.
  std::vector<unsigned char> px(64 * 64 * 3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The rows lie bottom first, hence 63 - y. Red is 4x and green 4y, at most 252, so each
      // pixel has its own colour.
      unsigned char *p = &px[std::size_t((63 - y) * 64 + x) * 3];
      p[0] = 7, p[1] = std::uint8_t(4 * y), p[2] = std::uint8_t(4 * x);
    }
  // A failing ASSERT leaves only this function, and the calling test goes on.
  ASSERT_TRUE(image.SetImage(64, 64, 24, nullptr, px.data()));
}

// The rows a picture is set from stay its data: a resized picture, or a
// copy of it, resized back shows them again, not the stretched pixels, and
// the rows handed to a printer are the rows given.
TEST(NxImage, ResizedAndCopiedPicturesKeepTheirRows) {
  std::vector<unsigned char> rows24(64 * 64 * 3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char *p = &rows24[std::size_t((63 - y) * 64 + x) * 3];
      p[0] = 7, p[1] = std::uint8_t(4 * y), p[2] = std::uint8_t(4 * x);
    }
  std::vector<unsigned char> rows8(64 * 64);
  for (std::size_t i = 0; i < rows8.size(); ++i) rows8[i] = std::uint8_t((i * 7) % 256);
  std::vector<NxColor *> table;
  // Each entry has a colour of its own, (i, 255 - i, i / 2), so a wrong index always shows as a
  // wrong colour.
  for (int i = 0; i < 256; ++i) table.push_back(new NxColor(unsigned(i), unsigned(255 - i), unsigned(i / 2)));
  struct Case {
    unsigned depth;
    std::vector<unsigned char> *rows;
    NxColor **colors;
  };
  for (const Case &c : {Case{24, &rows24, nullptr}, Case{8, &rows8, table.data()}}) {
    SCOPED_TRACE(c.depth);
    // Works out the colour of a pixel from the rows handed to SetImage, without asking the image.
    auto want = [&](int x, int y) {
      if (c.depth == 24) return pixel24(c.rows->data(), 64, 64, unsigned(x), unsigned(y));
      unsigned short r, g, b;
      table[(*c.rows)[std::size_t((63 - y) * 64 + x)]]->GetRGB(&r, &g, &b);
      return pf::rgb(r, g, b);
    };
    // Draws the image on a new canvas and compares all 64 x 64 pixels. One difference is enough to
    // fail.
    auto showsRows = [&](NxImage &image) {
      NxCanvas canvas(0, 0, 64, 64);
      if (!NxImageTestAccess::draw(image, &canvas, 0, 0)) return false;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          if (NxImageTestAccess::pixel(canvas, x, y) != want(x, y)) return false;
      return true;
    };
    NxImage image;
    ASSERT_TRUE(image.SetImage(64, 64, c.depth, c.colors, c.rows->data()));
    // At 16 x 16 only one pixel in sixteen is left, so the full picture can come back only from
    // the stored rows.
    ASSERT_TRUE(image.Resize(16, 16));
    // The copy is taken while the image is small, so it must carry the original rows along and not
    // just the reduced bitmap.
    std::unique_ptr<NxImage> copy(static_cast<NxImage *>(image.Copy()));
    ASSERT_TRUE(image.Resize(64, 64));
    EXPECT_TRUE(showsRows(image));
    ASSERT_TRUE(copy->Resize(64, 64));
    EXPECT_TRUE(showsRows(*copy));
    unsigned w = 0, h = 0, d = 0;
    // The rows still belong to the copy and are not freed here.
    const unsigned char *printed = NxImageTestAccess::printRows(*copy, &w, &h, &d);
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ((std::vector<unsigned>{w, h, d}), (std::vector<unsigned>{64, 64, c.depth}));
    EXPECT_EQ(std::memcmp(printed, c.rows->data(), c.rows->size()), 0);
  }
  for (NxColor *colour : table) delete colour;
}

TEST(NxImage, PartDrawIsCutToTheImage) {
  NxImage image;
  coordinateImage(image);
  NxCanvas canvas(0, 0, 100, 100);
  // Asks for 50 x 50 pixels from (40, 40) of a 64 x 64 image. Only 24 x 24 exist there, so pixels
  // 10 to 33 of the canvas are drawn and 34 stays white.
  ASSERT_TRUE(NxImageTestAccess::draw(image, &canvas, 10, 10, 50, 50, 40, 40));
  // Source pixel (40, 40) has red and green 4 * 40 = 160. The last one drawn is (63, 63) with 252.
  EXPECT_EQ(NxImageTestAccess::pixel(canvas, 10, 10), pf::rgb(160, 160, 7));
  EXPECT_EQ(NxImageTestAccess::pixel(canvas, 33, 33), pf::rgb(252, 252, 7));
  EXPECT_EQ(NxImageTestAccess::pixel(canvas, 34, 20), pf::rgb(255, 255, 255));
  EXPECT_EQ(NxImageTestAccess::pixel(canvas, 20, 34), pf::rgb(255, 255, 255));
  EXPECT_EQ(NxImageTestAccess::pixel(canvas, 9, 9), pf::rgb(255, 255, 255));
}

TEST(NxImage, DrawModesCombineImageAndDestination) {
  // The fourth byte pads the row.
  unsigned char px[4] = {0x40, 0x80, 0xC0, 0};  // one 24-bit pixel: b 0x40, g 0x80, r 0xC0
  NxImage image;
  ASSERT_TRUE(image.SetImage(1, 1, 24, nullptr, px));
  // The results hold for a white destination: XOR gives 0xFF ^ 0xC0 = 0x3F for red, AND leaves the
  // image as it is, and INVERT ignores the image and turns white into black.
  struct Case {
    NXDRAWMODETYPE mode;
    COLORREF result;  // onto white
  } cases[] = {{NXDRAWMODE_COPY, pf::rgb(0xC0, 0x80, 0x40)},   {NXDRAWMODE_XOR, pf::rgb(0x3F, 0x7F, 0xBF)},
               {NXDRAWMODE_AND, pf::rgb(0xC0, 0x80, 0x40)},    {NXDRAWMODE_NOTCOPY, pf::rgb(0x3F, 0x7F, 0xBF)},
               {NXDRAWMODE_BLACK, pf::rgb(0, 0, 0)},           {NXDRAWMODE_NOP, pf::rgb(255, 255, 255)},
               {NXDRAWMODE_INVERT, pf::rgb(0, 0, 0)},          {NXDRAWMODE_NOTSRC_AND, pf::rgb(0x3F, 0x7F, 0xBF)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.mode));
    // Each mode starts on a new canvas, since the expected colours depend on a white destination.
    NxCanvas canvas(0, 0, 4, 4);
    canvas.GetGraphicContext()->SetDrawMode(c.mode);
    ASSERT_TRUE(NxImageTestAccess::draw(image, &canvas, 1, 1));
    EXPECT_EQ(NxImageTestAccess::pixel(canvas, 1, 1), c.result);
    EXPECT_EQ(NxImageTestAccess::pixel(canvas, 2, 2), pf::rgb(255, 255, 255));
  }
}

TEST(NxCanvas, DefaultIsOneWhitePixelAndCopiesAreCut) {
  NxCanvas one;
  EXPECT_EQ(pf::bitmapWidth(NxImageTestAccess::bitmap(one)), 1);
  EXPECT_EQ(NxImageTestAccess::pixel(one, 0, 0), pf::rgb(255, 255, 255));

  NxCanvas source(0, 0, 100, 50);
  NxColor red(255, 0, 0);
  source.GetGraphicContext()->SetForeground(&red);
  ASSERT_TRUE(source.GetDraw()->FillRectangle(0, 0, 100, 50));
  NxCanvas target(0, 0, 300, 300);
  // The source has 100 x 50 pixels, so of the 300 x 300 asked for only that part is copied. The
  // target stays white from column 100 and from row 50 on.
  ASSERT_TRUE(source.Draw(&target, 0, 0, 300, 300, 0, 0));
  EXPECT_EQ(NxImageTestAccess::pixel(target, 99, 49), pf::rgb(255, 0, 0));
  EXPECT_EQ(NxImageTestAccess::pixel(target, 100, 49), pf::rgb(255, 255, 255));
  EXPECT_EQ(NxImageTestAccess::pixel(target, 99, 50), pf::rgb(255, 255, 255));

  // Drawing after a copy still lands in the canvas.
  NxColor blue(0, 0, 255);
  source.GetGraphicContext()->SetForeground(&blue);
  ASSERT_TRUE(source.GetDraw()->FillRectangle(0, 0, 10, 10));
  EXPECT_EQ(NxImageTestAccess::pixel(source, 5, 5), pf::rgb(0, 0, 255));

  zotest::ErrorLog log;
  EXPECT_FALSE(source.Draw(nullptr, 0, 0, 10, 10, 0, 0));
  EXPECT_EQ(log.last(), 1u);
}

TEST(NxCanvas, CopyResizeAndZeroSize) {
  NxCanvas source(0, 0, 20, 10);
  NxColor green(0, 255, 0);
  source.GetGraphicContext()->SetForeground(&green);
  source.GetDraw()->FillRectangle(0, 0, 5, 5);
  // The copy belongs to the caller and has its own picture, which is deleted below while the
  // source stays in use.
  auto *copy = static_cast<NxCanvas *>(source.Copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(NxImageTestAccess::pixel(*copy, 4, 4), pf::rgb(0, 255, 0));
  EXPECT_EQ(NxImageTestAccess::pixel(*copy, 6, 6), pf::rgb(255, 255, 255));
  delete copy;

  ASSERT_TRUE(source.Resize(40, 20));
  EXPECT_EQ(pf::bitmapWidth(NxImageTestAccess::bitmap(source)), 40);
  // Doubling the size turns the 5 x 5 green square into 10 x 10, so (9, 9) is its last pixel.
  EXPECT_EQ(NxImageTestAccess::pixel(source, 9, 9), pf::rgb(0, 255, 0));  // stretched
  // Drawing goes on into the new bitmap, bounded by the clip set at construction.
  NxColor black(0, 0, 0);
  source.GetGraphicContext()->SetForeground(&black);
  // Covers rows 5 to 14, but the clip still has the first size, 20 x 10. Row 5 is painted and row
  // 12 is not, although the bitmap now has 20 rows.
  source.GetDraw()->FillRectangle(15, 5, 10, 10);
  EXPECT_EQ(NxImageTestAccess::pixel(source, 15, 5), pf::rgb(0, 0, 0));
  EXPECT_EQ(NxImageTestAccess::pixel(source, 15, 12), pf::rgb(255, 255, 255));

  zotest::ErrorLog log;
  EXPECT_FALSE(source.Resize(0, 5));
  EXPECT_EQ(log.last(), 4u);
  // A constructor cannot return failure, so a zero size is reported with code 2 and leaves the
  // canvas without a bitmap. Resize reports 4 instead.
  NxCanvas zero(0, 0, 0, 5);
  EXPECT_EQ(log.last(), 2u);
  EXPECT_EQ(NxImageTestAccess::bitmap(zero), nullptr);
}

}  // namespace

namespace {
TEST(NxCursor, BuiltFromImagesAndCopied) {
  // 32 rows of 32 one-bit pixels, 4 bytes each, with no padding.
  std::vector<unsigned char> bits(32 * 4, 0xF0);
  NxImage shape;
  ASSERT_TRUE(shape.SetImage(32, 32, 1, nullptr, bits.data()));
  NxImage big;
  std::vector<unsigned char> px(48 * 48 * 3, 0xFF);
  ASSERT_TRUE(big.SetImage(48, 48, 24, nullptr, px.data()));  // stretched to the cursor size
  NxCursor cursor(&shape, &big, 3, 4);
  EXPECT_EQ(cursor.GetStockNumber(), 0);
  NxObject *copy = cursor.Copy();
  // Copying again after this shows that deleting a copy leaves the handle of the first cursor
  // usable.
  delete copy;  // the first keeps its own handle
  NxObject *again = cursor.Copy();
  ASSERT_NE(again, nullptr);
  delete again;

  zotest::ErrorLog log;
  NxCursor none(nullptr, nullptr, 0, 0);
  EXPECT_EQ(log.last(), 1u);
  NxImage empty;
  NxCursor noPixels(&empty, nullptr, 0, 0);
  // The null shape gave one report. The empty image gives two, first 11004 for the missing picture
  // and then 1 from the cursor, so the last two are checked by their places from the end.
  ASSERT_GE(log.reports.size(), 3u);
  EXPECT_EQ(log.reports[log.reports.size() - 2].code, 11004u);
  EXPECT_EQ(log.last(), 1u);
}
}  // namespace
