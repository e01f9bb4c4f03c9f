// An icon pasted and connected in place of the vek it stands for passes the
// values that come down to it on to that vek.
#include "tests/kernel/propagation/support.h"

using namespace zoprop;

TEST(IconPropagation, UpdateFromTheIconsParentReachesTheVekItStandsFor) {
  Tree t;
  Vek *parent = t.make();
  Vek *stood = t.make();
  auto *icon = new zotest::TestIcon;
  icon->set_model(new Model);
  t.adopt(icon);
  icon->standFor(stood);
  zotest::paste(icon, parent);
  ASSERT_TRUE(icon->connect(parent, N("number")));

  double v = 5;
  parent->m()->set_value(N("number"), &v);
  EXPECT_EQ(stood->m()->number, 5);

  // The vek it stands for decides whether it takes updates.
  stood->flags(0x3f & ~0x08);
  v = 9;
  parent->m()->set_value(N("number"), &v);
  EXPECT_EQ(stood->m()->number, 5);

  // An icon standing for nothing cannot be connected.
  auto *empty = new zotest::TestIcon;
  empty->set_model(new Model);
  t.adopt(empty);
  zotest::paste(empty, parent);
  EXPECT_FALSE(empty->connect(parent, N("number")));
}

TEST(IconPropagation, LoopsAreThoseOfTheVekTheIconStandsFor) {
  Tree t;
  Vek *stood = t.make();
  Vek *sharing = t.make(nullptr, stood);
  Vek *other = t.make();
  auto *icon = new zotest::TestIcon;
  icon->set_model(new Model);
  t.adopt(icon);
  icon->standFor(stood);
  // Feeding a slot of its own vek's model closes a loop, as it does for
  // that vek.
  EXPECT_TRUE(icon->checkConnectLoop(sharing, N("number")));
  EXPECT_TRUE(icon->checkConnectLoop(sharing, N("text")));
  EXPECT_FALSE(icon->checkConnectLoop(other, N("number")));
  EXPECT_TRUE(icon->checkConnectLoop(sharing, 2));
  EXPECT_FALSE(icon->checkConnectLoop(other, 2));
  icon->standFor(nullptr);
  EXPECT_FALSE(icon->checkConnectLoop(sharing, N("number")));
}
