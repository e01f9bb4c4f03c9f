/*
 * Parses a format string into a ZoTableFormat and applies that record to numbers. parse_format
 * fills the record letter by letter; format_number splits the scaled magnitude into integer and
 * fraction digits, rounds on the decimal digits and assembles symbol, padding, sign, grouped
 * integer, point and fraction in that order. subline_positions repeats the same layout arithmetic
 * from the right end of a cell, so a change to what format_number writes behind the unit digit has
 * to be made there too.
 */
#include "veks/table/ZoTableFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Bounds every number in a format string. The digit and fraction buffers in format_number are
// sized from it, so a larger limit must reach them through this constant.
constexpr int kMaxNumber = 20;
constexpr int kIntegerCut = 512;

// Optional decimal digits at p; false when the number is above 20.
bool readNumber(const char *&p, int *value, bool *given) {
  int n = 0;
  *given = false;
  while (*p >= '0' && *p <= '9') {
    *given = true;
    // Accumulation stops once n passes 20, so a long run of digits cannot overflow: "99999" stays
    // at 99 and is still consumed to its end before being refused.
    if (n <= kMaxNumber) n = n * 10 + (*p - '0');
    ++p;
  }
  *value = n;
  return n <= kMaxNumber;
}

// 0 doubles as "not a symbol", also for the terminating zero, so an H or T at the end of the
// string is an error.
int symbolOf(char c) {
  switch (c) {
    case '\\': return 1;
    case '$': return 2;
    case '%': return 3;
    default: return 0;
  }
}

const char kSymbols[] = {0, '\\', '$', '%'};

// The digits of a non-negative integral value, most significant first, into
// buf (kIntegerCut bytes); none for 0.
int integerDigits(double g, char *buf) {
  // Written as a negation so that NaN also gives no digits.
  if (!(g >= 1)) return 0;
  // 1.8e19 lies just below 2^64, so the cast is defined and 24 places hold the at most 20 digits.
  // Larger values go through to_chars; the largest double has 309 digits and fits.
  if (g < 1.8e19) {
    char rev[24];
    int n = 0;
    for (auto u = static_cast<unsigned long long>(g); u; u /= 10) rev[n++] = char('0' + u % 10);
    for (int i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
    return n;
  }
  auto r = std::to_chars(buf, buf + kIntegerCut, g, std::chars_format::fixed, 0);
  return r.ec == std::errc() ? int(r.ptr - buf) : kIntegerCut;
}

}  // namespace

// Letters may come in any order but each at most once. Fields whose letter is absent keep what the
// record held, so an empty string succeeds and changes nothing.
int parse_format(const char *text, ZoTableFormat *f) {
  if (!text || !f) return 1;
  unsigned seen = 0;
  const char *p = text;
  while (*p) {
    const char letter = *p++;
    if (letter < 'A' || letter > 'Z') return 1;
    const unsigned bit = 1u << (letter - 'A');
    if (seen & bit) return 1;
    seen |= bit;
    int n = 0;
    bool given = false;
    switch (letter) {
      case 'A':
        if (*p == '>') f->align = 0, ++p;
        else if (*p == '|') f->align = 1, ++p;
        else if (*p == '<') f->align = 2, ++p;
        break;
      case 'I':
        if (!readNumber(p, &n, &given)) return 1;
        f->int_digits = given ? n : 1;
        break;
      case 'F': {
        bool blankZeros = false, noPoint = false;
        if (*p == 'z') blankZeros = true, ++p;
        if (*p == 'n') noPoint = true, ++p;
        if (!readNumber(p, &n, &given)) return 1;
        // Fz2 is stored as -2: the sign carries the blank-zeros flag and the magnitude the digit
        // count.
        f->frac_digits = blankZeros ? -n : n;
        f->point = noPoint ? 0 : 1;
        f->rounding = 0;
        if (*p == '-') ++p;
        else if (*p == 'v') f->rounding = 1, ++p;
        else if (*p == '^') f->rounding = 2, ++p;
        break;
      }
      case 'S':
        if (*p == ',') f->separator = 1;
        else if (*p == ' ') f->separator = 2;
        else return 1;
        ++p;
        // Refusing a leading 0 keeps group at 1 or more, which the divisions by group + 1 and the
        // modulo in the formatter count on.
        if (*p == '0') return 1;
        if (!readNumber(p, &n, &given)) return 1;
        f->group = given ? n : 3;
        break;
      case 'H':
        if (!symbolOf(*p)) return 1;
        f->head = symbolOf(*p++);
        if (!readNumber(p, &n, &given)) return 1;
        f->head_width = n;
        break;
      case 'T':
        if (!symbolOf(*p)) return 1;
        f->tail = symbolOf(*p++);
        break;
      case 'M':
        f->minus = 0;
        if (*p == '<') ++p;
        else if (*p == '>') f->minus = 1, ++p;
        break;
      case 'X': {
        int sign = 1;
        if (*p == '>') ++p;
        else if (*p == '<') sign = -1, ++p;
        if (!readNumber(p, &n, &given)) return 1;
        // X>3 gives 3 and divides by 1000; X<2 gives -2 and multiplies by 100.
        f->shift = sign * n;
        break;
      }
      default:
        return 1;
    }
  }
  return 0;
}

int format_number(char *out, double value, const ZoTableFormat &f) {
  if (!std::isfinite(value)) {
    auto r = std::to_chars(out, out + kTableFormatText - 1, value);
    *r.ptr = 0;
    return int(r.ptr - out);
  }
  const int F = std::abs(f.frac_digits);
  const bool negative = value < 0;
  // From here on only the magnitude is handled, so rounding down goes towards zero and rounding up
  // away from it for both signs.
  if (negative) value = -value;
  for (int i = 0; i < f.shift; ++i) value *= 0.1;
  for (int i = 0; i < -f.shift; ++i) value *= 10;
  double g = std::floor(value);
  double frac = value - g;

  int d[kMaxNumber + 4];
  // F digits to show, the deciding digit d[F] and three more that expose binary residue.
  for (int i = 0; i < F + 4; ++i) {
    frac *= 10;
    d[i] = int(std::floor(frac));
    frac -= d[i];
  }
  // Binary residue: ...999 after the digit that decides is taken for a carry into it.
  if (d[F + 1] == 9 && d[F + 2] == 9 && d[F + 3] == 9) ++d[F];
  bool carry = false;
  // With F = 2, the digits 2 8 4 9 9 9 have become 2 8 5 by now and round half up to 29. A
  // deciding 9 raised to 10 is a full unit, so even rounding down carries then.
  if (f.rounding == 0) carry = d[F] >= 5;
  else if (f.rounding == 1) carry = d[F] == 10;
  else carry = d[F] || d[F + 1] || d[F + 2] || d[F + 3];  // any remainder rounds up
  if (carry) {
    int i = F - 1;
    // The carry runs left through nines: 9.996 with two digits turns 9 9 into 0 0 and raises g
    // from 9 to 10.
    for (; i >= 0; --i) {
      if (++d[i] < 10) break;
      d[i] = 0;
    }
    if (i < 0) g += 1;
  }

  char fraction[kMaxNumber + 2];
  int fl = 0;
  for (int i = 0; i < F; ++i) fraction[fl++] = char('0' + d[i]);
  if (f.frac_digits < 0)
    for (int i = fl - 1; i >= 0 && fraction[i] == '0'; --i) fraction[i] = ' ';
  // Judged after rounding, so -0.004 with two digits is written as 0.00 without a minus.
  bool allZero = g == 0;
  for (int i = 0; i < fl && allZero; ++i) allZero = fraction[i] == '0' || fraction[i] == ' ';

  char digits[kIntegerCut];
  const int nd = integerDigits(g, digits);
  // Right to left: digits, leading zeros, separators.
  char integer[2 * kIntegerCut + 2];
  int il = 0;
  const int total = nd > f.int_digits ? nd : f.int_digits;
  const char sep = f.separator == 1 ? ',' : ' ';
  for (int k = 0; k < total; ++k) {
    integer[il++] = k < nd ? digits[nd - 1 - k] : '0';
    // The last test stops a separator from standing in front of the first digit.
    if (f.separator && f.group > 0 && (k + 1) % f.group == 0 && k + 1 < total) integer[il++] = sep;
  }
  if (f.int_digits == 0 && allZero) il = 0;

  char *o = out;
  const bool leadingMinus = f.minus == 0 && negative && !allZero;
  if (f.head) {
    *o++ = kSymbols[f.head];
    // Blanks go between the symbol and the sign: width 8 with "-1,234" gives two. A longer number
    // is not cut.
    for (int w = il + (leadingMinus ? 1 : 0); w < f.head_width; ++w) *o++ = ' ';
  }
  if (leadingMinus) *o++ = '-';
  for (int k = il - 1; k >= 0; --k) *o++ = integer[k];
  // If the first fraction digit was blanked, all were, and the point becomes a blank too, so the
  // text keeps its width.
  if (F > 0 && f.point == 1) *o++ = fl && fraction[0] == ' ' ? ' ' : '.';
  std::memcpy(o, fraction, std::size_t(fl));
  o += fl;
  if (f.minus == 1) *o++ = negative && !allZero ? '-' : ' ';
  if (f.tail) *o++ = kSymbols[f.tail];
  *o = 0;
  return int(o - out);
}

char *integer_text(double value) {
  const bool negative = value < 0;
  double g = std::floor(negative ? -value : value);
  char digits[kIntegerCut];
  // Infinity and NaN yield no digits.
  int nd = std::isfinite(g) ? integerDigits(g, digits) : 0;
  auto *text = new char[kIntegerCut + 2];
  char *o = text;
  if (negative) *o++ = '-';
  if (nd > kIntegerCut - (negative ? 1 : 0)) nd = kIntegerCut - (negative ? 1 : 0);
  std::memcpy(o, digits, std::size_t(nd));
  o[nd] = 0;
  return text;
}

int subline_positions(const ZoTableFormat &f, int kind, int width, int **positions) {
  *positions = nullptr;
  const int F = std::abs(f.frac_digits);
  // Position of the unit digit counted from the right end, starting at 1. For "1234.56" it is 4:
  // two fraction digits and the point lie behind it.
  const int u = 1 + (f.tail ? 1 : 0) + (f.minus == 1 ? 1 : 0) + (F > 0 ? (f.point == 1 ? F + 1 : F) : 0);
  if (kind == 1) {
    if (u <= 1 || u > width) return 0;
    *positions = new int[1]{u};
    return 1;
  }
  if (width < u) return 0;
  if (!f.separator) {
    const int n = (width - u) / 3;
    if (n <= 0) return 0;
    *positions = new int[std::size_t(n)];
    // With u = 4 and width 10 the lines fall at 7 and 10, each at the first digit of a new group
    // of three.
    for (int i = 0; i < n; ++i) (*positions)[i] = u + 3 * (i + 1);
    return n;
  }
  const int W = width - u + 1;
  // Of W characters from the unit digit leftwards, every (group + 1)th is a separator; the rest
  // are digits, and each three beyond the first digit make a line.
  const int n = (W - W / (f.group + 1) - 1) / 3;
  if (n <= 0) return 0;
  *positions = new int[std::size_t(n)];
  int made = 0, digitsRight = 0;
  // Lines count three digits whatever the group size. For u = 4, W = 7 and group 3, j = 4 is
  // skipped as separator and j = 5 has three digits on its right, giving position 8, as in
  // "123,456.78".
  for (int j = 1; j <= W && made < n; ++j) {
    if (j % (f.group + 1) == 0) continue;  // a separator
    if (digitsRight > 0 && digitsRight % 3 == 0) (*positions)[made++] = u + j - 1;
    ++digitsRight;
  }
  return made;
}
