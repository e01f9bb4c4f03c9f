#pragma once
// The wrapper's abstract shape with an origin; rectangles are its one kind.
#include "platform/draw/region.h"
#include "wrapper/NxObject.h"

class NxArea : public NxObject {
 public:
  ~NxArea() override;
  NxObject *Copy() override;
  virtual std::int32_t &X();
  virtual std::int32_t &Y();
  virtual NxArea *IntersectArea(NxArea *other);
  virtual NxArea *MergeArea(NxArea *other);
  virtual NxArea *SubtractArea(NxArea *other);
  virtual char ContainsPoint(int x, int y);
  virtual char Intersect(NxArea *other);

 protected:
  NxArea(int x, int y);
  NxArea(const NxArea &other);
  NxArea &operator=(const NxArea &) = delete;
  HRGN &Region() { return region_; }

  std::int32_t x_;
  std::int32_t y_;
  HRGN region_;

 private:
  // The graphic context and the views turn areas into platform clips.
  friend class NxGraphicContext;
  friend class NxView;
  friend class NxBaseWindow;
  friend class NxRectangle;
};
