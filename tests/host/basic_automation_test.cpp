// A BASIC vek in the running product drives automation objects: typing into
// an entry connected to its slot runs its action, which shows a desktop
// notification through the session bus (a private bus, with the test
// service standing in for the notification daemon).
#include "tests/host/script_vek_desktop.h"
#include "tests/platform/automation/automation_support.h"

#include "desktop/CZOMainFrame.h"
#include "dialogs/ZoFormsSupport.h"
#include "dialogs/property/ZOVekProperty.h"
#include "dialogs/property/ZOVekPropertySheet.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zotest::N;

enum : int { kSlotList = 36089, kChangeValue = 36017, kMultiline = 36010, kMultiEdit = 36074 };

struct NotifyingDesktop : zotest::ScriptVekDesktop {
  static void SetUpTestSuite() {
    ScriptVekDesktop::SetUpTestSuite();
    bus_.start();
  }
  static void TearDownTestSuite() { bus_.stop(); }
  static zotest::PrivateBus bus_;

  // A click through the top-level window of the widget, at its centre;
  // clicks a double-click time apart, as a user's.
  static void click(QWidget *w) {
    ASSERT_NE(w, nullptr);
    click(w, w->rect().center());
  }
  static void click(QWidget *w, QPoint at) {
    ASSERT_NE(w, nullptr);
    QWidget *top = w->window();
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
  }

  // Runs the answer on the next modal dialog other than a message box and
  // the one given, from inside the click that opens it.
  static void whenDialog(QTimer *poll, QWidget *besides, std::function<void(QWidget *)> answer) {
    QObject::connect(poll, &QTimer::timeout, [=] {
      QWidget *d = QApplication::activeModalWidget();
      if (!d || d == besides || qobject_cast<QMessageBox *>(d) || !d->isVisible()) return;
      poll->stop();
      answer(d);
    });
    poll->start(20);
  }

  // The program typed as a user types it: the vek selected, Edit > Vek
  // Properties, the Slot page, the row "program", Change Value, Multiline,
  // the lines typed with Enter between them, OK, OK, Apply.
  void typeProgram(ZoSimpleVek *vek, const std::vector<std::string> &lines) {
    // The dialogs opened here are answered here, not by the box watch.
    struct Hold {
      zotest::BoxWatch &w;
      ~Hold() { w.hold(false); }
    } hold{boxes};
    boxes.hold(true);
    const QPoint at = root(vek);
    for (int dx = 0; dx < 3 && !vek->isSelected(); ++dx) {
      QTest::qWait(QApplication::doubleClickInterval() + 20);
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(at.x() + dx, at.y() + 10));
    }
    ASSERT_TRUE(vek->isSelected());
    CZOMainFrame *frame = host.Frame();
    ASSERT_NE(frame, nullptr);
    QMenuBar *bar = frame->menuBar();
    QAction *edit = bar->actions().at(1);
    click(bar, bar->actionGeometry(edit).center());
    QMenu *menu = edit->menu();
    ASSERT_TRUE(zotest::waitUntil([menu] { return menu->isVisible(); }));
    QAction *properties = nullptr;
    for (QAction *a : menu->actions())
      if (a->data().toUInt() == 35314) properties = a;
    ASSERT_TRUE(properties && properties->isEnabled());
    click(menu, menu->actionGeometry(properties).center());
    pf::processPendingMessages();
    ZOVekProperty *window = ZOVekProperty::pZOVekProp;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *tabs = window->Sheet()->findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    QTabBar *tabBar = tabs->tabBar();
    for (int i = 0; i < tabBar->count(); ++i)
      if (tabBar->tabText(i) == "Slot") click(tabBar, tabBar->tabRect(i).center());
    auto *list = qobject_cast<QTreeWidget *>(GetDlgItem(window, kSlotList));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == "program") row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    list->scrollToItem(row);
    click(list->viewport(), list->visualItemRect(row).center());

    QTimer stringPoll, multiPoll;
    bool typed = false;
    whenDialog(&stringPoll, nullptr, [&](QWidget *single) {
      whenDialog(&multiPoll, single, [&](QWidget *multi) {
        auto *text = qobject_cast<QPlainTextEdit *>(GetDlgItem(multi, kMultiEdit));
        if (!text) return;
        click(text);
        QWindow *w = multi->windowHandle();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        for (const std::string &line : lines) {
          for (char c : line) QTest::keyClick(w, c);
          QTest::keyClick(w, Qt::Key_Return);
        }
        typed = true;
        click(qobject_cast<QWidget *>(GetDlgItem(multi, IDOK)));
      });
      click(qobject_cast<QWidget *>(GetDlgItem(single, kMultiline)));
      click(qobject_cast<QWidget *>(GetDlgItem(single, IDOK)));
    });
    click(qobject_cast<QWidget *>(GetDlgItem(window, kChangeValue)));
    ASSERT_TRUE(typed);
    click(qobject_cast<QWidget *>(GetDlgItem(window, ZOVekPropertySheet::ID_APPLY_NOW)));
    pf::processPendingMessages();
    window->close();
    pf::processPendingMessages();
  }
};

zotest::PrivateBus NotifyingDesktop::bus_;

TEST_F(NotifyingDesktop, AnActionShowsANotification) {
  zotest::TestHome::get().setUserClasses(
      "[ZoTest.Bus]\nBus=session\nService=org.vekmosaicworks.ZoTest\nPath=/zotest/Thing\n"
      "Interface=org.vekmosaicworks.ZoTest.Thing\nTimeout=5000\n"
      // As the installation registers it; the desktop of the test has a home of its own.
      "[Desktop.Notifications]\nBus=session\nService=org.freedesktop.Notifications\n"
      "Path=/org/freedesktop/Notifications\nInterface=org.freedesktop.Notifications\n");
  ZoSimpleVek *vek = create("ZoBasicLanguageVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(vek, nullptr);
  typeProgram(vek, {"slot Number x", "slot Number y", "Dim n As Object", "action x()",
                    "Set n = CreateObject(\"Desktop.Notifications\")",
                    "n.Notify \"Zo\", 0, \"\", \"Count\", \"Body\", , , 5000", "y = x + 1", "End action"});
  ASSERT_NE(std::string(program(vek)).find("End action"), std::string::npos) << program(vek);
  ASSERT_EQ(number(vek, "errno"), 0) << *static_cast<char **>(vek->get_model()->get_value(N("errmsg")));
  ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
  ASSERT_TRUE(in && in->connect(vek, N("x")));
  // The test service runs (and so answers for the notification daemon).
  pf::OleInitialize(nullptr);
  pf::IDispatch *d = nullptr;
  ASSERT_EQ(zotest::create(u"ZoTest.Bus", &d), pf::S_OK);
  boxes.texts.clear();
  type(in, "3");
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
  EXPECT_EQ(number(vek, "y"), 4);
  // What the daemon was shown.
  zotest::Var seen;
  ASSERT_EQ(zotest::get(d, u"LastNotification", &seen), pf::S_OK);
  EXPECT_EQ(zotest::utf8(seen.text()), "Zo|0||Count|Body|0|0|5000");
  d->Release();
  pf::OleUninitialize();
}

}  // namespace

