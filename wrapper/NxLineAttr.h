#pragma once
// Pen width and style.
#include "wrapper/NxObject.h"

// 0 solid (drawn inside the frame of the figure), 1 dashed, 2 dotted,
// 3 dash-dot, 4 dash-dot-dot; other values go to the platform pen unchanged.
enum NXLINESTYLE : int {
  NXLINESTYLE_SOLID = 0,
  NXLINESTYLE_DASH = 1,
  NXLINESTYLE_DOT = 2,
  NXLINESTYLE_DASHDOT = 3,
  NXLINESTYLE_DASHDOTDOT = 4,
};

class NxLineAttr : public NxGWrap {
 public:
  NxLineAttr(std::uint32_t width, NXLINESTYLE style);
  ~NxLineAttr() override;
  NxObject *Copy() override;
  std::uint32_t GetWidth() const { return width_; }
  NXLINESTYLE GetStyle() const { return style_; }

 private:
  friend class NxGraphicContext;
  void SetLineAttr(std::uint32_t width, NXLINESTYLE style) {
    width_ = width;
    style_ = style;
  }

  std::uint32_t width_;
  NXLINESTYLE style_;
};
