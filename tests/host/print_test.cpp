// Printing from the running host: the Print command's settings window and
// run, and the page setup of the File menu.
#include "host/host.h"

#include "desktop/Zobench.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/support/test_util.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// No test here needs settings of its own before the start, so SetUp brings the whole host up and
// every test begins with an exposed, active frame that can take real mouse clicks.
struct Printing : ::testing::Test, zotest::OwnRegistry {
  zohost::Host host;
  CZOMainFrame *frame = nullptr;

  void SetUp() override {
    pf::registryReload();
    static char program[] = "zo";
    static char *argv[] = {program};
    ASSERT_TRUE(host.Start(1, argv));
    frame = host.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  void TearDown() override {
    // Queued first because Run blocks; the exit is handled once its loop is turning, and that lets
    // Run return.
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    host.Run();
    host.Release();
    pf::registryReload();
  }

  // Acts on the print core's window of the name once it is open.
  static void whenOpen(const char *name, std::function<void(QDialog *)> act) {
    // Must be called before the menu click that opens the window. The name is compared as well as
    // the modal state, so another modal window, or none yet, keeps the wait going. The name
    // pointer is kept, not copied, so pass a literal.
    QTimer::singleShot(0, [name, act] {
      ASSERT_TRUE(zotest::waitUntil([name] {
        QWidget *w = QApplication::activeModalWidget();
        return w && w->objectName() == QLatin1String(name);
      }));
      act(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
    });
  }
  static void press(QDialog *dialog, QDialogButtonBox::StandardButton which) {
    auto *box = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    // The button is found by its standard role, so the check does not depend on its caption or
    // language.
    QTest::mouseClick(box->button(which), Qt::LeftButton);
  }
  // Picks the File menu's item with the text.
  void fileMenu(const QString &text) {
    QMenuBar *bar = frame->menuBar();
    QAction *title = bar->actions().at(0);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    ASSERT_TRUE(zotest::waitUntil([&] { return title->menu()->isVisible(); }));
    // Item texts may carry a shortcut after a tab, so only the part before it is compared:
    // "&Print...\tCtrl+P" would match "&Print...". The ampersand belongs to the text and has to be
    // passed in.
    for (QAction *a : title->menu()->actions())
      if (a->text().section('\t', 0, 0) == text) {
        QTest::mouseClick(title->menu(), Qt::LeftButton, {}, title->menu()->actionGeometry(a).center());
        return;
      }
    ADD_FAILURE() << "no item " << text.toStdString();
  }
};

TEST_F(Printing, PageSetupChangesThePrintSettings) {
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  ASSERT_NE(info, nullptr);
  bool shown = false;
  whenOpen("PageSetWindow", [&](QDialog *d) {
    shown = true;
    auto *orientation = d->findChild<QComboBox *>(QStringLiteral("orientation"));
    ASSERT_NE(orientation, nullptr);
    // The list counts from 0 while the print settings count differently: the second entry, index
    // 1, is read back as orientation 2 below.
    orientation->setCurrentIndex(1);
    press(d, QDialogButtonBox::Ok);
  });
  fileMenu(QStringLiteral("Page Set&up..."));
  // Having no modal window is also true before the dialog opens, so shown is needed to tell
  // "already closed" from "not yet open".
  ASSERT_TRUE(zotest::waitUntil([&] { return shown && !QApplication::activeModalWidget(); }));
  char paper = 0, orientation = 0;
  info->get_paper(&paper, &orientation);
  EXPECT_EQ(orientation, 2);
}

// File > Print with a vek on the desk: the settings window, then a PDF of it; a
// cancelled window prints nothing.
TEST_F(Printing, PrintCommandWritesTheChosenFile) {
  auto *v = new ZoSimpleVek;
  NxRectangle area(20, 20, 120, 80);
  ASSERT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
  v->show();
  v->select(1);
  const std::string pdf = dir.file("out.pdf");
  // The cancelled pass comes first because both passes use the same path: after a confirmed run
  // the file would exist, and its absence could no longer prove anything.
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    bool shown = false;
    whenOpen("PrintSetWindow", [&](QDialog *d) {
      shown = true;
      auto *printer = d->findChild<QComboBox *>(QStringLiteral("printer"));
      auto *file = d->findChild<QLineEdit *>(QStringLiteral("file"));
      ASSERT_NE(printer, nullptr);
      ASSERT_NE(file, nullptr);
      // The entry is looked up by its data, not by position or caption, so other printers on the
      // machine do not disturb the choice.
      printer->setCurrentIndex(printer->findData(QStringLiteral("PDF")));
      file->setText(QString::fromStdString(pdf));
      press(d, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    fileMenu(QStringLiteral("&Print..."));
    ASSERT_TRUE(zotest::waitUntil([&] { return shown && !QApplication::activeModalWidget(); }, 10000));
    // Lets work still queued after the window closed run now, so that a print wrongly started by
    // Cancel has a chance to show before the file is looked for.
    pf::processPendingMessages();
    if (!confirm) {
      EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
      continue;
    }
    // A missing file has size 0, so this one condition waits both for the file to appear and for
    // more than the four bytes read next. A new QFile is made at each poll to ask for the current
    // size.
    ASSERT_TRUE(zotest::waitUntil([&] { return QFile(QString::fromStdString(pdf)).size() > 4; }, 10000));
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF file begins with these four bytes, so an empty or foreign output fails here.
    EXPECT_EQ(file.read(4), QByteArray("%PDF"));
  }
}

}  // namespace
