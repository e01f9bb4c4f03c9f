// The frame's choosers used as a user uses them, from the menu bar of the
// host started on a copy of the installation: the toolbox selection sheet
// (kept over a restart), Desktop Properties' paste mode, and the vek manual
// chooser opening the help window.
#include "host/host.h"

#include "desktop/Zobench.h"
#include "desktop/ZoToolBar.h"
#include "dialogs/ZODtpProperty.h"
#include "dialogs/authoring/Zokasker.h"
#include "dialogs/ZoFormsSupport.h"
#include "dialogs/select/ZOSelectDialogs.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/help/help.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "tests/support/test_util.h"
#include "tests/support/user_data.h"
#include "tests/support/window_input.h"
#include "wrapper/NxRectangle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

using zotest::readText;
using zotest::writeText;

// A vek with a number slot, so that a paste onto it has something to connect.
class GaugeModel : public ZoSimpleModel {
 public:
  double number = 0;
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&GaugeModel::set_number)));
  }
};

class Gauge : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new GaugeModel; }
};

struct Choosers : ::testing::Test, zotest::OwnRegistry {
  std::string home = dir.file("home");
  std::string words[3] = {"zo", "-ZODIR", home};
  char *argv[3] = {words[0].data(), words[1].data(), words[2].data()};
  std::unique_ptr<zohost::Host> host;
  CZOMainFrame *frame = nullptr;
  QWidget *desk = nullptr;

  void SetUp() override {
    ASSERT_FALSE(zotest::installation().empty());
    zotest::copyTree(QString::fromStdString(zotest::installation()), QString::fromStdString(home));
    start();
  }
  void TearDown() override {
    if (host) stop();
    pf::registryReload();
  }
  void start() {
    pf::registryReload();
    host = std::make_unique<zohost::Host>();
    ASSERT_TRUE(host->Start(3, argv));
    frame = host->Frame();
    desk = pf::widgetOf(host->View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  void stop() {
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    host->Run();
    host->Release();
    host.reset();
  }

  // Picks the item from the frame's menu bar with the mouse while a polling
  // timer hands the dialog of the type to the answer, which ends it.
  template <typename Dialog>
  bool fromMenu(const QString &item, std::function<void(Dialog *)> answer) {
    bool shown = false;
    QTimer poll;
    zotest::whenModal<Dialog>(&poll, [&](Dialog *d) {
      shown = true;
      answer(d);
    });
    QMenuBar *bar = frame->menuBar();
    for (QAction *top : bar->actions()) {
      QMenu *menu = top->menu();
      if (!menu) continue;
      for (QAction *a : menu->actions()) {
        if (a->text() != item) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        if (!zotest::waitUntil([&] { return menu->isVisible(); })) return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        pf::processPendingMessages();
        return shown;
      }
    }
    ADD_FAILURE() << "no menu item " << item.toStdString();
    return false;
  }

  static void ok(QDialog *d) {
    QWidget *button = GetDlgItem(d, IDOK);
    if (!button)
      if (auto *box = d->findChild<QDialogButtonBox *>()) button = box->button(QDialogButtonBox::Ok);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The box a press opens: its text, answered with Return.
  static QString noticeOf(std::function<void()> press) {
    QString text;
    QWidget *under = QApplication::activeModalWidget();
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(zotest::waitUntil([&] {
        QWidget *m = QApplication::activeModalWidget();
        return m && m != under;
      }));
      QWidget *box = QApplication::activeModalWidget();
      if (auto *b = qobject_cast<QMessageBox *>(box)) text = b->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    press();
    return text;
  }
  ZoToolBox *palette() const { return frame->GetToolBox(-1); }
  bool paletteShown() const { return palette() && palette()->GetAllPageNum() > 0 && palette()->isVisible(); }

  Gauge *make(const char *name, int x, int y, unsigned w, unsigned h) {
    auto *v = new Gauge;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    v->show();
    return v;
  }
};

// The shipped palette shows the system toolbox; unchecked in the sheet it
// loses its page, and stays so when the host starts again on the same
// installation and registry store; checked again, the page is back.
TEST_F(Choosers, AHiddenToolboxLeavesThePaletteAndStaysHiddenAfterARestart) {
  ASSERT_TRUE(paletteShown());
  auto toggleSystem = [](ZOSelectToolboxes *sheet, Qt::CheckState expected) {
    QListWidgetItem *system = nullptr;
    for (int i = 0; i < sheet->GetPageCount() && !system; ++i) {
      QList<QListWidgetItem *> found =
          sheet->GetPage(i)->List()->findItems(QStringLiteral("System"), Qt::MatchExactly);
      if (found.isEmpty()) continue;
      system = found.front();
      // Its page opened by a click on the tab, as a user does.
      QTabBar *bar = sheet->findChild<QTabWidget *>()->tabBar();
      zotest::clickInWindow(bar, bar->tabRect(i).center());
    }
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->checkState(), expected);
    QListWidget *list = system->listWidget();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(system).center());
    QTest::keyClick(list->viewport(), Qt::Key_Space);
    EXPECT_NE(system->checkState(), expected);
    ok(sheet);
  };
  ASSERT_TRUE(fromMenu<ZOSelectToolboxes>("&Toolbox Selector...",
                                          [&](ZOSelectToolboxes *s) { toggleSystem(s, Qt::Checked); }));
  EXPECT_FALSE(paletteShown());
  EXPECT_NE(readText(zotest::storedFile(home, "system/toolbox/toolbox.dat")).find("System=UNCHECKED"), std::string::npos);

  stop();
  start();
  EXPECT_FALSE(paletteShown());
  ASSERT_TRUE(fromMenu<ZOSelectToolboxes>("&Toolbox Selector...",
                                          [&](ZOSelectToolboxes *s) { toggleSystem(s, Qt::Unchecked); }));
  // The page is back; the palette keeps the hidden state it had.
  ASSERT_NE(palette(), nullptr);
  EXPECT_EQ(palette()->GetAllPageNum(), 1);
}

// With "Paste" a vek dropped into another is pasted without a question;
// after "Paste+Connect" is chosen the next paste asks for the connection.
TEST_F(Choosers, PasteConnectMakesTheNextPasteAskForTheConnection) {
  auto choosePaste = [&](const QString &mode) {
    return fromMenu<ZODtpProperty>("Desktop P&roperties...", [&](ZODtpProperty *d) {
      auto *paste = qobject_cast<QComboBox *>(GetDlgItem(d, 36048));
      ASSERT_NE(paste, nullptr);
      paste->setFocus();
      QTest::keyClick(paste, Qt::Key_Home);
      while (paste->currentText() != mode && paste->currentIndex() < paste->count() - 1)
        QTest::keyClick(paste, Qt::Key_Down);
      EXPECT_EQ(paste->currentText(), mode);
      ok(d);
    });
  };
  Gauge *top = make("top", 20, 20, 400, 300);
  Gauge *first = make("first", 600, 300, 60, 40);
  Gauge *second = make("second", 600, 400, 60, 40);
  ASSERT_TRUE(first->set_output(N("number")));
  ASSERT_TRUE(second->set_output(N("number")));

  // Asked-for boxes are counted by a watch while the drags run.
  QString asked;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget *m = QApplication::activeModalWidget();
    if (!m || !m->isVisible()) return;
    asked = m->windowTitle();
    if (auto *cancel = zoasker::FindControl(m, 1030)) QTest::mouseClick(qobject_cast<QAbstractButton *>(cancel), Qt::LeftButton);
  });

  ASSERT_TRUE(choosePaste("Paste"));
  EXPECT_EQ(host->Desk()->PasteMode(), 2);
  watch.start(20);
  zotest::mouseDrag(desk, QPoint(610, 310), QPoint(100, 100));
  pf::processPendingMessages();
  watch.stop();
  EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
  EXPECT_EQ(first->get_parent(), top);

  ASSERT_TRUE(choosePaste("Paste+Connect"));
  EXPECT_EQ(host->Desk()->PasteMode(), 1);
  watch.start(20);
  zotest::mouseDrag(desk, QPoint(610, 410), QPoint(200, 200));
  pf::processPendingMessages();
  watch.stop();
  EXPECT_EQ(asked, QStringLiteral("Connect"));
}

// The manual chooser lists the nick names sorted without the target group;
// a vek without a manual is told and the chooser stays; a
// vek whose manual is on the manual path, picked and taken with Return, opens
// it in the help window.
TEST_F(Choosers, AChosenManualOpensInTheHelpWindow) {
  stop();
  writeText(home + "/nametab.lst", readText(home + "/nametab.lst") + ";;;[user]Mine;\r\n"
                                                                     "ZoAardvark \"Zoaardvark\" \"Aardvark\"\r\n");
  QDir().mkpath(QString::fromStdString(home + "/usr/man"));
  writeText(home + "/usr/man/Zokheart.hlp", "");
  writeText(home + "/usr/man/Zokheart.html", "<html><body><a name=\"index\">Text entry</a></body></html>");
  start();

  QStringList names;
  bool targetShown = true;
  QString missing;
  ASSERT_TRUE(fromMenu<ZOLoadManual>("Vek &Manual...", [&](ZOLoadManual *d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Vek manual"));
    targetShown = GetDlgItem(d, 36118)->isVisible();
    QListWidget *list = d->List();
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    QListWidgetItem *aardvark = list->findItems(QStringLiteral("Aardvark"), Qt::MatchExactly).value(0);
    QListWidgetItem *entry = list->findItems(QStringLiteral("Text Entry"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(aardvark && entry);
    // Picked, then OK: the chooser looks for "Zoaardvark.hlp".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(aardvark).center());
    EXPECT_EQ(list->currentItem(), aardvark);
    missing = noticeOf([&] { ok(d); });
    EXPECT_TRUE(d->isVisible());
    const QPoint at = list->visualItemRect(entry).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::keyClick(list, Qt::Key_Return);
    if (d->isVisible()) {
      ADD_FAILURE() << "Return left the chooser open";
      d->reject();
    }
  }));
  EXPECT_FALSE(targetShown);
  QStringList sorted = names;
  sorted.sort();
  EXPECT_EQ(names, sorted);
  EXPECT_TRUE(names.contains("Text Entry"));
  EXPECT_EQ(missing, QStringLiteral("The manual of this vek cannot be opened."));
  EXPECT_TRUE(pf::helpIsOpen());
  EXPECT_EQ(pf::helpShowing(), home + "/usr/man/Zokheart.html");
  pf::helpClose();
}

}  // namespace
