// Insertion and replacement: the data flow of the tree survives the change,
// and what could not be carried over is named.
#include "tests/dialogs/authoring/toolhelp/support.h"

#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"

#include <QImage>

#include <sstream>

namespace {
using namespace zoguide;
using TH = ZoToolHelp;

// Splits a report at its newlines into a set, so tests compare which entries occur without fixing
// their order. A line reported twice counts once.
std::set<std::string> lines(const std::string &text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.insert(line);
  return out;
}

// The kernel's text vek, on the desk top.
ZoInkeyVek *textVek(int x, int y, const char *text) {
  auto *v = new ZoInkeyVek;
  NxRectangle area(x, y, 60, 20);
  EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
  v->init_vek(32, 0, 0, 0, 0, N(text));
  v->show();
  return v;
}

// Only veks still in the tree: the destroyed ones are gone with the events.
void settle() { pf::processPendingMessages(); }

TEST(Insert, AKernelVekBetweenAVekAndItsParentKeepsTheValuesFlowing) {
  Desk d;
  Vek *top = d.vek(0, 0, nullptr, 300, 200);
  Vek *mid = d.vek(20, 20, top, 200, 150);
  Vek *leaf = d.vek(40, 50, mid);
  ASSERT_TRUE(mid->connect(top, N("number")));
  // Across mid, so the leaf starts at link level 1.
  ASSERT_TRUE(leaf->connect(top, N("number")));  // to its grandparent
  ZoInkeyVek *text = textVek(250, 250, "between");

  // The old content shows that a call with nothing to report empties the string instead of leaving
  // it alone.
  std::string notCarried = "stale";
  // The 1 puts text above the leaf, as its new parent; a 0 puts the new vek below, as the next
  // test does. The area is not relative to mid: it uses the same coordinates as the regions, in
  // which mid starts at 20, 20.
  EXPECT_EQ(TH::insert(leaf, text, 1, 30, 40, 100, 60, &notCarried), 1);
  EXPECT_EQ(notCarried, "");
  EXPECT_EQ(text->get_parent(), mid);
  EXPECT_EQ(leaf->get_parent(), text);
  EXPECT_STREQ(text->get_slotname(), "NOTCONNECT");
  // The level counts the veks skipped between a vek and the one it feeds. The leaf had only mid in
  // between, and text is now the second; had the level stayed 1, it would lead to mid instead of
  // top.
  EXPECT_EQ(leaf->state()->link_level, 2);
  EXPECT_EQ(leaf->get_datalink_parent(), top);
  EXPECT_EQ(mid->state()->link_level, 0);
  EXPECT_TRUE(feeds(leaf, top));
  EXPECT_TRUE(feeds(mid, top));
  // The text vek where it was put, the leaf where it was on the screen.
  EXPECT_EQ(text->get_view()->GetRegion()->X(), 30);
  EXPECT_EQ(text->get_view()->GetRegion()->Width(), 100u);
  EXPECT_EQ(leaf->region()->X(), 40);
  // A ratio is the offset from the parent, or the size, divided by the parent's size. Here text at
  // x 30 lies in mid at x 20 with width 200, giving 10/200; vertically 40 - 20 over 150 gives
  // 20/150.
  EXPECT_FLOAT_EQ(TH::get_x_ratio(text), 10.0f / 200);
  EXPECT_FLOAT_EQ(TH::get_w_ratio(text), 100.0f / 200);
  EXPECT_FLOAT_EQ(TH::get_y_ratio(text), 20.0f / 150);
  // The leaf's ratios are now taken against text, not mid: 40 - 30 over a width of 100.
  EXPECT_FLOAT_EQ(TH::get_x_ratio(leaf), 10.0f / 100);
  EXPECT_FLOAT_EQ(TH::get_h_ratio(leaf), 30.0f / 60);
  EXPECT_EQ(Tools::count("Group", text), 1);
}

TEST(Insert, AsAChildTheNewVekTakesTheRealChildrenAndLeavesLinkCopies) {
  Desk d;
  Vek *top = d.vek(0, 0, nullptr, 300, 200);
  Vek *a = d.vek(10, 10, top);
  Vek *b = d.vek(60, 10, top);
  Vek *other = d.vek(320, 10);
  ASSERT_TRUE(a->connect(top, N("number")));
  // Different depths on the two children, so the depth expected of the new vek, 1, is the smaller
  // of them and not one they share.
  TH::set_group_depth(a, 2);
  TH::set_group_depth(b, 1);
  // This leaves a third child on top: a link copy that carries the value of other. It has to stay
  // a direct child when the real children move down.
  ZoSimpleVek *link = TH::line_connect(other, top, "number");
  ASSERT_NE(link, nullptr);
  auto *plain = new ZoSimpleVek;
  NxRectangle area(0, 0, 10, 10);
  ASSERT_TRUE(plain->create(nullptr, &area, 1, NXBORDER_SOLID));

  // With 0 the new vek goes between top and its present children.
  EXPECT_EQ(TH::insert(top, plain, 0, 5, 5, 150, 100), 1);
  EXPECT_EQ(plain->get_parent(), top);
  // The children keep their order under the new parent.
  EXPECT_EQ(veks(plain->get_children()), (std::vector<ZoSimpleVek *>{a, b}));
  EXPECT_EQ(link->get_parent(), top);
  // a fed its parent at level 0; plain now stands between them, so the same target is one level
  // further up.
  EXPECT_EQ(a->state()->link_level, 1);
  EXPECT_TRUE(feeds(a, top));
  EXPECT_TRUE(feeds(other, top));
  EXPECT_EQ(TH::get_group_depth(plain), 1);
}

TEST(Insert, OnTheDeskTopAndAboveAnAncestor) {
  Desk d;
  Vek *top = d.vek(50, 50, nullptr, 100, 80);
  ZoInkeyVek *text = textVek(0, 0, "frame");
  // top has no parent, so text takes its place as a vek on the desk top and top moves onto it.
  EXPECT_EQ(TH::insert(top, text, 1, 40, 40, 200, 150), 1);
  EXPECT_EQ(text->get_parent(), nullptr);
  EXPECT_EQ(top->get_parent(), text);
  // Without a parent there is nothing to measure against, and all four ratios are 0.
  for (float r : {TH::get_x_ratio(text), TH::get_y_ratio(text), TH::get_w_ratio(text), TH::get_h_ratio(text)})
    EXPECT_EQ(r, 0.0f);
  // top at x 50 on text at x 40 with width 200.
  EXPECT_FLOAT_EQ(TH::get_x_ratio(top), 10.0f / 200);

  // The new vek is the leaf's grandparent: the vek below it leaves it first.
  Vek *root = d.vek(0, 200, nullptr, 300, 90);
  Vek *mid = d.vek(10, 210, root, 200, 70);
  Vek *leaf = d.vek(20, 220, mid);
  // Pasting root on mid while mid still hangs on root would close a ring. So mid goes to the desk
  // top first, and root, mid, leaf becomes mid, root, leaf.
  EXPECT_EQ(TH::insert(leaf, root, 1, 5, 205, 100, 60), 1);
  EXPECT_EQ(mid->get_parent(), nullptr);
  EXPECT_EQ(root->get_parent(), mid);
  EXPECT_EQ(leaf->get_parent(), root);
}

TEST(Insert, ARefusedPasteIsReportedAndCutsWhatNoLongerReachesItsVek) {
  Desk d;
  Vek *top = d.vek(0, 0, nullptr, 300, 200);
  Vek *leaf = d.vek(40, 50, top);
  ASSERT_TRUE(leaf->connect(top, N("number")));
  // The report names veks by class and own name, so the expected lines below rest on these names.
  top->set_own_name(N("sum"));
  leaf->set_own_name(N("part"));
  Vek *stubborn = d.vek(250, 250);
  stubborn->set_own_name(N("box"));
  // Makes the paste hook of the new vek refuse, which blocks only its own move onto top, not the
  // leaf's move onto it.
  stubborn->refused.insert(ZOOP_PASTE);

  std::string notCarried;
  // A 0 means that something was not carried over, not that nothing happened: the steps that could
  // run have run.
  EXPECT_EQ(TH::insert(leaf, stubborn, 1, 30, 40, 100, 60, &notCarried), 0);
  EXPECT_EQ(lines(notCarried), (std::set<std::string>{
                                   "ZoTestVek \"box\" not pasted on ZoTestVek \"sum\"",
                                   "connection of ZoTestVek \"part\" to slot \"number\" of ZoTestVek \"sum\"",
                               }));
  // The rest ran: the leaf is on the new vek, which stayed on the desk top.
  EXPECT_EQ(stubborn->get_parent(), nullptr);
  // With stubborn left on the desk top, top is no longer an ancestor of the leaf, so the
  // connection cannot be kept at any level and is cut on both sides: the leaf's slot name and
  // top's list.
  EXPECT_EQ(leaf->get_parent(), stubborn);
  EXPECT_STREQ(leaf->get_slotname(), "NOTCONNECT");
  EXPECT_TRUE(veks(top->get_datalink_children(N("number"))).empty());
  // The string still holds the two lines from above; a call refused for its null vek must empty it
  // as well.
  EXPECT_FALSE(TH::insert(nullptr, stubborn, 1, 0, 0, 1, 1, &notCarried));
  EXPECT_EQ(notCarried, "");
}

// A parent, the vek to replace connected to it, and two children connected
// to the vek's number and text slots.
struct Replaced {
  Vek *parent, *old, *one, *two;
  explicit Replaced(Desk &d) {
    parent = d.vek(0, 0, nullptr, 300, 200);
    old = d.vek(20, 30, parent, 150, 120);
    one = d.vek(30, 40, old);
    two = d.vek(80, 40, old);
    // The vek's output has to match the type of the slot it connects to, so two needs a text
    // output before it can connect to the text slot below.
    two->output(kText);
    EXPECT_TRUE(old->connect(parent, N("number")));
    EXPECT_TRUE(one->connect(old, N("number")));
    EXPECT_TRUE(two->connect(old, N("text")));
    parent->set_own_name(N("sum"));
    old->set_own_name(N("total"));
    one->set_own_name(N("one"));
    two->set_own_name(N("two"));
    // Values that differ from one another, so a value that lands in the wrong slot shows.
    old->m()->number = 5;
    SetNewString(&old->m()->text, N("abc"));
    old->m()->count = 7;
  }
  // Processes the pending messages first, because until then the destroyed vek may still be among
  // the children. It then expects the parent to have exactly one child and gives null for none or
  // several, so callers check the result before using it.
  ZoSimpleVek *replacement() {
    settle();
    auto children = veks(parent->get_children());
    return children.size() == 1 ? children[0] : nullptr;
  }
};

TEST(Replace, TheNewVekHoldsTheOldValuesInItsPlaceWithItsChildrenOnTheSameSlots) {
  Desk d;
  Replaced r(d);
  Vek *tpl = d.vek(250, 250);
  std::string notCarried = "stale";
  // The template is copied, not moved into the tree: the result must be another vek with a model
  // of its own.
  EXPECT_EQ(TH::replace(r.old, tpl, nullptr, 0, &notCarried), 1);
  EXPECT_EQ(notCarried, "");
  auto *n = static_cast<Vek *>(r.replacement());
  ASSERT_NE(n, nullptr);
  ASSERT_NE(n, tpl);
  EXPECT_NE(n->get_model(), tpl->get_model());
  EXPECT_EQ(n->m()->number, 5);
  EXPECT_STREQ(n->m()->text, "abc");
  EXPECT_EQ(n->m()->count, 7);
  EXPECT_STREQ(n->get_own_name(), "total");
  EXPECT_EQ(n->region()->X(), 20);
  EXPECT_EQ(n->region()->Width(), 150u);
  // The children are the same objects as before, moved over in their old order, not copies.
  EXPECT_EQ(veks(n->get_children()), (std::vector<ZoSimpleVek *>{r.one, r.two}));
  EXPECT_EQ(r.one->get_datalink_parent(), n);
  EXPECT_STREQ(r.two->get_slotname(), "text");
  EXPECT_EQ(veks(n->get_datalink_children(N("text"))), std::vector<ZoSimpleVek *>{r.two});
  EXPECT_TRUE(feeds(r.one, n));
  EXPECT_TRUE(feeds(n, r.parent));
  // Only the new vek is in the parent's slot; an entry for the old one would point to a destroyed
  // vek.
  EXPECT_EQ(veks(r.parent->get_datalink_children(N("number"))), std::vector<ZoSimpleVek *>{n});
  EXPECT_EQ(tpl->get_parent(), nullptr);  // the template stays the caller's
}

TEST(Replace, WhatTheNewTypesDoNotFitIsNamedAndTheRestIsDone) {
  Desk d;
  Replaced r(d);
  ZoInkeyVek *tpl = textVek(250, 250, "label");
  std::string notCarried;
  EXPECT_EQ(TH::replace(r.old, tpl, nullptr, 0, &notCarried), 0);
  // The text vek's model has none of the named slots, so the output, the values and the
  // connections on both sides are each listed. The go slot has no line of its own.
  EXPECT_EQ(lines(notCarried), (std::set<std::string>{
                                   "output slot \"number\" of ZoTestVek \"total\"",
                                   "value of slot \"number\"",
                                   "value of slot \"text\"",
                                   "value of slot \"count\"",
                                   "value of slot \"thing\"",
                                   "connection of ZoTestVek \"total\" to slot \"number\" of ZoTestVek \"sum\"",
                                   "connection of ZoTestVek \"one\" to slot \"number\" of ZoTestVek \"total\"",
                                   "connection of ZoTestVek \"two\" to slot \"text\" of ZoTestVek \"total\"",
                               }));
  auto *n = dynamic_cast<ZoInkeyVek *>(r.replacement());
  ASSERT_NE(n, nullptr);
  // No value came over, so the copy still shows the template's text; the own name belongs to the
  // vek, not to a slot, and is carried over.
  EXPECT_STREQ(n->get_string(), "label");
  EXPECT_STREQ(n->get_own_name(), "total");
  EXPECT_EQ(veks(n->get_children()), (std::vector<ZoSimpleVek *>{r.one, r.two}));
  // The children move to the new vek even though their connections are lost, and must be left with
  // no trace of the old target.
  for (Vek *child : {r.one, r.two}) {
    EXPECT_STREQ(child->get_slotname(), "NOTCONNECT");
    EXPECT_EQ(child->get_datalink_parent(), nullptr);
  }
  EXPECT_TRUE(veks(r.parent->get_datalink_children(N("number"))).empty());
}

TEST(Replace, ThroughTheNameDictionary) {
  Desk d;
  Replaced r(d);
  Vek *tpl = d.vek(250, 250);
  ZoDictionary names;
  // The keys are slot names of the old model, the values slot names of the new one.
  names.atPut(N("number"), N("count"));  // a number does not fit an int
  names.atPut(N("text"), 5);             // not a name: the same name
  names.atPut(N("count"), N("nosuch"));  // no such slot: the same name
  THSlotTable *table = TH::make_slottable(r.old->get_model(), tpl->get_model(), &names);
  std::vector<std::pair<std::string, std::string>> entries;
  for (THSlotTable *e = table; e; e = e->get_next()) entries.emplace_back(e->get_name(), e->get_mapped_name());
  // The table pairs names without comparing types, so number stays mapped to count. Slots the
  // dictionary does not mention map to themselves, while text and count, whose entries cannot be
  // used, are left out; the replacement below still carries them under their own names.
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                         {"number", "count"}, {"go", "go"}, {"thing", "thing"}}));
  // The table is a linked list that belongs to the caller and is freed as a whole.
  EXPECT_TRUE(TH::delete_slottable(table));

  std::string notCarried;
  EXPECT_EQ(TH::replace(r.old, tpl, &names, 1, &notCarried), 0);
  EXPECT_EQ(lines(notCarried).count("value of slot \"number\""), 1u);
  auto *n = static_cast<Vek *>(r.replacement());
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->m()->text, "abc");
  // The 7 is the old count, carried under its own name. The number 5 was meant for count but does
  // not fit it, and it does not fall back to the number slot, which stays at 0.
  EXPECT_EQ(n->m()->count, 7);
  EXPECT_EQ(n->m()->number, 0);
}

TEST(Replace, SharedCopiesAndTheLineBetweenThemAreRebuilt) {
  Desk d;
  Vek *a = d.vek(10, 10, nullptr, 60, 40);
  a->set_own_name(N("first"));
  auto *b = static_cast<Vek *>(TH::sharedcopy_vek(a));
  ASSERT_NE(b, nullptr);
  b->move(200, 100, 0);
  b->set_own_name(N("second"));
  // Puts a link copy of a on b, so the line runs between two veks that are both about to be
  // replaced.
  ASSERT_NE(TH::line_connect(a, b, "number"), nullptr);
  a->m()->number = 3;
  Vek *tpl = d.vek(250, 250);

  std::string notCarried;
  // Only a is named, but b shares its model, so both are replaced, each in its own place.
  EXPECT_EQ(TH::replace(a, tpl, nullptr, 0, &notCarried), 1);
  EXPECT_EQ(notCarried, "");
  settle();
  std::vector<Vek *> made;
  // Leaves out the template and what shares its model. The old veks are gone after settling, so
  // just the two new ones remain.
  for (ZoSimpleVek *v : d.stacking())
    if (v != tpl && v->get_model() != tpl->get_model()) made.push_back(static_cast<Vek *>(v));
  ASSERT_EQ(made.size(), 2u);
  // The two are told apart by own name, so the test does not depend on their stacking order; a
  // nonzero comparison means equal here.
  Vek *first = CompareStringA(made[0]->get_own_name(), "first") ? made[0] : made[1];
  Vek *second = first == made[0] ? made[1] : made[0];
  EXPECT_STREQ(second->get_own_name(), "second");
  EXPECT_EQ(first->get_model(), second->get_model());
  EXPECT_EQ(first->m()->number, 3);
  EXPECT_EQ(second->region()->X(), 200);
  EXPECT_EQ(first->region()->X(), 10);
  // The rebuilt line is again a link copy that sits on the second vek and stands for the first.
  auto lines = veks(second->get_datalink_children(N("number")));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->get_horizon_vek(), first);
  EXPECT_EQ(lines[0]->get_parent(), second);
}

TEST(Replace, AnIconifiedVekIsReplacedByAnIconifiedOne) {
  Desk d;
  Vek *a = d.vek(10, 10, nullptr, 60, 40);
  a->iconify();
  ZoIconVek *oldIcon = a->get_icon();
  ASSERT_NE(oldIcon, nullptr);
  // Text, position, picture and display mode are all changed from what a new icon starts with, so
  // each must be carried over.
  oldIcon->set_string(N("mine"));
  oldIcon->move(150, 120, 0);
  // Its picture shown in place of the class icon.
  zotest::TempDir dir;
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(dir.file("red.bmp")), "BMP"));
  // The icon is given the path in system form, and the same string is compared at the end.
  const std::string picture = pf::toSystemPath(dir.file("red.bmp"));
  ASSERT_TRUE(oldIcon->set_image(picture.c_str()));
  oldIcon->set_display_mode(2);
  Vek *tpl = d.vek(250, 250);
  std::string notCarried;
  EXPECT_EQ(TH::replace(a, tpl, nullptr, 0, &notCarried), 1);
  EXPECT_EQ(notCarried, "");
  settle();
  std::vector<ZoIconVek *> icons;
  // The iconified vek is reached through its icon, so the search collects icons from the desk top.
  for (ZoSimpleVek *v : d.stacking())
    if (auto *i = dynamic_cast<ZoIconVek *>(v)) icons.push_back(i);
  ASSERT_EQ(icons.size(), 1u);  // the old one went with its vek
  ZoIconVek *icon = icons[0];
  EXPECT_NE(icon, oldIcon);
  ASSERT_NE(icon->get_vek(), nullptr);
  // The icon must lead to the replacement, which has a model of its own, not to the template.
  EXPECT_NE(icon->get_vek()->get_model(), tpl->get_model());
  EXPECT_TRUE(icon->get_vek()->isIconified());
  EXPECT_STREQ(icon->get_string(), "mine");
  EXPECT_EQ(icon->get_view()->GetRegion()->X(), 150);
  ASSERT_NE(icon->get_picture_name(), nullptr);
  EXPECT_EQ(std::string(icon->get_picture_name()), picture);
  EXPECT_EQ(icon->get_display_mode(), 2);
}

TEST(Replace, VeksOfOneModelOrNoneChangeNothing) {
  Desk d;
  Vek *a = d.vek(10, 10);
  ZoSimpleVek *b = TH::sharedcopy_vek(a);
  std::string notCarried = "stale";
  // Both veks already show the same model, so there is nothing to replace; the report is emptied
  // all the same.
  EXPECT_EQ(TH::replace(a, b, nullptr, 0, &notCarried), 0);
  EXPECT_EQ(notCarried, "");
  EXPECT_EQ(TH::replace(nullptr, b, nullptr, 0), 0);
  EXPECT_EQ(TH::replace(a, nullptr, nullptr, 0), 0);
  settle();
  // No copy was made and neither vek was destroyed, even after the pending messages ran.
  EXPECT_EQ(d.stacking().size(), 2u);
  EXPECT_EQ(TH::find_vek(a, nullptr, nullptr), nullptr);
}

}  // namespace
