// Device contexts on images: raster combinations, figures, text, clips,
// regions, scrolling and fonts, checked on the pixels.
#include "platform/draw/dc_p.h"
#include "platform/draw/region.h"
#include "platform/draw/scroll.h"
#include "platform/font/font_p.h"
#include "platform/qt/windowwidget.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using pf::COLORREF;

// The image is declared before the context that draws on it, so the context is destroyed first.
// Tests draw through dc and read colours back with at(), in the same form as the colours they drew
// with.
struct Canvas {
  QImage image{64, 64, QImage::Format_RGB32};
  std::unique_ptr<pf::DC> dc;
  explicit Canvas(QRgb fill = 0xFFFFFFFF) {
    image.fill(fill);
    dc.reset(pf::createImageDC(&image));
  }
  COLORREF at(int x, int y) const { return pf::fromQRgb(image.pixel(x, y)); }
};

// Holds a pen selected for one scope. Declared after its Canvas, it is destroyed first, while the
// context still exists.
struct PenGuard {
  pf::DC *dc;
  pf::Pen *pen;
  pf::Pen *old;
  // Members are initialised in declaration order, so the pen exists before it is selected and old
  // receives the one it replaces.
  PenGuard(pf::DC *d, int style, int width, COLORREF c) : dc(d), pen(pf::createPen(style, width, c)), old(d->selectPen(pen)) {}
  ~PenGuard() {
    // The old pen goes back first, so that the context never holds a deleted one.
    dc->selectPen(old);
    pf::deletePen(pen);
  }
};

// What each combination gives, written out from its name.
COLORREF expected(int rop, COLORREF p, COLORREF d) {
  const COLORREF m = 0xFFFFFF;
  switch (rop) {
    case pf::r2::Black: return 0;
    case pf::r2::NotMergePen: return ~(p | d) & m;
    case pf::r2::MaskNotPen: return ~p & d & m;
    case pf::r2::NotCopyPen: return ~p & m;
    case pf::r2::MaskPenNot: return p & ~d & m;
    case pf::r2::Not: return ~d & m;
    case pf::r2::XorPen: return (p ^ d) & m;
    case pf::r2::NotMaskPen: return ~(p & d) & m;
    case pf::r2::MaskPen: return p & d;
    case pf::r2::NotXorPen: return ~(p ^ d) & m;
    case pf::r2::Nop: return d;
    case pf::r2::MergeNotPen: return (~p | d) & m;
    case pf::r2::CopyPen: return p;
    case pf::r2::MergePenNot: return (p | ~d) & m;
    case pf::r2::MergePen: return p | d;
    default: return m;
  }
}

// Goes component by component because the two colour types order red and blue differently, and
// adds full alpha.
QRgb qrgbOf(COLORREF c) { return 0xFF000000u | (pf::red(c) << 16) | (pf::green(c) << 8) | pf::blue(c); }

}  // namespace

TEST(DcRaster, SixteenCombinationsOnPenAndDestination) {
  const COLORREF pens[] = {0x000000, 0xFFFFFF, 0x0F33CC, 0xA05A14};
  const COLORREF dests[] = {0x000000, 0xFFFFFF, 0x3C5AF0, 0x123456};
  // Walks the modes as consecutive numbers from Black to White, each with every pair of pen and
  // destination, black and white among them.
  for (int rop = pf::r2::Black; rop <= pf::r2::White; ++rop)
    for (COLORREF p : pens)
      for (COLORREF d : dests) {
        Canvas c(qrgbOf(d));
        PenGuard g(c.dc.get(), pf::ps::Solid, 1, p);
        c.dc->setROP2(rop);
        c.dc->moveTo(5, 5);
        c.dc->lineTo(20, 5);
        EXPECT_EQ(c.at(10, 5), expected(rop, p, d)) << "rop " << rop << " pen " << std::hex << p << " dest " << d;
        // The row below the line must be untouched, which pins the pen width to one pixel.
        EXPECT_EQ(c.at(10, 6), d) << "rop " << rop;

        // The same combination as a pattern fill.
        Canvas f(qrgbOf(d));
        pf::Brush *b = pf::createSolidBrush(p);
        f.dc->selectBrush(b);
        // Listed in the order of the r2 modes and indexed by rop - 1, so the order must not
        // change.
        static const std::uint32_t rop3[16] = {0x42,     0x0500a9, 0x0a0329, 0x0f0001, 0x500325, 0x550009,
                                               0x5a0049, 0x5f00e9, 0xa000c9, 0xa50065, 0xaa0029, 0xaf0229,
                                               0xf00021, 0xf50225, 0xfa0089, 0xff0062};
        f.dc->patBlt(2, 2, 10, 10, rop3[rop - 1]);
        EXPECT_EQ(f.at(6, 6), expected(rop, p, d)) << "fill rop " << rop;
        // The fill covers 2 to 11 in each direction, so (12, 12) is just outside.
        EXPECT_EQ(f.at(12, 12), d);
        // The brush is deselected before it is deleted, as throughout these tests.
        f.dc->selectBrush(pf::stock::whiteBrush());
        pf::deleteBrush(b);
      }
}

TEST(DcRaster, XorRectangleTwiceRestoresTheImage) {
  Canvas c;
  // A picture in which neighbouring pixels differ, so a figure drawn a pixel off the second time
  // would leave a trace.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) c.image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
  const QImage before = c.image.copy();
  PenGuard g(c.dc.get(), pf::ps::Solid, 3, pf::rgb(200, 40, 90));
  pf::Brush *b = pf::createSolidBrush(pf::rgb(17, 99, 250));
  c.dc->selectBrush(b);
  c.dc->setROP2(pf::r2::XorPen);
  // Combining with the same value twice gives back the original. Within one pass the figures
  // overlap, which does no harm since the order of exclusive-ors does not matter. Every figure
  // must touch exactly the same pixels in both passes.
  for (int i = 0; i < 2; ++i) {
    c.dc->rectangle(8, 8, 40, 30);
    c.dc->ellipse(20, 20, 60, 50);
    c.dc->moveTo(0, 63);
    c.dc->lineTo(63, 0);
  }
  EXPECT_TRUE(c.image == before);
  c.dc->selectBrush(pf::stock::whiteBrush());
  pf::deleteBrush(b);
}

TEST(DcFigures, LinesLeaveOutTheirEndPoint) {
  Canvas c;
  PenGuard g(c.dc.get(), pf::ps::Solid, 1, 0);
  c.dc->moveTo(2, 2);
  c.dc->lineTo(10, 2);
  EXPECT_EQ(c.at(2, 2), 0u);
  EXPECT_EQ(c.at(9, 2), 0u);
  // A line from 2 to 10 paints 2 to 9. Chained lines thus paint their joint once, which matters
  // under XorPen.
  EXPECT_EQ(c.at(10, 2), 0xFFFFFFu);
  c.dc->moveTo(20, 2);
  c.dc->lineTo(20, 12);
  EXPECT_EQ(c.at(20, 11), 0u);
  EXPECT_EQ(c.at(20, 12), 0xFFFFFFu);
  // The current position still moves to the end point, although that pixel is not painted.
  EXPECT_EQ(c.dc->currentPosition().y, 12);
}

TEST(DcFigures, WidePensAndInsideFrameRectangles) {
  Canvas c;
  {
    PenGuard g(c.dc.get(), pf::ps::Solid, 5, 0);
    c.dc->moveTo(10, 30);
    c.dc->lineTo(50, 30);
  }
  // Width 5 centred on row 30 covers rows 28 to 32; 27 and 33 stay white.
  for (int dy = -2; dy <= 2; ++dy) EXPECT_EQ(c.at(30, 30 + dy), 0u) << dy;
  EXPECT_EQ(c.at(30, 33), 0xFFFFFFu);
  EXPECT_EQ(c.at(30, 27), 0xFFFFFFu);

  // An inside-frame pen of width 3 keeps within the box [5, 25) and leaves
  // the brush inside.
  Canvas r;
  PenGuard g(r.dc.get(), pf::ps::InsideFrame, 3, 0);
  pf::Brush *b = pf::createSolidBrush(pf::rgb(255, 0, 0));
  r.dc->selectBrush(b);
  r.dc->rectangle(5, 5, 25, 25);
  // The box runs from 5 to 24: the pen takes 5, 6 and 7, the brush starts at 8, and 25 is outside.
  // A centred pen would have reached pixel 4.
  EXPECT_EQ(r.at(4, 10), 0xFFFFFFu);
  EXPECT_EQ(r.at(5, 10), 0u);
  EXPECT_EQ(r.at(7, 10), 0u);
  EXPECT_EQ(r.at(8, 10), pf::rgb(255, 0, 0));
  EXPECT_EQ(r.at(24, 10), 0u);
  EXPECT_EQ(r.at(25, 10), 0xFFFFFFu);
  EXPECT_EQ(r.at(10, 24), 0u);
  EXPECT_EQ(r.at(10, 25), 0xFFFFFFu);
  r.dc->selectBrush(pf::stock::whiteBrush());
  pf::deleteBrush(b);
}

TEST(DcFigures, DashedPensFillGapsOnlyWhenOpaque) {
  // Pixels 0, 17 and 25 lie on dashes and 20 in a gap. The gap takes the background colour in
  // opaque mode and keeps the canvas white in transparent mode.
  for (int mode : {pf::bk::Opaque, pf::bk::Transparent}) {
    Canvas c;
    PenGuard g(c.dc.get(), pf::ps::Dash, 1, 0);
    c.dc->setBkColor(pf::rgb(0, 255, 0));
    c.dc->setBkMode(mode);
    c.dc->moveTo(0, 10);
    c.dc->lineTo(60, 10);
    EXPECT_EQ(c.at(0, 10), 0u);
    EXPECT_EQ(c.at(17, 10), 0u);
    EXPECT_EQ(c.at(20, 10), mode == pf::bk::Opaque ? pf::rgb(0, 255, 0) : 0xFFFFFFu);
    EXPECT_EQ(c.at(25, 10), 0u);
  }
}

TEST(DcFigures, PolygonFillRules) {
  // A pentagram: its centre is inside by winding and outside by alternation.
  const pf::Point star[] = {{32, 2}, {50, 60}, {2, 22}, {62, 22}, {14, 60}};
  for (int rule : {pf::fill::Winding, pf::fill::Alternate}) {
    Canvas c;
    pf::Brush *b = pf::createSolidBrush(pf::rgb(0, 0, 255));
    c.dc->selectBrush(b);
    // No outline, so each pixel checked comes from the fill alone.
    c.dc->selectPen(pf::stock::nullPen());
    c.dc->setPolyFillMode(rule);
    c.dc->polygon(star, 5);
    // The edges go round the centre twice: a nonzero winding number fills it, while an even count
    // of crossings leaves it empty.
    EXPECT_EQ(c.at(32, 34), rule == pf::fill::Winding ? pf::rgb(0, 0, 255) : 0xFFFFFFu);
    EXPECT_EQ(c.at(32, 10), pf::rgb(0, 0, 255));  // a point of the star
    EXPECT_EQ(c.at(2, 60), 0xFFFFFFu);
    c.dc->selectBrush(pf::stock::whiteBrush());
    pf::deleteBrush(b);
  }
}

TEST(DcFigures, ArcsAndPiesRunCounterClockwiseBetweenTheirEndPoints) {
  // Box (10, 10)-(50, 50), centre (30, 30); from the point to the right
  // round to the point above: the top-right quarter.
  Canvas a;
  {
    PenGuard g(a.dc.get(), pf::ps::Solid, 1, 0);
    // The end points give directions from the centre and need not lie on the figure: (1030, 30) is
    // far to the right and (30, -970) far above, as y grows downwards.
    a.dc->arc(10, 10, 50, 50, 1030, 30, 30, -970);
  }
  // Counts the non-white pixels in a half-open box.
  auto dark = [](const Canvas &c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += c.at(x, y) != 0xFFFFFFu;
    return n;
  };
  EXPECT_GT(dark(a, 31, 9, 51, 29), 15);  // top right
  // The boxes for the empty quarters stop short of the axes, so pixels at the ends of the arc
  // cannot fall into them.
  EXPECT_EQ(dark(a, 9, 9, 28, 28), 0);     // top left
  EXPECT_EQ(dark(a, 9, 32, 28, 51), 0);    // bottom left
  EXPECT_EQ(dark(a, 32, 32, 51, 51), 0);   // bottom right

  Canvas p;
  pf::Brush *b = pf::createSolidBrush(pf::rgb(255, 0, 0));
  p.dc->selectBrush(b);
  p.dc->pie(10, 10, 50, 50, 1030, 30, 30, -970);
  // Eight pixels across and eight up from the centre is about 11 away, well within the radius of
  // 20. The mirrored points in two other quarters must stay white.
  EXPECT_EQ(p.at(38, 22), pf::rgb(255, 0, 0));
  EXPECT_EQ(p.at(22, 22), 0xFFFFFFu);
  EXPECT_EQ(p.at(38, 38), 0xFFFFFFu);
  p.dc->selectBrush(pf::stock::whiteBrush());
  pf::deleteBrush(b);

  // Equal end points give the whole figure.
  Canvas e;
  {
    PenGuard g(e.dc.get(), pf::ps::Solid, 1, 0);
    e.dc->arc(10, 10, 50, 50, 1030, 30, 1030, 30);
  }
  EXPECT_GT(dark(e, 9, 32, 28, 51), 10);
}

TEST(DcText, TextShowsDarkPixelsInsideItsExtentAndTheCurrentPositionAdvances) {
  pf::LogFont lf;
  std::strcpy(lf.faceName, "MS Sans Serif");
  lf.height = 20;
  pf::Font *f = pf::createFont(lf);
  Canvas c;
  c.dc->selectFont(f);
  c.dc->setTextColor(0);
  c.dc->setBkMode(pf::bk::Transparent);
  const pf::Size ext = c.dc->textExtent("Hxg", 3);
  // A positive height asks for the whole cell, so the extent is exactly 20 high.
  EXPECT_EQ(ext.cy, 20);
  EXPECT_GT(ext.cx, 10);
  c.dc->textOut(5, 5, "Hxg", 3);
  int inside = 0, outside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool in = x >= 5 && x < 5 + ext.cx && y >= 5 && y < 5 + ext.cy;
      // Only clearly dark pixels count, so faint smoothing at glyph edges affects neither total.
      if (qGray(c.image.pixel(x, y)) < 128) (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);

  // Opaque text fills its box with the background colour; with the
  // current-position flag the next piece follows the first.
  Canvas o;
  o.dc->selectFont(f);
  o.dc->setBkColor(pf::rgb(0, 255, 0));
  o.dc->setTextAlign(pf::ta::UpdateCP);
  o.dc->moveTo(2, 30);
  // With UpdateCP the coordinates passed are ignored and the text starts at the current position,
  // here (2, 30). Each call then moves x on by the width of its text.
  o.dc->textOut(0, 0, "ab", 2);
  o.dc->textOut(0, 0, "cd", 2);
  EXPECT_EQ(o.dc->currentPosition().x, 2 + o.dc->textExtent("ab", 2).cx + o.dc->textExtent("cd", 2).cx);
  EXPECT_EQ(o.at(2, 30), pf::rgb(0, 255, 0));
  // The row above stays white, so the current position marks the top of the text box and not its
  // baseline.
  EXPECT_EQ(o.at(2, 29), 0xFFFFFFu);
  // Both contexts hold the font, so both must let go of it before it is deleted.
  o.dc->selectFont(nullptr);
  c.dc->selectFont(nullptr);
  pf::deleteFont(f);
}

TEST(DcClip, ClipRegionAndOriginLimitFills) {
  Canvas c;
  pf::Region *r = pf::createRectRgn(10, 10, 20, 20);
  pf::Region *r2 = pf::createRectRgn(30, 10, 40, 20);
  // The first region is source and destination at once.
  pf::combineRgn(r, r, r2, pf::rgn::Or);
  c.dc->selectClipRgn(r);
  pf::Brush *b = pf::createSolidBrush(0);
  c.dc->selectBrush(b);
  c.dc->setOrigin(pf::Point{5, 0});  // logical x 5 lands at device 0
  // Logical 5 to 68 lands on device 0 to 63, the full width. The clip is in device pixels and is
  // not moved by the origin, so the paint shows at 15 and 35 but not in the gap at 25.
  c.dc->patBlt(5, 0, 64, 64, 0xF00021);
  EXPECT_EQ(c.at(15, 15), 0u);
  EXPECT_EQ(c.at(35, 15), 0u);
  EXPECT_EQ(c.at(25, 15), 0xFFFFFFu);
  EXPECT_EQ(c.at(15, 25), 0xFFFFFFu);
  // The clip's rows move from 10 to 19 down to 30 to 39.
  c.dc->offsetClipRgn(0, 20);
  c.dc->setPixel(20, 35, pf::rgb(255, 0, 0));  // device (15, 35): inside the moved clip
  c.dc->setPixel(30, 15, pf::rgb(255, 0, 0));  // device (25, 15): outside
  EXPECT_EQ(c.at(15, 35), pf::rgb(255, 0, 0));
  EXPECT_EQ(c.at(25, 15), 0xFFFFFFu);
  c.dc->selectBrush(pf::stock::whiteBrush());
  pf::deleteBrush(b);
  pf::deleteRgn(r);
  pf::deleteRgn(r2);
}

// Solid fills (and the bands of a frame) are written straight into the
// pixels of the common formats; under every kind of clip they give what a
// painter with the same clip and origin gives, and so does the painter kept
// for the other formats.
TEST(DcClip, SolidFillsMatchAPainterUnderEveryClip) {
  // The values decide how the clip is built below; the failure message prints them as numbers.
  enum ClipKind { None, Box, TwoBoxes, UnderPaint };
  struct Case {
    QImage::Format format;
    ClipKind clip;
    pf::Point origin;
    QRect fill;  // logical
  };
  const Case cases[] = {
      {QImage::Format_RGB32, None, {0, 0}, QRect(-5, 3, 30, 8)},  // partly outside the image
      {QImage::Format_RGB32, Box, {0, 0}, QRect(4, 4, 50, 50)},
      {QImage::Format_RGB32, TwoBoxes, {3, -2}, QRect(0, 0, 64, 40)},
      {QImage::Format_RGB32, UnderPaint, {0, 0}, QRect(2, 2, 60, 60)},
      {QImage::Format_ARGB32_Premultiplied, TwoBoxes, {0, 0}, QRect(1, 1, 5, 60)},  // rows narrower than a wide fill
      {QImage::Format_RGB888, TwoBoxes, {-4, 0}, QRect(0, 0, 64, 64)},
  };
  const COLORREF colour = pf::rgb(10, 120, 230);
  // Frames of width 1 and 3 and ones whose bands meet across the middle, in
  // one colour and lit and shaded.
  enum Way { Fill, Pattern, Frame1, Frame3, FrameMeeting, LitShaded3, LitShadedMeeting };
  // A width of 20 exceeds some of the rectangles. In the first case, rows 3 to 10, the bottom band
  // covers rows -9 to 10 and the top band 3 to 22, so the order of drawing decides the overlap.
  auto frameWidth = [](Way way) { return way == Frame1 ? 1 : way == Frame3 || way == LitShaded3 ? 3 : 20; };
  const COLORREF lit = pf::rgb(250, 240, 10);
  for (const Case &c : cases) {
    for (Way way : {Fill, Pattern, Frame1, Frame3, FrameMeeting, LitShaded3, LitShadedMeeting}) {
      QImage image(64, 64, c.format), reference(64, 64, c.format);
      image.fill(Qt::white);
      reference.fill(Qt::white);
      QRegion clip;
      {
        std::unique_ptr<pf::DC> dc(pf::createImageDC(&image));
        pf::Region *r = pf::createRectRgn(8, 6, 30, 50);
        if (c.clip == TwoBoxes || c.clip == UnderPaint) {
          pf::Region *r2 = pf::createRectRgn(20, 30, 60, 58);
          pf::combineRgn(r, r, r2, pf::rgn::Or);
          pf::deleteRgn(r2);
        }
        if (c.clip != None) dc->selectClipRgn(r);
        // The expected clip is taken in device pixels while the region still exists; no clip means
        // the whole image.
        clip = c.clip == None ? QRegion(image.rect()) : r->region();
        pf::deleteRgn(r);
        if (c.clip == UnderPaint) {
          // A paint's invalid region lies under the selected clip.
          const QRegion invalid = QRegion(0, 0, 40, 40) + QRegion(0, 45, 64, 10);
          // Sets the context's inner state directly to imitate a paint, without needing a window.
          // The expected clip becomes the overlap of both regions.
          dc->impl()->system = true;
          dc->impl()->systemClip = invalid;
          clip &= invalid;
        }
        dc->setOrigin(c.origin);
        pf::Brush *b = pf::createSolidBrush(colour);
        dc->selectBrush(b);
        // QRect's right() and bottom() name the last pixel inside, while pf::Rect uses exclusive
        // edges: QRect(-5, 3, 30, 8) becomes -5, 3, 25, 11.
        const pf::Rect fill{c.fill.left(), c.fill.top(), c.fill.right() + 1, c.fill.bottom() + 1};
        if (way == Pattern)
          dc->patBlt(c.fill.x(), c.fill.y(), c.fill.width(), c.fill.height(), 0xF00021);
        else if (way == Fill)
          dc->fillRect(fill, colour);
        else if (way == LitShaded3 || way == LitShadedMeeting)
          dc->fillFrame(fill, frameWidth(way), lit, colour);
        else
          dc->fillFrame(fill, frameWidth(way), colour);
        dc->selectBrush(pf::stock::whiteBrush());
        pf::deleteBrush(b);
      }
      QPainter p(&reference);
      // The clip is set before the translation because a painter reads it in its current
      // coordinates. Set afterwards, it would shift with the origin.
      p.setClipRegion(clip);
      // Device is logical minus origin, hence the negated shift.
      p.translate(-c.origin.x, -c.origin.y);
      const QColor q(10, 120, 230);
      if (way == Fill || way == Pattern) {
        p.fillRect(c.fill, q);
      } else {
        // The bottom and right sides, then the top and left ones over them.
        const int w = frameWidth(way);
        // The lit colour belongs to the top and left bands, drawn last, so it wins at the shared
        // corners. For one-colour frames both are the same.
        const QColor first = way == LitShaded3 || way == LitShadedMeeting ? QColor(250, 240, 10) : q;
        const QRect &f = c.fill;
        p.fillRect(QRect(f.left(), f.bottom() - w + 1, f.width(), w), q);
        p.fillRect(QRect(f.right() - w + 1, f.top(), w, f.height()), q);
        p.fillRect(QRect(f.left(), f.top(), f.width(), w), first);
        p.fillRect(QRect(f.left(), f.top(), w, f.height()), first);
      }
      p.end();
      EXPECT_EQ(image, reference) << "format " << c.format << ", clip " << c.clip << ", way " << way;
    }
  }
}

TEST(DcRegion, SetOperationsAndBoxes) {
  struct Case {
    int mode;
    pf::Rect box;
    int kind;
  };
  // The sources share columns 5 to 9. Xor leaves 0 to 4 and 10 to 14, two separate pieces, hence
  // Complex with a box that spans both; the other modes leave one rectangle.
  const Case cases[] = {
      {pf::rgn::And, {5, 0, 10, 10}, pf::rgn::Simple},
      {pf::rgn::Or, {0, 0, 15, 10}, pf::rgn::Simple},
      {pf::rgn::Xor, {0, 0, 15, 10}, pf::rgn::Complex},
      {pf::rgn::Diff, {0, 0, 5, 10}, pf::rgn::Simple},
      {pf::rgn::Copy, {0, 0, 10, 10}, pf::rgn::Simple},
  };
  for (const Case &c : cases) {
    pf::Region *a = pf::createRectRgn(0, 0, 10, 10);
    pf::Region *b = pf::createRectRgn(5, 0, 15, 10);
    pf::Region *out = pf::createRectRgn(0, 0, 0, 0);
    EXPECT_EQ(pf::combineRgn(out, a, b, c.mode), c.kind) << c.mode;
    pf::Rect box;
    pf::getRgnBox(out, &box);
    EXPECT_EQ(box.left, c.box.left) << c.mode;
    EXPECT_EQ(box.right, c.box.right) << c.mode;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.mode;
    for (pf::Region *r : {a, b, out}) pf::deleteRgn(r);
  }
  pf::Region *a = pf::createRectRgn(0, 0, 10, 10);
  EXPECT_TRUE(pf::ptInRegion(a, 9, 9));
  // Right and bottom edges are exclusive, so x = 10 is outside, and a rectangle that merely
  // touches there does not overlap.
  EXPECT_FALSE(pf::ptInRegion(a, 10, 5));
  EXPECT_FALSE(pf::rectInRegion(a, pf::Rect{10, 0, 20, 10}));
  // One region serves as both sources and the destination, and cancels itself out.
  EXPECT_EQ(pf::combineRgn(a, a, a, pf::rgn::Xor), pf::rgn::Null);
  // Starts with ones so that the zeros checked below must have been written by the call.
  pf::Rect box{1, 1, 1, 1};
  pf::getRgnBox(a, &box);
  EXPECT_EQ(box.left | box.top | box.right | box.bottom, 0);
  pf::deleteRgn(a);
}

namespace {
// Leaves every message to the default handling, so the window paints nothing of its own over what
// the tests draw.
LRESULT plainProc(pf::Window *w, unsigned m, WPARAM wp, LPARAM lp) { return pf::defWindowProc(w, m, wp, lp); }

// A shown 80 by 60 window and its backing image, destroyed after the test.
class DcWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::WindowSpec spec;
    spec.width = 80;
    spec.height = 60;
    spec.proc = plainProc;
    w = pf::createWindow(spec);
    ASSERT_NE(w, nullptr);
    pf::showWindow(w, pf::sw::Show);
    // Handles what showing the window queued before the backing image is fetched and drawn on.
    pf::processPendingMessages();
    img = pf::backingImage(w);
    ASSERT_NE(img, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, so there may be no window to destroy.
    if (w) pf::destroyWindow(w);
    pf::processPendingMessages();
  }
  pf::Window *w = nullptr;
  QImage *img = nullptr;
};
}  // namespace

// A window context is kept for the next getDC once released, and during a
// paint so is its painter; what was selected into it before shows in nothing
// drawn after.
TEST_F(DcWindow, AReleasedContextComesBackAsNew) {
  img->fill(QColor(100, 100, 100));

  pf::PaintInfo paint;
  ASSERT_NE(pf::beginPaint(w, &paint), nullptr);
  pf::DC *dc = pf::getDC(w);
  pf::Pen *red = pf::createPen(pf::ps::Solid, 3, pf::rgb(255, 0, 0));
  pf::Brush *green = pf::createSolidBrush(pf::rgb(0, 255, 0));
  dc->selectPen(red);
  dc->selectBrush(green);
  // Moves logical (0, 0) to device (30, 30). The line below then runs from (30, 30) towards (50,
  // 50), and the clip, in device pixels, lets through the part from 40 on.
  dc->setOrigin(pf::Point{-30, -30});
  dc->setBkColor(pf::rgb(0, 0, 255));
  const pf::Rect corner{40, 40, 50, 50};
  dc->setClipRect(&corner);
  dc->moveTo(0, 0);
  dc->lineTo(20, 20);  // the painter is set up on the context
  EXPECT_EQ(img->pixel(45, 45), qRgb(255, 0, 0));
  // Left set on purpose at release. Were it to survive, the black pen below would leave the grey
  // unchanged and the white brush would turn 100 into 155.
  dc->setROP2(pf::r2::XorPen);
  pf::releaseDC(w, dc);
  // Deleted after the release, so the next context must not still refer to them.
  pf::deletePen(red);
  pf::deleteBrush(green);

  // Asked for within the same paint, so that the kept context and painter are the ones put to the
  // test.
  dc = pf::getDC(w);
  EXPECT_FALSE(dc->hasClip());
  EXPECT_EQ(dc->bkColor(), pf::rgb(255, 255, 255));
  dc->rectangle(2, 2, 12, 12);  // the stock black pen and white brush, copied
  dc->fillRect(pf::Rect{20, 2, 24, 6}, pf::rgb(0, 0, 0));
  pf::releaseDC(w, dc);
  pf::endPaint(w, &paint);
  EXPECT_EQ(img->pixel(2, 2), 0xFF000000u);
  // The outline of the box from 2 to 12 ends at pixel 11; (12, 12) keeps the grey.
  EXPECT_EQ(img->pixel(11, 11), 0xFF000000u);
  EXPECT_EQ(img->pixel(7, 7), 0xFFFFFFFFu);
  EXPECT_EQ(img->pixel(12, 12), qRgb(100, 100, 100));
  EXPECT_EQ(img->pixel(20, 2), 0xFF000000u);
}

TEST_F(DcWindow, DrawingOutsideAPaintLandsOnTheBackingImageAndScrollMovesIt) {
  img->fill(Qt::white);
  pf::DC *dc = pf::getDC(w);
  pf::Brush *b = pf::createSolidBrush(0);
  dc->selectBrush(b);
  dc->patBlt(10, 10, 5, 5, 0xF00021);
  EXPECT_EQ(img->pixel(12, 12), 0xFF000000u);
  dc->selectBrush(pf::stock::whiteBrush());
  pf::deleteBrush(b);
  pf::releaseDC(w, dc);

  // Clears any area still waiting for a paint, so that the bounds read afterwards come from the
  // scroll alone.
  pf::validateRect(w, nullptr);
  ASSERT_TRUE(pf::scrollWindow(w, 20, 0, nullptr, nullptr));
  // The pixel drawn at x = 12 has moved right by 20. The strip from 0 to 19 is what the scroll
  // uncovered.
  EXPECT_EQ(img->pixel(32, 12), 0xFF000000u);
  // What was uncovered is left to the next paint.
  const pf::Rect inv = pf::invalidBounds(w);
  EXPECT_EQ(inv.left, 0);
  EXPECT_EQ(inv.right, 20);
}

TEST(PlatformFont, SubstitutesAndCellHeights) {
  struct Case {
    const char *face;
    const char *family;
  };
  // Each face asked for and the installed family that must stand in for it. The expectations
  // depend on these families being present on the machine.
  const Case cases[] = {
      {"MS Sans Serif", "DejaVu Sans"},
      {"Arial", "DejaVu Sans"},
      {"System", "DejaVu Sans"},
      {"MS Gothic", "Noto Sans CJK JP"},
      {"MS Mincho", "Noto Sans CJK JP"},
  };
  for (const Case &c : cases)
    for (int h : {12, 18, 40}) {
      pf::LogFont lf;
      std::strcpy(lf.faceName, c.face);
      lf.height = h;
      lf.weight = 700;
      pf::Font *f = pf::createFont(lf);
      EXPECT_STREQ(pf::matchedFamily(f), c.family) << c.face;
      EXPECT_EQ(f->q.family(), QString::fromLatin1(c.family));
      pf::TextMetrics tm;
      ASSERT_TRUE(pf::getTextMetrics(f, &tm));
      // The height asked for is the full cell, and ascent and descent must share it with nothing
      // left over.
      EXPECT_EQ(tm.height, h);
      EXPECT_EQ(tm.ascent + tm.descent, h);
      EXPECT_GT(tm.ascent, tm.descent);
      EXPECT_GE(tm.maxCharWidth, tm.aveCharWidth);
      EXPECT_EQ(tm.weight, 700);
      // Checks the Qt font itself and not just the reported metrics; two pixels are allowed
      // because its own height need not match the cell exactly.
      EXPECT_GE(QFontMetrics(f->q).height(), h - 2) << c.face << " " << h;
      pf::deleteFont(f);
    }
}

namespace {
int countFonts(const pf::LogFont *lf, const pf::TextMetrics *, std::uint32_t, LPARAM data) {
  // The caller's vector travels through the LPARAM, so the type here must match the one cast in
  // the test below.
  auto *heights = reinterpret_cast<std::vector<int> *>(data);
  heights->push_back(lf->height);
  // By the Windows convention a nonzero return asks for the next font and zero would stop.
  return 1;
}
}  // namespace

TEST(PlatformFont, EnumerationKnowsInstalledAndSubstitutedFacesOnly) {
  std::vector<int> heights;
  // Arial is matched by a substitute in the test above, and must be listed under its own name all
  // the same.
  pf::enumFontFamilies("Arial", countFonts, reinterpret_cast<LPARAM>(&heights));
  EXPECT_FALSE(heights.empty());
  // Emptied so that the second enumeration is judged by what it adds itself.
  heights.clear();
  pf::enumFontFamilies("No Such Face Anywhere", countFonts, reinterpret_cast<LPARAM>(&heights));
  EXPECT_TRUE(heights.empty());
}
