// The registries opened from the Tools menu on a copy of the installation
// and answered by real input: a plug-in class registered and made from the
// palette, a vek dragged to another toolbox and found there after a restart,
// a data type registered that a script then declares, Cancel, and OK on a
// read-only installation. What the registries write lands in the user's data,
// read in front of the installation, which stays as it was. And every dialog
// with a field for a file, given a path as a Linux user types it.
#include "host/host.h"

#include "desktop/Zobench.h"
#include "dialogs/registry/ZODataTypes.h"
#include "dialogs/registry/ZORegistry.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/file/pathmap.h"
#include "platform/objects/oledialogs.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "tests/support/window_input.h"
#include "tests/support/test_util.h"
#include "tests/support/user_data.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/Zokscribe.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

using zotest::readText;
using zotest::writeText;

// A directory no one may change while it lives: without write permission,
// or (for root, whom permissions do not stop) marked immutable.
struct ReadOnlyDirectory {
  std::string path;
  bool immutable = false, done = false;
  explicit ReadOnlyDirectory(std::string p) : path(std::move(p)) {
    if (::geteuid() != 0) {
      done = ::chmod(path.c_str(), 0555) == 0;
      return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      done = immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }
  ~ReadOnlyDirectory() {
    if (!done) return;
    if (!immutable) {
      ::chmod(path.c_str(), 0755);
      return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
  }
};

// What the desktop's files were before a test, put back after it.
const char *const kFiles[] = {"nametab.lst", "system/toolbox/toolbox.dat", "system/toolbox/compvek.lst",
                              "system/toolbox/compvek.dat"};

struct Registries : ::testing::Test {
  static inline zotest::TempDir *place = nullptr;
  static inline std::string home;
  zotest::FreshStore store;
  zohost::Host host;
  bool running = false;
  QStringList messages;

  static void SetUpTestSuite() {
    place = new zotest::TempDir;
    home = place->file("zo-home");
    zotest::copyTree(QString::fromStdString(zotest::installation()), QString::fromStdString(home), true);
    QFile::copy(ZO_TEST_PLUGIN_DIR "/libTestMeter.so", QString::fromStdString(home + "/system/veklib/libTestMeter.so"));
    for (const char *f : kFiles) QFile::copy(QString::fromStdString(home + "/" + f), QString::fromStdString(home + "/" + f + ".orig"));
  }
  static void TearDownTestSuite() {
    delete place;
    place = nullptr;
  }
  void SetUp() override {
    for (const char *f : kFiles) writeText(home + "/" + f, readText(home + "/" + f + ".orig"));
    QFile::copy(ZO_TEST_PLUGIN_DIR "/libTestMeter.so", QString::fromStdString(home + "/system/veklib/libTestMeter.so"));
    QFile::remove(QString::fromStdString(home + "/Userdef.lst"));
    QDir(QString::fromStdString(home + "/usr/datalib")).removeRecursively();
    // A user toolbox beside the shipped system one.
    writeText(home + "/nametab.lst",
              readText(home + "/nametab.lst") + ";;;[user]Mine;\r\nZoMine              \"Zokheart\"  \"Mine Vek\"\r\n");
    start();
  }
  void TearDown() override { stop(); }
  void start() {
    std::vector<std::string> words{"zo", "-ZODIR", home};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data()));
    running = true;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.Frame()));
  }
  void stop() {
    if (!running) return;
    running = false;
    SetCreateVekName(nullptr);
    OpMode() = -1;
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    host.Run();
    host.Release();
  }

  // Picks the Tools menu's item, and hands the modal dialog of the type to
  // the answer once it is up.
  template <class Dialog>
  void open(const QString &item, std::function<void(Dialog *)> answer) {
    bool shown = false;
    QTimer poll;
    zotest::whenModal<Dialog>(&poll, [&](Dialog *d) {
      shown = true;
      answer(d);
    });
    QAction *action = nullptr;
    for (QAction *top : host.Frame()->menuBar()->actions())
      if (QMenu *m = top->menu()) {
        emit m->aboutToShow();
        for (QAction *a : m->actions())
          if (a->text() == item) action = a;
      }
    ASSERT_NE(action, nullptr) << item.toStdString();
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_TRUE(shown);
  }

  // The next dialog of the type, given to the answer (it must end it).
  template <class Dialog>
  void next(std::function<void(Dialog *)> answer) {
    auto *poll = new QTimer;
    zotest::whenModal<Dialog>(poll, [poll, answer](Dialog *d) {
      poll->deleteLater();
      answer(d);
    });
  }
  // Message boxes that come up are recorded and answered with OK.
  void answerBoxes(QTimer &timer) {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      messages << box->text();
      box->button(QMessageBox::Ok)->click();
    });
    timer.start(10);
  }

  static void click(QWidget *dialog, int id) {
    auto *b = qobject_cast<QPushButton *>(GetDlgItem(dialog, id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    zotest::clickInWindow(b);
  }
  static void type(QWidget *dialog, int id, const QString &text) {
    auto *e = qobject_cast<QLineEdit *>(GetDlgItem(dialog, id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  // Clicks the tree's node with the text.
  static QTreeWidgetItem *pick(ZOTreeCtrl *tree, const QString &text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    if (found.isEmpty()) return nullptr;
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    EXPECT_EQ(tree->currentItem(), found.first());
    return found.first();
  }
  static QStringList children(QTreeWidgetItem *node) {
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
  }
  // The file the product reads for a path of the installation: the user's
  // copy when there is one.
  static std::string stored(const std::string &relative) { return zotest::storedFile(home, relative); }
  static std::string storedText(const std::string &relative) { return readText(stored(relative)); }
  std::vector<std::string> paletteTips() {
    std::vector<std::string> tips;
    if (ZoToolBox *box = host.Frame()->GetToolBox(-1)) tips = box->GetCurrentPage()->tips;
    return tips;
  }
};

// A class of a test plug-in registered in the system toolbox: its library
// is copied into the vek library directory, the name table lists it first
// in its page, and the palette's new button makes the vek.
TEST_F(Registries, PluginClassRegisteredAndMadeFromThePalette) {
  QTimer boxes;
  answerBoxes(boxes);
  const std::string library = pf::toSystemPath(ZO_TEST_PLUGIN_DIR "/libTestMeter.so");
  QFile::remove(QString::fromStdString(home + "/system/veklib/libTestMeter.so"));
  open<ZOVekRegistry>("&Vek Register...", [&](ZOVekRegistry *d) {
    ZOTreeCtrl *tree = d->Tree();
    // Opening selects the System root: only New Toolbox is enabled.
    EXPECT_TRUE(GetDlgItem(d, 36094)->isEnabled());
    EXPECT_FALSE(GetDlgItem(d, 36093)->isEnabled());
    EXPECT_FALSE(GetDlgItem(d, 36078)->isEnabled());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(stored("system/toolbox/toolbox.bak"))));
    pick(tree, "System");
    next<ZONewEditVek>([&](ZONewEditVek *v) {
      EXPECT_EQ(v->windowTitle(), QStringLiteral("New Vek Details"));
      type(v, 36095, "Meter");
      type(v, 36096, "ZoTestMeter");
      type(v, 36061, QString::fromStdString(library));
      click(v, IDOK);
    });
    click(d, 36093);
    EXPECT_TRUE(children(tree->findItems("System", Qt::MatchExactly | Qt::MatchRecursive).value(0)).contains("Meter"));
    click(d, IDOK);
  });
  EXPECT_FALSE(QFile::exists(QString::fromStdString(stored("system/toolbox/toolbox.bak"))));
  EXPECT_EQ(readText(stored("system/veklib/libTestMeter.so")), readText(ZO_TEST_PLUGIN_DIR "/libTestMeter.so"));
  const std::string table = storedText("nametab.lst");
  EXPECT_NE(table.find(";;;[system]System;\r\nZoTestMeter         \"TestMeter\" \"Meter\"\r\n"), std::string::npos)
      << table;
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Are you sure you want to copy")) << messages[0].toStdString();

  const auto tips = paletteTips();
  const auto at = std::find(tips.begin(), tips.end(), "Meter");
  ASSERT_NE(at, tips.end());
  ZoToolBox *box = host.Frame()->GetToolBox(-1);
  auto *button = qobject_cast<QToolButton *>(box->widgetForAction(box->ButtonAt(static_cast<int>(at - tips.begin()))));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  zotest::mouseDrag(pf::widgetOf(host.View()), QPoint(150, 120), QPoint(260, 180));
  ZoSimpleVek *made = host.Desk()->FindVekByPoint(host.Desk(), 200, 150);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->get_class_name(), "ZoTestMeter");
}

// A vek dragged onto another toolbox is stored as that toolbox's first
// entry and shows there when the registry opens after a rebuild of the
// installation and a restart; a new toolbox's selection key reaches the
// toolbox file.
TEST_F(Registries, VekDraggedToAnotherToolboxStaysThereAfterARestart) {
  open<ZOVekRegistry>("&Vek Register...", [&](ZOVekRegistry *d) {
    ZOTreeCtrl *tree = d->Tree();
    QTreeWidgetItem *entry = pick(tree, "Text Entry");
    QTreeWidgetItem *mine = tree->findItems("Mine", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(entry && mine);
    tree->scrollToItem(mine);
    zotest::dragInWindow(tree->viewport(), tree->visualItemRect(entry).center(), tree->visualItemRect(mine).center());
    mine = tree->findItems("Mine", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    EXPECT_EQ(children(mine), QStringList({"Mine Vek", "Text Entry"}));
    pick(tree, "User Toolboxes");
    next<ZOEditToolbox>([&](ZOEditToolbox *t) {
      type(t, 36134, "Spare");
      click(t, IDOK);
    });
    click(d, 36094);
    click(d, IDOK);
  });
  const std::string table = storedText("nametab.lst");
  EXPECT_NE(table.find(";;;[user]Mine;\r\nZoInkeyVek          \"Zokheart\"  \"Text Entry\"\r\nZoMine "), std::string::npos)
      << table;
  EXPECT_NE(storedText("system/toolbox/toolbox.dat").find("Spare=CHECKED"), std::string::npos);

  stop();
  // The build copies the installation's files over it again.
  for (const char *f : kFiles) writeText(home + "/" + f, readText(home + "/" + f + ".orig"));
  start();
  EXPECT_NE(storedText("system/toolbox/toolbox.dat").find("Spare=CHECKED"), std::string::npos);
  open<ZOVekRegistry>("&Vek Register...", [&](ZOVekRegistry *d) {
    ZOTreeCtrl *tree = d->Tree();
    EXPECT_EQ(children(tree->findItems("Mine", Qt::MatchExactly | Qt::MatchRecursive).value(0)),
              QStringList({"Mine Vek", "Text Entry"}));
    EXPECT_FALSE(children(tree->findItems("System", Qt::MatchExactly | Qt::MatchRecursive).value(0)).contains("Text Entry"));
    click(d, IDCANCEL);
  });
}

// Cancel after edits leaves every file as it was and removes the work copy.
TEST_F(Registries, CancelChangesNothing) {
  const std::string table = storedText("nametab.lst"), selections = storedText("system/toolbox/toolbox.dat");
  QTimer boxes;
  answerBoxes(boxes);
  open<ZOVekRegistry>("&Vek Register...", [&](ZOVekRegistry *d) {
    pick(d->Tree(), "Mine");
    click(d, 36060);  // deleted, after the question
    pick(d->Tree(), "User Toolboxes");
    next<ZOEditToolbox>([&](ZOEditToolbox *t) {
      type(t, 36134, "Spare");
      click(t, IDOK);
    });
    click(d, 36094);
    click(d, IDCANCEL);
  });
  EXPECT_EQ(storedText("nametab.lst"), table);
  EXPECT_EQ(storedText("system/toolbox/toolbox.dat"), selections);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(stored("system/toolbox/toolbox.bak"))));
}

// A read-only installation: OK keeps the changes in the user's data, and no
// file under the installation changes (checked by comparing, since root
// writes where permissions say no).
TEST_F(Registries, ReadOnlyInstallationKeepsTheChangesInTheUsersData) {
  ReadOnlyDirectory top(home), toolbox(home + "/system/toolbox");
  const auto before = zotest::treeSnapshot(home);
  QTimer boxes;
  answerBoxes(boxes);
  open<ZOVekRegistry>("&Vek Register...", [&](ZOVekRegistry *d) {
    ZOTreeCtrl *tree = d->Tree();
    QTreeWidgetItem *entry = pick(tree, "Text Entry");
    QTreeWidgetItem *mine = tree->findItems("Mine", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    tree->scrollToItem(mine);
    zotest::dragInWindow(tree->viewport(), tree->visualItemRect(entry).center(), tree->visualItemRect(mine).center());
    click(d, IDOK);
  });
  open<CDataTypeRegistry>("D&ata Type Register...", [&](CDataTypeRegistry *d) { click(d, IDOK); });
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_NE(storedText("nametab.lst").find(";;;[user]Mine;\r\nZoInkeyVek "), std::string::npos);
  EXPECT_EQ(stored("nametab.lst"), pf::userDataDirectory() + "/nametab.lst");
  EXPECT_EQ(storedText("Userdef.lst"), "BINARY              ZoBinary\r\n");
  EXPECT_EQ(zotest::treeSnapshot(home), before);
}

// A user's data directory that cannot be made: OK says which file could not
// be written and changes none; the dialog stays open for Cancel.
TEST_F(Registries, UnwritableUsersDataFailsAndChangesNothing) {
  const std::string table = storedText("nametab.lst"), selections = storedText("system/toolbox/toolbox.dat");
  // A file where the directory would be.
  writeText(pf::userDataDirectory(), "in the way");
  QTimer boxes;
  answerBoxes(boxes);
  open<ZOVekRegistry>("&Vek Register...", [&](ZOVekRegistry *d) {
    ZOTreeCtrl *tree = d->Tree();
    QTreeWidgetItem *entry = pick(tree, "Text Entry");
    QTreeWidgetItem *mine = tree->findItems("Mine", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    tree->scrollToItem(mine);
    zotest::dragInWindow(tree->viewport(), tree->visualItemRect(entry).center(), tree->visualItemRect(mine).center());
    click(d, IDOK);
    EXPECT_TRUE(zotest::waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(d->isVisible());
    click(d, IDCANCEL);
  });
  open<CDataTypeRegistry>("D&ata Type Register...", [&](CDataTypeRegistry *d) {
    click(d, IDOK);
    EXPECT_TRUE(zotest::waitUntil([&] { return messages.size() >= 2; }));
    click(d, IDCANCEL);
  });
  ASSERT_GE(messages.size(), 2);
  EXPECT_TRUE(messages[0].startsWith("The changes could not be saved")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("nametab.lst")) << messages[0].toStdString();
  EXPECT_TRUE(messages.last().contains("No file has been changed.")) << messages.last().toStdString();
  EXPECT_EQ(storedText("nametab.lst"), table);
  EXPECT_EQ(storedText("system/toolbox/toolbox.dat"), selections);
  EXPECT_EQ(readText(pf::userDataDirectory()), "in the way");
}

// OK replaces the name table and then the toolbox file: when the second
// cannot be replaced, the first is put back, so that the message's "No file
// has been changed" holds.
TEST_F(Registries, AFailureAtTheSecondFileLeavesTheNameTableAsItWas) {
  const std::string table = storedText("nametab.lst"), selections = storedText("system/toolbox/toolbox.dat");
  const QString dat = QString::fromStdString(pf::userDataDirectory() + "/system/toolbox/toolbox.dat");
  QTimer boxes;
  answerBoxes(boxes);
  open<ZOVekRegistry>("&Vek Register...", [&](ZOVekRegistry *d) {
    ZOTreeCtrl *tree = d->Tree();
    QTreeWidgetItem *entry = pick(tree, "Text Entry");
    QTreeWidgetItem *mine = tree->findItems("Mine", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    tree->scrollToItem(mine);
    zotest::dragInWindow(tree->viewport(), tree->visualItemRect(entry).center(), tree->visualItemRect(mine).center());
    // A directory that holds something cannot be replaced by the new file.
    ASSERT_TRUE(QDir().mkpath(dat + "/held"));
    click(d, IDOK);
    EXPECT_TRUE(zotest::waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(d->isVisible());
    click(d, IDCANCEL);
  });
  ASSERT_TRUE(QDir(dat).removeRecursively());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("toolbox.dat")) << messages[0].toStdString();
  EXPECT_EQ(storedText("nametab.lst"), table);
}

// A data type registered from the test plug-in: the name table's
// DATATYPES page and the user type list name it, and a procedure script
// then declares a slot of its type.
TEST_F(Registries, DataTypeRegisteredAndDeclaredByAScript) {
  QTimer boxes;
  answerBoxes(boxes);
  const std::string library = pf::toSystemPath(home + "/system/veklib/libTestMeter.so");
  open<CDataTypeRegistry>("D&ata Type Register...", [&](CDataTypeRegistry *d) {
    next<CNewDataType>([&](CNewDataType *n) {
      EXPECT_EQ(n->windowTitle(), QStringLiteral("Add New DataType"));
      type(n, 36077, "  TestPoint ");
      type(n, 36079, QString::fromStdString(library));
      click(n, IDOK);
    });
    click(d, 36001);
    // Beside the data type the installation ships.
    EXPECT_EQ(d->List()->count(), 2);
    EXPECT_EQ(d->List()->findItems(QStringLiteral("TestPoint"), Qt::MatchExactly).size(), 1);
    click(d, IDOK);
  });
  const std::string table = storedText("nametab.lst");
  EXPECT_NE(table.find("TestPoint           \"TestMeter\"\r\n", table.find(";;;DATATYPES;\r\n")), std::string::npos)
      << table;
  EXPECT_EQ(storedText("Userdef.lst"), "BINARY              ZoBinary\r\nPOINT               TestPoint\r\n");
  // The data library directory got its copy, after the question.
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages[0].startsWith("Are you sure you want to copy"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(stored("usr/datalib/libTestMeter.so"))));

  SetCreateVekName(N("ZoProcedureVek"));
  OpMode() = 0;
  zotest::mouseDrag(pf::widgetOf(host.View()), QPoint(40, 40), QPoint(300, 200));
  ZoSimpleVek *proc = host.Desk()->FindVekByPoint(host.Desk(), 100, 100);
  ASSERT_NE(proc, nullptr);
  ASSERT_STREQ(proc->get_class_name(), "ZoProcedureVek");
  char *script = N("slot Number x; slot POINT where;\naction x() { }\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &script));
  EXPECT_EQ(*static_cast<double *>(proc->get_model()->get_value(N("errno"))), 0);
  EXPECT_NE(proc->get_model()->get_slot(N("where")), nullptr);
  proc->destroy();
  pf::processPendingMessages();
}

}  // namespace

namespace {

// A class its library does not serve is named, and neither the name table
// nor the user type list is written: the dialog stays for a correction.
TEST_F(Registries, DataTypeWithoutItsClassWritesNothing) {
  const std::string table = storedText("nametab.lst");
  QTimer boxes;
  answerBoxes(boxes);
  const std::string library = pf::toSystemPath(home + "/system/veklib/libTestMeter.so");
  open<CDataTypeRegistry>("D&ata Type Register...", [&](CDataTypeRegistry *d) {
    next<CNewDataType>([&](CNewDataType *n) {
      type(n, 36077, "NoSuchPoint");
      type(n, 36079, QString::fromStdString(library));
      click(n, IDOK);
    });
    click(d, 36001);
    click(d, IDOK);
    EXPECT_TRUE(zotest::waitUntil([&] { return messages.size() >= 2; }));
    EXPECT_TRUE(d->isVisible());
    click(d, IDCANCEL);
  });
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[1].startsWith("NoSuchPoint doesn't exist")) << messages[1].toStdString();
  EXPECT_EQ(storedText("nametab.lst"), table);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(stored("Userdef.lst"))));
}

// A composite toolbox and a composite vek in it: the table gets the page,
// the name with its ';', the image and the placement; the toolbox file the
// new toolbox's key.
TEST_F(Registries, CompositeVekRegistered) {
  open<ZOCompVekRegistry>("C&omposite Vek Register...", [&](ZOCompVekRegistry *d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Composite Vek Register"));
    pick(d->Tree(), "Composite Vek Toolbox");
    next<ZOEditToolbox>([&](ZOEditToolbox *t) {
      type(t, 36134, "Samples");
      click(t, IDOK);
    });
    click(d, 36094);
    pick(d->Tree(), "Samples");
    next<ZOCompDialog>([&](ZOCompDialog *c) {
      EXPECT_EQ(c->windowTitle(), QStringLiteral("Composite Vek New"));
      type(c, 36058, "A Box");
      type(c, 36057, "/icons/box.ico");
      type(c, 36059, "C:\\veks\\box.vek");
      click(c, IDOK);
    });
    click(d, 36093);
    click(d, IDOK);
  });
  EXPECT_NE(storedText("system/toolbox/compvek.lst")
                .find(";;;[compvek]Samples;\r\nA Box;              \"\\icons\\box.ico\" \"C:\\veks\\box.vek\"\r\n"),
            std::string::npos)
      << storedText("system/toolbox/compvek.lst");
  EXPECT_NE(storedText("system/toolbox/compvek.dat").find("Samples=CHECKED"), std::string::npos)
      << storedText("system/toolbox/compvek.dat");
}

}  // namespace

namespace {

// Picks the item with the command from the frame's menu bar with the mouse.
bool pickFromMenuBar(CZOMainFrame *frame, unsigned id) {
  QMenuBar *bar = frame->menuBar();
  for (QAction *top : bar->actions()) {
    QMenu *menu = top->menu();
    if (!menu) continue;
    for (QAction *a : menu->actions()) {
      if (a->data().toUInt() != id) continue;
      zotest::clickInWindow(bar, bar->actionGeometry(top).center());
      if (!zotest::waitUntil([&] { return menu->isVisible(); })) return false;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      pf::processPendingMessages();
      return true;
    }
  }
  return false;
}

// Types the text into the field as a user does: a click on it in its
// window, everything in it selected and deleted, then the keys.
void typeInto(QWidget *field, const std::string &text) {
  ASSERT_NE(field, nullptr);
  zotest::clickInWindow(field, QPoint(std::min(12, field->width() / 2), field->height() / 2));
  QWindow *w = field->window()->windowHandle();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  for (char c : text) QTest::keyClick(w, c);
  pf::processPendingMessages();
}

// Opens the modal dialog of the class with the menu command and answers it.
template <class Dialog>
void fromMenu(CZOMainFrame *frame, unsigned command, std::function<void(Dialog *)> answer) {
  bool answered = false;
  QTimer poll;
  zotest::whenModal<Dialog>(&poll, [&](Dialog *d) {
    answered = true;
    answer(d);
  });
  EXPECT_TRUE(pickFromMenuBar(frame, command)) << command;
  EXPECT_TRUE(answered) << command;
}

QWidget *item(QWidget *dialog, int id) { return dialog->findChild<QWidget *>(QString::number(id)); }
QLineEdit *comboEdit(QWidget *dialog, int id) {
  auto *combo = qobject_cast<QComboBox *>(item(dialog, id));
  return combo ? combo->lineEdit() : nullptr;
}

// Every dialog with a field for a file or folder takes the path as a Linux
// user types it, "/tmp/out/doubler.vek" or "~/out/doc.txt": what it
// registers names that file, what it writes lands there and what it reads
// comes from there.
TEST_F(Registries, EveryFieldForAFileTakesAPosixPath) {
  QTimer boxes;
  answerBoxes(boxes);
  const std::string out = place->file("out");
  QDir().mkpath(QString::fromStdString(out));
  // The user's home, for the paths typed from it.
  zotest::EnvScope homeDirectory("HOME", place->path().c_str());
  CZOMainFrame *frame = host.Frame();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  // A vek on the desk, for the document generator to describe.
  auto *shown = new ZoSimpleVek;
  NxRectangle area(400, 300, 80, 60);
  ASSERT_TRUE(shown->create(nullptr, &area, 1, NXBORDER_SOLID));
  shown->show();

  auto generator = [&] {
    EXPECT_TRUE(pickFromMenuBar(frame, 35364));
    CDocDlg *d = DocumentorDialog();
    EXPECT_NE(d, nullptr);
    if (d) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    }
    return d;
  };

  struct Row {
    const char *dialog;
    std::function<void()> run;
    // The questions it asks (the copy of a library into the installation's).
    int questions = 0;
  };
  const Row rows[] = {
      {"New Vek Details: the library of a vek class",
       [&] {
         const std::string library = ZO_TEST_PLUGIN_DIR "/libTestMeter.so";
         QFile::remove(QString::fromStdString(home + "/system/veklib/libTestMeter.so"));
         fromMenu<ZOVekRegistry>(frame, 35367, [&](ZOVekRegistry *d) {
           pick(d->Tree(), "System");
           next<ZONewEditVek>([&](ZONewEditVek *v) {
             typeInto(item(v, 36095), "Meter");
             typeInto(item(v, 36096), "ZoTestMeter");
             typeInto(item(v, 36061), library);
             click(v, IDOK);
           });
           click(d, 36093);
           click(d, IDOK);
         });
         EXPECT_NE(storedText("nametab.lst").find("ZoTestMeter         \"TestMeter\" \"Meter\"\r\n"),
                   std::string::npos);
         EXPECT_EQ(readText(stored("system/veklib/libTestMeter.so")), readText(library));
       },
       1},
      {"Add New DataType: the library of a data type",
       [&] {
         fromMenu<CDataTypeRegistry>(frame, 35362, [&](CDataTypeRegistry *d) {
           next<CNewDataType>([&](CNewDataType *n) {
             typeInto(item(n, 36077), "TestPoint");
             typeInto(item(n, 36079), home + "/system/veklib/libTestMeter.so");
             click(n, IDOK);
           });
           click(d, 36001);
           click(d, IDOK);
         });
         EXPECT_NE(storedText("nametab.lst").find("TestPoint           \"TestMeter\"\r\n"), std::string::npos);
         EXPECT_TRUE(QFile::exists(QString::fromStdString(stored("usr/datalib/libTestMeter.so"))));
       },
       1},
      {"Composite Vek New: the vek file and its picture",
       [&] {
         const std::string vek = out + "/doubler.vek", image = out + "/doubler.ico";
         writeText(vek, "");
         writeText(image, "");
         fromMenu<ZOCompVekRegistry>(frame, 35359, [&](ZOCompVekRegistry *d) {
           pick(d->Tree(), "Composite Vek Toolbox");
           next<ZOEditToolbox>([&](ZOEditToolbox *t) {
             typeInto(item(t, 36134), "Mine");
             click(t, IDOK);
           });
           click(d, 36094);
           pick(d->Tree(), "Mine");
           next<ZOCompDialog>([&](ZOCompDialog *c) {
             typeInto(item(c, 36058), "Doubler");
             typeInto(item(c, 36057), image);
             typeInto(item(c, 36059), vek);
             click(c, IDOK);
           });
           click(d, 36093);
           click(d, IDOK);
         });
         const std::string list = storedText("system/toolbox/compvek.lst");
         const std::string entry =
             "Doubler;            \"" + pf::toSystemPath(image) + "\" \"" + pf::toSystemPath(vek) + "\"";
         EXPECT_NE(list.find(entry), std::string::npos) << list;
         EXPECT_EQ(pf::mapPath(pf::toSystemPath(vek)), vek);
       }},
      {"Document Generator: the document written",
       [&] {
         CDocDlg *d = generator();
         ASSERT_NE(d, nullptr);
         QCheckBox *list = d->Page1()->list;
         if (!list->isChecked()) zotest::clickInWindow(list, QPoint(6, list->height() / 2));
         typeInto(comboEdit(d, 1145), "~/out/doc.txt");
         zotest::clickInWindow(item(d, 1));
         EXPECT_TRUE(zotest::waitUntil([] { return DocumentorDialog() == nullptr; }, 20000));
         EXPECT_FALSE(readText(out + "/doc.txt").empty());
       }},
      {"Document Generator: the settings saved and read",
       [&] {
         CDocDlg *d = generator();
         ASSERT_NE(d, nullptr);
         typeInto(comboEdit(d, 1146), "~/out/mine.zodenv");
         zotest::clickInWindow(item(d, 1084));
         const std::string saved = readText(out + "/mine.zodenv");
         EXPECT_FALSE(saved.empty());
         typeInto(comboEdit(d, 1146), out + "/mine.zodenv");
         zotest::clickInWindow(item(d, 1085));
         EXPECT_EQ(readText(out + "/mine.zodenv"), saved);
         zotest::clickInWindow(item(d, 2));
         EXPECT_TRUE(zotest::waitUntil([] { return DocumentorDialog() == nullptr; }));
       }},
      {"Print: the PDF file written",
       [&] {
         shown->select(1);
         bool answered = false;
         QTimer poll;
         QObject::connect(&poll, &QTimer::timeout, [&] {
           QWidget *d = QApplication::activeModalWidget();
           if (!d || !d->isVisible() || d->objectName() != "PrintSetWindow") return;
           poll.stop();
           answered = true;
           // The PDF file printer is the first.
           auto *printer = d->findChild<QComboBox *>(QStringLiteral("printer"));
           ASSERT_TRUE(printer && printer->currentData().toString() == "PDF");
           typeInto(d->findChild<QLineEdit *>(QStringLiteral("file")), "~/out/page.pdf");
           zotest::clickInWindow(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
         });
         poll.start(20);
         EXPECT_TRUE(pickFromMenuBar(frame, 35327));
         EXPECT_TRUE(answered);
         EXPECT_TRUE(zotest::waitUntil([&] { return readText(out + "/page.pdf").rfind("%PDF", 0) == 0; }, 10000));
         shown->deselect();
       }},
      {"Insert Object: the file embedded",
       [&] {
         writeText(out + "/notes.txt", "Typed by path\n");
         SetCreateVekName(N("ZoOleVek"));
         OpMode() = 0;
         QWidget *view = pf::widgetOf(host.View());
         zotest::mouseDrag(view, QPoint(40, 40), QPoint(240, 160));
         ZoSimpleVek *vek = host.Desk()->FindVekByPoint(host.Desk(), 140, 100);
         ASSERT_NE(vek, nullptr);
         ASSERT_STREQ(vek->get_class_name(), "ZoOleVek");
         QTimer poll;
         bool answered = false;
         zotest::whenModal<pf::OleInsertDialog>(&poll, [&](pf::OleInsertDialog *d) {
           answered = true;
           for (auto *b : d->findChildren<QRadioButton *>())
             if (b->text().remove('&') == "Create from File") zotest::clickInWindow(b, QPoint(6, b->height() / 2));
           typeInto(d->findChild<QLineEdit *>("File"), "~/out/notes.txt");
           zotest::clickInWindow(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
         });
         QPoint at;
         QWindow *w = zotest::topWindowAt(view, QPoint(100, 100), &at);
         QTest::qWait(QApplication::doubleClickInterval() + 20);
         QTest::mouseDClick(w, Qt::LeftButton, {}, at);
         EXPECT_TRUE(zotest::waitUntil([&] { return answered; }));
         EXPECT_TRUE(zotest::waitUntil([&] {
           pf::processPendingMessages();
           auto *text = static_cast<char **>(vek->get_model()->get_value(N("Text")));
           return text && *text && std::string(*text) == "Typed by path\n";
         }));
         vek->destroy();
         pf::processPendingMessages();
       }},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.dialog);
    messages.clear();
    r.run();
    EXPECT_EQ(messages.size(), r.questions) << messages.join(" | ").toStdString();
    for (const QString &m : messages) EXPECT_TRUE(m.startsWith("Are you sure you want to copy")) << m.toStdString();
  }
  shown->destroy();
  pf::processPendingMessages();
}

}  // namespace
