/*
 * Turns procedure text into tokens and fills a ProcValue with the symbol or local behind a name or
 * literal. next skips white space through getc, which drops comments and counts lines, and passes
 * the first character to the reader for its kind. Names end in resolve, where the compile state
 * shared with the grammar actions decides between keyword, parameter, local and global.
 * buildKeywords must run before names are resolved. Refused literals and names come back as
 * TOK_LEXERR, while a comment error ends the text.
 */
#include "script/procedure/ZoProcLexer.h"

#include "platform/base/text.h"
#include "script/engine/ZoDoubleByte.h"
#include "script/engine/ZoGrammarSupport.h"

#include <charconv>
#include <cstring>

namespace ZO_SCRIPT_NS {

namespace {

// Counted in bytes, so a double-byte character uses two.
constexpr std::size_t kNameMax = 64;
constexpr std::size_t kNumberMax = 100;
// Counted after escapes are resolved; the byte that goes past the limit refuses the literal.
constexpr std::size_t kStringMax = 511;

// Depends on the generated token codes from TK_NUMBER_T to TK_OBJECT_T forming one range. Void and
// Command are left out because they do not open a local declaration.
bool isTypeKeyword(int token) {
  return token >= TK_NUMBER_T && token <= TK_OBJECT_T && token != TK_VOID_T && token != TK_COMMAND_T;
}

using lexing::isDigit;
using lexing::isLetter;

struct Keyword {
  const char *name;
  int token;
  int type;
};

// The update entry carries its backslash because ProcLexer::name passes the word to resolve in
// that form.
constexpr Keyword kKeywords[] = {
    {"return", TK_RETURN, 0},         {"if", TK_IF, 0},
    {"else", TK_ELSE, 0},             {"while", TK_WHILE, 0},
    {"for", TK_FOR, 0},               {"continue", TK_CONTINUE, 0},
    {"break", TK_BREAK, 0},           {"\\update", TK_UPDATE, 0},
    {"ngetKey", TK_NGETKEY, 0},       {"getNumber", TK_GETNUMBER, 0},
    {"getString", TK_GETSTRING, 0},   {"getBoolean", TK_GETBOOLEAN, 0},
    {"getDictionary", TK_GETDICTIONARY, 0}, {"getObject", TK_GETOBJECT, 0},
    {"getType", TK_GETTYPE, 0},       {"put", TK_PUT, 0},
    {"clear", TK_CLEAR, 0},           {"remove", TK_REMOVE, 0},
    {"length", TK_LENGTH, 0},         {"vtoa", TK_VTOA, 0},
    {"Void", TK_VOID_T, IT_VOID},     {"slot", TK_SLOT_KW, IT_SLOT},
    {"String", TK_STRING_T, IT_STRING}, {"Char", TK_CHAR_T, IT_CHAR},
    {"Boolean", TK_BOOLEAN_T, IT_BOOLEAN}, {"Number", TK_NUMBER_T, IT_NUMBER},
    {"Dictionary", TK_DICTIONARY_T, IT_DICTIONARY}, {"Command", TK_COMMAND_T, IT_COMMAND},
    {"action", TK_ACTION_KW, IT_ACTION},
};

struct NamedConstant {
  const char *name;
  double value;
};

constexpr NamedConstant kConstants[] = {
    {"PI", 3.141592653589793}, {"E", 2.718281828459045}, {"_T_NUMBER", 3}, {"_T_STRING", 4},
    {"_T_BOOLEAN", 2},         {"_T_DICTIONARY", 1},     {"_T_OBJECT", 10}, {"_O_RDONLY", 0},
    {"_O_WRONLY", 257},        {"_O_RDWR", 2},
};

}  // namespace

// Constants go into the same list as keywords, which resolve searches first, so a parameter or
// local cannot take a name such as PI. They are all IT_REALLIT, even those with whole values.
void buildKeywords() {
  Symtab *&list = keywordList();
  for (const NamedConstant &c : kConstants) install(c.name, TK_CONST, c.value, &list)->type = IT_REALLIT;
  lexing::installBooleans(&list, "TRUE", "FALSE");
  for (const Keyword &k : kKeywords) install(k.name, k.token, 0, &list)->type = static_cast<std::int16_t>(k.type);
}

void freeKeywords() { freeKeywordList(); }

void ProcLexer::setToken(const char *s, std::size_t n) { lexing::setToken(s, n, kNameMax); }

// One character of the text: line ends become one line feed, comments vanish.
int ProcLexer::getc() {
  for (;;) {
    int c = getRaw();
    if (c == '\r') {
      if (peekRaw() == '\n') ++pos_;
      ++line_;
      return '\n';
    }
    if (c == '\n') {
      ++line_;
      return '\n';
    }
    if (c == '*' && peekRaw() == '/') {
      ++pos_;
      // next stores the line only after getc has returned, so an error found in here must set it
      // first.
      if (engine.compile) engine.compile->line = line_;
      setToken("*/", 2);
      report(64);
      endText();
      return 0;
    }
    if (c != '/' || peekRaw() != '*') return c;
    ++pos_;
    const int first = line_;
    for (;;) {
      const int d = getRaw();
      // getRaw also gives 0 for a zero byte, so atEnd is needed to tell that from the end of the
      // text; a zero byte inside a comment is skipped.
      if (d == 0 && atEnd()) {
        if (engine.compile) engine.compile->line = first;
        setToken("/*", 2);
        report(66);
        endText();
        return 0;
      }
      if (d == '\r') {
        if (peekRaw() == '\n') ++pos_;
        ++line_;
      } else if (d == '\n') {
        ++line_;
      } else if (d == '/' && peekRaw() == '*') {
        // Comments do not nest, so a second opening mark is an error and ends the text.
        if (engine.compile) engine.compile->line = first;
        setToken("/*", 2);
        report(65);
        endText();
        return 0;
      } else if (d == '*' && peekRaw() == '/') {
        ++pos_;
        break;
      }
    }
  }
}

// An unlisted character stands for itself, which is how an escaped quote or backslash gets into a
// literal.
int ProcLexer::escape(int c) {
  switch (c) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '0': return 0;
    default: return c;
  }
}

int ProcLexer::next(ProcValue *value) {
  *value = ProcValue{};
  int c;
  do {
    c = getc();
  } while (c == '\t' || c == '\n' || c == '\r' || c == 26 || c == ' ');
  if (engine.compile) engine.compile->line = line_;
  if (c == 0) {
    setToken("", 0);
    if (!atEnd()) endText();  // a zero byte ends the text
    return 0;
  }
  if (isDigit(c) || c == '.') return number(c, value);
  if (c == '\'') return charLiteral(value);
  if (isLetter(c) || c == '_' || c == '\\') return name(c, value);
  if (pf::isLeadByte(static_cast<unsigned char>(c))) return doubleByteName(c, value);
  if (c == '"') return stringLiteral(value);
  const char one[2] = {static_cast<char>(c), 0};
  // Looks at the raw next byte, so the two characters of an operator must be adjacent.
  const int n = peekRaw();
  auto two = [&](int code, const char *text) {
    ++pos_;
    setToken(text, 2);
    return code;
  };
  switch (c) {
    case '!':
      if (n == '=') return two(TOK_NE, "!=");
      setToken(one, 1);
      return TOK_NOT;
    case '&':
      if (n == '&') return two(TOK_AND, "&&");
      break;
    case '|':
      if (n == '|') return two(TOK_OR, "||");
      break;
    case '<':
      if (n == '=') return two(TOK_LE, "<=");
      setToken(one, 1);
      return TOK_LT;
    case '>':
      if (n == '=') return two(TOK_GE, ">=");
      setToken(one, 1);
      return TOK_GT;
    case '=':
      if (n == '=') return two(TOK_EQ, "==");
      break;
    default: break;
  }
  // A lone &, | or = leaves the switch and, like other single characters, is returned as its own
  // code.
  setToken(one, 1);
  return c;
}

int ProcLexer::number(int first, ProcValue *value) {
  // first has already been consumed, so it is passed separately from the remaining text; a null
  // result means the literal was refused.
  Symtab *s = lexing::numberLiteral(first, text_, length_, pos_, kNumberMax, kNameMax);
  if (!s) return TOK_LEXERR;
  value->entry = s;
  value->type = s->type;
  return TK_CONST;
}

// Gives an integer literal holding the byte's value: 'A' becomes 65, and an escaped n becomes 10.
// The token text keeps the escape as written while c holds the decoded value. The closing quote
// must follow at once.
int ProcLexer::charLiteral(ProcValue *value) {
  int c = getRaw();
  std::string text = "'";
  if (c == '\\') {
    text += '\\';
    const int e = getRaw();
    text += static_cast<char>(e);
    c = escape(e);
  } else if (c) {
    text += static_cast<char>(c);
  }
  setToken(text.data(), text.size());
  if (peekRaw() != '\'') return TOK_LEXERR;
  ++pos_;
  // The unsigned cast keeps bytes from 128 up from turning into negative values.
  Symtab *s = install("", TK_CONST, static_cast<unsigned char>(c), &engine.compile->symbols);
  s->type = IT_INTLIT;
  value->entry = s;
  value->type = IT_INTLIT;
  return TK_CONST;
}

int ProcLexer::name(int first, ProcValue *value) {
  if (first == '\\') {
    static constexpr char kUpdate[] = "update";
    const std::size_t n = sizeof kUpdate - 1;
    const bool isUpdate = length_ - pos_ >= n && std::memcmp(text_ + pos_, kUpdate, n) == 0 &&
                          !(isLetter(pos_ + n < length_ ? text_[pos_ + n] : 0) || isDigit(pos_ + n < length_ ? text_[pos_ + n] : 0) ||
                            (pos_ + n < length_ && text_[pos_ + n] == '_'));
    if (!isUpdate) {
      setToken("\\", 1);
      return '\\';
    }
    pos_ += n;
    return resolve("\\update", value);
  }
  std::string text(1, static_cast<char>(first));
  bool tooLong = false;
  for (int c = peekRaw(); isLetter(c) || isDigit(c) || c == '_'; c = peekRaw()) {
    ++pos_;
    // Bytes past the limit are read but not stored, so the whole name is consumed and its tail
    // does not return as another token.
    if (text.size() < kNameMax)
      text += static_cast<char>(c);
    else
      tooLong = true;
  }
  setToken(text.data(), text.size());
  if (tooLong) {
    report(61);
    return TOK_LEXERR;
  }
  return resolve(text, value);
}

int ProcLexer::doubleByteName(int first, ProcValue *value) {
  std::string text(1, static_cast<char>(first));
  bool tooLong = false;
  if (isTrailByte(peekRaw())) text += static_cast<char>(getRaw());
  // The name goes on only in whole lead and trail pairs, so an ASCII letter or digit ends it. A
  // pair is stored complete or not at all, so the stored text is not cut in the middle of a
  // character.
  while (pf::isLeadByte(static_cast<unsigned char>(peekRaw())) && pos_ + 1 < length_ && isTrailByte(text_[pos_ + 1])) {
    const char a = text_[pos_], b = text_[pos_ + 1];
    pos_ += 2;
    if (text.size() + 2 <= kNameMax) {
      text += a;
      text += b;
    } else {
      tooLong = true;
    }
  }
  setToken(text.data(), text.size());
  if (tooLong) {
    report(61);
    return TOK_LEXERR;
  }
  return resolve(text, value);
}

// Read as raw bytes: a comment mark inside a string is part of the string.
int ProcLexer::stringLiteral(ProcValue *value) {
  std::string text;
  for (;;) {
    int c = getRaw();
    if (c == 0 && atEnd()) {
      setToken(text.data(), text.size());
      report(62);
      return TOK_LEXERR;
    }
    if (c == '\r' || c == '\n') {
      // Steps back so that getc reads the line break again and counts the line.
      --pos_;
      setToken(text.data(), text.size());
      report(62);
      return TOK_LEXERR;
    }
    if (c == '"') break;
    if (pf::isLeadByte(static_cast<unsigned char>(c))) {
      text += static_cast<char>(c);
      const int t = peekRaw();
      // A double-byte character is copied whole (its trail byte may be a backslash).
      if (isTrailByte(t)) text += static_cast<char>(getRaw());
    } else if (c == '\\') {
      const int e = getRaw();
      // A backslash was the last byte; the next pass meets the end of the text and reports 62.
      if (e == 0 && atEnd()) continue;
      text += static_cast<char>(escape(e));
    } else {
      text += static_cast<char>(c);
    }
    if (text.size() > kStringMax) {
      // The rest of the literal is skipped, so its text is not read as code.
      while (!atEnd() && peekRaw() != '"' && peekRaw() != '\n' && peekRaw() != '\r') ++pos_;
      if (peekRaw() == '"') ++pos_;
      setToken(text.data(), text.size());
      report(63);
      return TOK_LEXERR;
    }
  }
  setToken(text.data(), text.size());
  // The length is passed along because an escaped 0 can put a zero byte inside the text.
  Symtab *s = installString("", text.data(), static_cast<std::uint32_t>(text.size()), &engine.compile->symbols);
  value->entry = s;
  value->type = IT_STRLIT;
  return TK_CONST;
}

// Searches in a fixed order: keywords, then parameters or locals of the current function, then
// global symbols. The order decides which meaning wins when a name exists in several places.
int ProcLexer::resolve(const std::string &name, ProcValue *value) {
  CompileState *c = engine.compile;
  Symtab *s = findKeyword(name);
  if (s) {
    // A type keyword in a body opens a declaration: after Number, an unknown x is added as a local
    // and returned as TK_LOCAL_NAME. localsClosed ends this.
    if (c->decl == DeclState::Body && isTypeKeyword(s->token)) c->localOpen = true;
  } else if (c->decl == DeclState::Params && c->function) {
    // In a parameter list a name that is no keyword becomes a parameter without a look at the
    // globals, so it may repeat a global's name.
    value->local = addLocal(c->function, name.c_str());
    value->token = TK_PARAM_NAME;
    return TK_PARAM_NAME;
  } else if (c->decl == DeclState::Body && c->function) {
    if (SymLocal *l = c->locals.find(c->function, name); l && (l->token == TK_PARAM || l->token == TK_LOCAL)) {
      value->local = l;
      value->type = l->type;
      value->token = l->token;
      return l->token;
    }
    Symtab *g = c->names.find(c->symbols, name);
    // Callable symbols win over a new local, so a declaration cannot reuse the name of a function
    // or builtin. The name of a global variable can be reused.
    if (g && (g->token == TK_BLTIN || g->token == TK_FUNCTION || g->token == TK_PROCEDURE || g->token == TK_BLTIN_VOID)) {
      s = g;
    } else if (c->localOpen) {
      SymLocal *l = addLocal(c->function, name.c_str());
      if (c->className) {
        const std::size_t n = std::strlen(c->className) + 1;
        // The local gets its own copy, with room for the closing zero, so it does not depend on
        // the symbol that className came from.
        l->class_name = new char[n];
        std::memcpy(l->class_name, c->className, n);
      }
      value->local = l;
      value->token = TK_LOCAL_NAME;
      return TK_LOCAL_NAME;
    }
  }
  if (!s) {
    s = c->names.find(c->symbols, name);
    // An unknown name is installed as TK_UNDEF, leaving it to the grammar whether this is a
    // declaration or an error; the next lookup finds the same entry.
    if (!s) s = install(name.c_str(), TK_UNDEF, 0, &c->symbols);
  }
  // Remembered for the locals declared after this symbol, which copy it above.
  if (s->class_name) c->className = s->class_name;
  value->entry = s;
  value->type = s->type;
  value->token = s->token;
  return s->token;
}

}  // namespace ZO_SCRIPT_NS
