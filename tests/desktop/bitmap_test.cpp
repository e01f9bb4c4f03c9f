// Bitmaps for the toolbox: strips of cells, icon and BMP files.
#include "desktop/BitmapUtilities.h"
#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = pf::rgb(255, 0, 0), kGreen = pf::rgb(0, 255, 0), kBlue = pf::rgb(0, 0, 255),
                   kYellow = pf::rgb(255, 255, 0), kGrey = pf::rgb(192, 192, 192), kBlack = pf::rgb(0, 0, 0),
                   kWhite = pf::rgb(255, 255, 255);

HBITMAP solid(int w, int h, COLORREF c) {
  HBITMAP b = pf::createBitmap(w, h, pf::screenDepth());
  pf::fillBitmap(b, c);
  return b;
}

// A strip of 8-pixel cells in the colours.
HBITMAP strip(std::initializer_list<COLORREF> colours) {
  HBITMAP s = nullptr;
  for (COLORREF c : colours) {
    HBITMAP cell = solid(8, 8, c);
    HBITMAP grown = AddBitmap(cell, s, 0);
    pf::deleteBitmap(cell);
    pf::deleteBitmap(s);
    s = grown;
  }
  return s;
}

std::vector<COLORREF> cells(HBITMAP s) {
  std::vector<COLORREF> out;
  if (!s) return out;
  for (int x = 0; x < pf::bitmapWidth(s); x += pf::bitmapHeight(s)) out.push_back(pf::bitmapPixel(s, x + 4, 4));
  return out;
}

// Pictures joined into a strip in one step: cells in order, each as high as
// the first picture (a larger one gives its top-left square, a smaller one
// sits on grey), nothing for no pictures or a null one.
TEST(BitmapStrip, JoinedInOrder) {
  HBITMAP red = solid(8, 8, kRed), big = solid(12, 12, kBlue), small = solid(4, 4, kGreen);
  HBITMAP joined = JoinBitmaps({red, big, small});
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(pf::bitmapWidth(joined), 24);
  EXPECT_EQ(pf::bitmapHeight(joined), 8);
  EXPECT_EQ(cells(joined), (std::vector<COLORREF>{kRed, kBlue, kGrey}));
  EXPECT_EQ(pf::bitmapPixel(joined, 17, 1), kGreen);
  EXPECT_EQ(JoinBitmaps({}), nullptr);
  EXPECT_EQ(JoinBitmaps({red, nullptr}), nullptr);
  for (HBITMAP b : {red, big, small, joined}) pf::deleteBitmap(b);
}

TEST(BitmapStrip, AddRemoveAndChangeCells) {
  HBITMAP three = strip({kRed, kGreen, kBlue});
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(cells(three), (std::vector<COLORREF>{kRed, kGreen, kBlue}));
  HBITMAP yellow = solid(12, 12, kYellow);  // larger than a cell: its top-left square counts

  const struct {
    const char *what;
    HBITMAP result;
    std::vector<COLORREF> expected;  // empty: null
  } cases[] = {
      {"append", AddBitmap(yellow, three, 0), {kRed, kGreen, kBlue, kYellow}},
      {"insert first", AddBitmap(yellow, three, 1), {kYellow, kRed, kGreen, kBlue}},
      {"insert third", AddBitmap(yellow, three, 3), {kRed, kGreen, kYellow, kBlue}},
      {"insert last", AddBitmap(yellow, three, 4), {kRed, kGreen, kBlue, kYellow}},
      {"insert beyond", AddBitmap(yellow, three, 5), {}},
      {"add no picture", AddBitmap(nullptr, three, 0), {}},
      {"remove second", RemoveBitmap(three, 2), {kRed, kBlue}},
      {"remove 0 is the first", RemoveBitmap(three, 0), {kGreen, kBlue}},
      {"remove beyond", RemoveBitmap(three, 4), {}},
      {"change second", ChangeBitmap(yellow, three, 2), {kRed, kYellow, kBlue}},
      {"change beyond", ChangeBitmap(yellow, three, 4), {}},
      {"copy wider", CopyBitmap(three, 4), {kRed, kGreen, kBlue, kBlack}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.expected.empty()) {
      EXPECT_EQ(c.result, nullptr);
      continue;
    }
    ASSERT_NE(c.result, nullptr);
    EXPECT_EQ(pf::bitmapHeight(c.result), 8);
    EXPECT_EQ(cells(c.result), c.expected);
    pf::deleteBitmap(c.result);
  }
  // The source strip is left alone; a null strip gives a copy of the picture.
  EXPECT_EQ(cells(three), (std::vector<COLORREF>{kRed, kGreen, kBlue}));
  HBITMAP copy = AddBitmap(yellow, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(pf::bitmapWidth(copy), 12);
  HBITMAP big = ResizeBitmap(three, 48, 16);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pf::bitmapPixel(big, 40, 8), kBlue);
  for (HBITMAP b : {three, yellow, copy, big}) pf::deleteBitmap(b);
}

std::vector<std::uint8_t> fileBytes(const std::string &posix) {
  std::ifstream in(posix, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string home() {
  const char *h = std::getenv("ZO_HOME_DIR");
  return h ? h : "";
}

// The shipped text-entry icon at both sizes: transparent parts on light
// grey, the black frame, the white field.
TEST(IconFile, PicturesOfBothSizesOnLightGrey) {
  ASSERT_FALSE(home().empty());
  const std::string icon = pf::toSystemPath(home() + "/usr/icon/Zokheart.ico");
  for (int width : {16, 32}) {
    SCOPED_TRACE(width);
    HBITMAP b = CreateBitmapFromICOFile(icon, width);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pf::bitmapWidth(b), width);
    EXPECT_EQ(pf::bitmapHeight(b), width);
    const int k = width / 16;
    EXPECT_EQ(pf::bitmapPixel(b, 0, 0), kGrey);
    EXPECT_EQ(pf::bitmapPixel(b, 0, 2 * k), kBlack);
    EXPECT_EQ(pf::bitmapPixel(b, 2 * k, 4 * k), kWhite);
    EXPECT_EQ(pf::bitmapPixel(b, 12 * k, 6 * k), kBlue);
    pf::deleteBitmap(b);
  }
  EXPECT_EQ(CreateBitmapFromICOFile(icon, 24), nullptr);
  HBITMAP first = CreateBitmapFromICOFile(icon);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pf::bitmapPixel(first, 0, 0), kGrey);
  pf::deleteBitmap(first);
}

// Damaged icon files give no picture and are never read past their end.
TEST(IconFile, OnlyThe32PixelEntryOrDamagedFilesGiveNone) {
  ASSERT_FALSE(home().empty());
  std::vector<std::uint8_t> good = fileBytes(home() + "/usr/icon/Zokheart.ico");
  ASSERT_GT(good.size(), 6u + 32);
  zotest::TempDir dir;
  auto save = [&](const std::string &name, const std::vector<std::uint8_t> &bytes) {
    std::ofstream(dir.file(name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                          std::streamsize(bytes.size()));
    return pf::toSystemPath(dir.file(name));
  };
  // Only the second (32-pixel) entry left in the directory.
  std::vector<std::uint8_t> only32 = good;
  only32[4] = 1;
  std::copy(good.begin() + 22, good.begin() + 38, only32.begin() + 6);
  const std::string file32 = save("only32.ico", only32);
  EXPECT_EQ(CreateBitmapFromICOFile(file32, 16), nullptr);
  HBITMAP b = CreateBitmapFromICOFile(file32, 32);
  EXPECT_NE(b, nullptr);
  pf::deleteBitmap(b);

  std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
  std::vector<std::uint8_t> wrongType = good;
  wrongType[2] = 2;
  std::vector<std::uint8_t> noEntries = good;
  noEntries[4] = 0;
  std::vector<std::uint8_t> farOffset = good;
  farOffset[6 + 12 + 3] = 0x7f;  // first entry's image offset far beyond the end
  std::vector<std::uint8_t> colours256 = good;
  colours256[6 + 2] = 0;
  for (const auto &[name, bytes] : {std::pair{"cut", cut}, std::pair{"type", wrongType},
                                    std::pair{"none", noEntries}, std::pair{"far", farOffset},
                                    std::pair{"colours", colours256}}) {
    SCOPED_TRACE(name);
    const std::string file = save(std::string(name) + ".ico", bytes);
    // The cut file's first entry is still whole; its last is not.
    const int width = std::string(name) == "cut" ? 32 : 16;
    EXPECT_EQ(CreateBitmapFromICOFile(file, width), nullptr);
  }
  EXPECT_EQ(CreateBitmapFromICOFile(pf::toSystemPath(dir.file("missing.ico")), 16), nullptr);
}

TEST(BmpFile, PageButtonPictures) {
  ASSERT_FALSE(home().empty());
  HBITMAP next = CreateBitmapFromBMPFile(pf::toSystemPath(home() + "/system/bitmap/tbxnext.bmp"));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(pf::bitmapWidth(next), 16);
  EXPECT_EQ(pf::bitmapPixel(next, 0, 0), kGrey);
  EXPECT_EQ(pf::bitmapPixel(next, 7, 8), pf::rgb(0, 0, 128));
  pf::deleteBitmap(next);
  std::vector<std::uint8_t> bytes = fileBytes(home() + "/system/bitmap/tbxnext.bmp");
  bytes.resize(bytes.size() - 1);
  EXPECT_EQ(CreateBitmapFromBMPData(bytes.data(), bytes.size()), nullptr);
  // A height of INT32_MIN has no row count.
  bytes = fileBytes(home() + "/system/bitmap/tbxnext.bmp");
  bytes[22] = bytes[23] = bytes[24] = 0;
  bytes[25] = 0x80;
  EXPECT_EQ(CreateBitmapFromBMPData(bytes.data(), bytes.size()), nullptr);
}

// A library's bitmap resource by its number: the library loaded for the call;
// none for a number it does not have or a library that is not there.
TEST(BmpFile, FromALibrarysResources) {
  const std::string library = pf::toSystemPath(std::string(ZO_TEST_PLUGIN_DIR) + "/TestEntry.dll");
  HBITMAP b = CreateBitmapFromResource(library, 101);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pf::bitmapWidth(b), 4);
  EXPECT_EQ(pf::bitmapHeight(b), 4);
  EXPECT_EQ(pf::bitmapPixel(b, 0, 0), kRed);
  EXPECT_EQ(pf::bitmapPixel(b, 3, 3), kBlue);
  pf::deleteBitmap(b);
  EXPECT_EQ(CreateBitmapFromResource(library, 102), nullptr);
  EXPECT_EQ(CreateBitmapFromResource(pf::toSystemPath(std::string(ZO_TEST_PLUGIN_DIR) + "/Missing.dll"), 101), nullptr);
}

TEST(EnvironmentNames, OnlyTheKnownNamesExactly) {
  EXPECT_EQ(GetEnvString("zodir"), "");
  EXPECT_EQ(GetEnvString("ZOICONPATH"), "");
  EXPECT_EQ(GetEnvPaths("ZODIR"), nullptr);
}

}  // namespace
