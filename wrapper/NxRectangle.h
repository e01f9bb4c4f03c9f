#pragma once
// Rectangles, optionally shaped by a platform region: view frames, redraw and
// clip areas, vek geometry. The right and bottom edges count as inside for
// ContainsPoint; rectangles that only touch along an edge do not intersect.
#include "platform/window/window.h"
#include "wrapper/NxArea.h"

class NxRectangle : public NxArea {
 public:
  NxRectangle(int x, int y, unsigned width, unsigned height);
  ~NxRectangle() override;
  NxObject *Copy() override;
  NxArea *IntersectArea(NxArea *other) override;
  NxArea *MergeArea(NxArea *other) override;
  NxArea *SubtractArea(NxArea *other) override;
  char ContainsPoint(int x, int y) override;
  char Intersect(NxArea *other) override;

  void SetRectangle(int x, int y, unsigned width, unsigned height);
  std::uint32_t &Width() { return width_; }
  std::uint32_t &Height() { return height_; }
  // left = x, top = y, right = x + width, bottom = y + height.
  void GetRect(pf::Rect *rect);

 protected:
  NxRectangle(const NxRectangle &other);

 private:
  NxArea *Combined(NxArea *other, int operation);
  std::uint32_t width_;
  std::uint32_t height_;
};
