#include "platform/base/text.h"
#include "platform/base/tick.h"
#include "tests/support/language.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {

using zotest::Language;

TEST(Text, JapaneseUsesShiftJis) {
  Language g("jpn");
  EXPECT_EQ(pf::systemCodePage(), 932u);
  EXPECT_TRUE(pf::isLeadByte(0x82));
  EXPECT_TRUE(pf::isLeadByte(0xE0));
  EXPECT_FALSE(pf::isLeadByte(0x41));
  EXPECT_FALSE(pf::isLeadByte(0xA0));  // half-width katakana are single bytes
  // HIRAGANA LETTER A is 82 A0 in Shift-JIS.
  EXPECT_EQ(pf::toUtf8("\x82\xa0"), "\xe3\x81\x82");
  EXPECT_EQ(pf::fromUtf8("\xe3\x81\x82"), "\x82\xa0");
}

TEST(Text, EnglishUsesWindows1252) {
  Language g("enu");
  EXPECT_EQ(pf::systemCodePage(), 1252u);
  EXPECT_FALSE(pf::isLeadByte(0x82));
  EXPECT_EQ(pf::toUtf8("\x80"), "\xe2\x82\xac");  // the euro sign
  EXPECT_EQ(pf::fromUtf8("caf\xc3\xa9"), "caf\xe9");
}

// A trail byte equal to '\\' (as in KATAKANA SO, 83 5C) is no separator in
// Japanese; in English every byte stands alone.
TEST(Text, SeparatorsAndCaseAreFoundByCharacters) {
  const std::string path = "C:\\dir\\\x83\x5C.SNP";
  {
    Language g("jpn");
    EXPECT_EQ(pf::lastByteOf(path, '\\'), 6u);
    EXPECT_EQ(pf::lastByteOf("\x83\x5C", '\\'), std::string::npos);
    EXPECT_TRUE(pf::equalNoCase(path, "c:\\DIR\\\x83\x5C.snp"));
    EXPECT_FALSE(pf::equalNoCase("\x83\x5C", "\x83\x7C"));
  }
  Language g("enu");
  EXPECT_EQ(pf::lastByteOf(path, '\\'), 8u);
  EXPECT_EQ(pf::lastByteOf(path, '.'), 9u);
  EXPECT_FALSE(pf::equalNoCase("ab", "abc"));
}

TEST(Tick, IsMonotonic) {
  const auto a = pf::tickCount();
  const auto b = pf::tickCount();
  EXPECT_LE(a, b);
}

}  // namespace
