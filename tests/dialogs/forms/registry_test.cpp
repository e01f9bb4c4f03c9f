// The registries' shared pieces: path helpers, the user type list's lines,
// the files a registry OK replaces together, the tree's drag and drop on
// the item list, the toolbox name checks and the placing of a library.
#include "dialogs/registry/ZODataTypes.h"
#include "dialogs/registry/ZORegistry.h"
#include "dialogs/registry/ZORegistryFiles.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "tests/support/test_util.h"
#include "tests/support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using zotest::readText;
using zotest::writeText;
std::string sys(const std::string &posix) { return pf::toSystemPath(posix); }

// Every message box that comes up while it lives is recorded and answered
// with OK.
struct Boxes {
  QTimer timer;
  QStringList texts;
  Boxes() {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box) return;
      texts << box->text();
      if (QAbstractButton *ok = box->button(QMessageBox::Ok)) ok->click();
      else box->close();
    });
    timer.start();
  }
};

TEST(RegistryHelpers, PathEntriesAndBaseNames) {
  EXPECT_EQ(FindPathEntry("C:\\Zo\\usr\\veklib;C:\\Zo\\system\\veklib\\;D:\\x", "system\\veklib"),
            "C:\\Zo\\system\\veklib");
  EXPECT_EQ(FindPathEntry("C:\\Zo\\system\\veklib", "system\\veklib"), "C:\\Zo\\system\\veklib");
  EXPECT_EQ(FindPathEntry("C:\\a;D:\\b", "system\\veklib"), "");
  struct {
    const char *path, *base;
  } cases[] = {{"C:\\dir\\Meter.dll", "Meter"}, {"Meter", "Meter"}, {"a.b\\c", "c"}, {"x\\lib.v2.dll", "lib.v2"}};
  for (const auto &c : cases) EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
}

// The type name, blanks to column 20 (one at least), the class name.
TEST(RegistryHelpers, UserTypeListLines) {
  EXPECT_EQ(UserdefLine("POIN", "TestPoint"), "POIN" + std::string(16, ' ') + "TestPoint\r\n");
  EXPECT_EQ(UserdefLine("POINT", "TestPoint"), "POINT" + std::string(15, ' ') + "TestPoint\r\n");
  EXPECT_EQ(UserdefLine(std::string(20, 'T'), "C"), std::string(20, 'T') + " C\r\n");
  EXPECT_EQ(UserdefLine(std::string(25, 'T'), "C"), std::string(25, 'T') + " C\r\n");
}

// Files staged together are replaced together; when one cannot be written
// none is changed and nothing is left beside them.
TEST(RegistryFiles, AllOrNothing) {
  zotest::TempDir dir;
  writeText(dir.file("a.lst"), "old a");
  writeText(dir.file("b.dat"), "old b");
  {
    ZOFileSet files;
    EXPECT_TRUE(files.StageText(sys(dir.file("a.lst")), "new a"));
    EXPECT_FALSE(files.StageText(sys(dir.file("missing/b.dat")), "new b"));
    EXPECT_EQ(files.Failed(), sys(dir.file("missing/b.dat")));
  }
  EXPECT_EQ(readText(dir.file("a.lst")), "old a");
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList({"a.lst", "b.dat"}));

  ZOFileSet files;
  ASSERT_TRUE(files.StageText(sys(dir.file("a.lst")), "new a"));
  ASSERT_TRUE(files.StageText(sys(dir.file("b.dat")), "new b"));
  EXPECT_EQ(readText(dir.file("a.lst")), "old a");  // nothing before the commit
  std::string failed;
  ASSERT_TRUE(files.Commit(&failed));
  EXPECT_EQ(readText(dir.file("a.lst")), "new a");
  EXPECT_EQ(readText(dir.file("b.dat")), "new b");
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList({"a.lst", "b.dat"}));
}

// A rename that fails at the second file puts the first back as it was, so
// that "No file has been changed" holds.
TEST(RegistryFiles, FailureAtTheSecondFilePutsTheFirstBack) {
  zotest::TempDir dir;
  writeText(dir.file("a.lst"), "old a");
  // A directory with something in it cannot be replaced by a file.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("b.dat/inside"))));
  {
    ZOFileSet files;
    ASSERT_TRUE(files.StageText(sys(dir.file("a.lst")), "new a"));
    ASSERT_TRUE(files.StageText(sys(dir.file("b.dat")), "new b"));
    std::string failed;
    EXPECT_FALSE(files.Commit(&failed));
    EXPECT_EQ(failed, sys(dir.file("b.dat")));
  }
  EXPECT_EQ(readText(dir.file("a.lst")), "old a");
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList({"a.lst"}));
}

// The user type list is found without regard to case: writing it replaces
// the spelling on disk, and a second spelling is removed, so that a reader
// never meets an old list.
TEST(RegistryFiles, OneSpellingOfTheUserTypeList) {
  zotest::TempDir dir;
  writeText(dir.file("userdef.lst"), "OLD     Old\r\n");
  ZOFileSet files;
  ASSERT_TRUE(files.StageText(sys(dir.file("Userdef.lst")), "NEW     New\r\n"));
  ASSERT_TRUE(files.Commit(nullptr));
  ZORemoveOtherSpellings(sys(dir.file("Userdef.lst")));
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList({"userdef.lst"}));
  EXPECT_EQ(readText(dir.file("userdef.lst")), "NEW     New\r\n");

  writeText(dir.file("Userdef.lst"), "NEWER   Newer\r\n");  // two spellings
  ZORemoveOtherSpellings(sys(dir.file("Userdef.lst")));
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList({"Userdef.lst"}));
}

// ---- the tree -------------------------------------------------------------------------

struct Tree : ::testing::Test {
  ZOItemList items;
  ZOTreeCtrl tree{nullptr};
  QTreeWidgetItem *system = nullptr, *user = nullptr, *standard = nullptr, *mine = nullptr, *entry = nullptr,
                  *other = nullptr;
  void SetUp() override {
    items = {ZOTreeItem(1, "[system]", "Standard", "", ""), ZOTreeItem(0, "", "ZoInkeyVek", "Text Entry", "Zokheart"),
             ZOTreeItem(0, "", "ZoClock", "Clock", "Clock"), ZOTreeItem(1, "[user]", "Mine", "", ""),
             ZOTreeItem(0, "", "ZoMine", "Mine Vek", "Zokheart")};
    system = new QTreeWidgetItem(&tree, QStringList{"System Toolboxes"});
    user = new QTreeWidgetItem(&tree, QStringList{"User Toolboxes"});
    new QTreeWidgetItem(&tree, QStringList{"Options Toolboxes"});
    standard = tree.InsertSorted(system, "Standard", {});
    entry = tree.InsertSorted(standard, "Text Entry", {});
    tree.InsertSorted(standard, "Clock", {});
    mine = tree.InsertSorted(user, "Mine", {});
    other = tree.InsertSorted(mine, "Mine Vek", {});
    tree.expandAll();
    tree.SetItemList(&items);
    tree.resize(300, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  }
  QPoint at(QTreeWidgetItem *node) { return tree.visualItemRect(node).center(); }
  // Press, a few moves and the release through the window, as a user drags
  // with the button; the cursor shown over the last point before the release.
  Qt::CursorShape drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    QWidget *vp = tree.viewport();
    QPoint a, b;
    QWindow *w = zotest::topWindowAt(vp, from, &a);
    zotest::topWindowAt(vp, to, &b);
    QTest::mousePress(w, button, {}, a);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(w, a + (b - a) * i / 4);
    const Qt::CursorShape shown = vp->cursor().shape();
    QTest::mouseRelease(w, button, {}, b);
    return shown;
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const ZOTreeItem &i : items) out.push_back((i.IsToolbox() ? i.ToolboxType() : "") + i.VekName());
    return out;
  }
  static QStringList children(QTreeWidgetItem *node) {
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
  }
};

// An entry dropped on another toolbox becomes that toolbox's first entry,
// in the tree and in the list; with the right button as with the left.
TEST_F(Tree, EntryMovesToAnotherToolbox) {
  EXPECT_EQ(drag(at(entry), at(mine), Qt::RightButton), Qt::ArrowCursor);
  EXPECT_EQ(children(standard), QStringList({"Clock"}));
  EXPECT_EQ(children(mine), QStringList({"Mine Vek", "Text Entry"}));
  EXPECT_EQ(listed(), (std::vector<std::string>{"[system]Standard", "ZoClock", "[user]Mine", "ZoInkeyVek", "ZoMine"}));
  EXPECT_FALSE(tree.Dragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);  // the window's other controls hear the mouse again
}

// A toolbox dropped on another root keeps its entries and its place in the list.
TEST_F(Tree, ToolboxMovesWithItsEntries) {
  drag(at(standard), at(user));
  ASSERT_EQ(children(user), QStringList({"Mine", "Standard"}));
  EXPECT_EQ(system->childCount(), 0);
  EXPECT_EQ(children(user->child(1)), QStringList({"Clock", "Text Entry"}));
  EXPECT_EQ(listed(),
            (std::vector<std::string>{"[user]Standard", "ZoInkeyVek", "ZoClock", "[user]Mine", "ZoMine"}));
}

// Drops the rules refuse show the no-drop cursor and change nothing, as do
// a root dragged, a drop on the own parent and a release outside the tree.
TEST_F(Tree, RefusedDropsChangeNothing) {
  const auto before = listed();
  EXPECT_EQ(drag(at(entry), at(user)), Qt::ForbiddenCursor);    // entry on a root
  EXPECT_EQ(drag(at(entry), at(other)), Qt::ForbiddenCursor);   // entry on an entry
  EXPECT_EQ(drag(at(mine), at(standard)), Qt::ForbiddenCursor);  // toolbox on a toolbox
  EXPECT_EQ(drag(at(entry), at(standard)), Qt::ArrowCursor);    // on its own toolbox
  drag(at(system), at(user));                                    // a root
  drag(at(entry), QPoint(at(mine).x(), tree.viewport()->height() + 40));
  EXPECT_EQ(listed(), before);
  EXPECT_EQ(children(standard), QStringList({"Clock", "Text Entry"}));
  EXPECT_EQ(children(mine), QStringList({"Mine Vek"}));
}

// ---- toolbox names ------------------------------------------------------------------------

// The name is checked against every toolbox and entry without regard to
// case; a case-only change of an existing name is refused too.
TEST(EditToolbox, NamesAreChecked) {
  ZOItemList items = {ZOTreeItem(1, "[user]", "Mine", "", ""), ZOTreeItem(0, "", "ZoMine", "Mine Vek", "Zokheart")};
  static const std::string longName(65, 'n');
  struct Case {
    int isNew;
    const char *initial, *typed;
    int result;
    const char *message;
  } cases[] = {
      {1, "", "  Fresh  ", IDOK, ""},
      {1, "", "zomine", IDCANCEL, "This name has already been used."},
      {0, "Mine", "MINE", IDCANCEL, "This name has already been used."},
      {0, "Mine", "Mine", IDOK, ""},
      {1, "", "   ", IDCANCEL, "Please enter a name."},
      {1, "", longName.c_str(), IDCANCEL, "The toolbox name must not exceed 64 characters"},
      {1, "", "Mine;Yours", IDCANCEL, "A name must not hold a semicolon (;) or a double quote (\")."},
      {1, "", "\"Mine\"", IDCANCEL, "A name must not hold a semicolon (;) or a double quote (\")."},
  };
  for (const Case &c : cases) {
    Boxes boxes;
    ZOEditToolbox dialog(&items, c.isNew, nullptr);
    dialog.m_strName = c.initial;
    QTimer::singleShot(0, [&] {
      auto *name = qobject_cast<QLineEdit *>(GetDlgItem(&dialog, 36134));
      ASSERT_NE(name, nullptr);
      name->setText(c.typed);
      QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(&dialog, IDOK)), Qt::LeftButton);
      if (dialog.isVisible()) QTimer::singleShot(50, [&] { dialog.reject(); });
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.typed;
    if (*c.message) EXPECT_EQ(boxes.texts, QStringList{c.message}) << c.typed;
    else EXPECT_TRUE(boxes.texts.isEmpty()) << c.typed;
    if (c.result == IDOK) EXPECT_EQ(dialog.m_strName, QString(c.typed).trimmed().toStdString());
  }
}

// ---- libraries --------------------------------------------------------------------------

// A library beside a development build's batch file is copied into the
// library directory and the batch file only named: it is never run.
TEST(PlaceLibrary, BatchFileIsNamedNotRun) {
  zotest::TempDir dir;
  QDir().mkpath(QString::fromStdString(dir.file("proj/Release")));
  QDir().mkpath(QString::fromStdString(dir.file("veklib")));
  writeText(dir.file("proj/Release/libMeter.so"), "library bytes");
  writeText(dir.file("proj/update.bat"), "echo > ran.txt\r\n");
  ZOLibraryCheck check{36312, 36309, [](const std::string &) { return false; }, {}};
  Boxes boxes;
  std::string base;
  ASSERT_EQ(ZOPlaceLibrary(sys(dir.file("proj/Release/libMeter.so")), sys(dir.file("veklib")), check, &base), 1);
  EXPECT_EQ(base, "Meter");
  EXPECT_EQ(readText(dir.file("veklib/libMeter.so")), "library bytes");
  ASSERT_EQ(boxes.texts.size(), 2);
  EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdString(sys(dir.file("proj/update.bat")))));
  EXPECT_TRUE(boxes.texts[1].startsWith("Are you sure you want to copy"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("proj/ran.txt"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("ran.txt"))));
}

// Refusals: a missing file, a library already registered under any case.
// A library already in the directory is neither copied nor asked about.
TEST(PlaceLibrary, RefusalsAndTheLibraryInPlace) {
  zotest::TempDir dir;
  QDir().mkpath(QString::fromStdString(dir.file("veklib")));
  writeText(dir.file("veklib/libMeter.so"), "in place");
  ZOLibraryCheck used{36312, 36309, [](const std::string &n) { return n == "Meter"; }, {}};
  ZOLibraryCheck fresh{36312, 36309, [](const std::string &) { return false; }, {}};
  std::string base;
  {
    Boxes boxes;
    EXPECT_EQ(ZOPlaceLibrary(sys(dir.file("nowhere.dll")), sys(dir.file("veklib")), fresh, &base), 0);
    EXPECT_EQ(ZOPlaceLibrary(sys(dir.file("veklib/libMeter.so")), sys(dir.file("veklib")), used, &base), 0);
    EXPECT_EQ(boxes.texts, QStringList({"The entered file does not exist.\nPlease enter an existing file.",
                                        "This DLL name has already been used."}));
  }
  Boxes boxes;
  // Named as the system names libraries: "dir\Meter.dll".
  EXPECT_EQ(ZOPlaceLibrary(sys(dir.file("veklib")) + "\\Meter.dll", sys(dir.file("veklib")), fresh, &base), 1);
  EXPECT_EQ(base, "Meter");
  EXPECT_TRUE(boxes.texts.isEmpty());
}

// An existing file of the name: kept when the user declines to overwrite
// it (the registration goes on), replaced whole when he agrees.
TEST(PlaceLibrary, ExistingFileKeptOrReplaced) {
  zotest::TempDir dir;
  QDir().mkpath(QString::fromStdString(dir.file("lib")));
  writeText(dir.file("new.so"), "new");
  writeText(dir.file("lib/new.so"), "old");
  QStringList seen;
  QTimer timer;
  int answer = 0;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) return;
    seen << box->text();
    const bool overwrite = box->text().startsWith("A file with the same name");
    box->button(overwrite && answer == 0 ? QMessageBox::Cancel : QMessageBox::Ok)->click();
  });
  timer.start();
  EXPECT_EQ(CopyToDataDirectory(sys(dir.file("new.so")), sys(dir.file("lib")), "new.so"), 1);
  EXPECT_EQ(readText(dir.file("lib/new.so")), "old");
  ASSERT_EQ(seen.size(), 2);
  EXPECT_TRUE(seen[1].contains("\n\tSize: 3")) << seen[1].toStdString();
  answer = 1;
  EXPECT_EQ(CopyToDataDirectory(sys(dir.file("new.so")), sys(dir.file("lib")), "new.so"), 1);
  EXPECT_EQ(readText(dir.file("lib/new.so")), "new");
}

}  // namespace
