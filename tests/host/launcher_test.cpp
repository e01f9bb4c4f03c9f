// The Tools menu's selectors on a copy of the installation directory: the
// toolbox selection sheet and the vek selector.
#include "host/host.h"

#include "desktop/Zobench.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoSave.h"
#include "tests/support/mouse_drag.h"
#include "wrapper/NxRectangle.h"
#include "dialogs/ZoFormsSupport.h"
#include "dialogs/select/ZOSelectDialogs.h"
#include "platform/file/pathmap.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/support/test_util.h"
#include "tests/support/user_data.h"
#include "tests/support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using zotest::readText;
using zotest::writeText;

// The installation's files (not its libraries or program) in a folder.
void copyTree(const QString &from, const QString &to) {
  QDir().mkpath(to);
  const QDir source(from);
  for (const QString &name : source.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString path = from + "/" + name;
    if (QFileInfo(path).isDir()) copyTree(path, to + "/" + name);
    else if (!name.endsWith(".so") && name != "zo") QFile::copy(path, to + "/" + name);
  }
}

struct Launchers : ::testing::Test, zotest::OwnRegistry {
  std::string home = dir.file("home");
  // The command line lives as long as the host, which may keep and change it.
  std::string words[3] = {"zo", "-ZODIR", home};
  char *argv[3] = {words[0].data(), words[1].data(), words[2].data()};
  zohost::Host host;
  CZOView *view = nullptr;

  void SetUp() override {
    const char *installed = std::getenv("ZO_HOME_DIR");
    ASSERT_NE(installed, nullptr);
    copyTree(QString::fromUtf8(installed), QString::fromStdString(home));
    // A user toolbox beside the shipped system one, and an option toolbox.
    writeText(home + "/nametab.lst",
              readText(home + "/nametab.lst") + ";;;[user]Mine;\r\nZoMine \"Zokheart\" \"Mine\"\r\n"
                                                ";;;[option]Extras;\r\nZoExtra \"Zokheart\" \"Extra\"\r\n");
    pf::registryReload();
    ASSERT_TRUE(host.Start(3, argv));
    view = TheZOView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.Frame()));
  }
  void TearDown() override {
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    host.Run();
    host.Release();
    pf::registryReload();
  }

  // Runs the action on the modal dialog of the type once it is open.
  template <typename Dialog>
  void whenOpen(std::function<void(Dialog *)> act) {
    QTimer::singleShot(0, [act] {
      const bool open = zotest::waitUntil([] { return dynamic_cast<Dialog *>(QApplication::activeModalWidget()); });
      Dialog *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
      if (open && QTest::qWaitForWindowExposed(dialog)) {
        act(dialog);
        return;
      }
      ADD_FAILURE() << "the dialog did not open";
      // Whatever is open is closed, so that the test ends.
      if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget())) other->reject();
    });
  }
  static void press(QDialog *dialog, int id) {
    QWidget *button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The sheet's page opened by a click on its tab.
  static void openTab(ZOSelectToolboxes *sheet, int page) {
    QTabBar *bar = sheet->findChild<QTabWidget *>()->tabBar();
    zotest::clickInWindow(bar, bar->tabRect(page).center());
  }
  std::vector<std::string> paletteTips() {
    std::vector<std::string> tips;
    if (ZoToolBox *box = host.Frame()->GetToolBox(-1)) tips = box->GetCurrentPage()->tips;
    return tips;
  }
};

TEST_F(Launchers, ToolboxSelectionCancelledChangesNothing) {
  const std::string before = readText(home + "/system/toolbox/toolbox.dat");
  std::vector<std::string> titles;
  whenOpen<ZOSelectToolboxes>([&](ZOSelectToolboxes *sheet) {
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Select toolbox"));
    for (int i = 0; i < sheet->GetPageCount(); ++i) titles.push_back(sheet->GetPage(i)->Title());
    sheet->GetPage(0)->List()->item(0)->setCheckState(Qt::Checked);
    press(sheet, IDCANCEL);
  });
  EXPECT_EQ(SelectToolbox(view), 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"User", "System", "Option"}));
  EXPECT_EQ(readText(zotest::storedFile(home, "system/toolbox/toolbox.dat")), before);
  EXPECT_EQ(paletteTips(), (std::vector<std::string>{"Text Entry", "Procedure", "BASIC", "Table", "Chart", "Binary Image", "Transition Effect", "OLE Object", "ActiveX Control", "Screen Flow"}));
}

// OK writes the three sections in their order and rebuilds the palette with
// the toolboxes now chosen.
TEST_F(Launchers, ToolboxSelectionWrittenAndThePaletteRebuilt) {
  whenOpen<ZOSelectToolboxes>([&](ZOSelectToolboxes *sheet) {
    ZOSelectToolboxPage *userPage = sheet->GetPage(0);
    ASSERT_EQ(userPage->List()->count(), 1);
    EXPECT_EQ(userPage->List()->item(0)->text(), QStringLiteral("Mine"));
    EXPECT_EQ(userPage->List()->item(0)->checkState(), Qt::Unchecked);
    userPage->List()->item(0)->setCheckState(Qt::Checked);
    ZOSelectToolboxPage *systemPage = sheet->GetPage(1);
    openTab(sheet, 1);
    EXPECT_EQ(systemPage->List()->item(0)->checkState(), Qt::Checked);
    systemPage->List()->item(0)->setCheckState(Qt::Unchecked);
    press(sheet, IDOK);
  });
  EXPECT_EQ(SelectToolbox(view), 1);
  EXPECT_EQ(readText(zotest::storedFile(home, "system/toolbox/toolbox.dat")),
            "[system]\r\nSystem=UNCHECKED\r\n[user]\r\nMine=CHECKED\r\n[option]\r\n");  // Option never opened
  EXPECT_EQ(paletteTips(), std::vector<std::string>{"Mine"});
}

// The palette emptied by a selection is hidden; checked again, the system
// toolbox brings it back shown, and the exit remembers it shown.
TEST_F(Launchers, ThePaletteEmptiedAndRefilledIsShownAgain) {
  // Every toolbox unchecked, or only the system one checked.
  auto pick = [&](Qt::CheckState system) {
    whenOpen<ZOSelectToolboxes>([&, system](ZOSelectToolboxes *sheet) {
      for (int page = 0; page < sheet->GetPageCount(); ++page) {
        openTab(sheet, page);
        QListWidget *list = sheet->GetPage(page)->List();
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(page == 1 ? system : Qt::Unchecked);
      }
      press(sheet, IDOK);
    });
    EXPECT_EQ(SelectToolbox(view), 1);
    pf::processPendingMessages();
  };
  pick(Qt::Unchecked);
  EXPECT_EQ(view->IsToolBox(-1), 0);
  pick(Qt::Checked);
  EXPECT_EQ(view->IsToolBox(-1), 1);
  EXPECT_EQ(paletteTips().front(), "Text Entry");
  host.Frame()->RememberWindowPosition();
  pf::RegistryValue stored;
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser, "Software\\Korvalt\\Vekmosaicworks\\4.1\\WindowPos\\",
                                    "ToolBox", &stored));
  // Flags, then the show command.
  EXPECT_EQ(stored.bytes.substr(0, 4), "0,1,");
}

// The sheet lists each page's toolboxes sorted, shows only "CHECKED" as
// checked, and OK leaves the sections of pages never opened as they were.
TEST_F(Launchers, ToolboxSelectionSortedAndUnopenedPagesKept) {
  writeText(home + "/system/toolbox/toolbox.dat",
            "[system]\r\nSystem=YES\r\n[user]\r\nMine=checked\r\n[option]\r\nExtras=CHECKED\r\n");
  writeText(home + "/nametab.lst", readText(home + "/nametab.lst") +
                                       ";;;[user]Zeta;\r\nZoZeta  \"Zokheart\"  \"Zeta Vek\"\r\n"
                                       ";;;[user]alpha;\r\nZoAlpha  \"Zokheart\"  \"Alpha Vek\"\r\n");
  whenOpen<ZOSelectToolboxes>([&](ZOSelectToolboxes *sheet) {
    QListWidget *user = sheet->GetPage(0)->List();
    QStringList names;
    for (int i = 0; i < user->count(); ++i) names << user->item(i)->text();
    EXPECT_EQ(names, QStringList({"alpha", "Mine", "Zeta"}));
    EXPECT_EQ(user->item(1)->checkState(), Qt::Unchecked);  // "checked" is not "CHECKED"
    openTab(sheet, 1);
    EXPECT_EQ(sheet->GetPage(1)->List()->item(0)->checkState(), Qt::Unchecked);  // nor is "YES"
    press(sheet, IDOK);
  });
  EXPECT_EQ(SelectToolbox(view), 1);
  EXPECT_EQ(readText(zotest::storedFile(home, "system/toolbox/toolbox.dat")),
            "[system]\r\nSystem=UNCHECKED\r\n[user]\r\nMine=UNCHECKED\r\nZeta=UNCHECKED\r\nalpha=UNCHECKED\r\n"
            "[option]\r\nExtras=CHECKED\r\n");
}

// A composite vek chosen in its selector gets a button on the composite
// toolbox; a press and a rectangle load its vek file there.
TEST_F(Launchers, CompositeToolboxLoadsItsVekFile) {
  auto *saved = new ZoSimpleVek;
  NxRectangle area(0, 0, 70, 40);
  ASSERT_TRUE(saved->create(nullptr, &area, 1, NXBORDER_SOLID));
  const std::string vekFile = pf::toSystemPath(home + "/usr/saveveks/box.vek");
  QDir().mkpath(QString::fromStdString(home + "/usr/saveveks"));
  ASSERT_TRUE(saved->save(const_cast<char *>(vekFile.c_str()), 1, ZO_NATIVE_WRITE));
  saved->destroy();
  pf::processPendingMessages();
  writeText(home + "/system/toolbox/compvek.lst",
            ";;;[compvek]Samples;\r\nA Box;  \"Zokheart\"  \"$(ZODIR)\\usr\\saveveks\\box.vek\"\r\n");

  whenOpen<ZOSelectToolboxes>([&](ZOSelectToolboxes *sheet) {
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Composite Vek Toolbox Selector"));
    ASSERT_EQ(sheet->GetPageCount(), 1);
    ASSERT_EQ(sheet->GetPage(0)->List()->count(), 1);
    sheet->GetPage(0)->List()->item(0)->setCheckState(Qt::Checked);
    press(sheet, IDOK);
  });
  EXPECT_EQ(SelectCompToolbox(view), IDOK);
  EXPECT_EQ(readText(zotest::storedFile(home, "system/toolbox/compvek.dat")), "[compvek]\r\nSamples=CHECKED\r\n");
  ZoToolBox *box = host.Frame()->GetToolBox(8);
  ASSERT_NE(box, nullptr);
  view->SetToolBox(8, 1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  EXPECT_EQ(box->GetCurrentPage()->tips, std::vector<std::string>{"A Box"});
  EXPECT_EQ(box->ButtonOperationMode(), 20);

  auto *button = qobject_cast<QToolButton *>(box->widgetForAction(box->ButtonAt(0)));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_EQ(OpMode(), 20);
  ASSERT_NE(GetCreateVekName(), nullptr);
  EXPECT_EQ(pf::mapPath(GetCreateVekName()), pf::mapPath(vekFile));

  zotest::mouseDrag(pf::widgetOf(host.View()), QPoint(150, 120), QPoint(200, 160));
  ZoSimpleVek *loaded = host.Desk()->FindVekByPoint(host.Desk(), 160, 130);
  ASSERT_NE(loaded, nullptr);
  NxRectangle *r = loaded->get_view()->GetRegion();
  EXPECT_EQ(r->X(), 150);
  EXPECT_EQ(r->Y(), 120);
  EXPECT_EQ(r->Width(), 70u);
  EXPECT_EQ(r->Height(), 40u);
  EXPECT_FALSE(button->isChecked());
}

// The vek selector answers the class of the nick name, or its library when
// the sample is chosen.
TEST_F(Launchers, VekSelectorAnswersClassOrLibrary) {
  struct Case {
    int target;
    const char *answer;
    int makeVek;
  } cases[] = {{0, "ZoInkeyVek", 1}, {1, "Zokheart", 0}};
  // The sample must be on the manual path, "usr/man" of the installation,
  // before the selector takes it.
  writeText(home + "/usr/man/Zokheart.spl", "");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.target);
    whenOpen<ZOLoadManual>([&](ZOLoadManual *selector) {
      EXPECT_EQ(selector->windowTitle(), QStringLiteral("New vek"));
      QList<QListWidgetItem *> found = selector->List()->findItems(QStringLiteral("Text Entry"), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      selector->List()->setCurrentItem(found.front());
      QList<QRadioButton *> radios = selector->findChildren<QRadioButton *>();
      ASSERT_EQ(radios.size(), 2);
      QTest::mouseClick(radios[c.target], Qt::LeftButton, {}, QPoint(6, radios[c.target]->height() / 2));
      press(selector, IDOK);
    });
    const char *answer = DoModalSelectList(view, "New vek");
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, c.answer);
    EXPECT_EQ(CheckLoadTarget(), c.makeVek);
  }
  // Cancelled: nothing.
  whenOpen<ZOLoadManual>([](ZOLoadManual *selector) { press(selector, IDCANCEL); });
  EXPECT_EQ(DoModalSelectList(view, "New vek"), nullptr);
}

// A sample that is not on the manual path is told and the selector stays
// open for another choice.
TEST_F(Launchers, VekSelectorKeepsOpenWhileTheSampleIsMissing) {
  ASSERT_TRUE(QFile::remove(QString::fromStdString(home + "/usr/man/Zokheart.spl")));
  QString notice;
  bool stayed = false;
  whenOpen<ZOLoadManual>([&](ZOLoadManual *selector) {
    selector->List()->setCurrentItem(selector->List()->findItems(QStringLiteral("Text Entry"), Qt::MatchExactly).value(0));
    QRadioButton *sample = selector->findChildren<QRadioButton *>().value(1);
    ASSERT_NE(sample, nullptr);
    QTest::mouseClick(sample, Qt::LeftButton, {}, QPoint(6, sample->height() / 2));
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(zotest::waitUntil([&] { return QApplication::activeModalWidget() != selector; }));
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      notice = box->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    press(selector, IDOK);
    stayed = selector->isVisible();
    press(selector, IDCANCEL);
  });
  EXPECT_EQ(DoModalSelectList(view, "New vek"), nullptr);
  EXPECT_EQ(notice, QStringLiteral("The sample of this vek cannot be opened."));
  EXPECT_TRUE(stayed);
}

// Without a name table the selector tells so and answers nothing.
TEST_F(Launchers, VekSelectorWithoutNameTable) {
  QFile::remove(QString::fromStdString(home + "/nametab.lst"));
  QString shown;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(zotest::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget *box = QApplication::activeModalWidget();
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) shown = label->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(DoModalSelectList(view, "New vek"), nullptr);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Nametab.lst is not found."))) << shown.toStdString();
}

}  // namespace
