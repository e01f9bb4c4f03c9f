#pragma once
// The view of a vek while it is written as PostScript: border, background
// and contents in desktop coordinates, clipped to the ancestors' inner
// regions.
#include "kernel/model/ZoVekView.h"
#include "print/postscript/ZoPSCanvas.h"
#include "print/postscript/ZoPSDraw.h"

class ZoSimpleVek;

class ZoPSView : public ZoVekView {
 public:
  ZoPSView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPSCanvas *canvas);
  ~ZoPSView() override;
  ZoPSView(const ZoPSView &) = delete;
  ZoPSView &operator=(const ZoPSView &) = delete;

  NxDraw *GetDraw() override;
  ZoPSCanvas *GetCanvas() const { return canvas_; }
  // Writes the view.
  char PSPrintDraw(NxRectangle *rect);

 protected:
  char DrawBorder() override;
  char FillBackground() override;
  char Draw() override;

 private:
  bool clip(int x, int y, long long w, long long h);

  ZoPSCanvas *canvas_;
};
