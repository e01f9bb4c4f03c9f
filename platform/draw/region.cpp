/*
 * Creates, combines and queries regions held either as one QRect or, from two rectangles up, as a
 * QRegion. Set operations try plain rectangle arithmetic first and go to QRegion only when that
 * cannot express the result. They store through Region::assign, which picks the form anew, so a
 * shape cut down to one rectangle returns to the cheap form. Created regions are heap objects that
 * deleteRgn frees.
 */
#include "platform/draw/region_p.h"

namespace pf {

namespace {
// Edges (0, 0, 10, 5) give a 10 by 5 rectangle; reversed or equal edges give QRect(), the one form
// an empty box takes.
QRect qrect(int l, int t, int r, int b) { return (r > l && b > t) ? QRect(l, t, r - l, b - t) : QRect(); }

int kindOf(const QRegion &q);
int kindOfRegion(const Region &r) {
  if (r.simple) return r.box.isEmpty() ? rgn::Null : rgn::Simple;
  return pf::kindOf(r.q);
}

// The combinations of two rectangles that give one rectangle or none; false
// when the result needs the general form.
bool combineBoxes(const QRect &a, const QRect &b, int mode, QRect *out) {
  switch (mode) {
    case rgn::And: *out = a & b; return true;
    case rgn::Diff:
      if (b.isEmpty() || !a.intersects(b)) *out = a;
      else if (b.contains(a)) *out = QRect();
      else return false;
      return true;
    case rgn::Or:
      if (b.isEmpty() || a.contains(b)) *out = a;
      else if (a.isEmpty() || b.contains(a)) *out = b;
      else return false;
      return true;
    // Xor goes to the general form, even when one rectangle would result; assign then simplifies
    // it.
    default: return false;
  }
}
}  // namespace

int kindOf(const QRegion &q) {
  if (q.isEmpty()) return rgn::Null;
  return q.rectCount() == 1 ? rgn::Simple : rgn::Complex;
}

Region *createRectRgn(int left, int top, int right, int bottom) {
  auto *r = new Region;
  r->assign(qrect(left, top, right, bottom));
  return r;
}

Region *createEllipticRgn(int left, int top, int right, int bottom) {
  auto *r = new Region;
  const QRect box = qrect(left, top, right, bottom);
  if (!box.isEmpty()) r->assign(QRegion(box, QRegion::Ellipse));
  return r;
}

Region *createRgnCopy(const Region *r) {
  auto *c = new Region;
  if (r) *c = *r;
  return c;
}

void deleteRgn(Region *r) { delete r; }

void setRectRgn(Region *r, int left, int top, int right, int bottom) {
  if (r) r->assign(qrect(left, top, right, bottom));
}

int combineRgn(Region *dst, const Region *a, const Region *b, int mode) {
  if (!dst || !a || (mode != rgn::Copy && !b)) return rgn::Error;
  if (mode == rgn::Copy) {
    if (dst != a) *dst = *a;
    return kindOfRegion(*dst);
  }
  if (mode != rgn::And && mode != rgn::Or && mode != rgn::Xor && mode != rgn::Diff) return rgn::Error;
  // The result is built apart from dst, which may be a or b.
  QRect box;
  if (a->simple && b->simple && combineBoxes(a->box, b->box, mode, &box)) {
    dst->assign(box);
    return kindOfRegion(*dst);
  }
  const QRegion qa = a->region(), qb = b->region();
  switch (mode) {
    case rgn::And: dst->assign(qa.intersected(qb)); break;
    case rgn::Or: dst->assign(qa.united(qb)); break;
    case rgn::Xor: dst->assign(qa.xored(qb)); break;
    default: dst->assign(qa.subtracted(qb)); break;
  }
  return kindOfRegion(*dst);
}

int offsetRgn(Region *r, int dx, int dy) {
  if (!r) return rgn::Error;
  // Moving keeps the rectangle count, so the form stays right. An empty box is left alone to
  // remain equal to QRect().
  if (!r->simple) r->q.translate(dx, dy);
  else if (!r->box.isEmpty()) r->box.translate(dx, dy);
  return kindOfRegion(*r);
}

int regionKind(const Region *r) { return r ? kindOfRegion(*r) : rgn::Error; }

int getRgnBox(const Region *r, Rect *box) {
  if (!r || !box) return rgn::Error;
  // QRect::right() is the last column inside, so the outer edge is left plus width: left 0, width
  // 10 gives 10, not 9.
  const QRect b = r->simple ? r->box : r->q.boundingRect();
  *box = b.isEmpty() ? Rect{} : Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return kindOfRegion(*r);
}

bool ptInRegion(const Region *r, int x, int y) {
  if (!r) return false;
  return r->simple ? r->box.contains(QPoint(x, y)) : r->q.contains(QPoint(x, y));
}

// True for an overlap; the rectangle need not lie wholly inside.
bool rectInRegion(const Region *r, const Rect &rect) {
  const QRect q = qrect(rect.left, rect.top, rect.right, rect.bottom);
  if (!r || q.isEmpty()) return false;
  return r->simple ? r->box.intersects(q) : r->q.intersects(q);
}

bool equalRgn(const Region *a, const Region *b) {
  if (!a || !b) return false;
  if (a->simple && b->simple) return a->box == b->box;
  return a->region() == b->region();
}

}  // namespace pf
