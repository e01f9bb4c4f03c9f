// Veks on a real platform window: created, pasted, peeled, dragged with real
// mouse input, destroyed, and drawn into the window's backing image.
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoVekView.h"
#include "platform/qt/windowwidget.h"
#include "tests/kernel/model/support.h"
#include "tests/kernel/propagation/support.h"
#include "tests/support/mouse_drag.h"
#include "tests/support/test_util.h"
#include "tests/wrapper/event_support.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxRectangle.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using zotest::VekAccess;

constexpr COLORREF kRed = pf::rgb(220, 0, 0);
constexpr COLORREF kBlue = pf::rgb(0, 0, 220);
constexpr COLORREF kWhite = pf::rgb(255, 255, 255);

// A vek with a test model whose hooks can refuse chosen operations.
class Vek : public ZoSimpleVek {
 public:
  std::set<int> refuse;
  std::vector<int> seen;  // codes of the post hooks
  std::vector<std::pair<ZoSimpleVek *, int>> notified;
  char pre_userhooks(ZOOPERATIONTYPE code, void *) override { return refuse.count(code) ? 0 : 1; }

 protected:
  ZoSimpleModel *default_model() override { return new zotest::TestModel; }
  char post_userhooks(ZOOPERATIONTYPE code, void *) override {
    seen.push_back(code);
    return 1;
  }
  void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) override {
    notified.emplace_back(child, code);
    ZoSimpleVek::operation_notification(child, code);
  }
};

class Veks : public ::testing::Test {
 protected:
  zotest::DeskFixture fx;
  pf::WindowWidget *widget = nullptr;
  std::vector<Vek *> made;

  void SetUp() override {
    widget = pf::widgetOf(fx.window);
    fx.desk->AllRedraw();
  }
  void TearDown() override {
    // Children first, so that no view outlives the vek that shows it.
    std::set<ZoSimpleModel *> models;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      models.insert((*it)->get_model());
      delete *it;
    }
    for (ZoSimpleModel *m : models) delete m;
    pf::processPendingMessages();
  }

  Vek *make(int x, int y, unsigned w, unsigned h, COLORREF color) {
    auto *v = new Vek;
    NxRectangle area(x, y, w, h);
    EXPECT_EQ(v->create(nullptr, &area, 1, NXBORDER_SOLID), 1);
    NxColor c(pf::red(color), pf::green(color), pf::blue(color));
    v->set_background(&c);
    v->show();
    made.push_back(v);
    return v;
  }

  COLORREF at(int x, int y) {
    QImage *img = pf::backingImage(fx.window);
    const QRgb c = img->pixel(x, y);
    return pf::rgb(unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c)));
  }

  // Press, move in steps and release button 1, as a user drags.
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) { zotest::mouseDrag(widget, from, to, mods); }

  static NxPoint where(ZoSimpleVek *v) {
    NxRectangle *r = v->get_view()->GetRegion();
    return NxPoint(r->X(), r->Y());
  }
};

TEST_F(Veks, CreateGivesModelControllerAndAViewOnTheDesk) {
  Vek *v = make(20, 30, 100, 60, kRed);
  ASSERT_NE(v->get_model(), nullptr);
  ASSERT_NE(v->get_view(), nullptr);
  EXPECT_EQ(v->get_view()->GetSuperView(), fx.desk);
  EXPECT_EQ(v->get_view()->GetVek(), v);
  EXPECT_NE(v->get_own_name(), nullptr);  // the catalogue's default label
  EXPECT_EQ(v->get_model()->get_slotsize(), 5u);

  Vek blank;
  EXPECT_EQ(blank.create(nullptr, nullptr, 1, NXBORDER_SOLID), 0);
  EXPECT_EQ(blank.get_model(), nullptr);
  EXPECT_EQ(blank.get_view(), nullptr);
  // A vek without a view is inert.
  EXPECT_EQ(blank.paste(v, 0, 0), 0);
  EXPECT_EQ(blank.move(1, 1, 0), 0);
  EXPECT_EQ(blank.select(1), 0);

  char label[] = "first";
  v->set_own_name(label);
  // The system tool box's label is refused, and the call still succeeds.
  char system[] = "\x83\x56\x83\x58\x83\x65\x83\x80\x83\x63\x81\x5b\x83\x8b\x83\x7b\x83\x62\x83\x4e\x83\x58\x82\x75\x82\x52";
  EXPECT_EQ(v->set_own_name(system), 1);
  EXPECT_STREQ(v->get_own_name(), "first");
}

TEST_F(Veks, ChildIsDrawnInsideItsParent) {
  Vek *parent = make(40, 40, 200, 150, kRed);
  Vek *child = make(0, 0, 50, 40, kBlue);
  ASSERT_EQ(child->paste(parent, 20, 30), 1);
  child->show();
  pf::processPendingMessages();
  EXPECT_EQ(child->get_view()->GetSuperView(), parent->get_view());
  EXPECT_EQ(at(40 + 20 + 25, 40 + 30 + 20), kBlue);
  EXPECT_EQ(at(40 + 150, 40 + 100), kRed);
  EXPECT_EQ(at(10, 10), kWhite);
  // The old place of the child on the desk shows nothing of it.
  EXPECT_EQ(at(25, 20), kWhite);

  // Moving the parent carries the child's view along.
  ASSERT_EQ(parent->move(300, 200, 0), 1);
  pf::processPendingMessages();
  EXPECT_EQ(at(300 + 20 + 25, 200 + 30 + 20), kBlue);
  EXPECT_EQ(at(40 + 20 + 25, 40 + 30 + 20), kWhite);

  child->hide();
  pf::processPendingMessages();
  EXPECT_EQ(at(300 + 20 + 25, 200 + 30 + 20), kRed);
}

TEST_F(Veks, DragMovesTheVekAndItsView) {
  Vek *v = make(50, 50, 100, 80, kBlue);
  drag(QPoint(80, 80), QPoint(180, 150));
  EXPECT_EQ(where(v).X(), 150);
  EXPECT_EQ(where(v).Y(), 120);
  EXPECT_EQ(v->get_position().X(), 150);
  EXPECT_EQ(v->get_parent(), nullptr);
  EXPECT_EQ(v->get_controller()->get_operation(), ZO_OPE_NONE);
  EXPECT_EQ(IsVekDragging(), 0);
  EXPECT_EQ(at(200, 160), kBlue);
  EXPECT_EQ(at(60, 60), kWhite);
  EXPECT_NE(std::find(v->seen.begin(), v->seen.end(), ZOOP_MOVE), v->seen.end());

  // Within three pixels nothing moves.
  drag(QPoint(200, 160), QPoint(203, 157));
  EXPECT_EQ(where(v).X(), 150);
  EXPECT_EQ(where(v).Y(), 120);

  // A move-protected vek stays where it is.
  v->set_protection(1);
  drag(QPoint(200, 160), QPoint(300, 300));
  EXPECT_EQ(where(v).X(), 150);
  EXPECT_EQ(v->get_controller()->get_operation(), ZO_OPE_NONE);
}

TEST_F(Veks, DropPastesOntoTheVekUnderneath) {
  Vek *target = make(300, 50, 250, 250, kRed);
  Vek *moved = make(40, 40, 60, 60, kBlue);
  // The drop asks for the connection; Not Connect keeps the paste.
  zoprop::dialog() = zoprop::DialogScript{};
  zoprop::dialog().notConnect = 1;
  drag(QPoint(50, 50), QPoint(360, 110));
  EXPECT_EQ(zoprop::dialog().calls, 1);
  ASSERT_EQ(moved->get_parent(), target);
  EXPECT_EQ(target->get_children()->index(moved), 0);
  EXPECT_EQ(moved->get_view()->GetSuperView(), target->get_view());
  EXPECT_EQ(where(moved).X(), 350);
  EXPECT_EQ(where(moved).Y(), 100);
  EXPECT_EQ(moved->get_position().X(), 50);
  EXPECT_STREQ(moved->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(at(380, 130), kBlue);
  ASSERT_FALSE(target->notified.empty());
  EXPECT_EQ(target->notified.back().second, ZOOP_PASTE);

  // Dragged out again onto the empty desk: back to a root vek.
  drag(QPoint(360, 110), QPoint(100, 400));
  EXPECT_EQ(moved->get_parent(), nullptr);
  EXPECT_EQ(target->get_children()->length(), 0u);
  EXPECT_EQ(moved->get_view()->GetSuperView(), fx.desk);
  EXPECT_EQ(where(moved).X(), 90);

  // A target protected against pastes takes nothing.
  target->set_protection(0x200);
  drag(QPoint(100, 400), QPoint(360, 110));
  EXPECT_EQ(moved->get_parent(), nullptr);
  EXPECT_EQ(where(moved).X(), 350);
}

TEST_F(Veks, RefusingHooksLeaveEverythingUnchanged) {
  Vek *target = make(300, 50, 250, 250, kRed);
  Vek *moved = make(40, 40, 60, 60, kBlue);
  moved->refuse.insert(ZOOP_PASTE);
  drag(QPoint(50, 50), QPoint(360, 110));
  EXPECT_EQ(moved->get_parent(), nullptr);
  EXPECT_EQ(where(moved).X(), 40);
  EXPECT_EQ(target->get_children()->length(), 0u);
  EXPECT_EQ(moved->paste(target, 5, 5), 0);
  EXPECT_EQ(moved->get_view()->GetSuperView(), fx.desk);

  moved->refuse = {ZOOP_MOVE};
  drag(QPoint(50, 50), QPoint(150, 150));
  EXPECT_EQ(where(moved).X(), 40);
  EXPECT_EQ(at(55, 55), kBlue);

  // Peel refused: a paste elsewhere leaves the vek on its parent.
  moved->refuse.clear();
  ASSERT_EQ(moved->paste(target, 10, 10), 1);
  moved->refuse = {ZOOP_PEEL};
  EXPECT_EQ(moved->paste(nullptr, 0, 0), 0);
  EXPECT_EQ(moved->get_parent(), target);
  EXPECT_EQ(moved->get_view()->GetSuperView(), target->get_view());

  // Destroy refused: nothing hidden, nothing posted.
  moved->refuse = {ZOOP_DESTROY};
  fx.desk->commands.clear();
  moved->destroy();
  pf::processPendingMessages();
  EXPECT_TRUE(moved->get_view()->IsVisible());
  EXPECT_EQ(moved->get_parent(), target);
  EXPECT_TRUE(fx.desk->commands.empty());

  moved->refuse = {ZOOP_SELECT};
  EXPECT_EQ(moved->select(1), 0);
  EXPECT_EQ(moved->isSelected(), 0);
}

TEST_F(Veks, ClickSelectsAndHandleDragResizes) {
  Vek *v = make(100, 100, 120, 80, kBlue);
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(150, 140));
  pf::processPendingMessages();
  EXPECT_EQ(v->isSelected(), 1);
  // The bottom-right handle of the selected vek resizes it.
  drag(QPoint(217, 177), QPoint(257, 197));
  EXPECT_EQ(v->get_view()->GetRegion()->Width(), 157u);
  EXPECT_EQ(v->get_view()->GetRegion()->Height(), 97u);
  EXPECT_EQ(where(v).X(), 100);
  // A plain click on the selected vek keeps it selected; with control it
  // is deselected.
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(150, 140));
  pf::processPendingMessages();
  EXPECT_EQ(v->isSelected(), 1);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 140));
  pf::processPendingMessages();
  EXPECT_EQ(v->isSelected(), 0);
  // Never below 10 x 10.
  ASSERT_EQ(v->select(1), 1);
  drag(QPoint(254, 194), QPoint(0, 0));
  EXPECT_EQ(v->get_view()->GetRegion()->Width(), 10u);
  EXPECT_EQ(v->get_view()->GetRegion()->Height(), 10u);
}

TEST_F(Veks, PeelCutsEveryConnectionAcrossTheCut) {
  Vek *a = make(10, 10, 400, 400, kRed);
  Vek *b = make(0, 0, 300, 300, kBlue);
  Vek *broken = make(0, 0, 20, 20, kRed);
  Vek *d = make(0, 0, 20, 20, kRed);
  Vek *e = make(0, 0, 20, 20, kRed);
  ASSERT_EQ(b->paste(a, 10, 10), 1);
  ASSERT_EQ(broken->paste(b, 10, 10), 1);
  ASSERT_EQ(d->paste(b, 50, 10), 1);
  ASSERT_EQ(e->paste(b, 90, 10), 1);
  auto *am = static_cast<zotest::TestModel *>(a->get_model());
  // broken claims a partner five levels up, which does not exist; d and e
  // are connected to a's slot, one level above their parent.
  VekAccess::state(broken)->link_level = 5;
  char slot[] = "number";
  broken->set_slotname(slot);
  for (Vek *v : {d, e}) {
    ASSERT_EQ(am->connect_vek(v, slot), 1);
    VekAccess::state(v)->link_level = 1;
  }
  // A child connected to its own parent keeps its connection.
  auto *bm = static_cast<zotest::TestModel *>(b->get_model());
  Vek *kept = make(0, 0, 10, 10, kRed);
  ASSERT_EQ(kept->paste(b, 150, 10), 1);
  ASSERT_EQ(bm->connect_vek(kept, slot), 1);

  ASSERT_EQ(b->peel(), 1);
  EXPECT_EQ(b->get_parent(), nullptr);
  for (Vek *v : {broken, d, e}) {
    EXPECT_STREQ(v->get_slotname(), "NOTCONNECT");
    EXPECT_EQ(VekAccess::state(v)->link_level, 0);
  }
  EXPECT_STREQ(kept->get_slotname(), "number");

  // a's slot no longer reaches them: a new value changes nothing below.
  double before = static_cast<zotest::TestModel *>(e->get_model())->number;
  double value = 42;
  am->set_value(slot, &value);
  EXPECT_EQ(static_cast<zotest::TestModel *>(e->get_model())->number, before);
  value = 7;
  bm->set_value(slot, &value);
  EXPECT_EQ(static_cast<zotest::TestModel *>(kept->get_model())->number, 7);
}

TEST_F(Veks, DestroyHidesAtOnceAndPostsTheLateDeletion) {
  Vek *parent = make(20, 20, 300, 300, kRed);
  Vek *child = make(0, 0, 60, 60, kBlue);
  Vek *grandchild = make(0, 0, 20, 20, kRed);
  ASSERT_EQ(child->paste(parent, 20, 20), 1);
  ASSERT_EQ(grandchild->paste(child, 5, 5), 1);
  pf::processPendingMessages();
  ASSERT_EQ(at(90, 90), kBlue);
  fx.desk->commands.clear();

  child->destroy();
  EXPECT_EQ(at(90, 90), kRed);  // hidden at once
  EXPECT_EQ(child->get_parent(), nullptr);
  EXPECT_EQ(parent->get_children()->length(), 0u);
  EXPECT_EQ(child->get_children()->length(), 0u);
  EXPECT_EQ(child->get_view()->GetSuperView(), nullptr);
  EXPECT_EQ(IsVekDestroying(), 0);
  EXPECT_TRUE(std::find(child->seen.begin(), child->seen.end(), ZOOP_DESTROY) == child->seen.end());
  EXPECT_TRUE(zotest::waitUntil([&] {
    pf::processPendingMessages();
    return std::count(fx.desk->commands.begin(), fx.desk->commands.end(), 2u) == 1;
  }));

  // A second destroy stops early and posts nothing.
  fx.desk->commands.clear();
  child->destroy();
  QTest::qWait(20);
  pf::processPendingMessages();
  EXPECT_TRUE(fx.desk->commands.empty());
}

TEST_F(Veks, PasteDepthIsLimited) {
  std::vector<Vek *> chain{make(0, 0, 600, 400, kRed)};
  for (int i = 1; i < 35; ++i) {
    chain.push_back(make(0, 0, 30, 30, kRed));
    ASSERT_EQ(chain[i]->paste(chain[i - 1], 0, 0), 1) << i;
  }
  Vek *leaf = make(0, 0, 5, 5, kBlue);
  EXPECT_EQ(chain.back()->check_paste_depth(leaf), 1);  // 35 + 0 < 36
  ASSERT_EQ(leaf->paste(chain.back(), 0, 0), 1);
  Vek *extra = make(0, 0, 5, 5, kBlue);
  EXPECT_EQ(extra->paste(leaf, 0, 0), 0);  // 36 + 0
  EXPECT_EQ(extra->paste(extra, 0, 0), 0);
}

TEST_F(Veks, RaiseBringsTheChainToTheFrontAndHideAsDeletedKeepsTheVek) {
  Vek *a = make(0, 0, 300, 300, kRed);
  Vek *b = make(0, 0, 100, 100, kBlue);
  Vek *c = make(0, 0, 50, 50, kRed);
  Vek *cover = make(0, 0, 300, 300, kBlue);
  ASSERT_EQ(b->paste(a, 10, 10), 1);
  ASSERT_EQ(c->paste(a, 150, 150), 1);
  Vek *deep = make(0, 0, 20, 20, kRed);
  ASSERT_EQ(deep->paste(b, 5, 5), 1);
  deep->raise();
  EXPECT_EQ(a->get_children()->tail(), b);
  EXPECT_EQ(fx.desk->GetSubViews()->ViewAt(0), a->get_view());
  (void)cover;

  b->delete_hide();
  EXPECT_EQ(b->isDeleteHide(), 1);
  EXPECT_EQ(deep->isDeleteHide(), 1);
  EXPECT_EQ(b->get_parent(), a);  // kept in the tree for undo
  EXPECT_FALSE(b->get_view()->IsVisible());
  b->reset_delete_hide_flag();
  b->undo_show();
  EXPECT_EQ(b->isDeleteHide(), 0);
  EXPECT_TRUE(b->get_view()->IsVisible());

  // A delete that may not be undone destroys at once.
  b->protect_protection() |= 0x1000;
  b->delete_hide();
  EXPECT_EQ(b->get_parent(), nullptr);
  EXPECT_EQ(b->get_view()->GetSuperView(), nullptr);
}

TEST_F(Veks, NotificationsClimbToTheRoot) {
  Vek *a = make(0, 0, 300, 300, kRed);
  Vek *b = make(0, 0, 200, 200, kBlue);
  Vek *c = make(0, 0, 50, 50, kRed);
  ASSERT_EQ(b->paste(a, 10, 10), 1);
  ASSERT_EQ(c->paste(b, 10, 10), 1);
  a->notified.clear();
  ASSERT_EQ(c->move(20, 20, 0), 1);
  ASSERT_EQ(a->notified.size(), 1u);
  EXPECT_EQ(a->notified[0].first, c);
  EXPECT_EQ(a->notified[0].second, ZOOP_MOVE);
}

}  // namespace
