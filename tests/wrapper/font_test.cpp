// Fonts: the shared cache, defaults, names, styles, sizes and metrics.
#include "tests/wrapper/gfx_access.h"
#include "wrapper/NxSystemFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
// Sees to a font cache before each test. The FontCacheLife test does without this fixture because
// it creates and deletes the cache itself.
struct FontCache : ::testing::Test {
  void SetUp() override { NxCreateFontManeger(); }
};
}  // namespace

TEST_F(FontCache, FontsOfOneFaceSizeAndStyleShareOnePlatformFont) {
  NxFontManeger *cache = NxGetFontManeger();
  ASSERT_NE(cache, nullptr);
  auto a = std::make_unique<NxFont>("DejaVu Sans", 12, 1);
  auto b = std::make_unique<NxFont>("DejaVu Sans", 12, 1);
  auto other = std::make_unique<NxFont>("DejaVu Sans", 12, 2);
  ASSERT_NE(NxTestAccess::font(a.get()), nullptr);
  EXPECT_EQ(NxTestAccess::font(a.get()), NxTestAccess::font(b.get()));
  EXPECT_NE(NxTestAccess::font(a.get()), NxTestAccess::font(other.get()));
  EXPECT_EQ(NxGetFont(a.get()), NxTestAccess::font(a.get()));
  // Looking up a node does not count as a use: the count is 2 for a and b, and 1 after a goes,
  // despite the lookups in between.
  NxFontNode *node = cache->Find("DejaVu Sans", 12, 1);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->count, 2);
  a.reset();
  EXPECT_EQ(cache->Find("DejaVu Sans", 12, 1), node);
  EXPECT_EQ(node->count, 1);
  EXPECT_EQ(NxTestAccess::font(b.get()), node->font);
  b.reset();
  // The last release removes the node, so the node pointer must not be read from here on.
  EXPECT_EQ(cache->Find("DejaVu Sans", 12, 1), nullptr);
  // Face names are compared exactly.
  NxFont lower("dejavu sans", 12, 1);
  EXPECT_EQ(cache->Find("DejaVu Sans", 12, 1), nullptr);
  EXPECT_NE(cache->Find("dejavu sans", 12, 1), nullptr);
}

TEST_F(FontCache, EmptyFaceGivesTheDefaultFontAndLongNamesAreCut) {
  // Without a face the given size and style are dropped as well: 40 and 3 become 18 and 0. A null
  // face acts the same.
  NxFont d("", 40, 3);
  EXPECT_STREQ(d.GetFontName(), NxGetDefaultFontName());
  EXPECT_STREQ(d.GetFontName(), "Courier New");
  EXPECT_EQ(d.GetFontSize(), NxGetDefaultFontSize());
  EXPECT_EQ(d.GetFontSize(), 18);
  EXPECT_EQ(d.GetStyle(), 0);
  NxFont n(nullptr, 40, 3);
  EXPECT_EQ(n.GetFontSize(), 18);

  const std::string forty(40, 'F');
  NxFont cut(forty.c_str(), 12, 0);
  // Of 40 letters 31 are kept, which with the ending zero fill 32 bytes.
  EXPECT_EQ(std::string(cut.GetFontName()), std::string(31, 'F'));
  EXPECT_STREQ(cut.GetFamilyName(), cut.GetFontName());

  struct Case {
    int given, style;
  };
  // Styles 0 to 3 are kept, and values outside that range, such as 5 and -1, become 0.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 0}, Case{-1, 0}}) {
    NxFont f("DejaVu Sans", 14, c.given);
    EXPECT_EQ(f.GetStyle(), c.style) << c.given;
    EXPECT_EQ(f.IsResizeable(), 1);
  }
}

TEST_F(FontCache, MetricsFollowTheCellHeight) {
  for (const char *face : {"MS Sans Serif", "MS Gothic", "Unknown Face Here"}) {
    NxFont f(face, 20, 0);
    ASSERT_NE(NxTestAccess::font(&f), nullptr) << face;
    EXPECT_EQ(f.GetHeight(), 20) << face;
    // The size is the whole cell height, so ascent and descent must add up to it exactly, even for
    // a face that is not known.
    EXPECT_EQ(f.GetAscent() + f.GetDescent(), 20) << face;
    EXPECT_GT(f.GetWidth(), 0);
    EXPECT_EQ(f.GetHeight("abc"), 20);
    EXPECT_GT(f.GetWidth("abcdef"), f.GetWidth("abc"));
    EXPECT_EQ(f.GetWidth(nullptr), 0);
    EXPECT_EQ(f.GetHeight(nullptr), 0);
    EXPECT_EQ(f.GetWidth(""), 0);
  }
  NxFont big("DejaVu Sans", 40, 0);
  NxFont small("DejaVu Sans", 10, 0);
  // The sizes differ by a factor of 4. Asking only for more than 2 leaves room for rounding of the
  // glyph widths.
  EXPECT_GT(big.GetWidth("Hello"), 2 * small.GetWidth("Hello"));
}

TEST_F(FontCache, SizesOfAFaceAreAscendingAndEndInZero) {
  int *sizes = nullptr;
  int count = -1;
  EXPECT_EQ(NxGetFontSize(nullptr, &sizes, &count), 0);
  EXPECT_EQ(NxGetFontSize("", &sizes, &count), 0);
  EXPECT_EQ(NxGetFontSize("Arial", nullptr, &count), 0);
  ASSERT_EQ(NxGetFontSize("Arial", &sizes, &count), 1);
  ASSERT_GT(count, 0);
  for (int i = 1; i < count; ++i) EXPECT_LT(sizes[i - 1], sizes[i]);
  EXPECT_GT(sizes[0], 0);
  // The array has count + 1 entries, the last one zero. The caller owns it and releases it with
  // NxDelete.
  EXPECT_EQ(sizes[count], 0);
  NxDelete(sizes);
  // An unknown face still succeeds: the array then holds just the ending zero and has to be
  // released too.
  ASSERT_EQ(NxGetFontSize("Unknown Face Here", &sizes, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sizes[0], 0);
  NxDelete(sizes);
}

TEST(FontCacheLife, AFontOutlivingItsCacheIsHarmless) {
  NxCreateFontManeger();
  auto f = std::make_unique<NxFont>("DejaVu Sans", 13, 0);
  NxDeleteFontManeger();
  // The cache took its platform fonts with it, so the font that is left gives null, and destroying
  // it afterwards must not touch the deleted cache.
  EXPECT_EQ(NxGetFont(f.get()), nullptr);
  f.reset();
  // A font made with no cache gets one.
  NxFont g("DejaVu Sans", 13, 0);
  EXPECT_NE(NxGetFontManeger(), nullptr);
  EXPECT_NE(NxGetFont(&g), nullptr);
}

TEST(FontEnumeration, CallbacksCollectRecords) {
  ENUMER e{nullptr, 0};
  // The address of e travels through the callback parameter, and the callback fills its block and
  // count.
  pf::enumFontFamilies(nullptr, EnumAllFaces, reinterpret_cast<LPARAM>(&e));
  ASSERT_GT(e.count, 0);
  const char *faces = static_cast<const char *>(e.block);
  bool dejavu = false;
  // Records are 32 bytes apart, so the third name starts at byte 64. The test owns the block and
  // frees it.
  for (unsigned i = 0; i < e.count; ++i) dejavu = dejavu || std::strcmp(faces + 32 * i, "DejaVu Sans") == 0;
  EXPECT_TRUE(dejavu);
  std::free(e.block);
}
