#pragma once
// A vek view class that makes the wrapper's protected find-view operation
// callable from outside a view: the geometry work applies it to the desk
// top's base window to find the view under a point.
#include "kernel/model/ZoVekView.h"

class ZoInspSzPlView : public ZoVekView {
 public:
  ZoInspSzPlView() = default;
  ~ZoInspSzPlView() override;
  // The deepest visible view at the point, this view itself excluded.
  ZoVekView *FindViewRedef(unsigned x, unsigned y);
};
