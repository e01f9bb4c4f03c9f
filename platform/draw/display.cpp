/*
 * Answers each query from Qt's primary screen, or from fixed fallback values when there is no GUI
 * application or no screen.
 */
#include "platform/draw/display.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace pf {

int screenCaps(int index) {
  // primaryScreen() needs a QGuiApplication; the cast gives null for none or for a plain
  // QCoreApplication.
  const QScreen *s = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  const QSize px = s ? s->size() : QSize(1024, 768);
  const QSizeF mm = s ? s->physicalSize() : QSizeF(270.0, 203.0);
  const int depth = s ? s->depth() : 32;
  switch (index) {
    case caps::HorzRes: return px.width();
    case caps::VertRes: return px.height();
    case caps::HorzSize: return int(std::lround(mm.width()));
    case caps::VertSize: return int(std::lround(mm.height()));
    case caps::BitsPixel: return depth;
    // Depth 8 gives 1 << 8 = 256.
    case caps::NumColors: return depth > 8 ? -1 : (1 << depth);
    case caps::LogPixelsY: return s ? int(std::lround(s->logicalDotsPerInchY())) : 96;
    default: return 0;
  }
}

}  // namespace pf
