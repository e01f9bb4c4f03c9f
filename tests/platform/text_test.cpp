#include "platform/base/text.h"
#include "platform/base/tick.h"
#include "tests/support/language.h"

#include <gtest/gtest.h>
#include <cstdlib>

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

TEST(Tick, IsMonotonic) {
  const auto a = pf::tickCount();
  const auto b = pf::tickCount();
  EXPECT_LE(a, b);
}

}  // namespace
