// The common format's text codec: fixed-width hexadecimal fields, doubles as
// mantissa and exponent, quoted strings, the structure markers and labels of
// the save stream's items in the modes 2 and 3, and the file header.
#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/draw/display.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {
// ESC $ begins a run of two-byte JIS characters and ESC ( ends it. Within such a run the bytes of
// a quote or percent sign may be halves of characters, so the string routines must not treat them
// as syntax.
constexpr char kEsc = 0x1b;
// Fields are written in lower case, and digitValue accepts nothing else: a capital A to F makes a
// read fail.
constexpr const char *kHex = "0123456789abcdef";

// 0 stands for the running clock.
std::int64_t fixedTime = 0;
// 0 or less stands for the resolution of the screen.
int fixedDpi = 0;

// Scratch text of the string reader and the label writer, kept between
// calls so that reading and writing items allocates only what they return.
std::string &scratch() {
  // One string shared by all callers: a text held here is lost as soon as read_common_string or
  // commonLabel runs again.
  static std::string s;
  return s;
}

char put(ZoSave *save, const char *bytes, std::size_t n) {
  return save->Write10(bytes, static_cast<ULONG>(n));
}

char get(ZoSave *save, char *c) { return save->ReadByte(reinterpret_cast<unsigned char *>(c)); }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Widths of the integer width types.
struct IntForm {
  // Bytes in memory, hexadecimal digits in the stream, and the bits that decide range and sign.
  int bytes, digits, bits;
  bool isSigned;
};

bool intForm(int widthType, IntForm *f) {
  switch (widthType) {
    case 0: *f = {1, 2, 8, true}; return true;
    case 1:
    case 2: *f = {4, 8, 32, true}; return true;
    case 6: *f = {4, 8, 32, false}; return true;
    // A boolean takes one digit for its byte, so its field is narrower than its type.
    case 8: *f = {1, 1, 8, false}; return true;
    default: return false;
  }
}

ZoEnvironment *environment() {
  ZoCommon *common = GetCommon();
  return common ? common->GetEnv() : nullptr;
}

// The catalogue answers a missing message with an empty text, so emptiness is tested as well as
// null. Writing and checking the header both take the text from here and must agree.
const char *magic() {
  const char *text = GetZOMessage("common", 6);
  return text && *text ? text : "Vekmosaicworks CommonFormatab";
}
}  // namespace

// ---------------------------------------------------------------------------
// Fields.

char write_common_hex(ZoSave *save, std::int64_t value, int digits, int bits, char isSigned) {
  if (!save || digits < 1 || digits > 16 || (bits != 8 && bits != 16 && bits != 32)) return 0;
  // The value as its type holds it.
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  // Cuts the value to its type and then restores the sign. With 32 bits, -1 becomes raw ffffffff,
  // and 4294967295 - 4294967295 - 1 gives -1 again.
  std::uint64_t raw = static_cast<std::uint64_t>(value) & mask;
  std::int64_t v = static_cast<std::int64_t>(raw);
  if (isSigned && (raw >> (bits - 1))) v = static_cast<std::int64_t>(raw) - static_cast<std::int64_t>(mask) - 1;
  // A field as wide as the type holds its two's complement directly; extra leading digits are
  // written as 0. Only narrower fields need the range test.
  const bool fullWidth = digits * 4 >= bits;
  if (!fullWidth) {
    const std::int64_t span = std::int64_t{1} << (4 * digits);
    // With 2 digits for a 16-bit type the span is 256 and this is 16: -16 to -1 become f0 to ff,
    // -17 is refused, and positive values pass up to 255.
    const std::int64_t fRange = span / 16;  // values whose field begins with f
    if (v < 0) {
      if (v < -fRange) return 0;
      raw = static_cast<std::uint64_t>(v + span);
    } else if (v >= span) {
      return 0;
    }
  }
  char text[16];
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = kHex[raw & 15];
    raw >>= 4;
  }
  return put(save, text, static_cast<std::size_t>(digits));
}

char read_common_hex(ZoSave *save, std::int64_t *out, int digits, int bits, char isSigned) {
  if (!save || !out || digits < 1 || digits > 16 || (bits != 8 && bits != 16 && bits != 32)) return 0;
  char text[16];
  std::uint64_t raw = 0;
  for (int i = 0; i < digits; ++i) {
    if (!get(save, &text[i])) return 0;
    const int d = digitValue(text[i]);
    if (d < 0) return 0;
    // Sixteen digits fill the 64 bits exactly, so the limit on digits keeps this shift from losing
    // any.
    raw = (raw << 4) | static_cast<unsigned>(d);
  }
  const bool fullWidth = digits * 4 >= bits;
  std::int64_t v;
  // A narrow signed field that begins with f is negative: f0 in two digits is 240 - 256 = -16.
  // Read as unsigned, the same field is 240.
  if (isSigned && text[0] == 'f' && !fullWidth) {
    v = static_cast<std::int64_t>(raw) - (std::int64_t{1} << (4 * digits));
  } else if (digits * 4 > bits && (raw >> bits)) {
    // More significant digits than the type holds, in either sign.
    const std::uint64_t high = raw >> (bits - 1);
    // A field longer than the type may still hold a sign-extended negative value. For 16 digits
    // and 32 bits, the sign bit and all 32 bits above it must be ones, which is 33 ones.
    const std::uint64_t allOnes = (std::uint64_t{1} << (4 * digits - bits + 1)) - 1;
    if (!(isSigned && high == allOnes)) {
      // A value out of range is reported and replaced by 0, but the read succeeds: the whole field
      // has been consumed, so the stream stands at the next one.
      ZONotice("NxFile", 14);
      *out = 0;
      return 1;
    }
    v = static_cast<std::int64_t>(raw & ((std::uint64_t{1} << bits) - 1)) - (std::int64_t{1} << bits);
  } else {
    v = static_cast<std::int64_t>(raw);
    // The top bit of the type is the sign: ffffffff read as signed 32 bits is 4294967295 -
    // 4294967296 = -1.
    if (isSigned && fullWidth && (raw >> (bits - 1)) & 1) v -= std::int64_t{1} << bits;
  }
  *out = v;
  return 1;
}

// The value points to one or four bytes according to the width type; the sign is extended here so
// that write_common_hex gets the true value.
char write_common_int(ZoSave *save, const void *value, int widthType) {
  IntForm f;
  if (!save || !value || !intForm(widthType, &f)) return 0;
  std::int64_t v;
  if (f.bytes == 1) {
    const auto byte = *static_cast<const unsigned char *>(value);
    v = f.isSigned ? static_cast<signed char>(byte) : byte;
    // Any other value than 0 is true; one digit holds it.
    if (widthType == 8 && v > 15) v = 1;
  } else {
    std::uint32_t w;
    // Copied bytewise, so the value need not be aligned.
    std::memcpy(&w, value, 4);
    v = f.isSigned ? static_cast<std::int32_t>(w) : static_cast<std::int64_t>(w);
  }
  return write_common_hex(save, v, f.digits, f.bits, f.isSigned);
}

// Writes one or four bytes to out, and nothing when the read fails.
char read_common_int(ZoSave *save, void *out, int widthType) {
  IntForm f;
  if (!save || !out || !intForm(widthType, &f)) return 0;
  std::int64_t v = 0;
  if (!read_common_hex(save, &v, f.digits, f.bits, f.isSigned)) return 0;
  if (f.bytes == 1) {
    *static_cast<unsigned char *>(out) = static_cast<unsigned char>(v);
  } else {
    const auto w = static_cast<std::uint32_t>(v);
    std::memcpy(out, &w, 4);
  }
  return 1;
}

char write_common_real(ZoSave *save, double value) {
  // Infinities and NaN have no form in this format and make the write fail.
  if (!save || !std::isfinite(value)) return 0;
  int exponent = 0;
  // The mantissa lies from 0.5 up to but not including 1. For 1.0 it is 0.5 with exponent 1, so
  // the integer below is 2^52 and the field reads 0010000000000000 followed by 00000001.
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  // 53 bits of the binary fraction: an integer below 2^53.
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  const bool negative = std::signbit(value);
  char text[16];
  std::uint64_t high = bits >> 32, low = bits & 0xffffffffu;
  for (int i = 7; i >= 0; --i) {
    text[i] = kHex[high & 15];
    high >>= 4;
  }
  for (int i = 15; i >= 8; --i) {
    text[i] = kHex[low & 15];
    low >>= 4;
  }
  // An integer below 2^53 takes at most 14 digits, so the first two of the 16 are always 00 and
  // free to carry the sign: -1.0 begins with ff10.
  if (negative) text[0] = text[1] = 'f';
  return put(save, text, 16) && write_common_hex(save, value == 0 ? 0 : exponent, 8, 32, 1);
}

char read_common_real(ZoSave *save, double *out) {
  if (!save || !out) return 0;
  char text[16];
  for (char &c : text)
    if (!get(save, &c) || digitValue(c) < 0) return 0;
  std::int64_t exponent = 0;
  if (!read_common_hex(save, &exponent, 8, 32, 1)) return 0;
  const bool negative = text[0] == 'f' && text[1] == 'f';
  std::uint64_t bits = 0;
  // The first two digits may be only 00 or ff; anything else marks a number this format cannot
  // hold.
  bool beyond = !negative && !(text[0] == '0' && text[1] == '0');
  for (int i = 2; i < 16; ++i) bits = (bits << 4) | static_cast<unsigned>(digitValue(text[i]));
  if (bits >> 53) beyond = true;
  // Tested before the range, so a zero mantissa reads as zero whatever its exponent, and the sign
  // of -0.0 is kept.
  if (bits == 0) {
    *out = negative ? -0.0 : 0.0;
    return 1;
  }
  // The exponents frexp gives for normal doubles. Beyond them the number is reported and read as
  // 0, and reading goes on, as for integers out of range.
  if (beyond || exponent < -1021 || exponent > 1024) {
    ZONotice("NxFile", 14);
    *out = 0;
    return 1;
  }
  // Undoes the scaling of the writer: 2^52 with exponent 1 gives 2^52 * 2^-52 = 1.0.
  const double magnitude = std::ldexp(static_cast<double>(bits), static_cast<int>(exponent) - 53);
  *out = negative ? -magnitude : magnitude;
  return 1;
}

char write_common_string(ZoSave *save, const char *s, char quoted) {
  if (!save) return 0;
  // A null string is a bare 0 without quotes, which keeps it apart from the empty string, written
  // as two quotes.
  if (!s) return put(save, "0", 1);
  const std::size_t n = std::strlen(s);
  if (!quoted) return put(save, s, n);
  if (!put(save, "\"", 1)) return 0;
  // Runs without escapes are written whole.
  bool jis = false;
  // Start of the run not yet written.
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == kEsc && i + 1 < n) {
      if (s[i + 1] == '$') jis = true;
      else if (s[i + 1] == '(') jis = false;
      continue;
    }
    if (!jis && (c == '%' || c == '"')) {
      // A percent sign goes before each quote or percent sign: 5%x is stored as 5%%x. The
      // character itself stays unwritten and opens the next run.
      if (!put(save, s + from, i - from) || !put(save, "%", 1)) return 0;
      from = i;
    }
  }
  return put(save, s + from, n - from) && put(save, "\"", 1);
}

char read_common_string(ZoSave *save, char **out, char *quoted) {
  // Cleared first, so callers may free the text after any failure.
  if (out) *out = nullptr;
  if (quoted) *quoted = 0;
  if (!save || !out) return 0;
  char c = 0;
  if (!get(save, &c)) return 0;
  // Without an opening quote a single character is taken and returned with quoted 0. Callers
  // recognise the markers ':' and ';' and the 0 of a null string this way.
  if (c != '"') {
    const char single[2] = {c, 0};
    *out = NewString(single);
    return 1;
  }
  std::string &text = scratch();
  text.clear();
  bool jis = false;
  for (;;) {
    if (!jis) {
      // Plain characters are taken in runs, straight from the buffer.
      ULONG n = 0;
      const unsigned char *p = save->Buffered(&n);
      ULONG k = 0;
      while (k < n && p[k] != '"' && p[k] != '%' && p[k] != static_cast<unsigned char>(kEsc)) ++k;
      // The run may end at the buffer's end instead of at a special character; the byte read next
      // is then an ordinary one and is appended at the bottom of the loop.
      text.append(reinterpret_cast<const char *>(p), k);
      save->Advance10(k);
    }
    if (!get(save, &c)) return 0;
    // Inside a JIS run every byte is kept, quotes and percent signs too, until ESC ( ends it.
    if (jis) {
      text += c;
      if (c == kEsc) {
        if (!get(save, &c)) return 0;
        text += c;
        if (c == '(') jis = false;
      }
      continue;
    }
    if (c == '"') break;
    if (c == '%') {
      if (!get(save, &c)) return 0;
    } else if (c == kEsc) {
      // The escape and the character after it both stay in the text; only the percent sign of an
      // escape is dropped.
      text += c;
      if (!get(save, &c)) return 0;
      if (c == '$') jis = true;
    }
    text += c;
  }
  *out = NewString(text.c_str());
  if (quoted) *quoted = 1;
  return 1;
}

// The words stand in the order of the type codes, with ZO_DICTIONARY at index 0. A type beyond
// ZO_OBJECT has no word, and commonLabel refuses it inside an object.
const char *common_type_word(int type) {
  static const char *const words[] = {"Dictionary", "Boolean", "Number", "String",  "int",
                                      "long",       "unsigned long", "char", "Command", "BasicObject"};
  return type >= ZO_DICTIONARY && type <= ZO_OBJECT ? words[type - 1] : nullptr;
}

int type_code_of(const char *word) {
  if (!word) return 0;
  for (int type = ZO_DICTIONARY; type <= ZO_OBJECT; ++type)
    if (std::strcmp(common_type_word(type), word) == 0) return type;
  return 0;
}

char write_common_chars(ZoSave *save, const char *chars) {
  return save && chars && put(save, chars, std::strlen(chars));
}

char read_common_char(ZoSave *save, char *c) { return save && c && get(save, c); }

char write_common_line_end(ZoSave *save) { return save && put(save, "\n", 1); }

char read_common_line_end(ZoSave *save) {
  char c = 0;
  if (!save || !get(save, &c)) return 0;
  // Takes both "\n" and "\r\n", though the writer produces only "\n".
  if (c == '\r' && !get(save, &c)) return 0;
  return c == '\n';
}

char read_common_word(ZoSave *save, const char *word) {
  char *text = nullptr;
  char quoted = 0;
  // The comparison is reached only after a successful read, when text is set. The string is
  // consumed even when it is another word.
  const char ok = read_common_string(save, &text, &quoted) && quoted && std::strcmp(text, word) == 0;
  FreeString(&text);
  return ok;
}

std::int64_t ZoCommonFormatTime() { return fixedTime ? fixedTime : static_cast<std::int64_t>(std::time(nullptr)); }
void ZoSetCommonFormatTime(std::int64_t t) { fixedTime = t; }
int ZoCommonFormatDpi() {
  // The result is always above 0, which the divisions in toPoints rely on.
  if (fixedDpi > 0) return fixedDpi;
  const int dpi = pf::screenCaps(pf::caps::LogPixelsY);
  return dpi > 0 ? dpi : 96;
}
void ZoSetCommonFormatDpi(int dpi) { fixedDpi = dpi; }

// ---------------------------------------------------------------------------
// Items of the stream.

namespace {
// Pixels to points rounded, points to pixels truncated: at 96 dpi every size
// but 4k+3 pixels comes back as it was written, the default 18 px (14 pt)
// among them; rounding on the way back would read 14 pt as 19 px and show
// every text of a composition read from this format a size larger.
std::int32_t toPoints(std::int32_t pixels) {
  // The sign of a size is dropped: 18 and -18 pixels at 96 dpi both give 13.5 + 0.5 = 14 points.
  return static_cast<std::int32_t>(std::floor(std::fabs(static_cast<double>(pixels)) * 72.0 / ZoCommonFormatDpi() + 0.5));
}
std::int32_t toPixels(std::int32_t points) {
  // Multiplied in 64 bits so that a large size from a file cannot overflow before the division.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(points) * ZoCommonFormatDpi() / 72);
}

int widthTypeOf(int type) {
  switch (type) {
    case ZO_BOOLEAN: return 8;
    case ZO_CHAR: return 0;
    case ZO_INT: return 1;
    case ZO_LONG: return 2;
    case ZO_ULONG: return 6;
    // intForm knows no -1, so any other type makes the integer routines fail.
    default: return -1;
  }
}

// Remembers the naming state of the stream and puts it back.
struct NamingScope {
  // The outer class name is held in cls and the stream's pointer cleared, so that an inner name
  // can be set without freeing the outer one. Nested objects each stack one scope.
  explicit NamingScope(ZoSaveImpl *s) : impl(s), mode(s->tag_mode), list(s->tag_list), cls(s->tag_class) {
    s->tag_class = nullptr;
  }
  ~NamingScope() {
    // The scope owns whatever name was set during its life; a name put in tag_class must therefore
    // be freeable by FreeString and must not be freed elsewhere.
    FreeString(&impl->tag_class);
    impl->tag_class = cls;
    impl->tag_list = list;
    impl->tag_mode = mode;
  }
  NamingScope(const NamingScope &) = delete;
  NamingScope &operator=(const NamingScope &) = delete;
  ZoSaveImpl *impl;
  int mode;
  ZoTagList *list;
  char *cls;
};
}  // namespace

// Inside an object an item ends with the parenthesis that commonLabel opened; outside, with a line
// end.
char ZoSave::commonItemEnd() { return ZoSaveObjectNesting() > 0 ? put(this, ")", 1) : put(this, "\n", 1); }

char ZoSave::commonLabel(int tag, int type) {
  // Mode 0 writes without labels; commonWriteArray switches to it for elements whose labels it
  // writes itself.
  if (impl->tag_mode == 0) return 1;
  // A tag that the current class has not registered yields no field name, and the write fails.
  char *field = impl->tag_list && impl->tag_class ? impl->tag_list->at(tag, impl->tag_class) : nullptr;
  if (!field) return 0;
  std::string &label = scratch();
  // For class C and field f the label is C:f. Inside an object the item begins with ("C:f" and the
  // type word, also quoted; outside it begins with the quoted label alone.
  label.assign(impl->tag_class).append(":").append(field);
  FreeString(&field);
  if (ZoSaveObjectNesting() > 0) {
    const char *word = common_type_word(type);
    if (!word) return 0;
    // The label is copied: the type word's writer does not touch the scratch.
    return put(this, "(", 1) && write_common_string(this, label.c_str(), 1) && write_common_string(this, word, 1);
  }
  return write_common_string(this, label.c_str(), 1);
}

// Writes the class name as an item, then the object's own fields and the end mark. The object gets
// a fresh tag list, filled by tag_entry before save, since save needs the field names.
char ZoSave::commonWriteObject(ZoBasicObject *object) {
  const char *className = object->get_class_name();
  if (!className || !write_common_string(this, className, 1) || !commonItemEnd()) return 0;
  ZoTagList *tags = ZoNewTagList();
  char ok = 0;
  {
    NamingScope scope(impl);
    impl->tag_list = tags;
    impl->tag_mode = 5;
    // A copy, because the scope frees it.
    impl->tag_class = NewString(className);
    ok = object->tag_entry(tags) && object->save(this) && commonEndWrite(-5);
  }
  // Deleted only after the scope has put the outer list back, so the stream never points to a
  // freed one.
  delete tags;
  return ok;
}

char ZoSave::commonWriteValue(void *value, int type) {
  switch (type) {
    case ZO_DICTIONARY: return static_cast<ZoDictionary *>(value)->save(this);
    case ZO_BOOLEAN:
    case ZO_CHAR:
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: return write_common_int(this, value, widthTypeOf(type));
    case ZO_NUMBER: {
      double v;
      std::memcpy(&v, value, 8);
      return write_common_real(this, v);
    }
    case ZO_STRING:
    case ZO_SAVE_NAME: {
      const char *s = static_cast<const char *>(value);
      // Names that are not empty are also gathered as keys in impl->names, which is created on
      // first use.
      if (type == ZO_SAVE_NAME && *s) {
        if (!impl->names) impl->names = new ZoDictionary;
        if (!impl->names->at(s)) impl->names->atPut(const_cast<char *>(s), nullptr, ZO_COMMAND);
      }
      return write_common_string(this, s, 1);
    }
    case ZO_OBJECT: return commonWriteObject(static_cast<ZoBasicObject *>(value));
    case ZO_SAVE_FONT: {
      auto *font = static_cast<NxFont *>(value);
      // Two groups of name, style and size: the first holds the font with its size in points, the
      // second is empty. The reader turns to the second only when style and size of the first are
      // both 0.
      return put(this, "((", 2) && write_common_string(this, font->GetFamilyName() ? font->GetFamilyName() : "", 1) &&
             write_common_hex(this, font->GetStyle(), 8, 32, 1) &&
             write_common_hex(this, toPoints(font->GetFontSize()), 8, 32, 1) && put(this, ")(\"\"", 4) &&
             write_common_hex(this, 0, 8, 32, 1) && write_common_hex(this, 0, 8, 32, 1) && put(this, "))", 2);
    }
    case ZO_SAVE_COLOR: {
      unsigned short rgb[3] = {0, 0, 0};
      static_cast<NxColor *>(value)->GetRGB(&rgb[0], &rgb[1], &rgb[2]);
      // Two digits per channel and a closing 00: red 255, green 128, blue 0 gives ff800000. A
      // channel of 256 does not fit and fails the write.
      for (unsigned short channel : rgb)
        if (!write_common_hex(this, channel, 2, 16, 1)) return 0;
      return put(this, "00", 2);
    }
    case ZO_SAVE_SLOT: return static_cast<ZoSlot *>(value)->Save(this);
    case ZO_SAVE_LINEATTR: {
      auto *line = static_cast<NxLineAttr *>(value);
      return put(this, "(", 1) && write_common_hex(this, static_cast<std::int32_t>(line->GetStyle()), 8, 32, 1) &&
             write_common_hex(this, line->GetWidth(), 8, 32, 0) && put(this, ")", 1);
    }
    case ZO_SAVE_RECTANGLE: {
      auto *r = static_cast<NxRectangle *>(value);
      return put(this, "(", 1) && write_common_hex(this, r->X(), 8, 32, 1) && write_common_hex(this, r->Y(), 8, 32, 1) &&
             write_common_hex(this, r->Width(), 8, 32, 0) && write_common_hex(this, r->Height(), 8, 32, 0) &&
             put(this, ")", 1);
    }
    default: return 0;
  }
}

char ZoSave::commonWrite(void *value, int tag, int type) {
  if (type == ZO_COMMAND || type < 0) return 0;
  // Only strings, names and type 0 may be null; they are written as a bare 0.
  if (!value && type != 0 && type != ZO_STRING && type != ZO_SAVE_NAME) return 0;
  if (!commonLabel(tag, type)) return 0;
  if (type == 0 || !value) return put(this, "0", 1) && commonItemEnd();
  if (!commonWriteValue(value, type)) return 0;
  // An object closes with its own end mark, so no item end follows it.
  return type == ZO_OBJECT ? 1 : commonItemEnd();
}

char ZoSave::commonWriteArray(void *array, int tag, int type, unsigned count) {
  if (!array && count) return 0;
  if (!commonLabel(tag, type)) return 0;
  if (ZoSaveIsObjectArrayType(type)) {
    // Kept in a string of its own, because every element needs it again and the scratch text is
    // reused in between.
    std::string label;
    if (impl->tag_mode != 0) {
      // commonLabel has succeeded in this mode, so the list and the class name are known to be
      // set.
      char *field = impl->tag_list->at(tag, impl->tag_class);
      label.assign(impl->tag_class).append(":").append(field ? field : "");
      FreeString(&field);
    }
    if (!write_common_string(this, "...", 1) || !commonItemEnd()) return 0;
    // Without labels from commonWrite, the elements carry the array's label and a number counted
    // from 1, such as C:f:00000001. The mode is put back after a failure too.
    const int mode = impl->tag_mode;
    impl->tag_mode = 0;
    void **elements = static_cast<void **>(array);
    char ok = 1;
    char number[32];
    for (unsigned i = 0; ok && i < count; ++i) {
      std::snprintf(number, sizeof number, ":%08u", i + 1);
      ok = write_common_string(this, (label + number).c_str(), 1) && commonWrite(elements[i], 1, type);
    }
    impl->tag_mode = mode;
    return ok;
  }
  // Simple values stand in one quoted text without separators: the ints 1 and 2 give
  // "0000000100000002". A count of 0 gives an empty pair of quotes.
  const unsigned size = ZoSaveSimpleSize(type);
  if (!size || !put(this, "\"", 1)) return 0;
  const auto *bytes = static_cast<const unsigned char *>(array);
  for (unsigned i = 0; i < count; ++i) {
    const void *element = bytes + static_cast<std::size_t>(i) * size;
    if (type == ZO_NUMBER) {
      double v;
      std::memcpy(&v, element, 8);
      if (!write_common_real(this, v)) return 0;
    } else if (!write_common_int(this, element, widthTypeOf(type))) {
      return 0;
    }
  }
  return put(this, "\"", 1) && commonItemEnd();
}

char ZoSave::commonEndWrite(int level) {
  // The level sets the naming mode for what follows. Four levels share the marker ':' and two
  // share ';', so commonTagRead tells them apart only by its own mode and must pass through the
  // same modes in the same order.
  switch (level) {
    case -6: impl->tag_mode = 2; return put(this, ":\n", 2);
    case -2: impl->tag_mode = 1; return put(this, ":\n", 2);
    case -7: impl->tag_mode = 4; return put(this, ":\n", 2);
    case -4: impl->tag_mode = 3; return put(this, ":\n", 2);
    case -1: impl->tag_mode = 0; return put(this, ";\n", 2);
    case -3: impl->tag_mode = 3; return put(this, ";\n", 2);
    case -5:
      // The lengths 25 and 18 count the characters of these texts and must change with them.
      if (ZoSaveObjectNesting() > 0) return put(this, "(\"_CLASS_END\"\"type\"\"...\")", 25);
      return put(this, "\"_CLASS_END\"\"...\"\n", 18);
    default: return 0;
  }
}

// Reads what comes before a value: a label, giving the field's tag, or a marker, giving a negative
// level. Inside an object it also takes the opening parenthesis and leaves the type word for
// commonRead.
char ZoSave::commonTagRead(int *tag) {
  const bool nested = ZoSaveObjectNesting() > 0;
  char c = 0;
  if (nested && (!get(this, &c) || c != '(')) return 0;
  char *text = nullptr;
  char quoted = 0;
  if (!read_common_string(this, &text, &quoted)) return 0;
  char ok = 0;
  const int mode = impl->tag_mode;
  if (!quoted) {
    const char marker = text[0];
    // Level 0 means that the marker does not fit the mode; the read then fails and the mode stays.
    int level = 0, next = mode;
    if (!nested && marker == ':') {
      switch (mode) {
        case 1: level = -6, next = 2; break;
        case 2: level = -2, next = 1; break;
        case 3: level = -7, next = 4; break;
        case 4: level = -4, next = 3; break;
        default: break;
      }
    } else if (!nested && marker == ';') {
      if (mode == 1) level = -1, next = 0;
      else if (mode == 3) level = -3, next = 3;
    }
    // The mode changes only once the line end is confirmed.
    if (level && read_common_line_end(this)) {
      impl->tag_mode = next;
      *tag = level;
      ok = 1;
    }
  } else if (std::strcmp(text, "_CLASS_END") == 0) {
    ok = nested ? read_common_word(this, "type") && read_common_word(this, "...") && get(this, &c) && c == ')'
                : read_common_word(this, "...") && read_common_line_end(this);
    if (ok) *tag = -5;
  } else if (mode >= 1 && mode <= 5 && impl->tag_class && impl->tag_list) {
    // The colon is checked along with the name, so that class Ab does not claim a label of class
    // Abc.
    const std::size_t n = std::strlen(impl->tag_class);
    // A field its class does not register (written by a later version) is
    // handed to the reader as unknown, for it to pass over.
    if (std::strncmp(text, impl->tag_class, n) == 0 && text[n] == ':') {
      *tag = impl->tag_list->at(text + n + 1, impl->tag_class);
      if (*tag == 0) *tag = ZO_COMMON_UNKNOWN_TAG;
      ok = 1;
    } else if (char *colon = std::strchr(text, ':')) {
      // A subclass's record goes on after its base class's fields, which
      // carry their own class in their labels.
      *colon = 0;
      *tag = impl->tag_list->at(colon + 1, text);
      if (*tag == 0) *tag = ZO_COMMON_UNKNOWN_TAG;
      ok = 1;
    }
  }
  FreeString(&text);
  return ok;
}

namespace {
// A name may already be allocated when a later field fails; the caller frees it in either case.
char readFontGroup(ZoSave *save, char **name, std::int64_t *style, std::int64_t *size) {
  char quoted = 0;
  return read_common_string(save, name, &quoted) && quoted && read_common_hex(save, style, 8, 32, 1) &&
         read_common_hex(save, size, 8, 32, 1);
}

// The character is consumed even when it is not the wanted one.
char expect(ZoSave *save, char wanted) {
  char c = 0;
  return get(save, &c) && c == wanted;
}
}  // namespace

char ZoSave::commonReadObject(void *out) {
  // Unlike other values, an object cannot be read just to be passed over; it needs a place to go.
  if (!out) return 0;
  char *className = nullptr;
  char quoted = 0;
  if (!read_common_string(this, &className, &quoted) || !quoted || !commonReadItemEnd()) {
    FreeString(&className);
    return 0;
  }
  ZoBasicObject *object = ZoSaveNewDataObject(className);
  if (!object) {
    FreeString(&className);
    return 0;
  }
  ZoTagList *tags = ZoNewTagList();
  char ok = 0;
  {
    NamingScope scope(impl);
    impl->tag_list = tags;
    impl->tag_mode = 5;
    // The scope takes over className and frees it, so it is not freed again below.
    impl->tag_class = className;
    int end = 0;
    // tag_entry comes before load so that labels can be resolved. After load the next thing must
    // be the end mark; an object that leaves items unread fails.
    ok = object->tag_entry(tags) && object->load(this) && commonTagRead(&end) && end == -5;
  }
  delete tags;
  if (!ok) {
    delete object;
    return 0;
  }
  *static_cast<ZoBasicObject **>(out) = object;
  return 1;
}

// The rest of an item whose type the reader does not know: up to the end of
// its line (inside an object, its closing parenthesis), over quoted texts
// with their escapes and over nested parentheses.
char ZoSave::commonSkipItem() {
  const bool nested = ZoSaveObjectNesting() > 0;
  int depth = 0;
  char c = 0;
  for (;;) {
    if (!get(this, &c)) return 0;
    if (c == '"') {
      bool jis = false;
      for (;;) {
        if (!get(this, &c)) return 0;
        if (c == kEsc) {
          // The character after an escape is taken at once, so it can neither end the text nor be
          // taken for a percent escape.
          if (!get(this, &c)) return 0;
          if (c == '$') jis = true;
          else if (c == '(') jis = false;
          continue;
        }
        if (jis) continue;
        if (c == '%') {
          // The escaped character is passed over unseen, so %" does not close the text.
          if (!get(this, &c)) return 0;
          continue;
        }
        if (c == '"') break;
      }
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // At depth 0 a closing parenthesis ends an item inside an object, but is an error outside,
      // where the line end closes the item.
      if (depth == 0) return nested ? 1 : 0;
      // For a font outside an object the depth goes to 2 and back to 0 before the line end counts.
      --depth;
    } else if (c == '\n' && depth == 0 && !nested) {
      return 1;
    }
  }
}

char ZoSave::commonReadItemEnd() {
  if (ZoSaveObjectNesting() > 0) return expect(this, ')');
  return read_common_line_end(this);
}

// With a null out the value is still read and checked but then dropped, and impl->unmatch records
// it; the stream moves on by the same amount either way.
char ZoSave::commonReadValue(void *out, int type) {
  switch (type) {
    case 0: {
      char c = 0;
      return get(this, &c) && c == '0';
    }
    case ZO_DICTIONARY: {
      auto *d = new ZoDictionary;
      if (!d->load(this)) {
        delete d;
        return 0;
      }
      if (out) *static_cast<ZoDictionary **>(out) = d;
      else delete d, impl->unmatch = true;
      return 1;
    }
    case ZO_BOOLEAN:
    case ZO_CHAR:
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: {
      // Read into a holder first, so that out is untouched on failure and gets only as many bytes
      // as its type has.
      unsigned char holder[4] = {0, 0, 0, 0};
      if (!read_common_int(this, holder, widthTypeOf(type))) return 0;
      if (out) std::memcpy(out, holder, ZoSaveSimpleSize(type));
      else impl->unmatch = true;
      return 1;
    }
    case ZO_NUMBER: {
      double v = 0;
      if (!read_common_real(this, &v)) return 0;
      if (out) std::memcpy(out, &v, 8);
      else impl->unmatch = true;
      return 1;
    }
    case ZO_STRING:
    case ZO_SAVE_NAME: {
      char *s = nullptr;
      char quoted = 0;
      if (!read_common_string(this, &s, &quoted)) return 0;
      // Any single character other than 0 in place of a string is an error.
      if (!quoted) {
        // The unquoted 0 stands for null.
        const bool null = s[0] == '0';
        FreeString(&s);
        if (!null) return 0;
      }
      if (out) *static_cast<char **>(out) = s;
      else FreeString(&s), impl->unmatch = true;
      return 1;
    }
    case ZO_OBJECT: return commonReadObject(out);
    case ZO_SAVE_FONT: {
      char *name = nullptr, *second = nullptr;
      std::int64_t style = 0, size = 0, style2 = 0, size2 = 0;
      const char ok = expect(this, '(') && expect(this, '(') && readFontGroup(this, &name, &style, &size) &&
                      expect(this, ')') && expect(this, '(') && readFontGroup(this, &second, &style2, &size2) &&
                      expect(this, ')') && expect(this, ')');
      if (ok && out) {
        // An empty first group means that the font is in the second, whose size is passed on
        // without conversion; the first group's points are turned into pixels.
        NxFont *font = style == 0 && size == 0
                           ? new NxFont(second, static_cast<std::int32_t>(size2), static_cast<int>(style2))
                           : new NxFont(name, toPixels(static_cast<std::int32_t>(size)), static_cast<int>(style));
        *static_cast<NxFont **>(out) = font;
      } else if (ok) {
        impl->unmatch = true;
      }
      FreeString(&name);
      FreeString(&second);
      return ok;
    }
    case ZO_SAVE_COLOR: {
      std::int64_t rgb[3] = {0, 0, 0};
      char pad[2];
      // Read as unsigned, though written as signed: a signed read would turn the ff of a full
      // channel into -1.
      for (std::int64_t &channel : rgb)
        if (!read_common_hex(this, &channel, 2, 16, 0)) return 0;
      // The two closing characters must be there, but their value is not checked.
      if (!get(this, &pad[0]) || !get(this, &pad[1])) return 0;
      if (out)
        *static_cast<NxColor **>(out) = new NxColor(static_cast<unsigned short>(rgb[0]),
                                                    static_cast<unsigned short>(rgb[1]),
                                                    static_cast<unsigned short>(rgb[2]));
      else
        impl->unmatch = true;
      return 1;
    }
    case ZO_SAVE_SLOT: {
      auto *slot = new ZoSlot(nullptr, 0, nullptr, nullptr);
      const char ok = slot->Load(this);
      if (!ok || !out) {
        // The slot is released both after a failed load and when nobody wants it; only the first
        // case fails.
        ZoSaveFreeElement(ZO_SAVE_SLOT, slot);
        if (!ok) return 0;
        impl->unmatch = true;
        return 1;
      }
      *static_cast<ZoSlot **>(out) = slot;
      return 1;
    }
    case ZO_SAVE_LINEATTR: {
      // The stream holds the style before the width, the constructor takes them the other way
      // round.
      std::int64_t style = 0, width = 0;
      if (!expect(this, '(') || !read_common_hex(this, &style, 8, 32, 1) || !read_common_hex(this, &width, 8, 32, 0) ||
          !expect(this, ')'))
        return 0;
      if (out)
        *static_cast<NxLineAttr **>(out) =
            new NxLineAttr(static_cast<std::uint32_t>(width), static_cast<NXLINESTYLE>(style));
      else
        impl->unmatch = true;
      return 1;
    }
    case ZO_SAVE_RECTANGLE: {
      std::int64_t v[4] = {0, 0, 0, 0};
      if (!expect(this, '(') || !read_common_hex(this, &v[0], 8, 32, 1) || !read_common_hex(this, &v[1], 8, 32, 1) ||
          !read_common_hex(this, &v[2], 8, 32, 0) || !read_common_hex(this, &v[3], 8, 32, 0) || !expect(this, ')'))
        return 0;
      if (out)
        *static_cast<NxRectangle **>(out) = new NxRectangle(static_cast<int>(v[0]), static_cast<int>(v[1]),
                                                            static_cast<unsigned>(v[2]), static_cast<unsigned>(v[3]));
      else
        impl->unmatch = true;
      return 1;
    }
    default: return 0;
  }
}

namespace {
// Reads a quoted string, the label of an item inside an object, and drops it.
bool skipLabel(ZoSave *save) {
  char *label = nullptr;
  char quoted = 0;
  const bool ok = read_common_string(save, &label, &quoted) && quoted;
  FreeString(&label);
  return ok;
}
}  // namespace

char ZoSave::commonRead(void *out, int type) {
  // Inside an object commonTagRead has taken the label, so the quoted text here is the type word;
  // it is dropped without being compared with the type.
  if (ZoSaveObjectNesting() > 0 && !skipLabel(this)) return 0;
  if (type == ZO_OBJECT || !ZoSaveIsObjectArrayType(type)) {
    if (!commonReadValue(out, type)) return 0;
    return type == ZO_OBJECT ? 1 : commonReadItemEnd();
  }
  // A value whose item does not end where it should is not handed out.
  void *made = nullptr;
  // Passing null on when out is null lets commonReadValue drop the value itself and note the
  // mismatch.
  if (!commonReadValue(out ? &made : nullptr, type)) return 0;
  if (!commonReadItemEnd()) {
    ZoSaveFreeElement(type, made);
    return 0;
  }
  if (out) *static_cast<void **>(out) = made;
  return 1;
}

char ZoSave::commonReadArray(void *out, int type, unsigned count) {
  if (ZoSaveObjectNesting() > 0 && !skipLabel(this)) return 0;
  if (ZoSaveIsObjectArrayType(type)) {
    if (!read_common_word(this, "...") || !commonReadItemEnd()) return 0;
    // Every element takes at least its label's quotes and its value.
    if (static_cast<std::uint64_t>(count) * 3 > RemainingBytes()) return 0;
    // Set to nulls, so that after a failure the elements never reached can be told from those
    // made. A count of 0 gives a null array.
    void **elements = out && count ? new void *[count]() : nullptr;
    const int mode = impl->tag_mode;
    impl->tag_mode = 0;
    char ok = 1;
    // Each element's numbered label is read and dropped; order alone places the elements.
    for (unsigned i = 0; ok && i < count; ++i)
      ok = skipLabel(this) && commonRead(elements ? &elements[i] : nullptr, type);
    impl->tag_mode = mode;
    if (!ok) {
      // A failure frees the elements read so far along with the array, so out never receives a
      // partial one.
      if (elements)
        for (unsigned j = 0; j < count; ++j) ZoSaveFreeElement(type, elements[j]);
      delete[] elements;
      return 0;
    }
    if (out) *static_cast<void ***>(out) = elements;
    else impl->unmatch = true;
    return 1;
  }
  const unsigned size = ZoSaveSimpleSize(type);
  if (!size || !expect(this, '"')) return 0;
  // Digits per element in the stream: 16 + 8 for a number, 1 for a boolean, 2 for a char, 8 for
  // the rest.
  const unsigned digits = type == ZO_NUMBER ? 24 : static_cast<unsigned>(type == ZO_BOOLEAN ? 1 : type == ZO_CHAR ? 2 : 8);
  // Checked before allocating, so a damaged count cannot ask for more memory than the stream could
  // fill: 1000000 longs need 8000000 remaining bytes. The product is taken in 64 bits.
  if (static_cast<std::uint64_t>(count) * digits > RemainingBytes()) return 0;
  unsigned char *array = count ? new unsigned char[static_cast<std::size_t>(count) * size]() : nullptr;
  char ok = 1;
  for (unsigned i = 0; ok && i < count; ++i) {
    void *element = array + static_cast<std::size_t>(i) * size;
    ok = type == ZO_NUMBER ? read_common_real(this, static_cast<double *>(element))
                           : read_common_int(this, element, widthTypeOf(type));
  }
  ok = ok && expect(this, '"') && commonReadItemEnd();
  if (!ok) {
    delete[] array;
    return 0;
  }
  // On success the caller owns the array.
  if (out) *static_cast<void **>(out) = array;
  else delete[] array, impl->unmatch = true;
  return 1;
}

// ---------------------------------------------------------------------------
// The file header.

char common_header_write(ZoSave *save, std::uint32_t vekCount) {
  if (!save) return 0;
  // Source of the blank fields; the appends below take 32, 16, 12 or 8 of them.
  const std::string blanks(32, ' ');
  std::string line;
  line.reserve(200);
  ZoEnvironment *env = environment();
  const char *language = "                ";
  if (env && env->GetLanguage() == ZO_ENGLISH) language = "ENGLISH         ";
  else if (env && env->GetLanguage() == ZO_JAPANESE) language = "JAPANESE        ";
  char count[9];
  // Any 32-bit count fits in eight digits, and the ninth byte takes the terminator.
  std::snprintf(count, sizeof count, "%08x", vekCount);
  const std::time_t now = static_cast<std::time_t>(ZoCommonFormatTime());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  // Two digits for each part, year first: tm_year 124 gives 24. The twelve characters are in local
  // time.
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  // Language and version are padded to 16 characters each, so the reader finds the count at 16 and
  // the version at 24.
  line.append(language).append(count);
  line.append(ZoSaveAsVersion2() ? "V10 L11S        " : "V41 L10S        ");
  line.append(blanks, 0, 16).append(blanks, 0, 16).append(blanks, 0, 12);
  line.append(stamp, 12);
  line.append(blanks, 0, 32).append(blanks, 0, 16).append(blanks, 0, 8);
  line.append("!\n");
  return write_common_string(save, magic(), 1) && put(save, line.data(), line.size());
}

char common_header_read(ZoSave *save, std::uint32_t *vekCount, char *version) {
  if (!save) return 0;
  const char *name = save->GetNxPath() && save->GetNxPath()->GetNamestring() ? save->GetNxPath()->GetNamestring() : "";
  char *text = nullptr;
  char quoted = 0;
  if (!read_common_string(save, &text, &quoted)) {
    ZONotice("NxFile", 23, name);
    return 0;
  }
  const bool same = quoted && std::strcmp(text, magic()) == 0;
  FreeString(&text);
  if (!same) {
    ZoEnvironment *env = environment();
    // With IsCheckCode set the user may go on despite a foreign identification; otherwise the file
    // is refused after two notices.
    if (env && env->IsCheckCode()) {
      if (!ZOConfirm("NxFile", 22)) return 0;
    } else {
      ZONotice("NxFile", 20);
      ZONotice("NxFile", 9, name);
      return 0;
    }
  }
  // The fixed fields up to "!" and a line end; a character of the body's
  // syntax starts a new set of fields where it stands.
  constexpr std::size_t kNeeded = 16 + 8 + 16;
  char fields[kNeeded];
  std::size_t have = 0;
  char c = 0;
  bool pendingBang = false;
  for (;;) {
    if (!get(save, &c)) break;
    if (pendingBang) {
      pendingBang = false;
      // The "!" closes the header only directly before a line end.
      if (c == '\n' || (c == '\r' && get(save, &c) && c == '\n')) {
        // A header closed with fewer than 40 characters ends in the notice below.
        if (have < kNeeded) break;
        std::uint32_t count = 0;
        for (int i = 16; i < 24; ++i) {
          const int d = digitValue(fields[i]);
          // A character that is no digit sets the count back to 0, and digits after it count from
          // there: 0000001x gives 0.
          count = d < 0 ? 0 : (count << 4) | static_cast<unsigned>(d);
        }
        if (vekCount) *vekCount = count;
        if (version) {
          // The first 8 of the 16 characters, such as V41 L10S; the caller's buffer needs 9 bytes.
          std::memcpy(version, fields + 24, 8);
          version[8] = 0;
        }
        return 1;
      }
      // That "!" was not the end, so collecting starts again, and the character just read is still
      // examined below.
      have = 0;
    }
    if (c == '!') {
      pendingBang = true;
    } else if (c == '"' || c == '(' || c == ')' || c == ':' || c == ';') {
      have = 0;
    } else if (have < kNeeded) {
      fields[have++] = c;
    }
  }
  // Reached when the stream ends before a closing "!" or the header was too short.
  ZONotice("NxFile", 27, name);
  return 0;
}
