// The users' builtin tables and type list, read by the first interpreter of
// a language: builtins of the tables' libraries and the object types of the
// type list, installed in the language's keyword list.
#include "script/engine/ZoStartup.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "script/engine/ZoMachine.h"
#include "script/engine/ZoUserTypes.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxLibrary.h"
#include "wrapper/NxPath.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ZO_SCRIPT_NS {

namespace {

#ifdef ZO_SCRIPT_VARIANT_BASIC
constexpr int kUserTypeToken = 402;
#else
constexpr int kUserTypeToken = TK_OBJECT_T;
#endif

// Limits in characters, without a closing zero. The field limits are tested before a character is
// added, so a function name of 99 passes and the 100th character is refused.
constexpr std::size_t kJoinedMax = 259;
constexpr std::size_t kFunctionMax = 99;
constexpr std::size_t kLibraryMax = 255;
constexpr std::size_t kLettersMax = 10;
constexpr std::size_t kTypeNameMax = 99;
constexpr std::size_t kClassNameMax = 99;
constexpr std::size_t kPathMax = 255;

// Owns the libraries whose function addresses the keyword entries hold, so they have to stay in
// this list for as long as those builtins can be called.
std::vector<std::unique_ptr<NxLibrary>> &libraries() {
  static std::vector<std::unique_ptr<NxLibrary>> list;
  return list;
}

void notice(int n, const char *arg = nullptr) {
  if (arg)
    ZONotice(ZO_SCRIPT_SECTION, n, arg);
  else
    ZONotice(ZO_SCRIPT_SECTION, n);
}

// Folds only the letters A to Z, by adding 32 ('A' 65 becomes 'a' 97); other bytes must match
// exactly.
bool equalNoCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}

bool readWhole(const std::string &systemPath, std::string &out) {
  NxPath path(systemPath.c_str());
  NxFile file(&path);
  if (!file.Open(NXOPEN_READ)) return false;
  const std::uint32_t n = file.FileLength();
  out.assign(n, '\0');
  const std::uint32_t got = n ? file.Read(out.data(), n) : 0;
  // A read may give fewer bytes than the file's length, and the filler zeros behind them must not
  // be parsed. An empty file still counts as read; only a failed open gives false.
  out.resize(got);
  file.Close();
  return true;
}

int letterType(char c, bool *known) {
  *known = true;
  switch (c) {
    case '0': return IT_VOID;
    case '1': return IT_NUMBER;
    case '2': return IT_STRING;
    case '6': return IT_CHAR;
    case '7': return IT_BOOLEAN;
    case '8': return IT_DICTIONARY;
    case '9': return IT_OBJECT;
    // An unknown letter still yields a usable type, number, so the caller can show its notice and
    // go on.
    default: *known = false; return IT_NUMBER;
  }
}

// A library a table names must lie in the table's own directory.
bool plainLibraryName(const std::string &name) {
  return !name.empty() && name.find('\\') == std::string::npos && name.find('/') == std::string::npos &&
         name.find(':') == std::string::npos && name != "." && name != "..";
}

// One builtin: the first letter is the result type, each further one an argument type.
struct TableLine {
  std::string function, library, letters;
};

// Reads one line at pos; 0 at the end, -1 after a line error (shown).
int readLine(const std::string &t, std::size_t &pos, TableLine &line) {
  // Past the end this gives a zero, which lineEnd takes as the end of a line, so the last line
  // needs no line break and no scan leaves the text.
  auto at = [&](std::size_t i) { return i < t.size() ? t[i] : '\0'; };
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t' || t[pos] == '\r' || t[pos] == '\n')) ++pos;
  if (pos >= t.size()) return 0;
  line = TableLine{};
  auto lineEnd = [&](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  while (!lineEnd(at(pos)) && at(pos) != ' ' && at(pos) != '\t') {
    if (line.function.size() >= kFunctionMax) {
      notice(78);
      return -1;
    }
    line.function += t[pos++];
  }
  while (at(pos) == ' ' || at(pos) == '\t') ++pos;
  if (lineEnd(at(pos))) {
    notice(79);
    return -1;
  }
  // Quotes let a library name hold blanks, as in add "my lib" 111. The closing quote must be
  // followed by a blank or the line end.
  if (at(pos) == '"') {
    ++pos;
    while (at(pos) != '"') {
      if (lineEnd(at(pos))) {
        notice(80);
        return -1;
      }
      if (line.library.size() >= kLibraryMax) {
        notice(81);
        return -1;
      }
      line.library += t[pos++];
    }
    ++pos;
    if (!lineEnd(at(pos)) && at(pos) != ' ' && at(pos) != '\t') {
      notice(80);
      return -1;
    }
  } else {
    while (!lineEnd(at(pos)) && at(pos) != ' ' && at(pos) != '\t') {
      if (line.library.size() >= kLibraryMax) {
        notice(81);
        return -1;
      }
      line.library += t[pos++];
    }
  }
  while (at(pos) == ' ' || at(pos) == '\t') ++pos;
  if (lineEnd(at(pos))) {
    notice(79);
    return -1;
  }
  // The letters must end the line: even a blank after them is an error.
  while (!lineEnd(at(pos))) {
    if (at(pos) == ' ' || at(pos) == '\t') {
      notice(80);
      return -1;
    }
    if (line.letters.size() >= kLettersMax) {
      notice(82);
      return -1;
    }
    line.letters += t[pos++];
  }
  return 1;
}

// The order matters: the environment's directories come before the one under the home directory,
// and the first table to install a name keeps it.
std::vector<std::string> builtinDirectories() {
  std::vector<std::string> dirs;
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  if (!env) return dirs;
  std::string joined;
  // A directory that does not fit is left out whole, and a shorter one after it may still be
  // added.
  auto join = [&](const std::string &d) {
    if (d.empty()) return;
    const std::string piece = (joined.empty() ? "" : ";") + d;
    // A text that would not fit is cut at the last whole directory.
    if (joined.size() + piece.size() <= kJoinedMax) joined += piece;
  };
  if (NxPath **list = env->GetZOBLTINPATH())
    for (NxPath **p = list; *p; ++p)
      if (const char *name = (*p)->GetNamestring()) join(name);
  if (const char *home = env->GetZODIR()) join(std::string(home) + "usr\\bltin\\");
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find(';', start);
    if (end == std::string::npos) end = joined.size();
    std::string d = joined.substr(start, end - start);
    if (!d.empty() && d.back() != '\\' && d.back() != '/') d += '\\';
    bool seen = d.empty();
    for (const std::string &e : dirs) seen = seen || equalNoCase(e, d);
    if (!seen) dirs.push_back(d);
    start = end + 1;
  }
  return dirs;
}

}  // namespace

static void readBuiltinTable(const std::string &dir) {
  std::string text;
  // A directory without a table is passed over without a notice.
  if (!readWhole(dir + "bltintab", text)) return;
  std::size_t pos = 0;
  TableLine line;
  std::string previousLibrary;
  NxLibrary *library = nullptr;
  bool first = true;
  // A line error ends this table, but builtins from its earlier lines stay installed.
  while (readLine(text, pos, line) > 0) {
    // Neighbouring lines with the same library share one load and, if it fails, one notice. The
    // first flag is needed because a quoted empty name equals the initial previousLibrary and
    // would otherwise skip the check.
    if (first || line.library != previousLibrary) {
      first = false;
      previousLibrary = line.library;
      library = nullptr;
      const std::string path = dir + line.library + ".DLL";
      if (!plainLibraryName(line.library) || path.size() > kPathMax) {
        notice(ZO_MSG_LIBRARY_MISSING, path.c_str());
      } else {
        NxPath p(path.c_str());
        auto lib = std::make_unique<NxLibrary>(&p);
        if (lib->GetLibraryName()) {
          library = lib.get();
          libraries().push_back(std::move(lib));
        } else {
          notice(ZO_MSG_LIBRARY_MISSING, path.c_str());
        }
      }
    }
    // Without a library the address is null, yet the name is still installed with its types.
    void *address = library ? library->GetFunctionAddress(line.function.c_str()) : nullptr;
    bool known;
    // readLine returns 1 only with at least one letter, so index 0 exists.
    const int result = letterType(line.letters[0], &known);
    if (!known) notice(50);
    // This also catches a builtin installed by an earlier line or table; the earlier entry stays.
    if (findKeyword(line.function.c_str())) {
      notice(ZO_MSG_BUILTIN_KEYWORD, line.function.c_str());
      continue;
    }
    Symtab *s = install(line.function.c_str(), result == IT_VOID ? TK_BLTIN_VOID : TK_BLTIN, 0, &keywordList());
    s->type = static_cast<std::int16_t>(result);
    s->bltin.any = address;
    const std::size_t count = line.letters.size() - 1;
    // The argument count comes first, then the types: letters 122 give a number result and the
    // array 2, string, string. Ten letters at most leave room for nine arguments.
    s->argtypes = new std::int16_t[count + 1];
    s->argtypes[0] = static_cast<std::int16_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
      s->argtypes[i + 1] = static_cast<std::int16_t>(letterType(line.letters[i + 1], &known));
      if (!known) notice(50);
    }
  }
}

// Each line is a type name, blanks and a class name. A malformed line ends the reading, while a
// name already taken or a class that cannot be created skips just that line; types installed
// before stay.
void readUserTypeList() {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const char *home = env ? env->GetZODIR() : nullptr;
  std::string text;
  if (!home || !readWhole(std::string(home) + "userdef.lst", text)) return;
  std::size_t pos = 0;
  auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  auto lineEnd = [&](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  for (;;) {
    while (at(pos) == '\r' || at(pos) == '\n') ++pos;
    if (pos >= text.size()) return;
    std::string type, cls;
    while (!lineEnd(at(pos)) && at(pos) != ' ' && at(pos) != '\t') {
      if (type.size() >= kTypeNameMax) return notice(ZO_MSG_TYPE_NAME_LONG);
      type += text[pos++];
    }
    // A line that starts with a blank ends the reading here without a notice.
    if (type.empty()) return;
    while (at(pos) == ' ' || at(pos) == '\t') ++pos;
    if (lineEnd(at(pos))) return notice(ZO_MSG_TYPE_ONE_FIELD);
    while (!lineEnd(at(pos)) && at(pos) != ' ' && at(pos) != '\t') {
      if (cls.size() >= kClassNameMax) return notice(81);
      cls += text[pos++];
    }
#ifndef ZO_SCRIPT_VARIANT_BASIC
    // BASIC's list takes nothing after the class name, not even a blank.
    while (at(pos) == ' ' || at(pos) == '\t') ++pos;
#endif
    if (!lineEnd(at(pos))) return notice(ZO_MSG_TYPE_TRAILING);
    if (findKeyword(type.c_str())) {
      notice(67);
      continue;
    }
    // The object is made only to prove that the class name can be created, and is deleted at once;
    // the entry keeps just the name.
    ZoBasicObject *probe = createUserObject(cls.c_str());
    if (!probe) {
      notice(ZO_MSG_TYPE_NO_OBJECT, type.c_str());
      continue;
    }
    delete probe;
    Symtab *s = install(type.c_str(), kUserTypeToken, 0, &keywordList());
    s->type = IT_OBJECT;
    s->class_name = new char[cls.size() + 1];
    // The extra byte copies the closing zero. The entry needs its own copy because cls ends with
    // this round.
    std::memcpy(s->class_name, cls.c_str(), cls.size() + 1);
  }
}


void readUserBuiltinTables() {
  for (const std::string &dir : builtinDirectories()) readBuiltinTable(dir);
}

// The keyword entries keep their addresses after this, so their builtins must no longer be called.
void releaseBuiltinLibraries() { libraries().clear(); }

}  // namespace ZO_SCRIPT_NS
