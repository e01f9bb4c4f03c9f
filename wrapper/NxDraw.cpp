/*
 * Draws lines, text, shapes, images and icons on one drawable through one graphic context.
 * SetGraphicObject binds the pair, and most primitives then call target, which yields the device
 * and the origin of the drawable's inner area to add to their coordinates. When nothing is bound
 * or the context has no device, they return 0 without reporting an error; missing arguments are
 * reported. Brushes, modes and alignment changed along the way are put back before returning,
 * because the device outlives the call.
 */
#include "wrapper/NxDraw.h"
#include "wrapper/NxIcon.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDrawableObject.h"
#include "wrapper/NxError.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"

#include "platform/base/text.h"

#include <cmath>
#include <cstring>
#include <vector>

// A null drawable leaves the object unbound, which is how the shared instance starts; it must be
// bound by SetGraphicObject before it can draw.
NxDraw::NxDraw(NxDrawableObject *drawable, NxGraphicContext *gc) : drawable_(nullptr), gc_(nullptr) {
  if (!drawable) return;
  if (!gc) {
    // The base window's context: the one all views share.
    if (!NxDrawableObject::gc_) NxDrawableObject::gc_ = new NxGraphicContext;
    gc = NxDrawableObject::gc_;
  }
  SetGraphicObject(drawable, gc);
}

NxDraw::~NxDraw() = default;

// Neither pointer is owned. A failed call keeps the earlier binding.
char NxDraw::SetGraphicObject(NxDrawableObject *drawable, NxGraphicContext *gc) {
  if (!drawable || !gc) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxDraw::SetGraphicObject");
    return 0;
  }
  // A context without a device is started here unless it is the drawable's own context; that one
  // is left alone, and target gives null until it has a device.
  if (!gc->GetGCHandle() && gc != drawable->GetGraphicContext()) gc->beginDraw(drawable);
  drawable_ = drawable;
  gc_ = gc;
  return 1;
}

// ix and iy are set only when a device is returned, so callers must test the result before using
// them.
HDC NxDraw::target(int *ix, int *iy) {
  if (!drawable_ || !gc_) return nullptr;
  HDC dc = gc_->GetGCHandle();
  if (!dc) return nullptr;
  NxRectangle *inner = drawable_->GetInsetRegion();
  *ix = inner ? inner->X() : 0;
  *iy = inner ? inner->Y() : 0;
  return dc;
}

char NxDraw::DrawLine(int x1, int y1, int x2, int y2) {
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  dc->moveTo(x1 + ix, y1 + iy);
  dc->lineTo(x2 + ix, y2 + iy);
  return 1;
}

// The walk starts at the beginning of the piece because a byte's value alone does not tell whether
// it begins a character or ends one. If a double-byte character starts at byte 98, i jumps to 100
// and the piece is 100 bytes; if it starts at byte 99, i stops there and the piece is 99.
int NxDraw::TextPieceLength(const char *text, int length) {
  if (length <= 100) return length;
  int i = 0;
  while (i < 99) i += (pf::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
  // A character that begins at byte 99 would be split by a 100-byte piece.
  return (i == 99 && pf::isLeadByte(static_cast<unsigned char>(text[99]))) ? 99 : 100;
}

char NxDraw::DrawTextA(int x, int y, const char *text) {
  if (!text) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxDraw::DrawText");
    return 0;
  }
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  const int mode = dc->bkMode();
  // Transparent mode keeps the text from painting a background box behind its characters.
  dc->setBkMode(pf::bk::Transparent);
  const int length = int(std::strlen(text));
  if (length < 100) {
    dc->textOut(x + ix, y + iy, text, length);
  } else {
    pf::Point previous;
    dc->moveTo(x + ix, y + iy, &previous);
    // With UpdateCP the device draws at its current position and moves it past the text, so the
    // pieces join up and the 0, 0 given to textOut is ignored. A text of 250 single-byte
    // characters goes out as 100, 100 and 50.
    const unsigned align = dc->setTextAlign(pf::ta::UpdateCP);
    for (int pos = 0; pos < length;) {
      const int n = TextPieceLength(text + pos, length - pos);
      dc->textOut(0, 0, text + pos, n);
      pos += n;
    }
    dc->setTextAlign(align);
    // The position is restored as well, since a later lineTo would start from it.
    dc->moveTo(previous.x, previous.y);
  }
  dc->setBkMode(mode);
  return 1;
}

char NxDraw::DrawRectangle(int x, int y, unsigned width, unsigned height) {
  // A single pixel takes the foreground colour through DrawPoint instead of the pen outline.
  if (width == 1 && height == 1) return DrawPoint(x, y);
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  // The hollow brush leaves the inside untouched, so just the outline is drawn.
  HBRUSH old = dc->selectBrush(pf::stock::hollowBrush());
  const int left = x + ix, top = y + iy;
  dc->rectangle(left, top, left + int(width), top + int(height));
  dc->selectBrush(old);
  return 1;
}

char NxDraw::FillRectangle(int x, int y, unsigned width, unsigned height) {
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  // Fills with the brush already selected in the device; the context's draw mode decides how it
  // combines with what is there.
  dc->patBlt(x + ix, y + iy, int(width), int(height), ConvertDrawMode(gc_->GetDrawMode()));
  return 1;
}

// A count of 0 or less passes when the list itself is present; polygon then returns 0 without a
// report.
bool NxDraw::pointsPresent(NxPoint **points, int count, const char *name) {
  bool present = points != nullptr;
  for (int i = 0; present && i < count; ++i) present = points[i] != nullptr;
  if (!present) NxReportError(1, NXERRORLEVEL_3, this, name);
  return present;
}

// The sines are subtracted because y grows downwards, which makes angles run counterclockwise. For
// centre (50, 50), start 0 and extent 90, from is (1050, 50) and to is (50, -950). Only the
// direction from the centre matters to the device, so the points need not lie on the ellipse.
void NxDraw::arcEnds(int cx, int cy, int start, int extent, pf::Point *from, pf::Point *to) {
  constexpr double k = 3.1415926535 / 180;
  const double a = start * k, b = (start + extent) * k;
  *from = pf::Point{cx + int(std::trunc(std::cos(a) * 1000)), cy - int(std::trunc(std::sin(a) * 1000))};
  *to = pf::Point{cx + int(std::trunc(std::cos(b) * 1000)), cy - int(std::trunc(std::sin(b) * 1000))};
}

char NxDraw::polygon(NxPoint **points, int count, bool fill, const char *name) {
  if (!pointsPresent(points, count, name)) return 0;
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc || count <= 0) return 0;
  static std::vector<pf::Point> moved;  // reused from call to call
  moved.resize(std::size_t(count));
  for (int i = 0; i < count; ++i) moved[std::size_t(i)] = pf::Point{points[i]->X() + ix, points[i]->Y() + iy};
  HBRUSH old = fill ? nullptr : dc->selectBrush(pf::stock::hollowBrush());
  // Winding fill also fills areas where the outline overlaps itself.
  const int rule = dc->setPolyFillMode(pf::fill::Winding);
  dc->polygon(moved.data(), count);
  dc->setPolyFillMode(rule);
  // old holds a brush only in the outline case, so the restore must be under the same condition as
  // the selection.
  if (!fill) dc->selectBrush(old);
  return 1;
}

char NxDraw::DrawPolygon(NxPoint **points, int count) { return polygon(points, count, false, "NxDraw::DrawPolygon"); }
char NxDraw::FillPolygon(NxPoint **points, int count) { return polygon(points, count, true, "NxDraw::FillPolygon"); }

char NxDraw::DrawEllipse(int x, int y, unsigned width, unsigned height) {
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  HBRUSH old = dc->selectBrush(pf::stock::hollowBrush());
  dc->ellipse(x + ix, y + iy, x + ix + int(width), y + iy + int(height));
  dc->selectBrush(old);
  return 1;
}

char NxDraw::FillEllipse(int x, int y, unsigned width, unsigned height) {
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  dc->ellipse(x + ix, y + iy, x + ix + int(width), y + iy + int(height));
  return 1;
}

char NxDraw::arc(int x, int y, unsigned width, unsigned height, int start, int extent, bool fill) {
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  pf::Point from, to;
  // The centre uses whole halves: a width of 101 puts it 50 to the right of the left edge.
  arcEnds(ix + x + int(width / 2), iy + y + int(height / 2), start, extent, &from, &to);
  const int left = ix + x, top = iy + y;
  // A pie is closed through the centre and filled with the current brush; an arc is just the
  // curve, so no hollow brush is needed.
  if (fill)
    dc->pie(left, top, left + int(width), top + int(height), from.x, from.y, to.x, to.y);
  else
    dc->arc(left, top, left + int(width), top + int(height), from.x, from.y, to.x, to.y);
  return 1;
}

char NxDraw::DrawArc(int x, int y, unsigned width, unsigned height, int start, int extent) {
  return arc(x, y, width, height, start, extent, false);
}
char NxDraw::FillArc(int x, int y, unsigned width, unsigned height, int start, int extent) {
  return arc(x, y, width, height, start, extent, true);
}

char NxDraw::DrawPoint(int x, int y) {
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  // setPixel takes its colour as an argument and ignores the pen, so the foreground is fetched
  // from the context.
  dc->setPixel(x + ix, y + iy, gc_->GetForeground()->GetColor());
  return 1;
}

// Images and icons draw themselves; they arrive with the image classes.
char NxDraw::DrawImage(NxImage *image, int x, int y, unsigned width, unsigned height, int sourceX, int sourceY) {
  if (width == 0 || height == 0) {
    NxReportError(4, NXERRORLEVEL_3, this, "NxDraw::DrawImage");
    return 0;
  }
  if (!image) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxDraw::DrawImage");
    return 0;
  }
  // Images are given the drawable and unshifted coordinates, so target is not consulted here.
  if (!drawable_) return 0;
  return image->draw(drawable_, x, y, width, height, sourceX, sourceY);
}

char NxDraw::DrawImage(NxImage *image, int x, int y) {
  if (!image) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxDraw::DrawImage");
    return 0;
  }
  if (!drawable_) return 0;
  return image->draw(drawable_, x, y);
}

char NxDraw::DrawIcon(NxPath *path, int x, int y) {
  if (!path) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxDraw::DrawIcon");
    return 0;
  }
  int ix, iy;
  HDC dc = target(&ix, &iy);
  if (!dc) return 0;
  // The icon function gets a bare device, so the inner-area origin has to be added here.
  return NxDrawIconFile(dc, path, x + ix, y + iy);
}
