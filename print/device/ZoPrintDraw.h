#pragma once
// The drawing primitives while a vek prints on a printer: the same figures
// as on the screen, scaled to printer dots and coloured by the colour mode
// of the print settings.
#include "wrapper/NxDraw.h"

class ZoPrintDraw : public NxDraw {
 public:
  ZoPrintDraw();
  // Also points the other drawing object at the same drawable and context.
  ZoPrintDraw(NxDrawableObject *drawable, NxGraphicContext *gc, NxDraw *other);
  ~ZoPrintDraw() override;

  char DrawLine(int x1, int y1, int x2, int y2) override;
  char DrawTextA(int x, int y, const char *text) override;
  char DrawRectangle(int x, int y, unsigned width, unsigned height) override;
  char FillRectangle(int x, int y, unsigned width, unsigned height) override;
  char DrawPolygon(NxPoint **points, int count) override;
  char FillPolygon(NxPoint **points, int count) override;
  char DrawEllipse(int x, int y, unsigned width, unsigned height) override;
  char FillEllipse(int x, int y, unsigned width, unsigned height) override;
  char DrawArc(int x, int y, unsigned width, unsigned height, int start, int extent) override;
  char FillArc(int x, int y, unsigned width, unsigned height, int start, int extent) override;
  char DrawPoint(int x, int y) override;
  char DrawImage(NxImage *image, int x, int y, unsigned width, unsigned height, int sourceX, int sourceY) override;
  char DrawImage(NxImage *image, int x, int y) override;
  char DrawIcon(NxPath *path, int x, int y) override;

 private:
  struct Frame;
  bool frame(Frame *f);
  char arc(int x, int y, unsigned width, unsigned height, int start, int extent, bool fill);
  char polygon(NxPoint **points, int count, bool fill);
  char image(NxImage *image, int x, int y, unsigned width, unsigned height, int sourceX, int sourceY, bool part);
};
