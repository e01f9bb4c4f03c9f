#pragma once
// The drawing primitives: one drawable, one graphic context, coordinates
// relative to the drawable's inner area.
#include "platform/draw/dc.h"
#include "wrapper/NxObject.h"

class NxDrawableObject;
class NxGraphicContext;
class NxImage;
class NxPath;

class NxDraw : public NxGWrap {
 public:
  NxDraw(NxDrawableObject *drawable, NxGraphicContext *gc);
  ~NxDraw() override;
  NxDraw(const NxDraw &) = delete;
  NxDraw &operator=(const NxDraw &) = delete;

  virtual char DrawLine(int x1, int y1, int x2, int y2);
  virtual char DrawTextA(int x, int y, const char *text);
  virtual char DrawRectangle(int x, int y, unsigned width, unsigned height);
  virtual char FillRectangle(int x, int y, unsigned width, unsigned height);
  virtual char DrawPolygon(NxPoint **points, int count);
  virtual char FillPolygon(NxPoint **points, int count);
  virtual char DrawEllipse(int x, int y, unsigned width, unsigned height);
  virtual char FillEllipse(int x, int y, unsigned width, unsigned height);
  virtual char DrawArc(int x, int y, unsigned width, unsigned height, int start, int extent);
  virtual char FillArc(int x, int y, unsigned width, unsigned height, int start, int extent);
  virtual char DrawPoint(int x, int y);
  virtual char DrawImage(NxImage *image, int x, int y, unsigned width, unsigned height, int sourceX, int sourceY);
  virtual char DrawImage(NxImage *image, int x, int y);
  virtual char DrawIcon(NxPath *path, int x, int y);

  char SetGraphicObject(NxDrawableObject *drawable, NxGraphicContext *gc);
  NxDrawableObject *GetDrawable() const { return drawable_; }
  NxGraphicContext *GetGraphicContext() const { return gc_; }

  // Bytes of the next piece of a long text: the rest when at most 100, else
  // 100, or 99 when a double-byte character begins at the piece's byte 99.
  static int TextPieceLength(const char *text, int length);

 protected:
  // True when the list and each of its first count points are there; else
  // false, after reporting the missing argument under the caller's name.
  bool pointsPresent(NxPoint **points, int count, const char *name);
  // Where the arc of the ellipse centred at (cx, cy) starts and ends, for an
  // arc of extent degrees from start: points 1000 pixels along the two radii.
  static void arcEnds(int cx, int cy, int start, int extent, pf::Point *from, pf::Point *to);

  NxDrawableObject *drawable_;
  NxGraphicContext *gc_;

 private:
  friend void NxWinVariableDefine(char create);
  // The device and the inner-area origin; null when nothing can be drawn.
  HDC target(int *ix, int *iy);
  char polygon(NxPoint **points, int count, bool fill, const char *name);
  char arc(int x, int y, unsigned width, unsigned height, int start, int extent, bool fill);
};
