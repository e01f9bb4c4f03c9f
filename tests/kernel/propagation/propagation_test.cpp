// Values along connections: the six flags in each direction, loops through
// shared and horizon copies, nested chains, the loop setting and slot breaks.
#include "tests/kernel/propagation/support.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoNotification.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>

namespace {
using namespace zoprop;

struct Pair {
  Tree t;
  Vek *parent = t.make();
  Vek *child = t.make(parent);
  Pair() { EXPECT_TRUE(child->connect(parent, N("number"))); }
};

TEST(Propagation, EachFlagStopsOnlyItsOwnDirection) {
  struct Case {
    unsigned char flag;
    bool onParent;
    bool down, up;  // parent to child, child to parent
  } cases[] = {
      {0x00, true, true, true},   {0x01, false, true, false}, {0x02, true, true, false},
      {0x04, true, false, true},  {0x08, false, false, true}, {0x10, false, false, true},
      {0x20, true, false, true},
      // Each flag is tested on one side only: cleared on the other it changes nothing.
      {0x01, true, true, true},   {0x02, false, true, true},  {0x04, false, true, true},
      {0x08, true, true, true},   {0x10, true, true, true},   {0x20, false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << int(c.flag) << (c.onParent ? " on parent" : " on child"));
    {
      Pair p;
      (c.onParent ? p.parent : p.child)->flags(0x3f & ~c.flag);
      double v = 5;
      p.parent->m()->set_value(N("number"), &v);
      EXPECT_EQ(p.child->m()->number, c.down ? 5 : 0);
    }
    {
      Pair p;
      (c.onParent ? p.parent : p.child)->flags(0x3f & ~c.flag);
      double v = 7;
      p.child->m()->set_value(N("number"), &v);
      EXPECT_EQ(p.parent->m()->number, c.up ? 7 : 0);
    }
  }
}

TEST(Propagation, CommandOutputUpdatesWithoutAskingForAValue) {
  for (unsigned char flags : {0x3f, 0x3f & ~0x10}) {
    Tree t;
    Vek *parent = t.make();
    Vek *child = t.make(parent);
    child->output(kGo);
    ASSERT_TRUE(child->connect(parent, N("go")));  // the connect's own update fires once
    parent->m()->update_slot(N("go"));
    EXPECT_EQ(child->m()->commands, 2);
  }
}

TEST(Propagation, AnEqualValueDoesNotReachTheSetter) {
  Pair p;
  double v = 5;
  p.parent->m()->set_value(N("number"), &v);
  EXPECT_EQ(p.child->m()->setterCalls, 1);
  p.parent->m()->update_slot(N("number"));
  EXPECT_EQ(p.child->m()->setterCalls, 1);
  // Numbers compare as numbers: zero is minus zero, and a value that is not
  // a number equals nothing, itself included.
  double zero = 0.0, minusZero = -0.0;
  p.parent->m()->set_value(N("number"), &zero);
  EXPECT_EQ(p.child->m()->setterCalls, 2);
  p.parent->m()->set_value(N("number"), &minusZero);
  EXPECT_EQ(p.child->m()->setterCalls, 2);
  double nan = std::numeric_limits<double>::quiet_NaN();
  p.parent->m()->set_value(N("number"), &nan);
  p.parent->m()->update_slot(N("number"));
  EXPECT_EQ(p.child->m()->setterCalls, 4);

  Vek *texts = p.t.make(p.parent);
  texts->output(kText);
  ASSERT_TRUE(texts->connect(p.parent, N("text")));
  char *abc = N("abc");
  p.parent->m()->set_value(N("text"), &abc);
  EXPECT_STREQ(texts->m()->text, "abc");
  p.parent->m()->update_slot(N("text"));
  EXPECT_EQ(texts->m()->setterCalls, 1);
}

TEST(Propagation, CommandPassesStraightUp) {
  Tree t;
  Vek *top = t.make();
  Vek *middle = t.make(top);
  Vek *bottom = t.make(middle);
  for (Vek *v : {middle, bottom}) v->output(kGo);
  ASSERT_TRUE(middle->connect(top, N("go")));
  ASSERT_TRUE(bottom->connect(middle, N("go")));
  const int before = middle->m()->commands;
  bottom->start_propagation();
  EXPECT_EQ(middle->m()->commands, before + 1);
  EXPECT_EQ(top->m()->commands, 1);
}

TEST(Propagation, DatalinkParentUpTheTree) {
  Tree t;
  Vek *top = t.make();
  Vek *middle = t.make(top);
  Vek *child = t.make(middle);
  ASSERT_TRUE(child->connect(top, N("number")));
  EXPECT_EQ(child->state()->link_level, 1);
  double v = 3;
  top->m()->set_value(N("number"), &v);
  EXPECT_EQ(child->m()->number, 3);
  EXPECT_EQ(middle->m()->number, 0);
  v = 8;
  child->m()->set_value(N("number"), &v);
  EXPECT_EQ(top->m()->number, 8);
}

// Loops: `a` feeds `b`, and a copy sharing b's model feeds a's model back.
// Unless asked, children take no updates, so only the visited veks stop the
// values.
struct Loop {
  Tree t;
  Vek *a, *b, *back;
  explicit Loop(bool horizon, bool updates = false) {
    b = t.make();
    a = t.make(b);
    if (horizon) {
      // A horizon copy of b on a, feeding a's slot.
      back = static_cast<Vek *>(b->create_horizon_vek());
      zotest::paste(back, a);
      back->output(kCount);
      EXPECT_TRUE(back->connect(a, N("count")));
    } else {
      // Shared copies: a2 shares a's model, b2 on it shares b's.
      Vek *a2 = t.make(nullptr, a);
      back = t.make(a2, b);
      back->output(kCount);
      EXPECT_TRUE(back->connect(a2, N("count")));
    }
    a->output(kCount);
    EXPECT_TRUE(a->connect(b, N("count")));
    if (!updates)
      for (Vek *v : {a, back}) v->flags(0x3f & ~0x08);
  }
  void start() {
    std::int32_t one = 1;
    a->m()->set_value(N("count"), &one);
  }
};

TEST(Propagation, LoopsStopWithEachVekSendingOnce) {
  for (bool horizon : {false, true}) {
    SCOPED_TRACE(horizon ? "horizon copy" : "shared copies");
    Loop loop(horizon);
    loop.start();
    EXPECT_EQ(loop.b->setsReceived, 1);
    ZoSimpleVek *fedBack = loop.back->get_datalink_parent();
    EXPECT_EQ(static_cast<Vek *>(fedBack)->setsReceived, 1);
    EXPECT_EQ(loop.b->m()->count, 1);
    // The loop check would have refused the closing connection.
    if (horizon) EXPECT_TRUE(loop.back->check_connect_loop(loop.a, N("count"), 0));
  }
}

TEST(Propagation, NestedChainKeepsTheOuterVisitedVeks) {
  Loop loop(true);
  Tree other;
  Vek *unrelated = other.make();
  loop.b->m()->nested = unrelated->get_model();
  loop.start();
  EXPECT_EQ(loop.b->m()->nested, nullptr);  // the nested chain ran
  EXPECT_EQ(loop.b->setsReceived, 1);
  EXPECT_EQ(loop.a->setsReceived, 1);
}

TEST(Propagation, NoLoopCheckLetsVisitedVeksSendAgain) {
  // Two veks feeding each other's models through shared copies; b's model
  // adds one to what it is given. With loop checking the first round ends
  // the chain; without it a sends once more.
  struct Case {
    char noLoopCheck;
    std::int32_t result;
  } cases[] = {{0, 2}, {1, 3}};
  for (const Case &c : cases) {
    Loop loop(false, true);
    loop.b->m()->bump = 1;
    loop.b->m()->cap = 10;
    for (Vek *v : {loop.a, loop.b}) v->m()->onChangeOnly = true;
    const char saved = ZoNoLoopCheck();
    ZoNoLoopCheck() = c.noLoopCheck;
    loop.start();
    ZoNoLoopCheck() = saved;
    EXPECT_EQ(loop.a->m()->count, c.result);
    EXPECT_EQ(loop.b->m()->count, c.result);
  }
}

// The notices shown meanwhile, caught instead of boxes.
struct Notices : ZoObserver {
  int count = 0;
  Notices() {
    SetErrMsg(new ZOMessage);
    Get_ErrMsg()->attach(this);
  }
  ~Notices() {
    delete Get_ErrMsg();
    SetErrMsg(nullptr);
  }
  void notify(ZoNotification *) override { ++count; }
};

TEST(Propagation, ATransformingLoopEndsAtTheLoopSettingOrAtTheBound) {
  // Both setters add one, and children take updates: each value that comes
  // back down differs from the last, without end.
  for (char noLoopCheck : {0, 1}) {
    SCOPED_TRACE(noLoopCheck ? "no loop check" : "loop check");
    Loop loop(false, true);
    for (Vek *v : {loop.a, loop.b}) {
      v->m()->bump = 1;
      v->m()->onChangeOnly = true;
    }
    Notices notices;
    const char saved = ZoNoLoopCheck();
    ZoNoLoopCheck() = noLoopCheck;
    loop.start();
    ZoNoLoopCheck() = saved;
    if (noLoopCheck) {
      // The chain ends at the bound, with the loop notice once.
      EXPECT_EQ(notices.count, 1);
      EXPECT_GT(loop.a->m()->count, 100);
    } else {
      EXPECT_EQ(notices.count, 0);
      EXPECT_LT(loop.a->m()->count, 5);
    }
    // A later chain runs as any chain does.
    const int shown = notices.count;
    loop.a->m()->count = loop.b->m()->count = 0;
    ZoNoLoopCheck() = 0;
    loop.start();
    ZoNoLoopCheck() = saved;
    EXPECT_EQ(notices.count, shown);
    EXPECT_GT(loop.b->m()->count, 0);
    EXPECT_LT(loop.a->m()->count, 5);
  }
}

// Top-level veks, each with a model of its own; under each but the first, a
// vek sharing the model of the one before, connected to its parent's number:
// a value set on the first model climbs from model to model.
struct SharedModelChain {
  Tree t;
  std::vector<Vek *> tops;
  explicit SharedModelChain(int links, bool closed = false) {
    tops.push_back(t.make());
    for (int k = 1; k <= links; ++k) {
      tops.push_back(t.make());
      Vek *link = t.make(tops[k], tops[k - 1]);
      EXPECT_TRUE(link->connect(tops[k], N("number")));
    }
    if (closed) {
      Vek *back = t.make(tops[0], tops.back());
      EXPECT_TRUE(back->connect(tops[0], N("number")));
    }
  }
};

TEST(Propagation, LongChainsAndCirclesOfSharedModels) {
  {
    SharedModelChain chain(10000);
    Notices notices;
    // Up the chain from the first model, then down it from the last: the
    // instrumented build's frames are several times larger, and there the
    // chain may end where the stack runs short, told by the loop notice.
    for (bool up : {true, false}) {
      SCOPED_TRACE(up ? "up" : "down");
      const double v = up ? 6 : 2;
      const int shown = notices.count;
      (up ? chain.tops.front() : chain.tops.back())->m()->set_value(N("number"), const_cast<double *>(&v));
      int reached = 0;
      while (reached < 10001 && chain.tops[up ? reached : 10000 - reached]->m()->number == v) ++reached;
#if defined(__SANITIZE_ADDRESS__)
      EXPECT_TRUE(reached == 10001 || (notices.count == shown + 1 && reached > 5000)) << reached;
#else
      EXPECT_EQ(reached, 10001);
      EXPECT_EQ(notices.count, shown);
#endif
    }
    // Closing the chain into a circle is found as a loop.
    Vek *closing = chain.t.make(chain.tops[0], chain.tops.back());
    EXPECT_TRUE(closing->check_connect_loop(chain.tops[0], N("number"), 0));
  }
  {
    // A circle the loop check never saw: each vek sends once.
    SharedModelChain circle(3, true);
    double v = 4;
    circle.tops[1]->m()->set_value(N("number"), &v);
    for (Vek *top : circle.tops) EXPECT_EQ(top->m()->number, 4);
    // The loop check walks the circle once.
    Vek *fresh = circle.t.make(circle.tops[0]);
    EXPECT_FALSE(fresh->check_connect_loop(circle.tops[0], N("number"), 0));
    Vek *inside = circle.t.make(circle.tops[0], circle.tops[3]);
    EXPECT_TRUE(inside->check_connect_loop(circle.tops[0], N("number"), 0));
  }
}

TEST(Propagation, AValueClimbsAChainLongerThanBroadcastsMayNest) {
  // Sends up a chain follow one another instead of nesting, so the climb
  // needs no stack per link, in the instrumented build too.
  SharedModelChain chain(25000);
  Notices notices;
  double v = 9;
  chain.tops.front()->m()->set_value(N("number"), &v);
  int reached = 0;
  while (reached < 25001 && chain.tops[reached]->m()->number == v) ++reached;
  EXPECT_EQ(reached, 25001);
  EXPECT_EQ(notices.count, 0);
}

TEST(Propagation, ATransformingLoopOfSendsAloneEndsAtTheBound) {
  // Children take no updates: the value only climbs, round the loop of
  // shared copies, growing each time, which nests nothing. The loop setting
  // lets it round again and again; it ends at the bound, told once.
  Loop loop(false);
  for (Vek *v : {loop.a, loop.b}) v->m()->bump = 1;
  Notices notices;
  const char saved = ZoNoLoopCheck();
  ZoNoLoopCheck() = 1;
  loop.start();
  ZoNoLoopCheck() = saved;
  EXPECT_EQ(notices.count, 1);
  EXPECT_GT(loop.a->m()->count, 100);
  // A later chain with the loop check stops as any does.
  loop.a->m()->count = loop.b->m()->count = 0;
  loop.start();
  EXPECT_EQ(notices.count, 1);
  EXPECT_LT(loop.a->m()->count, 5);
}

TEST(Propagation, DeletedVeksNeitherTakeNorSend) {
  Pair p;
  p.child->state()->delete_mark = ZO_DELETED;
  double v = 5;
  p.parent->m()->set_value(N("number"), &v);
  EXPECT_EQ(p.child->m()->number, 0);
  v = 6;
  p.child->m()->set_value(N("number"), &v);
  EXPECT_EQ(p.parent->m()->number, 5);
}

TEST(Propagation, SetPropagationControlFollowsToTheIcon) {
  Pair p;
  zotest::TestIcon icon;
  zotest::iconify(p.child, &icon);
  EXPECT_TRUE(p.child->set_propagation_control(0x21));
  EXPECT_EQ(p.child->get_propagation_control(), 0x21);
  EXPECT_EQ(icon.get_propagation_control(), 0x21);
  zotest::iconify(p.child, nullptr);
}

// Closes every information box as it opens, keeping its caption and text.
struct Boxes {
  std::vector<std::pair<QString, QString>> seen;
  QTimer timer;
  Boxes() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        seen.emplace_back(box->windowTitle(), box->text());
        box->done(QMessageBox::Ok);
      }
    });
    timer.start(5);
  }
};

TEST(Propagation, SlotBreakShowsOneBoxPerVekWithAView) {
  Tree t;
  Vek *parent = t.shown();
  Vek *shown = t.shown(parent);
  Vek *horizon = static_cast<Vek *>(shown->create_horizon_vek());  // a view, but no real view
  ASSERT_NE(horizon->get_view(), nullptr);
  shown->get_model()->get_slot(N("number"))->set_slot_break(1);
  Boxes boxes;
  double v = 5;
  shown->m()->set_value(N("number"), &v);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].first, "Vekmosaicworks");
  const QString text = boxes.seen[0].second;
  EXPECT_TRUE(text.contains("vek\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("number\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("5")) << text.toStdString();
  if (!IsWindowsLangJapan()) EXPECT_TRUE(text.startsWith("The slot value has been changed.\nVek:       vek\n"));
  // A command slot prints no value; the horizon copy never shows one.
  (void)horizon;
  shown->get_model()->get_slot(N("go"))->set_slot_break(1);
  shown->get_model()->update_slot(N("go"));
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_FALSE(boxes.seen[1].second.contains("New Value"));
}

}  // namespace
