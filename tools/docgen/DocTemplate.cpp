// The other style: a user's template, parsed once per document and run
// over every vek, with the template's own formatter and column limit.
#include "tools/docgen/DocTemplate.h"

#include "platform/base/text.h"
#include "platform/file/file.h"
#include "platform/qt/qtstring.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocOutput.h"
#include "wrapper/NxSystem.h"

#include <QString>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

// A field width above this is not taken: the conversion is copied as text.
constexpr int kFieldWidthLimit = 65535;

// A '0' is a flag only ahead of the width: in "%10d" the 1 has already ended the flags, so the 0
// belongs to the width.
bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

struct Conversion {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  char conversion = 0;
  std::size_t length = 0;  // of the whole conversion, "%" included
};

// The conversion at literal[at] (a "%"): flags, a width and one letter; false
// when anything else stands there.
bool readConversion(const std::string &literal, std::size_t at, Conversion *s) {
  // For "%-08d" this sets left and zero, width 8, conversion 'd' and length 5. After a false
  // result the flags may already be set, so the caller must discard the record.
  std::size_t p = at + 1;
  while (p < literal.size() && isFlag(literal[p])) {
    switch (literal[p]) {
      case '-': s->left = true; break;
      case '+': s->plus = true; break;
      case ' ': s->space = true; break;
      case '#': s->alternate = true; break;
      default: s->zero = true; break;
    }
    ++p;
  }
  long width = 0;
  while (p < literal.size() && literal[p] >= '0' && literal[p] <= '9') {
    width = width * 10 + (literal[p] - '0');
    // Testing after each digit also keeps the sum from overflowing, however many digits follow.
    if (width > kFieldWidthLimit) return false;
    ++p;
  }
  if (p >= literal.size()) return false;
  s->width = static_cast<int>(width);
  s->conversion = literal[p];
  s->length = p + 1 - at;
  return true;
}

void pad(std::string *out, std::size_t n, char c) { out->append(n, c); }

// The width is a minimum counted in bytes: "abc" in width 8 gets five blanks, while a longer value
// is written whole. The zero flag has no effect on strings.
void putString(std::string *out, const Conversion &s, const char *value) {
  const std::size_t len = std::strlen(value);
  const std::size_t fill = static_cast<std::size_t>(s.width) > len ? static_cast<std::size_t>(s.width) - len : 0;
  if (!s.left) pad(out, fill, ' ');
  out->append(value, len);
  if (s.left) pad(out, fill, ' ');
}

// For 42, "%+05d" gives "+0042"; for 255, "%#x" gives "0xff". The plus and space flags act on 'd'
// only, the alternate form on hexadecimal only.
void putInt(std::string *out, const Conversion &s, int value) {
  std::string digits, prefix;
  if (s.conversion == 'd') {
    // The wider type lets the lowest int be negated without overflow.
    const long long v = value;
    digits = std::to_string(v < 0 ? -v : v);
    if (v < 0) prefix = "-";
    else if (s.plus) prefix = "+";
    else if (s.space) prefix = " ";
  } else {
    static const char lower[] = "0123456789abcdef", upper[] = "0123456789ABCDEF";
    const char *set = s.conversion == 'x' ? lower : upper;
    // Negative values are shown by their bit pattern, so -1 becomes "ffffffff" with 'x'.
    unsigned u = static_cast<unsigned>(value);
    // The body runs once even for zero, which gives the digit "0".
    do {
      digits.insert(digits.begin(), set[u & 15]);
      u >>= 4;
    } while (u);
    if (s.alternate && value != 0) prefix = s.conversion == 'x' ? "0x" : "0X";
  }
  const std::size_t len = digits.size() + prefix.size();
  const std::size_t fill = static_cast<std::size_t>(s.width) > len ? static_cast<std::size_t>(s.width) - len : 0;
  // Left alignment wins over the zero flag, since zeros behind the digits would change the number.
  if (s.left) {
    *out += prefix + digits;
    pad(out, fill, ' ');
  } else if (s.zero) {
    *out += prefix;
    // The zeros go between prefix and digits, so a sign or "0x" stays in front.
    pad(out, fill, '0');
    *out += digits;
  } else {
    pad(out, fill, ' ');
    *out += prefix + digits;
  }
}

// The template's own formatter: only flags, a field width of at most 65,535
// and the conversion letters s (string) or d, x, X (integer) are taken; any
// other conversion, and any further one, is copied as text.
// The literal with its first conversion of the wanted letters filled by put,
// into out (its room kept from one text to the next); "%%" gives "%", and
// every other percent sign stays as it stands.
template <typename Put>
void format(std::string &out, const std::string &literal, const char *letters, Put put) {
  out.clear();
  // Once a conversion is filled, later ones are plain text: "%d of %d%%" with 5 gives "5 of %d%".
  bool used = false;
  for (std::size_t p = 0; p < literal.size();) {
    const char c = literal[p];
    if (c != '%') {
      out += c;
      ++p;
      continue;
    }
    // The pair is tested before a conversion is tried, so "%%d" comes out as the text "%d" and
    // takes no value.
    if (p + 1 < literal.size() && literal[p + 1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    Conversion s;
    if (!used && readConversion(literal, p, &s) && std::strchr(letters, s.conversion)) {
      put(&out, s);
      used = true;
      p += s.length;
      continue;
    }
    out += c;
    ++p;
  }
}

void formatString(std::string &out, const std::string &literal, const char *value) {
  format(out, literal, "s", [value](std::string *o, const Conversion &s) { putString(o, s, value ? value : ""); });
}

void formatInt(std::string &out, const std::string &literal, int value) {
  format(out, literal, "dxX", [value](std::string *o, const Conversion &s) { putInt(o, s, value); });
}

// For texts without a value to fill in: "50%%" becomes "50%", and a single percent sign stays.
void unpercent(std::string &out, const std::string &literal) {
  out.clear();
  for (std::size_t p = 0; p < literal.size(); ++p) {
    out += literal[p];
    if (literal[p] == '%' && p + 1 < literal.size() && literal[p + 1] == '%') ++p;
  }
}

// How many bytes of the text fit in width columns.
std::size_t cutLength(const std::string &text, int width, int outputKind) {
  // Columns are counted as the reader sees them and bytes as they are stored: a double-byte pair
  // takes two columns, an entity or an escaped backslash one. With output kind 3 and width 3,
  // "a&lt;bc" is cut after "b", at 6 bytes.
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t p = 0, columns = 0;
  while (p < text.size() && columns < w) {
    const unsigned char c = static_cast<unsigned char>(text[p]);
    if (pf::isLeadByte(c) && p + 1 < text.size()) {
      if (p + 2 > w) break;
      p += 2, columns += 2;
      continue;
    }
    if (outputKind == 3 && c == '&') {
      std::size_t entity = 0;
      // An entity is stepped over whole, because a cut inside it would leave broken markup. An "&"
      // that starts none of these counts as one ordinary column.
      for (const char *e : {"&lt;", "&gt;", "&quot;", "&amp;"})
        if (text.compare(p, std::strlen(e), e) == 0) entity = std::strlen(e);
      if (entity) {
        p += entity, ++columns;
        continue;
      }
    }
    // In output kind 2 a backslash is stored doubled, and cutting between the two would leave half
    // an escape.
    if (outputKind == 2 && c == '\\' && p + 1 < text.size() && text[p + 1] == '\\') {
      p += 2, ++columns;
      continue;
    }
    ++p, ++columns;
  }
  return p;
}

// The state of one run over one vek. outer and inner count from 1 inside a list loop and are 0
// outside; the value getters receive them less one, so -1 means no loop.
struct Run {
  int vek = 0;
  int outer = 0, inner = 0;
  FreeSink *sink = nullptr;
  std::string *text = nullptr;  // the output text being made
};

// The last entry is taken without looking at its range and so serves as the fallback. With 1 to 3
// giving "a" and 4 giving "b", the value 9 gives "b". Only an empty list gives null.
const FreeChoice *choiceFor(const FreeChoice *list, int value) {
  for (const FreeChoice *e = list; e; e = e->next) {
    if (!e->next) return e;
    const int low = e->lowGiven ? e->low : INT_MIN, high = e->highGiven ? e->high : INT_MAX;
    if (value >= low && value <= high) return e;
  }
  return nullptr;
}

// The operator codes are those lex() puts into a COMPARE token. Strings come here as a strcmp
// result set against 0.
template <typename T>
bool compare(int op, T a, T b) {
  switch (op) {
    case 2: return a == b;
    case 3: return a != b;
    case 4: return a < b;
    case 5: return a > b;
    case 6: return a <= b;
    case 7: return a >= b;
    default: return true;
  }
}

// Whether a statement's head lets it run for the current vek.
bool holds(const Run &r, const FreeCondition *c) {
  const FreeVariable *v = c->variable;
  const int i = r.outer - 1, j = r.inner - 1;
  // A plain head asks the variable itself. A list head below holds in each case, since its loop
  // count decides how often the body runs.
  if (c->op == 1) return FreeCheck(v, r.vek);
  if (c->op == 8) return true;
  const int type = v ? v->type : -1;
  // A constant of another kind than the variable's compares false.
  switch (c->valueType) {
    case 0: {
      if (type != 0) return false;
      const char *s = FreeStringValue(v, r.vek, i, j);
      // A null string lets the statement run whatever the operator.
      if (!s) return true;
      const int d = std::strcmp(s, c->stringValue.c_str());
      return compare(c->op, d, 0);
    }
    case 1:
      // A list variable is comparable as a number too, just as runList reads its loop count
      // through FreeIntValue.
      if (type != 1 && type != 4) return false;
      return compare(c->op, FreeIntValue(v, r.vek, i, j), c->numberValue);
    case 2: {
      if (type != 2 && type != 3) return false;
      const int b = FreeBoolValue(v, r.vek, i) ? 1 : 0;
      if (c->op == 2) return b == c->booleanValue;
      if (c->op == 3) return b != c->booleanValue;
      return true;
    }
    default: return false;
  }
}

// The output text of a text statement; false when it writes nothing.
bool textOf(const Run &r, const FreeStatement *s, std::string *out) {
  // The condition of a text is the copy of its block's head that the parser put there, and it
  // names the variable to print. A text outside each block has none, so only its percent pairs are
  // reduced.
  const FreeText *t = s->text;
  const FreeCondition *c = s->condition;
  if (!c) {
    unpercent(*out, t->text);
    return true;
  }
  const FreeVariable *v = c->variable;
  const int type = v ? v->type : -1;
  const int i = r.outer - 1, j = r.inner - 1;
  switch (t->kind) {
    case 0: *out = t->text; return true;
    case 3: unpercent(*out, t->text); return true;
    // An integer conversion takes ints and lists as numbers and bools as 1 or 0. With another type
    // nothing is written.
    case 2:
      if (type == 1 || type == 4) formatInt(*out, t->text, FreeIntValue(v, r.vek, i, j));
      else if (type == 2) formatInt(*out, t->text, FreeBoolValue(v, r.vek, i) ? 1 : 0);
      else return false;
      return true;
    default: break;
  }
  // A string conversion without choices needs a string variable. With choices, an int or bool
  // picks the text to insert instead.
  if (!s->choices) {
    if (type != 0) return false;
    const char *value = FreeStringValue(v, r.vek, i, j);
    if (!value) value = "";
    if (g_docOutputKind == 2) {
      // The converted copy belongs to this function and is released with free() once it is
      // formatted. When the conversion gives null, the raw value is used.
      char *rtf = ZoDocData::CnvSpecialChar(value, "\\par ");
      formatString(*out, t->text, rtf ? rtf : value);
      std::free(rtf);
    } else {
      formatString(*out, t->text, value);
    }
    return true;
  }
  int value;
  if (type == 1) value = FreeIntValue(v, r.vek, i, j);
  else if (type == 2) value = FreeBoolValue(v, r.vek, i) ? 1 : 0;
  else return false;
  const FreeChoice *e = choiceFor(s->choices, value);
  formatString(*out, t->text, e ? e->text.c_str() : "");
  return true;
}

// outerFlag is r.outer as it stood when the list was entered: not 0 means that a list loop is
// already running, so a list block here counts with inner. The result is 157, and another value
// stops each level at once.
int runList(Run &r, const FreeStatement *first, int outerFlag) {
  // One buffer serves all nesting levels, because a text is written out before the next statement
  // is run.
  std::string &text = *r.text;
  for (const FreeStatement *s = first; s; s = s->next) {
    const FreeCondition *c = s->condition;
    if (c && !holds(r, c)) continue;
    if (!s->text) {
      if (!s->body) continue;
      if (c && c->op == 8) {
        // The count is read with the outer index, so a nested list can have a different length in
        // each outer round. A count of 0 or less skips the body.
        const int n = FreeIntValue(c->variable, r.vek, r.outer - 1, 0);
        int &index = outerFlag ? r.inner : r.outer;
        for (int k = 1; k <= n; ++k) {
          index = k;
          const int result = runList(r, s->body, r.outer);
          if (result != 157) return result;
        }
        // Without this reset, later blocks would be taken as lying inside the finished loop and
        // would read an element.
        index = 0;
      } else {
        const int result = runList(r, s->body, r.outer);
        if (result != 157) return result;
      }
      continue;
    }
    if (!textOf(r, s, &text)) continue;
    // No character takes more columns than bytes, so a text within the width in bytes needs no
    // column count.
    if (s->text->width > 0 && text.size() > static_cast<std::size_t>(s->text->width))
      text.resize(cutLength(text, s->text->width, g_docOutputKind));
    // A text with line feeds goes out as separate document lines, except in output kind 2, where
    // it is written as it is.
    const bool lines = g_docOutputKind != 2 && text.find('\n') != std::string::npos;
    if (!(lines ? r.sink->WriteLines(text.c_str()) : r.sink->Write(text.c_str(), 2))) return 107;
  }
  return 157;
}

// The template file's text with every CR LF made LF.
bool readTemplate(const std::string &path, std::string *text) {
  pf::File f;
  if (f.open(path, pf::FileAccess::Read) != pf::FileError::None) return false;
  pf::FileError e = pf::FileError::None;
  std::string raw;
  char buffer[65536];
  for (;;) {
    // An error and the end of the file are told apart: an error gives up the whole text, while a
    // count of 0 ends it.
    const std::int64_t n = f.read(buffer, sizeof buffer, &e);
    if (e != pf::FileError::None) {
      f.close();
      return false;
    }
    if (n <= 0) break;
    raw.append(buffer, static_cast<std::size_t>(n));
  }
  f.close();
  text->clear();
  text->reserve(raw.size());
  for (std::size_t p = 0; p < raw.size(); ++p) {
    // Only a CR directly before an LF goes: "a\r\nb\rc" becomes "a\nb\rc". The parser counts lines
    // by LF alone.
    if (raw[p] == '\r' && p + 1 < raw.size() && raw[p + 1] == '\n') continue;
    *text += raw[p];
  }
  return true;
}

// At most the room of the buffer, never half a double-byte character.
void copyName(char *to, std::size_t size, const std::string &from) {
  // One byte is kept for the terminator. A room of 24 takes eleven double-byte characters, 22
  // bytes, since a twelfth would need 24 and only 23 are free.
  std::size_t n = 0;
  while (n < from.size()) {
    const std::size_t step = pf::isLeadByte(static_cast<unsigned char>(from[n])) && n + 1 < from.size() ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

}  // namespace

// The name is put between the format folder and ".fdf", so it has to be a bare file name.
// "list.v2" passes, "a..b" does not.
bool FreeStyleNameValid(const char *name) {
  if (!name || !*name) return false;
  if (std::strchr(name, '\\') || std::strchr(name, '/') || std::strchr(name, ':')) return false;
  return std::strstr(name, "..") == nullptr;
}

int RunFreeTemplate(FreeStatement *root, int vek, FreeSink *sink) {
  // One text buffer for every vek: its room is kept from one to the next.
  static std::string text;
  // The root is an empty head, so running starts behind it; a null root runs nothing and gives
  // 157. The static buffer means that two runs must not overlap.
  Run r;
  r.vek = vek, r.sink = sink, r.text = &text;
  return runList(r, root ? root->next : nullptr, 0);
}

// The three pointers are borrowed: the destructor leaves them alone, and they must outlive the
// form.
ZoDocFormFree::ZoDocFormFree(ZoDocOutput *output, ZoDocData *data, ZoDocEnv *settings)
    : ZoDocForm(output, data, settings, 0), output_(output), data_(data), settings_(settings) {}

// The variables point at the context, so they go before it.
ZoDocFormFree::~ZoDocFormFree() {
  if (root_) FreeStatements(root_);
  FreeVariables(variables_);
  delete context_;
  FreeEscapeBufferRelease();
}

// The clock is read once per load, so all veks of a document show the same date and time. Tree,
// variables and context are built anew, and a second load starts over.
int ZoDocFormFree::LoadFormat(int vekCount) {
  const std::time_t t = std::time(nullptr);
  struct tm now = {};
  localtime_r(&t, &now);
  errors_ = 0;
  if (root_) FreeStatements(root_);
  root_ = new FreeStatement;
  // This also runs on the first load, when the list is still null.
  FreeVariables(variables_);
  delete context_;
  context_ = new FreeContext;
  // The context is passed to the variables, which reach settings and data through it.
  context_->settings = settings_, context_->data = data_;
  variables_ = BuildFreeVariables(context_);
  FreeContext &c = *context_;
  c.vekCount = vekCount;
  c.year = now.tm_year + 1900, c.month = now.tm_mon + 1, c.day = now.tm_mday, c.weekday = now.tm_wday;
  c.hour = now.tm_hour, c.minute = now.tm_min, c.second = now.tm_sec;
  // The era as the date line counts it.
  const int first = settings_->GetNen();
  const std::string name = settings_->GetNengo();
  if (c.year < 1989) {
    c.eraYear = c.year - 1988;
  } else if (c.year >= first && !name.empty()) {
    // The first year of the era counts as 1: with 2019 as the start, 2024 is year 6. A year from
    // 1989 up to that start is counted from 1988, so 2000 is year 12.
    c.eraYear = c.year - first + 1;
    copyName(c.eraName, sizeof c.eraName, name);
  } else {
    c.eraYear = c.year - 1988;
    copyName(c.eraName, sizeof c.eraName, pf::fromQString(QString::fromUtf8("平成")));
  }
  c.styleKind = settings_->GetOtherStyleKind();

  const char *folder = NxGetEnvironment("Vekmosaicworks", "DocFormatPath");
  if (!folder) return 2;
  if (!settings_->GetTypeOfOtherStyle()) return 3;
  // The template is a file of the format folder, never one reached through it.
  if (!FreeStyleNameValid(settings_->GetOtherStyle())) return 1;
  const std::string path = std::string(folder) + "\\" + settings_->GetOtherStyle() + ".fdf";
  std::string text;
  if (!readTemplate(path, &text)) return 1;
  // The form is its own sink, so error lines go into the output document through Write with mode
  // 1.
  errors_ = ParseFreeTemplate(text.data(), text.size(), root_, variables_, this);
  return errors_ > 0 ? 4 : 0;
}

// With template errors nothing is run, yet the result is 157.
int ZoDocFormFree::WriteVek(int n) {
  currentVek_ = n;
  if (errors_ == 0) {
    const int result = RunFreeTemplate(root_, n, this);
    if (result != 157) return result;
  }
  return 157;
}

bool ZoDocFormFree::Write(const char *text, int mode) { return output_->Write(text, mode) != 0; }

// WriteTextLines reports success as 0, the reverse of what the sink's callers expect.
bool ZoDocFormFree::WriteLines(const char *text) { return WriteTextLines(text, 9999) == 0; }

// A load failure becomes a message id from 210 to 213, and no vek is run.
int RunFreeForm(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, int count) {
  ZoDocFormFree form(out, info, env);
  if (form.Status() != 157) return form.Status();
  switch (form.LoadFormat(count)) {
    case 0: break;
    case 1: return 210;
    case 2: return 211;
    case 3: return 212;
    default: return 213;
  }
  for (int k = 1; k <= count; ++k) {
    if (out->PollCancel()) return 107;
    out->SetProgress(k);
    const int result = form.WriteVek(k);
    if (result != 157) return result;
  }
  // A cancel that comes during the last vek still counts.
  return out->PollCancel() ? 107 : 157;
}
