// The user's data in front of a read-only installation: writes under the
// installation land in the user's data directory, reads and listings see the
// user's file first, and no file of the installation ever changes.
#include "platform/dialog/dialog.h"
#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "tests/support/test_util.h"
#include "tests/support/user_data.h"
#include "tests/support/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <string>
#include <sys/stat.h>

namespace {

using zotest::readText;
using zotest::writeText;

struct UserData : ::testing::Test {
  zotest::TempDir tmp;
  std::string home = tmp.file("zo-home"), user = tmp.file("userdata");
  zotest::EnvScope data{"ZO_USER_DATA", user.c_str()};
  std::string sys;  // the installation as a system path
  std::map<std::string, std::string> before;

  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home + "/system/toolbox")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home + "/usr/saveveks")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home + "/system/veklib")));
    writeText(home + "/nametab.lst", "shipped table\r\n");
    writeText(home + "/system/toolbox/compvek.lst", "shipped list\r\n");
    writeText(home + "/usr/saveveks/sample.vek", "sample");
    writeText(home + "/system/veklib/libShipped.so", "lib");
    sys = pf::toSystemPath(home);
    pf::setInstallationDirectory(sys);
    before = zotest::treeSnapshot(home);
  }
  void TearDown() override {
    pf::setInstallationDirectory("");
    EXPECT_EQ(zotest::treeSnapshot(home), before) << "the installation changed";
  }

  static std::string read(const std::string &systemPath) {
    pf::File f;
    if (f.open(systemPath, pf::FileAccess::Read) != pf::FileError::None) return "<none>";
    std::string out(4096, '\0');
    pf::FileError err;
    out.resize(static_cast<std::size_t>(f.read(out.data(), out.size(), &err)));
    return out;
  }
  static pf::FileError write(const std::string &systemPath, const std::string &text,
                             pf::FileAccess access = pf::FileAccess::Create) {
    pf::File f;
    if (pf::FileError e = f.open(systemPath, access); e != pf::FileError::None) return e;
    pf::FileError err;
    if (access == pf::FileAccess::Append) f.seek(0, 2, &err);
    f.write(text.data(), text.size(), &err);
    return err != pf::FileError::None ? err : f.close();
  }
  std::vector<std::string> names(const std::string &systemDir) {
    std::vector<pf::DirectoryEntry> entries;
    EXPECT_EQ(pf::listDirectory(systemDir, &entries), pf::FileError::None);
    std::vector<std::string> out;
    for (const auto &e : entries) out.push_back(e.name);
    return out;
  }
};

// A rewritten file, an appended one and a new one in a directory only the
// installation has: each goes to the user's data and is read from there.
TEST_F(UserData, WritesGoToTheUserAndAreReadInFrontOfTheInstallation) {
  EXPECT_EQ(read(sys + "\\NAMETAB.LST"), "shipped table\r\n");
  ASSERT_EQ(write(sys + "\\NAMETAB.LST", "my table\r\n"), pf::FileError::None);
  EXPECT_EQ(readText(user + "/nametab.lst"), "my table\r\n");
  EXPECT_EQ(read(sys + "\\nametab.lst"), "my table\r\n");
  EXPECT_TRUE(pf::pathExists(sys + "\\nametab.lst"));

  // Appending starts from the installation's content.
  ASSERT_EQ(write(sys + "\\system\\toolbox\\compvek.lst", "mine\r\n", pf::FileAccess::Append), pf::FileError::None);
  EXPECT_EQ(readText(user + "/system/toolbox/compvek.lst"), "shipped list\r\nmine\r\n");
  ASSERT_EQ(write(sys + "\\system\\toolbox\\compvek.lst", "more\r\n", pf::FileAccess::Append), pf::FileError::None);
  EXPECT_EQ(read(sys + "\\system\\toolbox\\compvek.lst"), "shipped list\r\nmine\r\nmore\r\n");

  ASSERT_EQ(write(sys + "\\usr\\saveveks\\mine.vek", "v"), pf::FileError::None);
  EXPECT_EQ(readText(user + "/usr/saveveks/mine.vek"), "v");
  // A file dialog opens where the user's files are.
  EXPECT_EQ(pf::browseDirectory(sys + "\\usr\\saveveks"), user + "/usr/saveveks");
  EXPECT_EQ(pf::browseDirectory(sys + "\\system\\veklib"), home + "/system/veklib");
  ASSERT_EQ(pf::makeDirectory(sys + "\\usr\\toolbox"), pf::FileError::None);
  EXPECT_TRUE(pf::isDirectory(sys + "\\usr\\toolbox"));
  EXPECT_EQ(pf::makeDirectory(sys + "\\usr\\saveveks"), pf::FileError::FileExists);
  EXPECT_EQ(pf::mapPathForWrite(sys + "\\usr\\saveveks\\x.vek"), user + "/usr/saveveks/x.vek");
  ASSERT_EQ(pf::writeFileReplacing(home + "/system/olemng.dat", "objects"), pf::FileError::None);
  EXPECT_EQ(readText(user + "/system/olemng.dat"), "objects");
}

// Listings join both, one entry for a name both have; removing the user's
// copy shows the installation's again, and the installation's own cannot go.
TEST_F(UserData, ListingsJoinAndRemovalsTouchOnlyTheUsersFiles) {
  ASSERT_EQ(write(sys + "\\usr\\saveveks\\mine.vek", "v"), pf::FileError::None);
  ASSERT_EQ(write(sys + "\\usr\\saveveks\\SAMPLE.VEK", "changed"), pf::FileError::None);
  EXPECT_EQ(names(sys + "\\usr\\saveveks"), (std::vector<std::string>{"mine.vek", "sample.vek"}));
  EXPECT_EQ(names(sys + "\\usr"), std::vector<std::string>{"saveveks"});

  EXPECT_EQ(read(sys + "\\usr\\saveveks\\sample.vek"), "changed");
  EXPECT_EQ(pf::removeFile(sys + "\\usr\\saveveks\\sample.vek"), pf::FileError::None);
  EXPECT_EQ(read(sys + "\\usr\\saveveks\\sample.vek"), "sample");
  EXPECT_EQ(pf::removeFile(sys + "\\usr\\saveveks\\sample.vek"), pf::FileError::AccessDenied);
  EXPECT_EQ(pf::removeFile(sys + "\\usr\\saveveks\\none.vek"), pf::FileError::FileNotFound);
  EXPECT_EQ(pf::removeDirectory(sys + "\\usr\\saveveks"), pf::FileError::AccessDenied);
  EXPECT_EQ(pf::renameFile(sys + "\\nametab.lst", sys + "\\other.lst"), pf::FileError::AccessDenied);
}

// The steps of a replace that keeps the old content: a copy of the
// installation's file (never a second name of it), then the new content renamed in.
TEST_F(UserData, KeptCopiesAndReplacementsStayInTheUsersData) {
  ASSERT_EQ(pf::linkOrCopyFile(sys + "\\nametab.lst", sys + "\\nametab.lst.zoold"), pf::FileError::None);
  struct stat kept {}, shipped {};
  ASSERT_EQ(::stat((user + "/nametab.lst.zoold").c_str(), &kept), 0);
  ASSERT_EQ(::stat((home + "/nametab.lst").c_str(), &shipped), 0);
  EXPECT_NE(kept.st_ino, shipped.st_ino);
  EXPECT_EQ(readText(user + "/nametab.lst.zoold"), "shipped table\r\n");

  ASSERT_EQ(write(sys + "\\nametab.lst.zonew", "new table\r\n"), pf::FileError::None);
  ASSERT_EQ(pf::replaceFile(sys + "\\nametab.lst.zonew", sys + "\\nametab.lst"), pf::FileError::None);
  EXPECT_EQ(read(sys + "\\nametab.lst"), "new table\r\n");
  EXPECT_FALSE(pf::pathExists(sys + "\\nametab.lst.zonew"));
  EXPECT_EQ(pf::replaceFile(sys + "\\system\\toolbox\\compvek.lst", sys + "\\x.lst"), pf::FileError::AccessDenied);

  // A library the user added beside the installation's is found by its system name.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(user + "/system/veklib")));
  writeText(user + "/system/veklib/libMine.so", "lib");
  const auto library = [](const std::string &name) {
    return QDir::cleanPath(QString::fromStdString(pf::libraryFile(name))).toStdString();
  };
  EXPECT_EQ(library(sys + "\\system\\veklib\\Mine.dll"), user + "/system/veklib/libMine.so");
  EXPECT_EQ(library(sys + "\\system\\veklib\\SHIPPED.DLL"), home + "/system/veklib/libShipped.so");
}

// Without an installation named, paths mean what they say.
TEST(UserDataOff, PathsOutsideOrWithoutTheInstallationAreTheirOwn) {
  zotest::TempDir tmp;
  zotest::EnvScope data{"ZO_USER_DATA", tmp.file("userdata").c_str()};
  writeText(tmp.file("a.txt"), "a");
  const std::string a = pf::toSystemPath(tmp.file("a.txt"));
  EXPECT_EQ(pf::mapPathForWrite(a), tmp.file("a.txt"));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tmp.file("home/system/message"))));
  pf::setInstallationDirectory(pf::toSystemPath(tmp.file("home")));
  EXPECT_EQ(pf::mapPathForWrite(a), tmp.file("a.txt"));
  EXPECT_EQ(pf::mapPathForWrite(pf::toSystemPath(tmp.file("home/x"))), tmp.file("userdata/x"));
  pf::setInstallationDirectory("");
  EXPECT_EQ(pf::mapPathForWrite(pf::toSystemPath(tmp.file("home/x"))), tmp.file("home/x"));
}

TEST(UserDataOff, TheUsersDirectoryFollowsTheEnvironment) {
  zotest::EnvScope data{"ZO_USER_DATA", nullptr};
  {
    zotest::EnvScope xdg{"XDG_DATA_HOME", "/srv/xdg/"};
    EXPECT_EQ(pf::userDataDirectory(), "/srv/xdg/vekmosaicworks");
  }
  zotest::EnvScope xdg{"XDG_DATA_HOME", nullptr};
  zotest::EnvScope home{"HOME", "/home/someone"};
  EXPECT_EQ(pf::userDataDirectory(), "/home/someone/.local/share/vekmosaicworks");
}

// Paths typed into fields: POSIX ones become system paths, the system's own
// and plain names stay.
TEST(TypedPath, PosixPathsBecomeSystemPaths) {
  zotest::EnvScope home{"HOME", "/home/someone"};
  zotest::EnvScope drive{"ZO_DRIVE_D", "/srv/data"};
  const struct {
    const char *typed, *system;
  } cases[] = {
      {"/tmp/out/doubler.vek", "\\tmp\\out\\doubler.vek"},
      {"~/veks/a.vek", "\\home\\someone\\veks\\a.vek"},
      {"~", "\\home\\someone"},
      {"/srv/data/x.ico", "D:\\x.ico"},
      {"out/a.vek", "out\\a.vek"},
      {"C:\\veks\\box.vek", "C:\\veks\\box.vek"},
      {"box.vek", "box.vek"},
      {"~name", "~name"},
  };
  for (const auto &c : cases) EXPECT_EQ(pf::typedPath(c.typed), c.system) << c.typed;
}

// A file picked in the file chooser comes back as a system path, a letter
// beyond ASCII in the system's code page.
TEST(ChosenFile, ANameBeyondAsciiComesBackInTheSystemsForm) {
  zotest::TempDir dir;
  const std::string file = dir.file("caf\u00e9.txt");
  writeText(file, "x");
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    auto *buttons = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!open || !open->isEnabled()) return;
    answer.stop();
    zotest::clickInWindow(open);
  });
  answer.start(20);
  const std::string chosen = pf::chooseFile(nullptr, QStringLiteral("Pick"), pf::toSystemPath(file), {},
                                            pf::ChooseFor::Open);
  EXPECT_EQ(chosen, pf::toSystemPath(dir.path()) + "\\caf\xe9.txt");
}

}  // namespace
