#pragma once
// PostScript printing of vek views: the PostScript view of a vek for an area,
// and the canvas that writes a job.
//
// Writing PostScript comes with the printing library's own work; so far the
// view is made and destroyed and the canvas reports that nothing was written.
#include "kernel/model/ZoVekView.h"

class ZoSimpleVek;
class ZoPSCanvas;

class ZoPSView : public ZoVekView {
 public:
  ZoPSView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPSCanvas *canvas);
  ~ZoPSView() override;

  ZoPSCanvas *GetCanvas() const { return canvas_; }

 private:
  ZoPSCanvas *canvas_;
};

class ZoPSCanvas {
 public:
  ZoPSCanvas();
  virtual ~ZoPSCanvas();
  ZoPSCanvas(const ZoPSCanvas &) = delete;
  ZoPSCanvas &operator=(const ZoPSCanvas &) = delete;

  // Writes one vek tree into the current job.
  void PSPrintDraw(ZoSimpleVek *vek);
  // One step of a job.
  char PrintControl(int from, int to, int start, int end);
};
