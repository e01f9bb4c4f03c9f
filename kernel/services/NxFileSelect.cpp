/*
 * Keeps the settings of a file selection dialog, runs it through GetSelectFileName, and stores the
 * chosen file and its directory. Popup fills one shared record from the object's settings: it
 * checks the offered name with CheckInput, builds the filter text with buildFilter, and takes the
 * answer back only when the dialog succeeds. The parent window, the use mode and the record are
 * common to all selectors, so a change to them affects each later Popup. A shared selector is made
 * on first request and lives until it is released.
 */
#include "kernel/services/NxFileSelect.h"

#include "kernel/model/ZoString.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoStrings.h"
#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxPath.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Owns its strings and paths; the destructor frees them all.
struct NxFileSelectImpl {
  char *title = nullptr;
  char *input = nullptr;
  char *filterName = nullptr;
  NxPath *file = nullptr;
  NxPath *directory = nullptr;
  char dirFixed = 0, nameFixed = 0, extFixed = 0;
};

namespace {
HWND fstParent = nullptr;
int fstUseMode = 0;
tagOPENFILENAME_INFO record;
NxFileSelect *shared = nullptr;

// Falls back to English while the common object or its environment does not exist.
bool japanese() {
  ZoCommon *common = GetCommon();
  ZoEnvironment *env = common ? common->GetEnv() : nullptr;
  return env && env->GetLanguage() == ZO_JAPANESE;
}

// Ignores case. A null is equal to nothing, not even to another null. The last test rejects a mere
// prefix: "*.ps" against "*.psx" ends with a zero byte against 'x'.
bool sameText(const char *a, const char *b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Splits at any of the separators, double-byte aware.
std::vector<std::string> split(const char *text, const char *separators) {
  std::vector<std::string> parts;
  std::string part;
  for (const char *p = text; p && *p; ++p) {
    if (pf::isLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      part += p[0];
      part += p[1];
      ++p;
      continue;
    }
    if (std::strchr(separators, *p)) {
      parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  parts.push_back(part);
  return parts;
}

// The file name and the extension (with its dot) of a name, as the C run
// time's path split gives them.
void splitName(const std::string &name, std::string *base, std::string *ext) {
  // A lead byte makes the loop skip the byte after it, since the second half of a double-byte
  // character can have the value of a backslash and would be taken for a separator.
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (pf::isLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') start = i + 1;
  }
  const std::string file = name.substr(start);
  // The last dot counts: C:\d\a.tar.gz gives "a.tar" and ".gz", and ".vek" gives an empty base
  // with ".vek" as the extension.
  const std::size_t dot = file.rfind('.');
  *base = dot == std::string::npos ? file : file.substr(0, dot);
  *ext = dot == std::string::npos ? std::string() : file.substr(dot);
}

// Turns a missing string into an empty one, because appending a null pointer to a std::string is
// undefined.
const char *kernelText(unsigned id) {
  const char *t = ZoKernelString(id, japanese());
  return t ? t : "";
}

// The filter text of the filter name, and its index.
int buildFilter(const char *name, bool fixed, char *out, std::size_t room) {
  std::string text;
  // Descriptions and patterns sit under neighbouring ids, so pair(27) appends strings 27 and 28,
  // each closed by a bar.
  auto pair = [&](unsigned description) {
    text += kernelText(description);
    text += '|';
    text += kernelText(description + 1);
    text += '|';
  };
  int index = 1;
  const char *n = name ? name : "*.*";
  // With a use mode set, the given filter is the only entry, even if it is one of the known names
  // below.
  if (fstUseMode) {
    text += japanese() ? "\214\237\215\365\314\247\262\331 (" : "Search File (";
    text += n;
    text += ")|";
    text += n;
    text += '|';
  } else if (sameText(n, "*.vek")) {
    pair(27), pair(31);
  } else if (sameText(n, "*.pcf")) {
    pair(29), pair(31);
  } else if (sameText(n, "*.vek;*.pcf") || sameText(n, "*.pcf;*.vek")) {
    pair(27), pair(29), pair(31);
  } else if (sameText(n, "*.snp")) {
    pair(33);
  } else if (sameText(n, "*.bmp")) {
    pair(35), pair(37);
    // Picks the second pair as the preselected one; the index counts from 1.
    index = 2;
  } else if (sameText(n, "*.ps")) {
    pair(39), pair(31);
  } else if (sameText(n, "*.dll")) {
    pair(41), pair(27), pair(29), pair(31);
  } else {
    text += japanese() ? "\214\237\215\365\314\247\262\331 (" : "Search File (";
    text += n;
    text += ")|";
    text += n;
    text += '|';
    // For "*.c" the text is "Search File (*.c)|*.c|" followed by pair 31. That pair is left out
    // when the name or extension is fixed, or when the filter is "*.*" already.
    if (std::strcmp(n, "*.*") != 0 && !fixed) pair(31);
  }
  // One more bar after the last pair makes the double bar that ends the list.
  text += '|';
  // Whole pairs only: a cut text would name a pattern without its end.
  if (text.size() >= room) text = std::string(kernelText(31)) + "|" + kernelText(32) + "||";
  std::memcpy(out, text.c_str(), text.size() + 1);
  return index;
}
}  // namespace

NxFileSelect::NxFileSelect() : impl(new NxFileSelectImpl) {
  impl->filterName = NewString("*.*");
  impl->file = new NxPath("*.*");
  char cwd[256] = {};
  // If the working directory cannot be read into the buffer, the path is made from null.
  impl->directory = new NxPath(getcwd(cwd, sizeof cwd) ? pf::toSystemPath(cwd).c_str() : nullptr);
}

NxFileSelect::~NxFileSelect() {
  FreeString(&impl->title);
  FreeString(&impl->input);
  FreeString(&impl->filterName);
  delete impl->file;
  delete impl->directory;
  delete impl;
}

char NxFileSelect::SetTitle(char *t) {
  if (!t) return 0;
  SetNewString(&impl->title, t);
  return 1;
}
char NxFileSelect::SetName(char *n) {
  if (!n) return 0;
  SetNewString(&impl->filterName, n);
  return 1;
}
char NxFileSelect::SetInput(char *i) {
  if (!i) return 0;
  SetNewString(&impl->input, i);
  return 1;
}
char NxFileSelect::SetFilename(NxPath *f) {
  if (!f) return 0;
  delete impl->file;
  impl->file = new NxPath(f->GetNamestring());
  return 1;
}
char NxFileSelect::SetPath(NxPath *d) {
  if (!d) return 0;
  delete impl->directory;
  impl->directory = new NxPath(d->GetNamestring());
  return 1;
}
void NxFileSelect::SetDirFix(char on) { impl->dirFixed = on; }
void NxFileSelect::SetNameFix(char on) { impl->nameFixed = on; }
void NxFileSelect::SetExtFix(char on) { impl->extFixed = on; }
// The path objects returned here and by GetPath still belong to the selector. They are deleted
// when a setter or a successful Popup replaces them, so callers must not free them or hold on to
// them.
NxPath *NxFileSelect::GetFilename() { return impl->file; }
NxPath *NxFileSelect::GetPath() { return impl->directory; }
char *NxFileSelect::GetInput() { return impl->input; }
char *NxFileSelect::GetTitle() { return impl->title; }
char *NxFileSelect::GetName() { return impl->filterName; }
char NxFileSelect::GetDirFix() { return impl->dirFixed; }
char NxFileSelect::GetNameFix() { return impl->nameFixed; }
char NxFileSelect::GetExtFix() { return impl->extFixed; }

// Returns 1 with the new file and directory stored, or 0 with both as they were. A given initial
// text replaces the stored input even if the dialog then fails.
char NxFileSelect::Popup(char *initial) {
  if (initial) SetInput(initial);
  const char *offered = impl->input ? impl->input : impl->filterName;
  // Clears whatever the last run left. If the offered name fails a check below, the dialog thus
  // starts with an empty file name.
  record = tagOPENFILENAME_INFO{};
  // Strictly less than the buffer size, which leaves room for the zero byte that strcpy adds.
  bool valid = offered && std::strlen(offered) < sizeof record.file;
  for (const std::string &part : split(offered, ";"))
    valid = valid && NxPath::check_string(part.c_str());
  if (valid && CheckInput(const_cast<char *>(offered), impl->filterName, impl->dirFixed, impl->nameFixed,
                          impl->extFixed))
    std::strcpy(record.file, offered);
  // Static because the record keeps a pointer to its text, and the record can still be read
  // through NxFileSelectRecord after this call. The next Popup changes it.
  static std::string directory;
  directory = impl->directory && impl->directory->GetNamestring() ? impl->directory->GetNamestring() : "";
  // Without its trailing backslash, unless that is all there is or it ends a drive root.
  if (directory.size() > 1 && directory.back() == '\\' && !(directory.size() == 3 && directory[1] == ':'))
    directory.pop_back();
  record.owner = fstParent ? fstParent : NxGWrap::GetBaseWindowHandle();
  record.flags = 0x80E;
  // Title and filter name are borrowed from this object, so these pointers go stale when it
  // changes or frees those strings.
  record.title = impl->title;
  record.filterName = impl->filterName;
  record.directory = directory.c_str();
  record.dirFixed = impl->dirFixed;
  record.nameFixed = impl->nameFixed;
  record.extFixed = impl->extFixed;
  record.filterIndex =
      buildFilter(impl->filterName, impl->nameFixed || impl->extFixed, record.filter, sizeof record.filter);
  if (!GetSelectFileName(&record)) return 0;
  // Guarantees an end to the text before it is used as a string.
  record.file[sizeof record.file - 1] = 0;
  delete impl->file;
  impl->file = new NxPath(record.file);
  std::string dir = record.file;
  const std::size_t slash = dir.find_last_of('\\');
  dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  delete impl->directory;
  impl->directory = new NxPath(dir.empty() ? nullptr : dir.c_str());
  return 1;
}

// Each part of the name, split at semicolons, must fit at least one filter. An empty name passes,
// and so does any name when neither fix is on or there are no filters; the directory check comes
// before that.
char CheckInput(char *name, char *filters, char dirFixed, char nameFixed, char extFixed) {
  if (!name || !*name) return 1;
  if (dirFixed && (std::strchr(name, '\\') || std::strchr(name, ':'))) return 0;
  if ((!nameFixed && !extFixed) || !filters || !*filters) return 1;
  const std::vector<std::string> patterns = split(filters, ";\r\n");
  for (const std::string &part : split(name, ";")) {
    std::string base, ext;
    splitName(part, &base, &ext);
    bool matched = false;
    for (const std::string &filter : patterns) {
      // Empty filters, as after a trailing semicolon, match nothing. If all of them are empty, the
      // name is refused.
      if (filter.empty()) continue;
      const std::size_t dot = filter.find('.');
      const std::string namePattern = filter.substr(0, dot);
      const bool hasExt = dot != std::string::npos;
      const std::string extPattern = hasExt ? filter.substr(dot) : std::string();
      // Only the fixed halves are compared. With extFixed alone and the filters "*.vek;*.pcf",
      // "a.vek;b.txt" is refused because b.txt fits neither.
      if (nameFixed && !check_wild_card(base.c_str(), namePattern.c_str())) continue;
      // A filter without a dot sets no condition on the extension.
      if (extFixed && hasExt) {
        // A lone dot asks for a name with no extension, or with just the dot.
        if (extPattern == ".") {
          if (!(ext.empty() || ext == ".")) continue;
        } else if (extPattern == ".*") {
          // any extension, or none
        } else if (!check_wild_card(ext.c_str(), extPattern.c_str())) {
          continue;
        }
      }
      matched = true;
      break;
    }
    if (!matched) return 0;
  }
  return 1;
}

// Returns the former parent so that a caller can put it back afterwards. With a null parent, Popup
// uses the base window.
HWND NxSetFstParent(HWND parent) {
  HWND old = fstParent;
  fstParent = parent;
  return old;
}

int NxSetFstUseMode(int mode) {
  const int old = fstUseMode;
  fstUseMode = mode;
  return old;
}

tagOPENFILENAME_INFO *NxFileSelectRecord() { return &record; }

// Made without a lock at the first call. The pointer is shared, so settings made by one caller are
// seen by the next.
NxFileSelect *ZoSharedFileSelect() {
  if (!shared) shared = new NxFileSelect;
  return shared;
}

// Pointers handed out earlier are dead after this. Resetting to null makes a second release
// harmless and lets a later request build a new selector.
void ZoReleaseSharedFileSelect() {
  delete shared;
  shared = nullptr;
}
