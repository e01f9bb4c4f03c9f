/*
 * Checks the translation between drive-letter paths with backslashes and POSIX paths, in both
 * directions. The ZO_DRIVE_ variables give each drive letter its directory, so the tests set them
 * in scopes and point them at temporary directories. The literal mapping only rewrites the text,
 * while mapPath also looks at the disk to find the real spelling of a name.
 */
#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

using zotest::EnvScope;

// Runs a test under another language. The variable is set in the initializer list, so it already
// holds when the constructor body resets the language.
class LanguageScope {
 public:
  explicit LanguageScope(const char *lang) : env_("ZO_LANGUAGE", lang) { pf::resetLanguage(); }
  ~LanguageScope() { pf::resetLanguage(); }

 private:
  EnvScope env_;
};

void touch(const std::string &path) { std::ofstream(path) << "x"; }

TEST(PathMap, LiteralMappingOfDrivesAndSeparators) {
  // With no directory given for C, the drive stands for the root, so C:\dir becomes /dir.
  EnvScope c("ZO_DRIVE_C", nullptr);
  // The trailing slash must not be doubled when the rest of the path is joined on.
  EnvScope d("ZO_DRIVE_D", "/srv/data/");
  EXPECT_EQ(pf::mapPathLiteral("C:\\dir\\file.txt"), "/dir/file.txt");
  EXPECT_EQ(pf::mapPathLiteral("c:\\"), "/");
  EXPECT_EQ(pf::mapPathLiteral("D:\\a\\b"), "/srv/data/a/b");
  // A path without a separator after the colon still gets one.
  EXPECT_EQ(pf::mapPathLiteral("d:a"), "/srv/data/a");
  EXPECT_EQ(pf::mapPathLiteral("rel\\sub\\"), "rel/sub/");
  EXPECT_EQ(pf::mapPathLiteral("\\\\server\\share\\x"), "/server/share/x");
  EXPECT_EQ(pf::mapPathLiteral("a/b"), "a/b");
  EXPECT_EQ(pf::mapPathLiteral(""), "");
}

TEST(PathMap, EachComponentIsMatchedWithoutRegardToCase) {
  zotest::TempDir tmp;
  ASSERT_EQ(mkdir(tmp.file("Toolbox").c_str(), 0777), 0);
  touch(tmp.file("Toolbox/CompVek.LST"));
  EnvScope q("ZO_DRIVE_Q", tmp.path().c_str());
  EXPECT_EQ(pf::mapPath("Q:\\TOOLBOX\\compvek.lst"), tmp.file("Toolbox/CompVek.LST"));
  // A name that exists as spelled is taken as it is.
  EXPECT_EQ(pf::mapPath("Q:\\Toolbox\\CompVek.LST"), tmp.file("Toolbox/CompVek.LST"));
  // Past the first component that matches nothing, the rest stays as spelled.
  EXPECT_EQ(pf::mapPath("Q:\\toolbox\\New\\File.dat"), tmp.file("Toolbox/New/File.dat"));
  EXPECT_EQ(pf::mapPath("Q:\\TOOLBOX\\"), tmp.file("Toolbox/"));
  // The same from a system path without a drive.
  const std::string sys = pf::toSystemPath(tmp.path());
  EXPECT_EQ(pf::mapPath(sys + "\\toolbox\\COMPVEK.lst"), tmp.file("Toolbox/CompVek.LST"));
}

TEST(PathMap, DriveAvailability) {
  zotest::TempDir tmp;
  // A drive whose directory does not exist is unavailable, whatever file is asked for.
  EnvScope r("ZO_DRIVE_R", tmp.file("missing").c_str());
  EnvScope s("ZO_DRIVE_S", tmp.path().c_str());
  EXPECT_FALSE(pf::driveAvailable("R:\\x.txt"));
  EXPECT_TRUE(pf::driveAvailable("S:\\x.txt"));
  // Paths without a drive letter depend on no drive and count as available.
  EXPECT_TRUE(pf::driveAvailable("\\no\\drive"));
  EXPECT_TRUE(pf::driveAvailable("relative"));
}

TEST(PathMap, SystemPathOfAPosixPath) {
  zotest::TempDir tmp;
  EnvScope t("ZO_DRIVE_T", tmp.path().c_str());
  EXPECT_EQ(pf::toSystemPath(tmp.file("a/b.txt")), "T:\\a\\b.txt");
  // The drive's own directory keeps its closing backslash, as the root of a drive.
  EXPECT_EQ(pf::toSystemPath(tmp.path()), "T:\\");
  EXPECT_EQ(pf::toSystemPath("/usr/lib"), "\\usr\\lib");
  EXPECT_EQ(pf::mapPath(pf::toSystemPath(tmp.file("a/b.txt"))), tmp.file("a/b.txt"));
}

TEST(PathMap, DoubleByteNamesKeepTheirTrailBackslash) {
  LanguageScope jpn("jpn");
  zotest::TempDir tmp;
  // U+8868 is 0x95 0x5C in code page 932: its trail byte is a backslash.
  const std::string utf8 = "\xE8\xA1\xA8";
  ASSERT_EQ(pf::fromUtf8(utf8), "\x95\x5C");
  ASSERT_EQ(mkdir(tmp.file(utf8).c_str(), 0777), 0);
  touch(tmp.file(utf8 + "/Data.txt"));
  const std::string sys = pf::toSystemPath(tmp.path());
  // Splitting at every 0x5C byte would cut the directory name in half, so the separators must be
  // told apart by character.
  EXPECT_EQ(pf::mapPath(sys + "\\\x95\x5C\\data.TXT"), tmp.file(utf8 + "/Data.txt"));
  EXPECT_EQ(pf::toSystemPath(tmp.file(utf8)), sys + "\\\x95\x5C");
}

}  // namespace
