// A user's road through the running desktop, by mouse and keys only: two
// number entries made with the palette, one copied and dropped into the
// other, connected through "Relation > Connect...", a typed value arriving in
// the parent, delete with undo and redo, and the switch to operational mode
// and back.
#include "tests/host/desk_road.h"
#include "tests/host/script_desktop.h"

#include "dialogs/authoring/Zokasker.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

enum : int { kSlots = 1025, kConnect = 1029, kNotConnect = 1026 };

QWidget *control(QWidget *dialog, int id) {
  QWidget *w = zoasker::FindControl(dialog, id);
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}

// The desktop started on the installation whose name table also lists the
// test number entry, so that the palette has its button.
struct Road : zotest::DeskRoad {
  static void SetUpTestSuite() { zotest::ScriptDesktop::SetUpTestSuite(); }
  Road() { words = {"zo", "-ZODIR", zotest::ScriptDesktop::home}; }

  // Presses the palette's button of the class and drags the rectangle.
  ZoSimpleVek *draw(const char *cls, QPoint from, QPoint to) {
    if (!pressPalette(cls)) return nullptr;
    zotest::mouseDrag(widget, from, to);
    return desk()->FindVekByPoint(desk(), (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
  }

  // Whether the item shows enabled when its menu opens.
  bool enabled(int position, UINT id) {
    QMenu *menu = open(position);
    QAction *a = item(menu, id);
    EXPECT_NE(a, nullptr) << id;
    const bool on = a && a->isEnabled();
    menu->hide();
    pf::processPendingMessages();
    return on;
  }
  // Chooses the item with a click; a dialog it opens is answered by the
  // answer, polled for since the dialog runs inside the menu's run.
  void choose(int position, UINT id, std::function<void(QWidget *)> answer = {}) {
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget *d = QApplication::activeModalWidget();
      if (!d) return;
      poll.stop();
      asked = true;
      answer(d);
    });
    if (answer) poll.start(20);
    QMenu *menu = open(position);
    QAction *a = item(menu, id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    pf::processPendingMessages();
    if (answer) EXPECT_TRUE(asked) << "no dialog for " << id;
  }
};

TEST_F(Road, CreateCopyDropConnectTypeUndoDeleteAndOperate) {
  // Two number entries from the palette; neither is selected yet.
  ZoSimpleVek *parent = draw("ZoTestNumberEntry", QPoint(40, 40), QPoint(440, 240));
  ZoSimpleVek *child = draw("ZoTestNumberEntry", QPoint(500, 300), QPoint(640, 332));
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(parent, child);
  EXPECT_STREQ(child->get_class_name(), "ZoTestNumberEntry");
  EXPECT_FALSE(enabled(1, 57634));  // nothing selected: no copy

  // A vek on the desk top has no parent to connect to.
  select(child);
  EXPECT_FALSE(enabled(3, 35354));

  // Copy: the copy follows the pointer and the next release drops it into
  // the parent, which asks for the connection; not now.
  choose(1, 57634);
  std::vector<ZoSimpleVek *> veks = all();
  ASSERT_EQ(veks.size(), 3u);
  ZoSimpleVek *copy = nullptr;
  for (ZoSimpleVek *v : veks)
    if (v != parent && v != child) copy = v;
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->get_class_name(), "ZoTestNumberEntry");
  bool asked = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(zotest::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget *d = QApplication::activeModalWidget();
    asked = d->windowTitle() == "Connect";
    if (auto *b = qobject_cast<QAbstractButton *>(control(d, kNotConnect))) QTest::mouseClick(b, Qt::LeftButton);
  });
  NxPoint grab = copy->get_grab_position();
  const QPoint to(80 + grab.X(), 100 + grab.Y());
  QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(widget, &move);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
  pf::processPendingMessages();
  EXPECT_TRUE(asked);
  ASSERT_EQ(copy->get_parent(), parent);
  EXPECT_EQ(root(copy), QPoint(80, 100));
  EXPECT_EQ(copy->get_datalink_parent(), nullptr);

  // Relation > Connect...: the parent's number slot.
  for (ZoSimpleVek *v : all()) v->deselect();
  select(copy);
  choose(3, 35354, [](QWidget *d) {
    auto *list = qobject_cast<QListWidget *>(control(d, kSlots));
    ASSERT_TRUE(list && list->count() > 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    if (auto *b = qobject_cast<QAbstractButton *>(control(d, kConnect))) QTest::mouseClick(b, Qt::LeftButton);
  });
  EXPECT_EQ(copy->get_datalink_parent(), parent);
  EXPECT_STREQ(copy->get_slotname(), "value");
  EXPECT_TRUE(enabled(3, 35355));  // now it can be disconnected

  // A number typed into the child arrives in the parent and shows there.
  auto type = [&](ZoSimpleVek *entry, const char *text) {
    select(entry);
    for (std::size_t n = std::strlen(zotest::ScriptDesktop::text(entry)); n > 0; --n)
      QTest::keyClick(widget, Qt::Key_Backspace);
    QTest::keyClicks(widget, text);
    QTest::keyClick(widget, Qt::Key_Return);
    pf::processPendingMessages();
  };
  type(copy, "42");
  EXPECT_EQ(zotest::ScriptDesktop::number(parent, "value"), 42);
  EXPECT_STREQ(zotest::ScriptDesktop::text(parent), "42");
  EXPECT_EQ(zotest::ScriptDesktop::number(child, "value"), 0);

  // Delete takes the child out of the parent; undo brings it back still
  // connected, redo takes it away again.
  EXPECT_FALSE(enabled(1, 57643));
  choose(1, 35308);
  EXPECT_EQ(desk()->FindVekByPoint(desk(), 100, 110), parent);
  choose(1, 57643);
  ASSERT_EQ(desk()->FindVekByPoint(desk(), 100, 110), copy);
  EXPECT_EQ(copy->get_datalink_parent(), parent);
  type(copy, "7");
  EXPECT_EQ(zotest::ScriptDesktop::number(parent, "value"), 7);
  choose(1, 57644);
  EXPECT_EQ(desk()->FindVekByPoint(desk(), 100, 110), parent);
  EXPECT_FALSE(enabled(1, 57644));

  // Operational mode from the Tools menu greys the design menus; the same
  // item switches back.
  choose(4, 35368);
  ASSERT_TRUE(desk()->IsRuntime());
  const QList<QAction *> bar = frame->menuBar()->actions();
  const std::vector<bool> runtime = {true, true, false, false, true, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bar[i]->isEnabled(), runtime[std::size_t(i)]) << i;
  EXPECT_TRUE(item(bar[4]->menu(), 35368)->isChecked());
  choose(4, 35368);
  EXPECT_FALSE(desk()->IsRuntime());
  for (QAction *a : frame->menuBar()->actions()) EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(item(bar[4]->menu(), 35368)->isChecked());
}

}  // namespace
