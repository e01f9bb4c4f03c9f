/*
 * Starts a real host for each test and lets the test act on it through synthetic mouse and key
 * events sent to its windows. SetUp runs start() and TearDown runs stop(), and a test may call the
 * pair itself to restart the desktop. In between, make() puts veks on the desk,
 * openFromToolsMenu() opens an inspector, and the row and header helpers read back what its view
 * shows. A dialog runs inside the click that opens it, so its answer (WhenModal) must be set up
 * before that click.
 */
#pragma once
// The running desktop with its menus, for the inspector's tests: number veks
// of a test class, the Tools menu picked with the mouse, the inspector
// frames driven through their windows, and their rows read as a user sees
// them.
#include "host/host.h"
#include "tests/support/test_util.h"
#include "tools/inspector/Zoklens.h"

#include "desktop/Zobench.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/outside/Zokledger/CRegistryKey.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "wrapper/NxRectangle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Readable texts in the failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace zotest {

// Lets a literal go to the interfaces that take a plain char pointer. The text must not be written
// through the result.
inline char *N(const char *s) { return const_cast<char *>(s); }

class NumberModel : public ZoSimpleModel {
 public:
  double number = 0, other = 0;
  // The argument must point to a double. The new value is stored before the update of slot 1, so
  // whatever reads the slot then finds it.
  void set_other(void *v) {
    other = *static_cast<double *>(v);
    update_slot(1u);
  }
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(0u);
  }

 protected:
  void init_slots() override {
    // The order of the two calls fixes the slot numbers that the setters pass to update_slot:
    // number is 0 and other is 1.
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&NumberModel::set_number)));
    add_slot(new ZoSlot(N("other"), ZO_NUMBER, &other, static_cast<ZoSlotAction>(&NumberModel::set_other)));
  }
};

class NumberVek : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new NumberModel; }
};

inline const char *kSettingsKey = "Software\\Korvalt\\Vekmosaicworks\\4.1\\InspEnv\\";

inline void writeInspArg(const char *text) {
  CRegistryKey key(0);
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kSettingsKey), 0);
  key.Write("InspArg", text);
  key.Close();
}
// Gives an empty text when the key cannot be opened.
inline std::string readInspArg() {
  CRegistryKey key(0);
  std::string text;
  if (key.Open(HKEY_CURRENT_USER, kSettingsKey) == 0) key.Read("InspArg", text);
  return text;
}

struct InspectorDesk : ::testing::Test, OwnRegistry {
  std::unique_ptr<zohost::Host> host;
  CZOMainFrame *frame = nullptr;
  QWidget *desk = nullptr;

  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  void start() {
    pf::registryReload();
    host = std::make_unique<zohost::Host>();
    char program[] = "zo";
    char *argv[] = {program};
    ASSERT_TRUE(host->Start(1, argv));
    frame = host->Frame();
    desk = pf::widgetOf(host->View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  void stop() {
    if (!host) return;
    const char notice = ZOSetExitNotify(0);
    // Run() blocks, so the exit is queued beforehand and takes effect once the event loop turns.
    // The exit notice is off meanwhile and gets its former setting back afterwards.
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    host->Run();
    ZOSetExitNotify(notice);
    host->Release();
    host.reset();
    pf::registryReload();
  }

  // With a parent given, x and y are the place inside that parent: 10,10 on a vek at 20,20 ends at
  // 30,30 on the desk. Without one they are the desk position.
  NumberVek *make(const char *name, int x, int y, unsigned w, unsigned h, ZoSimpleVek *on = nullptr) {
    auto *v = new NumberVek;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    EXPECT_TRUE(v->set_output(N("number")));
    v->show();
    if (on) EXPECT_TRUE(v->paste(on, x, y));
    return v;
  }

  // Clicks a window at a point of one of its widgets, as a user's press.
  static void click(QWidget *w, QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    // The event goes to the native window of the top-level widget, so the point is mapped into
    // that window first.
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), b, m, w->mapTo(top, at));
  }

  // Picks an item of a menu of a main window's bar with the mouse.
  static void pickMenu(QMainWindow *window, const QString &title, const QStringList &path) {
    QMenuBar *bar = window->menuBar();
    QAction *top = nullptr;
    for (QAction *a : bar->actions())
      if (a->text() == title) top = a;
    ASSERT_NE(top, nullptr) << title.toStdString();
    click(bar, bar->actionGeometry(top).center());
    QMenu *menu = top->menu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    for (int i = 0; i < path.size(); ++i) {
      QAction *item = nullptr;
      for (QAction *a : menu->actions())
        if (a->text() == path[i]) item = a;
      ASSERT_NE(item, nullptr) << path[i].toStdString();
      ASSERT_TRUE(item->isEnabled()) << path[i].toStdString();
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
      // Only an item with a further step in the path opens a submenu. The last click runs the
      // command, and any dialog of that command runs before the click returns.
      if (i + 1 < path.size()) {
        menu = item->menu();
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
      }
    }
    pf::processPendingMessages();
  }

  // Tools > Inspector on the desktop's frame; the frame it opened.
  CMainFrame *openFromToolsMenu() {
    // The count is compared with its value before the click, so inspectors already open do not
    // hide a failure to open another.
    const int before = inspectorGetInspectorCount();
    pickMenu(frame, "&Tools", {"&Inspector"});
    if (inspectorGetInspectorCount() != before + 1) {
      ADD_FAILURE() << "no inspector opened";
      return nullptr;
    }
    auto *f = static_cast<CMainFrame *>(inspectorGetInspector(0));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    return f;
  }

  static void activate(CMainFrame *f) {
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->View()->setFocus();
  }

  // The cells of every row, joined by "|", with the row icon's number.
  static QStringList rows(CMainFrame *f) {
    QStringList out;
    QAbstractItemModel *m = f->View()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < m->columnCount(); ++c) cells << m->data(m->index(r, c)).toString();
      // The icon number makes each line one field longer than the header.
      cells << QString::number(CInspectrView::IconIndex(f->View()->RowNode(r)));
      out << cells.join('|');
    }
    return out;
  }
  static QStringList labels(CMainFrame *f) {
    QStringList out;
    QAbstractItemModel *m = f->View()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 0)).toString();
    return out;
  }
  static QStringList headers(CMainFrame *f) {
    QStringList out;
    QAbstractItemModel *m = f->View()->model();
    for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
    return out;
  }
  // The rows shown selected, by number.
  static std::vector<int> selected(CMainFrame *f) {
    std::vector<int> out;
    for (int r = 0; r < f->View()->RowCount(); ++r)
      if (f->View()->RowSelected(r)) out.push_back(r);
    return out;
  }
  static QPoint rowPoint(CMainFrame *f, int row) {
    return f->View()->visualRect(f->View()->model()->index(row, 0)).center();
  }
  static void clickRow(CMainFrame *f, int row, Qt::KeyboardModifiers m = {}) {
    click(f->View()->viewport(), rowPoint(f, row), Qt::LeftButton, m);
  }
  static void key(CMainFrame *f, int k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(f->windowHandle(), static_cast<Qt::Key>(k), m);
  }

  // Hands the next modal dialog or box to the answer, polled while the
  // input that opens it runs (the dialog runs inside that input).
  struct WhenModal {
    // The timer belongs to this object, so the object must live until the dialog has been
    // answered. The callback holds its address, so it must also stay in place.
    QTimer poll;
    explicit WhenModal(std::function<void(QWidget *)> answer) {
      poll.setInterval(10);
      QObject::connect(&poll, &QTimer::timeout, [this, answer] {
        QWidget *d = QApplication::activeModalWidget();
        if (!d || !d->isVisible()) return;
        // Stopped before the answer runs, so that a second window opened by the answer is not
        // answered as well.
        poll.stop();
        answer(d);
      });
      poll.start();
    }
  };
  // Answers the next message box with OK and gives its text.
  static std::unique_ptr<WhenModal> answerBox(QString *text) {
    // The text is written when the box comes up, so the string behind the pointer must outlive the
    // returned object.
    return std::make_unique<WhenModal>([text](QWidget *d) {
      auto *box = qobject_cast<QMessageBox *>(d);
      ASSERT_NE(box, nullptr);
      *text = box->text();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
  }
};

}  // namespace zotest
