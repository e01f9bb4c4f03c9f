#pragma once
// Device contexts over a window's backing image (or an off-screen image):
// selected pen, brush, font, text and background colours, background mode,
// raster operation, clip region and origin.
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
  void setClipRect(const Rect *r);  // device coordinates; null clears the clip
  bool hasClip() const;
  Rect clipBounds() const;

  // Fills with a solid colour, honouring clip and origin (not the raster operation).
  void fillRect(const Rect &r, COLORREF c);
  // The colour of a device pixel (tests and blits).
  COLORREF pixel(int x, int y) const;

  Impl *impl() { return d_; }

 private:
  Impl *d_;
};

// A device context for drawing on the window outside a paint; what is drawn
// shows at release.
DC *getDC(Window *w);
void releaseDC(Window *w, DC *dc);

struct PaintInfo {
  Rect paint;  // the invalid bounds, client coordinates
  bool erase = false;
  DC *dc = nullptr;
};
DC *beginPaint(Window *w, PaintInfo *info);
void endPaint(Window *w, PaintInfo *info);

}  // namespace pf
