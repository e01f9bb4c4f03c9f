// Connect and disconnect, the type and loop checks, the output slot, horizon
// copies, the connect dialog's flow and autoconnect.
#include "tests/kernel/propagation/support.h"
#include "kernel/services/ZoDeskTop.h"

#include <gtest/gtest.h>

namespace {
using namespace zoprop;

bool feeds(Vek *child, Vek *parent) {
  // A change of the child's output reaches the parent's slot.
  ZoSlot *out = child->get_output();
  if (!out) return false;
  double v = parent->m()->number + 1;
  std::int32_t n = parent->m()->count + 1;
  if (out->get_type() == ZO_NUMBER) child->m()->set_value(out->get_name(), &v);
  else child->m()->set_value(out->get_name(), &n);
  return parent->m()->number == v || parent->m()->count == n;
}

TEST(Connection, ConnectRules) {
  Tree t;
  Vek *top = t.make();
  Vek *parent = t.make(top);
  Vek *child = t.make(parent);
  Vek *stranger = t.make();

  EXPECT_FALSE(child->connect(nullptr, N("number")));
  EXPECT_FALSE(child->connect(parent, nullptr));
  EXPECT_FALSE(child->connect(stranger, N("number")));  // not an ancestor
  EXPECT_FALSE(child->connect(parent, N("NOTCONNECT")));
  EXPECT_STREQ(child->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(child->get_datalink_parent(), nullptr);

  // Types: a number output takes number and command slots only.
  EXPECT_FALSE(child->connect(parent, N("text")));
  EXPECT_FALSE(child->connect(parent, N("missing")));
  EXPECT_TRUE(child->connect(parent, N("go")));
  EXPECT_TRUE(child->disconnect());

  EXPECT_TRUE(child->connect(top, N("number")));
  EXPECT_EQ(child->get_datalink_parent(), top);
  EXPECT_EQ(child->state()->link_level, 1);
  // Twice to the same slot: refused, still connected once.
  EXPECT_FALSE(child->connect(top, N("number")));
  // A refused connect leaves the connection where it was.
  EXPECT_FALSE(child->connect(parent, N("text")));
  EXPECT_EQ(child->get_datalink_parent(), top);
  EXPECT_TRUE(feeds(child, top));
  EXPECT_TRUE(child->disconnect());
  EXPECT_FALSE(child->disconnect());
  EXPECT_STREQ(child->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(child->state()->link_level, 0);
  EXPECT_FALSE(feeds(child, top));
}

TEST(Connection, TooShortAChainResetsTheConnection) {
  Tree t;
  Vek *top = t.make();
  Vek *parent = t.make(top);
  Vek *child = t.make(parent);
  child->set_slotname(N("number"));
  child->state()->link_level = 2;
  EXPECT_EQ(child->get_datalink_parent(), nullptr);
  EXPECT_STREQ(child->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(child->state()->link_level, 0);
}

TEST(Connection, OutputSlot) {
  Tree t;
  Vek *parent = t.make();
  Vek *child = t.make(parent);
  EXPECT_FALSE(child->set_output(nullptr));
  EXPECT_FALSE(child->set_output(N("missing")));
  EXPECT_TRUE(child->set_output(N("count")));
  EXPECT_STREQ(child->get_output()->get_name(), "count");
  EXPECT_TRUE(child->connect(parent, N("count")));
  EXPECT_TRUE(feeds(child, parent));
  // Connected: the change is asked first; without a yes nothing changes.
  EXPECT_FALSE(child->set_output(N("number")));
  EXPECT_STREQ(child->get_output()->get_name(), "count");
  EXPECT_EQ(child->get_datalink_parent(), parent);

  Tree bare;
  auto *empty = new Vek;
  empty->set_model(new ZoSimpleModel);
  bare.adopt(empty);
  EXPECT_EQ(empty->get_output(), nullptr);
  EXPECT_FALSE(empty->set_output(N("number")));
  EXPECT_FALSE(empty->set_output_value(nullptr));
}

TEST(Connection, LoopCheck) {
  // Each builds V under P and answers whether V to P's slot would loop.
  auto check = [](int kind, const char *slot) {
    Tree t;
    Vek *p = nullptr, *v = nullptr;
    switch (kind) {
      case 0:  // plain
        p = t.make();
        v = t.make(p);
        break;
      case 1:  // P is a shared copy of V
        p = t.make();
        v = t.make(p, p);
        break;
      case 2: {  // a vek of V's model already feeds P's slot
        p = t.make();
        v = t.make(p);
        Vek *w = t.make(p, v);
        EXPECT_TRUE(w->connect(p, N("number")));
        break;
      }
      case 3: {  // P is fed by V's output and the slot is P's output
        v = t.make();
        p = t.make(v);
        EXPECT_TRUE(p->connect(v, N("number")));
        break;
      }
    }
    return v->check_connect_loop(p, N(slot), 0) != 0;
  };
  EXPECT_FALSE(check(0, "number"));
  EXPECT_TRUE(check(1, "number"));
  EXPECT_TRUE(check(2, "number"));
  EXPECT_FALSE(check(2, "count"));
  EXPECT_TRUE(check(3, "number"));
}

TEST(Connection, LoopUpwardsThroughASharedModel) {
  Tree t;
  Vek *v = t.make();
  Vek *up = t.make(nullptr, v);  // shares v's model
  Vek *mid = t.make(up);
  Vek *low = t.make(mid, v);
  EXPECT_FALSE(low->check_connect_loop(mid, N("count"), 0));
  // mid's output climbs to up, which carries v's model back to low.
  ASSERT_TRUE(mid->connect(up, N("number")));
  EXPECT_TRUE(low->check_connect_loop(mid, N("count"), 0));
}

TEST(Connection, HorizonCopy) {
  Tree t;
  Vek *target = t.make();
  Vek *v = t.make();
  auto *h = static_cast<Vek *>(v->create_horizon_vek());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->get_model(), v->get_model());
  EXPECT_EQ(h->get_horizon_vek(), v);
  EXPECT_EQ(h->get_real_view(), nullptr);
  zotest::paste(h, target);
  ASSERT_TRUE(h->connect(target, N("number")));
  double x = 4;
  v->m()->set_value(N("number"), &x);
  EXPECT_EQ(target->m()->number, 4);
  // Connecting the copy a second time to the same slot would loop.
  Vek *h2 = static_cast<Vek *>(v->create_horizon_vek());
  zotest::paste(h2, target);
  EXPECT_TRUE(h2->check_connect_loop(target, N("number"), 0));
  EXPECT_TRUE(h->disconnect());
  EXPECT_TRUE(h->state()->destroyed);

  // The base class copies itself too.
  ZoSimpleVek plain;
  ZoSimpleVek *copy = plain.create_horizon_vek();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_horizon_vek(), &plain);
  EXPECT_STREQ(copy->get_class_name(), "ZoSimpleVek");
  delete copy;
}

TEST(Connection, IsRelated) {
  Tree t;
  Vek *p = t.make();
  Vek *v = t.make(p);
  Vek *other = t.make();
  EXPECT_FALSE(p->isRelated(other, N("number")));
  EXPECT_FALSE(p->isRelated(v, N("missing")));
  ASSERT_TRUE(v->connect(p, N("number")));
  Vek *twin = t.make(nullptr, v);
  EXPECT_TRUE(p->isRelated(twin, N("number")));
  EXPECT_TRUE(p->isRelated(static_cast<Vek *>(v->create_horizon_vek()), N("number")));
  EXPECT_TRUE(p->isRelated(t.make(nullptr, p), N("number")));
}

// The connect dialog's flow.
struct Dialog : ::testing::Test {
  Tree t;
  Vek *top = t.shown();
  Vek *parent = t.shown(top);
  Vek *v = t.shown(parent);
  void SetUp() override { dialog() = DialogScript{}; }
  void answer(ZoSimpleVek *partner, const char *slot, char flags = 0x3f) {
    dialog().ok = 1;
    dialog().notConnect = 0;
    dialog().partner = partner;
    dialog().slot = slot;
    dialog().flags = flags;
  }
  void cancel(char notConnect) {
    dialog().ok = 0;
    dialog().notConnect = notConnect;
  }
};

TEST_F(Dialog, ConfirmedConnectsAndRecordsTheAutoconnect) {
  parent->name = "panel";
  parent->set_own_name(N("left"));
  answer(parent, "number", 0x2f);
  EXPECT_TRUE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 0));
  EXPECT_EQ(dialog().offeredNotConnect, 1);
  EXPECT_EQ(v->get_datalink_parent(), parent);
  EXPECT_EQ(v->get_propagation_control(), 0x2f);
  EXPECT_STREQ(v->get_autoconnect_vek_name(), "panel");
  EXPECT_STREQ(v->get_autoconnect_own_name(), "left");
  EXPECT_STREQ(v->get_autoconnect_slotname(), "number");

  // Reconnecting to the same slot is not a loop.
  EXPECT_TRUE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 0));
  EXPECT_EQ(v->get_datalink_parent(), parent);
  answer(top, "number");
  EXPECT_TRUE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 0));
  EXPECT_EQ(v->get_datalink_parent(), top);
  EXPECT_EQ(v->state()->link_level, 1);
}

TEST_F(Dialog, RefusedReconnectKeepsTheOldConnection) {
  ASSERT_TRUE(v->connect(parent, N("number")));
  Vek *stranger = t.make();
  answer(stranger, "number");  // not an ancestor
  EXPECT_FALSE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 0));
  EXPECT_EQ(v->get_datalink_parent(), parent);
  answer(top, "count");  // a number output to an int slot
  EXPECT_FALSE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 0));
  EXPECT_EQ(v->get_datalink_parent(), parent);
  Tree t2;
  Vek *g = t2.make();
  Vek *p = t2.make(g);
  Vek *w = t2.make(p, g);
  ASSERT_TRUE(w->connect(p, N("number")));
  answer(g, "number");
  EXPECT_FALSE(ZoConnection::connect_by_dialog(p, 0, 0, w, 0, 0));
  EXPECT_EQ(w->get_datalink_parent(), p);
  EXPECT_TRUE(feeds(w, p));
  EXPECT_TRUE(feeds(v, parent));
}

TEST_F(Dialog, CancelAndNotConnectFromTheMenu) {
  ASSERT_TRUE(v->connect(parent, N("number")));
  cancel(0);
  EXPECT_FALSE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 0));
  EXPECT_EQ(v->get_datalink_parent(), parent);
  cancel(1);
  EXPECT_FALSE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 0));
  EXPECT_STREQ(v->get_slotname(), "NOTCONNECT");
  EXPECT_FALSE(feeds(v, parent));
  // The output-slot mode changes nothing and asks nothing.
  answer(parent, "number");
  const int calls = dialog().calls;
  EXPECT_FALSE(ZoConnection::connect_by_dialog(parent, 0, 0, v, 0, 2));
  EXPECT_EQ(dialog().calls, calls);
}

TEST_F(Dialog, AfterADrop) {
  answer(parent, "number");
  ZoConnection::connect_after_drop(v, 0, 0);
  EXPECT_EQ(v->get_datalink_parent(), parent);
  ASSERT_TRUE(v->disconnect());

  // Not Connect keeps the vek where it was dropped.
  cancel(1);
  ZoConnection::connect_after_drop(v, 0, 0);
  EXPECT_EQ(v->get_parent(), parent);
  EXPECT_STREQ(v->get_slotname(), "NOTCONNECT");

  // A target that takes no connections asks nothing.
  const int calls = dialog().calls;
  parent->state()->protection = 128;
  ZoConnection::connect_after_drop(v, 0, 0);
  EXPECT_EQ(dialog().calls, calls);
  parent->state()->protection = 0;
  v->set_paste_mode(0);
  ZoConnection::connect_after_drop(v, 0, 0);
  EXPECT_EQ(dialog().calls, calls);
  v->set_paste_mode(1);

  // Cancel moves the vek back onto the desk top.
  cancel(0);
  ZoConnection::connect_after_drop(v, 0, 0);
  EXPECT_EQ(dialog().calls, calls + 1);
  EXPECT_EQ(v->get_parent(), nullptr);
  EXPECT_STREQ(v->get_slotname(), "NOTCONNECT");
}

TEST_F(Dialog, ConnectToAnyVekThroughAHorizonCopy) {
  Vek *target = t.shown();
  answer(target, "number");
  ZoConnection::connect_to_target(v, target);
  EXPECT_EQ(dialog().offeredNotConnect, 0);
  ASSERT_EQ(VekAccess::childrenOf(target)->length(), 1u);
  auto *copy = static_cast<Vek *>(VekAccess::childrenOf(target)->at(0));
  EXPECT_EQ(copy->get_horizon_vek(), v);
  double x = 9;
  v->m()->set_value(N("number"), &x);
  EXPECT_EQ(target->m()->number, 9);

  // Cancelled: the copy goes again.
  Vek *second = t.shown();
  cancel(0);
  ZoConnection::connect_to_target(v, second);
  EXPECT_EQ(VekAccess::childrenOf(second)->length(), 0u);

  // A slot of another type: the notice, and the copy goes too.
  Vek *third = t.shown();
  answer(third, "count");
  const unsigned dependents = v->get_model()->get_dependents()->length();
  ZoConnection::connect_to_target(v, third);
  EXPECT_EQ(VekAccess::childrenOf(third)->length(), 0u);
  EXPECT_EQ(v->get_model()->get_dependents()->length(), dependents);

  // Targets that take no horizon copy.
  auto *noSlots = new Vek;
  noSlots->set_model(new ZoSimpleModel);
  t.adopt(noSlots);
  const int calls = dialog().calls;
  ZoConnection::connect_to_target(v, noSlots);
  ZoConnection::connect_to_target(v, v);
  ZoConnection::connect_to_target(v, nullptr);
  target->state()->protection = 128;
  ZoConnection::connect_to_target(v, target);
  EXPECT_EQ(dialog().calls, calls);

  // Deleting the copies asks first; without a yes they stay.
  ZoConnection::delete_horizon_copies(v);
  EXPECT_FALSE(copy->state()->destroyed);
}

// Paste mode 3: the recorded partner is found again without asking.
struct Autoconnect : Dialog {
  ZoDeskTop *desk = nullptr;
  void SetUp() override {
    Dialog::SetUp();
    desk = new ZoDeskTop(nullptr, N("test"), 0);
    desk->PasteMode() = 3;
    top->name = "panel";
  }
  void TearDown() override { delete desk; }
};

TEST_F(Autoconnect, ReconnectsToTheRecordedAncestor) {
  struct Case {
    const char *vekName, *ownName, *slot;
    bool asks;
    int level;
  } cases[] = {
      {"panel", nullptr, "count", false, 1},
      {nullptr, nullptr, "count", false, 0},  // the nearest with the slot
      {"panel", "right", "count", true, 0},     // own name differs
      {"panel", "left", "count", false, 1},
      {"nowhere", nullptr, "count", true, 0},
  };
  top->set_own_name(N("left"));
  v->output(kCount);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slot);
    if (v->get_datalink_parent()) v->disconnect();
    ASSERT_TRUE(v->set_autoconnect(N(c.vekName), N(c.ownName), N(c.slot)));
    cancel(1);
    const int calls = dialog().calls;
    ZoConnection::connect_after_drop(v, 0, 0);
    EXPECT_EQ(dialog().calls, calls + (c.asks ? 1 : 0));
    if (!c.asks) {
      EXPECT_EQ(v->get_datalink_parent(), c.level ? top : parent);
      EXPECT_STREQ(v->get_slotname(), c.slot);
    }
  }
  v->set_protect_autoconnect(1);
  EXPECT_FALSE(v->set_autoconnect(N("x"), nullptr, N("count")));
  EXPECT_STREQ(v->get_autoconnect_vek_name(), "nowhere");
}

TEST_F(Autoconnect, ALoopFallsBackToTheDialog) {
  // A vek sharing v's model already feeds the recorded slot.
  Vek *twin = t.make(top, v);
  ASSERT_TRUE(twin->connect(top, N("number")));
  ASSERT_TRUE(v->set_autoconnect(N("panel"), nullptr, N("number")));
  cancel(1);
  const int calls = dialog().calls;
  ZoConnection::connect_after_drop(v, 0, 0);
  EXPECT_EQ(dialog().calls, calls + 1);
  EXPECT_EQ(v->get_datalink_parent(), nullptr);
}

TEST_F(Autoconnect, HorizonCopyTakesTheRecordedSlotOfItsTarget) {
  Vek *target = t.shown();
  target->name = "gauge";
  ASSERT_TRUE(v->set_autoconnect(N("gauge"), nullptr, N("number")));
  const int calls = dialog().calls;
  ZoConnection::connect_to_target(v, target);
  EXPECT_EQ(dialog().calls, calls);
  double x = 2;
  v->m()->set_value(N("number"), &x);
  EXPECT_EQ(target->m()->number, 2);

  desk->UnconnectMsgMode() = 0;
  auto *copy = VekAccess::childrenOf(target)->at(0);
  ZoConnection::delete_horizon_copies(v);
  EXPECT_TRUE(VekAccess::state(copy)->destroyed);
  // The desk top frees the destroyed copy.
  t.veks.erase(std::find(t.veks.begin(), t.veks.end(), copy));
}

}  // namespace

namespace {

TEST(Connection, AVekDeletedDirectlyLeavesNoTraceInOthersLists) {
  Tree t;
  Vek *p = t.shown();
  auto *shared = new Model;
  auto *c = new Vek;
  c->set_model(shared);
  zotest::paste(c, p);
  ASSERT_TRUE(c->connect(p, N("number")));
  auto *twin = new Vek;
  twin->set_model(shared);
  delete c;
  EXPECT_EQ(p->get_datalink_children(N("number"))->length(), 0u);
  EXPECT_EQ(VekAccess::childrenOf(p)->length(), 0u);
  EXPECT_EQ(shared->get_dependents()->length(), 1u);
  double v = 3;
  p->m()->set_value(N("number"), &v);  // reaches no freed vek
  EXPECT_EQ(shared->number, 0);
  delete twin;
  delete shared;
}

TEST_F(Dialog, TheVekMenuConnectionCommands) {
  auto run = [](ZoSimpleVek *vek, unsigned command) {
    zoMenuTargetVek() = vek;
    ZoMenuAction action(command);
    return action.Execute(nullptr);
  };
  // Connect asks the dialog on the parent; disconnect cuts it again.
  answer(parent, "number");
  EXPECT_TRUE(run(v, 41));
  EXPECT_EQ(dialog().calls, 1);
  EXPECT_EQ(v->get_datalink_parent(), parent);
  EXPECT_TRUE(run(v, 42));
  EXPECT_STREQ(v->get_slotname(), "NOTCONNECT");
  EXPECT_FALSE(feeds(v, parent));
  // A grouped vek passes connect to its parent.
  v->state()->group_depth = 1;
  answer(top, "number");
  EXPECT_TRUE(run(v, 41));
  EXPECT_EQ(parent->get_datalink_parent(), top);
  v->state()->group_depth = 0;
  // Deleting the horizon copies.
  Vek *target = t.shown();
  answer(target, "number");
  ZoConnection::connect_to_target(v, target);
  ASSERT_EQ(VekAccess::childrenOf(target)->length(), 1u);
  auto *copy = static_cast<Vek *>(VekAccess::childrenOf(target)->at(0));
  ZoDeskTop desk(nullptr, N("test"), 0);
  desk.UnconnectMsgMode() = 0;  // without asking
  EXPECT_TRUE(run(v, 44));
  EXPECT_TRUE(copy->state()->destroyed);
  // The desk top frees what it was given to destroy.
  t.veks.erase(std::find(t.veks.begin(), t.veks.end(), copy));
}

}  // namespace
