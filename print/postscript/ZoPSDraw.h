#pragma once
// The drawing primitives while a vek is written as PostScript: each writes
// the figure in desktop pixels with the prolog's procedures; the page
// matrix maps them to points.
#include "wrapper/NxDraw.h"

#include <string>

class ZoPSCanvas;

class ZoPSDraw : public NxDraw {
 public:
  enum PSDRAWMODE : int { kStroke = 0, kFill = 1 };

  ZoPSDraw(NxDrawableObject *drawable, ZoPSCanvas *canvas);
  ~ZoPSDraw() override;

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

  // Closes the inner clip the primitives opened, if any.
  void CloseInnerClip();
  // The font number of a face and style (0 when refused).
  unsigned NumberingFont(const char *face, int style);
  // The written string of a text in the font (composite fonts above 16).
  bool WriteTextData(const unsigned char *text, int length, unsigned font, std::string *out);

 private:
  bool origin(int *x, int *y);
  bool PSInnerClipping();
  bool paint(PSDRAWMODE mode, int last);
  // The figures drawn and filled alike; the name is the one an error reports.
  char rectangle(int x, int y, unsigned width, unsigned height, PSDRAWMODE mode);
  char polygon(NxPoint **points, int count, PSDRAWMODE mode, const char *name);
  char ellipse(int x, int y, unsigned width, unsigned height, PSDRAWMODE mode, const char *name);
  std::string grey();
  bool PSPrintImage(int x, int y, int cx, int cy, unsigned dw, unsigned dh, int width, int height, unsigned bits,
                    const unsigned char *table, const unsigned char *data);
  bool error(int code, const char *name);

  ZoPSCanvas *canvas_;
  int clip_[4] = {0, 0, 0, 0};
  char vertical_ = 0;
  char innerClip_ = 0;
  char iconMode_ = 0;
};
