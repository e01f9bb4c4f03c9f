// What the effect routines share: the even split, the step ratios, the step
// pause, the random list's order, and the clip an iris leaves behind.
#include "tests/veks/media/effects/effect_desk.h"
#include "platform/draw/dc.h"
#include "platform/draw/region.h"
#include "veks/media/effects/Tolvvista.h"
#include "wrapper/NxRectangle.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

// split_steps writes n + 1 boundaries for n parts, from 0 up to length, so the buffer must hold
// one entry more than the number of parts.
std::vector<int> split(int length, int n) {
  std::vector<int> b(static_cast<std::size_t>(n) + 1);
  ZoVEViewVek::split_steps(length, n, b.data());
  return b;
}

TEST(EffectSteps, EvenSplitGivesTheLongerPartsFirst) {
  // 10 / 4 is 2 with 2 left over, so the first two parts get 3 and the last two get 2.
  EXPECT_EQ(split(10, 4), (std::vector<int>{0, 3, 6, 8, 10}));
  EXPECT_EQ(split(7, 7), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // With more parts than length there are five parts of 1, then three empty ones that repeat the
  // end, 5.
  EXPECT_EQ(split(5, 8), (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5, 5}));
  EXPECT_EQ(split(23, 10), (std::vector<int>{0, 3, 6, 9, 11, 13, 15, 17, 19, 21, 23}));
}

// An overlay of its own on the running desktop.
struct ViewVek : zotest::EffectDesk {
  // Allocated while the fixture is constructed, before the host starts; create() has to wait until
  // EffectDesk::SetUp has brought up the desktop.
  ZoVEViewVek *vek = new ZoVEViewVek;
  void SetUp() override {
    EffectDesk::SetUp();
    NxRectangle area(0, 0, 100, 80);
    ASSERT_TRUE(vek->create(nullptr, &area, 0, NXBORDER_SOLID));
  }
  void TearDown() override {
    // The overlay must go while the host is still there, since EffectDesk::TearDown releases it.
    vek->destroy();
    pf::processPendingMessages();
    EffectDesk::TearDown();
  }
  void speed(double s) { static_cast<ZoVEViewModel *>(vek->get_model())->draw_speed = s; }
};

TEST_F(ViewVek, StepRatiosFollowTheSmallerSideBelowTheBase) {
  struct Case {
    unsigned w, h;
    float rx, ry;
  };
  // With base 100, 300x60 is divided by its smaller side: 300 / 60 = 5 and 60 / 60 = 1. 640x480
  // has no side below 100, so the base divides: 6.4 and 4.8.
  for (const Case &c : {Case{640, 480, 6.4f, 4.8f}, Case{300, 60, 5.0f, 1.0f}, Case{10, 300, 1.0f, 30.0f},
                        Case{100, 100, 1.0f, 1.0f}}) {
    NxRectangle area(0, 0, c.w, c.h);
    vek->set_step_ratios(&area, 100);
    EXPECT_FLOAT_EQ(vek->get_ratio_x(), c.rx) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(vek->get_ratio_y(), c.ry) << c.w << "x" << c.h;
  }
}

// A pause lasts the speed in milliseconds, and the argument too when it is below 50.
TEST_F(ViewVek, PauseLastsTheSpeedAndASmallArgument) {
  speed(5);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 20; ++i) vek->effect_pause(1);
  const qint64 small = clock.restart();
  // An argument of 300 is not below 50, so only the speed counts: 20 pauses of 5 ms make 100 ms,
  // where adding 300 each time would take over 6 seconds.
  for (int i = 0; i < 20; ++i) vek->effect_pause(300);
  const qint64 large = clock.elapsed();
  EXPECT_GE(small, 20 * 6);
  EXPECT_GE(large, 20 * 5);
  EXPECT_LT(large, 20 * 5 + 100);
  speed(0);
  clock.restart();
  for (int i = 0; i < 1000; ++i) vek->effect_pause(300);
  EXPECT_LT(clock.elapsed(), 100);
}

TEST(EffectSteps, RandomListTakesEveryNodeOnceInTheOrderOfItsSeed) {
  auto order = [](std::uint32_t seed) {
    ZoVERandomList list;
    list.reset(seed);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(list.add(i, 0, 0, 0, 0, 0));
    std::vector<int> got;
    // take_random removes the node from the list and hands it to the caller, who deletes it; null
    // means the list is empty.
    while (ZoVERandomList::Node *n = list.take_random()) {
      got.push_back(n->v[0]);
      delete n;
    }
    EXPECT_EQ(list.count(), 0u);
    return got;
  };
  const std::vector<int> a = order(7), b = order(7), c = order(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[std::size_t(i)], i);
  ZoVERandomList list;
  list.reset(1);
  EXPECT_EQ(list.take_random(), nullptr);
  list.add(1, 2, 3, 4, 5, 6);
  ZoVERandomList::Node *one = list.take_random();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->v[5], 6);
  delete one;
  EXPECT_EQ(list.take_random(), nullptr);
}

// The irises clip the window's context to their ellipse while they run and
// give it back as it was.
TEST_F(ViewVek, IrisesGiveTheClipBack) {
  speed(10);
  for (int type : {13, 15}) {
    HDC S = pf::createMemoryDC(200, 160);
    HRGN clip = pf::createRectRgn(20, 10, 150, 120);
    S->selectClipRgn(clip);
    vek->run_effect(type, ZoVEViewVek::Area{10, 10, 120, 100, S, 10, 10});
    // Only a placeholder: getClipRgn fills it with the clip that S has after the effect.
    HRGN after = pf::createRectRgn(0, 0, 0, 0);
    ASSERT_TRUE(S->getClipRgn(after)) << type;
    EXPECT_TRUE(pf::equalRgn(after, clip)) << type;
    pf::deleteRgn(after);
    pf::deleteRgn(clip);
    pf::deleteDC(S);
  }
}

}  // namespace
