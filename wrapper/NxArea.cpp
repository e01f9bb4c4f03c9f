/*
 * Supplies the neutral base of a shape: it holds an origin and a region handle, while its
 * combining and hit methods answer null or 0.
 */
#include "wrapper/NxArea.h"

NxArea::NxArea(int x, int y) : x_(x), y_(y), region_(nullptr) {}
// The region is duplicated, so the two areas never share one handle.
NxArea::NxArea(const NxArea &other)
    : NxObject(other), x_(other.x_), y_(other.y_), region_(other.region_ ? pf::createRgnCopy(other.region_) : nullptr) {}
// Only rectangles free their region; no plain area is ever made.
NxArea::~NxArea() = default;
NxObject *NxArea::Copy() { return nullptr; }
std::int32_t &NxArea::X() { return x_; }
std::int32_t &NxArea::Y() { return y_; }
NxArea *NxArea::IntersectArea(NxArea *) { return nullptr; }
NxArea *NxArea::MergeArea(NxArea *) { return nullptr; }
NxArea *NxArea::SubtractArea(NxArea *) { return nullptr; }
char NxArea::ContainsPoint(int, int) { return 0; }
char NxArea::Intersect(NxArea *) { return 0; }
