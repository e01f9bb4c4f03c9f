/*
 * Checks the helpers that copy, replace, free, compare and measure C strings, then the identity
 * record of a vek. The caller owns each copied string and passes its address to free or replace
 * it, which lets the helper null the pointer. The double-byte case switches the process language
 * and puts it back, so its steps must stay in order.
 */
#include "tests/kernel/model/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(ZoString, NewStringCopiesAndKeepsNull) {
  EXPECT_EQ(NewString(nullptr), nullptr);
  const char source[] = "abc";
  char *copy = NewString(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_STREQ(copy, "abc");
  FreeString(&copy);
  EXPECT_EQ(copy, nullptr);
  FreeString(&copy);  // freeing no string is harmless
  FreeString(nullptr);
}

TEST(ZoString, SetNewStringReplacesFreesAndTakesNull) {
  char *s = NewString("old");
  SetNewString(&s, "new");
  EXPECT_STREQ(s, "new");
  // The source is the very buffer being replaced, so the copy has to be made before the old text
  // is freed.
  SetNewString(&s, s);  // its own text: still a valid copy
  EXPECT_STREQ(s, "new");
  SetNewString(&s, nullptr);
  EXPECT_EQ(s, nullptr);
}

struct CompareCase {
  const char *a;
  const char *b;
  bool exact;
  bool noCase;
};

TEST(ZoString, ComparisonsTreatNullAsUnequalToEverything) {
  const CompareCase cases[] = {
      {nullptr, nullptr, false, false},
      {nullptr, "", false, false},
      {"", nullptr, false, false},
      {"", "", true, true},
      {"abc", "abc", true, true},
      {"abc", "ABC", false, true},
      {"abc", "abd", false, false},
      {"abc", "abcd", false, false},
      {"Slot_1", "sLOT_1", false, true},
  };
  for (const CompareCase &c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
    // Nonzero means equal, the reverse of strcmp.
    EXPECT_EQ(CompareStringA(c.a, c.b) != 0, c.exact);
    EXPECT_EQ(CompareStringNS(c.a, c.b) != 0, c.noCase);
  }
}

TEST(ZoString, NoCaseComparisonKeepsDoubleByteCharactersExact) {
  setenv("ZO_LANGUAGE", "jpn", 1);
  pf::resetLanguage();
  // 0x83 0x41 and 0x83 0x61 are two different katakana; their trail bytes
  // look like 'A' and 'a'.
  EXPECT_FALSE(CompareStringNS("\x83\x41", "\x83\x61"));
  // x/X and Y/y fold, while the byte pair between them must match exactly.
  EXPECT_TRUE(CompareStringNS("x\x83\x41Y", "X\x83\x41y"));
  setenv("ZO_LANGUAGE", "enu", 1);
  pf::resetLanguage();
}

TEST(ZoString, SavedLengthCountsPrefixAndTerminator) {
  // Null takes 4 bytes, the empty string 4 + 0 + 1 and "abc" 4 + 3 + 1, so null and empty stay
  // distinct.
  EXPECT_EQ(saved_string_length(nullptr), 4u);
  EXPECT_EQ(saved_string_length(""), 5u);
  EXPECT_EQ(saved_string_length("abc"), 8u);
}

TEST(ZoIdentify, GeneratedIdentityAndComparison) {
  ZoIdentify made(77);
  EXPECT_EQ(made.GetSerial(), 0u);
  EXPECT_EQ(made.GetVekID(), 77u);
  EXPECT_NE(made.GetTimeStamp(), 0u);

  ZoIdentify stored(5, 1000, 77);
  ZoIdentify *copy = stored.Copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Compare(&stored));
  EXPECT_FALSE(stored.Compare(nullptr));
  // Each entry differs from (5, 1000, 77) in exactly one field, so a comparison that skips a field
  // fails here.
  const ZoIdentify differing[] = {{6, 1000, 77}, {5, 1001, 77}, {5, 1000, 78}};
  for (const ZoIdentify &d : differing) EXPECT_FALSE(stored.Compare(&d));
  delete copy;
}

TEST(ZoIdentify, CreateVekIdJoinsLowHalvesOfIdAndTime) {
  ZoSimpleVek a, b;
  const ZoIdentify *id = zotest::VekAccess::state(&a)->identify;
  // An id of 0x00012345 and a time of 0x6789ABCD give 0x2345ABCD.
  const ULONG expected = ((id->GetVekID() & 0xFFFF) << 16) | (id->GetTimeStamp() & 0xFFFF);
  EXPECT_EQ(a.GetCreateVekID(), expected);
  // Every vek gets its own id.
  EXPECT_NE(zotest::VekAccess::state(&b)->identify->GetVekID(), id->GetVekID());
}

}  // namespace
