// The tool help's structure changes: paste, peel, connect, line connections
// and the stacking and connection order.
#include "tests/dialogs/authoring/toolhelp/support.h"

namespace {
using namespace zoguide;
using TH = ZoToolHelp;

// A vek under two sibling parents on one top vek, connected to the top vek's
// number slot.
struct Family {
  Vek *top, *left, *right, *vek;
  // Builds top with left and right on it and the vek on left. The vek's connection skips left, so
  // it starts at link level 1 and can survive a move to right, which hangs on the same top.
  explicit Family(Desk &d) {
    top = d.vek(0, 0, nullptr, 300, 200);
    left = d.vek(10, 10, top, 120, 150);
    right = d.vek(150, 10, top, 120, 150);
    vek = d.vek(30, 40, left);
    EXPECT_TRUE(vek->connect(top, N("number")));
    // Building the tree has already run hooks and sent notices; they are dropped so that a test
    // sees only its own.
    for (Vek *v : {top, left, right, vek}) v->calls.clear();
    Tools::events().clear();
  }
  ZoVekList *connected() { return top->get_datalink_children(N("number")); }
  // Looks from the slot's side. The vek's slot name and the slot's list are separate records of
  // one connection, and tests check both so that they cannot drift apart.
  bool listed() { return connected()->index(vek) >= 0; }
};

// Writes the hook calls in order as a letter and an operation code: b for before, a for after.
// Notices sent to a parent, kind n, are left out. A plain peel gives "b3 a3 ".
std::string hooks(Vek *v) {
  std::string s;
  for (const Call &c : v->calls)
    if (c.kind != 'n') s += std::string(1, c.kind) + std::to_string(c.code) + " ";
  return s;
}

TEST(Paste, ToTheCurrentParentSucceedsAndRunsNothing) {
  Desk d;
  Family f(d);
  // The disconnect flag is set, but with no move to make even the connection is left alone.
  EXPECT_TRUE(TH::paste(f.vek, f.left, 1));
  Vek *alone = d.vek(300, 250);
  EXPECT_TRUE(TH::paste(alone, nullptr, 1));
  EXPECT_TRUE(f.vek->calls.empty());
  EXPECT_TRUE(f.left->calls.empty());
  EXPECT_TRUE(alone->calls.empty());
  EXPECT_TRUE(Tools::events().empty());
  EXPECT_STREQ(f.vek->get_slotname(), "number");
  EXPECT_FALSE(TH::paste(nullptr, f.left, 0));
}

TEST(Paste, WithoutDisconnectTheVekKeepsItsConnectionAndItsPlaceOnTheScreen) {
  Desk d;
  Family f(d);
  // Shows a side effect of the move: the vek is sensitive again afterwards.
  f.vek->set_sensitive(0);
  EXPECT_TRUE(TH::paste(f.vek, f.right, 0));
  EXPECT_EQ(f.vek->get_parent(), f.right);
  EXPECT_EQ(veks(f.right->get_children()), std::vector<ZoSimpleVek *>{f.vek});
  EXPECT_TRUE(veks(f.left->get_children()).empty());
  EXPECT_EQ(f.vek->get_view()->GetSuperView(), f.right->get_view());
  // Still 30 although the new parent starts at 150: the region is not relative to the parent, so
  // the offset within the parent has to change for the vek to stay put.
  EXPECT_EQ(f.vek->region()->X(), 30);
  EXPECT_EQ(f.vek->region()->Y(), 40);
  EXPECT_EQ(f.vek->get_sensitive(), 1);

  EXPECT_STREQ(f.vek->get_slotname(), "number");
  // right takes the place of left between the vek and top, so level 1 still leads to the same
  // target.
  EXPECT_EQ(f.vek->state()->link_level, 1);
  EXPECT_EQ(f.vek->get_datalink_parent(), f.top);
  EXPECT_TRUE(feeds(f.vek, f.top));

  // The peel runs inside the paste: 2 asks for the paste, 3 asks for and then reports the peel,
  // and 2 reports the paste last. Both hooks can therefore refuse before anything has moved.
  EXPECT_EQ(hooks(f.vek), "b2 b3 a3 a2 ");
  EXPECT_EQ(f.vek->calls.front().argument, f.right);  // the new parent
  EXPECT_EQ(f.vek->calls.back().argument, f.left);    // the old parent
  EXPECT_TRUE(f.left->called('n', ZOOP_PEEL));
  EXPECT_TRUE(f.right->called('n', ZOOP_PASTE));
  EXPECT_EQ(Tools::count("Paste", f.vek), 1);
  // The connection was never touched, so no notice tells the tools of a change to it.
  EXPECT_EQ(Tools::count("Connect"), 0);
}

TEST(Paste, WithDisconnectOrOntoTheDeskTopTheVekIsNoLongerConnected) {
  // Covers the three remaining pairs of target and disconnect flag.
  for (bool toDesk : {false, true}) {
    for (char disconnect : {0, 1}) {
      if (!toDesk && !disconnect) continue;  // the case above
      Desk d;
      Family f(d);
      EXPECT_TRUE(TH::paste(f.vek, toDesk ? nullptr : f.right, disconnect));
      EXPECT_EQ(f.vek->get_parent(), toDesk ? nullptr : f.right);
      EXPECT_STREQ(f.vek->get_slotname(), "NOTCONNECT");
      EXPECT_EQ(f.vek->state()->link_level, 0);
      // The top vek's slot no longer lists it, so nothing reaches it.
      EXPECT_FALSE(f.listed()) << toDesk << int(disconnect);
      EXPECT_FALSE(feeds(f.vek, f.top));
      EXPECT_EQ(f.vek->region()->X(), 30);
      EXPECT_EQ(f.vek->region()->Y(), 40);
      // The notice comes only with a requested disconnect. A connection lost because the vek went
      // to the desk top is cut without one.
      EXPECT_EQ(Tools::count("Connect", f.vek), disconnect ? 1 : 0);
      EXPECT_EQ(Tools::count("Paste", f.vek), 1);
      // A vek that arrives on the desk top goes to the end of the stacking order.
      if (toDesk) EXPECT_EQ(d.stacking().back(), f.vek);
    }
  }
}

TEST(Paste, RefusalsLeaveTheTreeAsItWas) {
  Desk d;
  Family f(d);
  // Checks the old parent's list, the new parent's list and the slot's list, since a refusal
  // halfway could leave one of them changed; the label tells which refusal failed.
  auto unchanged = [&](const char *what) {
    EXPECT_EQ(f.vek->get_parent(), f.left) << what;
    EXPECT_EQ(veks(f.left->get_children()), std::vector<ZoSimpleVek *>{f.vek}) << what;
    EXPECT_EQ(f.right->get_children()->length(), 0u) << what;
    EXPECT_TRUE(f.listed()) << what;
    EXPECT_EQ(Tools::count("Paste"), 0) << what;
  };
  f.vek->refused = {ZOOP_PASTE};
  // The disconnect flag is set, so this also shows that the connection is not cut before the hook
  // has answered.
  EXPECT_FALSE(TH::paste(f.vek, f.right, 1));
  unchanged("paste hook");
  // Assigning replaces the whole set, so now only the peel is refused. The paste hook has already
  // agreed by then, and still nothing may have moved.
  f.vek->refused = {ZOOP_PEEL};
  EXPECT_FALSE(TH::paste(f.vek, f.right, 1));
  unchanged("peel hook");
  f.vek->refused.clear();

  // Below itself the tree would close into a ring.
  EXPECT_FALSE(TH::paste(f.left, f.vek, 0));
  // Not only the direct parent counts: top is two levels above the vek.
  EXPECT_FALSE(TH::paste(f.top, f.vek, 0));
  EXPECT_FALSE(TH::paste(f.vek, f.vek, 0));
  unchanged("ring");
  EXPECT_EQ(f.left->get_parent(), f.top);

  // The new parent is not asked.
  f.right->refusePaste = true;
  // The vek's own paste does ask the new parent and is turned down, which shows that the flag
  // works; the tool help's paste then succeeds with the flag still set.
  EXPECT_FALSE(f.vek->paste(f.right, 0, 0));
  EXPECT_TRUE(TH::paste(f.vek, f.right, 0));
  EXPECT_EQ(f.vek->get_parent(), f.right);
}

TEST(Peel, TakesTheVekOffItsParent) {
  Desk d;
  Family f(d);
  EXPECT_FALSE(TH::peel(nullptr, 0));
  // A vek without a parent counts as already peeled: success, with no hooks run.
  EXPECT_TRUE(TH::peel(f.top, 1));  // no parent
  EXPECT_TRUE(f.top->calls.empty());

  f.vek->refused = {ZOOP_PEEL};
  // As with paste, a refused peel must not have disconnected the vek, although the flag asks for
  // it.
  EXPECT_FALSE(TH::peel(f.vek, 1));
  EXPECT_EQ(f.vek->get_parent(), f.left);
  EXPECT_TRUE(f.listed());
  f.vek->refused.clear();

  f.vek->calls.clear();
  EXPECT_TRUE(TH::peel(f.vek, 0));
  EXPECT_EQ(f.vek->get_parent(), nullptr);
  EXPECT_EQ(f.left->get_children()->length(), 0u);
  EXPECT_EQ(hooks(f.vek), "b3 a3 ");
  EXPECT_TRUE(f.left->called('n', ZOOP_PEEL));
  // Without the disconnect flag the slot name stays even though the vek no longer has a parent, so
  // the caller has to paste it again or disconnect it.
  EXPECT_STREQ(f.vek->get_slotname(), "number");
  TH::paste(f.vek, f.left, 0);  // back, for the desk top to free it
}

TEST(Peel, ALinkCopyThatItsDisconnectDestroysIsNotPeeledAgain) {
  Desk d;
  Vek *a = d.vek(10, 10);
  Vek *b = d.vek(200, 10);
  ZoSimpleVek *link = TH::line_connect(a, b, "number");
  ASSERT_NE(link, nullptr);
  // A link copy exists only for its connection, so disconnecting destroys it. The peel then stops
  // and answers false, although the link is gone from its parent.
  EXPECT_FALSE(TH::peel(link, 1));
  EXPECT_EQ(b->get_children()->length(), 0u);
  EXPECT_EQ(b->get_datalink_children(N("number"))->length(), 0u);
  // Destruction only marks the vek until pending messages are processed, so its state can still be
  // read at this point.
  EXPECT_EQ(VekAccess::state(link)->destroyed, 1);
}

TEST(Connect, ToTheGrandparentAtLevelOne) {
  Desk d;
  Family f(d);
  ASSERT_TRUE(f.vek->disconnect());
  // The output is changed to count because the value's type has to match the slot's; the default
  // output fits number.
  f.vek->output(kCount);
  f.vek->calls.clear();
  Tools::events().clear();

  EXPECT_EQ(TH::connect(f.vek, f.top, N("count")), f.vek);
  EXPECT_STREQ(f.vek->get_slotname(), "count");
  EXPECT_EQ(f.vek->state()->link_level, 1);
  EXPECT_EQ(f.vek->get_datalink_parent(), f.top);
  EXPECT_EQ(veks(f.top->get_datalink_children(N("count"))), std::vector<ZoSimpleVek *>{f.vek});
  // Exactly two calls: the hook before gets the new slot name, the hook after gets the old one,
  // which is the marker for no connection since the vek was disconnected above.
  ASSERT_EQ(f.vek->calls.size(), 2u);
  EXPECT_EQ(f.vek->calls[0].kind, 'b');
  EXPECT_EQ(f.vek->calls[0].text, "count");
  EXPECT_EQ(f.vek->calls[1].kind, 'a');
  EXPECT_EQ(f.vek->calls[1].text, "NOTCONNECT");  // the old slot name
  EXPECT_TRUE(f.top->called('n', ZOOP_CONNECT));
  EXPECT_EQ(Tools::count("Connect", f.vek), 1);

  // To the parent: level 0.
  Vek *other = d.vek(40, 80, f.left);
  EXPECT_EQ(TH::connect(other, f.left, N("go")), other);
  // Nothing lies between the vek and its parent, so the level is 0.
  EXPECT_EQ(other->state()->link_level, 0);
  EXPECT_EQ(other->get_datalink_parent(), f.left);
}

TEST(Connect, RefusalsLeaveTheVekAsItWasAndShowNothing) {
  Desk d;
  Family f(d);
  Vek *stranger = d.vek(320, 220);
  // In each case one thing is wrong. The hook case, for example, names a proper parent and a
  // matching slot, so only the hook can turn it down.
  struct Case {
    const char *what;
    ZoSimpleVek *target;
    const char *slot;
    bool refuseHook;
  } cases[] = {
      {"not connected", f.left, "NOTCONNECT", false},
      {"not an ancestor", stranger, "number", false},
      {"itself", f.vek, "number", false},
      {"hook", f.left, "number", true},
      {"no such slot", f.left, "missing", false},
      {"other type", f.left, "text", false},
      {"no slot name", f.left, nullptr, false},
      {"no target", nullptr, "number", false},
  };
  for (const Case &c : cases) {
    // Clears the refusal of an earlier case, which would otherwise hide the reason under test.
    f.vek->refused.clear();
    if (c.refuseHook) f.vek->refused = {ZOOP_CONNECT};
    EXPECT_EQ(TH::connect(f.vek, c.target, N(c.slot)), nullptr) << c.what;
    // The vek starts out connected, so a connect that let go of the old slot before checking the
    // new one would fail here.
    EXPECT_STREQ(f.vek->get_slotname(), "number") << c.what;
    EXPECT_EQ(f.vek->state()->link_level, 1) << c.what;
    EXPECT_TRUE(f.listed()) << c.what;
    EXPECT_FALSE(f.vek->called('a', ZOOP_CONNECT)) << c.what;
  }
  EXPECT_EQ(TH::connect(nullptr, f.top, N("number")), nullptr);
  // Refusals are told by the null result alone, with no message to the user.
  EXPECT_EQ(d.notices.count, 0);
  EXPECT_EQ(Tools::count("Connect"), 0);
  f.vek->refused.clear();
  EXPECT_TRUE(feeds(f.vek, f.top));
}

TEST(LineConnect, ALinkCopyOnThePartnerCarriesTheValue) {
  Desk d;
  Vek *a = d.vek(10, 10);
  Vek *b = d.vek(200, 10);
  // Makes a second vek on a's model and connects that to b, so a can feed b without being below it
  // in the tree.
  ZoSimpleVek *link = TH::line_connect(a, b, "number");
  ASSERT_NE(link, nullptr);
  EXPECT_NE(link, a);
  EXPECT_EQ(TH::get_horizon_vek(link), a);
  EXPECT_EQ(link->get_model(), a->get_model());
  EXPECT_EQ(link->get_parent(), b);
  // The link takes part in the data flow but is not seen on its parent.
  EXPECT_FALSE(link->get_view()->IsVisible());
  EXPECT_EQ(link->get_real_view(), nullptr);
  EXPECT_STREQ(link->get_slotname(), "number");
  EXPECT_EQ(link->get_datalink_parent(), b);
  EXPECT_EQ(veks(b->get_datalink_children(N("number"))), std::vector<ZoSimpleVek *>{link});
  EXPECT_TRUE(feeds(a, b));
  // The notice names the vek the user connected, not the link copy made for it.
  EXPECT_EQ(Tools::count("Line", a), 1);
  EXPECT_EQ(Tools::count("Line", link), 0);
}

TEST(LineConnect, RefusedEndsMakeNoLinkCopy) {
  struct Case {
    const char *what;
    // These replace only the class name that the test veks report; the objects stay the same type,
    // so the refusal comes from the name.
    const char *vekClass, *partnerClass;
    std::uint32_t partnerProtection;
    const char *slot;
  } cases[] = {
      {"anchor partner", "ZoTestVek", "ZoAnchorVek", 0, "number"},
      {"system anchor partner", "ZoTestVek", "ZoSysAnchorVek", 0, "number"},
      {"anchor vek", "ZoAnchorVek", "ZoTestVek", 0, "number"},
      {"icon vek", "ZoIconVek", "ZoTestVek", 0, "number"},
      {"dynamic-load partner", "ZoTestVek", "ZoDynamicLoadVek", 0, "number"},
      {"partner protected", "ZoTestVek", "ZoTestVek", 128, "number"},
      {"no such slot", "ZoTestVek", "ZoTestVek", 0, "missing"},
      {"other type", "ZoTestVek", "ZoTestVek", 0, "text"},
      {"no slot name", "ZoTestVek", "ZoTestVek", 0, nullptr},
  };
  for (const Case &c : cases) {
    Desk d;
    Vek *a = d.vek(10, 10);
    Vek *b = d.vek(200, 10);
    a->cls = c.vekClass;
    b->cls = c.partnerClass;
    b->set_protection(std::int32_t(c.partnerProtection));
    const auto before = d.stacking().size();
    EXPECT_EQ(TH::line_connect(a, b, c.slot), nullptr) << c.what;
    EXPECT_EQ(b->get_children()->length(), 0u) << c.what;
    // A link copy made first and refused later could be left on the desk top, where the partner's
    // empty child list would not show it.
    EXPECT_EQ(d.stacking().size(), before) << c.what;
    EXPECT_EQ(Tools::count("Line"), 0) << c.what;
    EXPECT_EQ(d.notices.count, 0) << c.what;
    // The real names are put back before the desk top frees the veks at the end of the round.
    a->cls = b->cls = "ZoTestVek";
  }
  Desk d;
  Vek *a = d.vek(10, 10);
  Vek *bare = d.vek(200, 10);
  ZoSimpleModel *former = bare->get_model();
  // Setting a model leaves the former one to the caller, so the test takes the vek off its
  // dependents and deletes it.
  bare->set_model(new ZoSimpleModel);  // no slots
  former->get_dependents()->remove(bare);
  delete former;
  // A line from a vek to itself is refused, and so is one where either end has no slots or is
  // null.
  EXPECT_EQ(TH::line_connect(a, a, "number"), nullptr);
  EXPECT_EQ(TH::line_connect(a, bare, "number"), nullptr);
  EXPECT_EQ(TH::line_connect(bare, a, "number"), nullptr);
  EXPECT_EQ(TH::line_connect(nullptr, a, "number"), nullptr);
  EXPECT_EQ(TH::line_connect(a, nullptr, "number"), nullptr);
}

TEST(PasteOrder, TheNewVekTakesTheOldOnesPlaceAmongItsSiblings) {
  // Tries both directions of the move. The list starts as n, a, old, b or as a, old, b, n and must
  // end the same; taking n out shifts the position of old only in the first case.
  for (bool newFirst : {false, true}) {
    Desk d;
    Vek *p = d.vek(0, 0, nullptr, 300, 200);
    Vek *n = newFirst ? d.vek(5, 5, p) : nullptr;
    Vek *a = d.vek(10, 10, p);
    Vek *old = d.vek(20, 20, p);
    Vek *b = d.vek(30, 30, p);
    if (!n) n = d.vek(40, 40, p);
    EXPECT_TRUE(TH::change_pastelist_after(n, old));
    // The new vek lands directly before the old one in the list, which means just behind it on the
    // screen.
    EXPECT_EQ(veks(p->get_children()), (std::vector<ZoSimpleVek *>{a, n, old, b})) << newFirst;
    // The views stand in the same order, from the front.
    NxViewList *views = p->get_view()->GetSubViews();
    ASSERT_EQ(views->Length(), 4u);
    // The views run opposite to the child list: the last child is in front, so a, n, old, b is
    // seen here as b, old, n, a.
    EXPECT_EQ(views->ViewAt(0), b->get_view());
    EXPECT_EQ(views->ViewAt(1), old->get_view());
    EXPECT_EQ(views->ViewAt(2), n->get_view());
    EXPECT_EQ(views->ViewAt(3), a->get_view());
  }
}

TEST(PasteOrder, OnTheDeskTopAndMismatches) {
  Desk d;
  Vek *x = d.vek(0, 0);
  Vek *old = d.vek(10, 10);
  Vek *y = d.vek(20, 20);
  Vek *n = d.vek(30, 30);
  EXPECT_EQ(d.stacking(), (std::vector<ZoSimpleVek *>{x, old, y, n}));
  // Veks without a parent are ordered among those on the desk top by the same rule: n moves from
  // the end to just before old.
  EXPECT_TRUE(TH::change_pastelist_after(n, old));
  EXPECT_EQ(d.stacking(), (std::vector<ZoSimpleVek *>{x, n, old, y}));

  Vek *child = d.vek(5, 5, x);
  // One is on x and the other on the desk top, so they share no order.
  EXPECT_FALSE(TH::change_pastelist_after(child, old));  // other parents
  EXPECT_FALSE(TH::change_pastelist_after(nullptr, old));
  EXPECT_FALSE(TH::change_pastelist_after(n, nullptr));
  EXPECT_EQ(d.stacking(), (std::vector<ZoSimpleVek *>{x, n, old, y}));
}

TEST(ConnectOrder, TheNewVekTakesTheOldOnesPlaceInTheSlot) {
  Desk d;
  Vek *p = d.vek(0, 0, nullptr, 300, 200);
  Vek *c1 = d.vek(10, 10, p);
  Vek *old = d.vek(20, 20, p);
  Vek *c3 = d.vek(30, 30, p);
  Vek *n = d.vek(40, 40, p);
  Vek *loose = d.vek(50, 50, p);
  for (Vek *v : {c1, old, c3, n}) ASSERT_TRUE(v->connect(p, N("number")));
  ZoVekList *slot = p->get_datalink_children(N("number"));
  // Each connect puts the vek at the front of the slot's list, so the order is the reverse of the
  // connecting order.
  ASSERT_EQ(veks(slot), (std::vector<ZoSimpleVek *>{n, c3, old, c1}));

  // n moves back past c3 to stand directly before old; the next call moves it forward again, so
  // both directions are covered.
  EXPECT_TRUE(TH::change_connectlist_after(n, old));
  EXPECT_EQ(veks(slot), (std::vector<ZoSimpleVek *>{c3, n, old, c1}));
  EXPECT_TRUE(TH::change_connectlist_after(n, c3));
  EXPECT_EQ(veks(slot), (std::vector<ZoSimpleVek *>{n, c3, old, c1}));

  // Unconnected new vek: nothing to order.
  EXPECT_TRUE(TH::change_connectlist_after(loose, old));
  // The other way round fails: an unconnected old vek has no place that could be taken.
  EXPECT_FALSE(TH::change_connectlist_after(old, loose));
  ASSERT_TRUE(c1->disconnect());
  // c1 keeps its parent and changes only its slot, so the refusal below is due to the slot alone.
  ASSERT_TRUE(c1->connect(p, N("go")));
  EXPECT_FALSE(TH::change_connectlist_after(n, c1));  // other slot
  EXPECT_FALSE(TH::change_connectlist_after(nullptr, old));
  EXPECT_FALSE(TH::change_connectlist_after(n, nullptr));
  EXPECT_EQ(veks(slot), (std::vector<ZoSimpleVek *>{n, c3, old}));
}

}  // namespace
