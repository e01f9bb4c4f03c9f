// The product's main window, started as the run script starts it: the
// embedded installation directory, a fresh registry store, its command line.
#include "host/host.h"

#include "desktop/Zobench.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/host/start_support.h"
#include "tests/support/test_util.h"
#include "tests/wrapper/event_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

using zotest::FreshStore;

// Drives the real main window through mouse clicks, menu actions and queued timers, then checks
// what it shows and what it leaves in the registry store. Each test makes a fresh store first,
// starts a host on it, works on the host's frame, leaves through Run and ends with Release. Run
// and an open message box both block in an event loop, so whatever must happen during them is
// queued with a zero timer beforehand. Starting succeeds only once the frame is exposed on the
// screen, so later clicks have a window to land in.
bool start(zohost::Host &host) {
  // Static storage keeps the argument arrays alive after this function returns; Qt needs argv to
  // stay valid as long as the application object exists.
  static char program[] = "zo";
  static char *argv[] = {program};
  if (!host.Start(1, argv)) return false;
  return QTest::qWaitForWindowExposed(host.Frame());
}

// Separators become "|", so one list comparison checks the grouping of a menu as well as its items
// and their order.
QStringList texts(const QList<QAction *> &actions) {
  QStringList out;
  for (QAction *a : actions) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
  return out;
}

QMenu *menuAt(CZOMainFrame *frame, int position) { return frame->menuBar()->actions().at(position)->menu(); }

// Opens a menu of the bar with a click on its title, reads it and closes it.
void openMenu(CZOMainFrame *frame, int position, const std::function<void(QMenu *)> &read) {
  QMenuBar *bar = frame->menuBar();
  QAction *title = bar->actions().at(position);
  // Clicking the title takes the same path as a user, so whatever the frame updates when a menu
  // opens is in place before the reader runs. The menu is hidden afterwards so that the next click
  // on the bar starts from a closed one.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
  ASSERT_TRUE(zotest::waitUntil([&] { return title->menu()->isVisible(); }));
  read(title->menu());
  title->menu()->hide();
}

// The text must match exactly, with ampersands, tab and shortcut. A missing item records a failure
// of its own, because the false returned here would otherwise satisfy an EXPECT_FALSE.
bool enabled(QMenu *menu, const QString &text) {
  for (QAction *a : menu->actions())
    if (a->text() == text) return a->isEnabled();
  ADD_FAILURE() << "no item " << text.toStdString();
  return false;
}

// Answers the next message box with a button and gives its text.
void answerBox(QMessageBox::StandardButton button, QString *shown, const std::function<void()> &whileOpen = {}) {
  // Must be called before the code that opens the box: that code blocks, and the timer fires
  // inside the box's own event loop. The captures are copies because this helper has returned by
  // then, but the string behind the pointer must still exist.
  QTimer::singleShot(0, [=] {
    ASSERT_TRUE(zotest::waitUntil([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    *shown = box->text();
    // The default argument is an empty function, which tests false; calling it would throw.
    if (whileOpen) whileOpen();
    QTest::mouseClick(box->button(button), Qt::LeftButton);
  });
}

TEST(Frame, ShowsTitleMenusStatusBarAndPassesClicksToTheDeskTop) {
  FreshStore store;
  zohost::Host host;
  ASSERT_TRUE(start(host));
  CZOMainFrame *frame = host.Frame();
  EXPECT_EQ(frame->windowTitle(), QString("Desktop0 - Vekmosaicworks"));

  EXPECT_EQ(texts(frame->menuBar()->actions()),
            QStringList({"&File", "&Edit", "&View", "&Relation", "&Tools", "&Help"}));
  // The shortcut is part of the item text, after a tab; the real key binding is checked separately
  // below.
  EXPECT_EQ(texts(menuAt(frame, 0)->actions()),
            QStringList({"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...", "|", "Ne&w Vek...",
                         "Open Ve&k...", "Sa&ve Vek", "Sav&e Vek As...", "|", "Page Set&up...", "&Print...\tCtrl+P",
                         "|", "E&xit\tAlt+F4"}));
  EXPECT_EQ(texts(menuAt(frame, 3)->actions()),
            QStringList({"&Connect...", "&Disconnect", "|", "&Line...", "R&elease Line"}));
  EXPECT_EQ(menuAt(frame, 0)->actions().at(0)->shortcut(), QKeySequence("Ctrl+N"));

  // An empty desktop: new and open are there, saving and selecting are not.
  openMenu(frame, 0, [](QMenu *file) {
    EXPECT_TRUE(enabled(file, "&New\tCtrl+N"));
    EXPECT_TRUE(enabled(file, "Ne&w Vek..."));
    EXPECT_FALSE(enabled(file, "&Save\tCtrl+S"));
    EXPECT_FALSE(enabled(file, "Sa&ve Vek"));
  });
  openMenu(frame, 1, [](QMenu *edit) {
    EXPECT_FALSE(enabled(edit, "&Undo\tCtrl+Z"));
    EXPECT_FALSE(enabled(edit, "Select &All\tCtrl+A"));
    EXPECT_FALSE(enabled(edit, "&Delete"));
  });
  openMenu(frame, 2, [](QMenu *view) {
    for (QAction *a : view->actions())
      if (a->text() == "&Toolbar" || a->text() == "&Status Bar") EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
  });

  auto *message = frame->statusBar()->findChild<QLabel *>("message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QString("For Help, press F1"));
  EXPECT_NE(frame->findChild<QToolBar *>("toolbar"), nullptr);

  {
    // The click at (70, 50) lies 30 to the right of and 20 below the view's corner at (40, 30).
    // The recorded rootX is 70, not 30, so it counts from the desktop widget's origin. The block
    // destroys the view before the exit further down, which expects an empty desktop.
    zotest::RecordingView view(40, 30, 120, 80);
    view.Append(host.Desk(), 40, 30);
    view.Show();
    QWidget *widget = pf::widgetOf(host.View());
    ASSERT_EQ(widget->window(), frame);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(70, 50));
    ASSERT_FALSE(view.seen.empty());
    EXPECT_EQ(view.seen.front().handler, "ButtonDown");
    EXPECT_EQ(view.seen.front().rootX, 70);
    // Pointing shows nothing in the coordinate panes until a toolbox button is armed.
    view.clear();
    // A modal dialog keeps input from the frame without disabling itself.
    SetModalOpen(1);
    // The record was cleared beforehand, so an empty one proves that this click was held back. The
    // same click after the flag is reset shows that the view itself still receives input.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(70, 50));
    EXPECT_TRUE(view.seen.empty());
    SetModalOpen(0);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(70, 50));
    EXPECT_FALSE(view.seen.empty());
  }

  // File > Exit closes the frame: with nothing on the desktop nothing is asked.
  QTimer::singleShot(0, [frame] {
    // Runs from inside Run's event loop; triggered directly before Run, the exit would come before
    // the loop had started.
    QMenu *file = menuAt(frame, 0);
    file->actions().last()->trigger();
  });
  EXPECT_EQ(host.Run(), 0);
  EXPECT_FALSE(frame->isVisible());
  host.Release();
}

TEST(Frame, SecondStartRestoresThePlacementTheFirstStored) {
  FreshStore store;
  {
    // The first host lives in an inner scope and is gone before the second starts, so the store
    // declared outside is what carries the placement across.
    zohost::Host host;
    ASSERT_TRUE(start(host));
    CZOMainFrame *frame = host.Frame();
    frame->setGeometry(100, 120, 640, 480);
    frame->addToolBar(Qt::LeftToolBarArea, frame->GetToolBar());
    frame->statusBar()->hide();
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    EXPECT_EQ(host.Run(), 0);
    host.Release();
  }
  pf::RegistryValue stored;
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser,
                                    std::string(kProductKey) + "WindowPos\\", "MainFrame", &stored));
  // The last four numbers are edges, not a size: left 100, top 120, right 100 + 640 = 740, bottom
  // 120 + 480 = 600.
  EXPECT_EQ(stored.bytes, "1,1,0,0,0,0,100,120,740,600");
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser,
                                    std::string(kProductKey) + "WindowPos\\", "ToolBar", &stored));
  // Just the first ten characters are compared, which leaves the rest of the toolbar's entry free
  // to vary.
  EXPECT_EQ(stored.bytes.substr(0, 10), "0,59420,0,");

  zohost::Host host;
  ASSERT_TRUE(start(host));
  CZOMainFrame *frame = host.Frame();
  EXPECT_EQ(frame->geometry(), QRect(100, 120, 640, 480));
  EXPECT_EQ(frame->toolBarArea(frame->GetToolBar()), Qt::LeftToolBarArea);
  EXPECT_FALSE(frame->statusBar()->isVisible());
  EXPECT_TRUE(frame->GetToolBar()->isVisible());
  QTimer::singleShot(0, [] { OnFileAppExit(0); });
  EXPECT_EQ(host.Run(), 0);
  host.Release();
}

TEST(Frame, ClosingAsksWhenTheExitNoticeIsOnAndCancelKeepsEverything) {
  FreshStore store;
  zohost::Host host;
  ASSERT_TRUE(start(host));
  CZOMainFrame *frame = host.Frame();
  char cls[] = "ZoSimpleVek";
  ZoSimpleVek *vek = CreateVek(cls);
  ASSERT_NE(vek, nullptr);
  ZoSimpleVek *gone = CreateVek(cls);
  ASSERT_NE(gone, nullptr);
  // Selecting this vek makes it the target of the menu action, which leaves one vek on the desktop
  // and one step to undo. The checks after the cancelled exit look for exactly that state.
  gone->select(1);
  host.Desk()->pulldown_menu_action(35);
  ASSERT_EQ(TheZOView()->CanUndo(), 1);
  ZOSetExitNotify(1);

  QString shown;
  // close() returns only after the box is answered, so the text is already filled in when the next
  // line reads it.
  answerBox(QMessageBox::Cancel, &shown);
  frame->close();
  EXPECT_EQ(shown, QString("Vekmosaicworks will be terminated.\n\nDo you wish to save the desktop?"));
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(pf::isWindow(host.View()));
  EXPECT_EQ(TheZOView()->GetVekCount(), 1);
  EXPECT_EQ(TheZOView()->CanUndo(), 1);  // a cancelled exit keeps the undo history

  // "No" ends the host; the placement is stored on the way.
  shown.clear();
  // Here the close happens inside Run, so its timer first queues the answer and then opens the
  // box. The string is captured by reference and was cleared before, so text in it afterwards
  // proves that the question was asked again.
  QTimer::singleShot(0, [&] {
    answerBox(QMessageBox::No, &shown);
    frame->close();
  });
  EXPECT_EQ(host.Run(), 0);
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_FALSE(pf::isWindow(host.View()));
  pf::RegistryValue stored;
  EXPECT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser, std::string(kProductKey) + "WindowPos\\",
                                    "MainFrame", &stored));
  host.Release();
}

TEST(Frame, ProgressAdvancesByStepsAndNestsWithoutChange) {
  FreshStore store;
  zohost::Host host;
  ASSERT_TRUE(start(host));
  CZOMainFrame *frame = host.Frame();
  ASSERT_TRUE(ShowProgress(1, "Loading", 700));
  EXPECT_EQ(frame->statusBar()->findChild<QLabel *>("message")->text(), QString("Loading"));
  ASSERT_NE(frame->Progress(), nullptr);
  EXPECT_EQ(frame->Progress()->maximum(), 700);
  // Steps are counted but the bar does not move for the first 19; the 20th takes the value from 0
  // straight to 20.
  for (int i = 0; i < 19; ++i) StepProgress();
  EXPECT_EQ(frame->Progress()->value(), 0);
  StepProgress();
  EXPECT_EQ(frame->Progress()->value(), 20);
  // A nested progress changes nothing on the screen.
  ShowProgress(1, nullptr, 10);
  EXPECT_EQ(frame->Progress()->maximum(), 700);
  // Calls with 1 and 0 pair up. This one ends the nested progress and the bar stays; the next ends
  // the outer one, which removes the bar and brings back the idle message.
  ShowProgress(0, nullptr, 0);
  EXPECT_NE(frame->Progress(), nullptr);
  ShowProgress(0, nullptr, 0);
  EXPECT_EQ(frame->Progress(), nullptr);
  EXPECT_EQ(frame->statusBar()->findChild<QLabel *>("message")->text(), QString("For Help, press F1"));

  // The first pane shows the starting point. The second shows extents: 40 - 10 gives 30
  // vertically, while the horizontal difference of 13 - 10 = 3 is shown as 10, not as the raw
  // distance.
  SetPointFirst(10, 10, 1);
  SetPointSecond(13, 40);
  EXPECT_EQ(frame->PanelText(1), "     10 ,   10");
  EXPECT_EQ(frame->PanelText(2), "     10 ,   30");
  QTimer::singleShot(0, [] { OnFileAppExit(0); });
  host.Run();
  host.Release();
}

}  // namespace
