/*
 * Checks how NxPath splits a backslash name into device, directories, base name and type, how it
 * edits and joins them again, and what it refuses. Wildcard matching is tested alone and then
 * through directory listings. The Dirs tests work on a temporary host directory, which the code
 * under test sees under its system name. Failures show in two ways, a return value and a code with
 * an operation name in Errors, and the tests check where the one comes without the other.
 */
#include "platform/base/text.h"
#include "tests/support/errors.h"
#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"
#include "wrapper/Zokloom.h"
#include "tests/support/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Records the codes and operation names reported while it is installed.
using zotest::Errors;


// Turns null into a visible text, so a missing part fails the comparison instead of building a
// string from null.
std::string str(const char *s) { return s ? s : "<null>"; }

TEST(NxPath, ParsesAndComposesSystemNames) {
  Errors errors;
  NxPath p("C:\\dir\\file.txt");
  EXPECT_EQ(str(p.GetDevice()), "C:");
  // Asserted, because the next lines read the list. It ends in null, so one directory gives an
  // entry at 0 and null at 1.
  ASSERT_NE(p.GetDirectory(), nullptr);
  EXPECT_EQ(str(p.GetDirectory()[0]), "dir");
  EXPECT_EQ(p.GetDirectory()[1], nullptr);
  EXPECT_EQ(str(p.GetBaseName()), "file");
  EXPECT_EQ(str(p.GetType()), "txt");
  EXPECT_EQ(str(p.GetFileNamestring()), "file.txt");
  EXPECT_TRUE(p.IsAbsolute());
  EXPECT_EQ(str(p.GetNamestring()), "C:\\dir\\file.txt");

  NxPath rel("file.txt");
  EXPECT_FALSE(rel.IsAbsolute());
  EXPECT_EQ(rel.GetDirectory(), nullptr);
  NxPath rootFile("C:\\file.txt");
  EXPECT_TRUE(rootFile.IsAbsolute());
  // A file in the root has no directory list at all, just like a relative name; IsAbsolute is what
  // tells them apart.
  EXPECT_EQ(rootFile.GetDirectory(), nullptr);
  // A final backslash makes the whole text a directory, so there is no file name.
  NxPath dirOnly("dir\\");
  EXPECT_EQ(str(dirOnly.GetDirectory()[0]), "dir");
  EXPECT_EQ(dirOnly.GetFileNamestring(), nullptr);
  EXPECT_FALSE(dirOnly.IsAbsolute());
  // A last part of two dots is taken as a directory, not as a file name, and so the joined name
  // gains a final backslash.
  NxPath up("a\\..");
  EXPECT_EQ(str(up.GetDirectory()[1]), "..");
  EXPECT_EQ(str(up.GetNamestring()), "a\\..\\");

  NxPath net("\\\\srv\\share\\d\\f.txt");
  // Server and share together form the device, and the directories start after them.
  EXPECT_EQ(str(net.GetDevice()), "\\\\srv\\share");
  EXPECT_EQ(str(net.GetNamestring()), "\\\\srv\\share\\d\\f.txt");
  // Names are trimmed; a final new line is dropped.
  NxPath trimmed("  C:\\ a b \\  x.txt  \n");
  // Each part is trimmed by itself: the blank inside "a b" stays, and those around the separators
  // go.
  EXPECT_EQ(str(trimmed.GetNamestring()), "C:\\a b\\x.txt");
  NxPath empty("");
  // An empty text leaves the path without a name but is no error.
  EXPECT_EQ(empty.GetNamestring(), nullptr);
  EXPECT_TRUE(errors.codes.empty());
}

TEST(NxPath, RefusesForbiddenCharactersAndOverlongNames) {
  // Besides forbidden characters, the refused names include a device that is no letter, a server
  // without a share and an empty directory between two backslashes. Wildcards pass, since patterns
  // are paths too, and a name may start with a dot.
  const struct {
    const char *text;
    bool ok;
  } cases[] = {
      {"C:\\a<b\\x.txt", false}, {"C:\\dir\\a|b.txt", false}, {"a,b", false}, {"a;b.c", false},
      {"1:\\x", false},          {"\\\\srv", false},          {"\\\\srv\\", false}, {"a\\\\b", false},
      {"x.t\"t", false},         {"a/b", false},              {"a*b?.txt", true},   {".profile", true},
  };
  for (const auto &c : cases) {
    // A new record for each case, so that a report from an earlier one cannot count here.
    Errors errors;
    NxPath p(c.text);
    EXPECT_EQ(errors.codes.empty(), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(errors.last(), 3585u) << c.text;
      EXPECT_EQ(errors.names.back(), "NxPath::NxPath");
      EXPECT_EQ(p.GetNamestring(), nullptr) << c.text;
    }
  }
  Errors errors;
  // 3 + 248 + 4 characters make 255, the longest name taken; one more is refused below.
  const std::string n255 = "C:\\" + std::string(248, 'a') + ".txt";
  ASSERT_EQ(n255.size(), 255u);
  NxPath longest(n255.c_str());
  EXPECT_EQ(str(longest.GetNamestring()), n255);
  EXPECT_TRUE(errors.codes.empty());
  NxPath tooLong((n255 + "x").c_str());
  EXPECT_EQ(errors.last(), 3585u);
  EXPECT_EQ(tooLong.GetNamestring(), nullptr);
}

TEST(NxPath, DoubleByteCharactersMayHoldSeparatorBytes) {
  // The language decides which bytes lead a two-byte character, so it has to be set before a path
  // is parsed.
  zotest::Language jpn("jpn");
  Errors errors;
  // 0x83 0x7C and 0x95 0x5C: trail bytes that are "|" and "\" on their own.
  NxPath p("C:\\\x95\x5C\\\x83\x7C.txt");
  EXPECT_TRUE(errors.codes.empty());
  // Read byte by byte, 0x5C would end the directory after 0x95 and leave a broken character
  // behind.
  EXPECT_EQ(str(p.GetDirectory()[0]), "\x95\x5C");
  EXPECT_EQ(str(p.GetBaseName()), "\x83\x7C");
  // A full-width space is trimmed like a space.
  NxPath wide("\x81\x40" "a.txt\x81\x40");
  EXPECT_EQ(str(wide.GetNamestring()), "a.txt");
}

TEST(NxPath, TakesMissingPartsFromTheSecondText) {
  Errors errors;
  // The first text gives only the base name, so device, directory and type come from the second.
  NxPath p("readme", "C:\\docs\\x.txt");
  EXPECT_EQ(str(p.GetNamestring()), "C:\\docs\\readme.txt");
  // The first text is complete, so nothing is taken from the second.
  NxPath q("D:\\other\\a.bmp", "C:\\docs\\x.txt");
  EXPECT_EQ(str(q.GetNamestring()), "D:\\other\\a.bmp");
  EXPECT_TRUE(errors.codes.empty());
  // An empty second text is an error, though an empty text alone is not.
  NxPath r("readme", "");
  EXPECT_EQ(errors.last(), 3585u);
}

TEST(NxPath, SettersEditOnePart) {
  Errors errors;
  NxPath p("a");
  EXPECT_TRUE(p.SetType("txt"));
  EXPECT_EQ(str(p.GetNamestring()), "a.txt");
  // An empty type removes the type together with its dot, while null is refused further down.
  EXPECT_TRUE(p.SetType(""));
  EXPECT_EQ(str(p.GetNamestring()), "a");
  EXPECT_TRUE(p.SetType(".txt"));
  // The dot is kept as part of the type, and joining adds its own, hence the two dots.
  EXPECT_EQ(str(p.GetType()), ".txt");
  EXPECT_EQ(str(p.GetNamestring()), "a..txt");
  EXPECT_TRUE(p.SetBaseName("  report"));
  EXPECT_TRUE(p.SetType("doc  "));
  EXPECT_EQ(str(p.GetNamestring()), "report.doc");
  const char *dirs[] = {"zo", " system ", nullptr};
  EXPECT_TRUE(p.SetDirectory(dirs));
  // Without a device the directories still join with a leading backslash, and the path counts as
  // absolute.
  EXPECT_EQ(str(p.GetNamestring()), "\\zo\\system\\report.doc");
  EXPECT_TRUE(p.IsAbsolute());
  const char *more[] = {"message", nullptr};
  EXPECT_TRUE(p.AppendDirectory(more));
  EXPECT_EQ(str(p.GetNamestring()), "\\zo\\system\\message\\report.doc");
  EXPECT_TRUE(errors.codes.empty());

  const char *bad[] = {"a<b", nullptr};
  const char *none[] = {nullptr};
  EXPECT_FALSE(p.SetDirectory(bad));
  EXPECT_EQ(errors.last(), 3585u);
  // An empty list is reported as a bad argument with code 1, while a forbidden character gives
  // 3585.
  EXPECT_FALSE(p.AppendDirectory(none));
  EXPECT_EQ(errors.last(), 1u);
  EXPECT_EQ(errors.names.back(), "NxPath::ApendDirectory");
  EXPECT_FALSE(p.SetBaseName("a:b"));
  EXPECT_EQ(errors.names.back(), "NxPath::SetBaseName");
  EXPECT_FALSE(p.SetType(nullptr));
  EXPECT_EQ(errors.last(), 1u);
  // An over-long result is refused without a report, and nothing changes.
  const std::size_t before = errors.codes.size();
  // The directories take 19 characters with their separators, so with 250 for the base name and 4
  // for ".doc" the result would have 273, over the limit of 255.
  const std::string longBase(250, 'b');
  EXPECT_FALSE(p.SetBaseName(longBase.c_str()));
  EXPECT_EQ(errors.codes.size(), before);
  EXPECT_EQ(str(p.GetNamestring()), "\\zo\\system\\message\\report.doc");
}

TEST(NxPath, ComparisonsIgnoreCase) {
  Errors errors;
  NxPath a("C:\\Dir\\File.TXT"), b("c:\\dir\\file.txt"), c("c:\\dir\\other.txt"), none;
  EXPECT_TRUE(a.EqualPathname(&b));
  EXPECT_FALSE(a.EqualPathname(&c));
  // A path without a name equals nothing, and asking is no error; a null argument is one.
  EXPECT_FALSE(none.EqualPathname(&a));
  EXPECT_TRUE(a.EqualBaseName("file"));
  EXPECT_TRUE(a.EqualType("txt"));
  EXPECT_FALSE(none.EqualType("txt"));
  EXPECT_TRUE(errors.codes.empty());
  EXPECT_FALSE(a.EqualPathname(nullptr));
  EXPECT_EQ(errors.names.back(), "NxPath::EqualPathname");
  // Copy hands over a new object through a more general pointer type, so it is cast back and owned
  // here. It keeps the case of the letters.
  std::unique_ptr<NxPath> copy(static_cast<NxPath *>(a.Copy()));
  EXPECT_TRUE(copy->EqualPathname(&a));
  EXPECT_EQ(str(copy->GetDirectory()[0]), "Dir");
}

TEST(NxPath, CheckString) {
  EXPECT_TRUE(NxPath::check_string("C:\\dir\\file.txt"));
  // The rules differ from those of the constructor: a slash passes here and a star does not, while
  // the constructor refuses "a/b" and takes "a*b?.txt".
  EXPECT_TRUE(NxPath::check_string("dir/"));
  EXPECT_FALSE(NxPath::check_string("a*b"));
  EXPECT_FALSE(NxPath::check_string("ab:c"));
  EXPECT_FALSE(NxPath::check_string(""));
  EXPECT_TRUE(NxPath::check_pathname("<anything>"));
}

TEST(NxPath, WildcardsMatchWholeNames) {
  // An empty pattern matches, and letter case does not count. In "abcbc" against "a*bc" the star
  // must reach past the first "bc", since stopping there would leave two characters unmatched.
  const struct {
    const char *name, *pattern;
    bool match;
  } cases[] = {
      {"Report.TXT", "rep*", true}, {"ab", "a?", true},      {"ab", "abc", false},  {"abc", "", true},
      {"abc", "a*c", true},         {"abc", "*", true},       {"", "*", true},       {"abcbc", "a*bc", true},
      {"a.b.c", "*.c", true},       {"abc", "a*b", false},
      // A star does not end the match: what follows it must match too.
      {"abc", "a*x", false},        {"aXbXc", "a*b*c", true}, {"ab", "a**", true},   {"a", "a?", false},
  };
  for (const auto &c : cases) EXPECT_EQ(check_wild_card(c.name, c.pattern) != 0, c.match) << c.name << " " << c.pattern;
}

// Fills a temporary directory with files and sub-directories in mixed case. The tests reach it as
// sys in backslash form and through tmp in the host's form.
class Dirs : public ::testing::Test {
 protected:
  void SetUp() override {
    sys = pf::toSystemPath(tmp.path());
    // The comma in "a,b.txt" is forbidden in an NxPath, so the listings leave that file out.
    for (const char *f : {"Report.TXT", "readme.txt", "notes.doc", "abc", "a,b.txt"}) std::ofstream(tmp.file(f)) << f;
    mkdir(tmp.file("Sub").c_str(), 0777);
    mkdir(tmp.file("rep.dir").c_str(), 0777);
  }
  // Returns the names as strings and frees the result, which the caller owns: each path, then the
  // array that ends in null. A null result becomes an empty list, so failure and no match look
  // alike here, and tests of failure call NxDirectoryContents directly.
  std::vector<std::string> list(const char *pattern, NXFILETYPE type) {
    NxPath dir(sys.c_str());
    NxPath pat(pattern);
    std::vector<std::string> names;
    NxPath **found = NxDirectoryContents(&dir, &pat, type);
    if (!found) return names;
    for (NxPath **p = found; *p; ++p) {
      names.push_back(str((*p)->GetNamestring()));
      delete *p;
    }
    delete[] found;
    return names;
  }
  zotest::TempDir tmp;
  std::string sys;
};

TEST_F(Dirs, ListingWithPatterns) {
  using V = std::vector<std::string>;
  Errors errors;
  // The order ignores case: by bytes, "Report.TXT" would come first.
  EXPECT_EQ(list("*", NXFILETYPE_FILE), (V{"abc", "notes.doc", "readme.txt", "Report.TXT"}));
  EXPECT_EQ(list("*.txt", NXFILETYPE_FILE), (V{"readme.txt", "Report.TXT"}));
  EXPECT_EQ(list("re*", NXFILETYPE_FILE), (V{"readme.txt", "Report.TXT"}));
  EXPECT_EQ(list("r*t.txt", NXFILETYPE_FILE), (V{"Report.TXT"}));
  // The directory "rep.dir" fits the pattern too, but only files were asked for.
  EXPECT_EQ(list("*.d*", NXFILETYPE_FILE), (V{"notes.doc"}));
  EXPECT_EQ(list("notes.*", NXFILETYPE_FILE), (V{"notes.doc"}));
  // The pattern ".*" also takes a name that has no type.
  EXPECT_EQ(list("abc.*", NXFILETYPE_FILE), (V{"abc"}));
  EXPECT_EQ(list("?otes.doc", NXFILETYPE_FILE), (V{"notes.doc"}));
  // The entries for the directory itself and its parent are not listed.
  EXPECT_EQ(list("*", NXFILETYPE_DIRECTORY), (V{"rep.dir", "Sub"}));
  EXPECT_EQ(list("rep*", NXFILETYPE_DIRECTORY), (V{"rep.dir"}));
  EXPECT_TRUE(list("*.none", NXFILETYPE_FILE).empty());
  EXPECT_TRUE(errors.codes.empty());

  NxPath dir(sys.c_str()), pat("*"), withDir("x\\*.txt");
  // A null directory gives null without a report, unlike a null pattern, which gives code 2.
  EXPECT_EQ(NxDirectoryContents(nullptr, &pat, NXFILETYPE_FILE), nullptr);
  EXPECT_TRUE(errors.codes.empty());
  EXPECT_EQ(NxDirectoryContents(&dir, nullptr, NXFILETYPE_FILE), nullptr);
  EXPECT_EQ(errors.last(), 2u);
  // The pattern must be a bare name; one with a directory of its own is refused.
  EXPECT_EQ(NxDirectoryContents(&dir, &withDir, NXFILETYPE_FILE), nullptr);
  EXPECT_EQ(errors.last(), 2u);
  NxPath missing((sys + "\\missing").c_str());
  EXPECT_EQ(NxDirectoryContents(&missing, &pat, NXFILETYPE_FILE), nullptr);
  EXPECT_EQ(errors.last(), 3073u);
  EXPECT_EQ(errors.names.back(), "NxDirectoryContents");
}

TEST_F(Dirs, MakeRemoveAndTestDirectories) {
  Errors errors;
  NxPath made((sys + "\\New\\").c_str());
  EXPECT_FALSE(NxDirectoryExist(&made));
  EXPECT_EQ(errors.last(), 3073u);
  EXPECT_TRUE(NxMakeDirectory(&made));
  EXPECT_TRUE(NxDirectoryExist(&made));
  // No final backslash and other letters: both spellings lead to the same directory on disk.
  NxPath otherCase((sys + "\\NEW").c_str());
  EXPECT_TRUE(NxDirectoryExist(&otherCase));
  EXPECT_FALSE(NxMakeDirectory(&otherCase));
  // 3075 means the directory is already there. 3076 covers a file in its place as well as a
  // missing parent, since only the last part is made.
  EXPECT_EQ(errors.last(), 3075u);
  NxPath overFile((sys + "\\abc").c_str());
  EXPECT_FALSE(NxMakeDirectory(&overFile));
  EXPECT_EQ(errors.last(), 3076u);
  NxPath deep((sys + "\\no\\such\\dir").c_str());
  EXPECT_FALSE(NxMakeDirectory(&deep));
  EXPECT_EQ(errors.last(), 3076u);
  EXPECT_TRUE(NxRemoveDirectory(&otherCase));
  // Already removed through the other spelling, so this one finds nothing.
  EXPECT_FALSE(NxRemoveDirectory(&made));
  EXPECT_EQ(errors.last(), 3073u);
  NxPath sub((sys + "\\Sub").c_str());
  std::ofstream(tmp.file("Sub/keep")) << "x";
  // A directory that still holds a file is not removed, and 3074 tells this from a missing one.
  EXPECT_FALSE(NxRemoveDirectory(&sub));
  EXPECT_EQ(errors.last(), 3074u);
  EXPECT_EQ(errors.names.back(), "NxRemoveDirectory");

  // A directory that cannot be entered is none to work in.
  if (geteuid() != 0) {
    NxPath closed((sys + "\\Closed\\").c_str());
    ASSERT_TRUE(NxMakeDirectory(&closed));
    // Mode 0600 lacks the execute bit, without which a directory cannot be entered even by its
    // owner.
    chmod(tmp.file("Closed").c_str(), 0600);
    EXPECT_FALSE(NxDirectoryExist(&closed));
    EXPECT_EQ(errors.last(), 3073u);
    chmod(tmp.file("Closed").c_str(), 0700);
  }

  NxPath noName;
  EXPECT_FALSE(NxMakeDirectory(&noName));
  EXPECT_EQ(errors.last(), 3585u);
  EXPECT_FALSE(NxDirectoryExist(nullptr));
  EXPECT_EQ(errors.last(), 1u);

  // A drive whose directory is missing is not ready.
  setenv("ZO_DRIVE_R", tmp.file("gone").c_str(), 1);
  // ZO_DRIVE_R sets the host directory behind drive R, and here it does not exist. The code is
  // therefore 13018 for the drive, not 3076 for a missing parent.
  NxPath onR("R:\\x");
  EXPECT_FALSE(NxMakeDirectory(&onR));
  EXPECT_EQ(errors.last(), 13018u);
  unsetenv("ZO_DRIVE_R");
}

TEST_F(Dirs, CurrentDirectory) {
  Errors errors;
  // The current directory belongs to the whole process, so it is saved here and set again at the
  // end, before the temporary directory goes. The returned path is the caller's to delete.
  std::unique_ptr<NxPath> before(NxGetCurrentDirectory());
  ASSERT_NE(before, nullptr);
  NxPath sub((sys + "\\sub").c_str());
  EXPECT_TRUE(NxSetCurrentDirectory(&sub));
  std::unique_ptr<NxPath> now(NxGetCurrentDirectory());
  ASSERT_NE(now, nullptr);
  // Set as "sub" but given back as "Sub", the spelling on disk.
  EXPECT_EQ(str(now->GetNamestring()), sys + "\\Sub");
  NxPath missing((sys + "\\missing").c_str());
  EXPECT_FALSE(NxSetCurrentDirectory(&missing));
  EXPECT_EQ(errors.last(), 3073u);
  EXPECT_EQ(errors.names.back(), "NxSetCurrent");
  EXPECT_TRUE(NxSetCurrentDirectory(before.get()));
}

}  // namespace
