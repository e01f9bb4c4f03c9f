/*
 * Turns drawing calls given in screen coordinates into output on a printer device context. The
 * primitives get their device, origin, scale and colour mode from frame() and return 0 without
 * drawing when it fails. Outlines and fills take their colour from the pen or brush already
 * selected in the context, pass it through Frame::colour, and draw with a temporary tool. Selected
 * tools and changed context settings are put back before a primitive returns, because later calls
 * read them again. Text takes the longest path: it may choose the characters by their screen
 * widths and then shrink the printer font until they fit.
 */
#include "print/device/ZoPrintDraw.h"

#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/base/text.h"
#include "platform/dialog/dialog.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "print/device/ZoPrintView.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxIcon.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A null colour, or one whose components can't be read, counts as black.
COLORREF colourOf(NxColor *c) {
  unsigned short r = 0, g = 0, b = 0;
  if (!c || !c->GetRGB(&r, &g, &b)) return 0;
  return pf::rgb(r, g, b);
}

// Rounds a non-negative value to the nearest dot: 10 at scale 4.17 is 41.7, plus 0.5 is 42.2,
// giving 42.
int scaled(double c, double s) { return int(std::trunc(c * s + 0.5)); }

constexpr COLORREF kWhite = pf::rgb(255, 255, 255);

}  // namespace

// What every primitive reads afresh: the device, its origin (the printer
// view's inner region in dots), the scale and the colour mode.
struct ZoPrintDraw::Frame {
  HDC dc = nullptr;
  int ox = 0, oy = 0;
  // Stays at 1 when no printer geometry is found, so coordinates then pass through as dots.
  double sx = 1, sy = 1;
  int mode = 1;
  ZoDriverPrintInf *geometry = nullptr;
  // Null when the drawable is not a ZoPrintView; text then takes the plain, unfitted path.
  ZoPrintView *view = nullptr;

  // The origin is already in dots, so it is added after scaling and must not be scaled itself.
  int X(double c) const { return scaled(c, sx) + ox; }
  int Y(double c) const { return scaled(c, sy) + oy; }
  // In mode 1 only exact white survives, so even a very light grey turns black. Mode 2 puts one
  // grey level in all three channels, or black without geometry. Other modes leave the colour as
  // it is.
  COLORREF colour(COLORREF c) const {
    if (mode == 1) return c == kWhite ? kWhite : 0;
    if (mode == 2) {
      const int g = geometry ? geometry->get_print_grey(int(pf::red(c)), int(pf::green(c)), int(pf::blue(c))) : 0;
      return pf::rgb(unsigned(g), unsigned(g), unsigned(g));
    }
    return c;
  }
};

// With neither drawable nor context frame() fails, so the primitives return 0 until both are
// supplied.
ZoPrintDraw::ZoPrintDraw() : NxDraw(nullptr, nullptr) {}

// The other drawing object is redirected only when both drawable and context are given; otherwise
// it keeps its target.
ZoPrintDraw::ZoPrintDraw(NxDrawableObject *drawable, NxGraphicContext *gc, NxDraw *other) : NxDraw(drawable, gc) {
  if (other && drawable && gc) other->SetGraphicObject(drawable, gc);
}

ZoPrintDraw::~ZoPrintDraw() = default;

// Returns false when the drawable, the context or its device is missing, and callers must then not
// touch the Frame's device. Missing print settings or geometry are no failure: the defaults of
// black and white and scale 1 apply.
bool ZoPrintDraw::frame(Frame *f) {
  if (!drawable_ || !gc_ || !gc_->device_) return false;
  f->dc = gc_->device_;
  ZoDeskTop *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  f->mode = info ? info->get_color() : 1;
  f->geometry = desk ? desk->get_drvprtinf() : nullptr;
  if (f->geometry) f->geometry->get_print_average(&f->sx, &f->sy);
  f->view = dynamic_cast<ZoPrintView *>(drawable_);
  if (f->view) {
    // A printer view's region has to be converted to dots first; the region of another drawable,
    // below, is taken as it stands.
    NxRectangle *r = f->view->Point_Transfer(f->view->GetInsetRegion());
    f->ox = r->X();
    f->oy = r->Y();
  } else if (NxRectangle *inner = drawable_->GetInsetRegion()) {
    f->ox = inner->X();
    f->oy = inner->Y();
  }
  return true;
}

namespace {

// Selects a pen for the call and puts the previous one back.
struct PenScope {
  HDC dc;
  HPEN pen, old;
  // The members are initialised in declaration order, so the pen exists before it is selected.
  // From here on dc->pen() is the new pen, so the caller's colour must be read before this object
  // is built.
  PenScope(HDC d, int style, int width, COLORREF c) : dc(d), pen(pf::createPen(style, width, c)), old(d->selectPen(pen)) {}
  ~PenScope() {
    // The old pen goes back first, because a pen must not be deleted while it is selected.
    dc->selectPen(old);
    pf::deletePen(pen);
  }
};

struct BrushScope {
  HDC dc;
  HBRUSH brush = nullptr, old = nullptr;
  // Only an owned brush is remembered for deletion. Stock brushes and the context's own brush come
  // with own false and must outlive the scope.
  BrushScope(HDC d, HBRUSH b, bool own) : dc(d), brush(own ? b : nullptr), old(d->selectBrush(b)) {}
  ~BrushScope() {
    dc->selectBrush(old);
    if (brush) pf::deleteBrush(brush);
  }
};

int lineStyle(NxGraphicContext *gc) { return int(gc->GetLineAttr()->GetStyle()); }
double lineWidth(NxGraphicContext *gc) { return double(gc->GetLineAttr()->GetWidth()); }

// The fill brush by colour mode: black and white fills that are not white
// use the black stock brush, grey ones a solid brush of their grey level.
HBRUSH fillBrush(HDC dc, const ZoPrintDraw *, int mode, COLORREF c, COLORREF grey, bool *own) {
  *own = false;
  // Neither brush is created here, so own stays false. White keeps the brush that is already
  // selected.
  if (mode == 1) return c == kWhite ? dc->brush() : pf::stock::blackBrush();
  if (mode == 2) {
    *own = true;
    // The new brush belongs to the caller, which hands it with the own flag to a BrushScope for
    // deletion.
    return pf::createSolidBrush(grey);
  }
  return dc->brush();
}

// Offsets 0, -1, +1, -2, +2, ... of the n parallel lines of a thick dashed line.
int parallelOffset(int i) { return (i % 2) ? -(i + 1) / 2 : i / 2; }

}  // namespace

// Handles three cases: slanted lines, solid horizontal or vertical lines, and patterned horizontal
// or vertical ones. A line whose two ends are equal counts as horizontal.
char ZoPrintDraw::DrawLine(int x1, int y1, int x2, int y2) {
  Frame f;
  if (!frame(&f)) return 0;
  const int style = lineStyle(gc_);
  const double w = lineWidth(gc_);
  const int pw = int(std::trunc(w * f.sx));
  const COLORREF c = f.colour(f.dc->pen() ? f.dc->pen()->color : 0);
  if (x1 != x2 && y1 != y2) {
    // Simple patterned pens keep their dashes only at width 1, so a slanted patterned line is one
    // dot thin whatever its line width.
    PenScope pen(f.dc, style == 0 ? pf::ps::Solid : style, style == 0 ? pw : 1, c);
    f.dc->moveTo(f.X(x1), f.Y(y1));
    f.dc->lineTo(f.X(x2), f.Y(y2));
    return 1;
  }
  const bool horizontal = y1 == y2;
  if (style == 0) {
    PenScope pen(f.dc, pf::ps::Solid, pw, c);
    const int half = int(w) / 2;
    if (horizontal) {
      // Finds the stroke's first screen row, scales it, then moves half the pen width down to the
      // centre. With width 3 at y 100 and scale 5, half is 1 and pw 15: 99 * 5 + 0.5 + 7 truncates
      // to 502, the middle of dots 495 to 509.
      const int y = int(std::trunc((y1 - half) * f.sy + 0.5 + pw / 2)) + f.oy;
      f.dc->moveTo(f.X(x1), y);
      f.dc->lineTo(f.X(x2), y);
    } else {
      const int x = int(std::trunc((x1 - half) * f.sx + 0.5 + pw / 2)) + f.ox;
      f.dc->moveTo(x, f.Y(y1));
      f.dc->lineTo(x, f.Y(y2));
    }
    return 1;
  }
  PenScope pen(f.dc, style, 1, c);
  // Thickness is built from one-dot lines so that the pattern survives; at least one is drawn even
  // if the scaled width truncates to 0.
  const int n = std::max(1, pw);
  for (int i = 0; i < n; ++i) {
    // With n = 4 the offsets are 0, -1, 1, -2, so the bundle grows evenly around the true
    // position.
    const int d = parallelOffset(i);
    if (horizontal) {
      f.dc->moveTo(f.X(x1), f.Y(y1) + d);
      f.dc->lineTo(f.X(x2), f.Y(y2) + d);
    } else {
      f.dc->moveTo(f.X(x1) + d, f.Y(y1));
      f.dc->lineTo(f.X(x2) + d, f.Y(y2));
    }
  }
  return 1;
}

char ZoPrintDraw::DrawRectangle(int x, int y, unsigned width, unsigned height) {
  Frame f;
  if (!frame(&f)) return 0;
  const int style = lineStyle(gc_);
  const int pw = int(std::trunc(lineWidth(gc_) * f.sx + 0.5));
  const COLORREF c = f.colour(f.dc->pen() ? f.dc->pen()->color : 0);
  // Both edges are scaled, not the size, so neighbouring rectangles meet: at scale 1.5, x 1 with
  // width 1 ends at dot 3, where x 2 begins. The double matters too: int plus unsigned would wrap
  // for a negative sum such as -5 + 3.
  const int l = f.X(x), t = f.Y(y), r = f.X(double(x) + width), b = f.Y(double(y) + height);
  if (style == 0) {
    // An inside-frame pen keeps a thick border within the rectangle instead of spreading over its
    // edges.
    PenScope pen(f.dc, pf::ps::InsideFrame, std::max(1, pw), c);
    BrushScope brush(f.dc, pf::stock::hollowBrush(), false);
    f.dc->rectangle(l, t, r, b);
    return 1;
  }
  PenScope pen(f.dc, style, 1, c);
  // The patterned border is drawn side by side as thin lines around each edge, so unlike the solid
  // border part of its thickness lies outside the rectangle.
  const int n = std::max(1, pw);
  for (int i = 0; i < n; ++i) {
    const int d = parallelOffset(i);
    f.dc->moveTo(l, t + d);
    f.dc->lineTo(r, t + d);
    // Right and bottom are exclusive, so the last row and column inside are b - 1 and r - 1.
    f.dc->moveTo(l, b - 1 + d);
    f.dc->lineTo(r, b - 1 + d);
    f.dc->moveTo(l + d, t);
    f.dc->lineTo(l + d, b);
    f.dc->moveTo(r - 1 + d, t);
    f.dc->lineTo(r - 1 + d, b);
  }
  return 1;
}

char ZoPrintDraw::FillRectangle(int x, int y, unsigned width, unsigned height) {
  Frame f;
  if (!frame(&f)) return 0;
  const int l = f.X(x), t = f.Y(y), r = f.X(double(x) + width), b = f.Y(double(y) + height);
  const COLORREF c = f.dc->brush() ? f.dc->brush()->color : 0;
  NXDRAWMODETYPE mode = gc_->GetDrawMode();
  HBRUSH grey = nullptr;
  HBRUSH old = nullptr;
  // A fill that isn't white is forced to black whatever the context's draw mode; a white one keeps
  // that mode and the selected brush.
  if (f.mode == 1 && c != kWhite) {
    mode = NXDRAWMODE_BLACK;
  } else if (f.mode == 2) {
    grey = pf::createSolidBrush(f.colour(c));
    // patBlt paints with the selected brush, so the grey one has to be in place before the call.
    old = f.dc->selectBrush(grey);
  }
  f.dc->patBlt(l, t, r - l, b - t, ConvertDrawMode(mode));
  if (grey) {
    f.dc->selectBrush(old);
    pf::deleteBrush(grey);
  }
  return 1;
}

// Shared by the outline and the fill. Missing points, a failed frame or a count of zero or less
// return 0 before the device is changed.
char ZoPrintDraw::polygon(NxPoint **points, int count, bool fill) {
  const char *name = fill ? "ZoPrintDraw::FillPolygon" : "ZoPrintDraw::DrawPolygon";
  if (!pointsPresent(points, count, name)) return 0;
  Frame f;
  if (!frame(&f) || count <= 0) return 0;
  std::vector<pf::Point> moved(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) moved[std::size_t(i)] = pf::Point{f.X(points[i]->X()), f.Y(points[i]->Y())};
  // Winding mode also fills areas where the outline overlaps itself; the previous rule is kept and
  // restored at the end.
  const int rule = f.dc->setPolyFillMode(pf::fill::Winding);
  if (fill) {
    const COLORREF c = f.dc->brush() ? f.dc->brush()->color : 0;
    bool own = false;
    HBRUSH b = fillBrush(f.dc, this, f.mode, c, f.colour(c), &own);
    BrushScope brush(f.dc, b, own);
    // The null pen stops the polygon call from adding an outline to the fill.
    PenScope pen(f.dc, pf::ps::Null, 1, 0);
    f.dc->polygon(moved.data(), count);
  } else {
    const int style = lineStyle(gc_);
    const int pw = int(std::trunc(lineWidth(gc_) * f.sx + 0.5));
    // The colour argument is evaluated before the constructor runs, so it still comes from the
    // context's original pen.
    PenScope pen(f.dc, style, std::max(1, pw), f.colour(f.dc->pen() ? f.dc->pen()->color : 0));
    // The polygon call always fills with the selected brush; the hollow one leaves the interior
    // untouched.
    BrushScope brush(f.dc, pf::stock::hollowBrush(), false);
    f.dc->polygon(moved.data(), count);
  }
  f.dc->setPolyFillMode(rule);
  return 1;
}

char ZoPrintDraw::DrawPolygon(NxPoint **points, int count) { return polygon(points, count, false); }
char ZoPrintDraw::FillPolygon(NxPoint **points, int count) { return polygon(points, count, true); }

char ZoPrintDraw::DrawEllipse(int x, int y, unsigned width, unsigned height) {
  Frame f;
  if (!frame(&f)) return 0;
  const int style = lineStyle(gc_);
  const int pw = int(std::trunc(lineWidth(gc_) * f.sx + 0.5));
  const int l = f.X(x), t = f.Y(y);
  PenScope pen(f.dc, style == 0 ? pf::ps::InsideFrame : style, style == 0 ? std::max(1, pw) : 1,
               f.colour(f.dc->pen() ? f.dc->pen()->color : 0));
  BrushScope brush(f.dc, pf::stock::hollowBrush(), false);
  // The size is scaled apart from the position, so equal ellipses get equal sizes in dots wherever
  // they lie.
  f.dc->ellipse(l, t, l + scaled(width, f.sx), t + scaled(height, f.sy));
  return 1;
}

char ZoPrintDraw::FillEllipse(int x, int y, unsigned width, unsigned height) {
  Frame f;
  if (!frame(&f)) return 0;
  const int l = f.X(x), t = f.Y(y);
  const COLORREF c = f.dc->brush() ? f.dc->brush()->color : 0;
  bool own = false;
  HBRUSH b = fillBrush(f.dc, this, f.mode, c, f.colour(c), &own);
  BrushScope brush(f.dc, b, own);
  PenScope pen(f.dc, pf::ps::Null, 1, 0);
  f.dc->ellipse(l, t, l + scaled(width, f.sx), t + scaled(height, f.sy));
  return 1;
}

// Both forms share the geometry and the pen. A filled arc is therefore outlined in the pen colour
// as well, unlike a filled ellipse.
char ZoPrintDraw::arc(int x, int y, unsigned width, unsigned height, int start, int extent, bool fill) {
  Frame f;
  if (!frame(&f)) return 0;
  const int style = lineStyle(gc_);
  const int pw = int(std::trunc(lineWidth(gc_) * f.sx + 0.5));
  const int l = f.X(x), t = f.Y(y), w = scaled(width, f.sx), h = scaled(height, f.sy);
  pf::Point from, to;
  // Works from the centre of the already scaled box, so the end points are in dots like the box
  // passed with them.
  arcEnds(l + w / 2, t + h / 2, start, extent, &from, &to);
  const COLORREF pc = f.colour(f.dc->pen() ? f.dc->pen()->color : 0);
  PenScope pen(f.dc, style == 0 ? pf::ps::Solid : style, style == 0 ? std::max(1, pw) : 1, pc);
  if (fill) {
    const COLORREF c = f.dc->brush() ? f.dc->brush()->color : 0;
    bool own = false;
    HBRUSH br = fillBrush(f.dc, this, f.mode, c, f.colour(c), &own);
    BrushScope brush(f.dc, br, own);
    f.dc->pie(l, t, l + w, t + h, from.x, from.y, to.x, to.y);
  } else {
    f.dc->arc(l, t, l + w, t + h, from.x, from.y, to.x, to.y);
  }
  return 1;
}

char ZoPrintDraw::DrawArc(int x, int y, unsigned width, unsigned height, int start, int extent) {
  return arc(x, y, width, height, start, extent, false);
}
char ZoPrintDraw::FillArc(int x, int y, unsigned width, unsigned height, int start, int extent) {
  return arc(x, y, width, height, start, extent, true);
}

char ZoPrintDraw::DrawPoint(int x, int y) {
  Frame f;
  if (!frame(&f)) return 0;
  // Sets one printer dot whatever the scale, coloured from the context's foreground rather than
  // from the selected pen.
  f.dc->setPixel(f.X(x), f.Y(y), f.colour(colourOf(gc_->GetForeground())));
  return 1;
}

// Draws with a scaled copy of the context font in one of two ways: plainly at the scaled position,
// or fitted to the text area. Fitting needs a text state that is printing, the printer-font flag,
// a printer view, and a vek that is not a vertical string.
char ZoPrintDraw::DrawTextA(int x, int y, const char *text) {
  if (!text) {
    NxReportError(1, NXERRORLEVEL_3, this, "ZoPrintDraw::DrawText");
    return 0;
  }
  Frame f;
  if (!frame(&f)) return 0;
  HDC dc = f.dc;
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  ZoPrintTextState *state = info ? info->get_text_state() : nullptr;
  const bool fitted = state && state->printing && ZoPrintControl::GetPrintFontFlag() &&
                      !ZoPrintControl::VerticalStringVek();

  // The context font, scaled to the printer.
  pf::Font *screen = dc->font();
  pf::LogFont lf;
  if (const pf::LogFont *own = screen ? pf::logFontOf(screen) : nullptr) lf = *own;
  int screenHeight = lf.height;
  // A height of 0 asks for the default size and can't be scaled, so the real height is measured,
  // with 16 as the fallback.
  if (screenHeight == 0) {
    pf::TextMetrics tm;
    screenHeight = pf::getTextMetrics(screen, &tm) ? tm.height : 16;
  }
  pf::LogFont plf = lf;
  const int scaledHeight = int(std::trunc(std::abs(screenHeight) * f.sy));
  // Width 0 lets the system choose the natural proportion, so it stays 0.
  const int scaledWidth = lf.width ? int(std::trunc(lf.width * f.sx)) : 0;
  // The sign is put back after scaling because it carries meaning: negative is character height,
  // positive is cell height.
  plf.height = screenHeight < 0 ? -scaledHeight : scaledHeight;
  plf.width = scaledWidth;
  pf::Font *font = pf::createFont(plf);

  const COLORREF oldText = dc->textColor();
  const int oldMode = dc->bkMode();
  COLORREF colour = oldText;
  if (f.mode == 1) {
    const COLORREF bg = colourOf(gc_->GetBackground());
    // Black and white text takes the inverse of the background, so it stays readable: white gives
    // black and black gives white.
    colour = pf::rgb(255 - pf::red(bg), 255 - pf::green(bg), 255 - pf::blue(bg));
  } else if (f.mode == 2) {
    colour = f.colour(colourOf(gc_->GetForeground()));
  }
  dc->setTextColor(colour);
  dc->setBkMode(pf::bk::Transparent);

  const int length = int(std::strlen(text));
  if (!fitted || !f.view) {
    pf::Font *old = dc->selectFont(font);
    dc->textOut(f.X(x), f.Y(y), text, length);
    dc->selectFont(old);
  } else {
    // Fitted text: the characters that fit the text area on the screen,
    // placed by the alignment and shrunk until they fit on the paper.
    NxRectangle *inner = f.view->GetInsetRegion();
    // A copy, so that SetRectangle below doesn't alter the view's own region.
    NxRectangle area(inner->X(), inner->Y(), inner->Width(), inner->Height());
    if (state->rect) area.SetRectangle(state->rect->X(), state->rect->Y(), state->rect->Width(), state->rect->Height());
    int reserve = 0;
    if ((state->horizontal || state->vertical) && state->vertical &&
        int(area.Width()) > 2 * NxGetSystemSize(NXSSIZE_VSCROLLWIDTH) &&
        int(area.Height()) > 2 * NxGetSystemSize(NXSSIZE_HSCROLLHEIGHT))
      reserve = NxGetSystemSize(NXSSIZE_HSCROLLHEIGHT);
    // A double-byte character counts as two bytes and is never split; a lead byte at the very end
    // counts as one.
    auto charLen = [&](int at) { return (pf::isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < length) ? 2 : 1; };
    int pos = 0, offset = x;
    // Skips characters wholly left of the area. With x = -25 and characters 10 wide, two are
    // skipped, leaving pos at the third and offset at -5.
    while (offset < 0 && pos < length) {
      const int n = charLen(pos);
      const int cw = pf::textExtent(screen, text + pos, n).cx;
      if (offset + cw >= 0) break;
      offset += cw;
      pos += n;
    }
    const int fullWidth = pf::textExtent(screen, text, length).cx;
    const int available = int(area.Width()) - reserve - (offset < 0 ? -offset : x);
    int bytes = 0, accumulated = 0;
    for (int at = pos; at < length;) {
      const int n = charLen(at);
      const int cw = pf::textExtent(screen, text + at, n).cx;
      // Widths are measured with the screen font, so what was cut off on the screen is cut off on
      // paper too.
      if (accumulated + cw > available) break;
      accumulated += cw;
      bytes += n;
      at += n;
    }
    int gap = 0;
    if (state->alignment == 1) {
      if (x < 0)
        gap = int(area.Width()) - fullWidth - x;
      else if (x >= 1)
        gap = int(area.Width()) - state->indent - accumulated;
    }
    NxRectangle *dev = f.view->Point_Transfer(&area);
    const int devW = int(dev->Width()), devH = int(dev->Height());
    pf::Font *old = dc->selectFont(font);
    // Measured after the printer font is selected, since its real width need not equal the scaled
    // screen width.
    int textW = bytes ? dc->textExtent(text + pos, bytes).cx : 0;
    int left;
    if (state->alignment == 0)
      left = std::max(0, (devW - textW) / 2);
    else if (state->alignment == 1) {
      // With an area of 800 dots, 600 dots of text and a gap of 45 at scale 4, the text starts at
      // 800 - 600 - 180 = 20.
      left = (devW - textW) - int(gap * f.sx);
      if (left < 0) left = int(gap * f.sx);
    } else {
      left = (state->scrollbars && !state->indent) ? 0 : scaled(x, f.sx);
    }
    int shrink = 0;
    const int room = devW - left - scaled(reserve * f.sx, 1.0);
    pf::Font *made = font;
    while (bytes && textW > room && plf.height != 0) {
      // Spreads the excess over the bytes, at least one dot per round so the loop ends: 660 dots
      // of text in 600 with 20 bytes take 3 off the height. The total always applies to the
      // original scaled height.
      shrink += std::max(1, (textW - room) / bytes);
      pf::LogFont smaller = plf;
      const int h = scaledHeight - shrink;
      // Gives up before the font vanishes; the last font made stays selected and the text may then
      // exceed the room.
      if (h <= 1) break;
      smaller.height = screenHeight < 0 ? -h : h;
      if (plf.width) smaller.width = std::max(1, scaledWidth - shrink);
      pf::Font *next = pf::createFont(smaller);
      dc->selectFont(next);
      // The replaced font is deleted only after the next is selected. The first one, font, is
      // spared because it is deleted at the end of the method.
      if (made != font) pf::deleteFont(made);
      made = next;
      textW = dc->textExtent(text + pos, bytes).cx;
    }
    pf::TextMetrics tm;
    // Read after shrinking, so vertical centring uses the final height: in 100 dots, a 40-dot font
    // starts 50 - 20 = 30 below the top.
    dc->textMetrics(&tm);
    const int top = (state->alignment != 0 && state->alignment != 1 && state->scrollbars) ? scaled(y, f.sy) + dev->Y()
                                                                                            : dev->Y() + devH / 2 - tm.height / 2;
    if (bytes) dc->textOut(dev->X() + left, top, text + pos, bytes);
    dc->selectFont(old);
    if (made != font) pf::deleteFont(made);
  }
  dc->setTextColor(oldText);
  dc->setBkMode(oldMode);
  pf::deleteFont(font);
  return 1;
}

// With part false the whole image is drawn and the size and source arguments are ignored; with
// part true they only define a clip.
char ZoPrintDraw::image(NxImage *img, int x, int y, unsigned width, unsigned height, int sx, int sy, bool part) {
  if (!img) {
    NxReportError(1, NXERRORLEVEL_3, this, "ZoPrintDraw::DrawImage");
    return 0;
  }
  Frame f;
  if (!frame(&f)) return 0;
  // The bitmap is made on first use and must exist before its width and height are read.
  if (!img->d_.bitmap && !img->makeBitmap()) return 0;
  const int iw = int(img->d_.width), ih = int(img->d_.height);
  const int dx = int(std::trunc(x * f.sx)) + f.ox, dy = int(std::trunc(y * f.sy)) + f.oy;
  const int oldMode = f.dc->bkMode();
  f.dc->setBkMode(pf::bk::Transparent);
  COLORREF text = 0, back = 0;
  const bool mono = img->d_.depth == 1 && img->d_.header;
  if (mono) {
    text = f.dc->textColor();
    back = f.dc->bkColor();
    // A one-bit bitmap has no colours of its own when drawn: set bits take the background colour
    // and clear bits the text colour, so both come from the image's header.
    f.dc->setBkColor(getBackColor(img->d_.header, 1));
    f.dc->setTextColor(getBackColor(img->d_.header, 0));
  }
  const std::uint32_t rop = get_raster_operation(gc_->GetDrawMode());
  char ok;
  if (!part) {
    ok = print_bitmap(f.dc, img->d_.bitmap, dx, dy, int(std::trunc(iw * f.sx)), int(std::trunc(ih * f.sy)), 0, 0, iw,
                      ih, rop, 0, img->d_.palette);
  } else {
    // The part (sx, sy, width, height) of the image shows at its place.
    HRGN saved = pf::createRectRgn(0, 0, 0, 0);
    const bool hadClip = f.dc->getClipRgn(saved);
    // The part stays where it lies within the whole image. With dx 100, scale 4, sx 10 and width
    // 20, the visible dots run from 140 to 220.
    const pf::Rect keep{dx + int(std::trunc(sx * f.sx)), dy + int(std::trunc(sy * f.sy)),
                        dx + int(std::trunc((sx + double(width)) * f.sx)), dy + int(std::trunc((sy + double(height)) * f.sy))};
    HRGN clip = pf::createRectRgn(keep.left, keep.top, keep.right, keep.bottom);
    // Intersecting with the earlier clip keeps the image from painting outside an area that was
    // already limited.
    if (hadClip) pf::combineRgn(clip, clip, saved, pf::rgn::And);
    f.dc->selectClipRgn(clip);
    ok = print_bitmap(f.dc, img->d_.bitmap, dx, dy, int(std::trunc(iw * f.sx)), int(std::trunc(ih * f.sy)), 0, 0, iw,
                      ih, rop, 0, img->d_.palette);
    // Null removes the clip when there was none before.
    f.dc->selectClipRgn(hadClip ? saved : nullptr);
    pf::deleteRgn(clip);
    pf::deleteRgn(saved);
  }
  if (mono) {
    f.dc->setBkColor(back);
    f.dc->setTextColor(text);
  }
  f.dc->setBkMode(oldMode);
  // The flag is shared through ZoPrintControl, so a run of failing images raises a single notice
  // while it stays set.
  if (!ok && !ZoPrintControl::ImageNoticeShown()) {
    ZoPrintControl::ImageNoticeShown() = 1;
    ZONotice("ZoPrintDraw", 1);
  }
  return ok;
}

char ZoPrintDraw::DrawImage(NxImage *img, int x, int y, unsigned width, unsigned height, int sx, int sy) {
  if (width == 0 || height == 0) {
    NxReportError(4, NXERRORLEVEL_3, this, "ZoPrintDraw::DrawImage");
    return 0;
  }
  return image(img, x, y, width, height, sx, sy, true);
}

char ZoPrintDraw::DrawImage(NxImage *img, int x, int y) { return image(img, x, y, 0, 0, 0, 0, false); }

char ZoPrintDraw::DrawIcon(NxPath *path, int x, int y) {
  if (!path) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxDraw::DrawIcon");
    return 0;
  }
  Frame f;
  if (!frame(&f)) return 0;
  // The type is changed on a copy, so the caller's path keeps its own.
  auto *copy = static_cast<NxPath *>(path->Copy());
  copy->SetType("ico");
  NxIconManager *manager = GetIconManager();
  // The name is used before the copy is deleted. The icon comes from the manager and is not
  // deleted here.
  NxIcon *icon = manager ? manager->IconAt(copy->GetNamestring()) : nullptr;
  delete copy;
  if (!icon) return 0;
  constexpr int kIcon = 32;
  // The scale is cut to a whole number before multiplying, so the icon grows in whole steps: 4.17
  // gives 4 * 32 = 128 dots.
  return print_icon(icon->GetIcon(), f.dc, f.X(x), f.Y(y), kIcon * int(f.sx), kIcon * int(f.sy));
}
