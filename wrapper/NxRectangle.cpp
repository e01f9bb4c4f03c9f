/*
 * Tests and combines rectangles that may carry a platform region as their exact shape. Operands
 * are reduced to 64-bit edges, and regions come in when an operand has one or when a merged result
 * needs one. The combining methods return new areas and leave both operands unchanged. An operand
 * of another area type counts as a box of no size at its position.
 */
#include "wrapper/NxRectangle.h"
#include "wrapper/NxError.h"

#include <algorithm>

namespace {

// Edges in 64 bits: x + width must not wrap.
struct Edges {
  std::int64_t left, top, right, bottom;
};

// For example, x 2147483600 with width 100 gives a right edge of 2147483700, more than a 32-bit
// int can hold.
Edges edgesOf(NxArea *a, std::uint32_t w, std::uint32_t h) {
  const std::int64_t x = a->X(), y = a->Y();
  return Edges{x, y, x + w, y + h};
}

// Regions take 32-bit coordinates, so an edge beyond the range is held at its end: 2147483700
// becomes 2147483647 instead of wrapping to a negative value.
int clamp32(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

HRGN rectRegion(const Edges &e) {
  return pf::createRectRgn(clamp32(e.left), clamp32(e.top), clamp32(e.right), clamp32(e.bottom));
}

}  // namespace

NxRectangle::NxRectangle(int x, int y, unsigned width, unsigned height) : NxArea(x, y), width_(width), height_(height) {}

NxRectangle::NxRectangle(const NxRectangle &other) : NxArea(other), width_(other.width_), height_(other.height_) {}

NxRectangle::~NxRectangle() {
  if (region_) pf::deleteRgn(region_);
}

NxObject *NxRectangle::Copy() { return new NxRectangle(*this); }

void NxRectangle::SetRectangle(int x, int y, unsigned width, unsigned height) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  // The region described the old shape, so it is dropped and the area is a plain rectangle again.
  if (region_) pf::deleteRgn(region_);
  region_ = nullptr;
}

void NxRectangle::GetRect(pf::Rect *rect) {
  if (!rect) return;
  rect->left = x_;
  rect->top = y_;
  rect->right = std::int32_t(x_ + std::int64_t(width_));
  rect->bottom = std::int32_t(y_ + std::int64_t(height_));
}

char NxRectangle::ContainsPoint(int px, int py) {
  // When there is a region it alone decides, and the box is not consulted.
  if (region_) return pf::ptInRegion(region_, px, py) ? 1 : 0;
  // With x 10 and width 5, the px values 10 through 15 all pass, one more than the width.
  const Edges e = edgesOf(this, width_, height_);
  return (e.left <= px && px <= e.right && e.top <= py && py <= e.bottom) ? 1 : 0;
}

namespace {

// The second operand of every operation is a rectangle.
NxRectangle *asRectangle(NxArea *a) { return dynamic_cast<NxRectangle *>(a); }

std::uint32_t widthOf(NxArea *a) {
  // The cast gives null for other area types and for a null pointer, and both then count as width
  // 0.
  NxRectangle *r = asRectangle(a);
  return r ? r->Width() : 0;
}
std::uint32_t heightOf(NxArea *a) {
  NxRectangle *r = asRectangle(a);
  return r ? r->Height() : 0;
}

// A region for the shape: the area's own, or a temporary one made from its
// rectangle (the caller deletes it when temporary is set).
HRGN shapeOf(NxArea *a, HRGN own, bool *temporary) {
  *temporary = own == nullptr;
  return own ? own : rectRegion(edgesOf(a, widthOf(a), heightOf(a)));
}

}  // namespace

char NxRectangle::Intersect(NxArea *other) {
  if (!other) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxRectangle::Intersect");
    return 0;
  }
  NxRectangle *o = asRectangle(other);
  HRGN otherRegion = o ? o->region_ : nullptr;
  const Edges a = edgesOf(this, width_, height_);
  const Edges b = edgesOf(other, widthOf(other), heightOf(other));
  if (region_ && otherRegion) {
    // combineRgn writes into an existing region, so an empty one is made for it; only the kind of
    // the result matters here.
    HRGN tmp = pf::createRectRgn(0, 0, 0, 0);
    const int kind = pf::combineRgn(tmp, region_, otherRegion, pf::rgn::And);
    pf::deleteRgn(tmp);
    return kind != pf::rgn::Null ? 1 : 0;  // a failed combination counts as meeting
  }
  if (region_ || otherRegion) {
    // Exactly one side has a region at this point, and e is the box of the side without one.
    const Edges &e = region_ ? b : a;
    const pf::Rect r{clamp32(e.left), clamp32(e.top), clamp32(e.right), clamp32(e.bottom)};
    return pf::rectInRegion(region_ ? region_ : otherRegion, r) ? 1 : 0;
  }
  // The comparison is strict: spans 0 to 10 and 10 to 20 give 10 < 10 and do not meet. For the
  // same reason a box without width or height meets nothing here.
  return (std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom))
             ? 1
             : 0;
}

NxArea *NxRectangle::IntersectArea(NxArea *other) {
  if (!other) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxRectangle::IntersectArea");
    return nullptr;
  }
  if (!Intersect(other)) return nullptr;
  const Edges a = edgesOf(this, width_, height_);
  const Edges b = edgesOf(other, widthOf(other), heightOf(other));
  const std::int64_t x = std::max(a.left, b.left), y = std::max(a.top, b.top);
  // Spans 0 to 10 and 4 to 20 give x 4 and width 6. Intersect may have said yes because of the
  // regions although the boxes lie apart; the floor of 0 then keeps a negative extent from
  // becoming a huge unsigned one.
  auto *r = new NxRectangle(clamp32(x), clamp32(y), unsigned(std::max<std::int64_t>(0, std::min(a.right, b.right) - x)),
                            unsigned(std::max<std::int64_t>(0, std::min(a.bottom, b.bottom) - y)));
  NxRectangle *o = asRectangle(other);
  HRGN otherRegion = o ? o->region_ : nullptr;
  if (region_ || otherRegion) {
    bool tmpA = false, tmpB = false;
    HRGN ra = shapeOf(this, region_, &tmpA);
    HRGN rb = shapeOf(other, otherRegion, &tmpB);
    // The box stays the overlap of the two boxes, unlike in Combined, where it is taken from the
    // region's bounds.
    r->region_ = pf::createRectRgn(0, 0, 0, 0);
    pf::combineRgn(r->region_, ra, rb, pf::rgn::And);
    if (tmpA) pf::deleteRgn(ra);
    if (tmpB) pf::deleteRgn(rb);
  }
  return r;
}

// The shapes of this area and the other combined, as a new area whose box
// is the combination's bounds.
NxArea *NxRectangle::Combined(NxArea *other, int operation) {
  NxRectangle *o = asRectangle(other);
  bool tmpA = false, tmpB = false;
  HRGN ra = shapeOf(this, region_, &tmpA);
  HRGN rb = shapeOf(other, o ? o->region_ : nullptr, &tmpB);
  HRGN out = pf::createRectRgn(0, 0, 0, 0);
  pf::combineRgn(out, ra, rb, operation);
  if (tmpA) pf::deleteRgn(ra);
  if (tmpB) pf::deleteRgn(rb);
  pf::Rect box;
  pf::getRgnBox(out, &box);
  auto *r = new NxRectangle(box.left, box.top, unsigned(box.width()), unsigned(box.height()));
  // The new area takes over this region and deletes it later, so only the temporaries are freed
  // here.
  r->region_ = out;
  return r;
}

NxArea *NxRectangle::MergeArea(NxArea *other) {
  if (!other) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxRectangle::MergeArea");
    return nullptr;
  }
  // Even two plain rectangles give a shaped area: side by side at 0 to 10 and 20 to 30, they get a
  // box from 0 to 30 whose gap is outside the region.
  return Combined(other, pf::rgn::Or);
}

NxArea *NxRectangle::SubtractArea(NxArea *other) {
  if (!other) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxRectangle::SubtractArea");
    return nullptr;
  }
  // Shapes that do not meet must return early: their exclusive or would be their union, which adds
  // the other shape.
  if (!Intersect(other)) return new NxRectangle(x_, y_, width_, height_);
  // The platform's exclusive or, not its difference: what either shape has
  // outside the other.
  return Combined(other, pf::rgn::Xor);
}
