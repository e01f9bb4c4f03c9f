// The OLE statement driver: the object table of declared names and the
// objects they hold, the statement record and its syntax checks, check mode
// over whole BASIC lines, the rewriting of a statement into its normalised
// text, and the modes that declare, remove and execute.
#include "script/ole/ZoOleStatement.h"

#include "platform/automation/classes.h"
#include "platform/automation/variant.h"
#include "kernel/services/ZOMessage.h"
#include "platform/base/text.h"

#include <cstdio>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <memory>
#include <utility>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
// The terminating zero counts as a line end, so a scan that tests this first stops there. It also
// keeps the zero away from strchr, which would find it in any stop list.
bool lineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool high(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// Letters, and the bytes of double-byte characters.
bool identStart(char c) { return letter(c) || high(c); }
// After the first character "$" and "_" belong to the name, so "Set$_" and names with a "$" prefix
// are read as one token.
bool identChar(char c) { return identStart(c) || digit(c) || c == '_' || c == '$'; }
bool literalStart(char c) { return digit(c) || c == '+' || c == '-' || c == '.' || c == '"'; }
const char *skipBlanks(const char *p) {
  while (blank(*p)) ++p;
  return p;
}
// One character on: a double-byte character is stepped over whole.
const char *step(const char *p) {
  // The test of p[1] keeps a lead byte that stands last in the text from carrying the scan over
  // the terminator.
  if (high(*p) && pf::isLeadByte(static_cast<unsigned char>(*p)) && p[1]) return p + 2;
  return p + 1;
}
// Past a string literal that opens at p (a doubled quote stays inside).
const char *skipLiteral(const char *p) {
  // p must be on the opening quote. For "a""b" the doubled quote is passed over and the result is
  // just after the last quote. A literal that is not closed ends at the terminating zero, not at
  // the line end.
  ++p;
  while (*p) {
    if (*p == '"') {
      if (p[1] == '"') {
        p += 2;
        continue;
      }
      return p + 1;
    }
    p = step(p);
  }
  return p;
}
// A name token: from p to a blank, tab, "(", "=", "." or the line end.
const char *tokenEnd(const char *p, const char *stops = " \t(=.") {
  while (!lineEnd(*p) && !std::strchr(stops, *p)) p = step(p);
  return p;
}
const char *lastNonBlank(const char *from, const char *before) {
  // before is exclusive and the result inclusive. An empty span, where before equals from, gives
  // from - 1, which callers can recognise as an end that lies before its start.
  const char *e = before - 1;
  while (e > from && (blank(*e) || *e == '\n' || *e == '\r')) --e;
  return e;
}
// Only blanks, line ends or a comment from p on.
const char *restIsEmpty(const char *p) {
  while (blank(*p) || *p == '\n' || *p == '\r') ++p;
  // Null means that nothing more follows. Otherwise the result is the first character that does
  // not belong there, which callers put into the error status.
  return (*p == 0 || *p == '\'') ? nullptr : p;
}

OleStatus ok() { return {}; }
OleStatus fail(int code, const char *at) { return {code, at, nullptr}; }

// --- the object table -----------------------------------------------------

// Every slot owns the one reference of the object it holds.
struct OleObjectTable {
  // The arrays share one slot number: 0 is the reserved "Nothing", 1 is the transfer name "Set$_",
  // and declared names start at 2.
  std::array<std::string, kOleTableSlots> names;
  std::array<bool, kOleTableSlots> used{};
  std::array<pf::IDispatch *, kOleTableSlots> objects{};
  std::size_t top = 0;  // one past the highest slot in use
  ~OleObjectTable() {
    for (pf::IDispatch *&o : objects)
      if (o) std::exchange(o, nullptr)->Release();
  }
};
// OLE initialised by the driver (counted by the layer).
bool oleInitialised = false;
// Null while the driver is closed. The entry points test this and fail with 143 or find nothing,
// so the table must be created last when opening.
std::unique_ptr<OleObjectTable> table;
// The record of the statement in hand. Line checks leave theirs here until the next statement,
// ole_statement_free or closing replaces or drops it.
std::unique_ptr<OleStatement> current;
// The prefixes the line check matches; see ole_set_line_scope.
bool lineScoped = false;
std::string lineGlobal, lineScope;
bool (*linePlainLocal)(const char *, std::size_t) = nullptr;

// --- the statement texts --------------------------------------------------

constexpr const char *kStatusTexts[] = {
    "Ok",
    "Illegal assignment.",
    "Illegal Variable.",
    "Illegal object expression.",
    "Illegal OLE statement.",
    "Must use \"Set Object = \" to assign a value to an OLE object.",
    "\"Set \" statements must be followed by a valid Object name.",
    "\"Set ObjectVariable = \" statements must be followed by an object expression, CreateObject() or GetObject()",
    "Illegal Class argument.",
    "Illegal Filename argument.",
    "CreateObject requires an argument.",
    "GetObject is missing a closing bracket.",
    "GetObject requires at least 1 argument.",
    "Error in object expression.",
    "Illegal end of statement.",
    "Illegal argument(s) in object expression.",
    "Final argument cannot be missing.",
    "Missing arguments not supported on default object member.",
    "Perform Method object expressions ending with bracketed arguments are not supported.",
    "Illegal assignment.  Object expression contains unbracketed argument(s).",
    "Illegal argument list.",
    "Argument list is missing a closing bracket.",
    "Space before or after DOT is illegal in an object expression.",
    "Illegal character in object expression.",
    "Illegal assignment.",
    "Illegal argument.",
    "Unsupported integer value.",
    "Number syntax error.",
    "The BASIC Programming Vek needs OLE 2.01 libraries or later installed.",
    "Fatal OLE libraries initialization error.",
    "Object name too big.",
    "Attempt to redefine object.",
    "Object(s) not defined.",
    "Object expression does not return an object value.",
    "\"Nothing\" is a reserved read-only object value.",
    "Class id not registered in OLE registration database.",
    "Cannot load application of specified class id.",
    "Application with specified class id does not support OLE automation.",
    "File not found.",
    "No OLE application associated with filename.",
    "Illegal filename syntax.",
    "No value for object.",
    "Invalid string.",
    "Unexpected internal error.",
    "Cannot find member name in object.",
    "Bad Object default member.",
    "Ole run-time error.",
    "Failure.",
    "Illegal expression.",
    "The syntax \"()\" must occur at the end of the object expression.",
    "Unable to open vek OLE trace file, ZVEK-OLE.TRC",
    "Incomplete or illegal statement.",
    "String expression found.",
    "Not enough memory to execute OLE statement.",
    "Executing OLE Statement...\n[%s].",
    "Executing OLE Statement...\n[Dim %s As Object]",
    "END of execution. Result = OK\n\n",
    "END of execution. Result = FAILURE\n\n",
    "UNKNOWN SCODE",
};

// Compares whole stored names, prefix included; last is the name's final character, not one past
// it.
bool declared(const char *first, const char *last) { return GetOleObject(first, last, false) >= 0; }

// The first token at p that begins with a letter, digit, sign, point or
// quote; its end (exclusive) runs to one of the stop characters.
const char *valueToken(const char *p, const char *stops) {
  if (!identStart(*p) && !literalStart(*p)) return nullptr;
  return tokenEnd(p, stops);
}

// A value token after "=": to a blank or tab, string literals whole.
const char *valueEnd(const char *p, const char *stops = " \t") {
  while (!lineEnd(*p) && !std::strchr(stops, *p)) p = *p == '"' ? skipLiteral(p) : step(p);
  return p;
}

}  // namespace

const char *ole_status_text(int code) {
  // The index is the code less 100, so 105 gives the text about having to use "Set Object = ".
  // Success is code 0, which has no text here and gives null. Texts must be added or moved
  // together with the codes used throughout the driver.
  if (code < 100 || code > 158) return nullptr;
  return kStatusTexts[code - 100];
}

OleStatement *ole_current_statement() { return current.get(); }

namespace {
// The system's locale, read when the driver opens: asking costs more than
// the rest of a statement.
pf::LCID systemLocale = 0;
bool localeRead = false;
}  // namespace

OleStatement::OleStatement(const char *statement, int driverMode) : text(statement), mode(driverMode) {
  // The first statement after an opening asks for the locale; ole_driver_open clears the flag, so
  // a changed setting is picked up then.
  if (!localeRead) {
    systemLocale = pf::GetSystemDefaultLCID();
    localeRead = true;
  }
  lcid = systemLocale;
  pf::VariantInit(&putValue);
  pf::VariantInit(&result);
}

// A borrowed result is reset without being cleared, because its reference belongs to somebody else
// and clearing would release it. The acquired objects are released newest first; execute empties
// that list after its own release, so none is released twice.
OleStatement::~OleStatement() {
  for (pf::VARIANT &v : values) pf::VariantClear(&v);
  pf::VariantClear(&putValue);
  if (resultBorrowed)
    pf::VariantInit(&result);
  else
    pf::VariantClear(&result);
  for (auto a = acquired.rbegin(); a != acquired.rend(); ++a) (*a)->Release();
}

// The pointer is lent: no reference is added, and the slot goes on owning the one it has. A caller
// that keeps the object longer than the slot must add its own.
pf::IDispatch *ole_slot_object(int slot) {
  if (!table || slot < 0 || static_cast<std::size_t>(slot) >= kOleTableSlots) return nullptr;
  return table->objects[static_cast<std::size_t>(slot)];
}

// Takes over the caller's reference whatever happens: it goes into the slot or, on each failure,
// is released by drop. Callers must therefore not release the object afterwards. A null object
// empties the slot. "Nothing" in slot 0 is refused with 134, and a name that is not declared gives
// 132.
OleStatus SetOleObject(const char *first, const char *last, pf::IDispatch *object) {
  const auto drop = [&] {
    if (object) object->Release();
  };
  if (!table || !first || !last || last < first) return drop(), fail(143, nullptr);
  const std::size_t n = static_cast<std::size_t>(last - first) + 1;
  if (n >= kOleMaxName) return drop(), fail(147, nullptr);
  for (std::size_t i = 0; i < table->top; ++i) {
    if (!table->used[i] || table->names[i].size() != n || std::memcmp(table->names[i].data(), first, n) != 0) continue;
    if (i == 0) return drop(), fail(134, nullptr);
    // "Set$_" owns its reference too, so an object handed through it and
    // never taken is released, not lost.
    if (pf::IDispatch *old = std::exchange(table->objects[i], object)) old->Release();
    return ok();
  }
  return drop(), fail(132, nullptr);
}

// --- table ------------------------------------------------------------------

int GetOleObject(const char *first, const char *last, bool byLastComponent) {
  // Gives the slot number, or -1. With byLastComponent only the part after the last "$" is
  // compared, so obj finds a stored A1$obj; when a line scope is set, the part up to that "$" must
  // also be one of the two prefixes. A stored name without "$" is compared whole in either case.
  if (!table || !first || !last || last < first) return -1;
  const std::size_t n = static_cast<std::size_t>(last - first) + 1;
  if (n > kOleMaxName - 1) return -1;
  for (std::size_t i = 0; i < table->top; ++i) {
    if (!table->used[i]) continue;
    const std::string &stored = table->names[i];
    const char *s = stored.c_str();
    std::size_t m = stored.size();
    if (byLastComponent) {
      const std::size_t dollar = stored.rfind('$');
      if (dollar != std::string::npos && dollar > 0) {
        if (dollar + 1 == stored.size()) return -1;
        if (lineScoped) {
          const std::string_view prefix(stored.data(), dollar + 1);
          if (prefix != lineGlobal && prefix != lineScope) continue;
          if (prefix == lineGlobal && linePlainLocal && linePlainLocal(first, n)) continue;
        }
        s += dollar + 1;
        m -= dollar + 1;
      }
    }
    if (m == n && std::memcmp(s, first, n) == 0) return static_cast<int>(i);
  }
  return -1;
}

// The name must start like an identifier, hold only name characters and not be in the table yet; a
// repeated name gives 131.
OleStatus AddOleObject(const char *name) {
  if (!table) return fail(143, name);
  const std::size_t n = std::strlen(name);
  if (n > kOleMaxName) return fail(130, nullptr);
  if (n == 0) return fail(123, name);
  const char *last = name + n - 1;
  if (OleStatus st = CheckValidObjectChars(nullptr, name, last); st.code) return st;
  for (std::size_t i = 0; i < table->top; ++i)
    if (table->used[i] && table->names[i] == name) return fail(131, name);
  // Takes the lowest free slot above the two reserved ones. With 2, 3 and 4 in use and 3 removed,
  // the next name goes into 3 and top stays 5. A full table gives 143.
  for (std::size_t i = 2; i < kOleTableSlots; ++i) {
    if (table->used[i]) continue;
    table->used[i] = true;
    table->names[i] = name;
    if (i >= table->top) table->top = i + 1;
    return ok();
  }
  return fail(143, name);
}

// With a star the pattern is a prefix: A1$* removes the names beginning with A1$, and a lone star
// removes all declared names. Without one, a single exact match is removed. Finding nothing is
// still a success, and the reserved slots are out of reach because the loop starts at 2.
OleStatus RemoveOleObjects(const char *pattern) {
  if (!table) return fail(143, pattern);
  const char *star = std::strchr(pattern, '*');
  const std::size_t prefix = star ? static_cast<std::size_t>(star - pattern) : 0;
  for (std::size_t i = 2; i < table->top; ++i) {
    if (!table->used[i]) continue;
    const std::string &s = table->names[i];
    const bool match = star ? s.compare(0, prefix, pattern, prefix) == 0 && s.size() >= prefix : s == pattern;
    if (!match) continue;
    if (pf::IDispatch *o = std::exchange(table->objects[i], nullptr)) o->Release();
    table->used[i] = false;
    table->names[i].clear();
    if (!star) break;
  }
  return ok();
}

// --- argument checks ------------------------------------------------------

OleStatus CheckValidObjectChars(OleStatement *, const char *start, const char *&end) {
  // end is both input and output. On a bad character it is moved back to the last good one, and to
  // null when the first is already bad. For Cells) with end on the bracket it comes back on the s,
  // while the status points at the bracket. CheckObjectSyntax relies on this in check mode.
  if (!start || !end || start > end) return fail(143, nullptr);
  if (!identStart(*start)) {
    end = nullptr;
    return fail(123, start);
  }
  for (const char *p = step(start); p <= end; p = step(p)) {
    if (!identChar(*p)) {
      end = p - 1;
      return fail(123, p);
    }
  }
  return ok();
}

OleStatus CheckString(OleStatement *, const char *start, const char *end) {
  if (*start != '"') return fail(125, start);
  if (end <= start || *end != '"') return fail(125, end < start ? end : start);
  // The first non-blank character after the first literal.
  const char *p = skipLiteral(start);
  while (blank(*p) || *p == '\n') ++p;
  // Code 152 is a signal more than an error: text joined with "&", such as "a" & b, is no plain
  // literal, and SetType turns the code into an expression.
  if (*p == '&') return fail(152, start);
  if (*p && *p != '\'' && p <= end) return fail(125, start);
  for (const char *q = start + 1; q < end; q = step(q)) {
    if (*q != '"') continue;
    if (q + 1 >= end || q[1] != '"') return fail(125, start);
    ++q;
  }
  return ok();
}

// Classifies an argument by its text; start and end are both inclusive. The order of the tests
// counts: True and False, then declared objects, must be tried before variables, since they would
// pass as variable names too. So i is a variable, i+1 an expression, -2 a number and 2*i an
// expression again.
OleStatus SetType(OleStatement *s, OleArg *arg) {
  const char *a = arg->start, *e = arg->end;
  if (!a || !e) return fail(125, a);
  if (*a == '(' && *e == ')' && e >= a) {
    const char *p = a + 1;
    while (p < e && blank(*p)) ++p;
    arg->kind = p == e ? OLE_ARG_EMPTY_BRACKETS : OLE_ARG_EXPRESSION;
    return ok();
  }
  if (*a == ',' && *e == ',') {
    arg->kind = OLE_ARG_MISSING;
    return ok();
  }
  if (e < a) return fail(125, e);
  const std::string text(a, static_cast<std::size_t>(e - a) + 1);
  if (text == "True" || text == "False") {
    arg->kind = OLE_ARG_BOOLEAN;
    return ok();
  }
  if (!literalStart(text[0])) {
    if (const int slot = GetOleObject(a, e, false); slot >= 0) {
      // "Nothing" counts as an object although its slot holds a null pointer. Any other declared
      // name whose slot is null is an empty object.
      arg->kind = slot == 0 || table->objects[static_cast<std::size_t>(slot)] ? OLE_ARG_OBJECT : OLE_ARG_EMPTY_OBJECT;
      return ok();
    }
    if (identStart(text[0])) {
      bool name = true;
      for (std::size_t i = 1; i < text.size(); ++i) name = name && identChar(text[i]);
      arg->kind = name ? OLE_ARG_VARIABLE : OLE_ARG_EXPRESSION;
      return ok();
    }
    if (text[0] == '(') {
      arg->kind = OLE_ARG_EXPRESSION;
      return ok();
    }
    arg->kind = OLE_ARG_ILLEGAL;
    return fail(125, a);
  }
  if (text[0] != '"') {
    // Blanks are dropped first, so - 5 reads as a number. A leading plus is skipped because
    // from_chars does not accept one. Unless the whole text is used up the argument is an
    // expression: 2*i stops at the star.
    std::string digits;
    for (char c : text)
      if (!blank(c)) digits += c;
    const char *p = digits.c_str(), *q = p + digits.size();
    if (*p == '+') ++p;
    double v;
    const auto r = std::from_chars(p, q, v);
    arg->kind = (r.ec == std::errc() && r.ptr == q && p != q) ? OLE_ARG_NUMBER : OLE_ARG_EXPRESSION;
    return ok();
  }
  const OleStatus st = CheckString(s, a, e);
  if (st.code == 0) {
    arg->kind = OLE_ARG_LITERAL;
    return ok();
  }
  if (st.code == 152) {
    arg->kind = OLE_ARG_EXPRESSION;
    return ok();
  }
  arg->kind = OLE_ARG_BAD_LITERAL;
  return st;
}

namespace {

// The last list of the last member when it has the form and arity asked.
bool finalListMatches(OleStatement *s, int form, const OleArgList **list) {
  *list = nullptr;
  if (s->members.empty() || s->members.back().lists.empty()) return false;
  const OleArgList &l = s->members.back().lists.back();
  *list = &l;
  if (l.items.empty() || l.form != form) return false;
  return true;
}

}  // namespace

// Applies the rules that need the whole expression, once all its lists are read. Form 1 is a list
// in brackets, form 2 one that follows a blank without brackets. A form 2 list can only close the
// expression, so it is refused on an earlier member or after a bracketed list.
OleStatus CheckValidArgs(OleStatement *s) {
  for (std::size_t m = 0; m < s->members.size(); ++m) {
    const OleMember &member = s->members[m];
    for (std::size_t i = 0; i < member.lists.size(); ++i) {
      const OleArgList &l = member.lists[i];
      if (l.items.empty()) continue;
      const bool lastList = i + 1 == member.lists.size() && m + 1 == s->members.size();
      if (l.form == 2 && !lastList) return fail(115, l.items.front().start);
      if (l.form == 1 && i + 1 < member.lists.size() && member.lists[i + 1].form == 2 &&
          !member.lists[i + 1].items.empty())
        return fail(115, member.lists[i + 1].items.front().start);
      if (l.form != 1 && l.items.back().kind == OLE_ARG_MISSING) return fail(116, l.items.back().start);
    }
  }
  // A first member without a name stands for the object itself, so its list goes to the default
  // member, where no argument may be left out.
  if (!s->members.empty() && !s->members[0].start && !s->members[0].lists.empty() &&
      s->members[0].lists[0].form == 2) {
    for (const OleArg &a : s->members[0].lists[0].items)
      if (a.kind == OLE_ARG_MISSING) return fail(117, a.start);
  }
  const OleArgList *l;
  // A method statement and a value statement need opposite endings: obj.Show 1 passes and
  // obj.Show(1) gives 118, while x = obj.Show(1) passes and x = obj.Show 1 gives 119.
  if (s->kind == OLE_KIND_PERFORM_METHOD && finalListMatches(s, 1, &l)) return fail(118, l->items.front().start);
  if ((s->kind == OLE_KIND_GET_VALUE || s->kind == OLE_KIND_SET_OBJECT) && finalListMatches(s, 2, &l))
    return fail(119, l->items.front().start);
  return ok();
}

// --- object expressions ---------------------------------------------------

OleStatus GetArgumentList(OleStatement *s, int form, const char *start, const char **end, OleMember *member) {
  // Reads one list into the member and sets *end to its last character, the closing bracket for
  // form 1. In (1, "a,b", f(2,3)) there are three arguments, because commas inside literals and
  // nested brackets do not separate. When nothing is left on the line the member gets no list.
  const char *p = skipBlanks(start);
  if (lineEnd(*p)) {
    *end = lastNonBlank(s->text, p);
    return ok();
  }
  if (form == 1) {
    if (*p != '(') return fail(120, p);
    ++p;
  }
  if (member->lists.size() >= kOleMaxLists) return fail(120, p);
  OleArgList list;
  list.form = form;
  bool afterComma = false;
  for (;;) {
    const char *a = skipBlanks(p);
    if (form == 2 && (lineEnd(*a) || *a == '\'')) {
      if (afterComma) return fail(120, a);
      list.end = list.items.empty() ? lastNonBlank(s->text, p) : list.items.back().end;
      break;
    }
    if (list.items.size() >= kOleMaxArgs) return fail(120, a);
    if (*a == ',') {
      // The comma itself serves as the text of a missing argument. In 1,,3 the first comma ends
      // the 1 and the second becomes the missing item, giving three items in all.
      list.items.push_back(OleArg{a, a, OLE_ARG_MISSING});
      p = a + 1;
      afterComma = true;
      continue;
    }
    if (form == 1 && *a == ')') {
      // Empty brackets become one item that spans both brackets. Without it the list would have no
      // items and would be dropped below, and the "()" would be lost from the rewritten text.
      if (list.items.empty() && !afterComma) {
        OleArg arg{p - 1, a, OLE_ARG_UNCLASSIFIED};
        if (OleStatus st = SetType(s, &arg); st.code) return st;
        list.items.push_back(arg);
      }
      list.end = a;
      break;
    }
    if (form == 1 && (lineEnd(*a) || *a == '\'')) return fail(120, a);
    // The argument runs to its separator, literals and brackets whole.
    int depth = 0;
    const char *q = a;
    while (!lineEnd(*q)) {
      if (*q == '"') {
        q = skipLiteral(q);
        continue;
      }
      if (*q == '\'' && depth == 0) break;
      if (*q == '(') ++depth;
      if (*q == ')') {
        if (depth == 0) break;
        --depth;
      }
      if (*q == ',' && depth == 0) break;
      q = step(q);
    }
    // A bracketed argument that stops at the line end or at a comment was never closed. The
    // unbracketed form has the opposite rule: a closing bracket without an opening one is refused.
    if (form == 1 && *q != ',' && *q != ')') return fail(120, a);
    if (form == 2 && *q == ')') return fail(120, q);
    OleArg arg{a, lastNonBlank(a, q), OLE_ARG_UNCLASSIFIED};
    if (OleStatus st = SetType(s, &arg); st.code) return st;
    list.items.push_back(arg);
    if (*q == ',') {
      p = q + 1;
      afterComma = true;
      // A comma promises another argument, so a line that ends right after it is refused here.
      const char *n = skipBlanks(p);
      if (lineEnd(*n) || *n == '\'') return fail(120, n);
      continue;
    }
    if (*q == ')') {
      list.end = q;
      break;
    }
    list.end = arg.end;
    break;
  }
  // Arity only tells a single argument (1) from several (2); it is not a count.
  list.arity = list.items.size() == 1 ? 1 : 2;
  *end = list.end;
  if (!list.items.empty()) member->lists.push_back(std::move(list));
  return ok();
}

OleStatus CheckObjectSyntax(OleStatement *s, const char *start, const char **end) {
  // Splits an object expression into members, each with its argument lists. obj.Cells(1).Value
  // gives Cells with one list, then Value. obj(1).Name gives a member without a name that carries
  // the list, then Name. Members are appended to the record, so a caller that reads several
  // expressions must clear them in between. On success *end is the last character read.
  const char *p = skipBlanks(start);
  bool first = true;
  for (;;) {
    if (lineEnd(*p)) return fail(151, s->text);
    if (!identStart(*p)) {
      if (s->members.empty()) s->members.emplace_back();
      // Something other than a name can only begin an unbracketed list, and that needs a blank in
      // front of it.
      const bool blankBefore = p > s->text && blank(p[-1]);
      if (!blankBefore) return fail(120, p);
      return GetArgumentList(s, 2, p, end, &s->members.back());
    }
    const char *n0 = p;
    const char *q = tokenEnd(p);
    const char *n1 = q - 1;
    char follow = *q;
    if (blank(*q)) {
      const char *r = skipBlanks(q);
      if (*r == '.') {
        const char *t = skipBlanks(r + 1);
        if (identStart(*t)) return fail(122, t);
      }
      if (*r == '(' || *r == '=' || *r == '.') {
        follow = *r;
        q = r;
      } else {
        follow = lineEnd(*r) ? 0 : ' ';
      }
    }
    // An object followed directly by a dot gets no member of its own; the members then begin with
    // the first name after the dot.
    if (first && follow == '.') {
      first = false;
      p = q + 1;
      continue;
    }
    if (s->members.size() >= kOleMaxMembers) return fail(113, n0);
    OleMember member;
    if (!first) {
      const char *last = n1;
      if (OleStatus st = CheckValidObjectChars(s, n0, last); st.code) {
        // Check mode reads the name up to its first bad character, so that
        // an expression nested in brackets ends before the bracket.
        if (s->mode == OLE_MODE_CHECK && last && last >= n0) {
          member.start = n0;
          member.end = last;
          s->members.push_back(std::move(member));
        }
        return st;
      }
      member.start = n0;
      member.end = n1;
    }
    first = false;
    s->members.push_back(std::move(member));
    // This pointer holds only until the next member is added, since the vector may move its
    // elements then. Each name therefore fetches its own.
    OleMember *m = &s->members.back();
    if (follow == '.') {
      p = q + 1;
      continue;
    }
    if (follow == '=' || lineEnd(follow)) {
      *end = n1;
      return ok();
    }
    if (follow == '(') {
      const char *at = q;
      // Lists in brackets may follow one another, as in obj.Item(1)(2), and all go to the same
      // member. A dot right after a bracket leads back to the outer loop for the next name.
      for (;;) {
        const char *e;
        if (OleStatus st = GetArgumentList(s, 1, at, &e, m); st.code) return st;
        const char *r = e + 1;
        if (*r == '.') {
          p = r + 1;
          break;
        }
        const char *t = skipBlanks(r);
        if (*t == '(') {
          at = t;
          continue;
        }
        // In obj.Item(1) 2 the 2 is read as a second list without brackets. A full syntax check
        // then refuses the pair in CheckValidArgs with 115; check mode does not go that far.
        if (blank(*r) && *t != '=' && !lineEnd(*t) && *t != '\'') {
          const char *e2;
          if (OleStatus st = GetArgumentList(s, 2, r, &e2, m); st.code) return st;
          *end = e2;
          return ok();
        }
        *end = e;
        return ok();
      }
      continue;
    }
    // Followed by a blank and something else: an unbracketed list.
    return GetArgumentList(s, 2, q, end, m);
  }
}

OleStatus CheckPerformMethodSyntax(OleStatement *s, const char *after) {
  // after is the "=" of a value or Set statement and null for a plain method call, whose
  // expression begins with the text. Behind the expression only blanks, line ends or a comment may
  // stand.
  const char *from = after ? after + 1 : s->text;
  const char *end = nullptr;
  if (OleStatus st = CheckObjectSyntax(s, from, &end); st.code) return st;
  if (const char *bad = restIsEmpty(end + 1)) return fail(113, bad);
  return ok();
}

// The assigned value has to be one token, with literals kept whole. obj.Top = a+b passes, whereas
// obj.Top = a + b stops at the first blank and gives 114 for the plus.
OleStatus CheckSetPropertySyntax(OleStatement *s) {
  const char *end = nullptr;
  if (OleStatus st = CheckObjectSyntax(s, s->text, &end); st.code) return st;
  const char *e = skipBlanks(end + 1);
  if (*e != '=') return fail(113, nullptr);
  const char *v = skipBlanks(e + 1);
  if (lineEnd(*v) || *v == '\'') return fail(113, nullptr);
  if (!identStart(*v) && !literalStart(*v)) return fail(114, v);
  const char *ve = valueEnd(v, " \t'");
  if (const char *bad = restIsEmpty(ve)) return fail(114, bad);
  return ok();
}

namespace {

// A bracketed argument: from the first non-blank after "(" to the last
// non-blank before its closing ")"; the closing bracket through *close.
bool bracketed(const char *open, const char **first, const char **last, const char **close, bool stopAtComma) {
  // An empty argument is reported by *last lying before *first. With stopAtComma *close may be a
  // comma, and the caller then passes that comma as open to read the second argument. False means
  // that the line ended before a bracket or comma was found.
  int depth = 0;
  const char *p = open + 1;
  *first = skipBlanks(p);
  while (!lineEnd(*p)) {
    if (*p == '"') {
      p = skipLiteral(p);
      continue;
    }
    if (*p == '(') ++depth;
    if (*p == ')') {
      if (depth == 0) break;
      --depth;
    }
    if (stopAtComma && *p == ',' && depth == 0) break;
    p = step(p);
  }
  if (*p != ')' && *p != ',') return false;
  *close = p;
  *last = lastNonBlank(*first, p);
  if (*last < *first || *first >= p) *last = *first - 1;
  return true;
}

OleStatus classifyArg(OleStatement *s, OleArg *arg, const char *first, const char *last, int refusal) {
  // A left-out argument is accepted here and marked missing; the caller decides whether that is
  // allowed. Of the others only a string literal or a variable passes, and anything else gives the
  // refusal code handed in.
  if (last < first) {
    arg->start = arg->end = nullptr;
    arg->kind = OLE_ARG_MISSING;
    return ok();
  }
  arg->start = first;
  arg->end = last;
  if (OleStatus st = SetType(s, arg); st.code) return st;
  if (arg->kind != OLE_ARG_LITERAL && arg->kind != OLE_ARG_VARIABLE) return fail(refusal, first);
  return ok();
}

}  // namespace

// Tells the three right sides of a Set statement apart: CreateObject(class), GetObject(file,
// class) and an expression that starts with a declared object. assign must point at the "=".
OleStatus CheckSetObjectSyntax(OleStatement *s, const char *assign) {
  if (!assign || !*assign) return fail(143, nullptr);
  const char *q = skipBlanks(assign + 1);
  // The character after the word must not belong to a name, so CreateObjectX is taken for an
  // ordinary name.
  const auto word = [&](const char *w) {
    const std::size_t n = std::strlen(w);
    return std::strncmp(q, w, n) == 0 && !identChar(q[n]);
  };
  const char *close = nullptr;
  if (word("CreateObject")) {
    s->kind = OLE_KIND_CREATE_OBJECT;
    const char *after = q + 12;
    const char *open = skipBlanks(after);
    if (lineEnd(*open)) return fail(151, s->text);
    const char *first, *last;
    if (*open != '(' || !bracketed(open, &first, &last, &close, false)) return fail(110, s->text);
    if (last < first) {
      s->class_arg.kind = OLE_ARG_MISSING;
      return fail(108, s->text);
    }
    if (OleStatus st = classifyArg(s, &s->class_arg, first, last, 108); st.code) return st;
  } else if (word("GetObject")) {
    s->kind = OLE_KIND_GET_OBJECT;
    const char *after = q + 9;
    const char *open = skipBlanks(after);
    if (lineEnd(*open)) return fail(151, s->text);
    const char *first, *last, *sep;
    if (*open != '(' || !bracketed(open, &first, &last, &sep, true)) return fail(111, s->text);
    if (OleStatus st = classifyArg(s, &s->file_arg, first, last, 109); st.code) return st;
    close = sep;
    // Either argument may be left out but not both: GetObject("a.doc") has no class,
    // GetObject(,"App") has no file, and GetObject() gives 112.
    if (*sep == ',') {
      if (!bracketed(sep, &first, &last, &close, false)) return fail(111, s->text);
      if (OleStatus st = classifyArg(s, &s->class_arg, first, last, 108); st.code) return st;
    } else {
      s->class_arg.kind = OLE_ARG_MISSING;
    }
    if (s->file_arg.kind == OLE_ARG_MISSING && s->class_arg.kind == OLE_ARG_MISSING) return fail(112, s->text);
  } else {
    const char *n = q;
    if (!identStart(*n) || !declared(n, tokenEnd(n) - 1)) return fail(107, s->text);
    s->expr_start = n;
    s->expr_end = tokenEnd(n) - 1;
    return CheckPerformMethodSyntax(s, assign);
  }
  if (const char *bad = restIsEmpty(close + 1)) return fail(114, bad);
  return ok();
}

// Finds the kind of a statement from the side on which a declared object stands. With obj
// declared, obj.Run is a method call, x = obj.Top takes a value, obj.Top = 5 sets a property, and
// a leading Set makes it an object assignment. expr_start and expr_end then frame the object's
// name and target the other side. The checks of that kind follow, and CheckValidArgs comes last
// because it needs the finished members.
OleStatus CheckSyntax(OleStatement *s) {
  const char *p = skipBlanks(s->text);
  // The blank after the word is required, so a line that starts with "Set$_" keeps its name whole.
  while (std::strncmp(p, "Set", 3) == 0 && blank(p[3])) {
    s->kind = OLE_KIND_SET_OBJECT;
    p = skipBlanks(p + 4);
  }
  // The assignment sign: a second one outside literals is refused.
  const char *assign = nullptr;
  // Literals are passed over and a comment ends the search, so x = obj.F("a=b") has a single
  // assignment sign.
  for (const char *q = p; *q && *q != '\'';) {
    if (*q == '"') {
      q = skipLiteral(q);
      continue;
    }
    if (*q == '=') {
      if (assign) return fail(101, q);
      assign = q;
    }
    q = step(q);
  }
  if (!assign) {
    if (!identStart(*p)) {
      s->kind = OLE_KIND_ILLEGAL;
      return fail(104, s->text);
    }
    const char *e = tokenEnd(p) - 1;
    if (!declared(p, e)) {
      s->kind = OLE_KIND_ILLEGAL;
      return fail(103, s->text);
    }
    s->kind = OLE_KIND_PERFORM_METHOD;
    s->expr_start = p;
    s->expr_end = e;
  } else {
    const char *t = valueToken(p, " \t(=.");
    if (!t || t == p) {
      s->kind = OLE_KIND_ILLEGAL;
      return fail(104, s->text);
    }
    const char *te = t - 1;
    if (!declared(p, te)) {
      // The left side is no object, so it is a BASIC variable or element that receives a value. It
      // runs to a blank or the "=", which lets a(i) through whole, and SetType makes that an
      // expression.
      const char *stop = p;
      while (!lineEnd(*stop) && !blank(*stop) && *stop != '=') stop = step(stop);
      s->target.start = p;
      s->target.end = stop - 1;
      if (blank(*stop)) {
        const char *n = skipBlanks(stop);
        if (*n != '=') return fail(101, n);
      }
      if (OleStatus st = SetType(s, &s->target); st.code) return st;
    } else {
      s->expr_start = p;
      s->expr_end = te;
      if (s->kind == OLE_KIND_SET_OBJECT) {
        s->target.start = p;
        s->target.end = te;
        if (OleStatus st = SetType(s, &s->target); st.code) return st;
      } else if (te - p == 4 && std::strncmp(p, "Set$_", 5) == 0) {
        s->target.start = p;
        s->target.end = te;
        if (OleStatus st = SetType(s, &s->target); st.code) return st;
        s->kind = OLE_KIND_GET_VALUE;
      } else {
        s->kind = OLE_KIND_SET_PROPERTY;
        s->objectAssign = true;
      }
    }
    const char *r = skipBlanks(assign + 1);
    const char *re = valueToken(r, " \t(.");
    if (!re || re == r) {
      if (s->kind == OLE_KIND_UNCLASSIFIED) {
        s->kind = OLE_KIND_ILLEGAL;
        return fail(104, s->text);
      }
    } else if (declared(r, re - 1)) {
      if (s->objectAssign) return fail(105, s->text);
      s->expr_start = r;
      s->expr_end = re - 1;
      if (s->kind == OLE_KIND_UNCLASSIFIED) s->kind = OLE_KIND_GET_VALUE;
    } else if (s->kind == OLE_KIND_SET_PROPERTY) {
      s->target.start = r;
      s->target.end = valueEnd(r) - 1;
      if (OleStatus st = SetType(s, &s->target); st.code) return st;
    } else if (s->kind == OLE_KIND_UNCLASSIFIED) {
      s->kind = OLE_KIND_ILLEGAL;
      return fail(103, s->text);
    }
  }
  OleStatus st;
  switch (s->kind) {
    case OLE_KIND_SET_OBJECT:
      // Set needs a declared object on its left. Any other target kind, such as a plain variable,
      // gives 106.
      if (s->target.start && s->target.kind != OLE_ARG_OBJECT && s->target.kind != OLE_ARG_EMPTY_OBJECT)
        return fail(106, s->target.start);
      st = CheckSetObjectSyntax(s, assign);
      break;
    case OLE_KIND_PERFORM_METHOD: st = CheckPerformMethodSyntax(s); break;
    case OLE_KIND_GET_VALUE: st = CheckPerformMethodSyntax(s, assign); break;
    case OLE_KIND_SET_PROPERTY: st = CheckSetPropertySyntax(s); break;
    default: return fail(104, s->text);
  }
  if (st.code) return st;
  return CheckValidArgs(s);
}

// --- check mode -----------------------------------------------------------

namespace {

// Each keyword carries the blank or tab before it, and keywordEnd tests what follows. So " To" is
// found neither in Auto nor at the start of Total. Upper and lower case must match as written
// here.
constexpr const char *kKeywords[] = {" And", "\tAnd", " Not",  "\tNot",  " Or",  "\tOr",  " Xor",  "\tXor",  " ^",
                                     "\t^",  " Then", "\tThen", " Else", "\tElse", " To", "\tTo", " Step", "\tStep"};

bool keywordEnd(char c) { return c == 0 || blank(c) || c == '\n' || c == '\r' || c == '\''; }

// The earliest keyword from p on, outside literals, that a blank, line end
// or comment follows.
const char *findKeyword(const char *p) {
  while (*p && *p != '\'' && *p != '\n' && *p != '\r') {
    if (*p == '"') {
      p = skipLiteral(p);
      continue;
    }
    for (const char *k : kKeywords) {
      const std::size_t n = std::strlen(k);
      if (std::strncmp(p, k, n) == 0 && keywordEnd(p[n])) return p;
    }
    p = step(p);
  }
  return nullptr;
}

bool keywordFrom(const char *p) { return findKeyword(p) != nullptr; }

// Where a part read with errors ends: its last complete list, else its
// last name, else the object's own name.
const char *failedEnd(const OleStatement *s, const char *nameEnd) {
  for (auto m = s->members.rbegin(); m != s->members.rend(); ++m) {
    if (!m->lists.empty() && m->lists.back().end) return m->lists.back().end;
    if (m->end) return m->end;
  }
  return nameEnd;
}

}  // namespace

// Searches a whole BASIC line for declared objects and records a part for each, from the name to
// the end of its expression. The expression reader takes everything after a blank as arguments, so
// the end is then cut back where the rest is ordinary BASIC. Members are only needed while a part
// is measured. A line without objects succeeds with no parts.
OleStatus ParseOleStatement(OleStatement *s, const char *line) {
  if (!table || !line || !*line) return fail(143, nullptr);
  // A line too long to be rewritten needs no more than its first part.
  const bool first = std::strlen(line) > kOleRewriteMax;
  const char *lastAssign = nullptr;
  const char *p = line;
  while (*p && *p != '\'' && *p != '\n' && *p != '\r') {
    if (*p == '"') {
      p = skipLiteral(p);
      continue;
    }
    if (*p == '=') lastAssign = p;
    // A name starts neither inside a longer identifier nor after a dot, so a member that is called
    // like a declared object is not taken for one.
    const bool startsName = identStart(*p) && (p == line || (!identChar(p[-1]) && p[-1] != '.'));
    if (!startsName) {
      p = step(p);
      continue;
    }
    const char *q = p;
    while (identChar(*q)) q = step(q);
    const char *nameEnd = q - 1;
    if (GetOleObject(p, nameEnd, true) < 0) {
      p = q;
      continue;
    }
    if (s->parts.size() >= kOleMaxParts) return fail(153, s->text);
    // Without a dot, blank or bracket behind it the name stands alone, as in f(obj), and the part
    // is just the name.
    if (*q != '.' && *q != ' ' && *q != '(') {
      s->parts.push_back({p, nameEnd, p, nameEnd});
      if (first) break;
      p = q;
      continue;
    }
    const char *end = nullptr;
    const OleStatus st = CheckObjectSyntax(s, p, &end);
    if (st.code == 0) {
      const OleArgList *last = nullptr;
      if (!s->members.empty() && !s->members.back().lists.empty()) last = &s->members.back().lists.back();
      // An unbracketed list may hold BASIC words. In If obj.Visible Then the reader takes Then for
      // an argument, and the cut below ends the part at Visible.
      if (last && last->form == 2 && !last->items.empty() && last->items.front().kind != OLE_ARG_MISSING) {
        const char *listStart = last->items.front().start;
        bool keyword = false;
        if (p > line && blank(p[-1])) {
          // Back over the word before the name, at most four characters.
          std::size_t k = static_cast<std::size_t>(p - line) - 1;
          int n = 0;
          while (k > 0 && !blank(line[k - 1]) && n < 4) --k, ++n;
          keyword = k > 0 && blank(line[k - 1]) && keywordFrom(line + k - 1);
        }
        // After a keyword the object can begin a statement with real arguments, which run to the
        // next keyword. In If a Then obj.Run 5 Else obj.Stop the first part ends at the 5. With no
        // further keyword the list is kept whole.
        if (keyword) {
          if (const char *kw = findKeyword(listStart - 1)) end = lastNonBlank(p, kw + 1);
        } else if (p != skipBlanks(line)) {
          end = lastNonBlank(p, listStart);
        }
        // To the right of an assignment a leading plus or minus is an operator of the BASIC
        // expression and not the sign of an argument, so the part ends before it.
        if (lastAssign && lastAssign < p && end >= listStart && (*listStart == '+' || *listStart == '-'))
          end = lastNonBlank(p, listStart);
      }
    } else {
      end = failedEnd(s, nameEnd);
    }
    // However the expression was read, a part covers at least the object's own name.
    if (!end || end < nameEnd) end = nameEnd;
    s->parts.push_back({p, nameEnd, p, end});
    if (first) break;
    // Object expressions nested in arguments become parts of their own.
    const char *next = end + 1;
    for (const OleMember &m : s->members) {
      if (m.lists.empty() || m.lists.front().items.empty()) continue;
      const char *a = m.lists.front().items.front().start;
      if (a && a > p && a <= end) next = a;
      break;
    }
    // CheckObjectSyntax appends to the members, so those of this part must go before the next name
    // is read.
    s->members.clear();
    p = next;
  }
  return ok();
}

// --- the driver -------------------------------------------------------------

namespace {

// The banner texts of the driver, read from the catalogue once per opening
// (the built-in ones where it has none), split where the argument goes.
struct BannerText {
  std::string before, after;
  bool argument = false;
};
std::array<BannerText, 4> banners;  // 154 to 157
bool bannersRead = false;
std::string bannerLine;  // the entry being composed, kept to save its allocation

// Passes the byte 1 as the argument to find out where the catalogue text puts it, and splits the
// text there. The built-in texts are split at their "%s" instead, which is why two characters are
// skipped. For 154 that leaves the text up to the opening bracket and "]." after it.
void readBanners() {
  for (int number = 154; number <= 157; ++number) {
    BannerText &b = banners[static_cast<std::size_t>(number - 154)];
    const bool argument = number <= 155;
    const char *m = argument ? GetZOMessage("ZoBasicLanguage", number, "\x01") : GetZOMessage("ZoBasicLanguage", number);
    std::string text;
    char mark = '\x01';
    if (m && *m) {
      // The catalogue's line breaks are CR LF; the trace writes line feeds
      // in text mode.
      for (const char *c = m; *c; ++c)
        if (!(c[0] == '\r' && c[1] == '\n')) text += *c;
    } else {
      text = ole_status_text(number);
      mark = '%';
    }
    const std::size_t at = text.find(mark);
    b.argument = argument && at != std::string::npos;
    b.before = b.argument ? text.substr(0, at) : text;
    b.after = b.argument ? text.substr(at + (mark == '%' ? 2 : 1)) : std::string();
  }
  bannersRead = true;
}

// A banner entry of the driver, formatted with the argument.
void banner(int number, const char *arg) {
  if (!trace_enabled()) return;
  if (!bannersRead) readBanners();
  const BannerText &b = banners[static_cast<std::size_t>(number - 154)];
  bannerLine.assign(b.before);
  if (b.argument) {
    bannerLine += arg ? arg : "";
    bannerLine += b.after;
  }
  trace_line(kOleDriverLabel, bannerLine.c_str());
}

// Runs one statement: syntax check, conversion of the arguments, the call, then storing an object
// result. The record is handed out before the first step that can fail, so the caller owns it on
// every path.
OleStatus execute(const char *text, OleStatement **record) {
  auto *s = new OleStatement(text, OLE_MODE_EXECUTE);
  *record = s;
  if (trace_level() == 1 && !trace_enabled()) trace_enable(true);
  banner(154, text);
  OleStatus st = CheckSyntax(s);
  if (st.code == 0) st = ConvertArgs(s);
  if (st.code) {
    banner(157, nullptr);
    if (s->kind == OLE_KIND_UNCLASSIFIED) s->kind = OLE_KIND_NOT_OLE;
    return st;
  }
  switch (s->kind) {
    case OLE_KIND_CREATE_OBJECT: st = ExecuteCreateObject(s); break;
    case OLE_KIND_GET_OBJECT: st = ExecuteGetObject(s); break;
    case OLE_KIND_SET_OBJECT:
    case OLE_KIND_PERFORM_METHOD:
    case OLE_KIND_GET_VALUE:
    case OLE_KIND_SET_PROPERTY:
      st = ExecuteInvokeObject(s);
      // Strings and objects of the arguments, and the objects taken on the
      // way, are let go whatever the call gave.
      for (pf::VARIANT &v : s->values) pf::VariantClear(&v);
      for (auto o = s->acquired.rbegin(); o != s->acquired.rend(); ++o) (*o)->Release();
      // The destructor releases what is still listed here, so the list must be emptied once its
      // references are gone.
      s->acquired.clear();
      break;
    default: st = fail(147, nullptr); break;
  }
  // Set$_ = obj.Child stores its object in a slot just as a Set statement does.
  const bool toTransfer = s->kind == OLE_KIND_GET_VALUE && s->target.start && s->target.end &&
                          s->target.end - s->target.start == 4 && std::strncmp(s->target.start, "Set$_", 5) == 0;
  if (st.code == 0 && (s->kind == OLE_KIND_SET_OBJECT || toTransfer)) {
    // The slot takes a reference of its own; a value that is no object
    // leaves the slot empty.
    pf::IDispatch *o = nullptr;
    // True only for "Set$_" alone on the right side. As soon as a member or list follows, the
    // result is another object than the one in slot 1.
    const bool fromTransfer = s->kind == OLE_KIND_SET_OBJECT && s->expr_start && s->expr_end - s->expr_start == 4 &&
                              std::strncmp(s->expr_start, "Set$_", 5) == 0 && s->members.size() == 1 &&
                              !s->members[0].start && s->members[0].lists.empty();
    if (s->result.vt == pf::VT_DISPATCH) {
      o = s->result.pdispVal;
      // What "Set$_" handed on is moved, not shared: it holds nothing after.
      if (o && s->resultBorrowed && fromTransfer && table->objects[1] == o)
        table->objects[1] = nullptr;
      else if (o && s->resultBorrowed)
        o->AddRef();
      // From here the reference belongs to the slot about to be filled. Resetting the result
      // without clearing it keeps the record's destructor from releasing it.
      s->resultBorrowed = false;
      pf::VariantInit(&s->result);
    }
    // A refusal here, such as 134 for "Nothing", becomes the status of the statement; SetOleObject
    // has then released the object.
    st = SetOleObject(s->target.start, s->target.end, o);
  }
  banner(st.code ? 157 : 156, nullptr);
  return st;
}

}  // namespace

// Sends each mode to its work. Only rewrite, execute and check set *record, which the caller must
// then take over, even when the status is an error. Declaring and releasing read name, where
// releasing treats it as a pattern. Unknown modes succeed without doing anything.
OleStatus ole_driver(const char *text, const char *name, int mode, OleStatement **record) {
  if (!table) return fail(143, nullptr);
  // At level 1 only declarations and executions are traced.
  if (trace_level() == 1 && trace_enabled()) trace_enable(false);
  switch (mode) {
    case OLE_MODE_REGISTER: {
      trace_enable(true);
      banner(155, name ? name : "");
      const OleStatus st = AddOleObject(name ? name : "");
      banner(st.code ? 157 : 156, nullptr);
      return st;
    }
    case OLE_MODE_RELEASE: return RemoveOleObjects(name ? name : "");
    case OLE_MODE_REWRITE: {
      auto *s = new OleStatement(text, mode);
      *record = s;
      OleStatus st = CheckSyntax(s);
      if (st.code && s->kind == OLE_KIND_UNCLASSIFIED) s->kind = OLE_KIND_NOT_OLE;
      return st;
    }
    case OLE_MODE_EXECUTE: return execute(text, record);
    case OLE_MODE_CHECK: {
      auto *s = new OleStatement(text, mode);
      *record = s;
      return ParseOleStatement(s, text);
    }
    case OLE_MODE_RUN_START:
      // The object handed through "Set$_" by an earlier run is let go.
      table->objects[1] = table->objects[1] ? (table->objects[1]->Release(), nullptr) : nullptr;
      ole_clear_result();
      return trace_create() ? ok() : fail(147, nullptr);
    default: return ok();
  }
}

// Can be called again without closing first. The table is made last, so when OLE cannot be started
// it stays null and the driver counts as closed.
OleStatus ole_driver_open(const char *tracePath) {
  bannersRead = false;  // the catalogue may have changed since
  localeRead = false;
  // Opening again lets go of what the earlier opening held.
  current.reset();
  ole_clear_result();
  table.reset();
  trace_open(tracePath);
  // The flag survives a second opening, so OLE is started once and the single OleUninitialize in
  // ole_driver_close matches it.
  if (!oleInitialised) {
    if (pf::FAILED(pf::OleInitialize(nullptr))) return fail(147, nullptr);
    oleInitialised = true;
  }
  table = std::make_unique<OleObjectTable>();
  table->used[0] = table->used[1] = true;
  table->names[0] = "Nothing";
  table->names[1] = "Set$_";
  table->top = 2;
  return ok();
}

// The statement record, the last result and the table can each hold objects, so all three go
// before OLE is shut down. Closing a driver that was not open still closes the trace but gives
// 147.
OleStatus ole_driver_close() {
  current.reset();
  ole_clear_result();
  const bool had = table != nullptr;
  // The objects still held are released while OLE is up.
  table.reset();
  if (oleInitialised) {
    pf::OleUninitialize();
    oleInitialised = false;
  }
  trace_close();
  return had ? ok() : fail(147, nullptr);
}

// The record is kept whatever the answer, for the rewriting that follows. Its parts point into
// line, so that text must stay unchanged for as long as the record is used.
int ole_check_line(const char *line) {
  OleStatement *s = nullptr;
  const OleStatus st = ole_driver(line, "", OLE_MODE_CHECK, &s);
  current.reset(s);
  return st.code == 0 && s && !s->parts.empty();
}

void ole_statement_free() { current.reset(); }

void ole_set_line_scope(const char *global, const char *scope, bool (*isPlainLocal)(const char *, std::size_t)) {
  // Two nulls turn prefix matching off. The prefixes are copied, but the function is kept as a
  // pointer and called by later line checks.
  lineScoped = global || scope;
  linePlainLocal = isPlainLocal;
  lineGlobal = global ? global : "";
  lineScope = scope && *scope ? scope : "\x01";  // none: matches no prefix
}

namespace {

// The normalised text of a parsed statement: each BASIC value stands as the
// placeholder, its text going to the value texts.
void normalise(const OleStatement *s, std::string &out, std::vector<std::string> &values) {
  // Placeholders and value texts are written together, so the first 0x7f belongs to the first text
  // and so on. x = obj.Cells(i, 2) becomes a 0x7f, =obj.Cells(, another 0x7f and ,2) with the
  // values x and i.
  const auto value = [&](const OleArg &a) {
    out += '\x7f';
    values.emplace_back(a.start, a.end + 1);
  };
  const auto span = [&](const char *a, const char *e) {
    if (a && e && e >= a) out.append(a, e + 1);
  };
  const int k = s->kind;
  if (k == OLE_KIND_SET_OBJECT || k == OLE_KIND_CREATE_OBJECT || k == OLE_KIND_GET_OBJECT) out += "Set ";
  switch (k) {
    case OLE_KIND_SET_OBJECT:
      span(s->target.start, s->target.end);
      out += '=';
      span(s->expr_start, s->expr_end);
      break;
    case OLE_KIND_CREATE_OBJECT:
    case OLE_KIND_GET_OBJECT:
      // Here expr_start still frames the object on the left, because CheckSyntax moves it to the
      // right side only for a declared name there.
      span(s->expr_start, s->expr_end);
      out += '=';
      break;
    case OLE_KIND_PERFORM_METHOD:
    case OLE_KIND_SET_PROPERTY: span(s->expr_start, s->expr_end); break;
    case OLE_KIND_GET_VALUE:
      if (s->target.start && std::strncmp(s->target.start, "Set$_", 5) == 0 && s->target.end - s->target.start == 4)
        out += "Set$_";
      else
        value(s->target);
      out += '=';
      span(s->expr_start, s->expr_end);
      break;
    default: break;
  }
  const bool objectAlone = s->members.size() == 1 && !s->members[0].start && s->members[0].lists.empty();
  if (k == OLE_KIND_SET_OBJECT || k == OLE_KIND_PERFORM_METHOD || k == OLE_KIND_GET_VALUE ||
      k == OLE_KIND_SET_PROPERTY) {
    if (!objectAlone) {
      for (const OleMember &m : s->members) {
        if (m.start) {
          out += '.';
          span(m.start, m.end);
        }
        for (const OleArgList &l : m.lists) {
          out += l.form == 1 ? '(' : ' ';
          for (std::size_t i = 0; i < l.items.size(); ++i) {
            const OleArg &a = l.items[i];
            // A missing argument writes its own comma and gets no separator after it, so 1,,3
            // comes out as 1,,3 again. Empty brackets write nothing between the brackets of the
            // list.
            if (a.kind == OLE_ARG_VARIABLE || a.kind == OLE_ARG_EXPRESSION)
              value(a);
            else if (a.kind == OLE_ARG_MISSING)
              out += ',';
            else if (a.kind != OLE_ARG_EMPTY_BRACKETS)
              span(a.start, a.end);
            if (l.items.size() > 1 && i + 1 < l.items.size() && a.kind != OLE_ARG_MISSING) out += ',';
          }
          if (l.form == 1) out += ')';
        }
      }
    }
  }
  const auto classValue = [&](const OleArg &a) {
    if (a.kind == OLE_ARG_VARIABLE)
      value(a);
    else
      span(a.start, a.end);
  };
  if (k == OLE_KIND_CREATE_OBJECT) {
    out += "CreateObject(";
    classValue(s->class_arg);
    out += ')';
  }
  if (k == OLE_KIND_GET_OBJECT) {
    out += "GetObject(";
    // With the file left out the comma is still written, so GetObject(,"App") keeps its class in
    // second place.
    if (s->file_arg.kind != OLE_ARG_MISSING) classValue(s->file_arg);
    if (s->class_arg.kind != OLE_ARG_MISSING) {
      out += ',';
      classValue(s->class_arg);
    }
    out += ')';
  }
  if (k == OLE_KIND_SET_PROPERTY) {
    out += '=';
    if (s->target.kind == OLE_ARG_VARIABLE || s->target.kind == OLE_ARG_EXPRESSION)
      value(s->target);
    else
      span(s->target.start, s->target.end);
  }
}

}  // namespace

// text serves as statement or as name, depending on the mode. out is filled only by a successful
// rewrite and is left alone otherwise.
OleStatus ole_execute_statement(const char *text, void *, int mode, OleRewrite *out) {
  OleStatement *s = nullptr;
  const bool statementMode = mode == OLE_MODE_REWRITE || mode == OLE_MODE_EXECUTE || mode == OLE_MODE_CHECK;
  const OleStatus st = ole_driver(text ? text : "", text ? text : "", mode, &s);
  // Only these modes make a record. The others must leave current as it is, since it may still
  // hold a checked line that waits to be rewritten.
  if (statementMode) current.reset(s);
  if (mode != OLE_MODE_REWRITE && mode != OLE_MODE_EXECUTE) return st;
  if (st.code) {
    // The status points into the caller's text, not into the record. A
    // failed statement leaves no earlier value to be taken for its own.
    current.reset();
    if (mode == OLE_MODE_EXECUTE) ole_clear_result();
    return st;
  }
  if (mode == OLE_MODE_REWRITE && out) {
    std::string normal;
    std::vector<std::string> values;
    normalise(current.get(), normal, values);
    *out = OleRewrite{};
    out->templateText = std::move(normal);
    // Each text is followed by a blank, the last one too: the values x and i give "x i " with a
    // count of 2.
    for (const std::string &v : values) {
      out->names += v;
      out->names += ' ';
    }
    out->count = static_cast<int>(values.size());
  }
  // The result has to be moved out of the record before the reset below, which would clear it.
  if (mode == OLE_MODE_EXECUTE) ole_keep_result(current.get());
  current.reset();
  return st;
}
