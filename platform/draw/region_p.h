#pragma once
// Private form of a region; platform code only.
#include "platform/draw/region.h"

#include <QRegion>

namespace pf {
// A region of at most one rectangle is kept as that rectangle, so that the
// rectangles a repaint combines by the thousand cost no allocation; q holds
// a region of two or more.
struct Region {
  bool simple = true;
  QRect box;  // when simple; QRect() when empty
  QRegion q;  // when not simple

  QRegion region() const { return simple ? QRegion(box) : q; }
  void assign(const QRegion &r) {
    if (r.rectCount() <= 1) {
      simple = true;
      box = r.isEmpty() ? QRect() : r.boundingRect();
      q = QRegion();
    } else {
      simple = false;
      box = QRect();
      q = r;
    }
  }
  void assign(const QRect &r) {
    simple = true;
    box = r.isEmpty() ? QRect() : r;
    q = QRegion();
  }
};
int kindOf(const QRegion &q);
}  // namespace pf
