// Regions combined from rectangles, checked pixel by pixel against the same
// combination of QRegions, and a combination made in place.
#include "platform/draw/region.h"

#include <QRegion>
#include <gtest/gtest.h>

namespace {

// Edges are half open: r and b lie just outside, so {10, 10, 30, 30} covers pixels 10 to 29 both
// ways.
struct Box {
  int l, t, r, b;
};

// QRegion takes a width and height instead of edges. A box without area becomes an empty region.
QRegion qregion(const Box &x) { return x.r > x.l && x.b > x.t ? QRegion(x.l, x.t, x.r - x.l, x.b - x.t) : QRegion(); }

TEST(Region, CombinationsOfRectanglesMatchTheGeneralForm) {
  const Box a{10, 10, 30, 30};
  // Apart, overlapping, inside, around, touching, equal, empty; then a
  // region of two rectangles.
  const Box others[] = {{40, 40, 50, 50}, {20, 20, 40, 40}, {15, 15, 25, 25}, {0, 0, 40, 40},
                        {30, 10, 40, 30}, {10, 10, 30, 30}, {0, 0, 0, 0},     {10, 30, 30, 40}};
  const int modes[] = {pf::rgn::And, pf::rgn::Or, pf::rgn::Xor, pf::rgn::Diff, pf::rgn::Copy};
  for (const Box &o : others)
    for (bool twoRects : {false, true})
      for (int mode : modes) {
        pf::Region *ra = pf::createRectRgn(a.l, a.t, a.r, a.b);
        pf::Region *rb = pf::createRectRgn(o.l, o.t, o.r, o.b);
        QRegion qa = qregion(a), qb = qregion(o);
        if (twoRects) {
          // This rectangle neither overlaps nor touches any box in the lists, so it makes the
          // second operand two rectangles, except beside the empty box, where it stands alone.
          pf::Region *extra = pf::createRectRgn(50, 0, 55, 5);
          pf::combineRgn(rb, rb, extra, pf::rgn::Or);
          pf::deleteRgn(extra);
          qb = qb.united(QRegion(50, 0, 5, 5));
        }
        // The starting pixel must be gone afterwards, since combining replaces what the target
        // held.
        pf::Region *out = pf::createRectRgn(0, 0, 1, 1);
        const int kind = pf::combineRgn(out, ra, rb, mode);
        // Copy takes the first operand and ignores the second.
        const QRegion want = mode == pf::rgn::And    ? qa.intersected(qb)
                             : mode == pf::rgn::Or   ? qa.united(qb)
                             : mode == pf::rgn::Xor  ? qa.xored(qb)
                             : mode == pf::rgn::Diff ? qa.subtracted(qb)
                                                     : qa;
        // The kind follows the number of rectangles left. Or with the touching box {30, 10, 40,
        // 30} gives the single rectangle 10,10 to 40,30 and so Simple, while Or with {40, 40, 50,
        // 50} leaves two and is Complex.
        const int wantKind = want.isEmpty() ? pf::rgn::Null : want.rectCount() == 1 ? pf::rgn::Simple : pf::rgn::Complex;
        SCOPED_TRACE(testing::Message() << "mode " << mode << " with " << o.l << "," << o.t << "," << o.r << ","
                                        << o.b << (twoRects ? " and a second rectangle" : ""));
        EXPECT_EQ(kind, wantKind);
        EXPECT_EQ(pf::regionKind(out), wantKind);
        pf::Rect box;
        pf::getRgnBox(out, &box);
        const QRect wantBox = want.boundingRect();
        EXPECT_EQ(box.left, want.isEmpty() ? 0 : wantBox.left());
        // QRect::right() is the last column inside, one less than the edge wanted here, so the
        // edge is computed as left plus width.
        EXPECT_EQ(box.right, want.isEmpty() ? 0 : wantBox.left() + wantBox.width());
        // No operand reaches past 55, so this grid covers every pixel that could be set and a
        // margin around them.
        for (int y = 0; y < 60; y += 1)
          for (int x = 0; x < 60; x += 1)
            ASSERT_EQ(pf::ptInRegion(out, x, y), want.contains(QPoint(x, y))) << x << "," << y;
        EXPECT_EQ(pf::rectInRegion(out, pf::Rect{0, 0, 60, 60}), !want.isEmpty());
        // The same combination made in place into the first operand.
        EXPECT_EQ(pf::combineRgn(ra, ra, rb, mode), wantKind);
        EXPECT_TRUE(pf::equalRgn(ra, out));
        pf::offsetRgn(out, 3, 4);
        // After the shift by 3 and 4, the point 13,14 must answer as 10,10 did before it.
        EXPECT_EQ(pf::ptInRegion(out, 13, 14), want.contains(QPoint(10, 10)));
        pf::deleteRgn(out);
        pf::deleteRgn(ra);
        pf::deleteRgn(rb);
      }
}

}  // namespace
