#pragma once
// Private state of a device context; platform code only.
#include "platform/draw/dc.h"
#include "platform/draw/region_p.h"
#include "platform/font/font_p.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

namespace pf {

// A printer context's document and page (platform/print).
struct PrinterState;
void destroyPrinterState(PrinterState *state);
// The painter on the printer itself while a page is open, else null: a
// printer context draws there, so figures and text reach the page as such.
QPainter *printerPainter(PrinterState *state);

struct DC::Impl {
  QImage *target = nullptr;
  QImage *owned = nullptr;   // memory contexts own their image
  Window *window = nullptr;  // null for an off-screen image
  COLORREF text = rgb(0, 0, 0);
  COLORREF bk = rgb(255, 255, 255);
  int bkMode = bk::Opaque;
  int rop = r2::CopyPen;
  int fillMode = fill::Alternate;
  unsigned textAlign = ta::NoUpdateCP;
  Point origin;
  Point cp;
  Pen *pen = nullptr;
  Brush *brush = nullptr;
  Font *font = nullptr;
  bool clipped = false;
  Region clip;         // device coordinates
  bool system = false;  // a paint's invalid region, under the clip
  QRegion systemClip;
  QRect touched;  // device area drawn since the context was made
  bool painterStale = true;  // clip or origin changed since the shared painter was set up
  PrinterState *printer = nullptr;
};

inline QColor toQColor(COLORREF c) { return QColor(int(red(c)), int(green(c)), int(blue(c))); }
inline COLORREF fromQRgb(QRgb c) { return rgb(unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c))); }

// A painter on the context's target with its clip and origin applied.
void preparePainter(DC::Impl &d, QPainter &p);
// The one painter the contexts share, bound to d's target with d's clip and
// origin (rebinding ends it on the previous context's target). Code that
// paints on a target with a painter of its own ends it first.
QPainter &painterOf(DC::Impl &d);
// The open page's painter of a printer context (set up as painterOf sets
// its own), else null.
QPainter *pagePainterOf(DC::Impl &d);
void endSharedPainter();
// Ends it when it is on the image (one about to be replaced or destroyed).
void endSharedPainterOn(const QImage *target);

// A device context on an image the caller keeps (off-screen canvases, tests).
DC *createImageDC(QImage *target);

// Shows what the window contexts still held since getDC have drawn: drawing
// on a window shows once the message that drew is served, also when its
// context is kept longer (a rubber band kept for a whole drag).
void showHeldDrawing();

}  // namespace pf
