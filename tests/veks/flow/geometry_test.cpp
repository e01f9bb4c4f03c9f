// Routing of the transition lines between two boxes, and the names and
// kinds of the flow's dynamic slots.
#include "veks/flow/Tolvcourse.h"

#include <gtest/gtest.h>

namespace {

ZoFlowBox box(int x, int y, int w, int h) {
  ZoFlowBox b;
  b.x = x;
  b.y = y;
  b.width = w;
  b.height = h;
  return b;
}

struct Case {
  const char *what;
  ZoFlowBox a, b;
  int sx, sy, ex, ey;
  bool elbow;
  int kx, ky;
};

TEST(FlowLine, RoutesBetweenFacingSidesOrRoundAnElbow) {
  const Case cases[] = {
      // Side by side with overlapping rows: straight across at A's side middle.
      {"side by side", box(0, 0, 40, 40), box(100, 10, 40, 40), 40, 20, 100, 20, false, 0, 0},
      // Above one another with overlapping columns.
      {"stacked", box(0, 0, 40, 40), box(10, 100, 40, 40), 20, 40, 20, 100, false, 0, 0},
      // Centres on one line: from A's centre to B's facing side.
      {"centres in a row", box(0, 0, 40, 40), box(100, 0, 40, 40), 20, 20, 100, 20, false, 0, 0},
      // Only the tall A holds an elbow: B decides, A's side takes B's height.
      {"only A hit", box(0, 0, 40, 200), box(100, 150, 40, 40), 40, 170, 100, 170, false, 0, 0},
      // Diagonal: an L round the elbow (cB.x, cA.y).
      {"diagonal", box(0, 0, 40, 40), box(100, 100, 40, 40), 40, 20, 120, 100, true, 120, 20},
      // The first elbow would end within 3 pixels of itself: the other one.
      {"other elbow", box(0, 0, 40, 40), box(100, 22, 40, 40), 20, 40, 100, 42, true, 20, 42},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ZoFlowRoute r;
    ASSERT_TRUE(ZoFlowLine::route(c.a, c.b, &r));
    EXPECT_EQ(r.start.X(), c.sx);
    EXPECT_EQ(r.start.Y(), c.sy);
    EXPECT_EQ(r.end.X(), c.ex);
    EXPECT_EQ(r.end.Y(), c.ey);
    ASSERT_EQ(r.has_elbow, c.elbow);
    if (c.elbow) {
      EXPECT_EQ(r.elbow.X(), c.kx);
      EXPECT_EQ(r.elbow.Y(), c.ky);
    }
  }
}

TEST(FlowSlots, NamesHaveFourDigitsAndKindsExactPrefixes) {
  char name[32];
  ASSERT_TRUE(ZoScreenFlowModel::slot_name(name, sizeof name, "DefSlot", 1));
  EXPECT_STREQ(name, "DefSlot0001");
  ASSERT_TRUE(ZoScreenFlowModel::slot_name(name, sizeof name, "CondSlot", 12));
  EXPECT_STREQ(name, "CondSlot0012");
  ASSERT_TRUE(ZoScreenFlowModel::slot_name(name, sizeof name, "DefSlot", 9999));
  EXPECT_STREQ(name, "DefSlot9999");
  // Number 10000 would be DefSlot0000 again, and wrap onto slot 1 later.
  EXPECT_FALSE(ZoScreenFlowModel::slot_name(name, sizeof name, "DefSlot", 10000));
  EXPECT_FALSE(ZoScreenFlowModel::slot_name(name, sizeof name, "DefSlot", -1));

  EXPECT_EQ(slot_kind("DefSlot0001"), 1);
  EXPECT_EQ(slot_kind("CondSlot0001"), 2);
  // Sharing the first three letters is not enough.
  EXPECT_EQ(slot_kind("Connect"), 0);
  EXPECT_EQ(slot_kind("Default"), 0);
  EXPECT_EQ(slot_kind("restart"), 0);
  EXPECT_EQ(slot_kind(nullptr), 0);
}

}  // namespace
