/*
 * Finds message texts by section and number, fills in their arguments and shows them in a box or
 * hands them to an observer. InitMessage reads the language's file from the directories of the
 * message path, then sortMessage splits the statements into keys and texts in place and sorts an
 * index per file. The section "primitive" comes from the kernel's resource strings instead, so
 * errors can be told while no file is loaded. getMessage answers the one buffer current, good
 * until a later call replaces or frees it. The free functions at the end work on the shared
 * catalogue.
 */
#include "kernel/services/ZOMessage.h"

#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoString.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoNotification.h"
#include "platform/base/text.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxPath.h"

#include <algorithm>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kMaxFiles = 512;
constexpr std::uint32_t kMaxFileSize = 0x20000;
// "primitive" n is the kernel's string n + 14.
constexpr unsigned kPrimitiveBase = 14;
constexpr int kPrimitiveCount = 12;
// How many of a file's bad statements its one notice quotes.
constexpr int kBadStatementsShown = 5;

// An entry owns block and name, yet copies as plain pointers, so it is released by hand and then
// reset. A file that holds only comments has a name but no block.
struct FileEntry {
  char *block = nullptr;  // the statements, one after the other, each ending in a zero byte
  std::size_t length = 0;
  int statements = 0;
  std::vector<const char *> index;  // sorted by key; each points at "<key>\0<text>"
  char *name = nullptr;
};

// 0x1A, the DOS end-of-file mark, counts as a line break, so text behind it is still read.
bool isLineBreak(char c) { return c == '\r' || c == '\n' || c == 0x1A; }

// The last character of the text is a backslash (a trail byte is none).
bool endsWithBackslash(const std::string &line) {
  bool last = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A Shift-JIS trail byte may have the backslash's code 0x5C, so a pair is passed over whole;
    // otherwise a line ending in such a character would be joined to the next one.
    if (pf::isLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
      ++i;
      last = false;
    } else {
      last = line[i] == '\\';
    }
  }
  return last;
}

// Joins continued lines and drops comments; a file that ends inside a
// continuation loses that statement.
std::string reduceToStatements(const char *text, std::size_t length, int *count) {
  std::string out;
  std::string pending;
  bool continuing = false;
  bool keepBlanks = false;
  *count = 0;
  // Runs of line breaks are skipped together, so a blank line neither makes a statement nor ends a
  // continuation.
  std::size_t i = 0;
  while (i < length) {
    while (i < length && isLineBreak(text[i])) ++i;
    if (i >= length) break;
    const std::size_t start = i;
    while (i < length && !isLineBreak(text[i])) ++i;
    std::string line(text + start, i - start);
    if (line[0] == '#') {
      // A continued line loses its leading blanks unless a comment line stands before it:
      // "a:1:Hello\" followed by "  world" gives "a:1:Helloworld", but with a '#' line between
      // them the two blanks stay.
      if (continuing) keepBlanks = true;
      continue;
    }
    if (continuing) {
      std::size_t skip = 0;
      if (!keepBlanks)
        while (skip < line.size() && line[skip] == ' ') ++skip;
      pending += line.substr(skip);
    } else {
      pending = line;
    }
    keepBlanks = false;
    if (endsWithBackslash(line)) {
      pending.pop_back();
      continuing = true;
      continue;
    }
    continuing = false;
    out += pending;
    out += '\0';
    ++*count;
    pending.clear();
  }
  return out;
}

// Position of the first ':' at a character boundary from 'from', or npos.
std::size_t findColon(const char *s, std::size_t from) {
  for (std::size_t i = from; s[i]; ++i) {
    if (pf::isLeadByte(static_cast<unsigned char>(s[i])) && s[i + 1]) {
      ++i;
      continue;
    }
    if (s[i] == ':') return i;
  }
  return std::string::npos;
}

// Shorter keys first; keys of one length by their unsigned bytes.
bool keyLess(const char *a, const char *b) {
  // "title:9" comes before "title:10", being shorter. The sort and the binary search in getMessage
  // must share this order, or keys present in the index would be missed.
  const std::size_t la = std::strlen(a), lb = std::strlen(b);
  if (la != lb) return la < lb;
  return std::memcmp(a, b, la) < 0;
}

// Replaces every occurrence of 'from' found at a character boundary;
// inserted text is not searched again.
std::string replaceAtBoundaries(const std::string &text, const std::string &from, const std::string &to,
                                bool *found) {
  std::string out;
  *found = false;
  // The searched text must not be empty, because the position moves on by its length after a
  // match.
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
      *found = true;
      continue;
    }
    const bool lead = pf::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    out.append(text, i, lead ? 2 : 1);
    i += lead ? 2 : 1;
  }
  return out;
}

// Without an environment, as for any language but English, the Japanese file is taken.
const char *languageName(ZoEnvironment *env) {
  return env && env->GetLanguage() == ZO_ENGLISH ? "english" : "japanese";
}

}  // namespace

struct ZOMessageImpl {
  FileEntry files[kMaxFiles];
  int used = 0;
  char *current = nullptr;
  char bell = 0;
  ZoObserver *observer = nullptr;
  // The message found last, by section and number: saving and loading ask
  // for the same vek name with every vek. It points into the files' blocks
  // and goes whenever they are read or sorted again.
  std::string lastSection;
  int lastNumber = 0;
  const char *lastFound = nullptr;

  void forgetLast() {
    lastSection.clear();
    lastFound = nullptr;
  }
  void release() {
    forgetLast();
    for (int i = 0; i < used; ++i) {
      delete[] files[i].block;
      FreeString(&files[i].name);
      files[i] = FileEntry{};
    }
    used = 0;
  }
};

ZOMessage::ZOMessage() : d(new ZOMessageImpl) {}

ZOMessage::~ZOMessage() {
  d->release();
  FreeString(&d->current);
  delete d;
}

char ZOMessage::InitMessage() {
  if (!loadMessage()) return 0;
  sortMessage();
  return 1;
}

char ZOMessage::loadMessage() {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const std::string fileName = std::string(languageName(env)) + ".zorc";
  const char *home = env ? env->GetZODIR() : nullptr;
  const std::string systemName = std::string(home ? home : "") + "system\\message\\" + fileName;
  NxPath systemPath(systemName.c_str());
  bool systemRead = false;

  d->release();
  NxPath **dirs = env ? env->GetZOMESSAGEPATH() : nullptr;
  // The order of the directories is the order of the search later: a key in an earlier file hides
  // the same key in the later ones.
  for (NxPath **dir = dirs; dir && *dir && d->used < kMaxFiles; ++dir) {
    const char *dirName = (*dir)->GetNamestring();
    if (!dirName) continue;
    // Joined as they stand, so the directory's string has to end in its own backslash.
    const std::string name = std::string(dirName) + fileName;
    NxPath path(name.c_str());
    NxFile file(&path);
    if (!file.Open()) continue;
    const std::uint32_t length = file.FileLength();
    if (length == 0) {
      file.Close();
      continue;
    }
    if (length > kMaxFileSize) {
      file.Close();
      ZONotice("primitive", 12, name.c_str());
      continue;
    }
    char *block = new (std::nothrow) char[length + 1];
    if (!block) EmergencyQuit();
    const std::uint32_t read = file.Read(block, length);
    file.Close();
    // A short read drops the file before an entry is taken, so used counts only files read
    // completely.
    if (read != length) {
      delete[] block;
      continue;
    }
    block[length] = '\0';
    FileEntry &entry = d->files[d->used++];
    entry.name = NewString(name.c_str());
    if (path.EqualPathname(&systemPath)) systemRead = true;

    int count = 0;
    const std::string statements = reduceToStatements(block, length, &count);
    delete[] block;
    if (!count) continue;
    entry.block = new (std::nothrow) char[statements.size()];
    if (!entry.block) EmergencyQuit();
    std::memcpy(entry.block, statements.data(), statements.size());
    entry.length = statements.size();
    entry.statements = count;
  }
  // The load fails only if the system file was not read and the user confirms the question; with
  // an observer attached Confirm answers 0 and the load goes on with what was found.
  if (!systemRead && Confirm(nullptr, "primitive", 1, systemName.c_str())) return 0;
  return 1;
}

// Turns each statement "section:number:text" into a key and a text by writing a zero over the
// second colon: "kernel:3:Done" becomes "kernel:3", a zero byte and "Done". It runs once for each
// load, since a second pass over the same block would find those colons gone.
void ZOMessage::sortMessage() {
  for (int f = 0; f < d->used; ++f) {
    FileEntry &entry = d->files[f];
    if (!entry.block) continue;
    entry.index.clear();
    char *s = entry.block;
    char *const end = entry.block + entry.length;
    // The bad statements of a file are told in one notice: a box per line
    // would keep the user answering for as long as the file has bad lines.
    std::string bad;
    int badCount = 0;
    for (int k = 0; k < entry.statements && s < end; ++k) {
      const std::size_t len = std::strlen(s);
      // Worked out before the colon is overwritten, as a length measured afterwards would end at
      // the key.
      char *next = s + len + 1;
      const std::size_t first = findColon(s, 0);
      // A missing first colon is passed on, because npos + 1 would wrap to 0 and search from the
      // start again.
      const std::size_t second = first == std::string::npos ? first : findColon(s, first + 1);
      bool valid = first != std::string::npos && first > 0 && second != std::string::npos &&
                   second > first + 1 && s[second + 1] != '\0';
      if (valid) {
        const std::string number(s + first + 1, second - first - 1);
        // atoi gives 0 for text without a number, so "0" is compared by itself: "a:0:Text" is kept
        // and "a:x:Text" refused.
        valid = number == "0" || std::atoi(number.c_str()) != 0;
      }
      if (valid) {
        s[second] = '\0';
        entry.index.push_back(s);
      } else {
        if (badCount < kBadStatementsShown) bad += (badCount ? "\n" : "") + std::string(s);
        ++badCount;
      }
      s = next;
    }
    // With seven bad statements the notice quotes five and ends with "(7 invalid statements)".
    if (badCount > 1) bad += "\n(" + std::to_string(badCount) + " invalid statements)";
    if (badCount) ZONotice("primitive", 11, bad.c_str(), entry.name);
    std::sort(entry.index.begin(), entry.index.end(), keyLess);
  }
  d->forgetLast();
}

char *ZOMessage::getMessage(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  const char *found = nullptr;
  std::string primitive;
  if (section && std::strcmp(section, "primitive") == 0) {
    if (n >= 1 && n <= kPrimitiveCount) {
      // The local string has to live until the text is copied below; it is not remembered in
      // lastFound, which would dangle after the return.
      primitive = GetKernelResourceString(kPrimitiveBase + static_cast<unsigned>(n));
      found = primitive.c_str();
    }
  } else if (section && d->lastFound && d->lastNumber == n && d->lastSection == section) {
    found = d->lastFound;
  } else if (section) {
    char key[256];
    // "<section>:<n>", made without the formatter: vek names are looked up
    // for every vek a file holds.
    const std::size_t sectionLength = std::strlen(section);
    // The 16 spare bytes hold the colon, up to 11 characters of an int and the final zero, which
    // to_chars does not write. A longer section takes the formatter, which cuts the key at 255
    // bytes.
    if (sectionLength < sizeof key - 16) {
      std::memcpy(key, section, sectionLength);
      key[sectionLength] = ':';
      char *end = std::to_chars(key + sectionLength + 1, key + sizeof key - 1, n).ptr;
      *end = 0;
    } else {
      std::snprintf(key, sizeof key, "%s:%d", section, n);
    }
    for (int f = 0; f < d->used && !found; ++f) {
      const std::vector<const char *> &index = d->files[f].index;
      auto it = std::lower_bound(index.begin(), index.end(), key, keyLess);
      // The binary search gives the first key not less than the wanted one, so equality is tested
      // too; the text starts one byte behind the key's end.
      if (it != index.end() && std::strcmp(*it, key) == 0) found = *it + std::strlen(*it) + 1;
    }
    if (found) {
      d->lastSection = section;
      d->lastNumber = n;
      d->lastFound = found;
    }
  }
  if (!found) {
    FreeString(&d->current);
    return nullptr;
  }

  // A plain text (no line-end escape, no arguments) is the text itself: the
  // vek names that saving and loading ask for with every vek are such texts.
  if (!a1 && !a2 && !a3 && !std::strchr(found, '\\')) {
    if (!d->current || std::strcmp(d->current, found) != 0) SetNewString(&d->current, found);
    return d->current;
  }
  std::string text;
  const std::size_t length = std::strlen(found);
  text.reserve(length);
  for (std::size_t i = 0; i < length;) {
    // A backslash and an n become a line end, so "Saved\nDone" is shown on two lines. At the last
    // character the byte ahead is the terminator.
    if (found[i] == '\\' && found[i + 1] == 'n') {
      text += "\r\n";
      i += 2;
      continue;
    }
    const bool lead = pf::isLeadByte(static_cast<unsigned char>(found[i])) && i + 1 < length;
    text.append(found + i, lead ? 2 : 1);
    i += lead ? 2 : 1;
  }
  // A text that lacks the placeholder of a given argument is still shown,
  // without that argument, rather than as an empty box.
  if (a1 || (a2 && a3)) {
    const char *args[3] = {a1, a2, a3};
    static const char *const holders[3] = {"$arg1", "$arg2", "$arg3"};
    for (int k = 0; k < 3; ++k) {
      if (!args[k]) continue;
      bool replaced = false;
      text = replaceAtBoundaries(text, holders[k], args[k], &replaced);
    }
  }
  // The same text asked for again keeps its copy.
  if (!d->current || std::strcmp(d->current, text.c_str()) != 0) SetNewString(&d->current, text.c_str());
  return d->current;
}

char ZOMessage::Notice(ZoSimpleVek *, const char *section, int n, const char *a1, const char *a2,
                       const char *a3) {
  const char *text = getMessage(section, n, a1, a2, a3);
  // A message that is not found is shown as an empty text, not dropped.
  return Notice(text ? text : "");
}

char ZOMessage::Confirm(ZoSimpleVek *, const char *section, int n, const char *a1, const char *a2,
                        const char *a3) {
  const char *text = getMessage(section, n, a1, a2, a3);
  return Confirm(text ? text : "");
}

char ZOMessage::Notice(const char *text) {
  if (!text) return 0;
  // An attached observer takes the place of the box, so neither bell nor title is used.
  if (d->observer) {
    ZoErrorMessage message(text);
    d->observer->notify(&message);
    return 1;
  }
  // Copied first: the title's lookup replaces the current message.
  const std::string shown = text;
  NxMessage box;
  if (d->bell) NxMessage::Beep();
  const char *title = getMessage("primitive", 6);
  const std::string caption = title ? title : "";
  box.Notice(shown.c_str(), caption.c_str());
  ResetButtonEvent();
  return 1;
}

char ZOMessage::Confirm(const char *text) {
  if (!text) return 0;
  // With an observer attached the user is not asked here, and the answer is 0, the same as not
  // confirmed.
  if (d->observer) {
    ZoErrorMessage message(text);
    d->observer->notify(&message);
    return 0;
  }
  const std::string shown = text;
  NxMessage box;
  if (d->bell) NxMessage::Beep();
  const char *title = getMessage("primitive", 5);
  const std::string caption = title ? title : "";
  const char answer = box.Confirm(shown.c_str(), caption.c_str());
  ResetButtonEvent();
  return answer;
}

// The setting holds until changed; ZONotice and ZOConfirm clear it after the message they hand on,
// so SetBell rings for one of these.
void ZOMessage::setRingMyBell(char on) { d->bell = on; }

char ZOMessage::attach(ZoObserver *observer) {
  // One observer at a time: a second attach is refused with 0 until the first is detached. The
  // observer is not owned and has to be detached before it is destroyed.
  if (d->observer) return 0;
  d->observer = observer;
  return 1;
}

char ZOMessage::detach(ZoObserver *observer) {
  if (!observer || d->observer != observer) return 0;
  d->observer = nullptr;
  return 1;
}

namespace {

char *lookup(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  ZOMessage *catalogue = Get_ErrMsg();
  return section && catalogue ? catalogue->getMessage(section, n, a1, a2, a3) : nullptr;
}

char notice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  // The answer tells that a section was given, not that something was shown: without a catalogue
  // it is still 1.
  if (!section) return 0;
  if (ZOMessage *catalogue = Get_ErrMsg()) {
    catalogue->Notice(vek, section, n, a1, a2, a3);
    catalogue->setRingMyBell(0);
  }
  return 1;
}

char confirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  ZOMessage *catalogue = Get_ErrMsg();
  // Without a catalogue the question counts as not confirmed. A null section is still asked about,
  // with an empty text, because getMessage answers null for it.
  if (!catalogue) return 0;
  const char answer = catalogue->Confirm(vek, section, n, a1, a2, a3);
  catalogue->setRingMyBell(0);
  return answer;
}

}  // namespace

char *GetZOMessage(const char *section, int n) { return lookup(section, n, nullptr, nullptr, nullptr); }
// A null argument gives null without a lookup, here and in the longer forms.
char *GetZOMessage(const char *section, int n, const char *a1) {
  return a1 ? lookup(section, n, a1, nullptr, nullptr) : nullptr;
}
char *GetZOMessage(const char *section, int n, const char *a1, const char *a2) {
  return a1 && a2 ? lookup(section, n, a1, a2, nullptr) : nullptr;
}
char *GetZOMessage(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return a1 && a2 && a3 ? lookup(section, n, a1, a2, a3) : nullptr;
}

char ZONotice(const char *section, int n) { return notice(nullptr, section, n, nullptr, nullptr, nullptr); }
// A null argument answers 0 and shows nothing; the bell setting then stays for the next message.
char ZONotice(const char *section, int n, const char *a1) {
  return a1 ? notice(nullptr, section, n, a1, nullptr, nullptr) : 0;
}
char ZONotice(const char *section, int n, const char *a1, const char *a2) {
  return a1 && a2 ? notice(nullptr, section, n, a1, a2, nullptr) : 0;
}
char ZONotice(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return a1 && a2 && a3 ? notice(nullptr, section, n, a1, a2, a3) : 0;
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n) {
  return notice(vek, section, n, nullptr, nullptr, nullptr);
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1) {
  return a1 ? notice(vek, section, n, a1, nullptr, nullptr) : 0;
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2) {
  return a1 && a2 ? notice(vek, section, n, a1, a2, nullptr) : 0;
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return a1 && a2 && a3 ? notice(vek, section, n, a1, a2, a3) : 0;
}

char ZOConfirm(const char *section, int n) { return confirm(nullptr, section, n, nullptr, nullptr, nullptr); }
// Unlike in ZONotice, a null argument does not stop the question: it is asked with that
// placeholder left in the text.
char ZOConfirm(const char *section, int n, const char *a1) {
  return confirm(nullptr, section, n, a1, nullptr, nullptr);
}
char ZOConfirm(const char *section, int n, const char *a1, const char *a2) {
  return confirm(nullptr, section, n, a1, a2, nullptr);
}
char ZOConfirm(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return confirm(nullptr, section, n, a1, a2, a3);
}
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n) {
  return confirm(vek, section, n, nullptr, nullptr, nullptr);
}
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1) {
  return confirm(vek, section, n, a1, nullptr, nullptr);
}
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2) {
  return confirm(vek, section, n, a1, a2, nullptr);
}
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return confirm(vek, section, n, a1, a2, a3);
}

void SetBell(char on) {
  // Before the catalogue exists the request is lost.
  if (ZOMessage *catalogue = Get_ErrMsg()) catalogue->setRingMyBell(on);
}
