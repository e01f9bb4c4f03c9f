#pragma once
// Regions: arbitrary shapes made of rectangles, in device or logical units,
// with the set operations clip areas need.
#include "platform/window/window.h"

namespace pf {

struct Region;

// Combination modes and result kinds, numbered as the system does.
namespace rgn {
inline constexpr int And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5;
inline constexpr int Error = 0, Null = 1, Simple = 2, Complex = 3;
}  // namespace rgn

Region *createRectRgn(int left, int top, int right, int bottom);
// The ellipse inscribed in the box (right and bottom outside).
Region *createEllipticRgn(int left, int top, int right, int bottom);
Region *createRgnCopy(const Region *r);  // an empty region for null
void deleteRgn(Region *r);
void setRectRgn(Region *r, int left, int top, int right, int bottom);
// dst := a <mode> b (b is ignored for Copy); dst may be a or b.
int combineRgn(Region *dst, const Region *a, const Region *b, int mode);
int offsetRgn(Region *r, int dx, int dy);
int regionKind(const Region *r);
// Bounding box; all zero for an empty region.
int getRgnBox(const Region *r, Rect *box);
bool ptInRegion(const Region *r, int x, int y);
bool rectInRegion(const Region *r, const Rect &rect);  // right and bottom excluded
bool equalRgn(const Region *a, const Region *b);

}  // namespace pf

using HRGN = pf::Region *;
