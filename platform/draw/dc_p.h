#pragma once
// Private state of a device context; platform code only.
#include "platform/draw/dc.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

namespace pf {

struct DC::Impl {
  QImage *target = nullptr;
  Window *window = nullptr;  // null for an off-screen image
  COLORREF text = rgb(0, 0, 0);
  COLORREF bk = rgb(255, 255, 255);
  int bkMode = bk::Opaque;
  int rop = r2::CopyPen;
  Point origin;
  bool clipped = false;
  QRegion clip;   // device coordinates
  QRect touched;  // device area drawn since the context was made
};

inline QColor toQColor(COLORREF c) { return QColor(int(red(c)), int(green(c)), int(blue(c))); }
inline COLORREF fromQRgb(QRgb c) { return rgb(unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c))); }

// A painter on the context's target with its clip and origin applied.
void preparePainter(DC::Impl &d, QPainter &p);

}  // namespace pf
