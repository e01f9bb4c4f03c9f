#pragma once
// Routes and draws one transition line between the views of two veks:
// straight between facing sides, or L-shaped round an elbow, with an
// arrowhead at the end when asked.
#include "wrapper/NxObject.h"

class NxRectangle;
class ZoSimpleVek;
class ZoScreenFlowVek;

struct ZoFlowBox {
  NxRectangle *region = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  // Point codes: 5 centre, 6 left, 7 top, 8 right, 9 bottom.
  NxPoint point(int code) const;
  bool contains(const NxPoint &p) const;
  int outcode(const NxPoint &p) const;
};

// The side a point code names for an outcode.
int ZoFlowSide(int outcode);

struct ZoFlowRoute {
  NxPoint start, end, elbow;
  bool has_elbow = false;
};

class ZoFlowLine {
 public:
  explicit ZoFlowLine(ZoScreenFlowVek *owner) : owner(owner) {}
  bool draw_line(ZoSimpleVek *from, ZoSimpleVek *to, bool arrow);
  void clear();
  // The route between two boxes; false when there is none.
  static bool route(const ZoFlowBox &a, const ZoFlowBox &b, ZoFlowRoute *out);

  ZoFlowBox from_box, to_box;

 private:
  bool draw(const ZoFlowRoute &r, bool arrow);
  ZoScreenFlowVek *owner;
  int width = 2;
  int arrow_width = 8;
  int arrow_length = 6;
};
