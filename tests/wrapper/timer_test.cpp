// Timers ticking on the base window's platform window.
#include "tests/support/test_util.h"
#include "tests/support/errors.h"
#include "tests/wrapper/event_support.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zotest::DeskFixture;

namespace {

class Count : public NxAction {
 public:
  int ticks = 0;
  // Starts as a non-null address, so the later check for nullptr proves both that Execute ran and
  // that the timer handed it a null argument.
  void *argument = reinterpret_cast<void *>(1);
  char Execute(void *a) override {
    ++ticks;
    argument = a;
    return 1;
  }
};

using zotest::Errors;

class Timers : public ::testing::Test {
 protected:
  DeskFixture fx;
  // The stop flag is shared by every timer, not held by one. A test that ends early on a failed
  // ASSERT while the flag is 1 would otherwise leave the next tests without ticks.
  void TearDown() override { NxSetTimerStop(0); }
  // Looks through the messages the desk recorded. The tests expect no timer message there, because
  // a tick has to reach its action without going through the window's own message handling.
  bool windowGotTimerMessage() const {
    for (unsigned m : fx.desk->defaultMessages)
      if (m == pf::msg::Timer) return true;
    return false;
  }
};

TEST_F(Timers, TickThroughTheTimerProcedure) {
  Count action;
  NxTimer timer;
  timer.SetTimerAction(&action);
  ASSERT_EQ(timer.Start(0), 1);
  EXPECT_EQ(timer.GetTimerInterval(), 1u);  // 0 runs at 1 ms
  // Waiting for three ticks rather than one shows that the timer repeats.
  EXPECT_TRUE(zotest::waitUntil([&] { return action.ticks >= 3; }));
  EXPECT_EQ(action.argument, nullptr);
  EXPECT_FALSE(windowGotTimerMessage());

  timer.Stop();
  const int stopped = action.ticks;
  // Thirty intervals at 1 ms, so a platform timer left running would show up in the count.
  QTest::qWait(30);
  EXPECT_EQ(action.ticks, stopped);
  ASSERT_EQ(timer.Start(), 1);  // keeps its slot and interval
  EXPECT_TRUE(zotest::waitUntil([&] { return action.ticks > stopped; }));
}

TEST_F(Timers, StopFlagLosesTicks) {
  Count action;
  NxTimer timer(20);
  timer.SetTimerAction(&action);
  EXPECT_EQ(NxSetTimerStop(1), 0);
  ASSERT_EQ(timer.Start(), 1);
  // Six intervals of 20 ms pass with the timer running and the flag set.
  QTest::qWait(120);
  EXPECT_EQ(action.ticks, 0);
  EXPECT_EQ(NxSetTimerStop(0), 1);
  // Ticks missed while stopped are not made up afterwards.
  EXPECT_TRUE(zotest::waitUntil([&] { return action.ticks >= 1; }));
  // Had the roughly six missed ticks been queued, they would arrive together and pass this bound.
  // The room up to 3 is for regular ticks that land while waitUntil polls.
  EXPECT_LE(action.ticks, 3);
}

TEST_F(Timers, SixteenSlotsAndTheSeventeenth) {
  Errors errors;
  std::vector<std::unique_ptr<NxTimer>> timers;
  // Sized once and never grown, because each timer keeps a pointer to its element and a
  // reallocation would leave those pointers dangling.
  std::vector<Count> counts(16);
  for (int i = 0; i < 16; ++i) {
    timers.push_back(std::make_unique<NxTimer>(2));
    timers.back()->SetTimerAction(&counts[static_cast<std::size_t>(i)]);
    ASSERT_EQ(timers.back()->Start(), 1) << i;
  }
  NxTimer extra(2);
  Count extraCount;
  extra.SetTimerAction(&extraCount);
  EXPECT_EQ(extra.Start(), 0);
  // Exactly one entry also shows that the sixteen successful starts reported nothing.
  ASSERT_EQ(errors.seen.size(), 1u);
  EXPECT_EQ(errors.seen[0], (std::pair<unsigned, std::string>{35002, "NxTimer::Start"}));

  // Every slot ticks on its own id.
  EXPECT_TRUE(zotest::waitUntil([&] {
    for (const Count &c : counts)
      if (c.ticks == 0) return false;
    return true;
  }));
  EXPECT_EQ(extraCount.ticks, 0);

  // Destroying a running timer kills its platform timer and frees the slot.
  timers[3].reset();
  // Read after the timer is gone and before its slot is reused, so a tick still routed to the old
  // action would raise it above this value.
  const int before = counts[3].ticks;
  EXPECT_EQ(extra.Start(), 1);
  EXPECT_TRUE(zotest::waitUntil([&] { return extraCount.ticks > 0; }));
  EXPECT_EQ(counts[3].ticks, before);
  EXPECT_FALSE(windowGotTimerMessage());
}

TEST_F(Timers, PlatformRefusalIsReported) {
  Errors errors;
  NxTimer timer(10);
  NxGWrap::SetBaseWindowHandle(nullptr);
  EXPECT_EQ(timer.Start(), 0);
  // Restored before any ASSERT can leave the test, and needed for the second Start, which shows
  // that the refusal did not use the timer up.
  NxGWrap::SetBaseWindowHandle(fx.window);
  ASSERT_EQ(errors.seen.size(), 1u);
  EXPECT_EQ(errors.seen[0], (std::pair<unsigned, std::string>{35001, "NxTimer::Start"}));
  EXPECT_EQ(timer.Start(), 1);
}

TEST_F(Timers, IntervalChanges) {
  Count action;
  NxTimer timer(1);
  timer.SetTimerAction(&action);
  // A stopped timer only stores the interval.
  EXPECT_EQ(timer.SetTimerInterval(500), 1);
  EXPECT_EQ(timer.GetTimerInterval(), 500u);
  // The first interval was 1 ms, so ticks would appear here if storing an interval also started
  // the timer.
  QTest::qWait(30);
  EXPECT_EQ(action.ticks, 0);
  // A running one restarts at the new interval.
  ASSERT_EQ(timer.Start(), 1);
  EXPECT_EQ(timer.SetTimerInterval(2), 1);
  EXPECT_TRUE(zotest::waitUntil([&] { return action.ticks >= 2; }));
}

// A vek may drop its timer from inside its own tick.
class SelfDeleting : public NxAction {
 public:
  NxTimer *timer = nullptr;
  int ticks = 0;
  char Execute(void *) override {
    ++ticks;
    // The timer is destroyed while its own tick is still on the call stack, so whatever called
    // Execute must not touch it afterwards. Clearing the pointer makes a stray second tick delete
    // null, and that tick would still be counted.
    delete timer;
    timer = nullptr;
    return 1;
  }
};

TEST_F(Timers, ActionMayDestroyItsTimer) {
  SelfDeleting action;
  action.timer = new NxTimer(1);
  action.timer->SetTimerAction(&action);
  ASSERT_EQ(action.timer->Start(), 1);
  EXPECT_TRUE(zotest::waitUntil([&] { return action.ticks >= 1; }));
  QTest::qWait(20);
  EXPECT_EQ(action.ticks, 1);
  EXPECT_EQ(action.timer, nullptr);
  NxTimer silent(1);  // a timer without an action ticks harmlessly
  EXPECT_EQ(silent.Start(), 1);
  QTest::qWait(10);
}

}  // namespace
