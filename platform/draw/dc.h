#pragma once
// Device contexts over a window's backing image (or an off-screen image):
// selected pen, brush, font, text and background colours, background mode,
// raster combination, clip region, origin and current position.
#include "platform/draw/region.h"
#include "platform/font/font.h"
#include "platform/window/window.h"

#include <cstdint>

namespace pf {

using COLORREF = std::uint32_t;  // 0x00BBGGRR
inline constexpr COLORREF rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr unsigned red(COLORREF c) { return c & 0xFF; }
inline constexpr unsigned green(COLORREF c) { return (c >> 8) & 0xFF; }
inline constexpr unsigned blue(COLORREF c) { return (c >> 16) & 0xFF; }

namespace bk {
inline constexpr int Transparent = 1, Opaque = 2;
}
// The 16 raster combinations of pen and destination, numbered as the system does.
namespace r2 {
inline constexpr int Black = 1, NotMergePen = 2, MaskNotPen = 3, NotCopyPen = 4, MaskPenNot = 5, Not = 6,
                     XorPen = 7, NotMaskPen = 8, MaskPen = 9, NotXorPen = 10, Nop = 11, MergeNotPen = 12,
                     CopyPen = 13, MergePenNot = 14, MergePen = 15, White = 16;
}
// Combines a pen (or brush) colour with a destination colour, channel bits alike.
COLORREF combineRop2(int rop, COLORREF pen, COLORREF dest);
// The pattern-and-destination part of a ternary raster operation as a pen combination.
int rop2FromRop3(std::uint32_t rop3);

// Pen styles.
namespace ps {
inline constexpr int Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5, InsideFrame = 6;
}
// Polygon fill rules.
namespace fill {
inline constexpr int Alternate = 1, Winding = 2;
}
// Text alignment: only the current-position flag means something here.
namespace ta {
inline constexpr unsigned NoUpdateCP = 0, UpdateCP = 1;
}

struct Pen {
  int style = ps::Solid;
  int width = 1;
  COLORREF color = 0;
  bool stock = false;
};
struct Brush {
  bool hollow = false;
  COLORREF color = 0;
  bool stock = false;
};

Pen *createPen(int style, int width, COLORREF color);
Brush *createSolidBrush(COLORREF color);
// Stock objects are never freed; deletePen/deleteBrush ignore them.
namespace stock {
Pen *whitePen();
Pen *blackPen();
Pen *nullPen();
Brush *whiteBrush();
Brush *blackBrush();
Brush *hollowBrush();
}  // namespace stock
void deletePen(Pen *p);
void deleteBrush(Brush *b);

class DC {
 public:
  struct Impl;
  explicit DC(Impl *impl);
  ~DC();
  DC(const DC &) = delete;
  DC &operator=(const DC &) = delete;

  void setTextColor(COLORREF c);
  COLORREF textColor() const;
  void setBkColor(COLORREF c);
  COLORREF bkColor() const;
  void setBkMode(int mode);
  int bkMode() const;
  int setROP2(int rop);  // returns the previous one
  int rop2() const;
  void setOrigin(Point origin);  // logical (0,0) lands at -origin on the device
  Point origin() const;
  int setPolyFillMode(int mode);  // returns the previous one
  unsigned setTextAlign(unsigned flags);
  void moveTo(int x, int y, Point *previous = nullptr);
  Point currentPosition() const;

  Pen *selectPen(Pen *p);  // returns the previous one
  Brush *selectBrush(Brush *b);
  Font *selectFont(Font *f);
  Pen *pen() const;
  Brush *brush() const;
  Font *font() const;

  // Clip: device coordinates. A paint's own clip (the invalid region) stays
  // under whatever clip the caller selects.
  void setClipRect(const Rect *r);  // null clears the clip
  void selectClipRgn(const Region *r);  // copied; null clears the clip
  void offsetClipRgn(int dx, int dy);
  bool getClipRgn(Region *out) const;  // false (out untouched) when no clip is selected
  bool hasClip() const;
  Rect clipBounds() const;

  // Fills with a solid colour, honouring clip and origin (not the raster operation).
  void fillRect(const Rect &r, COLORREF c);
  // Fills the four bands of the given width along the rectangle's sides,
  // inside it, as four fills would, in one pass over the rows (a border: the
  // side columns cost no pass of their own). With two colours the bottom and
  // right bands take the second and the top and left ones the first over them.
  void fillFrame(const Rect &r, int width, COLORREF c);
  void fillFrame(const Rect &r, int width, COLORREF lit, COLORREF shade);
  // The colour of a device pixel (tests and blits).
  COLORREF pixel(int x, int y) const;

  // Figures in logical coordinates with the selected pen, brush and raster
  // combination. Lines leave out their end point; rectangles, ellipses, arcs
  // and pies take a bounding box whose right and bottom edges lie outside.
  void lineTo(int x, int y);
  void rectangle(int left, int top, int right, int bottom);
  void ellipse(int left, int top, int right, int bottom);
  void polygon(const Point *points, int count);
  void arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
  void pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
  COLORREF setPixel(int x, int y, COLORREF c);
  // Fills with the selected brush by a ternary raster operation (pattern and destination).
  void patBlt(int x, int y, int width, int height, std::uint32_t rop3);
  // Multibyte text, its top left at (x, y) (or at the current position).
  void textOut(int x, int y, const char *text, int len);
  Size textExtent(const char *text, int len) const;
  bool textMetrics(TextMetrics *tm) const;

  Impl *impl() { return d_; }

 private:
  Impl *d_;
};

// A device context for drawing on the window outside a paint; what is drawn
// shows at release.
DC *getDC(Window *w);
void releaseDC(Window *w, DC *dc);

// An off-screen image of the given size (white), with its own device context.
DC *createMemoryDC(int width, int height);
void deleteDC(DC *dc);

struct PaintInfo {
  Rect paint;  // the invalid bounds, client coordinates
  bool erase = false;
  DC *dc = nullptr;
};
DC *beginPaint(Window *w, PaintInfo *info);
void endPaint(Window *w, PaintInfo *info);

}  // namespace pf

using HDC = pf::DC *;
using HPEN = pf::Pen *;
using HBRUSH = pf::Brush *;
using COLORREF = pf::COLORREF;
