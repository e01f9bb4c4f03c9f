// The kernel's option submenus in the running product's Help menu, its about
// box and its tool-box choice in the host program's dialog.
#include "host/host.h"

#include "desktop/DesktopSettings.h"
#include "desktop/Zobench.h"
#include "kernel/services/NxToolBox.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoOptions.h"
#include "platform/help/help.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/support/test_util.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxTimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Only the separators change, and no drive or prefix is added: "/tmp/a/bee.hlp" becomes
// "\tmp\a\bee.hlp". The parameter is a copy, so the caller's string keeps its slashes.
std::string systemPath(std::string posix) {
  for (char &c : posix)
    if (c == '/') c = '\\';
  return posix;
}

// Starting the host is left to each test, because settings written with ini() have to be in the
// registry before start() runs. A null frame marks a host that did not come up, and TearDown
// relies on that.
struct Options : ::testing::Test, zotest::OwnRegistry {
  zohost::Host host;
  CZOMainFrame *frame = nullptr;

  void ini(const std::string &section, const char *key, const std::string &value) {
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, std::string(kProductKey) + "INI\\" + section, key, value);
  }
  void start() {
    static char program[] = "zo";
    static char *argv[] = {program};
    ASSERT_TRUE(host.Start(1, argv));
    frame = host.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  }
  void SetUp() override { pf::registryReload(); }
  // The exit is queued before Run because it can only be delivered by the event loop that Run
  // turns. Without a frame no exit is queued, so Run is skipped. The registry is reloaded last,
  // after the host has been released.
  void TearDown() override {
    pf::helpClose();
    if (frame) {
      QTimer::singleShot(0, [] { OnFileAppExit(0); });
      host.Run();
    }
    host.Release();
    pf::registryReload();
  }
};

// Runs the action in the next modal window once it is up; a window the
// action leaves open is closed, so that a failure cannot hang the test.
void whenModal(std::function<void(QWidget *)> action) {
  // Call this before the step that opens the window: a modal window blocks its opener, and the
  // queued timer then fires from the window's own event loop. It serves one window only, so a
  // second popup needs a second call.
  QTimer::singleShot(0, [action] {
    ASSERT_TRUE(zotest::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    // The action may close and delete the window. The guarded pointer then reads null, which
    // separates a finished window from one left open; the later check after 500 ms depends on the
    // same guard.
    QPointer<QWidget> window = QApplication::activeModalWidget();
    action(window);
    if (!window) return;
    QTimer::singleShot(500, [window] {
      if (window && window->isVisible()) {
        ADD_FAILURE() << "the window stayed open";
        if (auto *d = qobject_cast<QDialog *>(window.data())) d->done(0);
      }
    });
  });
}

QPushButton *button(QWidget *dialog, const char *text) {
  for (QPushButton *b : dialog->findChildren<QPushButton *>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST_F(Options, AnOptionsHelpSubmenuOpensItsHelpFile) {
  std::filesystem::create_directories(dir.file("bee"));
  std::ofstream(dir.file("bee/bee.html")) << "<html><body><a name=\"index\">Bee</a></body></html>";
  ini("Vekmosaicworks", "Options", "Bee");
  ini("Bee", "HelpFile", systemPath(dir.file("bee/bee.hlp")));
  // The trailing space matters: the submenu is expected as "Bee Help", with the title's own space
  // before the second word.
  ini("Bee", "ETitle", "Bee ");
  start();
  QAction *helpTitle = frame->menuBar()->actions().at(5);
  QMenu *help = helpTitle->menu();
  QAction *bee = nullptr;
  QStringList items;
  for (QAction *a : help->actions()) {
    // Separators are written as "|" so that one list comparison checks the texts, their order and
    // their grouping together.
    items << (a->isSeparator() ? QStringLiteral("|") : a->text());
    if (a->menu() && a->text() == "Bee Help") bee = a;
  }
  // Option 0 has a submenu: a separator follows the submenus.
  EXPECT_EQ(items,
            QStringList({"&Help Topics\tF1", "Vek &Manual...", "|", "Bee Help", "|", "&About Vekmosaicworks..."}));
  ASSERT_NE(bee, nullptr);

  // The user opens the Help menu and picks the option's contents.
  QMenuBar *bar = frame->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(helpTitle).center());
  ASSERT_TRUE(zotest::waitUntil([&] { return help->isVisible(); }));
  QAction *contents = bee->menu()->actions().at(0);
  EXPECT_TRUE(contents->isEnabled());
  help->hide();
  contents->trigger();
  // The setting names bee.hlp, but only bee.html was created beside it, so this also checks that
  // the help name is mapped to the HTML file.
  EXPECT_EQ(pf::helpShowing(), dir.file("bee/bee.html"));
  EXPECT_TRUE(pf::helpIsOpen());
}

TEST_F(Options, TheAboutCommandShowsTheDesktopsBoxModally) {
  start();
  int modalLevel = 0;
  char timersStopped = 0;
  QString title;
  whenModal([&](QWidget *box) {
    title = box->windowTitle();
    // The desktop counts this box as its first modal level.
    modalLevel = SetModalOpen(1) - 1;
    // Takes back the level just added for the measurement. With the box counted once, the call
    // above returns 2 and modalLevel becomes 1; without this line the count would stay one too
    // high after the box closes.
    SetModalOpen(0);
    timersStopped = NxSetTimerStop(1);
    QTest::mouseClick(box->findChild<QAbstractButton *>(), Qt::LeftButton);
  });
  // The call comes back only when the box has been closed, so the values captured by the action
  // can be checked straight after it.
  host.Desk()->pulldown_menu_action(87);
  EXPECT_FALSE(title.isEmpty());
  EXPECT_GE(modalLevel, 1);
  EXPECT_EQ(timersStopped, 1);
  EXPECT_EQ(SetModalOpen(1), 1);  // back to no modal window
  SetModalOpen(0);
  EXPECT_EQ(NxSetTimerStop(0), 0);
}

TEST_F(Options, TheToolBoxChoiceListsFiltersChecksAndAnswersTheDirectory) {
  start();
  for (const char *d : {"alpha", "beta", "gamma"}) std::filesystem::create_directories(dir.file("boxes/") + d);
  // An ordinary file among the directories: the expected list leaves it out, which shows that only
  // directories are offered.
  std::ofstream(dir.file("boxes/file.txt")) << "x";
  NxPath boxes(systemPath(dir.file("boxes")).c_str());
  NxToolBox choice(&boxes);
  char title[] = "Choose a tool box";
  choice.SetTitle(title);

  QStringList listed, filtered;
  // Starts as true so that the later check fails if the action never gets as far as reading the
  // button.
  bool okWhileEmpty = true;
  QString notice, picked, typedLong;
  whenModal([&](QWidget *d) {
    auto *list = d->findChild<QListWidget *>();
    auto *edit = d->findChild<QLineEdit *>();
    ASSERT_TRUE(list && edit);
    EXPECT_EQ(d->windowTitle(), QString("Choose a tool box"));
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    okWhileEmpty = button(d, "OK")->isEnabled();
    // Nine characters are typed and the field keeps eight, so "toolong99" ends as "toolong9".
    QTest::keyClicks(edit, "toolong99");
    typedLong = edit->text();
    edit->clear();
    // A wildcard makes OK filter the list instead of choosing. The "?" stands for one character,
    // so "?eta" keeps beta and drops alpha and gamma.
    QTest::keyClicks(edit, "?eta");
    QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
    for (int i = 0; i < list->count(); ++i) filtered << list->item(i)->text();
    // A name with an extension is told and the dialog stays.
    edit->clear();
    QTest::keyClicks(edit, "a.b");
    QTimer::singleShot(0, [&] {
      // The tool-box dialog is already an active modal widget, so waiting for just any modal
      // window would end at once with the wrong one. The cast holds the wait until the message box
      // is on top.
      ASSERT_TRUE(zotest::waitUntil([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      notice = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), d);
    // Clicking an entry fills the field; a double click chooses it.
    QListWidgetItem *item = list->item(0);
    // The "?eta" filter is still in force because the refused name did not refill the list, so
    // item 0 is beta, not alpha.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    picked = edit->text();
    // This has to be the last step, since the double click accepts the dialog and makes Popup
    // return.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  });
  ASSERT_TRUE(choice.Popup());
  EXPECT_EQ(listed, QStringList({"alpha", "beta", "gamma"}));
  EXPECT_FALSE(okWhileEmpty);
  EXPECT_EQ(typedLong, QString("toolong9"));
  EXPECT_EQ(filtered, QStringList({"beta"}));
  EXPECT_TRUE(notice.contains("a.b")) << notice.toStdString();
  EXPECT_EQ(picked, QString("beta"));
  ASSERT_NE(choice.GetToolBoxName(), nullptr);
  EXPECT_EQ(std::string(choice.GetToolBoxName()->GetNamestring()), systemPath(dir.file("boxes/beta")));

  whenModal([](QWidget *d) { QTest::mouseClick(button(d, "Cancel"), Qt::LeftButton); });
  EXPECT_FALSE(choice.Popup());
}

TEST_F(Options, TheKernelsStartupPictureShowsWhileTheProductStarts) {
  ini("Vekmosaicworks", "ProfFile", "Zokheart.dll");
  start();
  auto picture = [] {
    // The picture is recognised by its size alone, as a visible top-level window of 320 by 320.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->size() == QSize(320, 320)) return w;
    // The cast gives both return statements the type QWidget *; a bare nullptr would make the
    // lambda's return type ambiguous.
    return static_cast<QWidget *>(nullptr);
  };
  QWidget *shown = picture();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->geometry().center(), shown->screen()->geometry().center());
  // The wrapper ends it once per process (at the first command or its
  // timer), which an earlier start in this process may have used up.
  EndProfile();
  EXPECT_TRUE(zotest::waitUntil([&] { return picture() == nullptr; }));
}

}  // namespace
