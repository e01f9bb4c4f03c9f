// Drawing through the graphic context and the primitives onto a window's
// backing image: draw modes, lines, pens, polygons, arcs, text, clips, the
// context's save and reset, and the shared drawing statics.
#include "tests/wrapper/gfx_access.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxRectangle.h"

#include "platform/base/text.h"
#include "platform/draw/dc_p.h"
#include "platform/qt/windowwidget.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using zogfx::ErrorRecorder;

namespace {

// Adds nothing to the base class but a constructor, so the tests see the base's own drawing
// behaviour at a chosen origin and size.
class TestDrawable : public NxDrawableObject {
 public:
  TestDrawable(int x, int y, unsigned w, unsigned h) : NxDrawableObject(x, y, w, h) {}
};

// Leaves every message to the platform's default handling, so no wrapper event code runs while
// these tests draw.
LRESULT plainProc(pf::Window *w, unsigned m, WPARAM wp, LPARAM lp) { return pf::defWindowProc(w, m, wp, lp); }

struct DrawFixture : ::testing::Test {
  pf::Window *window = nullptr;
  QImage *image = nullptr;

  // The order matters. Messages caused by showing the window run before the fill, so whatever they
  // paint is covered by white. The base window handle is set before the shared statics are
  // defined, and the tests find both ready.
  void SetUp() override {
    NxCreateFontManeger();
    pf::WindowSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.proc = plainProc;
    window = pf::createWindow(spec);
    ASSERT_NE(window, nullptr);
    pf::showWindow(window, pf::sw::Show);
    pf::processPendingMessages();
    image = pf::backingImage(window);
    ASSERT_NE(image, nullptr);
    image->fill(Qt::white);
    NxGWrap::SetBaseWindowHandle(window);
    NxWinVariableDefine(1);
  }
  // Undoes SetUp in reverse: the shared statics go first, then the handle is cleared, so that
  // nothing global still points to the window when it is destroyed.
  void TearDown() override {
    NxWinVariableDefine(0);
    NxGWrap::SetBaseWindowHandle(nullptr);
    pf::destroyWindow(window);
    pf::processPendingMessages();
  }
  // Takes window coordinates, not those of a drawable, and converts to the platform's colour order
  // so that results compare directly with pf::rgb.
  COLORREF at(int x, int y) const { return pf::fromQRgb(image->pixel(x, y)); }
  // Counts the pixels with a grey level under 160 in a box whose right and bottom edges are left
  // out. A count tolerates small differences in how curves and glyphs are rasterised, where single
  // pixels would not.
  int darkIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += qGray(image->pixel(x, y)) < 160;
    return n;
  }
};

struct Colour {
  unsigned short r, g, b;
};
// The colour object dies on return, so callers rely on the context not holding on to its address.
void setForeground(NxGraphicContext &gc, Colour c) {
  NxColor col(c.r, c.g, c.b);
  gc.SetForeground(&col);
}

// Works out the result of each mode bit by bit, apart from the drawing code. The mask clears the
// top byte that ~ sets: for mode 10 on white, ~0xFFFFFF is 0xFF000000, and masking leaves 0, which
// is black.
COLORREF expectedMode(int mode, COLORREF s, COLORREF d) {
  const COLORREF m = 0xFFFFFF;
  switch (mode) {
    case 0: return 0;
    case 1: return s & d;
    case 2: return s & ~d & m;
    case 4: return ~s & d & m;
    case 5: return d;
    case 6: return s ^ d;
    case 7: return s | d;
    case 8: return ~(s & d) & m;
    case 9: return ~(s ^ d) & m;
    case 10: return ~d & m;
    case 11: return (s | ~d) & m;
    case 12: return ~s & m;
    case 13: return (~s | d) & m;
    case 14: return ~(s | d) & m;
    case 15: return m;
    default: return s;  // 3 and anything else copy
  }
}

}  // namespace

TEST_F(DrawFixture, PrimitivesAddTheInnerOrigin) {
  // With the origin at (3, 4), the point (1, 1) lands on window pixel (4, 5). Pixel (3, 4) staying
  // white shows that the offset is really added.
  TestDrawable v(3, 4, 50, 50);
  NxGraphicContext gc;
  NxDraw d(&v, &gc);
  EXPECT_EQ(d.DrawPoint(1, 1), 1);
  EXPECT_EQ(at(4, 5), 0u);
  EXPECT_EQ(at(3, 4), 0xFFFFFFu);
  image->fill(Qt::white);
  // A rectangle of one by one covers exactly one pixel; the neighbours to the right and below stay
  // white.
  EXPECT_EQ(d.DrawRectangle(1, 1, 1, 1), 1);
  EXPECT_EQ(at(4, 5), 0u);
  EXPECT_EQ(at(5, 5), 0xFFFFFFu);
  EXPECT_EQ(at(4, 6), 0xFFFFFFu);
}

TEST_F(DrawFixture, FillsUseTheBackgroundUntilTheForegroundIsSet) {
  TestDrawable v(0, 0, 100, 100);
  NxGraphicContext gc;
  NxColor red(255, 0, 0);
  gc.SetBackground(&red);
  NxDraw d(&v, &gc);
  // No foreground has been set yet, so the fill takes the red background. Once setForeground has
  // run, the same call uses the foreground instead.
  d.FillRectangle(10, 10, 5, 5);
  EXPECT_EQ(at(12, 12), pf::rgb(255, 0, 0));
  setForeground(gc, {0, 0, 255});
  d.FillRectangle(20, 10, 5, 5);
  EXPECT_EQ(at(22, 12), pf::rgb(0, 0, 255));
  EXPECT_EQ(at(25, 12), 0xFFFFFFu);
}

TEST_F(DrawFixture, DrawModesCombinePenAndDestination) {
  TestDrawable v(0, 0, 160, 120);
  const Colour pens[] = {{0, 0, 0}, {255, 255, 255}, {200, 40, 90}};
  const Colour dests[] = {{255, 255, 255}, {20, 120, 240}};
  // Mode 16 lies past the last real mode and must behave as a copy, like mode 3.
  for (int mode = 0; mode <= 16; ++mode)
    for (Colour p : pens)
      for (Colour dc : dests) {
        // A new context starts in copy mode, so the destination colour is laid down unchanged
        // before the mode under test is set.
        NxGraphicContext gc;
        NxDraw d(&v, &gc);
        setForeground(gc, dc);
        d.FillRectangle(0, 0, 40, 40);
        setForeground(gc, p);
        gc.SetDrawMode(NXDRAWMODETYPE(mode));
        d.FillRectangle(5, 5, 10, 10);
        d.DrawLine(5, 20, 30, 20);
        const COLORREF s = pf::rgb(p.r, p.g, p.b), dst = pf::rgb(dc.r, dc.g, dc.b);
        EXPECT_EQ(at(8, 8), expectedMode(mode, s, dst)) << "fill, mode " << mode;
        EXPECT_EQ(at(10, 20), expectedMode(mode, s, dst)) << "line, mode " << mode;
        // This pixel lies right of the small fill, which covers 5 to 14, and above the line at 20,
        // so it must keep the destination colour.
        EXPECT_EQ(at(20, 8), dst);
        NxTestAccess::end(&gc);
      }
  // Fills and lines take their modes from two separate conversions. Reducing the fill code to a
  // pen mode must give the line's pen mode, or the two kinds of figure would combine colours
  // differently.
  for (int mode = 0; mode < 16; ++mode)
    EXPECT_EQ(pf::rop2FromRop3(ConvertDrawMode(NXDRAWMODETYPE(mode))), NxPenRasterMode(NXDRAWMODETYPE(mode))) << mode;
  // A mode outside the known range gets a fixed code instead of failing.
  EXPECT_EQ(ConvertDrawMode(NXDRAWMODETYPE(99)), 0x00F00021u);
}

TEST_F(DrawFixture, XorFiguresDrawnTwiceLeaveTheImageAsItWas) {
  // A varied background makes a pixel written in the wrong place show up. Doubling y reaches 238
  // at most and the product is masked, so each channel fits in a byte.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) image->setPixel(x, y, qRgb(x, y * 2, (x * y) & 0xFF));
  // A deep copy, so later drawing on the window's image cannot change it.
  const QImage before = image->copy();
  TestDrawable v(5, 5, 150, 110);
  NxGraphicContext gc;
  NxDraw d(&v, &gc);
  setForeground(gc, {90, 200, 17});
  NxLineAttr wide(4, NXLINESTYLE_SOLID);
  gc.SetLineAttr(&wide);
  gc.SetDrawMode(NXDRAWMODE_XOR);
  NxPoint p1(10, 80), p2(60, 10), p3(110, 80);
  NxPoint *tri[] = {&p1, &p2, &p3};
  // Since (d ^ s) ^ s is d, the second pass restores the image only if it touches the same pixels
  // as the first. The wide pen, the slanted edges and the arc are where rounding could make the
  // passes differ.
  for (int i = 0; i < 2; ++i) {
    d.FillRectangle(10, 10, 60, 40);
    d.DrawRectangle(30, 30, 70, 50);
    d.DrawLine(0, 0, 140, 100);
    d.FillPolygon(tri, 3);
    d.FillArc(40, 20, 60, 60, 30, 200);
  }
  EXPECT_TRUE(*image == before);
}

TEST_F(DrawFixture, LinesLeaveOutTheEndPointAndWidePensCoverABand) {
  TestDrawable v(0, 0, 160, 120);
  NxGraphicContext gc;
  NxDraw d(&v, &gc);
  // From 10 to 20 the line paints pixels 10 to 19. Code that joins lines end to end depends on the
  // last point being left out.
  d.DrawLine(10, 10, 20, 10);
  EXPECT_EQ(at(10, 10), 0u);
  EXPECT_EQ(at(19, 10), 0u);
  EXPECT_EQ(at(20, 10), 0xFFFFFFu);
  NxLineAttr wide(3, NXLINESTYLE_SOLID);
  gc.SetLineAttr(&wide);
  // A pen of width 3 is centred on the line: at y 40 it covers rows 39 to 41.
  d.DrawLine(10, 40, 60, 40);
  EXPECT_EQ(at(30, 39), 0u);
  EXPECT_EQ(at(30, 40), 0u);
  EXPECT_EQ(at(30, 41), 0u);
  EXPECT_EQ(at(30, 42), 0xFFFFFFu);
  // Style 0 is drawn inside the frame: a rectangle keeps to its box.
  d.DrawRectangle(80, 20, 30, 30);
  // The box starts at 80 and is 30 wide, so it covers columns 80 to 109. The 3-pixel border takes
  // 80 to 82 on the left, and column 83 is already inside.
  EXPECT_EQ(at(79, 30), 0xFFFFFFu);
  EXPECT_EQ(at(80, 30), 0u);
  EXPECT_EQ(at(82, 30), 0u);
  EXPECT_EQ(at(83, 30), 0xFFFFFFu);  // hollow inside
  EXPECT_EQ(at(109, 30), 0u);
  EXPECT_EQ(at(110, 30), 0xFFFFFFu);
  // A dotted pen of width 1 leaves gaps.
  NxLineAttr dots(1, NXLINESTYLE_DOT);
  gc.SetLineAttr(&dots);
  NxColor green(0, 255, 0);
  gc.SetBackground(&green);
  d.DrawLine(10, 80, 40, 80);
  EXPECT_EQ(at(10, 80), 0u);
  EXPECT_EQ(at(13, 80), pf::rgb(0, 255, 0));  // opaque background fills the gap
}

TEST_F(DrawFixture, PolygonsOutlineOrFill) {
  TestDrawable v(0, 0, 160, 120);
  NxGraphicContext gc;
  NxDraw d(&v, &gc);
  setForeground(gc, {0, 0, 255});
  NxPoint p1(10, 10), p2(70, 10), p3(40, 60);
  NxPoint *tri[] = {&p1, &p2, &p3};
  EXPECT_EQ(d.DrawPolygon(tri, 3), 1);
  EXPECT_EQ(at(40, 10), pf::rgb(0, 0, 255));
  // Inside the triangle but off its edges, so an outline leaves it white.
  EXPECT_EQ(at(40, 25), 0xFFFFFFu);
  // The same triangle moved 80 to the right, so (120, 25) matches the inner point tested above and
  // must now be painted.
  NxPoint q1(90, 10), q2(150, 10), q3(120, 60);
  NxPoint *tri2[] = {&q1, &q2, &q3};
  EXPECT_EQ(d.FillPolygon(tri2, 3), 1);
  EXPECT_EQ(at(120, 25), pf::rgb(0, 0, 255));
  // At y 50 the left edge has reached x = 90 + 30 * 40 / 50 = 114, so 95 lies outside the triangle
  // although it is within its bounding box.
  EXPECT_EQ(at(95, 50), 0xFFFFFFu);

  // A null point array returns 0 whatever the count says, and each method reports under its own
  // name.
  ErrorRecorder rec;
  EXPECT_EQ(d.DrawPolygon(nullptr, 3), 0);
  EXPECT_EQ(d.FillPolygon(nullptr, 3), 0);
  ASSERT_EQ(rec.seen.size(), 2u);
  EXPECT_EQ(rec.seen[0].code, 1u);
  EXPECT_EQ(rec.seen[0].name, "NxDraw::DrawPolygon");
  EXPECT_EQ(rec.seen[1].name, "NxDraw::FillPolygon");
}

TEST_F(DrawFixture, ArcsAndPiesAreTheQuartersAsked) {
  TestDrawable v(10, 10, 140, 100);
  NxGraphicContext gc;
  NxDraw d(&v, &gc);
  // A quarter from 0 to 90 degrees of the circle in (0, 0, 100, 100): top right.
  d.DrawArc(0, 0, 100, 100, 0, 90);
  // The origin moves the circle's centre to (60, 60) in the window. The boxes stop a little short
  // of both axes, so pen pixels at the ends of the arc are not counted against the neighbouring
  // quarters.
  EXPECT_GT(darkIn(61, 8, 112, 59), 40);
  EXPECT_EQ(darkIn(8, 8, 59, 59), 0);
  EXPECT_EQ(darkIn(8, 62, 112, 112), 0);
  image->fill(Qt::white);
  setForeground(gc, {255, 0, 0});
  // The last argument is a sweep, not an end angle: starting at 90 and going 90 further
  // counterclockwise fills the top left quarter, whereas an end angle of 90 would leave it empty.
  d.FillArc(0, 0, 100, 100, 90, 90);  // top left, filled
  EXPECT_EQ(at(35, 35), pf::rgb(255, 0, 0));
  EXPECT_EQ(at(85, 35), 0xFFFFFFu);
  EXPECT_EQ(at(35, 85), 0xFFFFFFu);
  image->fill(Qt::white);
  // In the window the ellipse fills the box from (10, 10) to (50, 30), so (30, 20) is its centre
  // and (11, 11) is a corner outside the curve.
  d.FillEllipse(0, 0, 40, 20);
  EXPECT_EQ(at(30, 20), pf::rgb(255, 0, 0));
  EXPECT_EQ(at(11, 11), 0xFFFFFFu);
  d.DrawEllipse(60, 0, 40, 20);
  EXPECT_EQ(at(90, 20), 0xFFFFFFu);  // hollow
}

TEST_F(DrawFixture, TextDrawsInsideItsExtentAndLongTextGoesInPieces) {
  TestDrawable v(0, 0, 160, 120);
  NxGraphicContext gc;
  NxFont font("MS Sans Serif", 16, 0);
  gc.SetFont(&font);
  NxDraw d(&v, &gc);
  // Grey is dark enough for darkIn to count and differs from white, so a text background painted
  // by mistake would be noticed.
  NxColor grey(128, 128, 128);
  gc.SetBackground(&grey);
  EXPECT_EQ(d.DrawTextA(10, 10, "Wagon"), 1);
  const int w = gc.GetFont()->GetWidth("Wagon"), h = gc.GetFont()->GetHeight();
  EXPECT_GT(w, 20);
  EXPECT_EQ(h, 16);
  EXPECT_GT(darkIn(10, 10, 10 + w, 10 + h), 15);
  EXPECT_EQ(darkIn(0, 0, 160, 10), 0);
  // One spare column is allowed to the right of the measured width before any dark pixel counts as
  // an overrun.
  EXPECT_EQ(darkIn(10 + w + 1, 0, 160, 120), 0);
  EXPECT_EQ(at(10, 10), 0xFFFFFFu);  // drawn transparent whatever the mode

  // At most 100 bytes go out at a time, so 250 characters take pieces of 100, 100 and 50. Much of
  // the text falls beyond the window; the test asks for success and visible text on the line.
  const std::string longText(250, 'i');
  EXPECT_EQ(d.DrawTextA(0, 60, longText.c_str()), 1);
  EXPECT_GT(darkIn(0, 60, 160, 76), 20);

  ErrorRecorder rec;
  EXPECT_EQ(d.DrawTextA(0, 0, nullptr), 0);
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].name, "NxDraw::DrawText");
}

// A piece is at most 100 bytes, and one byte less where a cut at 100 would split a double-byte
// character.
TEST(NxDrawText, PiecesKeepDoubleByteCharactersWhole) {
  const std::string single(250, 'a');
  EXPECT_EQ(NxDraw::TextPieceLength(single.c_str(), 250), 100);
  EXPECT_EQ(NxDraw::TextPieceLength(single.c_str() + 200, 50), 50);
  EXPECT_EQ(NxDraw::TextPieceLength(single.c_str(), 100), 100);

  const char *old = std::getenv("ZO_LANGUAGE");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("ZO_LANGUAGE", "jpn", 1);
  pf::resetLanguage();
  std::string mixed(99, 'a');
  mixed += "\x82\xa0";  // a double-byte character at byte 99
  mixed += std::string(50, 'b');
  // The character takes bytes 99 and 100. Cutting at 100 would part its halves, so the piece ends
  // at 99 and the next one begins with the whole character.
  EXPECT_EQ(NxDraw::TextPieceLength(mixed.c_str(), int(mixed.size())), 99);
  // Byte 99 as the second byte of a character that began at 98.
  std::string trail(98, 'a');
  // 0x82 can be either half of a character, so byte 99 alone does not tell. The text has to be
  // walked from its start: 98 and 99 form a pair, and a cut at 100 is correct.
  trail += "\x82\x82";
  trail += std::string(50, 'b');
  EXPECT_EQ(NxDraw::TextPieceLength(trail.c_str(), int(trail.size())), 100);
  // A variable that was unset or empty beforehand is left as enu, not removed.
  setenv("ZO_LANGUAGE", saved.empty() ? "enu" : saved.c_str(), 1);
  pf::resetLanguage();
}

TEST_F(DrawFixture, ClipAreasLimitDrawingAndNullRemovesThem) {
  TestDrawable v(20, 20, 120, 80);
  NxGraphicContext gc;
  NxDraw d(&v, &gc);
  setForeground(gc, {0, 0, 0});
  // The clip is given in the drawable's coordinates. With the origin at (20, 20) it covers window
  // pixels 20 to 29 each way, so 30 stays white.
  NxRectangle clip(0, 0, 10, 10);
  gc.SetClipRegion(&clip);
  d.FillRectangle(0, 0, 50, 50);
  EXPECT_EQ(at(25, 25), 0u);
  EXPECT_EQ(at(29, 29), 0u);
  EXPECT_EQ(at(30, 25), 0xFFFFFFu);
  ASSERT_NE(gc.GetClipRegion(), nullptr);
  // The context holds an area of its own, so the caller's rectangle need not outlive the call.
  EXPECT_NE(gc.GetClipRegion(), &clip);

  // A merged area clips to both squares, in the same place as plain ones.
  gc.SetClipRegion(nullptr);
  EXPECT_EQ(gc.GetClipRegion(), nullptr);
  image->fill(Qt::white);
  NxRectangle a(10, 10, 10, 10), b(40, 10, 10, 10);
  // The caller owns the merged area. Its squares land on columns 30 to 39 and 60 to 69, and the
  // gap at column 50 must stay unpainted, which a clip to the bounding box would get wrong.
  std::unique_ptr<NxArea> both(a.MergeArea(&b));
  gc.SetClipRegion(both.get());
  d.FillRectangle(0, 0, 100, 50);
  EXPECT_EQ(at(35, 35), 0u);
  EXPECT_EQ(at(65, 35), 0u);
  EXPECT_EQ(at(50, 35), 0xFFFFFFu);
  EXPECT_EQ(at(29, 29), 0xFFFFFFu);

  gc.SetClipRegion(nullptr);
  image->fill(Qt::white);
  d.FillRectangle(0, 0, 100, 50);
  EXPECT_EQ(at(50, 35), 0u);
}

TEST_F(DrawFixture, EndDrawResetsAndNestedDrawingRestores) {
  TestDrawable outer(0, 0, 100, 100), inner(10, 10, 50, 50);
  NxGraphicContext gc;
  ASSERT_EQ(NxTestAccess::begin(&gc, &outer), 1);
  setForeground(gc, {255, 0, 0});
  NxColor blue(0, 0, 255);
  gc.SetBackground(&blue);
  gc.SetDrawMode(NXDRAWMODE_XOR);
  gc.SetBackgroundMode(NXBACKMODE_TRANSPARENT);
  NxFont f("DejaVu Sans", 22, 1);
  gc.SetFont(&f);
  NxRectangle clip(0, 0, 30, 30);
  gc.SetClipRegion(&clip);

  // A second begin on a context already drawing saves the outer state; the matching end brings it
  // back. Every setting changed from here to that end must be undone, including the removed clip.
  ASSERT_EQ(NxTestAccess::begin(&gc, &inner), 1);
  setForeground(gc, {0, 255, 0});
  gc.SetDrawMode(NXDRAWMODE_COPY);
  NxFont g("DejaVu Sans", 10, 0);
  gc.SetFont(&g);
  gc.SetClipRegion(nullptr);
  NxTestAccess::end(&gc);

  EXPECT_EQ(NxTestAccess::value(gc.GetForeground()), pf::rgb(255, 0, 0));
  EXPECT_EQ(NxTestAccess::value(gc.GetBackground()), pf::rgb(0, 0, 255));
  EXPECT_EQ(gc.GetDrawMode(), NXDRAWMODE_XOR);
  EXPECT_EQ(gc.GetBackgroundMode(), NXBACKMODE_TRANSPARENT);
  EXPECT_EQ(gc.GetFont()->GetFontSize(), 22);
  EXPECT_EQ(gc.GetFont()->GetStyle(), 1);
  ASSERT_NE(gc.GetClipRegion(), nullptr);
  // The inner end must not release the device, because the outer drawing is still open.
  EXPECT_NE(gc.GetGCHandle(), nullptr);
  // The outer clip is in force again.
  NxDraw d(&outer, &gc);
  d.FillRectangle(0, 0, 60, 60);
  EXPECT_EQ(at(40, 40), 0xFFFFFFu);
  // Within the outer clip the restored XOR mode applies: red on white gives 0xFFFFFF ^ 0x0000FF =
  // 0xFFFF00, so the pixel merely has to differ from white.
  EXPECT_NE(at(10, 10), 0xFFFFFFu);

  // The outermost end releases the device and puts the settings back to their defaults, with the
  // font as the exception.
  NxTestAccess::end(&gc);
  EXPECT_EQ(gc.GetGCHandle(), nullptr);
  EXPECT_EQ(NxTestAccess::value(gc.GetForeground()), 0u);
  EXPECT_EQ(NxTestAccess::value(gc.GetBackground()), 0xFFFFFFu);
  EXPECT_EQ(gc.GetDrawMode(), NXDRAWMODE_COPY);
  EXPECT_EQ(gc.GetBackgroundMode(), NXBACKMODE_OPAQUE);
  EXPECT_EQ(gc.GetLineAttr()->GetWidth(), 1u);
  EXPECT_EQ(gc.GetClipRegion(), nullptr);
  EXPECT_EQ(gc.GetFont()->GetFontSize(), 22);  // the font stays
}

TEST_F(DrawFixture, SetterArgumentsAreChecked) {
  NxGraphicContext gc;
  // A bad mode is refused and the current one kept. The recorder is created later, so nothing is
  // asserted here about a report.
  EXPECT_EQ(gc.SetBackgroundMode(NXBACKMODETYPE(2)), 0);
  EXPECT_EQ(gc.GetBackgroundMode(), NXBACKMODE_OPAQUE);
  EXPECT_EQ(gc.SetBackgroundMode(NXBACKMODE_TRANSPARENT), 1);
  ErrorRecorder rec;
  EXPECT_EQ(gc.SetLineAttr(nullptr), 0);
  EXPECT_EQ(gc.SetForeground(nullptr), 0);
  EXPECT_EQ(gc.SetBackground(nullptr), 0);
  EXPECT_EQ(gc.SetFont(nullptr), 0);
  NxDraw unbound(nullptr, nullptr);
  EXPECT_EQ(unbound.SetGraphicObject(nullptr, &gc), 0);
  EXPECT_EQ(unbound.DrawImage(nullptr, 0, 0, 0, 5, 0, 0), 0);
  EXPECT_EQ(unbound.DrawImage(nullptr, 0, 0), 0);
  // Drawing with nothing bound returns 0 without a report, which is why the list below has seven
  // names and not eight.
  EXPECT_EQ(unbound.DrawLine(0, 0, 5, 5), 0);
  const char *names[] = {"NxGraphicContext::SetLineAttr", "NxGraphicContext::SetForeground",
                         "NxGraphicContext::SetBackground", "NxGraphicContext::SetFont", "NxDraw::SetGraphicObject",
                         "NxDraw::DrawImage", "NxDraw::DrawImage"};
  // The two forms of DrawImage share a name but differ in code: 4 for the long form, 1 for the
  // short one.
  const unsigned codes[] = {1, 1, 1, 1, 1, 4, 1};
  ASSERT_EQ(rec.seen.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rec.seen[i].name, names[i]);
    EXPECT_EQ(rec.seen[i].code, codes[i]) << names[i];
  }
}

TEST_F(DrawFixture, NoWindowMeansNoDevice) {
  // Without a base window there is no device to draw on: begin returns 0 and reports code 3 once.
  NxGWrap::SetBaseWindowHandle(nullptr);
  TestDrawable v(0, 0, 10, 10);
  NxGraphicContext gc;
  ErrorRecorder rec;
  EXPECT_EQ(NxTestAccess::begin(&gc, &v), 0);
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].code, 3u);
  EXPECT_EQ(rec.seen[0].name, "NxGraphicContext::beginDraw");
}

TEST_F(DrawFixture, SharedStaticsAndTheBoundedWorkBuffer) {
  TestDrawable v(0, 0, 50, 50);
  NxGraphicContext *shared = v.GetGraphicContext();
  ASSERT_NE(shared, nullptr);
  TestDrawable other(5, 5, 5, 5);
  EXPECT_EQ(other.GetGraphicContext(), shared);
  NxDraw *draw = v.GetDraw();
  // There is one shared draw object, and each GetDraw binds it to the drawable that asked last. A
  // pointer obtained through v therefore draws on other after this line.
  EXPECT_EQ(draw, other.GetDraw());
  EXPECT_EQ(draw->GetDrawable(), &other);
  EXPECT_EQ(draw->GetGraphicContext(), shared);

  NxWorkBuffer *buffer = NxDrawableObject::GetWorkBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Capacity(), 8000u);
  // Fills the buffer to its limit. The next Add must return 0 and leave both the count and the
  // stored entries as they were.
  for (unsigned i = 0; i < 8000; ++i) ASSERT_EQ(buffer->Add(pf::Rect{0, 0, int(i), 1}), 1);
  EXPECT_EQ(buffer->IsFull(), 1);
  EXPECT_EQ(buffer->Add(pf::Rect{}), 0);
  EXPECT_EQ(buffer->Count(), 8000u);
  EXPECT_EQ(buffer->At(7999).right, 7999);

  // Drops the statics, so the pointers taken above are not used again. The graphic context comes
  // back on demand, but the work buffer stays null until the statics are defined again, and then
  // it starts empty.
  NxWinVariableDefine(0);
  EXPECT_EQ(NxDrawableObject::GetWorkBuffer(), nullptr);
  NxGraphicContext *fresh = v.GetGraphicContext();  // made again on first use
  ASSERT_NE(fresh, nullptr);
  NxWinVariableDefine(1);
  EXPECT_NE(NxDrawableObject::GetWorkBuffer(), nullptr);
  EXPECT_EQ(NxDrawableObject::GetWorkBuffer()->Count(), 0u);
}

TEST_F(DrawFixture, DrawingOnTheSharedContextDuringCaptureGoesOffScreen) {
  pf::DC *capture = pf::createMemoryDC(60, 60);
  ASSERT_NE(capture, nullptr);
  NxDrawableObject::SetCaptureDevice(capture);
  TestDrawable v(0, 0, 60, 60);
  NxGraphicContext gc;
  {
    NxDraw d(&v, &gc);
    // Painting white first makes the black result below meaningful whatever the device held at the
    // start.
    d.FillRectangle(0, 0, 20, 20);  // with the background colour: white
    setForeground(gc, {0, 0, 0});
    d.FillRectangle(0, 0, 20, 20);
    NxTestAccess::end(&gc);
  }
  // Capture is switched off before the device is deleted, so the drawing code is not left with a
  // pointer to a dead device.
  NxDrawableObject::SetCaptureDevice(nullptr);
  EXPECT_EQ(capture->pixel(10, 10), 0u);
  EXPECT_EQ(at(10, 10), 0xFFFFFFu);
  pf::deleteDC(capture);
}
