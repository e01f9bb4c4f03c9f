/*
 * Shifts part of a window's backing image and keeps its invalid region in step, then asks the
 * widget to repaint the area.
 */
#include "platform/draw/scroll.h"
#include "platform/draw/dc_p.h"
#include "platform/qt/windowwidget.h"

#include <QPainter>

namespace pf {

bool scrollWindow(Window *w, int dx, int dy, const Rect *scroll, const Rect *clip) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return false;
  QImage &img = ww->backing();
  QRect area = scroll ? QRect(scroll->left, scroll->top, scroll->width(), scroll->height()) : ww->rect();
  area &= img.rect();
  if (clip) area &= QRect(clip->left, clip->top, clip->width(), clip->height());
  if (area.isEmpty() || (dx == 0 && dy == 0)) return true;
  // Only pixels that stay inside the area are copied: with columns 0 to 99 and dx = 10, columns 0
  // to 89 move and 0 to 9 are uncovered.
  const QRect src = area.translated(-dx, -dy) & area;
  endSharedPainter();
  if (!src.isEmpty()) {
    // The copy must not read pixels it has already written.
    const QImage piece = img.copy(src);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(src.topLeft() + QPoint(dx, dy), piece);
  }
  QRegion &invalid = ww->invalid();
  const QRegion inside = invalid & area;
  // This comes before the uncovered strips are invalidated, or they would be shifted too.
  invalid = (invalid - area) + (inside.translated(dx, dy) & area);
  const QRegion uncovered = QRegion(area) - QRegion(src.translated(dx, dy));
  for (const QRect &r : uncovered) {
    const Rect rr{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    invalidateRect(w, &rr, true);
  }
  ww->update(area);
  return true;
}

}  // namespace pf
