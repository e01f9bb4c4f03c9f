/*
 * Exercises the smaller services of the wrapper: settings, double-byte text, word lists, byte
 * order, system colours, file search and online help. Each test calls a free function and checks
 * its result, the buffer it edits or the help state it leaves. Some of them change state of the
 * whole process, such as the visual effect flag and the language, and set it again before they
 * end. Where a function returns new memory, the test frees it.
 */
#include "wrapper/Zokloom.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxPath.h"
#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/help/help.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(Environment, VisualEffectIsNotASetting) {
  EXPECT_EQ(NxGetEnvironment("SpecialFunction", "VisualEffect"), nullptr);
  // The flag is reached by reference and answers for this one key pair in place of the
  // configuration. It goes back to 0 at the end so that later tests find it off.
  NxVisualEffectFlag() = 1;
  EXPECT_NE(NxGetEnvironment("SpecialFunction", "VisualEffect"), nullptr);
  // Spelled otherwise it asks the configuration, which has no such value here.
  EXPECT_EQ(NxGetEnvironment("specialfunction", "VisualEffect"), nullptr);
  NxVisualEffectFlag() = 0;
}

TEST(Environment, ProfileEndsOnce) {
  NxEndProfile();
  NxEndProfile();  // a second end is ignored, never a crash
  SUCCEED();
}

TEST(DoubleByteText, Trimming) {
  struct Case {
    const char *in;
    const char *out;
    char result;
  };
  // The result is 1 when a single word is left, and 0 when blanks remain inside or nothing is
  // left. New lines at the ends are trimmed like blanks.
  const Case cases[] = {
      {"  word  ", "word", 1},
      {" two  words ", "two  words", 0},
      {"    ", "", 0},
      {"\nline\n", "line", 1},
  };
  for (const Case &c : cases) {
    // The function edits its argument in place, so it gets a copy and not the literal.
    std::string buf = c.in;
    EXPECT_EQ(NxDelSpaceFrontBack(buf.data()), c.result) << c.in;
    EXPECT_STREQ(buf.c_str(), c.out) << c.in;
  }
  EXPECT_EQ(NxDelSpaceFrontBack(nullptr), 0);
}

TEST(DoubleByteText, CharacterSearchStepsOverTrailBytes) {
  // The variable is set first and the language reset after it, so that the next query reads the
  // new value.
  setenv("ZO_LANGUAGE", "jpn", 1);
  pf::resetLanguage();
  // 0x83 0x5C is one character whose trail byte is a backslash.
  char text[] = "\x83\x5c" "a";
  // The bytes are 83 5C 61 00. The search passes over 5C as a trail byte and ends on the zero at
  // 3, so a miss is a pointer to the end and not null.
  EXPECT_EQ(isExistChar(text, '\\'), text + 3);  // the terminating zero
  EXPECT_EQ(isExistChar(text, 'a'), text + 2);
  const unsigned char spaces[] = "a b c";
  // Blanks stand at 1 and 3, and the result is the last one, unlike strchr.
  EXPECT_EQ(NxMbyteStrchr(spaces, ' '), reinterpret_cast<const char *>(spaces) + 3);
  const unsigned char wide[] = "a\x81\x40" "b";
  // 0x81 0x40 is the full-width space, which counts as a space though no 0x20 occurs.
  EXPECT_EQ(NxIsExistSpace(wide), 1);
  // The results are 1 for a lead byte, 2 for a trail byte and 0 for a single-byte character.
  EXPECT_EQ(NxIsMbyteType(reinterpret_cast<const unsigned char *>(text), 0), 1);
  EXPECT_EQ(NxIsMbyteType(reinterpret_cast<const unsigned char *>(text), 1), 2);
  EXPECT_EQ(NxIsMbyteType(reinterpret_cast<const unsigned char *>(text), 2), 0);
  setenv("ZO_LANGUAGE", "enu", 1);
  pf::resetLanguage();
  char lead = '\x81', trail = '\x40';
  // These two look at one byte without its surroundings and still answer 1 after the language has
  // changed to enu.
  EXPECT_EQ(NxIsMbyteLead(&lead), 1);
  EXPECT_EQ(NxIsMbyteTrail(&trail), 1);
  EXPECT_EQ(NxIsMbyteLead(nullptr), 0);
}

TEST(WordLists, SplitAtRunsOfDelimiters) {
  int count = -1;
  char **list = nullptr;
  // Delimiters at the ends and in runs make no empty words, so five commas and two blanks leave
  // just "one" and "two".
  char text[] = ", one,,two ,";
  char delims[] = ", ";
  NxGetOptionList(&count, &list, text, delims);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(list[0], "one");
  EXPECT_STREQ(list[1], "two");
  EXPECT_EQ(list[2], nullptr);
  // Each word is an allocation of its own, so the words are freed before the array that points to
  // them.
  for (int i = 0; i < count; ++i) NxDelete(list[i]);
  NxDelete(list);
}

TEST(ByteOrder, SwapsOnlyWholeValues) {
  unsigned char four[] = {1, 2, 3, 4};
  EXPECT_EQ(NxFixByteOrder(four, 4, BYTEORDER_SWAP), 1);
  EXPECT_EQ(std::vector<unsigned char>(four, four + 4), (std::vector<unsigned char>{4, 3, 2, 1}));
  unsigned char three[] = {1, 2, 3};
  // Three bytes do not make a whole value of two or four, so they stay in their order.
  NxFixByteOrder(three, 3, BYTEORDER_SWAP);
  EXPECT_EQ(std::vector<unsigned char>(three, three + 3), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(NxFixByteOrder(nullptr, 4, BYTEORDER_SWAP), 0);
}

TEST(SystemColours, ScrollBarForUnknownKinds) {
  NxColor *c = NxGetSystemColor(NXSCOLOR_SCROLLBAR);
  // 42 is no known kind, and the scroll bar's colour is given in place of null.
  NxColor *d = NxGetSystemColor(static_cast<NXSCOLORTYPE>(42));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  unsigned short r1, g1, b1, r2, g2, b2;
  // Each call returns an object that the caller deletes, so the components are compared and not
  // the pointers.
  c->GetRGB(&r1, &g1, &b1);
  d->GetRGB(&r2, &g2, &b2);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(g1, g2);
  EXPECT_EQ(b1, b2);
  delete c;
  delete d;
}

TEST(SearchName, FindsNamesInTheDirectoryList) {
  zotest::TempDir dir;
  std::ofstream(dir.file("found.txt")) << "x";
  const std::string systemDir = pf::toSystemPath(dir.path());
  NxPath directory(systemDir.c_str());
  // The list of directories carries no count and ends in null.
  NxPath *dirs[] = {&directory, nullptr};

  NxPath relative("found.txt");
  NxPath *hit = NxMakeSearchName(&relative, dirs);
  ASSERT_NE(hit, nullptr);
  EXPECT_STREQ(hit->GetNamestring(), (systemDir + "\\found.txt").c_str());
  delete hit;

  NxPath missing("nothere.txt");
  // When no directory has the file, a new path with the name as given comes back. Null is
  // therefore no sign of a miss; here it answers a null name, and the caller deletes the result in
  // both other cases.
  NxPath *same = NxMakeSearchName(&missing, dirs);
  ASSERT_NE(same, nullptr);
  EXPECT_STREQ(same->GetNamestring(), "nothere.txt");
  delete same;
  EXPECT_EQ(NxMakeSearchName(nullptr, dirs), nullptr);
}

TEST(OnlineHelp, ShowsTheTopicPageOrSaysItIsMissing) {
  zotest::TempDir dir;
  std::ofstream(dir.file("tool.html")) << "<html><body><a name=\"Paste\">Paste</a></body></html>";
  const std::string helpFile = pf::toSystemPath(dir.file("tool.hlp"));
  // The function takes writable text, so the name is copied into a buffer, and the closing zero
  // has to be added by hand.
  std::vector<char> file(helpFile.begin(), helpFile.end());
  file.push_back(0);
  char key[] = "Paste";
  NxPopupOnlineHelp(file.data(), key);
  EXPECT_TRUE(pf::helpIsOpen());
  // The .hlp name leads to the .html page beside it, and the key becomes the anchor within that
  // page.
  EXPECT_EQ(pf::helpShowing(), dir.file("tool.html") + "#Paste");

  std::string other = pf::toSystemPath(dir.file("none.hlp"));
  std::vector<char> missing(other.begin(), other.end());
  missing.push_back(0);
  NxPopupOnlineHelp(missing.data(), nullptr);
  // A missing page still opens the help, with a notice in place of the topic.
  EXPECT_NE(pf::helpShowing().find("No help page"), std::string::npos);
  NxCloseOnlineHelp();
  EXPECT_FALSE(pf::helpIsOpen());
}

}  // namespace
