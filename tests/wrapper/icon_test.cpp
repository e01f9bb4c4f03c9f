// Icons from icon files and the wrapper's resources, cached by name and drawn.
#include "tests/support/test_util.h"
#include "tests/wrapper/image_support.h"
#include "wrapper/NxIcon.h"
#include "wrapper/NxPath.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Appends the n low bytes of v, lowest first: 40 in 4 bytes gives 28 00 00 00.
void put(Bytes &b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A 32 x 32 4-bit icon file: left half red, right half transparent, with a
// second, different image behind it that must not be taken.
Bytes makeIco() {
  auto image = [](std::uint8_t colourIndex) {
    Bytes b;
    // The height field is 64 for a 32-row icon because it counts the colour rows and the mask rows
    // together.
    put(b, 40, 4), put(b, 32, 4), put(b, 64, 4), put(b, 1, 2), put(b, 4, 2);
    for (int i = 0; i < 6; ++i) put(b, 0, 4);
    // Entries are stored as blue, green, red and a zero byte, so 0x00FF0000 at index 1 is red and
    // 0x000000FF at index 2 is blue.
    for (int i = 0; i < 16; ++i) put(b, i == 1 ? 0x00FF0000u : i == 2 ? 0x000000FFu : 0u, 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 16; ++x) b.push_back(x < 8 ? std::uint8_t(colourIndex * 0x11) : 0);
    // One row of the mask is 32 bits, exactly 4 bytes, so it needs no padding.
    for (int y = 0; y < 32; ++y) put(b, 0xFFFF0000u, 4);  // mask bytes 00 00 FF FF: the right half is kept
    return b;
  };
  const Bytes first = image(1), second = image(2);
  Bytes f;
  put(f, 0, 2), put(f, 1, 2), put(f, 2, 2);
  for (const Bytes *img : {&first, &second}) {
    // Image data starts after the 6-byte header and two 16-byte entries, at 38. One image takes 40
    // + 64 + 512 + 128 = 744 bytes, so the second starts at 782.
    const std::uint32_t offset = img == &first ? 6 + 32 : 6 + 32 + std::uint32_t(first.size());
    put(f, 32, 1), put(f, 32, 1), put(f, 16, 1), put(f, 0, 1), put(f, 1, 2), put(f, 4, 2);
    put(f, std::uint32_t(img->size()), 4), put(f, offset, 4);
  }
  f.insert(f.end(), first.begin(), first.end());
  f.insert(f.end(), second.begin(), second.end());
  return f;
}

TEST(NxIconManager, LoadsTheFirstIconOfAFileOnceAndDrawsIt) {
  zotest::TempDir dir;
  const std::string file = dir.file("mark.ico");
  const Bytes ico = makeIco();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(ico.data()), std::streamsize(ico.size()));

  NxCreateIconManager();
  NxIconManager *cache = GetIconManager();
  ASSERT_NE(cache, nullptr);
  // The cache may already hold icons from other tests, so only the change in its count is checked.
  const int before = cache->Count();
  const std::string name = zotest::systemPath(file);
  NxIcon *icon = cache->IconAt(name.c_str());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(cache->IconAt(name.c_str()), icon);
  EXPECT_EQ(cache->Count(), before + 1);

  // Drawn through the path of the picture's name with another type.
  NxCanvas canvas(0, 0, 40, 40);
  // No mark.bmp exists: the icon has to be found under the same name with the icon type. The
  // unchanged count below shows that the cached entry served.
  const std::string asBmp = dir.file("mark.bmp");
  NxPath path(zotest::systemPath(asBmp).c_str());
  ASSERT_TRUE(NxDrawIconFile(canvas.GetGraphicContext()->GetGCHandle(), &path, 2, 2));
  // The icon is drawn at (2, 2), so this is its pixel (3, 3) in the red half. Pixel (25, 5) is its
  // (23, 3), where the white canvas shows through.
  EXPECT_EQ(NxImageTestAccess::pixel(canvas, 5, 5), pf::rgb(255, 0, 0));
  EXPECT_EQ(NxImageTestAccess::pixel(canvas, 25, 5), pf::rgb(255, 255, 255));
  EXPECT_EQ(cache->Count(), before + 1);

  HBITMAP color = nullptr, mask = nullptr;
  // Splits the icon in two bitmaps that the caller must delete. Where the icon is transparent the
  // colour is black and the mask white.
  ASSERT_TRUE(getBitmapFromIcon(nullptr, icon->GetIcon(), &color, &mask));
  EXPECT_EQ(pf::bitmapPixel(color, 3, 3), pf::rgb(255, 0, 0));
  EXPECT_EQ(pf::bitmapPixel(color, 20, 3), pf::rgb(0, 0, 0));
  EXPECT_EQ(pf::bitmapPixel(mask, 3, 3), pf::rgb(0, 0, 0));
  EXPECT_EQ(pf::bitmapPixel(mask, 20, 3), pf::rgb(255, 255, 255));
  pf::deleteBitmap(color);
  pf::deleteBitmap(mask);
}

TEST(NxIconManager, UnknownAndBrokenIconsAreNotCachedNorReported) {
  zotest::TempDir dir;
  const std::string broken = dir.file("broken.ico");
  Bytes ico = makeIco();
  // 60 bytes keep the 38 of header and entries but only 22 of the first image's 40-byte header.
  ico.resize(60);
  std::ofstream(broken, std::ios::binary).write(reinterpret_cast<const char *>(ico.data()), std::streamsize(ico.size()));
  NxCreateIconManager();
  NxIconManager *cache = GetIconManager();
  const int before = cache->Count();
  zotest::ErrorLog log;
  // The second round would show a failure that had been kept in the cache by the first.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(cache->IconAt(zotest::systemPath(dir.file("nothing.ico")).c_str()), nullptr);
    EXPECT_EQ(cache->IconAt(zotest::systemPath(broken).c_str()), nullptr);
  }
  EXPECT_EQ(cache->AddNewIcon(nullptr), nullptr);
  EXPECT_EQ(cache->Count(), before);
  EXPECT_TRUE(log.reports.empty());
}

TEST(NxIconManager, DefaultIconComesFromTheWrapper) {
  NxCreateIconManager();
  // This name is no file: the icon comes from the wrapper's own resources.
  NxIcon *icon = GetIconManager()->IconAt("DEFAULTI");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(pf::iconWidth(icon->GetIcon()), 32);
}

}  // namespace
