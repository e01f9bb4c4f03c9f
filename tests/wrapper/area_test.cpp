// Areas and rectangles: edge rules of containment and intersection, and the
// shapes that merging and subtracting leave.
#include "tests/wrapper/gfx_access.h"
#include "wrapper/NxError.h"
#include "wrapper/NxRectangle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Box {
  int x, y;
  unsigned w, h;
};

std::unique_ptr<NxRectangle> rect(Box b) { return std::make_unique<NxRectangle>(b.x, b.y, b.w, b.h); }
// Takes ownership of a result. A null stays null, so a test can compare it with nullptr; the cast
// is unchecked and fits only areas that are rectangles.
std::unique_ptr<NxRectangle> own(NxArea *a) { return std::unique_ptr<NxRectangle>(static_cast<NxRectangle *>(a)); }

// Checks the bounding box only; a region's shape needs ContainsPoint as well. On null, ASSERT_NE
// leaves this helper, not the calling test.
void expectBox(NxRectangle *r, Box b) {
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->X(), b.x);
  EXPECT_EQ(r->Y(), b.y);
  EXPECT_EQ(r->Width(), b.w);
  EXPECT_EQ(r->Height(), b.h);
}

using zogfx::ErrorRecorder;

}  // namespace

TEST(NxRectangle, ContainsPointCountsRightAndBottomEdges) {
  struct Case {
    int x, y;
    bool inside;
  };
  // Both edges belong to the box: with x 0 and width 10, x 10 is inside and 11 is the first
  // outside.
  const Case cases[] = {{0, 0, true}, {10, 10, true}, {10, 0, true}, {5, 10, true}, {11, 5, false},
                        {5, 11, false}, {-1, 5, false}, {5, -1, false}};
  auto r = rect({0, 0, 10, 10});
  for (const Case &c : cases) EXPECT_EQ(r->ContainsPoint(c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
  // Negative origins compare as signed numbers.
  auto n = rect({-20, -20, 10, 10});
  // The bottom edge is -20 + 10 = -10, so y -10 still counts.
  EXPECT_TRUE(n->ContainsPoint(-15, -10));
  EXPECT_FALSE(n->ContainsPoint(5, 5));
}

TEST(NxRectangle, IntersectDoesNotCountTouchingEdges) {
  struct Case {
    Box b;
    bool meets;
  };
  // Stricter than ContainsPoint: a box starting at 10 shares just the edge with one ending at 10,
  // while one starting at 9 overlaps by one unit.
  const Case cases[] = {
      {{10, 0, 10, 10}, false}, {{0, 10, 10, 10}, false}, {{9, 9, 10, 10}, true},
      {{-10, 0, 10, 10}, false}, {{2, 2, 3, 3}, true},    {{20, 20, 5, 5}, false},
  };
  auto a = rect({0, 0, 10, 10});
  for (const Case &c : cases) {
    auto b = rect(c.b);
    EXPECT_EQ(a->Intersect(b.get()) != 0, c.meets) << c.b.x << "," << c.b.y;
    auto i = own(a->IntersectArea(b.get()));
    // IntersectArea must agree with Intersect: null exactly when the two do not meet.
    EXPECT_EQ(i != nullptr, c.meets);
  }
  auto b = rect({5, 3, 10, 10});
  auto i = own(a->IntersectArea(b.get()));
  // The overlap runs from x 5 to 10 and from y 3 to 10, hence 5 by 7.
  expectBox(i.get(), {5, 3, 5, 7});
}

TEST(NxRectangle, MergeKeepsTheShapeOfBothRectangles) {
  auto a = rect({0, 0, 10, 10});
  auto b = rect({20, 0, 10, 10});
  auto m = own(a->MergeArea(b.get()));
  // The box spans both parts, 0 to 30, but the gap from 10 to 20 stays outside the shape.
  expectBox(m.get(), {0, 0, 30, 10});
  EXPECT_FALSE(m->ContainsPoint(15, 5));
  EXPECT_TRUE(m->ContainsPoint(5, 5));
  EXPECT_TRUE(m->ContainsPoint(25, 5));
  // With a region on one side only, meeting is the region's test.
  auto c = rect({12, 2, 5, 5});
  // c covers x 12 to 17, inside m's box but wholly in its gap, so comparing boxes alone would
  // wrongly report a meeting. Both call orders are tried.
  EXPECT_FALSE(m->Intersect(c.get()));
  EXPECT_FALSE(c->Intersect(m.get()));
  auto d = rect({8, 2, 5, 5});
  EXPECT_TRUE(m->Intersect(d.get()));
  // Both with regions.
  auto e = rect({40, 0, 5, 5});
  // The boxes overlap (12 to 45 against 0 to 30), yet no part of one shape touches the other.
  auto m2 = own(c->MergeArea(e.get()));
  EXPECT_FALSE(m->Intersect(m2.get()));
  auto i = own(m->IntersectArea(d.get()));
  // The box is the overlap of the two boxes; the shape is the overlap of the shapes.
  expectBox(i.get(), {8, 2, 5, 5});
  // d reaches from x 8 to 13, but m's first part ends at 10: 9 is shared, 11 lies in the gap.
  EXPECT_TRUE(i->ContainsPoint(9, 3));
  EXPECT_FALSE(i->ContainsPoint(11, 3));

  // SetRectangle drops the region.
  m->SetRectangle(0, 0, 30, 10);
  EXPECT_TRUE(m->ContainsPoint(15, 5));
}

TEST(NxRectangle, SubtractIsTheExclusiveOrOfTheShapes) {
  auto a = rect({0, 0, 10, 10});
  auto same = own(a->SubtractArea(a.get()));
  // Nothing is left, but the result is an empty rectangle, not null.
  expectBox(same.get(), {0, 0, 0, 0});
  EXPECT_FALSE(same->ContainsPoint(5, 5));

  auto b = rect({5, 0, 10, 10});
  auto s = own(a->SubtractArea(b.get()));
  // The shared strip, x 5 to 10, drops out and b's remainder stays, so the box reaches 15 instead
  // of stopping at 5.
  expectBox(s.get(), {0, 0, 15, 10});
  EXPECT_TRUE(s->ContainsPoint(2, 5));
  EXPECT_TRUE(s->ContainsPoint(12, 5));
  EXPECT_FALSE(s->ContainsPoint(7, 5));

  auto inner = rect({2, 2, 4, 4});
  auto hole = own(a->SubtractArea(inner.get()));
  expectBox(hole.get(), {0, 0, 10, 10});
  EXPECT_FALSE(hole->ContainsPoint(3, 3));
  EXPECT_TRUE(hole->ContainsPoint(8, 8));

  // Not meeting: a plain copy of this rectangle, without its region.
  auto far = rect({50, 50, 5, 5});
  auto plain = own(hole->SubtractArea(far.get()));
  expectBox(plain.get(), {0, 0, 10, 10});
  // This point was in the hole above; with the region gone, the box alone decides.
  EXPECT_TRUE(plain->ContainsPoint(3, 3));
}

TEST(NxRectangle, CopiesOwnTheirRegion) {
  auto a = rect({0, 0, 10, 10});
  auto b = rect({20, 0, 10, 10});
  auto m = own(a->MergeArea(b.get()));
  auto c = own(static_cast<NxArea *>(m->Copy()));
  // The source goes first, so the checks below read a region the copy holds itself.
  m.reset();
  expectBox(c.get(), {0, 0, 30, 10});
  EXPECT_FALSE(c->ContainsPoint(15, 5));
  EXPECT_TRUE(c->ContainsPoint(25, 5));
  pf::Rect r;
  // GetRect gives edges, not sizes: right is x + width.
  c->GetRect(&r);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 10);
}

TEST(NxRectangle, NullSecondAreaIsReported) {
  auto a = rect({0, 0, 10, 10});
  ErrorRecorder rec;
  EXPECT_EQ(a->Intersect(nullptr), 0);
  EXPECT_EQ(a->IntersectArea(nullptr), nullptr);
  EXPECT_EQ(a->MergeArea(nullptr), nullptr);
  EXPECT_EQ(a->SubtractArea(nullptr), nullptr);
  const char *names[] = {"NxRectangle::Intersect", "NxRectangle::IntersectArea", "NxRectangle::MergeArea",
                         "NxRectangle::SubtractArea"};
  ASSERT_EQ(rec.seen.size(), 4u);
  // The recorder keeps reports in call order, so entry i belongs to names[i].
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rec.seen[i].code, 1u);
    EXPECT_EQ(rec.seen[i].level, 3u);
    EXPECT_EQ(rec.seen[i].object, a.get());
    EXPECT_EQ(rec.seen[i].name, names[i]);
  }
}
