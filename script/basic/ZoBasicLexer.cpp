/*
 * Turns the text of a BASIC program into tokens for the grammar and sends lines with object
 * expressions through the OLE bridge. next() first serves a request left by the grammar, then
 * tokens queued from an object statement, and otherwise calls scan() on the text. At the start of
 * a line in a body, scan() lets checkLine() swap in rewritten text, which leaveRewrite() later
 * swaps out again. Names pass through resolve(), which depends on the stage of the compilation in
 * engine.compile and on the flags in state that lexer and grammar share. The driver and the
 * generated names last across compilations, until closeBasicOleDriver().
 */
#include "script/basic/ZoBasicLexer.h"
#include "script/engine/ZoDoubleByte.h"

#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "script/basic/basic.tab.h"
#include "script/engine/ZoGrammarSupport.h"
#include "script/ole/ZoOleStatement.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ZO_SCRIPT_NS {

namespace {

// Limits in bytes. A name of 40 characters is accepted and the 41st makes it an error.
constexpr std::size_t kNameMax = 40;
// Double-byte names grow by two bytes at a time, so 19 characters (38 bytes) fit and the 20th
// would need 40.
constexpr std::size_t kDoubleByteNameMax = 39;
constexpr std::size_t kNumberMax = 100;
constexpr std::size_t kStringMax = 510;
constexpr std::size_t kTokenShown = 64;

using lexing::isDigit;
using lexing::isLetter;

// A reserved word: token is what the grammar receives, type is the IT_ code the word carries, or 0
// when it has none.
struct Keyword {
  const char *name;
  int token;
  int type;
};

// Matched exactly, with case.
constexpr Keyword kKeywords[] = {
    {"Open", KW_OPEN, 0},          {"Read", KW_READ, 0},
    {"Write", KW_WRITE, 0},        {"MsgBox", KW_MSGBOX, 0},
    {"Input", KW_INPUT, 0},        {"Print", KW_PRINT, 0},
    {"Close", KW_CLOSE, 0},        {"Access", KW_ACCESS, 0},
    {"If", KW_IF, 0},              {"Select", KW_SELECT, 0},
    {"Case", KW_CASE, 0},          {"Else", KW_ELSE, 0},
    {"ElseIf", KW_ELSEIF, 0},      {"While", KW_WHILE, 0},
    {"Until", KW_UNTIL, 0},        {"For", KW_FOR, 0},
    {"Then", KW_THEN, 0},          {"Do", KW_DO, 0},
    {"Dictionary", KW_DICTIONARY, IT_DICTIONARY}, {"Command", KW_COMMAND, IT_COMMAND},
    {"End", KW_END, 0},            {"Exit", KW_EXIT, 0},
    {"Loop", KW_LOOP, 0},          {"\\update", KW_UPDATE, 0},
    {"To", KW_TO, 0},              {"Step", KW_STEP, 0},
    {"Next", KW_NEXT, 0},          {"Not", KW_NOT, 0},
    {"And", KW_AND, 0},            {"Or", KW_OR, 0},
    {"Xor", KW_XOR, 0},            {"Mod", KW_MOD, 0},
    {"Dim", KW_DIM, 0},            {"As", KW_AS, 0},
    {"FreeFile", KW_FREEFILE, 0},  {"Object", KW_OBJECT, IT_OLE_OBJECT},
    {"action", KW_ACTION, IT_ACTION}, {"Declare", KW_DECLARE, 0},
    {"getDictionary", KW_GETDICTIONARY, 0}, {"getUserObject", KW_GETUSEROBJECT, 0},
    {"getType", KW_GETTYPE, 0},    {"put", KW_PUT, 0},
    {"clear", KW_CLEAR, 0},        {"remove", KW_REMOVE, 0},
    {"length", KW_LENGTH, 0},      {"vtoa", KW_VTOA, 0},
    {"CreateObject", KW_CREATEOBJECT, 0}, {"GetObject", KW_GETOBJECT, 0},
    {"Set", KW_SET, 0},            {"LBound", KW_LBOUND, 0},
    {"UBound", KW_UBOUND, 0},      {"slot", KW_SLOT, IT_SLOT},
    {"String", KW_STRING, IT_STRING}, {"Char", KW_CHAR, IT_CHAR},
    {"Boolean", KW_BOOLEAN, IT_BOOLEAN}, {"Number", KW_NUMBER, IT_NUMBER},
    {"Sub", KW_SUB, IT_VOID},      {"Function", KW_FUNCTION, 0},
    {"Procedure", KW_PROCEDURE, 0}, {"ngetKey", KW_NGETKEY, 0},
    {"getNumber", KW_GETNUMBER, 0}, {"getString", KW_GETSTRING, 0},
    {"getBoolean", KW_GETBOOLEAN, 0},
};
// The count is pinned, so adding or dropping a keyword must change this number too.
static_assert(sizeof kKeywords / sizeof kKeywords[0] == 63);

struct NamedConstant {
  const char *name;
  double value;
};

// Installed as real literals, so a program reads them like numbers it wrote itself. The MB_ and ID
// values are those of the Windows MessageBox styles and results and can be added: MB_YESNO +
// MB_ICONQUESTION is 4 + 32 = 36.
constexpr NamedConstant kConstants[] = {
    {"PI", 3.141592653589793}, {"E", 2.718281828459045}, {"_T_NUMBER", 3},      {"_T_STRING", 4},
    {"_T_BOOLEAN", 2},         {"_T_DICTIONARY", 1},     {"_T_OBJECT", 10},     {"MB_OK", 0},
    {"MB_OKCANCEL", 1},        {"MB_YESNOCANCEL", 3},    {"MB_YESNO", 4},       {"MB_RETRYCANCEL", 5},
    {"MB_ICONSTOP", 16},       {"MB_ICONQUESTION", 32},  {"MB_ICONEXCLAMATION", 48},
    {"MB_ICONINFORMATION", 64}, {"IDYES", 6},            {"IDNO", 7},           {"IDCANCEL", 2},
    {"IDOK", 1},               {"IDRETRY", 4},
};
static_assert(sizeof kConstants / sizeof kConstants[0] == 21);

// The type words after which resolve() takes an unknown name in a body for a new local.
bool isTypeWord(int token) {
  switch (token) {
    case KW_NUMBER:
    case KW_BOOLEAN:
    case KW_CHAR:
    case KW_STRING:
    case KW_OBJECT:
    case KW_DICTIONARY:
    case KW_SLOT: return true;
    default: return false;
  }
}

// Process-wide, not per compilation: true exactly while generatedNames is allocated, since the two
// are set and cleared together.
bool oleDriverOpen = false;
std::string *generatedNames = nullptr;  // Var$0 .. Var$253, Set$_, Nothing

// Gives the local a copy of its own of the class name. A null class or a local that already has
// one is left alone, so the first class stays.
void copyClassName(SymLocal *l, const char *cls) {
  if (!cls || l->class_name) return;
  const std::size_t n = std::strlen(cls) + 1;
  l->class_name = new char[n];
  std::memcpy(l->class_name, cls, n);
}

// Once per compilation: the driver, the generated names and the error
// text variable; the instance's earlier object names are released.
void startCompilation() {
  CompileState *c = engine.compile;
  if (!oleDriverOpen) {
    // The installation is read-only: the trace goes where the user writes.
    const std::string trace = ole_trace_path();
    ole_driver_open(trace.empty() ? nullptr : trace.c_str());
    oleDriverOpen = true;
    generatedNames = new std::string[256];
    for (int i = 0; i < 254; ++i) generatedNames[i] = "Var$" + std::to_string(i);
    generatedNames[254] = "Set$_";
    generatedNames[255] = "Nothing";
  }
  // The symbol list belongs to the compilation, so the names are installed each time even when the
  // driver was already open. Indexes 0 to 254 are temporaries, Set$_ among them; Nothing at 255 is
  // an object variable instead.
  for (int i = 0; i < 255; ++i) {
    Symtab *s = install(generatedNames[i].c_str(), TK_OLE_TEMP, 0, &c->symbols);
    s->type = IT_OLE_TEMP;
  }
  Symtab *nothing = install(generatedNames[255].c_str(), TK_VAR_OLE, 0, &c->symbols);
  nothing->type = IT_OLE_OBJECT;
  // The value cell of Nothing is its own name field, so no storage is allocated for it.
  nothing->value = &nothing->name;
  // Installed like an unknown name and then turned into a string variable with storage, so a
  // program can read it without declaring it.
  Symtab *err = install("OleRunTimeErrorMessage", TK_UNDEF, 0, &c->symbols);
  err->token = TK_VAR_STRING;
  err->type = IT_STRING;
  err->value = newStorage(IT_STRING);
  err->own_storage = err->value;
  // The instance's globals ("A<n>$...") and scoped names ("A<n>A...$..."):
  // a prefix that instance 1 shares with no other instance.
  for (const char *kind : {"$*", "A*"}) {
    // Instance 1 releases A1$* and A1A*. A plain A1* would also take the names of instance 10,
    // such as A10$x.
    const std::string all = std::string("A") + instanceText() + kind;
    const OleStatus st = ole_execute_statement(all.c_str(), nullptr, OLE_MODE_RELEASE, nullptr);
    // A failed release is reported, but the compilation goes on.
    if (st.code && st.text && *st.text) reportText(st.text);
  }
}

}  // namespace

// Fills the process's keyword list, which resolve() searches before any other. The list head is
// taken by reference because install() changes it.
void buildBasicKeywords() {
  Symtab *&list = keywordList();
  for (const NamedConstant &k : kConstants) install(k.name, TK_CONST, k.value, &list)->type = IT_REALLIT;
  lexing::installBooleans(&list, "True", "False");
  for (const Keyword &k : kKeywords) {
    Symtab *s = install(k.name, TK_KEYWORD, 0, &list);
    // Each keyword has the symbol token TK_KEYWORD, so its grammar token travels in slot, where
    // tokenOfSymbol() and resolve() read it. Both codes must fit in 16 bits.
    s->type = static_cast<std::int16_t>(k.type);
    s->slot = static_cast<std::int16_t>(k.token);
  }
}

void freeBasicKeywords() { freeKeywordList(); }

// Does nothing when the driver is closed, so repeated calls are harmless. Clearing the flag makes
// the next startCompilation() open the driver and build the names afresh.
void closeBasicOleDriver() {
  if (!oleDriverOpen) return;
  ole_driver_close();
  oleDriverOpen = false;
  delete[] generatedNames;
  generatedNames = nullptr;
}

bool basicOleDriverOpen() { return oleDriverOpen; }

// Maps the symbol list's token to the grammar's. Parameters and locals do not come through here,
// because resolve() returns their tokens itself; a symbol still undefined becomes T_NEWNAME.
int tokenOfSymbol(const Symtab *s, bool inBody) {
  switch (s->token) {
    case TK_KEYWORD: return s->slot;
    case TK_UNDEF: return T_NEWNAME;
    case TK_SLOT_BOOLEAN: return T_SLOT_BOOLEAN;
    case TK_SLOT_NUMBER: return T_SLOT_NUMBER;
    case TK_SLOT_STRING: return T_SLOT_STRING;
    case TK_SLOT_COMMAND: return T_SLOT_COMMAND;
    case TK_SLOT_DICTIONARY: return T_SLOT_DICTIONARY;
    case TK_SLOT_OBJECT: return T_SLOT_OBJECT;
    case TK_CONST: return T_CONST;
    case TK_VAR_NUMBER: return T_VAR_NUMBER;
    case TK_VAR_STRING: return T_VAR_STRING;
    case TK_VAR_COMMAND: return T_VAR_COMMAND;
    case TK_VAR_DICTIONARY: return T_VAR_DICTIONARY;
    case TK_VAR_CHAR: return T_VAR_CHAR;
    case TK_VAR_BOOLEAN: return T_VAR_BOOLEAN;
    case TK_VAR_OBJECT: return T_VAR_OBJECT;
    case TK_VAR_OLE: return T_VAR_OLE;
    case TK_OLE_TEMP: return T_OLE_TEMP;
    case TK_USER_TYPE: return T_USERTYPE;
    case TK_BLTIN: return T_BLTIN;
    case TK_BLTIN_VOID: return T_BLTIN_VOID;
    case TK_FUNCTION: return T_FUNCTION;
    case TK_PROCEDURE: return T_SUB;
    default: (void)inBody; return T_NEWNAME;
  }
}

// Keeps a copy of the text, since rewriting replaces parts of it. The preparation of the driver
// and the standard symbols runs only when a compilation is in progress.
BasicLexer::BasicLexer(const char *text, std::size_t length) : text_(text, length) {
  if (engine.compile) startCompilation();
}

void BasicLexer::setToken(const char *s, std::size_t n) { lexing::setToken(s, n, kTokenShown); }

// Stops in front of the line end without consuming it, so the caller still gets to count it or
// return it as a token.
void BasicLexer::skipLine() {
  while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
}

// One character of the text: line ends become one line feed; an apostrophe
// starts a comment anywhere, also inside a string literal.
int BasicLexer::getc() {
  int c = getRaw();
  if (c == '\r') {
    // CR LF counts as one line end, and a CR alone as one too. Lines of rewritten text are not
    // counted, as they stand for a single program line.
    if (peekRaw() == '\n') ++pos_;
    if (!inRewrite_) ++line_;
    return '\n';
  }
  if (c == '\n') {
    if (!inRewrite_) ++line_;
    return '\n';
  }
  if (c == '\'') {
    skipLine();
    // The comment's line end is still unread, so the call below returns it and the statement ends
    // normally. At the end of the text there is none, and 0 is returned.
    if (pos_ >= text_.size()) return 0;
    return getc();
  }
  return c;
}

namespace {

// Tells whether the line's first word, after blanks, is exactly this one, with case. The character
// behind it must be a blank or a line end: "ElseIf x" does not begin with "Else".
bool beginsWithWord(const std::string &line, const char *word) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::size_t n = std::strlen(word);
  if (line.compare(i, n, word) != 0) return false;
  const char c = i + n < line.size() ? line[i + n] : '\n';
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// Lines inside bodies are offered to the bridge, which may rewrite a line
// into simple statements that are read in its place. An ElseIf, Case or For
// line it takes first gives a marker token, so that the grammar can place
// the statements preparing its condition before it; that is returned.
int BasicLexer::checkLine() {
  // Rewritten text is checked again only when the bridge asked for it, and then only from
  // noCheckUntil_ on. Without this bound a replacement would be offered to the bridge over and
  // over.
  if (inRewrite_ && (!recheck_ || pos_ < noCheckUntil_)) return 0;
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
  std::size_t after = end;
  // after lies behind the line end, whichever form it has, and is where reading goes on once the
  // line has been replaced.
  if (after < text_.size() && text_[after] == '\r') ++after;
  if (after < text_.size() && text_[after] == '\n') ++after;
  std::string line = text_.substr(pos_, end - pos_);
  line += '\n';
  // A local declaration is no statement: a name it declares may match an
  // object of another scope, and rewriting it would break it.
  if (beginsWithWord(line, "Dim")) return 0;
  // Only this instance's globals and the current scope's objects are
  // object names here.
  {
    const std::string global = std::string("A") + instanceText() + "$";
    const CompileState *c = engine.compile;
    const std::string scope =
        c && c->function ? std::string("A") + instanceText() + "A" + c->function->name + "$" : std::string();
    // The callback answers true for a local of the current function that is not an object.
    // resolve() also finds such a local before a global of the same name.
    ole_set_line_scope(global.c_str(), scope.c_str(), [](const char *name, std::size_t n) {
      CompileState *cs = engine.compile;
      if (!cs || !cs->function) return false;
      const SymLocal *l = cs->locals.find(cs->function, std::string_view(name, n));
      return l && l->type != IT_OLE_OBJECT;
    });
  }
  const int isOle = ole_check_line(line.c_str());
  ole_set_line_scope(nullptr, nullptr);
  if (!isOle) {
    ole_statement_free();
    return 0;
  }
  int marker = 0;
  if (beginsWithWord(line, "ElseIf") || beginsWithWord(line, "Case"))
    marker = T_OLE_MARK;
  else if (beginsWithWord(line, "For"))
    marker = T_OLE_FOR;
  std::string buffer;
  // As used below, 1 means rewritten for good, 2 split into lines that must be checked themselves,
  // and 10 refused. With other results the line is read as it stands.
  const int r = ole_preprocess(line.c_str(), &buffer);
  ole_statement_free();
  // A refused line is skipped; its line end still ends the statement
  // before it. A split line whose parts split again is refused too.
  if (r == 10 || (r == 2 && inRewrite_)) {
    if (engine.compile) engine.compile->line = line_;
    // Clears the token text, so that the message does not show the token of the line before.
    setToken("", 0);
    report(70);
    pos_ = end;
    return 0;
  }
  if (r == 1 || r == 2) {
    if (inRewrite_) {
      // Already inside rewritten text, so the line is replaced in place, line end included. Lines
      // starting within the replacement are not checked again, while those after it still are.
      text_.replace(pos_, after - pos_, buffer);
      noCheckUntil_ = pos_ + buffer.size();
    } else {
      // The whole program waits in program_ while text_ holds just the rewritten line; both swaps
      // move no characters.
      program_.swap(text_);
      text_.swap(buffer);
      resume_ = after;
      pos_ = 0;
      // These are offsets into text_, so they lose their meaning as soon as text_ is exchanged.
      nameStart_ = previousNameStart_ = 0;
      inRewrite_ = true;
      recheck_ = r == 2;
      noCheckUntil_ = r == 2 ? 0 : text_.size();
      // The first line of the split text is checked at once, because scan() has already cleared
      // lineStart_. The marker returned is then the one found for that line.
      if (recheck_) return checkLine();
    }
  }
  // Lets name() recognise the For that follows the preparing statements.
  if (marker == T_OLE_FOR) forKeyword_ = true;
  return marker;
}

// Back to the program text after the line that was rewritten.
void BasicLexer::leaveRewrite() {
  text_.swap(program_);
  program_.clear();
  pos_ = resume_;
  // The rewritten line's own end was passed over by resume_ and never counted, so it is counted
  // here.
  ++line_;
  nameStart_ = previousNameStart_ = 0;
  inRewrite_ = recheck_ = false;
  noCheckUntil_ = 0;
}

int BasicLexer::next(BasValue *value) {
  *value = BasValue{};
  ++tokens_;
  // Must come before the queue and the scan: pos_ still stands in the object statement the grammar
  // has just recognised, and oleStatement() fills the queue read next.
  if (state.oleRequest) {
    state.oleRequest = false;
    oleStatement();
  }
  if (!pending_.empty()) {
    Pending p = pending_.front();
    pending_.pop_front();
    // An entry with a symbol is the statement's template, returned as a constant. The others are
    // bare names, resolved only now, as if they had just been read from the text.
    if (p.entry) {
      value->entry = p.entry;
      value->type = p.entry->type;
      setToken("\"\"", 2);
      return p.token;
    }
    setToken(p.name);
    return resolve(p.name, value);
  }
  for (;;) {
    const int t = scan(value);
    if (t >= 0) return t;
  }
}

// One token, or -1 to scan again (a continued line).
int BasicLexer::scan(BasValue *value) {
  // Done before the line check, so that the program line after a rewritten one is offered to the
  // bridge as well.
  if (inRewrite_ && pos_ >= text_.size()) leaveRewrite();
  // Checked once per line. A continued line does not set lineStart_ again, so its second part is
  // not offered on its own.
  if (lineStart_ && state.oleLines && pos_ < text_.size()) {
    lineStart_ = false;
    if (const int marker = checkLine()) {
      if (engine.compile) engine.compile->line = line_;
      setToken("", 0);
      return marker;
    }
  }
  lineStart_ = false;
  int c;
  do {
    c = getc();
  } while (c == ' ' || c == '\t' || c == 26);
  // Set before the token is formed, so that errors reported while reading it carry its line.
  if (engine.compile) engine.compile->line = line_;
  if (c == 0) {
    if (inRewrite_) {
      leaveRewrite();
      return -1;
    }
    setToken("", 0);
    // A zero byte within the text ends the program too; moving to the end makes atEnd() true in
    // that case as well.
    pos_ = text_.size();
    return 0;
  }
  if (c == '\n') {
    // getc() has already counted the line end, but the token belongs to the line it closes. In
    // rewritten text nothing was counted, so nothing is taken back.
    if (engine.compile) engine.compile->line = inRewrite_ ? line_ : line_ - 1;
    setToken("", 0);
    // Both flags hold for one statement, and the line end closes it.
    state.assignSeen = false;
    state.setStatement = false;
    lineStart_ = true;
    return '\n';
  }
  // A leading point starts a number, as in .5.
  if (isDigit(c) || c == '.') return number(c, value);
  if (isLetter(c) || c == '_' || c == '\\') return name(c, value);
  if (pf::isLeadByte(static_cast<unsigned char>(c))) return doubleByteName(c, value);
  if (c == '"') return stringLiteral(value);
  const char one[2] = {static_cast<char>(c), 0};
  const int n = peekRaw();
  // Takes the second character of an operator, which so far was only peeked at.
  auto two = [&](int code, const char *text) {
    ++pos_;
    setToken(text, 2);
    return code;
  };
  switch (c) {
    case '<':
      if (n == '=') return two(T_LE, "<=");
      if (n == '>') return two(T_NE, "<>");
      setToken(one, 1);
      return T_LT;
    case '>':
      if (n == '=') return two(T_GE, ">=");
      setToken(one, 1);
      return T_GT;
    case '=':
      setToken(one, 1);
      // In "a = b = c" the first sign is returned as '=' and assigns, the second as T_EQ and
      // compares. In a condition each one compares, as in "If a = b".
      if (state.condition || state.assignSeen) return T_EQ;
      state.assignSeen = true;
      return '=';
    case ',':
      if (inputDollar_ == 1) inputDollar_ = 2;
      break;
    case ')': inputDollar_ = 0; break;
    case '#':
      // In Input$(5, #1) the name sets inputDollar_ to 1 and the comma to 2, so the # is dropped
      // and the grammar sees a plain 1. Elsewhere # is a token of its own.
      if (inputDollar_ == 2 && n != ' ' && n != '\t' && n != 0) {
        inputDollar_ = 0;
        return -1;
      }
      break;
    default: break;
  }
  setToken(one, 1);
  return c;
}

// The shared literal reader gives back a symbol for the value, which the grammar receives as a
// constant. Without one the token is T_LEXERR.
int BasicLexer::number(int first, BasValue *value) {
  Symtab *s = lexing::numberLiteral(first, text_.data(), text_.size(), pos_, kNumberMax, kTokenShown);
  if (!s) return T_LEXERR;
  value->entry = s;
  value->type = s->type;
  return T_CONST;
}

int BasicLexer::name(int first, BasValue *value) {
  // scan() has consumed the first character already, so the name starts one position back.
  const std::size_t start = pos_ - 1;
  if (first == '\\') {
    static constexpr char kUpdate[] = "update";
    const std::size_t n = sizeof kUpdate - 1;
    const auto at = [&](std::size_t i) { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; };
    const bool isUpdate = text_.compare(pos_, n, kUpdate) == 0 &&
                          !(isLetter(at(pos_ + n)) || isDigit(at(pos_ + n)) || at(pos_ + n) == '_' || at(pos_ + n) == '$');
    if (!isUpdate) {
      setToken("\\", 1);
      return '\\';
    }
    pos_ += n;
    setToken("\\update", 7);
    return resolve("\\update", value);
  }
  std::string text(1, static_cast<char>(first));
  bool tooLong = false;
  // An overlong name is consumed to its end before the error is reported, so its tail does not
  // turn up as another name.
  for (int c = peekRaw(); isLetter(c) || isDigit(c) || c == '_' || c == '$'; c = peekRaw()) {
    ++pos_;
    if (text.size() < kNameMax)
      text += static_cast<char>(c);
    else
      tooLong = true;
  }
  setToken(text);
  if (tooLong) {
    report(61);
    return T_LEXERR;
  }
  if (text == "_") {
    // A continued line: the rest of this line and its end are skipped.
    skipLine();
    // Consumes the line end, which counts the line but gives no token, so the statement and its
    // flags carry on into the next line.
    getc();
    return -1;
  }
  if (text == "Input$") inputDollar_ = 1;
  // The last two name positions are kept for oleStatement(), which needs the object's name and,
  // for an assignment, the target before it.
  previousNameStart_ = nameStart_;
  nameStart_ = start;
  // The marker came first and the preparing statements after it; the loop's own For gets a
  // separate token so that the grammar can tell where they end.
  if (forKeyword_ && text == "For") {
    forKeyword_ = false;
    return T_OLE_FOR_KEYWORD;
  }
  return resolve(text, value);
}

// Reads a name that starts with a lead byte. Characters are taken in whole pairs, so a pair is
// never cut by the limit, and the name ends at the first byte that does not begin one.
int BasicLexer::doubleByteName(int first, BasValue *value) {
  const std::size_t start = pos_ - 1;
  std::string text(1, static_cast<char>(first));
  bool tooLong = false;
  if (isTrailByte(peekRaw())) text += static_cast<char>(getRaw());
  while (pf::isLeadByte(static_cast<unsigned char>(peekRaw())) && pos_ + 1 < text_.size() && isTrailByte(text_[pos_ + 1])) {
    const char a = text_[pos_], b = text_[pos_ + 1];
    pos_ += 2;
    if (text.size() + 2 <= kDoubleByteNameMax) {
      text += a;
      text += b;
    } else {
      tooLong = true;
    }
  }
  setToken(text);
  if (tooLong) {
    report(61);
    return T_LEXERR;
  }
  previousNameStart_ = nameStart_;
  nameStart_ = start;
  return resolve(text, value);
}

int BasicLexer::stringLiteral(BasValue *value) {
  std::string text;
  for (;;) {
    const int c = getc();
    if (c == 0 || c == '\n') {
      if (c == '\n') {
        // The line end stays for the statement's end.
        if (!inRewrite_) --line_;
        // Moves back in front of the line end, over both characters of a CR LF, and takes the line
        // count back too, so the next scan returns the line end once and counts it once.
        --pos_;
        if (pos_ > 0 && text_[pos_] == '\n' && text_[pos_ - 1] == '\r') --pos_;
      }
      setToken(text);
      report(62);
      return T_LEXERR;
    }
    if (c == '"') {
      // A doubled quote stands for one quote and does not end the literal: "a""b" gives a"b.
      if (peekRaw() == '"') {
        ++pos_;
        text += '"';
        continue;
      }
      break;
    }
    text += static_cast<char>(c);
    // A double-byte character is copied whole.
    if (pf::isLeadByte(static_cast<unsigned char>(c)) && pos_ < text_.size() && isTrailByte(text_[pos_]))
      text += text_[pos_++];
    // At 511 bytes the literal is refused. The rest is skipped up to its closing quote or the line
    // end, so that its contents are not read as tokens.
    if (text.size() > kStringMax) {
      while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      if (peekRaw() == '"') ++pos_;
      setToken(text);
      report(63);
      return T_LEXERR;
    }
  }
  setToken(text);
  Symtab *s = installString("", text.data(), static_cast<std::uint32_t>(text.size()), &engine.compile->symbols);
  value->entry = s;
  value->type = IT_STRLIT;
  return T_CONST;
}

// Finds what a name means at this point: keywords first, then a parameter being declared, then the
// function's locals, and last the program's symbols. It reads engine.compile without a check, so a
// compilation must be in progress.
int BasicLexer::resolve(const std::string &name, BasValue *value) {
  CompileState *c = engine.compile;
  Symtab *s = findKeyword(name);
  if (s) {
    // A type word or user type in a body announces a declaration, and the next unknown name
    // becomes a local.
    if (c->decl == DeclState::Body && (s->token == TK_USER_TYPE || (s->token == TK_KEYWORD && isTypeWord(s->slot))))
      state.declaring = true;
  } else if (c->decl == DeclState::Params && c->function) {
    c->locals.forget();  // a parameter list may replace the function's list
    value->local = addLocal(c->function, name.c_str());
    return T_PARAM_NAME;
  } else if (c->decl == DeclState::Body && c->function) {
    if (SymLocal *l = c->locals.find(c->function, name); l && (l->token == TK_PARAM || l->token == TK_LOCAL)) {
      value->local = l;
      value->type = l->type;
      if (l->type == IT_OLE_OBJECT) return T_LOCAL_OLE;
      return l->token == TK_PARAM ? T_PARAM : T_LOCAL;
    }
    Symtab *g = c->names.find(c->symbols, name);
    // Functions and procedures win over a declaration, so their names do not become new locals
    // here. A global variable does not: a local of the same name is made and hides it from then
    // on.
    if (g && (g->token == TK_BLTIN || g->token == TK_FUNCTION || g->token == TK_PROCEDURE || g->token == TK_BLTIN_VOID)) {
      s = g;
    } else if (state.declaring) {
      SymLocal *l = addLocal(c->function, name.c_str());
      copyClassName(l, c->className);
      value->local = l;
      return T_LOCAL_NAME;
    }
  }
  if (!s) {
    s = c->names.find(c->symbols, name);
    // An unknown name is entered as undefined, so that later uses find the same symbol.
    if (!s) s = install(name.c_str(), TK_UNDEF, 0, &c->symbols);
  }
  // Remembered so that a local declared after this type can copy the class name.
  if (s->class_name) c->className = s->class_name;
  value->entry = s;
  value->type = s->type;
  return tokenOfSymbol(s, c->decl == DeclState::Body);
}

// A name as the bridge hands back the names of a statement's values.
static bool plainName(const std::string &n) {
  if (n.empty()) return false;
  const unsigned char c0 = static_cast<unsigned char>(n[0]);
  // Bytes from 0x80 up are let through, so double-byte names pass. "x$1" is plain, while "5" and
  // "a+b" are not.
  if (!isLetter(c0) && c0 != '_' && c0 < 0x80) return false;
  for (unsigned char c : n)
    if (!isLetter(c) && !isDigit(c) && c != '_' && c != '$' && c < 0x80) return false;
  return true;
}

// The rest of an object statement goes to the bridge, which gives back a
// template (a 0x7f byte for each value it needs) and the names of the values.
void BasicLexer::oleStatement() {
  CompileState *c = engine.compile;
  // With Set or an assignment the bridge needs the target as well, so the text starts at the name
  // before the object; otherwise at the object itself.
  std::size_t from = (state.setStatement || state.assignSeen) ? previousNameStart_ : nameStart_;
  if (nameStart_ > text_.size()) return;
  // Keeps the substring length below from going negative.
  if (from > nameStart_) from = nameStart_;
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
  // The object's own name gets the prefix the bridge knows it by; the
  // generated names are known by themselves.
  std::string objectName;
  {
    std::size_t i = nameStart_;
    while (i < text_.size() && (isLetter(static_cast<unsigned char>(text_[i])) || isDigit(static_cast<unsigned char>(text_[i])) ||
                                text_[i] == '_' || text_[i] == '$' || static_cast<unsigned char>(text_[i]) >= 0x80))
      ++i;
    objectName = text_.substr(nameStart_, i - nameStart_);
  }
  std::string prefix;
  if (objectName != "Nothing" && objectName != "Set$_" && objectName.compare(0, 4, "Var$") != 0) {
    // Must build the same prefixes as checkLine(): A, the instance, A and the function's name for
    // a local, and without the function for a global. In instance 1, "x = obj.Count" with a global
    // obj is sent as "x = A1$obj.Count".
    if (c->function && c->locals.find(c->function, objectName))
      prefix = std::string("A") + instanceText() + "A" + c->function->name + "$";
    else
      prefix = std::string("A") + instanceText() + "$";
  }
  std::string text = text_.substr(from, nameStart_ - from) + prefix + text_.substr(nameStart_, end - nameStart_);
  // The line end stays unread and closes the statement once the queued tokens have been returned.
  pos_ = end;
  OleRewrite out;
  const OleStatus st = ole_execute_statement(text.c_str(), nullptr, OLE_MODE_REWRITE, &out);
  // A refused statement still ends as a statement: its template is empty,
  // so that the refusal is its only error.
  const auto refuse = [&] {
    Symtab *t = installString("", "", 0, &c->symbols);
    pending_.push_back(Pending{T_CONST, t, ""});
  };
  if (st.code) {
    refuse();
    // Codes from 100 up have a message of their own, looked up in the catalogue and then in the
    // bridge, with the status text as detail behind it. Below 100 the status text is the whole
    // message.
    if (st.code >= 100) {
      // The catalogue's 104 is another message of the language.
      const char *m = st.code == 104 ? nullptr : GetZOMessage(ZO_SCRIPT_SECTION, st.code);
      if (!m || !*m) m = ole_status_text(st.code);
      reportText((std::string(m ? m : "") + " , " + (st.text ? st.text : "")).c_str());
    } else {
      reportText(st.text ? st.text : "");
    }
    return;
  }
  // Values are read back as names; a value the bridge left as an
  // expression has no token form and refuses the statement.
  std::vector<std::string> names;
  // The names come as one string parted by blanks; runs of blanks give no empty names.
  for (std::size_t i = 0; i < out.names.size();) {
    while (i < out.names.size() && out.names[i] == ' ') ++i;
    std::size_t j = i;
    while (j < out.names.size() && out.names[j] != ' ') ++j;
    if (j > i) names.push_back(out.names.substr(i, j - i));
    i = j;
  }
  // The count must match the bridge's own. A value such as "a + b" would fall into three pieces
  // and fail here or in plainName().
  bool plain = static_cast<int>(names.size()) == out.count;
  for (const std::string &n : names) plain = plain && plainName(n);
  if (!plain) {
    refuse();
    return report(70);
  }
  // A value statement's target has been read already: its value is the
  // first, and the template keeps the place of it.
  if (out.templateText.size() > 1 && out.templateText[0] == '\x7f' && out.templateText[1] == '=' && !names.empty())
    names.erase(names.begin());
  const std::string &tmpl = out.templateText;
  Symtab *t = installString("", tmpl.data(), static_cast<std::uint32_t>(tmpl.size()), &c->symbols);
  // The order matters: the template is returned first and then the names in the order of their
  // places in it. Token 0 without an entry tells next() to resolve the name.
  pending_.push_back(Pending{T_CONST, t, ""});
  for (const std::string &n : names) pending_.push_back(Pending{0, nullptr, n});
}

}  // namespace ZO_SCRIPT_NS
