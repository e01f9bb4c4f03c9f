#include "platform/base/text.h"
#include "platform/base/tick.h"

#include <gtest/gtest.h>
#include <cstdlib>

namespace {

struct LanguageGuard {
  explicit LanguageGuard(const char *lang) {
    setenv("ZO_LANGUAGE", lang, 1);
    pf::resetLanguage();
  }
  ~LanguageGuard() {
    setenv("ZO_LANGUAGE", "enu", 1);
    pf::resetLanguage();
  }
};

TEST(Text, JapaneseUsesShiftJis) {
  LanguageGuard g("jpn");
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
  LanguageGuard g("enu");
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
