// The text vek's editor: what typing, moving and deleting leave in the text,
// with double-byte characters of the Japanese code page kept whole.
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoString.h"
#include "platform/base/text.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shift-JIS "あ" and "い".
const std::string kA = "\x82\xa0", kI = "\x82\xa2";

constexpr unsigned kChar = 32639;

struct Japanese {
  zotest::EnvScope language{"ZO_LANGUAGE", "jpn"};
  Japanese() { pf::resetLanguage(); }
  ~Japanese() { pf::resetLanguage(); }
};

int type(ZoInkeyVek &v, const std::string &bytes) {
  int result = 0;
  for (char c : bytes) result = v.write_text(kChar, c);
  return result;
}

ZoInkeyVek *text(int max, const std::string &initial) {
  auto *v = new ZoInkeyVek;
  v->init_vek(max, 0, 0, 0, 0, const_cast<char *>(initial.c_str()));
  return v;
}

TEST(TextVek, TheMaximumLengthHoldsForSingleAndDoubleBytes) {
  Japanese jp;
  ZoInkeyVek v;
  v.init_vek(10, 0, 0, 0, 0, const_cast<char *>("123456789"));
  EXPECT_EQ(v.get_cursor(), 9);
  EXPECT_EQ(type(v, kA), -1);  // the second byte would not fit
  EXPECT_STREQ(v.get_string(), "123456789");
  EXPECT_EQ(type(v, "x"), 0);
  EXPECT_STREQ(v.get_string(), "123456789x");
  EXPECT_EQ(type(v, "y"), -1);
  // Too long a text is cut, never inside a character.
  v.set_string(const_cast<char *>(("12345678" + kA + kI).c_str()));
  EXPECT_EQ(std::string(v.get_string()), "12345678" + kA);
  v.set_string(const_cast<char *>(("123456789" + kA).c_str()));
  EXPECT_STREQ(v.get_string(), "123456789");
  // The maximum is bounded.
  ZoInkeyVek wide;
  wide.init_vek(1000, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(wide.get_max_length(), 255);
}

TEST(TextVek, InputModesFilterWhatIsTypedAndSet) {
  Japanese jp;
  ZoInkeyVek doubleOnly;
  doubleOnly.init_vek(20, 0, 1, 0, 0, const_cast<char *>(("ab" + kA + "c").c_str()));
  EXPECT_EQ(std::string(doubleOnly.get_string()), kA);
  EXPECT_EQ(type(doubleOnly, "z"), 0);
  EXPECT_EQ(std::string(doubleOnly.get_string()), kA);
  type(doubleOnly, kI);
  EXPECT_EQ(std::string(doubleOnly.get_string()), kA + kI);

  ZoInkeyVek singleOnly;
  singleOnly.init_vek(20, 0, 2, 0, 0, const_cast<char *>(("a" + kA + "b\x01").c_str()));
  EXPECT_STREQ(singleOnly.get_string(), "ab");
  EXPECT_EQ(type(singleOnly, kI), 0);
  EXPECT_STREQ(singleOnly.get_string(), "ab");
}

TEST(TextVek, EditingKeysMoveAndDeleteWholeCharacters) {
  Japanese jp;
  ZoInkeyVek v;
  v.init_vek(40, 0, 0, 0, 0, const_cast<char *>(("a" + kA + "b").c_str()));
  ASSERT_EQ(v.get_cursor(), 4);
  // Left twice passes b and the double-byte character.
  EXPECT_EQ(v.write_text(293, 0), 0);
  EXPECT_EQ(v.write_text(293, 0), 0);
  EXPECT_EQ(v.get_cursor(), 1);
  EXPECT_EQ(v.write_text(302, 0), 0);  // Delete takes both bytes
  EXPECT_STREQ(v.get_string(), "ab");
  type(v, kI);
  EXPECT_EQ(std::string(v.get_string()), "a" + kI + "b");
  EXPECT_EQ(v.write_text(264, 0), 0);  // Backspace takes both bytes
  EXPECT_STREQ(v.get_string(), "ab");
  EXPECT_EQ(v.get_cursor(), 1);

  struct Case {
    unsigned code;
    char ch;
    int cursorBefore;
    int result;
    const char *text;
    int cursorAfter;
  } cases[] = {
      {264, 0, 0, -1, "ab", 0},       // backspace at the start
      {302, 0, 2, -1, "ab", 2},       // Delete at the end
      {295, 0, 2, -1, "ab", 2},       // right at the end
      {292, 0, 2, 0, "ab", 0},        // Home
      {291, 0, 0, 0, "ab", 2},        // End
      {kChar, 1, 2, 0, "ab", 0},      // Control-A
      {kChar, 5, 0, 0, "ab", 2},      // Control-E
      {kChar, 11, 1, 0, "a", 1},      // Control-K cuts at the cursor
      {kChar, 11, 0, 0, "", 0},       // ... at 0 it empties the text
      {kChar, 21, 1, 0, "", 0},       // Control-U
      {kChar, 7, 1, -1, "ab", 1},     // another control character
      {999, 0, 1, -1, "ab", 1},       // a key the editor does not know
      {296, 0, 1, 0, "ab", 2},        // down moves like right
  };
  for (const Case &c : cases) {
    v.set_string(const_cast<char *>("ab"));
    while (v.get_cursor() > c.cursorBefore) v.write_text(293, 0);
    EXPECT_EQ(v.write_text(c.code, c.ch), c.result) << c.code << "/" << int(c.ch);
    EXPECT_STREQ(v.get_string(), c.text) << c.code << "/" << int(c.ch);
    EXPECT_EQ(v.get_cursor(), c.cursorAfter) << c.code << "/" << int(c.ch);
  }
}

TEST(TextVek, ACopyHasItsOwnTextAndSettings) {
  Japanese jp;
  ZoInkeyVek *v = text(12, "x" + kA);
  v->set_string(nullptr);
  EXPECT_STREQ(v->get_string(), "");
  EXPECT_EQ(v->get_cursor(), 0);
  v->set_string(const_cast<char *>(("x" + kA).c_str()));
  ZoInkeyVek other;
  other.init_vek(3, 0, 0, 0, 0, nullptr);
  other.set_vek(v);
  EXPECT_EQ(std::string(other.get_string()), "x" + kA);
  EXPECT_EQ(other.get_max_length(), 12);
  v->set_string(const_cast<char *>("changed"));
  EXPECT_EQ(std::string(other.get_string()), "x" + kA);
  delete v;
}

}  // namespace
