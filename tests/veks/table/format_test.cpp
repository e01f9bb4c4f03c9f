// The cell format language: every letter and the edge cases, as the texts a
// number cell shows.
#include "veks/table/ZoTableFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Parses and formats in one step. The returned length is compared with strlen, so each table row
// also checks the count that callers get. The checks are EXPECT because ASSERT needs a function
// returning void; after a failed parse the text is still made and compared.
std::string formatted(const char *format, double value) {
  ZoTableFormat f;
  EXPECT_EQ(parse_format(format, &f), 0) << format;
  char text[kTableFormatText];
  const int n = format_number(text, value, f);
  EXPECT_EQ(n, int(std::strlen(text)));
  return text;
}

// The text is compared whole, so blanks inside and at the end count.
struct Case {
  const char *format;
  double value;
  const char *text;
};

TEST(CellFormat, TextsOfEveryLetter) {
  // Some rows traced: X>3 divides by 1000, so 1234567 becomes 1234.567 and F1 gives 1234.6, while
  // X<2 multiplies by 100. Fz3 blanks trailing zeros but keeps the width: for 2 the point goes
  // too, leaving four blanks. M> keeps a place behind the number, blank unless negative; -0.4
  // rounds to zero and loses its sign. In H$8 the sign and integer digits are padded to 8
  // characters before the fraction.
  const Case cases[] = {
      {"I1F0-M<X>0", 1234.5, "1235"},
      {"I1F0-M<X>0", -1234.5, "-1235"},
      {"I1F0-M<X>0", -0.4, "0"},
      {"I1F0M>", -0.4, "0 "},
      {"I1F2S,", 1234567.891, "1,234,567.89"},
      {"I1F2v", 2.999, "2.99"},
      {"I1F2-", 2.999, "3.00"},
      {"I1F2^", 2.001, "2.01"},
      // Round up rounds any remainder up, as its name says.
      {"I1F2^", 2.0001, "2.01"},
      {"I1F2^", 2.01, "2.01"},
      {"I1F2^", 2.0, "2.00"},
      {"I1F1^", 2.3, "2.3"},
      {"F0^", 7.25, "8"},
      {"I4F1", 12.34, "0012.3"},
      {"I0F2", 0.5, ".50"},
      {"I0", 0, ""},
      {"I1Fz3", 1.5, "1.5  "},
      {"I1Fz3", 2, "2    "},
      {"I1Fz2", 3, "3   "},
      {"I1Fn2", 3.14, "314"},
      {"I1F2M>", -3.14, "3.14-"},
      {"I1F2M>", 3.14, "3.14 "},
      {"H$8F2", -12.5, "$     -12.50"},
      {"H\\3", 5, "\\  5"},
      {"H%", 5, "%5"},
      {"X<2F1T%", 0.1234, "12.3%"},
      {"F2T$", 1.5, "1.50$"},
      {"T\\", 1, "1\\"},
      {"X>3F1", 1234567, "1234.6"},
      {"X3", 1500, "2"},
      {"S 4", 123456789, "1 2345 6789"},
      {"I3", 0, "000"},
      {"I1F2S,1", 1234, "1,2,3,4.00"},
      {"I6S,", 12, "000,012"},
      {"A>F1", 1.25, "1.3"},
      {"A|", 1, "1"},
      {"A<I2", 1, "01"},
      {"M<", -5, "-5"},
      {"F3", 0.1 + 0.2, "0.300"},
      {"F1", 0.05, "0.1"},
      {"", 42.4, "42"},
      {"I1F0-M<X>0", 1e20, "100000000000000000000"},
  };
  for (const Case &c : cases) EXPECT_EQ(formatted(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST(CellFormat, ParseErrorsAndRecord) {
  // Among these are counts just above the limit of 20, a group of zero, a repeated letter, a
  // lower-case letter and a blank between items.
  for (const char *bad : {"F21", "S,0", "S", "II", "MM", "Q", "i1", "I1 F2", "H", "T", "H$21", "X<21", "Sx", "F2x"})
  {
    ZoTableFormat scratch;
    EXPECT_EQ(parse_format(bad, &scratch), 1) << bad;
  }

  ZoTableFormat f;
  f.int_digits = 7;
  EXPECT_EQ(parse_format("", &f), 0);
  EXPECT_EQ(f.int_digits, 7);  // the empty string leaves the record
  ZoTableFormat a;
  EXPECT_EQ(parse_format("A", &a), 0);
  EXPECT_EQ(a.align, 0);
  EXPECT_EQ(a.int_digits, 1);

  ZoTableFormat all;
  // Takes the counts at their limit of 20. The z makes frac_digits negative and X< makes shift
  // negative, so one field holds both the amount and the choice.
  ASSERT_EQ(parse_format("A<I20Fzn20^S 20H%20T$M>X<20", &all), 0);
  EXPECT_EQ(all.align, 2);
  EXPECT_EQ(all.int_digits, 20);
  EXPECT_EQ(all.frac_digits, -20);
  EXPECT_EQ(all.point, 0);
  EXPECT_EQ(all.rounding, 2);
  EXPECT_EQ(all.separator, 2);
  EXPECT_EQ(all.group, 20);
  EXPECT_EQ(all.head, 3);
  EXPECT_EQ(all.head_width, 20);
  EXPECT_EQ(all.tail, 2);
  EXPECT_EQ(all.minus, 1);
  EXPECT_EQ(all.shift, -20);
}

// The longest texts stay within the limit: a huge value with a separator
// after every digit, a head and a full fraction.
TEST(CellFormat, LongestTextWithinTheLimit) {
  ZoTableFormat f;
  ASSERT_EQ(parse_format("H$20I20F20S,1M>T%", &f), 0);
  char text[kTableFormatText];
  const int n = format_number(text, -1.7e308, f);
  EXPECT_LT(n, kTableFormatText);
  EXPECT_EQ(text[0], '$');
  EXPECT_EQ(text[n - 1], '%');
  // The trailing minus stands after the fraction but before the tail sign.
  EXPECT_EQ(text[n - 2], '-');
  // 309 digits, 308 separators.
  EXPECT_EQ(n, 1 + 309 + 308 + 1 + 20 + 1 + 1);

  // integer_text cuts towards zero and returns an array the caller must delete[]. A value below
  // one gives an empty text, not "0".
  char *digits = integer_text(-1.7e308);
  EXPECT_EQ(digits[0], '-');
  EXPECT_EQ(std::strlen(digits), 310u);
  delete[] digits;
  digits = integer_text(0.9);
  EXPECT_STREQ(digits, "");
  delete[] digits;
  digits = integer_text(-42.7);
  EXPECT_STREQ(digits, "-42");
  delete[] digits;
}

TEST(CellFormat, DigitPlaces) {
  ZoTableFormat plain;
  // Positions count characters from the right end, starting at 1: in "1234567" the 4 is fourth,
  // with three digits after it.
  int *at = nullptr;
  // "1234567" in 7 characters: lines after the thousands and the millions.
  ASSERT_EQ(subline_positions(plain, 0, 7, &at), 2);
  EXPECT_EQ(at[0], 4);
  EXPECT_EQ(at[1], 7);
  delete[] at;
  // With no fraction digits there is no point to mark.
  EXPECT_EQ(subline_positions(plain, 1, 7, &at), 0);

  ZoTableFormat money;
  ASSERT_EQ(parse_format("F2T$", &money), 0);
  ASSERT_EQ(subline_positions(money, 1, 8, &at), 1);
  EXPECT_EQ(at[0], 5);  // units digit before ".00$"
  delete[] at;

  ZoTableFormat grouped;
  ASSERT_EQ(parse_format("S,", &grouped), 0);
  // "1,234,567": lines at the digits with 3 and 6 digits right of them.
  ASSERT_EQ(subline_positions(grouped, 0, 9, &at), 2);
  // Separators count as characters, which moves the thousands digit from 4 to 5 and the millions
  // digit from 7 to 9.
  EXPECT_EQ(at[0], 5);
  EXPECT_EQ(at[1], 9);
  delete[] at;
}

}  // namespace
