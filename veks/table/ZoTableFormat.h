#pragma once
// The cell format language of the table: a short string of letter codes that
// fixes integer and fraction digits, rounding, grouping, sign, a currency or
// percent symbol and a decimal shift, its parsed record and the formatter
// that turns a number into the text a cell shows.
#include <cstdint>

struct ZoTableFormat {
  std::int32_t align = 0;       // A: 0 ">", 1 "|", 2 "<"; recorded only
  std::int32_t int_digits = 1;  // I: minimum integer digits
  std::int32_t frac_digits = 0; // F: fraction digits, negative with "z"
  std::int32_t point = 1;       // F: 0 after "n"
  std::int32_t rounding = 0;    // F: 0 half up "-", 1 down "v", 2 up "^"
  std::int32_t separator = 0;   // S: 0 none, 1 ",", 2 blank
  std::int32_t group = 3;       // S: digits per group
  std::int32_t head = 0;        // H: 0 none, 1 backslash, 2 "$", 3 "%"
  std::int32_t head_width = 0;  // H: width of sign and integer part
  std::int32_t tail = 0;        // T: symbol after the number
  std::int32_t minus = 0;       // M: 0 leading minus, 1 trailing sign position
  std::int32_t shift = 0;       // X: the value is scaled by 10^-shift
};

// The longest text format_number writes, with its terminating zero: the
// integer text is cut at 512 characters and separators at most double it.
inline constexpr int kTableFormatText = 1101;
// The format every area starts with.
inline constexpr const char *kTableDefaultFormat = "I1F0-M<X>0";

// 0 success, 1 error; the record is written letter by letter, so a caller
// that must keep its old record on error parses into a scratch one.
int parse_format(const char *text, ZoTableFormat *format);
// Writes the formatted value into out, which holds kTableFormatText bytes;
// no allocation. Returns the length written.
int format_number(char *out, double value, const ZoTableFormat &format);
// The decimal digits of the integral value (none for 0), "-" in front for a
// negative one, at most 512 characters: a new string the caller frees with
// delete[].
char *integer_text(double value);
// Digit-place line positions for a cell text of the given width in
// characters (kind 1 the point line, 0 the unit lines), counted from the
// right end; *positions is a new array (delete[]) when the count is positive.
int subline_positions(const ZoTableFormat &format, int kind, int width, int **positions);
