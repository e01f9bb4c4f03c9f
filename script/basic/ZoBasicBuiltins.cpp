// The 28 builtins every BASIC interpreter registers. Each is called with its
// instance and the count cell; the arguments lie below the count cell.
#include "script/basic/BasicLanguage.h"

#include "platform/base/text.h"
#include "script/engine/ZoBuiltins.h"
#include "script/engine/ZoCells.h"
#include "script/engine/ZoValueText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace ZO_SCRIPT_NS {

namespace {

// The registered pointer must have been a BasicLanguage * when it became void *, since the cast
// back assumes exactly that type.
BasicLanguage *self(void *p) { return static_cast<BasicLanguage *>(p); }

// Gives an empty text in place of null, so callers can build a std::string or read byte 0
// unchecked. As plain C text it ends at the first NUL.
const char *textArg(Datum *b) {
  const char *s = "";
  getArgs(b, {{IT_STRING, &s}});
  return s ? s : "";
}

char *result(void *p, const std::string &s) { return self(p)->setTextBuffer(s.data(), s.size()); }

// The whole count of bytes a count argument asks for: bytes are taken while
// their index is below it.
std::size_t countOf(double n, std::size_t limit) {
  // Written as a negation so that NaN also gives 0. A count of 2.5 gives 3, since indexes 0, 1 and
  // 2 lie below it. The limit is compared as a double because converting a value too large for
  // size_t is undefined.
  if (!(n > 0)) return 0;
  const double c = std::ceil(n);
  return c >= static_cast<double>(limit) ? limit : static_cast<std::size_t>(c);
}

double trig(double (*f)(double), const char *name, Datum *b) {
  const double x = numberArg(b);
  // The math library sets errno on an error but does not clear it on success, so an old ERANGE
  // would raise a false warning.
  errno = 0;
  const double r = f(x);
  if (errno == ERANGE || !std::isfinite(r)) builtinWarning(83, name);
  return r;
}
double b_cos(void *, Datum *b) { return trig(std::cos, "Cos", b); }
double b_sin(void *, Datum *b) { return trig(std::sin, "Sin", b); }
double b_tan(void *, Datum *b) { return trig(std::tan, "Tan", b); }

double b_exp(void *, Datum *b) {
  const double x = numberArg(b);
  errno = 0;
  const double r = std::exp(x);
  // Exp(-1000) underflows to 0 and brings warning 87; Exp(1000) is infinite and brings 86.
  if (r == 0) builtinWarning(87, "Exp");
  if (errno == ERANGE || !std::isfinite(r)) builtinWarning(86, "Exp");
  return r;
}

double b_log(void *, Datum *b) { return logarithm(std::log, "Log", b); }
double b_log10(void *, Datum *b) { return logarithm(std::log10, "Log10", b); }
double b_sqr(void *, Datum *b) { return squareRoot("Sqr", b); }

bool blank(char c) { return c == ' ' || c == '\t'; }

// Reads a number from the front of the text and stops at the first character that does not fit:
// "12abc" gives 12, "1.2.3" gives 1.2, and a text without digits gives 0. Spaces and tabs between
// digits are skipped, so "1 2" is 12.
double b_val(void *, Datum *b) {
  std::string s = textArg(b);
  // Trimmed at both ends as the wrapper trims: spaces, line ends, full-width spaces.
  const auto trimmable = [&](std::size_t i) { return s[i] == ' ' || s[i] == '\n' || s[i] == '\r'; };
  while (!s.empty() && trimmable(0)) s.erase(0, 1);
  while (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0x81 && static_cast<unsigned char>(s[1]) == 0x40)
    s.erase(0, 2);
  while (!s.empty() && trimmable(s.size() - 1)) s.pop_back();
  while (s.size() >= 2 && static_cast<unsigned char>(s[s.size() - 2]) == 0x81 &&
         static_cast<unsigned char>(s.back()) == 0x40)
    s.resize(s.size() - 2);
  // The sign is taken off here and applied at the return, so it works for the prefixed forms too:
  // "-&H10" gives -16.
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.erase(0, 1);
  }
  double v = 0;
  if (s.empty() || s[0] != '&') {
    bool fraction = false;
    double scale = 0.1;
    for (char c : s) {
      if (blank(c)) continue;
      if (c >= '0' && c <= '9') {
        if (fraction) {
          v += (c - '0') * scale;
          scale /= 10;
        } else {
          v = v * 10 + (c - '0');
        }
        continue;
      }
      if (c == '.' && !fraction) {
        fraction = true;
        continue;
      }
      break;
    }
  }
  if (s.size() >= 2 && (s[1] == 'H' || s[1] == 'O')) {
    const bool hex = s[1] == 'H';
    v = 0;
    int digits = 0;
    bool high = false;
    for (std::size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      if (blank(c)) continue;
      int d;
      if (c >= '0' && c <= (hex ? '9' : '7'))
        d = c - '0';
      else if (hex && c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else if (hex && c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else
        break;
      // "&HFFFF" adds up to 65535 and, at its fourth digit, loses 65536 to become -1; "&H7FFF"
      // starts below 8 and stays 32767. Octal digits never set high.
      if (digits == 0 && hex && d >= 8) high = true;
      v = v * (hex ? 16 : 8) + d;
      ++digits;
      // A first digit of 8 or more makes four digits a 16-bit negative number.
      if (high && digits % 4 == 0) v -= 65536.0 * std::pow(16.0, digits - 4);
    }
  }
  return negative ? -v : v;
}

char *b_str(void *p, Datum *b) {
  double x = numberArg(b);
  char *t = valueText(&x, 3);
  std::string s = t ? t : "";
  delete[] t;
  return result(p, s);
}

char *b_environ(void *p, Datum *b) {
  const char *v = std::getenv(textArg(b));
  return result(p, v ? v : "");
}

char *b_input(void *p, Datum *b) {
  double n = 0, file = 0;
  getArgs(b, {{IT_NUMBER, &n}, {IT_NUMBER, &file}});
  // The argument is a script file number, looked up in the table of the run in progress. A number
  // that is not open gives -1, and the result is then an empty text.
  const int fd = basicfiles::descriptor(std::isfinite(file) ? static_cast<int>(std::trunc(file)) : -1);
  const std::size_t want = countOf(n, 1u << 30);
  // Read a piece at a time: what is kept grows with what the file gives,
  // not with the count asked for.
  std::string buf;
  if (fd >= 0) {
    char piece[65536];
    while (buf.size() < want) {
      // Never asks for more than is still wanted, so the file offset, which the Input statement
      // also uses, stops right after the last byte returned.
      const ssize_t r = ::read(fd, piece, std::min(sizeof piece, want - buf.size()));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      buf.append(piece, static_cast<std::size_t>(r));
    }
  }
  return result(p, buf);
}

// The count cell holds the number of arguments, so the first lies n cells below it. The stored
// length is preferred because it also counts NUL bytes inside the text, where strlen would stop.
double b_len(void *, Datum *b) {
  const int n = *static_cast<int *>(b->value);
  const Datum *a = b - n;
  const char *s;
  std::uint32_t len;
  if (n >= 1 && stringOf(a, s, len)) return len;
  return static_cast<double>(std::strlen(textArg(b)));
}

// Lower- or upper-cases the single-byte letters; double-byte characters stay.
char *changeCase(void *p, Datum *b, bool upper) {
  std::string s = textArg(b);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = s[i];
    // The second byte of a pair can equal a letter's code, as in 0x83 0x61, and changing it would
    // make another character, so both bytes are passed over.
    if (pf::isLeadByte(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') s[i] = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') s[i] = static_cast<char>(c + 32);
  }
  return result(p, s);
}
char *b_lcase(void *p, Datum *b) { return changeCase(p, b, false); }
char *b_ucase(void *p, Datum *b) { return changeCase(p, b, true); }

char *b_space(void *p, Datum *b) { return result(p, std::string(countOf(numberArg(b), 1u << 24), ' ')); }

// The second argument is read straight from its cell, at b - n + 1, because it may be text or a
// character code: String$(3, "AB") and String$(3, 65) both give "AAA". An empty text, a code of 0
// or a missing argument leaves c at 0 and gives an empty text.
char *b_string(void *p, Datum *b) {
  const int n = *static_cast<int *>(b->value);
  double count = 0;
  getArgs(b, {{IT_NUMBER, &count}});
  char c = 0;
  if (n >= 2) {
    const Datum *a = b - n + 1;
    const char *s;
    std::uint32_t len;
    double code;
    if (stringOf(a, s, len))
      c = len ? s[0] : 0;
    else if (numberOf(a, code))
      c = static_cast<char>(low8(code));
  }
  if (!c) return result(p, "");
  return result(p, std::string(countOf(count, 1u << 24), c));
}

struct TextAndCount {
  std::string s;
  double n = 0;
};

TextAndCount textAndCount(Datum *b) {
  const char *s = "";
  double n = 0;
  getArgs(b, {{IT_STRING, &s}, {IT_NUMBER, &n}});
  return {s ? s : "", n};
}

char *b_left(void *p, Datum *b) {
  const TextAndCount a = textAndCount(b);
  return result(p, a.s.substr(0, countOf(a.n, a.s.size())));
}

// The count is cut down, where Left$ rounds it up: 2.5 on "abcd" gives "cd" here and "abc" there.
// Capping n at the size keeps the subtraction below from wrapping.
char *b_right(void *p, Datum *b) {
  const TextAndCount a = textAndCount(b);
  // A negative count asks for nothing.
  const std::size_t n = a.n > 0 ? (a.n >= static_cast<double>(a.s.size()) ? a.s.size() : static_cast<std::size_t>(a.n)) : 0;
  return result(p, a.s.substr(a.s.size() - n));
}

// Positions count from 1 and both numbers lose their fractions: Mid$("abcdef", 2.7, 3.9) has from
// 1 and last 4, giving "bcd". A start past the end gives an empty text, and a length past the end
// stops at the last byte.
char *b_mid(void *p, Datum *b) {
  const char *s = "";
  double start = 0, length = 0;
  getArgs(b, {{IT_STRING, &s}, {IT_NUMBER, &start}, {IT_NUMBER, &length}});
  const std::string t = s ? s : "";
  // A start below 1 counts from the first byte; no length gives nothing.
  double from = std::trunc(start) - 1;
  if (!(from >= 0)) from = 0;
  if (from >= static_cast<double>(t.size()) || !(length > 0)) return result(p, "");
  const auto f = static_cast<std::size_t>(from);
  const double last = from + std::trunc(length);
  const std::size_t to = last >= static_cast<double>(t.size()) ? t.size() : static_cast<std::size_t>(last);
  return result(p, to > f ? t.substr(f, to - f) : "");
}

// Spaces only, not tabs; a text of one byte stays as it is, and a text made
// only of spaces becomes empty.
std::string trimmed(std::string s, bool front, bool back) {
  if (s.size() <= 1) return s;
  if (back)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  if (front) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.erase(0, i);
  }
  return s;
}
char *b_ltrim(void *p, Datum *b) { return result(p, trimmed(textArg(b), true, false)); }
char *b_rtrim(void *p, Datum *b) { return result(p, trimmed(textArg(b), false, true)); }
char *b_trim(void *p, Datum *b) { return result(p, trimmed(textArg(b), true, true)); }

char *b_chr(void *p, Datum *b) {
  const double x = numberArg(b);
  const char c = static_cast<char>(low8(x));
  // Going through c_str() makes Chr$(0) an empty text rather than one NUL byte.
  return result(p, std::string(1, c).c_str());
}

// The byte is read as signed, so 0x82 gives -126. An empty text gives 0, its closing NUL.
double b_asc(void *, Datum *b) {
  const char *s = textArg(b);
  return static_cast<signed char>(s[0]);
}

// Answers 1 or 0, not a usable handle. The folder and a ".dll" ending in any case are dropped, so
// "C:\app\Foo.DLL" is looked for as libFoo.so, Foo.so and Foo.
double b_module(void *, Datum *b) {
  std::string name = textArg(b);
  if (name.empty()) return 0;
  std::string base = name;
  const std::size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  if (base.size() > 4) {
    std::string ext = base.substr(base.size() - 4);
    for (char &c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".dll") base.resize(base.size() - 4);
  }
  for (const std::string &candidate : {"lib" + base + ".so", base + ".so", base}) {
    // RTLD_NOLOAD finds a library already in the process without loading it; a hit still adds a
    // reference, which dlclose gives back.
    if (void *h = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(h);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// The cast to void * drops the signature, so the compiler cannot check a row. For the functions
// defined above, N as result type must go with one returning double and S with one returning char
// *.
void registerBasicBuiltins(BasicLanguage *l, Symtab **list) {
  constexpr int N = IT_NUMBER, S = IT_STRING;
  const auto f = [](auto fn) { return reinterpret_cast<void *>(fn); };
  const BuiltinEntry table[] = {
      {"Abs", f(builtinAbs), N, {N}},
      {"Val", f(b_val), N, {S}},
      {"Cos", f(b_cos), N, {N}},
      {"RoundUp", f(builtinCeil), N, {N}},
      {"Exp", f(b_exp), N, {N}},
      {"RoundDown", f(builtinFloor), N, {N}},
      {"Str$", f(b_str), S, {N}},
      {"Environ$", f(b_environ), S, {S}},
      {"Log", f(b_log), N, {N}},
      {"Log10", f(b_log10), N, {N}},
      {"Input$", f(b_input), S, {N, N}},
      {"Sin", f(b_sin), N, {N}},
      {"Sqr", f(b_sqr), N, {N}},
      {"Len", f(b_len), N, {S}},
      {"Tan", f(b_tan), N, {N}},
      {"LCase$", f(b_lcase), S, {S}},
      {"UCase$", f(b_ucase), S, {S}},
      {"Space$", f(b_space), S, {N}},
      {"String$", f(b_string), S, {N, S}},
      {"Left$", f(b_left), S, {S, N}},
      {"Right$", f(b_right), S, {S, N}},
      {"LTrim$", f(b_ltrim), S, {S}},
      {"RTrim$", f(b_rtrim), S, {S}},
      {"Trim$", f(b_trim), S, {S}},
      {"Mid$", f(b_mid), S, {S, N, N}},
      {"Chr$", f(b_chr), S, {N}},
      {"Asc", f(b_asc), N, {S}},
      {"GetModuleHandle", f(b_module), N, {S}},
  };
  installBuiltins(list, l, table);
}

}  // namespace ZO_SCRIPT_NS
