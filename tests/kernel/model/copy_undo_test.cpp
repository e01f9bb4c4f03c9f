// Copying vek trees, groups, limits of drags and the undo buffer, on a desk
// top on a shown window, with real mouse input where a user would act.
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/services/ZoSave.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "tests/kernel/model/support.h"
#include "tests/kernel/propagation/support.h"
#include "tests/kernel/services/kernel_support.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/desk_window.h"
#include "tests/support/mouse_drag.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using zotest::TestModel;
using zotest::VekAccess;

char *N(const char *s) { return const_cast<char *>(s); }

constexpr COLORREF kRed = pf::rgb(220, 0, 0);
constexpr COLORREF kBlue = pf::rgb(0, 0, 220);
constexpr COLORREF kWhite = pf::rgb(255, 255, 255);

// A model class copies its own values, as every model class does.
class Model : public TestModel {
 public:
  ZoSimpleModel *copy() override {
    auto *m = new Model;
    m->number = number;
    SetNewString(&m->text, text);
    return m;
  }
};

// A vek class gives a new instance of itself and its own model; the copy,
// its links and the undo are the kernel's.
class Box : public ZoSimpleVek {
 public:
  Model *m() const { return static_cast<Model *>(get_model()); }
  void output(std::int32_t i) { VekAccess::state(this)->output_index = i; }
  ZoSimpleVekImpl *state() { return VekAccess::state(this); }

 protected:
  ZoSimpleVek *basic_copy() override { return new Box; }
  ZoSimpleModel *default_model() override { return new Model; }
};

struct Desk : zotest::KernelFixture {
  ZoDeskTop *desk;
  HWND window;
  pf::WindowWidget *widget;

  explicit Desk(const char *language = "enu") : zotest::KernelFixture(language) {
    char title[] = "desk";
    desk = new ZoDeskTop(nullptr, title, 0);
    window = zotest::openDeskWindow("desk", 600, 400);
    widget = pf::widgetOf(window);
    desk->AllRedraw();
  }
  ~Desk() {
    OpMode() = -1;
    zotest::closeDesk(desk);
  }

  // A shown vek at desk-top coordinates, on the parent when given.
  Box *box(int x, int y, unsigned w, unsigned h, COLORREF color, Box *parent = nullptr) {
    auto *v = new Box;
    NxRectangle area(x, y, w, h);
    EXPECT_EQ(v->create(nullptr, &area, 1, NXBORDER_SOLID), 1);
    NxColor c(pf::red(color), pf::green(color), pf::blue(color));
    v->set_background(&c);
    v->show();
    if (parent) {
      NxRectangle *p = parent->get_view()->GetRegion();
      EXPECT_EQ(v->paste(parent, x - p->X(), y - p->Y()), 1);
    }
    v->set_slotname(N("NOTCONNECT"));
    pf::processPendingMessages();
    return v;
  }

  UndoBuffer *undo() { return desk->get_vekmanager()->getUndoBuffer(); }
  // The top-level vek that the copy command made of the original.
  ZoSimpleVek *copyOf(ZoSimpleVek *original) {
    ZoSimpleVek *copy = nullptr;
    for (unsigned i = 0; i < desk->GetSubViews()->Length(); ++i)
      if (auto *v = static_cast<ZoVekView *>(desk->GetSubViews()->ViewAt(int(i)))->GetVek(); v != original) copy = v;
    return copy;
  }
  // The copy follows the pointer, put inside it, until the user moves it
  // so that the copy's corner is at (x, y), and clicks.
  void placeCopy(ZoSimpleVek *copy, int x, int y) {
    NxPoint grab = copy->get_grab_position();
    const QPoint to(x + grab.X(), y + grab.Y());
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    pf::processPendingMessages();
  }
  void drag(QPoint from, QPoint to) { zotest::mouseDrag(widget, from, to); }
  COLORREF at(int x, int y) {
    const QRgb c = pf::backingImage(window)->pixel(x, y);
    return pf::rgb(unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c)));
  }
};

struct Rect {
  int x, y;
  unsigned w, h;
  bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

Rect regionOf(ZoSimpleVek *v) {
  NxRectangle *r = v->get_view()->GetRegion();
  return Rect{r->X(), r->Y(), r->Width(), r->Height()};
}

bool sameRect(const Rect &a, const Rect &b) { return a == b; }

char connectTo(Box *child, ZoSimpleVek *partner, const char *slot) { return child->connect(partner, N(slot)); }

double value(ZoSimpleVek *v) { return static_cast<Model *>(v->get_model())->number; }

void setNumber(Box *v, double n) { v->m()->set_value(N("number"), &n); }

TEST(Copy, TheCopiedSubtreeIsConnectedInsideItselfAndKeepsValuesAndGeometry) {
  Desk d;
  Box *outer = d.box(10, 10, 400, 300, kRed);
  Box *root = d.box(30, 30, 300, 200, kBlue, outer);
  Box *inner = d.box(50, 50, 60, 40, kRed, root);
  Box *across = d.box(150, 50, 60, 40, kRed, root);
  inner->output(0);
  across->output(0);
  ASSERT_EQ(connectTo(inner, root, "number"), 1);
  ASSERT_EQ(connectTo(across, outer, "number"), 1);  // above the root of the copy
  setNumber(root, 5);
  char *words = NewString("hello");
  root->m()->set_value(N("text"), &words);
  FreeString(&words);

  ZoSimpleVek *copy = root->copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_parent(), nullptr);
  EXPECT_EQ(copy->get_view()->GetSuperView(), d.desk);
  EXPECT_EQ(copy->get_view()->Shown(), 0);
  EXPECT_TRUE(sameRect(regionOf(copy), regionOf(root)));
  EXPECT_NE(copy->get_model(), root->get_model());
  EXPECT_EQ(value(copy), 5);
  EXPECT_STREQ(static_cast<Model *>(copy->get_model())->text, "hello");
  EXPECT_STREQ(copy->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(d.desk->CurrentMode() & 0x10, 0);

  ASSERT_EQ(copy->get_children()->length(), 2u);
  auto *innerCopy = static_cast<Box *>(copy->get_children()->at(0));
  auto *acrossCopy = static_cast<Box *>(copy->get_children()->at(1));
  EXPECT_TRUE(sameRect(regionOf(innerCopy), regionOf(inner)));
  EXPECT_EQ(innerCopy->get_datalink_parent(), copy);
  EXPECT_STREQ(innerCopy->get_slotname(), "number");
  EXPECT_STREQ(acrossCopy->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(acrossCopy->get_datalink_parent(), nullptr);
  // The original connections are as they were.
  EXPECT_EQ(inner->get_datalink_parent(), root);
  EXPECT_EQ(across->get_datalink_parent(), outer);

  // Values flow inside the copy only.
  setNumber(innerCopy, 42);
  EXPECT_EQ(value(copy), 42);
  EXPECT_EQ(value(root), 5);
  setNumber(inner, 7);
  EXPECT_EQ(value(root), 7);
  EXPECT_EQ(value(copy), 42);

  // Indexes are reset: a second copy is the same again.
  ZoSimpleVek *again = root->copy();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->get_children()->length(), 2u);
  EXPECT_EQ(VekAccess::state(root)->copy_index, -1);
}

TEST(Copy, ASharedCopyDrawsEveryChangeOfTheSharedModel) {
  Desk d;
  Box *root = d.box(20, 20, 200, 150, kBlue);
  Box *child = d.box(40, 40, 50, 30, kRed, root);
  child->output(0);
  ASSERT_EQ(connectTo(child, root, "number"), 1);
  ZoSimpleVek *shared = root->shared_copy();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->get_model(), root->get_model());
  EXPECT_EQ(root->get_model()->get_dependents()->length(), 2u);
  ASSERT_EQ(shared->get_children()->length(), 1u);
  auto *childCopy = static_cast<Box *>(shared->get_children()->at(0));
  EXPECT_NE(childCopy->get_model(), child->get_model());  // children get copies

  // A value set through the copy's child shows in the original.
  setNumber(childCopy, 9);
  EXPECT_EQ(value(root), 9);
  EXPECT_EQ(value(shared), 9);

  // Dropping one of the two keeps the model for the other.
  shared->destroy();
  pf::processPendingMessages();
  EXPECT_EQ(root->get_model()->get_dependents()->length(), 1u);
  setNumber(child, 3);
  EXPECT_EQ(value(root), 3);
}

TEST(Copy, MenuCopyIsPlacedByTheNextClick) {
  Desk d;
  Box *root = d.box(20, 20, 100, 80, kBlue);
  ASSERT_EQ(root->call_menu_action(33), 1);
  ASSERT_EQ(d.desk->GetSubViews()->Length(), 2u);
  ZoSimpleVek *copy = d.copyOf(root);
  ASSERT_NE(copy, nullptr);
  d.placeCopy(copy, 300, 200);
  EXPECT_EQ(copy->get_view()->GetRegion()->X(), 300);
  EXPECT_EQ(copy->get_view()->GetRegion()->Y(), 200);
  EXPECT_EQ(d.at(330, 230), kBlue);
  EXPECT_EQ(d.at(50, 50), kBlue);
  EXPECT_FALSE(d.undo()->UndoP());  // placing the copy is not undoable
}

// The copy of a vek with a child shows the child where it is dropped.
TEST(Copy, AMenuCopyPlacedShowsItsChildren) {
  Desk d;
  Box *root = d.box(20, 20, 100, 80, kBlue);
  d.box(30, 30, 30, 30, kRed, root);
  ASSERT_EQ(d.at(45, 45), kRed);
  ASSERT_EQ(root->call_menu_action(33), 1);
  ZoSimpleVek *copy = d.copyOf(root);
  ASSERT_NE(copy, nullptr);
  d.placeCopy(copy, 300, 200);
  ASSERT_EQ(copy->get_view()->GetRegion()->X(), 300);
  EXPECT_EQ(d.at(360, 260), kBlue);
  EXPECT_EQ(d.at(325, 225), kRed);
}

TEST(Group, DepthsAndTheGroupScalingWithItsRoot) {
  Desk d;
  Box *root = d.box(0, 0, 200, 200, kBlue);
  Box *mid = d.box(100, 100, 100, 100, kRed, root);
  Box *leaf = d.box(150, 150, 20, 20, kBlue, mid);
  mid->group();
  EXPECT_EQ(leaf->get_groupDepth(), 1);
  root->group();
  EXPECT_EQ(mid->get_groupDepth(), 1);
  EXPECT_EQ(leaf->get_groupDepth(), 2);
  // A member ungroups from the root, one level.
  leaf->ungroup();
  EXPECT_EQ(mid->get_groupDepth(), 0);
  EXPECT_EQ(leaf->get_groupDepth(), 1);
  root->group();

  // Resizing the group scales its members.
  ASSERT_EQ(root->resize(100, 100), 1);
  EXPECT_TRUE(sameRect(regionOf(mid), Rect{50, 50, 50, 50}));
  EXPECT_TRUE(sameRect(regionOf(leaf), Rect{75, 75, 10, 10}));

  // A press on a member moves the whole group.
  pf::processPendingMessages();
  d.drag(QPoint(80, 80), QPoint(280, 180));
  EXPECT_EQ(root->get_view()->GetRegion()->X(), 200);
  EXPECT_EQ(root->get_view()->GetRegion()->Y(), 100);
  EXPECT_EQ(mid->get_parent(), root);
  EXPECT_EQ(d.at(260, 160), kRed);

  // Ungrouped, the children keep their places.
  root->ungroup();
  root->ungroup();
  ASSERT_EQ(root->resize(200, 200), 1);
  EXPECT_EQ(mid->get_view()->GetRegion()->Width(), 50u);
}

TEST(Geometry, DragsOfAVekKeptInsideItsParent) {
  Desk d;
  Box *parent = d.box(50, 50, 300, 200, kBlue);
  Box *child = d.box(100, 100, 60, 40, kRed, parent);
  child->set_protection(1024);
  // Dragged far beyond the right and bottom edges: held one pixel inside.
  d.drag(QPoint(110, 110), QPoint(580, 380));
  EXPECT_EQ(child->get_parent(), parent);
  EXPECT_TRUE(sameRect(regionOf(child), Rect{350 - 60 - 1, 250 - 40 - 1, 60, 40}));
  EXPECT_EQ(d.at(300, 220), kRed);

  // The parent cannot be made smaller than what such children need.
  ASSERT_EQ(parent->select(1), 1);
  pf::processPendingMessages();
  // Its top-left handle pulled far right and down stops at the child.
  d.drag(QPoint(54, 54), QPoint(340, 240));
  EXPECT_TRUE(sameRect(regionOf(parent), Rect{350 - 62, 250 - 42, 62, 42}));
  EXPECT_EQ(child->get_parent(), parent);

  // Move protection refuses the drag and nothing changes.
  child->set_protection(1024 | 1);
  const Rect before = regionOf(child);
  d.drag(QPoint(300, 220), QPoint(200, 150));
  EXPECT_TRUE(sameRect(regionOf(child), before));
  EXPECT_EQ(d.at(300, 220), kRed);
}

TEST(Undo, FiveOperationsUndoneAndRedoneToTheSameTree) {
  Desk d;
  Box *target = d.box(300, 50, 250, 250, kBlue);
  Box *a = d.box(20, 20, 60, 40, kRed);
  Box *b = d.box(20, 150, 60, 40, kRed);
  a->output(0);
  struct State {
    ZoSimpleVek *parent;
    Rect rect;
    std::string slot;
  };
  auto state = [](ZoSimpleVek *v) {
    return State{v->get_parent(), regionOf(v), v->get_slotname() ? v->get_slotname() : ""};
  };
  auto same = [](const State &x, const State &y) {
    return x.parent == y.parent && sameRect(x.rect, y.rect) && x.slot == y.slot;
  };
  std::vector<std::pair<State, State>> history;  // (a, b) before each operation
  auto snap = [&] { history.emplace_back(state(a), state(b)); };

  snap();
  d.drag(QPoint(30, 30), QPoint(130, 60));  // 1: move a
  snap();
  // 2: dropped onto the target and connected to its slot in the dialog.
  zoprop::dialog() = zoprop::DialogScript{};
  zoprop::dialog().ok = 1;
  zoprop::dialog().partner = target;
  zoprop::dialog().slot = "number";
  d.drag(QPoint(130, 60), QPoint(350, 100));
  ASSERT_EQ(a->get_parent(), target);
  ASSERT_EQ(a->get_datalink_parent(), target);
  snap();
  ASSERT_EQ(b->select(1), 1);
  pf::processPendingMessages();
  d.drag(QPoint(78, 188), QPoint(100, 220));  // 3: resize b by its handle
  snap();
  d.drag(QPoint(40, 160), QPoint(140, 300));  // 4: move b
  snap();
  b->deselect();
  d.drag(QPoint(130, 300), QPoint(220, 340));  // 5: move b again
  snap();
  ASSERT_EQ(history.size(), 6u);
  ASSERT_FALSE(same(history[4].second, history[5].second));

  for (int i = 5; i > 0; --i) {
    ASSERT_TRUE(d.undo()->UndoP()) << i;
    d.undo()->Undo();
    EXPECT_TRUE(same(state(a), history[i - 1].first)) << "undo to " << i - 1;
    EXPECT_TRUE(same(state(b), history[i - 1].second)) << "undo to " << i - 1;
  }
  EXPECT_FALSE(d.undo()->UndoP());
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(d.undo()->RedoP()) << i;
    d.undo()->Redo();
    EXPECT_TRUE(same(state(a), history[i].first)) << "redo to " << i;
    EXPECT_TRUE(same(state(b), history[i].second)) << "redo to " << i;
  }
  EXPECT_FALSE(d.undo()->RedoP());
  // Redone onto the target, a is connected again and its values flow.
  setNumber(a, 11);
  EXPECT_EQ(value(target), 11);

  // Undo, then a new operation: redo is gone.
  d.undo()->Undo();
  d.undo()->SetUndoBuffer(ZO_UNDO_MOVE, a);
  EXPECT_FALSE(d.undo()->RedoP());
}

TEST(Undo, TheOldestOfSixRecordsIsDroppedAndADeletedVekIsThenDestroyed) {
  Desk d;
  std::vector<Box *> veks;
  for (int i = 0; i < 6; ++i) veks.push_back(d.box(20 + 60 * i, 20, 50, 50, kRed));
  for (int i = 0; i < 5; ++i) veks[i]->delete_hide();
  EXPECT_EQ(VekAccess::state(veks[0])->destroyed, 0);
  EXPECT_EQ(veks[0]->isDeleteHide(), 1);
  veks[5]->delete_hide();
  EXPECT_EQ(VekAccess::state(veks[0])->destroyed, 1);
  EXPECT_EQ(VekAccess::state(veks[1])->destroyed, 0);
  int undone = 0;
  while (d.undo()->UndoP()) {
    d.undo()->Undo();
    ++undone;
  }
  EXPECT_EQ(undone, 5);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(veks[i]->isDeleteHide(), 0) << i;
  pf::processPendingMessages();
  EXPECT_EQ(d.at(20 + 60 * 5 + 25, 45), kRed);
  EXPECT_EQ(d.at(45, 45), kWhite);
}

TEST(Undo, ADeletedVekComesBackWithItsConnectionsAndIsDestroyedWhenPurged) {
  Desk d;
  Box *parent = d.box(20, 20, 300, 200, kBlue);
  Box *child = d.box(40, 40, 100, 80, kRed, parent);
  Box *leaf = d.box(60, 60, 30, 20, kBlue, child);
  child->output(0);
  leaf->output(0);
  ASSERT_EQ(connectTo(child, parent, "number"), 1);
  ASSERT_EQ(connectTo(leaf, child, "number"), 1);
  child->delete_hide();
  pf::processPendingMessages();
  EXPECT_EQ(d.at(100, 100), kBlue);
  EXPECT_EQ(child->isDeleteHide(), 1);
  setNumber(leaf, 4);
  EXPECT_EQ(value(child), 0);  // a deleted vek takes no values

  d.undo()->Undo();
  pf::processPendingMessages();
  EXPECT_EQ(child->isDeleteHide(), 0);
  EXPECT_EQ(d.at(100, 100), kRed);
  setNumber(leaf, 6);
  EXPECT_EQ(value(parent), 6);

  d.undo()->Redo();
  EXPECT_EQ(child->isDeleteHide(), 1);
  d.undo()->RealDeleteVek();
  EXPECT_EQ(VekAccess::state(child)->destroyed, 1);
  EXPECT_EQ(VekAccess::state(leaf)->destroyed, 1);
  EXPECT_FALSE(d.undo()->UndoP());
  pf::processPendingMessages();
  EXPECT_EQ(parent->get_children()->length(), 0u);
}

TEST(Undo, DestroyingAParentOfARecordKeepsItAsADeskTopPosition) {
  Desk d;
  Box *parent = d.box(100, 100, 200, 200, kBlue);
  Box *child = d.box(120, 130, 40, 30, kRed, parent);
  d.undo()->SetUndoBuffer(ZO_UNDO_MOVE, child);
  child->paste(nullptr, 0, 0);
  d.undo()->SetUndoBuffer(ZO_UNDO_DELETE, parent);
  parent->destroy();
  pf::processPendingMessages();
  // The delete record went with its vek; the move record stays.
  ASSERT_TRUE(d.undo()->UndoP());
  d.undo()->Undo();
  EXPECT_EQ(child->get_parent(), nullptr);
  EXPECT_EQ(child->get_view()->GetRegion()->X(), 120);
  EXPECT_EQ(child->get_view()->GetRegion()->Y(), 130);
  EXPECT_FALSE(d.undo()->UndoP());
}

}  // namespace

namespace {

TEST(Iconify, TheIconStandsInForTheVekAndAClickOpensItAgain) {
  Desk d;
  Box *v = d.box(50, 50, 100, 80, kBlue);
  v->set_protection(16 | 1);
  ASSERT_EQ(v->call_menu_action(61), 1);
  ZoIconVek *icon = v->get_icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->get_vek(), v);
  EXPECT_EQ(v->isIconified(), 1);
  EXPECT_TRUE(sameRect(regionOf(icon), Rect{50, 50, 35, 35}));
  EXPECT_EQ(icon->get_protection() & (16 | 1), 16u);  // delete protection goes with it
  pf::processPendingMessages();
  EXPECT_EQ(d.at(120, 110), kWhite);
  // The default class icon: a white sheet in a black frame.
  EXPECT_EQ(d.at(54, 60), pf::rgb(0, 0, 0));
  EXPECT_EQ(d.at(60, 60), kWhite);

  QTest::mouseClick(d.widget, Qt::LeftButton, {}, QPoint(60, 60));
  pf::processPendingMessages();
  EXPECT_EQ(v->isIconified(), 0);
  EXPECT_TRUE(sameRect(regionOf(v), Rect{50, 50, 100, 80}));
  EXPECT_EQ(d.at(120, 110), kBlue);

  // Undone, the open iconifies again with the same icon; undone once more,
  // the iconify opens the vek.
  d.undo()->Undo();
  EXPECT_EQ(v->isIconified(), 1);
  EXPECT_EQ(v->get_icon(), icon);
  d.undo()->Undo();
  EXPECT_EQ(v->isIconified(), 0);
  pf::processPendingMessages();
  EXPECT_EQ(d.at(120, 110), kBlue);
  d.undo()->Redo();
  EXPECT_EQ(v->isIconified(), 1);

  // An icon is not iconified.
  const std::size_t before = d.notices.texts.size();
  icon->iconify();
  EXPECT_EQ(d.notices.texts.size(), before + 1);
}

}  // namespace

namespace {

const std::string kJapaneseText = "\x82\xa0\x82\xa2";  // あい in Shift-JIS

bool anyDark(Desk &d, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const COLORREF c = d.at(x, y);
      if (pf::red(c) < 100 && pf::green(c) < 100 && pf::blue(c) < 100) return true;
    }
  return false;
}

void typeInto(Desk &d, ZoInkeyVek *t, const char *latin) {
  // Selected with the control key held (a plain press is the editor's).
  QTest::mouseClick(d.widget, Qt::LeftButton, Qt::ControlModifier, QPoint(60, 60));
  QMouseEvent move(QEvent::MouseMove, QPoint(62, 62), d.widget->mapToGlobal(QPoint(62, 62)), Qt::NoButton,
                   Qt::NoButton, {});
  QApplication::sendEvent(d.widget, &move);
  pf::processPendingMessages();
  ASSERT_EQ(t->isSelected(), 1);
  QTest::keyClicks(d.widget, latin);
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("\xe3\x81\x82\xe3\x81\x84"));
  QApplication::sendEvent(d.widget, &composed);
  pf::processPendingMessages();
}

ZoInkeyVek *textVek(Desk &d) {
  auto *t = new ZoInkeyVek;
  NxRectangle area(50, 50, 200, 30);
  EXPECT_EQ(t->create(nullptr, &area, 1, NXBORDER_SOLID), 1);
  t->init_vek(20, 0, 0, 0, 0, nullptr);
  NxColor white(255, 255, 255);
  t->set_background(&white);
  t->show();
  pf::processPendingMessages();
  (void)d;
  return t;
}

TEST(TextVek, TypedLatinAndJapaneseTextIsHeldAndDrawn) {
  Desk d("jpn");
  ZoInkeyVek *t = textVek(d);
  EXPECT_FALSE(anyDark(d, 52, 52, 248, 78));
  typeInto(d, t, "Hi");
  EXPECT_EQ(std::string(t->get_string()), "Hi" + kJapaneseText);
  EXPECT_EQ(t->get_cursor(), 6);
  EXPECT_TRUE(anyDark(d, 52, 52, 248, 78));
  // Backspace takes the whole last character.
  QTest::keyClick(d.widget, Qt::Key_Backspace);
  pf::processPendingMessages();
  EXPECT_EQ(std::string(t->get_string()), "Hi\x82\xa0");
}

TEST(TextVek, SavedFieldsRoundTripAndDefaultsWriteOnlyTheEnd) {
  Desk d("jpn");
  ZoInkeyVek *t = textVek(d);
  auto written = [](ZoInkeyVek *v) {
    ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
    EXPECT_TRUE(out.Open());
    EXPECT_TRUE(v->Save(&out));
    EXPECT_TRUE(out.Close());
    std::uint32_t size = 0;
    const char *bytes = out.GetMemoryFile(&size);
    return std::string(bytes ? bytes : "", size);
  };
  const std::string bare = written(t);
  char *text = NewString(("ab" + kJapaneseText).c_str());
  t->set_string(text);
  FreeString(&text);
  NxColor red(200, 0, 0);
  t->set_foreground(&red);
  t->set_underline(1);
  const std::string full = written(t);
  EXPECT_LT(bare.size(), full.size());

  auto *back = new ZoInkeyVek;
  NxRectangle area(50, 100, 200, 30);
  ASSERT_EQ(back->create(nullptr, &area, 1, NXBORDER_SOLID), 1);
  ZoSave in(const_cast<char *>(full.data()), ULONG(full.size()), ZO_NATIVE_READ);
  ASSERT_TRUE(in.Open());
  ASSERT_TRUE(back->Load(&in));
  EXPECT_EQ(std::string(back->get_string()), "ab" + kJapaneseText);
  EXPECT_EQ(back->get_max_length(), 20);
  EXPECT_EQ(back->get_cursor(), 6);
  unsigned short r = 0, g = 0, b = 0;
  ASSERT_TRUE(back->get_foreground()->GetRGB(&r, &g, &b));
  EXPECT_EQ(r, 200);
  EXPECT_EQ(written(back), full);

  // An empty vek with default settings writes only the end marker; a bare
  // record read back leaves an empty text.
  auto *empty = new ZoInkeyVek;
  NxRectangle area2(50, 150, 200, 30);
  ASSERT_EQ(empty->create(nullptr, &area2, 1, NXBORDER_SOLID), 1);
  ZoSave end(nullptr, 0, ZO_NATIVE_WRITE);
  ASSERT_TRUE(end.Open());
  ASSERT_TRUE(end.ClassEndWrite(-5));
  ASSERT_TRUE(end.Close());
  std::uint32_t endSize = 0;
  const char *endBytes = end.GetMemoryFile(&endSize);
  EXPECT_EQ(written(empty), std::string(endBytes, endSize));
}

}  // namespace
