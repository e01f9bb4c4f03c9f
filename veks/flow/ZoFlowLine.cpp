/*
 * Works out and draws the connecting line between two veks, either straight or with one bend, and
 * optionally an arrow head. draw_line() reads both view regions into boxes, route() turns the
 * boxes into a start, an end and perhaps an elbow, and draw() shifts those points to the drawing
 * origin and paints them. Two number sets meet here and must not be mixed: sides are 6 left, 7
 * top, 8 right, 9 bottom, while outcodes are bits, 4 left, 2 right, 1 above, 8 below.
 */
#include "veks/flow/ZoFlowLine.h"

#include "kernel/model/ZoVekView.h"
#include "veks/flow/ZoScreenFlowVek.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxRectangle.h"

#include <cmath>

NxPoint ZoFlowBox::point(int code) const {
  const int cx = x + width / 2, cy = y + height / 2;
  switch (code) {
    case 6: return NxPoint(x, cy);
    case 7: return NxPoint(cx, y);
    case 8: return NxPoint(x + width, cy);
    case 9: return NxPoint(cx, y + height);
    default: return NxPoint(cx, cy);
  }
}

// Half-open: the left and top edges belong to the box, the right and bottom ones do not. The cast
// only gives access to X() and Y(); the point is not changed.
bool ZoFlowBox::contains(const NxPoint &p) const {
  NxPoint &q = const_cast<NxPoint &>(p);
  return q.X() >= x && q.X() < x + width && q.Y() >= y && q.Y() < y + height;
}

// Unlike contains(), this counts the far edges as inside, so a point at x + width gets no right
// bit. A point beyond a corner gets two bits, such as 2 | 1 = 3 for right and above.
int ZoFlowBox::outcode(const NxPoint &p) const {
  NxPoint &q = const_cast<NxPoint &>(p);
  const bool within = y <= q.Y() && q.Y() <= y + height;
  if (q.X() < x && within) return 4;
  if (q.X() > x + width && within) return 2;
  int code = q.X() < x ? 4 : q.X() > x + width ? 2 : 0;
  if (q.Y() < y) code |= 1;
  if (q.Y() > y + height) code |= 8;
  return code;
}

// Horizontal bits win over vertical ones, so 3 gives side 8. An outcode of 0 ends at 9, like 8
// does.
int ZoFlowSide(int outcode) {
  if (outcode & 2) return 8;
  if (outcode & 4) return 6;
  if (outcode & 1) return 7;
  return 9;
}

namespace {
bool same(NxPoint a, NxPoint b) { return a.X() == b.X() && a.Y() == b.Y(); }

// Facing sides of the box that decides (by the outcode of a point against
// it) and of the other box; the second point takes the first's coordinate
// along the line. False without a bit.
bool facing(int code, const ZoFlowBox &decider, const ZoFlowBox &other, NxPoint *onDecider, NxPoint *onOther) {
  int d = 0, o = 0;
  bool horizontal = true;
  if (code & 2) d = 8, o = 6;
  else if (code & 4) d = 6, o = 8;
  else if (code & 1) d = 7, o = 9, horizontal = false;
  else if (code & 8) d = 9, o = 7, horizontal = false;
  else return false;
  *onDecider = decider.point(d);
  *onOther = other.point(o);
  // Only the other end slides; the decider keeps its side's midpoint. This makes the line exactly
  // parallel to an axis, which the arrow head in draw() depends on.
  if (horizontal) onOther->Y() = onDecider->Y();
  else onOther->X() = onDecider->X();
  return true;
}
}  // namespace

bool ZoFlowLine::route(const ZoFlowBox &A, const ZoFlowBox &B, ZoFlowRoute *out) {
  NxPoint cA = A.point(5), cB = B.point(5);
  out->has_elbow = false;
  // Centres in line need no elbow. The start stays at A's centre, not on its edge.
  if (cA.X() == cB.X() || cA.Y() == cB.Y()) {
    out->start = cA;
    out->end = B.point(ZoFlowSide(B.outcode(cA)));
    return true;
  }
  // The two possible elbows. If one falls inside a box, the boxes overlap enough along one axis
  // for a straight line.
  const NxPoint E1(cB.X(), cA.Y()), E2(cA.X(), cB.Y());
  const bool aHit = A.contains(E1) || A.contains(E2), bHit = B.contains(E1) || B.contains(E2);
  if (aHit && bHit) return facing(A.outcode(cB), A, B, &out->start, &out->end);
  // Example with x, y, width, height: A 0,0,100,40 and B 60,100,40,40 give E1 = (80,20), inside A.
  // B sees it above, so the line runs from (80,40) to (80,100).
  if (aHit) {
    const NxPoint P = A.contains(E1) ? E1 : E2;
    // B decides by where the point lies against it; A takes its opposite side.
    return facing(B.outcode(P), B, A, &out->end, &out->start);
  }
  if (bHit) {
    const NxPoint P = B.contains(E1) ? E1 : E2;
    return facing(A.outcode(P), A, B, &out->start, &out->end);
  }
  NxPoint P = E1;
  for (;;) {
    const int codeA = A.outcode(P);
    out->start = A.point(ZoFlowSide(codeA));
    out->end = B.point(ZoFlowSide(B.outcode(P) & ~codeA));
    const long long dx = out->end.X() - P.X(), dy = out->end.Y() - P.Y();
    // An elbow less than 3 units from the end would leave a stub too short to see, so the other
    // corner is tried. E1 and E2 differ here, because the centres differ in both coordinates, so
    // the loop runs at most twice.
    if (!same(P, E2) && dx * dx + dy * dy < 9) {
      P = E2;
      continue;
    }
    break;
  }
  out->elbow = P;
  out->has_elbow = true;
  return true;
}

namespace {
void loadBox(ZoFlowBox *box, ZoSimpleVek *vek) {
  NxRectangle *r = vek->get_view()->GetRegion();
  box->region = r;
  box->x = r->X();
  box->y = r->Y();
  box->width = int(r->Width());
  box->height = int(r->Height());
}
}  // namespace

bool ZoFlowLine::draw_line(ZoSimpleVek *from, ZoSimpleVek *to, bool arrow) {
  if (!from || !to || !from->get_view() || !to->get_view()) return false;
  loadBox(&from_box, from);
  loadBox(&to_box, to);
  ZoFlowRoute r;
  // No route, as when one centre lies within the other box, counts as success with nothing drawn;
  // false is kept for missing veks or views and failed drawing.
  if (!route(from_box, to_box, &r)) return true;
  return draw(r, arrow);
}

// Drops the borrowed region pointers without deleting them; the copied coordinates stay.
void ZoFlowLine::clear() {
  from_box.region = nullptr;
  to_box.region = nullptr;
}

bool ZoFlowLine::draw(const ZoFlowRoute &route, bool arrow) {
  NxDraw *d = owner->drawing_object();
  NxGraphicContext *gc = owner->graphic_context();
  ZoVekView *sv = owner->GetScrollView();
  if (!d || !gc || !sv) return false;
  auto *attr = new NxLineAttr(std::uint32_t(width), static_cast<NXLINESTYLE>(0));
  gc->SetLineAttr(attr);
  delete attr;
  NxRectangle *inset = sv->GetInsetRegion();
  const int ox = inset->X(), oy = inset->Y();
  // The shift works on a copy, so the caller's route keeps its coordinates. With an inset origin
  // of (10,5), a point (40,10) is drawn at (30,5).
  ZoFlowRoute r = route;
  for (NxPoint *p : {&r.start, &r.end, &r.elbow}) {
    p->X() -= ox;
    p->Y() -= oy;
  }
  if (r.has_elbow) {
    if (!d->DrawLine(r.start.X(), r.start.Y(), r.elbow.X(), r.elbow.Y())) return false;
    if (!d->DrawLine(r.elbow.X(), r.elbow.Y(), r.end.X(), r.end.Y())) return false;
  } else if (!d->DrawLine(r.start.X(), r.start.Y(), r.end.X(), r.end.Y())) {
    return false;
  }
  if (!arrow) return true;
  if (NxColor *c = owner->get_foreground()) gc->SetForeground(c);
  // The head follows the last segment, so the elbow, if there is one, gives its direction.
  NxPoint from = r.has_elbow ? r.elbow : r.start;
  const int ex = r.end.X(), ey = r.end.Y();
  const int half = int(std::floor(arrow_width / 2.0));
  NxPoint b1, b2;
  // For a tip at (120,100) reached from above, length 8 and width 7 give half = 3 and base corners
  // (117,92) and (123,92).
  if (from.X() == ex && from.Y() != ey) {
    const int by = from.Y() < ey ? ey - arrow_length : ey + arrow_length;
    b1 = NxPoint(ex - half, by);
    b2 = NxPoint(ex + half, by);
  } else if (from.Y() == ey && from.X() != ex) {
    const int bx = from.X() < ex ? ex - arrow_length : ex + arrow_length;
    b1 = NxPoint(bx, ey - half);
    b2 = NxPoint(bx, ey + half);
  } else {
    // A segment of no length or a slanted one has no usable direction, so the line stands without
    // a head.
    return true;
  }
  // The tip is repeated as the last point to close the triangle. The array points at locals, which
  // live only until this call returns.
  NxPoint tip(ex, ey), back(ex, ey);
  NxPoint *points[4] = {&tip, &b1, &b2, &back};
  return d->FillPolygon(points, 4);
}
