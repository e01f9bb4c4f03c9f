// Colours and line attributes: stored channels, platform values and the
// reports of out-of-range values.
#include "tests/wrapper/gfx_access.h"
#include "wrapper/NxLineAttr.h"

#include <gtest/gtest.h>

#include <memory>

using zogfx::ErrorRecorder;

// The object keeps all sixteen bits of a channel, while the platform value takes just the low byte
// of each, red lowest. 255, 128, 0 gives 255 + 128 * 256 = 33023; green 300 gives 300 & 0xFF = 44,
// hence the 0x2C in 0x012C00.
TEST(NxColor, ValueIsBuiltFromTheLowBytes) {
  struct Case {
    unsigned short r, g, b;
    COLORREF value;
    bool reported;
  };
  const Case cases[] = {
      {255, 128, 0, 33023, false},
      {0, 0, 0, 0, false},
      {255, 255, 255, 0xFFFFFF, false},
      {256, 0, 0, 0x000000, true},
      {0, 300, 1, 0x012C00, true},
  };
  for (const Case &c : cases) {
    // Made before the colour, because the constructor itself reports.
    ErrorRecorder rec;
    NxColor color(c.r, c.g, c.b);
    EXPECT_EQ(NxTestAccess::value(&color), c.value) << c.r << "," << c.g << "," << c.b;
    unsigned short r = 0, g = 0, b = 0;
    EXPECT_EQ(color.GetRGB(&r, &g, &b), 1);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
    ASSERT_EQ(rec.seen.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(rec.seen[0].code, 2u);
      EXPECT_EQ(rec.seen[0].level, 3u);
      EXPECT_EQ(rec.seen[0].name, "NxColor::NxColor");
    }
  }
}

TEST(NxColor, SetRgbReportsUnderItsOwnNameAndCopiesCarryAllFields) {
  NxColor c(1, 2, 3);
  {
    ErrorRecorder rec;
    // The report carries a different method name from the one called; 999 is still stored and the
    // call still returns 1.
    EXPECT_EQ(c.SetRGB(10, 20, 999), 1);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].name, "NxColor::SetColor");
  }
  EXPECT_EQ(NxTestAccess::value(&c), pf::rgb(10, 20, 999 & 0xFF));
  std::unique_ptr<NxColor> copy(static_cast<NxColor *>(c.Copy()));
  unsigned short r, g, b;
  copy->GetRGB(&r, &g, &b);
  // The copy must take the full 999; its low byte alone would be 231.
  EXPECT_EQ(b, 999);
  EXPECT_EQ(NxTestAccess::value(copy.get()), NxTestAccess::value(&c));
  // Null outputs are skipped and the call still succeeds.
  EXPECT_EQ(c.GetRGB(nullptr, nullptr, nullptr), 1);
}

TEST(NxLineAttr, WidthZeroAndStylesAboveFourAreReportedAndKept) {
  struct Case {
    std::uint32_t width;
    int style;
    bool reported;
  };
  // Width 0 and style 5 are each reported once and kept as given. Style -1 passes without a
  // report, so the check covers the upper end of the style range but not the lower.
  const Case cases[] = {{0, 0, true}, {1, 5, true}, {1, -1, false}, {3, 4, false}, {1, 0, false}};
  for (const Case &c : cases) {
    ErrorRecorder rec;
    NxLineAttr a(c.width, NXLINESTYLE(c.style));
    EXPECT_EQ(a.GetWidth(), c.width);
    EXPECT_EQ(int(a.GetStyle()), c.style);
    ASSERT_EQ(rec.seen.size(), c.reported ? 1u : 0u) << c.width << "," << c.style;
    if (c.reported) {
      EXPECT_EQ(rec.seen[0].code, 2u);
      EXPECT_EQ(rec.seen[0].level, 2u);
      EXPECT_EQ(rec.seen[0].name, "NxLineAttr::NxLineAttr");
    }
  }
  NxLineAttr a(4, NXLINESTYLE_DOT);
  std::unique_ptr<NxLineAttr> copy(static_cast<NxLineAttr *>(a.Copy()));
  EXPECT_EQ(copy->GetWidth(), 4u);
  EXPECT_EQ(copy->GetStyle(), NXLINESTYLE_DOT);
}
