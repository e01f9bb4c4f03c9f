// The host started as scripts/run starts it: the assembled installation
// directory, a fresh registry store and the command line the script gives.
#include "desktop/DesktopSettings.h"
#include "desktop/ZoToolBar.h"
#include "desktop/CZOMainFrame.h"
#include "host/host.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/host/start_support.h"
#include "tests/support/test_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using zotest::BoxWatch;
using zotest::copyTree;
using zotest::FreshStore;
using zotest::installation;

// Runs the host inside the test process as its command line would, and checks what the user meets:
// the window's background, the notices' language, the boxes that opened, the installation
// directory in force and the path left in the settings store. Tests that need only the outcome
// call startWith, which takes one start to its end and returns a snapshot; those that look at the
// live window or palette drive the host themselves. The store has to be fresh, and any language,
// damage or stored path in place, before Start, because the start is what reads them.
struct Started {
  bool started = false;
  std::vector<QString> boxes;
  // The directory in system form with a closing backslash, as the environment reports it; empty
  // when the start failed.
  std::string zodir;
  // Filled by plain assignment, which Qt decodes as UTF-8. That is enough for the ASCII English
  // text; the test with Japanese goes through pf::toQString instead.
  QString englishNotice;
};

// Starts the host with the words after the program name, looks at what a
// user has in front of them, and ends it.
Started startWith(std::vector<std::string> words) {
  Started result;
  std::vector<std::string> all{"zo"};
  all.insert(all.end(), words.begin(), words.end());
  // The pointers lead into the strings of all, so that vector must not change or go away while the
  // host may still read its arguments.
  std::vector<char *> argv;
  for (std::string &w : all) argv.push_back(w.data());
  // Made before the host and outside its block, so it also catches and answers boxes that open
  // during Start and during the shutdown.
  BoxWatch watch;
  {
    zohost::Host host;
    result.started = host.Start(static_cast<int>(argv.size()), argv.data());
    // A failed start skips the loop and leaves zodir and the notice empty, but still reaches
    // Release.
    if (result.started) {
      result.zodir = GetCommon()->GetEnv()->GetZODIR();
      if (const char *m = Get_ErrMsg()->getMessage("NxFile", 4, "demo.vek")) result.englishNotice = m;
      // Run blocks, so the quit is queued first and is delivered once the loop turns.
      QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
      host.Run();
    }
    host.Release();
  }
  result.boxes = watch.texts;
  return result;
}

// Each language is a complete start and end of the host with a store of its own, so neither case
// sees what the other left.
TEST(FirstStart, OpensTheDesktopWithNoBoxAndTheCatalogueReadInEitherLanguage) {
  const std::string home = installation();
  ASSERT_FALSE(home.empty());
  struct Case {
    const char *language;
    const char *notice;
    std::vector<std::string> more;  // words after the script's
    // The colour expected on screen: the words "0.128.128" must come out as red 0, green 128, blue
    // 128.
    QRgb background;
  };
  // The desktop is the grey of every new desktop unless a colour is asked for.
  const Case cases[] = {{"enu", "The file demo.vek cannot be found.", {}, qRgb(192, 192, 192)},
                        {"jpn", "ファイル demo.vek が見つかりません。", {"-dtcolor", "0.128.128"}, qRgb(0, 128, 128)}};
  for (const Case &c : cases) {
    FreshStore store;
    zotest::EnvScope language("ZO_LANGUAGE", c.language);
    // Follows the change of ZO_LANGUAGE, so that this start does not go on with a language settled
    // earlier in the process.
    pf::resetLanguage();
    BoxWatch watch;
    {
      zohost::Host host;
      std::vector<std::string> words{"zo", "-ZODIR", home};
      words.insert(words.end(), c.more.begin(), c.more.end());
      std::vector<char *> argv;
      for (std::string &w : words) argv.push_back(w.data());
      ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data())) << c.language;

      const char *notice = Get_ErrMsg()->getMessage("NxFile", 4, "demo.vek");
      ASSERT_NE(notice, nullptr) << c.language;
      EXPECT_EQ(pf::toQString(notice), QString::fromUtf8(c.notice));

      // The desktop window is shown, painted in its background.
      pf::WindowWidget *widget = pf::widgetOf(host.View());
      ASSERT_NE(widget, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
      EXPECT_TRUE(widget->isVisible());
      const QImage &image = widget->backing();
      ASSERT_FALSE(image.isNull());
      // The wait's result is dropped on purpose of the checks below, which name the point that
      // differs. The mask removes alpha: qRgb(0, 128, 128) is 0xff008080 and is compared as
      // 0x008080.
      zotest::waitUntil([&] { return (image.pixel(5, 5) & 0xffffff) == (c.background & 0xffffff); });
      // Two opposite corners and the middle, so a window painted only in part fails.
      for (const QPoint p : {QPoint(5, 5), QPoint(image.width() / 2, image.height() / 2),
                             QPoint(image.width() - 5, image.height() - 5)})
        EXPECT_EQ(image.pixel(p) & 0xffffff, c.background & 0xffffff) << c.language << " at " << p.x() << "," << p.y();

      QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
      EXPECT_EQ(host.Run(), 0);
      host.Release();
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(watch.texts.empty()) << c.language << ": " << watch.texts.front().toStdString();
    pf::resetLanguage();
  }
}

TEST(FirstStart, InstallationDirectoryGivenInAnyFormOrMoved) {
  const std::string home = installation();
  ASSERT_FALSE(home.empty());
  zotest::TempDir place;
  // The blanks in the name also test that a directory with spaces survives the command line.
  const std::string copy = place.file("copy of zo-home");
  copyTree(QString::fromStdString(home), QString::fromStdString(copy));
  const std::string homeSystem = pf::toSystemPath(home) + "\\";
  const std::string copySystem = pf::toSystemPath(copy) + "\\";

  struct Case {
    const char *what;
    std::vector<std::string> words;
    std::string storedPath;  // empty: a fresh store
    std::string expected;
  };
  // With no words the start must find the directory that ZO_HOME_DIR names. In the last case the
  // store names a place that does not exist, and the command line must win.
  const Case cases[] = {
      {"POSIX", {"-ZODIR", home}, "", homeSystem},
      {"system form", {"-ZODIR", pf::toSystemPath(home)}, "", homeSystem},
      {"none", {}, "", homeSystem},
      {"another copy", {"-ZODIR", copy}, "", copySystem},
      {"moved", {"-ZODIR", copy}, "C:\\no\\such\\place", copySystem},
  };
  for (const Case &c : cases) {
    FreshStore store;
    if (!c.storedPath.empty())
      pf::registryWriteString(pf::RegistryRoot::LocalMachine, kAppPathsKey, "Path", c.storedPath);
    const Started s = startWith(c.words);
    EXPECT_TRUE(s.started) << c.what;
    EXPECT_EQ(s.zodir, c.expected) << c.what;
    EXPECT_EQ(s.englishNotice, "The file demo.vek cannot be found.") << c.what;
    EXPECT_TRUE(s.boxes.empty()) << c.what << ": " << s.boxes.front().toStdString();
    // The store names an installation that exists: the one given, or the one
    // it named before when that still exists.
    pf::RegistryValue stored;
    ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::LocalMachine, kAppPathsKey, "Path", &stored)) << c.what;
    // c_str() ends the text at the first NUL, so a terminator stored with the value does not spoil
    // the comparison.
    const std::string storedPath = stored.bytes.c_str();
    // words[1] is the directory after -ZODIR. The stored path has no closing backslash, unlike
    // zodir.
    EXPECT_EQ(storedPath, c.words.empty() ? pf::toSystemPath(installation()) : pf::toSystemPath(c.words[1]))
        << c.what;
  }
}

// An installation whose toolbox selections and button pictures cannot be
// read still shows its palette, with every toolbox and plain pictures, and
// tells the user once for each.
TEST(FirstStart, APaletteWithoutItsSelectionsOrPicturesIsShownAndTold) {
  const std::string home = installation();
  ASSERT_FALSE(home.empty());
  zotest::TempDir place;
  const QString copy = QString::fromStdString(place.file("zo-home"));
  copyTree(QString::fromStdString(home), copy);
  ASSERT_TRUE(QFile::remove(copy + "/system/toolbox/toolbox.dat"));
  // The results are not checked, unlike the removal above: a picture that is already absent suits
  // the test as well.
  for (const char *icon : {"/system/icon/defaulti.ico", "/usr/icon/Zokheart.ico"}) QFile::remove(copy + icon);
  FreshStore store;
  std::vector<std::string> words{"zo", "-ZODIR", copy.toStdString()};
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  BoxWatch watch;
  int buttons = 0;
  bool shown = false;
  {
    zohost::Host host;
    ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data()));
    // Without a toolbox or a current page, shown and buttons keep their failing values, and the
    // host is still ended properly before they are checked.
    if (ZoToolBox *box = host.Frame()->GetToolBox(-1)) {
      shown = zotest::waitUntil([box] { return box->isVisible(); });
      if (tagToolPage *page = box->GetCurrentPage()) buttons = int(page->classNames.size());
    }
    QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
    host.Run();
    host.Release();
  }
  EXPECT_TRUE(shown);
  EXPECT_GT(buttons, 0);
  // One box for the selections and one for the pictures, however many pictures are gone; the
  // checks below also fix their order.
  ASSERT_EQ(watch.texts.size(), 2u);
  EXPECT_TRUE(watch.texts[0].startsWith("The toolbox selections in ")) << watch.texts[0].toStdString();
  EXPECT_TRUE(watch.texts[0].contains("toolbox.dat")) << watch.texts[0].toStdString();
  EXPECT_TRUE(watch.texts[1].startsWith("The pictures of ")) << watch.texts[1].toStdString();
}

TEST(FirstStart, AnInstallationDirectoryThatIsNoneEndsWithTheNotice) {
  FreshStore store;
  zotest::TempDir place;
  // Nothing is created under this name, so the start must refuse it, and the one box must show the
  // path in system form.
  const Started s = startWith({"-ZODIR", place.file("missing")});
  EXPECT_FALSE(s.started);
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_TRUE(s.boxes[0].startsWith("Could not find an environment variable for ZO :")) << s.boxes[0].toStdString();
  EXPECT_TRUE(s.boxes[0].contains(QString::fromStdString(pf::toSystemPath(place.file("missing")))));
}


// A settings store that cannot be read, whole or in some lines, is kept under
// another name and the user is told where, once, as the desktop opens.
TEST(FirstStart, ADamagedSettingsStoreIsKeptAndTold) {
  // A well-formed first line followed by a key nested 1000 levels deep, which makes the store
  // unreadable as a whole. The second case spoils a single value, since x is no number, and must
  // get the milder message.
  std::string deep = "; vekmosaicworks registry 1\n[HKEY_CURRENT_USER";
  for (int i = 0; i < 1000; ++i) deep += "\\a";
  deep += "]\n";
  const struct {
    std::string text;
    const char *told;
  } cases[] = {
      {deep, "The settings file "},
      {"; vekmosaicworks registry 1\n[HKEY_CURRENT_USER\\K]\n\"n\"=number:x\n", "Some lines of the settings file "},
  };
  for (const auto &c : cases) {
    FreshStore store;
    // Read after FreshStore is made, so that the path is that of the test's own store. The stream
    // in the next line closes at its brace, which puts the text on disk before the start.
    const std::string file = std::getenv("ZO_USER_REGISTRY");
    { std::ofstream(file, std::ios::binary) << c.text; }
    const Started s = startWith({"-ZODIR", installation()});
    ASSERT_TRUE(s.started) << c.told;
    ASSERT_EQ(s.boxes.size(), 1u) << c.told;
    EXPECT_TRUE(s.boxes[0].startsWith(c.told)) << s.boxes[0].toStdString();
    EXPECT_TRUE(s.boxes[0].contains(QString::fromStdString(pf::toSystemPath(file + ".unreadable"))))
        << s.boxes[0].toStdString();
    std::ifstream kept(file + ".unreadable", std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole kept file is compared byte
    // for byte with the damaged text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text) << c.told;
  }
}

}  // namespace

namespace {

// One store across starts, as on a user's machine: each start takes the
// installation its command line names, whatever the store learnt before.
TEST(FirstStart, EachStartTakesTheInstallationItsCommandLineNames) {
  const std::string home = installation();
  zotest::TempDir place;
  const std::string first = place.file("first"), second = place.file("second");
  copyTree(QString::fromStdString(home), QString::fromStdString(first));
  copyTree(QString::fromStdString(home), QString::fromStdString(second));
  // Deliberately one store for all three starts: what the first start records is still there for
  // the second and third.
  FreshStore store;
  const Started a = startWith({"-ZODIR", first});
  EXPECT_EQ(a.zodir, pf::toSystemPath(first) + "\\");
  // The first installation still exists here, so a start that preferred the stored path would
  // report it and fail the check.
  const Started b = startWith({"-ZODIR", second});
  EXPECT_TRUE(b.started);
  EXPECT_EQ(b.zodir, pf::toSystemPath(second) + "\\");
  EXPECT_TRUE(b.boxes.empty()) << b.boxes.front().toStdString();
  EXPECT_TRUE(a.boxes.empty()) << a.boxes.front().toStdString();
  // The installation the store learnt first is gone.
  QDir(QString::fromStdString(first)).removeRecursively();
  // Now any stored path to the first copy leads nowhere, and the start must still succeed without
  // a box.
  const Started c = startWith({"-ZODIR", second});
  EXPECT_TRUE(c.started);
  EXPECT_EQ(c.zodir, pf::toSystemPath(second) + "\\");
  EXPECT_TRUE(c.boxes.empty()) << c.boxes.front().toStdString();
}

}  // namespace
