#pragma once
// The flow's dialogs driven as a user drives them: every modal window that
// opens gets the next step, the clicks and keys go to the top-level window
// at a point, and help topics are asked for with the context menu's
// "What's This?".
#include "tests/support/window_input.h"
#include "tests/veks/flow/flow_desk.h"
#include "veks/flow/course/Zocourse.h"

#include "desktop/DesktopSettings.h"
#include "platform/help/help.h"
#include "platform/registry/registry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <deque>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace zotest {

// One step for each time a modal window becomes the active one (a new one,
// or the one below again after a box closed). A step that opens another
// modal window does so last. A window left waiting is a failure and closed.
// The window made the active one, as the window manager makes a window
// the user clicks on, and kept so until the window system is settled.
inline void settle(QWidget *w) {
  int steady = 0;
  for (int i = 0; i < 200 && steady < 3; ++i) {
    if (QApplication::activeWindow() != w) {
      steady = 0;
      w->activateWindow();
    } else {
      ++steady;
    }
    QTest::qWait(10);
  }
  EXPECT_EQ(QApplication::activeWindow(), w) << w->windowTitle().toStdString();
}

struct Modals {
  using Step = std::function<void(QWidget *)>;
  using Want = std::function<bool(QWidget *)>;
  struct Entry {
    Want want;
    Step step;
  };
  QTimer poll;
  std::deque<Entry> steps;
  QPointer<QWidget> last;
  int idle = 0;
  // The windows of the steps under way: a step blocked in a box it opened
  // goes on only after the box is gone, so the next step waits for it.
  std::vector<QWidget *> running;
  Modals() {
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      QWidget *d = QApplication::activeModalWidget();
      if (!d || !d->isVisible() || QApplication::activePopupWidget()) return;
      if (std::find(running.begin(), running.end(), d) != running.end()) return;
      // A window the next step is not for may show for a moment between two
      // others; it waits.
      if (d == last || steps.empty() || !steps.front().want(d)) {
        if (++idle > 600) {
          ADD_FAILURE() << "left waiting: " << d->windowTitle().toStdString() << " "
                        << (qobject_cast<QMessageBox *>(d) ? qobject_cast<QMessageBox *>(d)->text().toStdString() : "");
          idle = 0;
          close(d);
        }
        return;
      }
      idle = 0;
      last = d;
      Step step = steps.front().step;
      steps.pop_front();
      QPointer<QWidget> w(d);
      // The window manager makes the modal window the active one.
      running.push_back(d);
      QTimer::singleShot(0, [this, step, w, d] {
        if (w) {
          EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
          settle(w);
        }
        if (w) step(w);
        running.erase(std::find(running.begin(), running.end(), d));
      });
    });
    poll.start();
  }
  ~Modals() { EXPECT_TRUE(steps.empty()) << steps.size() << " steps left"; }
  static bool isBox(QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; }
  static bool isFileDialog(QWidget *w) { return qobject_cast<QFileDialog *>(w) != nullptr; }
  // A step for one of the flow's dialogs.
  Modals &operator<<(Step s) {
    steps.push_back({[](QWidget *w) { return !isBox(w) && !isFileDialog(w); }, std::move(s)});
    return *this;
  }
  Modals &box(Step s) {
    steps.push_back({isBox, std::move(s)});
    return *this;
  }
  Modals &file(Step s) {
    steps.push_back({isFileDialog, std::move(s)});
    return *this;
  }
  static void close(QWidget *d) {
    if (auto *box = qobject_cast<QMessageBox *>(d); box && box->escapeButton())
      box->escapeButton()->click();
    else if (auto *dialog = qobject_cast<QDialog *>(d))
      dialog->reject();
    else
      d->close();
  }
};

inline QWidget *ctl(QWidget *d, int id) {
  QWidget *w = zocourse::Control(d, id);
  EXPECT_NE(w, nullptr) << id;
  return w;
}
template <class T>
T *ctl(QWidget *d, int id) {
  T *w = qobject_cast<T *>(zocourse::Control(d, id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}
// Check boxes and radio buttons are clicked on their box, as a user does.
inline void click(QWidget *d, int id) {
  QWidget *w = ctl(d, id);
  if (!w) return;
  auto *b = qobject_cast<QAbstractButton *>(w);
  clickInWindow(w, b && b->isCheckable() ? QPoint(8, w->height() / 2) : w->rect().center());
}
inline QWindow *windowOf(QWidget *w) {
  QPoint unused;
  return topWindowAt(w, QPoint(), &unused);
}
// Keys to the window, as typed.
inline void keys(QWidget *d, const QString &text) {
  QWindow *w = windowOf(d);
  for (QChar c : text) QTest::keyClick(w, c.toLatin1());
  pf::processPendingMessages();
}
inline void key(QWidget *d, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(windowOf(d), k, mods);
  pf::processPendingMessages();
}
// Clicks into the edit, selects its text and types over it.
inline void retype(QWidget *d, int id, const QString &text) {
  click(d, id);
  key(d, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    key(d, Qt::Key_Backspace);
  else
    keys(d, text);
}
inline QString textOf(QWidget *d, int id) {
  auto *e = ctl<QLineEdit>(d, id);
  return e ? e->text() : QString();
}
// Opens the list with a click and picks the entry with the keyboard.
inline void choose(QWidget *d, int id, int entry) {
  auto *combo = ctl<QComboBox>(d, id);
  click(d, id);
  QWidget *popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  QWindow *w = windowOf(popup);
  QTest::keyClick(w, Qt::Key_Home);
  for (int i = 0; i < entry; ++i) QTest::keyClick(w, Qt::Key_Down);
  QTest::keyClick(w, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(combo->currentIndex(), entry);
}
inline void clickTab(QWidget *sheet, const QString &title) {
  QTabWidget *tabs = sheet->findChild<QTabWidget *>();
  QTabBar *bar = tabs->tabBar();
  for (int i = 0; i < bar->count(); ++i)
    if (bar->tabText(i) == title) clickInWindow(bar, bar->tabRect(i).center());
}
inline bool enabled(QWidget *d, int id) {
  QWidget *w = ctl(d, id);
  return w && w->isEnabled();
}

// The product's help folder with the flow dialogs' page.
struct FlowHelp {
  TempDir dir;
  FlowHelp() {
    writeText(dir.file("zocourse.html"), "<html><body><a name=\"x\">flow dialogs</a></body></html>");
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath", pf::toSystemPath(dir.path()));
  }
  ~FlowHelp() {
    pf::registryDeleteValue(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath");
    pf::helpClose();
  }
  static std::string key() { return std::string(kProductKey) + "INI\\Vekmosaicworks"; }
  std::string topic(unsigned dialog, unsigned control) const {
    return dir.file("zocourse.html") + "#" + std::to_string(zocourse::HelpContext(dialog, control));
  }
  // The topic the context menu's "What's This?" shows for the control.
  static std::string whatsThis(QWidget *control) {
    QTimer menu;
    menu.setInterval(5);
    QObject::connect(&menu, &QTimer::timeout, [&menu] {
      auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!m || m->actions().empty()) return;
      menu.stop();
      clickInWindow(m, m->actionGeometry(m->actions().front()).center());
    });
    menu.start();
    pf::helpClose();
    // A control holding others is asked for at its edge, off its children.
    const QPoint local = control->findChildren<QWidget *>().isEmpty() ? control->rect().center() : QPoint(4, 4);
    QPoint at;
    QWindow *w = topWindowAt(control, local, &at);
    QTest::mouseClick(w, Qt::RightButton, {}, at);
    pf::processPendingMessages();
    return pf::helpShowing();
  }
  // Every control of the list answers with its own topic.
  void expectTopics(QWidget *root, unsigned dialog, std::initializer_list<int> controls) const {
    for (int id : controls) {
      QWidget *c = ctl(root, id);
      if (!c) continue;
      EXPECT_EQ(whatsThis(c), topic(dialog, unsigned(id))) << dialog << "." << id;
    }
    // The help window closed, the user goes back to the dialog once the
    // window system has settled who is active.
    pf::helpClose();
    settle(root->window());
  }
};

}  // namespace zotest
