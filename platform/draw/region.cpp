#include "platform/draw/region_p.h"

namespace pf {

namespace {
QRect qrect(int l, int t, int r, int b) { return (r > l && b > t) ? QRect(l, t, r - l, b - t) : QRect(); }
}  // namespace

int kindOf(const QRegion &q) {
  if (q.isEmpty()) return rgn::Null;
  return q.rectCount() == 1 ? rgn::Simple : rgn::Complex;
}

Region *createRectRgn(int left, int top, int right, int bottom) {
  auto *r = new Region;
  r->q = QRegion(qrect(left, top, right, bottom));
  return r;
}

Region *createRgnCopy(const Region *r) {
  auto *c = new Region;
  if (r) c->q = r->q;
  return c;
}

void deleteRgn(Region *r) { delete r; }

void setRectRgn(Region *r, int left, int top, int right, int bottom) {
  if (r) r->q = QRegion(qrect(left, top, right, bottom));
}

int combineRgn(Region *dst, const Region *a, const Region *b, int mode) {
  if (!dst || !a || (mode != rgn::Copy && !b)) return rgn::Error;
  switch (mode) {
    case rgn::And: dst->q = a->q.intersected(b->q); break;
    case rgn::Or: dst->q = a->q.united(b->q); break;
    case rgn::Xor: dst->q = a->q.xored(b->q); break;
    case rgn::Diff: dst->q = a->q.subtracted(b->q); break;
    case rgn::Copy: dst->q = a->q; break;
    default: return rgn::Error;
  }
  return kindOf(dst->q);
}

int offsetRgn(Region *r, int dx, int dy) {
  if (!r) return rgn::Error;
  r->q.translate(dx, dy);
  return kindOf(r->q);
}

int regionKind(const Region *r) { return r ? kindOf(r->q) : rgn::Error; }

int getRgnBox(const Region *r, Rect *box) {
  if (!r || !box) return rgn::Error;
  const QRect b = r->q.boundingRect();
  *box = b.isEmpty() ? Rect{} : Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return kindOf(r->q);
}

bool ptInRegion(const Region *r, int x, int y) { return r && r->q.contains(QPoint(x, y)); }

bool rectInRegion(const Region *r, const Rect &rect) {
  const QRect q = qrect(rect.left, rect.top, rect.right, rect.bottom);
  return r && !q.isEmpty() && r->q.intersects(q);
}

bool equalRgn(const Region *a, const Region *b) { return a && b && a->q == b->q; }

}  // namespace pf
