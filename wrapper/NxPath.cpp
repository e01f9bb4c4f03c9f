/*
 * Splits path text into device, directories, base name and type, joins them again, and runs
 * directory operations on the result. Each NxPath owns a Record; setters change a copy of its
 * parts, and the Record takes them only if the joined text fits the length limit, so a failed
 * change leaves the path as it was. Text is walked by character, because the second byte of a
 * two-byte character can look like a backslash or a letter. The directory functions take the
 * joined text, drop a final backslash and report failures through the wrapper's error codes.
 */
#include "wrapper/NxPath.h"

#include "platform/base/text.h"
#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxError.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t maxName = 255;

bool lead(unsigned char c) { return pf::isLeadByte(c); }

// Byte kinds: 0 single, 1 lead, 2 trail.
std::vector<unsigned char> kinds(std::string_view s) {
  std::vector<unsigned char> k(s.size(), 0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A lead byte at the very end has no partner and stays kind 0.
    if (lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      k[i] = 1;
      k[++i] = 2;
    }
  }
  return k;
}

// The full-width space takes two bytes, so callers step over it by two. It is looked for only in
// the Japanese setting.
bool fullWidthSpaceAt(std::string_view s, std::size_t i) {
  return pf::isJapanese() && i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0x81 &&
         static_cast<unsigned char>(s[i + 1]) == 0x40;
}

bool blank(char c) { return c == ' ' || c == '\n' || c == '\r'; }

void trimFront(std::string &s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (blank(s[i]))
      ++i;
    else if (fullWidthSpaceAt(s, i))
      i += 2;
    else
      break;
  }
  s.erase(0, i);
}

void trimBack(std::string &s) {
  // Walk forward so that a trail byte is never taken for a space.
  std::size_t keep = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (blank(s[i])) {
      ++i;
    } else if (fullWidthSpaceAt(s, i)) {
      i += 2;
    } else {
      // keep marks the end of the last character that is not blank, so inner blanks survive: "a b
      // " is cut to length 3.
      i += lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
      keep = i;
    }
  }
  s.erase(keep);
}

void trim(std::string &s) {
  trimFront(s);
  trimBack(s);
}

// The wildcards "*" and "?" are not in this list, so a search pattern can be held in an NxPath.
bool forbidden(char c) {
  return std::strchr("\"\\|:<>/,;", c) != nullptr;
}

bool cleanBytes(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
      ++i;
    else if (forbidden(s[i]))
      return false;
  }
  return true;
}

// A directory name must not be empty, while a base name may be. "." and ".." pass as directory
// names. A type carries its leading dot.
bool validDirectory(std::string_view s) { return !s.empty() && s.size() <= maxName && cleanBytes(s); }
bool validBase(std::string_view s) { return s.size() <= maxName && cleanBytes(s); }
bool validType(std::string_view s) { return !s.empty() && s[0] == '.' && s.size() <= maxName && cleanBytes(s); }

// The index of the last single-byte occurrence of c, or npos.
std::size_t lastSingle(std::string_view s, char c) {
  std::size_t hit = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
      ++i;
    else if (s[i] == c)
      hit = i;
  }
  return hit;
}

// The pieces of one path. device is "C:" or "\\server\share", and type includes its dot.
// hasDirPart and rooted are kept apart from dirs because "\" alone is rooted with no names, and
// "C:x" has a device but no directory part.
struct Parts {
  std::string device;
  bool network = false;
  bool hasDirPart = false;
  bool rooted = false;
  std::vector<std::string> dirs;
  std::string base;
  std::string type;
};

// Null, empty or blank text succeeds and leaves the parts empty. "C:\a\b.txt" gives device "C:",
// rooted, directory "a", base "b" and type ".txt". On failure p may already hold some of the
// pieces, so a caller must not take it for a whole path.
bool parse(const char *text, Parts &p) {
  if (!text) return true;
  std::string s = text;
  if (s.empty()) return true;
  // One line end is dropped before the length check, so it does not count towards the limit; other
  // surrounding blanks do.
  if (s.back() == '\n') {
    s.pop_back();
    if (!s.empty() && s.back() == '\r') s.pop_back();
  }
  if (s.size() > maxName) return false;
  trim(s);
  if (s.empty()) return true;

  std::string_view rest = s;
  // A network path needs both a server and a share: "\\srv\pub\d\f.x" gives device "\\srv\pub" and
  // leaves "\d\f.x" for the steps below.
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    const std::size_t serverEnd = s.find('\\', 2);
    if (serverEnd == std::string::npos || serverEnd == 2) return false;
    std::size_t shareEnd = serverEnd + 1;
    while (shareEnd < s.size()) {
      if (lead(static_cast<unsigned char>(s[shareEnd])) && shareEnd + 1 < s.size())
        shareEnd += 2;
      else if (s[shareEnd] == '\\')
        break;
      else
        ++shareEnd;
    }
    if (shareEnd == serverEnd + 1) return false;
    p.device = s.substr(0, shareEnd);
    p.network = true;
    rest = std::string_view(s).substr(shareEnd);
  } else if (s.size() >= 2 && s[1] == ':' && !lead(static_cast<unsigned char>(s[0]))) {
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    p.device = s.substr(0, 2);
    rest = std::string_view(s).substr(2);
  }

  const std::size_t bs = lastSingle(rest, '\\');
  const std::string_view last = bs == std::string_view::npos ? rest : rest.substr(bs + 1);
  // "." and ".." after the last backslash are directories, not file names: "a\.." becomes the
  // directories "a" and "..". With a final backslash last is empty and the whole rest is
  // directories.
  if (!last.empty() && last != "." && last != "..") {
    // The last dot starts the type: "a.tar.gz" gives "a.tar" and ".gz", while ".txt" gives an
    // empty base and type ".txt".
    const std::size_t dot = lastSingle(last, '.');
    std::string base(dot == std::string_view::npos ? last : last.substr(0, dot));
    std::string type(dot == std::string_view::npos ? std::string_view() : last.substr(dot));
    trimFront(base);
    if (!validBase(base) || (!type.empty() && !validType(type))) return false;
    p.base = std::move(base);
    p.type = std::move(type);
    // The backslash stays in the rest; for "\x" it is all that shows the path is rooted.
    rest = bs == std::string_view::npos ? std::string_view() : rest.substr(0, bs + 1);
  }

  if (!rest.empty()) {
    p.hasDirPart = true;
    p.rooted = rest[0] == '\\';
    if (p.rooted) rest.remove_prefix(1);
    std::vector<std::string> dirs;
    while (!rest.empty()) {
      std::size_t end = 0;
      while (end < rest.size()) {
        if (lead(static_cast<unsigned char>(rest[end])) && end + 1 < rest.size())
          end += 2;
        else if (rest[end] == '\\')
          break;
        else
          ++end;
      }
      std::string d(rest.substr(0, end));
      if (d.size() > maxName) return false;
      trim(d);
      // Two backslashes in a row give an empty name here and fail the whole path. A single final
      // backslash does not, since the loop ends when nothing is left.
      if (!validDirectory(d)) return false;
      dirs.push_back(std::move(d));
      rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    }
    p.dirs = std::move(dirs);
  }
  return true;
}

// Joins the parts, with a backslash after each directory. The file name and the whole text must
// each fit in 255 bytes; *full is written only on success.
bool compose(const Parts &p, std::string *full) {
  std::string s = p.device;
  if (p.rooted) s += '\\';
  for (const std::string &d : p.dirs) {
    s += d;
    s += '\\';
  }
  if (p.base.size() + p.type.size() > maxName) return false;
  s += p.base;
  s += p.type;
  if (s.size() > maxName) return false;
  *full = std::move(s);
  return true;
}

// Only single-byte A to Z are folded. A trail byte with a letter's value belongs to another
// character and must stay as it is.
char lower(char c, unsigned char kind) {
  return kind == 0 && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto ka = kinds(a), kb = kinds(b);
  // The kinds must agree too, or half of a two-byte character could equal a plain letter.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ka[i] != kb[i] || lower(a[i], ka[i]) != lower(b[i], kb[i])) return false;
  return true;
}

void report(unsigned code, NxObject *object, const char *name) { NxReportError(code, NXERRORLEVEL_3, object, name); }

}  // namespace

// The data behind an NxPath: the parts, the joined text, and the file name and pointer list the
// getters hand out. hasFull stays false until parts have been joined successfully.
struct NxPath::Record {
  Parts parts;
  std::string full;
  bool hasFull = false;
  std::string fileName;
  std::vector<char *> dirPointers;

  // dirPointers points into the strings of parts.dirs, so this must run after every change or copy
  // of the parts. The closing null ends the list for callers. Pointers from the getters may dangle
  // once the path changes.
  void refresh() {
    fileName = parts.base + parts.type;
    dirPointers.clear();
    for (std::string &d : parts.dirs) dirPointers.push_back(d.data());
    dirPointers.push_back(nullptr);
  }
  // Takes new parts when they compose; false (nothing changed) when not.
  bool take(Parts p) {
    std::string f;
    // Joining comes first, so the members are touched only when the new path fits.
    if (!compose(p, &f)) return false;
    parts = std::move(p);
    full = std::move(f);
    hasFull = true;
    refresh();
    return true;
  }
};

// The name's own parts win and the second path only fills gaps: "a" with "C:\d\x.txt" gives
// "C:\d\a.txt". On failure the parts read so far are kept for the getters, but hasFull stays false
// and GetNamestring returns null.
NxPath::NxPath(const char *name, const char *type) : d_(new Record) {
  Parts a;
  if (!parse(name, a)) {
    d_->parts = std::move(a);
    d_->refresh();
    report(3585, this, "NxPath::NxPath");
    return;
  }
  if (type) {
    Parts b;
    // A null second path means there is none, but an empty one is an error.
    if (!*type || !parse(type, b)) {
      d_->parts = std::move(a);
      d_->refresh();
      report(3585, this, "NxPath::NxPath");
      return;
    }
    if (a.device.empty()) {
      a.device = b.device;
      a.network = b.network;
    }
    // The directory part is taken over whole or not at all; the two lists are never merged.
    if (!a.hasDirPart) {
      a.hasDirPart = b.hasDirPart;
      a.rooted = b.rooted;
      a.dirs = b.dirs;
    }
    if (a.base.empty()) a.base = b.base;
    if (a.type.empty()) a.type = b.type;
  }
  // The Record gets a copy, so a is still complete for the failure branch.
  if (!d_->take(a)) {
    d_->parts = std::move(a);
    d_->refresh();
    report(3585, this, "NxPath::NxPath");
  }
}

// The copied pointer list still points into the other path's strings; refresh rebuilds it for this
// one.
NxPath::NxPath(const NxPath &other) : NxObject(other), d_(new Record(*other.d_)) { d_->refresh(); }

NxPath::~NxPath() { delete d_; }

NxObject *NxPath::Copy() { return new NxPath(*this); }

// The getters return pointers into the Record, which the path keeps owning, and null for a part
// that is empty.
char *NxPath::GetNamestring() const { return d_->hasFull && !d_->full.empty() ? d_->full.data() : nullptr; }
char *NxPath::GetDevice() const { return d_->parts.device.empty() ? nullptr : d_->parts.device.data(); }
char **NxPath::GetDirectory() const { return d_->parts.dirs.empty() ? nullptr : d_->dirPointers.data(); }
char *NxPath::GetBaseName() const { return d_->parts.base.empty() ? nullptr : d_->parts.base.data(); }
// Skips the stored dot: ".txt" is returned as "txt", and a type of just "." as an empty string.
char *NxPath::GetType() const { return d_->parts.type.empty() ? nullptr : d_->parts.type.data() + 1; }
char *NxPath::GetFileNamestring() const { return d_->fileName.empty() ? nullptr : d_->fileName.data(); }
// A device is not needed: "\x" is absolute, while "C:x" is not.
char NxPath::IsAbsolute() const { return d_->parts.hasDirPart && d_->parts.rooted; }

namespace {
// Checks and trims a list of directory names; 0 ok, else the error code.
unsigned takeDirectories(const char *const *names, std::vector<std::string> *out) {
  // A missing or empty list gives code 1, a bad name 3585. Each entry is a single name, so "a\b"
  // is refused for its backslash.
  if (!names || !names[0]) return 1;
  for (const char *const *n = names; *n; ++n) {
    std::string d = *n;
    if (d.size() > maxName) return 3585;
    trim(d);
    if (!validDirectory(d)) return 3585;
    out->push_back(std::move(d));
  }
  return 0;
}
}  // namespace

char NxPath::SetDirectory(const char *const *directories) {
  std::vector<std::string> dirs;
  if (unsigned code = takeDirectories(directories, &dirs)) {
    report(code, this, "NxPath::SetDirectory");
    return 0;
  }
  Parts p = d_->parts;
  p.dirs = std::move(dirs);
  p.hasDirPart = true;
  // The new list replaces the old one and always starts at the root, even if the path was relative
  // before.
  p.rooted = true;
  return d_->take(std::move(p));
}

char NxPath::AppendDirectory(const char *const *directories) {
  std::vector<std::string> dirs;
  if (unsigned code = takeDirectories(directories, &dirs)) {
    report(code, this, "NxPath::ApendDirectory");
    return 0;
  }
  // rooted is left alone, so a relative path stays relative: "a\f.x" with "b" added becomes
  // "a\b\f.x".
  Parts p = d_->parts;
  for (std::string &d : dirs) p.dirs.push_back(std::move(d));
  p.hasDirPart = true;
  return d_->take(std::move(p));
}

char NxPath::SetBaseName(const char *text) {
  if (!text) {
    report(1, this, "NxPath::SetBaseName");
    return 0;
  }
  std::string b = text;
  // An empty text is allowed and removes the base name.
  if (!b.empty()) {
    if (b.size() > maxName) {
      report(3585, this, "NxPath::SetBaseName");
      return 0;
    }
    trimFront(b);
    if (!validBase(b)) {
      report(3585, this, "NxPath::SetBaseName");
      return 0;
    }
  }
  Parts p = d_->parts;
  p.base = std::move(b);
  return d_->take(std::move(p));
}

char NxPath::SetType(const char *text) {
  if (!text) {
    report(1, this, "NxPath::SetType");
    return 0;
  }
  std::string t;
  if (*text) {
    // Callers give the type without its dot: "txt" is stored as ".txt". An empty text removes the
    // type.
    t = std::string(".") + text;
    trimBack(t);
    if (!validType(t)) {
      report(3585, this, "NxPath::SetType");
      return 0;
    }
  }
  Parts p = d_->parts;
  p.type = std::move(t);
  return d_->take(std::move(p));
}

char NxPath::EqualPathname(NxPath *path) {
  if (!path) {
    report(1, this, "NxPath::EqualPathname");
    return 0;
  }
  const char *mine = GetNamestring();
  const char *theirs = path->GetNamestring();
  // The joined texts are compared as written, without resolving "..". A path with no joined text
  // equals nothing, not even another such path.
  return mine && theirs && equalNoCase(mine, theirs);
}

char NxPath::EqualBaseName(const char *text) {
  if (!text) {
    report(1, this, "NxPath::EqualBaseName");
    return 0;
  }
  return !d_->parts.base.empty() && equalNoCase(d_->parts.base, text);
}

char NxPath::EqualType(const char *text) {
  if (!text) {
    report(1, this, "NxPath::EqualType");
    return 0;
  }
  const char *mine = GetType();
  // Both sides are without the dot, so "TXT" matches a path ending in ".txt".
  return mine && equalNoCase(mine, text);
}

// A looser test than parse: one final separator is ignored, up to 259 bytes may remain, and
// slashes are accepted. A colon may stand only at index 1, as in "C:\a". Trail bytes are not
// checked.
char NxPath::check_string(const char *text) {
  if (!text) return 0;
  std::string s = text;
  if (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  if (s.empty() || s.size() > 259) return 0;
  const auto k = kinds(s);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (k[i] != 0) continue;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 32 || std::strchr("<>\"|?*", c)) return 0;
    if (c == ':' && i != 1) return 0;
  }
  return 1;
}

char NxPath::check_pathname(const char *) { return 1; }

// ---- wildcards and directories ----

char check_wild_card(const char *name, const char *pattern) {
  // An empty or null pattern matches every name; a null name is treated as empty.
  if (!pattern || !*pattern) return 1;
  const std::string_view n = name ? name : "";
  const std::string_view p = pattern;
  const auto kn = kinds(n), kp = kinds(p);
  std::size_t i = 0, j = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (i < n.size()) {
    if (j < p.size() && kp[j] == 0 && p[j] == '*') {
      // Remembers the latest star, which at first takes nothing; starN is where the text after it
      // is tried next.
      starP = j++;
      starN = i;
    } else if (j < p.size() && kp[j] == 0 && p[j] == '?') {
      // "?" takes one byte, so a two-byte character needs two of them.
      ++i;
      ++j;
    } else if (j < p.size() && kp[j] == kn[i] && lower(p[j], kp[j]) == lower(n[i], kn[i])) {
      ++i;
      ++j;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last star takes one more byte and the pattern after it starts again. For
      // "abcb" and "*b", the "b" at index 1 matches but leaves "cb", so the star grows until the
      // "b" at index 3 ends both.
      j = starP + 1;
      i = ++starN;
    } else {
      return 0;
    }
  }
  while (j < p.size() && kp[j] == 0 && p[j] == '*') ++j;
  // Stars left over match nothing and are skipped; any other rest of the pattern means the name
  // was too short.
  return j == p.size();
}

namespace {

const char *nameOf(NxPath *path) { return path ? path->GetNamestring() : nullptr; }

// A final backslash is not part of a directory's name, unless after a colon.
std::string directoryName(const char *name) {
  std::string s = name;
  // "C:\a\" becomes "C:\a" but "C:\" stays. The lastSingle test makes sure the final byte is a
  // real backslash and not the second half of a character.
  if (s.size() > 1 && s.back() == '\\' && s[s.size() - 2] != ':' && lastSingle(s, '\\') == s.size() - 1) s.pop_back();
  return s;
}

bool isDir(const std::string &name) { return pf::driveAvailable(name) && pf::isDirectory(name); }

// The platform's own search: "*" and "*.*" take everything, "x.*" also
// takes "x" without a type.
bool platformMatch(const std::string &name, const std::string &spec) {
  if (spec.empty() || spec == "*" || spec == "*.*") return true;
  // For "x.*" the part before ".*" is tried alone first, which lets "x" through; "x.txt" is
  // matched by the full pattern below.
  if (spec.size() > 2 && spec.compare(spec.size() - 2, 2, ".*") == 0 &&
      check_wild_card(name.c_str(), spec.substr(0, spec.size() - 2).c_str()))
    return true;
  return check_wild_card(name.c_str(), spec.c_str());
}

void splitName(const std::string &name, std::string *base, std::string *ext) {
  // The extension keeps its dot, as the pattern's does: "a.b.c" gives "a.b" and ".c".
  const std::size_t dot = lastSingle(name, '.');
  if (dot == std::string::npos) {
    *base = name;
    ext->clear();
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot);
  }
}

}  // namespace

char NxDirectoryExist(NxPath *path) {
  if (!path) {
    report(1, nullptr, "NxDirectoryExist");
    return 0;
  }
  const char *name = nameOf(path);
  // There is no text when the path is empty or could not be joined.
  if (!name) {
    report(3585, nullptr, "NxDirectoryExist");
    return 0;
  }
  // A directory counts when it could be made the current one: it must let
  // the process search it.
  const std::string dir = directoryName(name);
  if (!isDir(dir) || ::access(pf::mapPath(dir).c_str(), X_OK) != 0) {
    report(3073, nullptr, "NxDirectoryExist");
    return 0;
  }
  return 1;
}

char NxMakeDirectory(NxPath *path) {
  if (!path) {
    report(1, nullptr, "NxMakeDirectory");
    return 0;
  }
  const char *name = nameOf(path);
  if (!name) {
    report(3585, nullptr, "NxMakeDirectory");
    return 0;
  }
  const std::string dir = directoryName(name);
  // An existing directory is an error with its own code; a file of that name fails in the creation
  // below and ends as 3076.
  if (isDir(dir)) {
    report(3075, nullptr, "NxMakeDirectory");
    return 0;
  }
  const pf::FileError e = pf::driveAvailable(dir) ? pf::makeDirectory(dir) : pf::FileError::NotReady;
  if (e == pf::FileError::None) return 1;
  unsigned code = 3076;
  // The cause is looked up after the failure, and the first match wins: drive not available, name
  // already taken, disk full, write protected. Anything else keeps 3076.
  if (!pf::driveAvailable(dir))
    code = 13018;
  else if (pf::pathExists(dir))
    code = 3076;
  else if (e == pf::FileError::DiskFull || pf::freeSpace(dir) == 0)
    code = 13019;
  else if (e == pf::FileError::WriteProtect)
    code = 13017;
  report(code, nullptr, "NxMakeDirectory");
  return 0;
}

char NxRemoveDirectory(NxPath *path) {
  if (!path) {
    report(1, nullptr, "NxRemoveDirectory");
    return 0;
  }
  const char *name = nameOf(path);
  if (!name) {
    report(3585, nullptr, "NxRemoveDirectory");
    return 0;
  }
  const std::string dir = directoryName(name);
  // The removal is simply tried. Only after a failure does the code tell a directory that is still
  // there (3074) from one that does not exist (3073).
  if (pf::driveAvailable(dir) && pf::removeDirectory(dir) == pf::FileError::None) return 1;
  report(isDir(dir) ? 3074 : 3073, nullptr, "NxRemoveDirectory");
  return 0;
}

NxPath *NxGetCurrentDirectory() {
  std::string cwd;
  if (!pf::currentDirectory(&cwd) || cwd.size() > 259) return nullptr;
  // The text is tested before the object is made, since the constructor would report an error;
  // here an unusable directory gives just null. The caller owns the returned path.
  Parts probe;
  std::string composed;
  if (!parse(cwd.c_str(), probe) || !compose(probe, &composed)) return nullptr;
  return new NxPath(cwd.c_str());
}

char NxSetCurrentDirectory(NxPath *path) {
  if (!path) {
    report(1, nullptr, "NxSetCurrent");
    return 0;
  }
  const char *name = nameOf(path);
  if (!name) {
    report(3585, nullptr, "NxSetCurrent");
    return 0;
  }
  const std::string dir = directoryName(name);
  if (!isDir(dir)) {
    report(3073, nullptr, "NxSetCurrent");
    return 0;
  }
  // 3073 above means there is no such directory; 3077 means it exists but could not be made
  // current.
  if (pf::setCurrentDirectory(dir) != pf::FileError::None) {
    report(3077, nullptr, "NxSetCurrent");
    return 0;
  }
  return 1;
}

// Returns a new array ended by null, holding new NxPath objects with bare names; the caller frees
// both. Null means an error or simply nothing found.
NxPath **NxDirectoryContents(NxPath *directory, NxPath *pattern, NXFILETYPE type) {
  if (!directory) return nullptr;
  const char *name = nameOf(directory);
  if (!name) {
    report(3585, nullptr, "NxDirectoryContents");
    return nullptr;
  }
  const char *pBase = pattern ? pattern->GetBaseName() : nullptr;
  const char *pType = pattern ? pattern->GetType() : nullptr;
  // The pattern must be a plain file name: a device or directory in it is refused.
  if (!pattern || pattern->GetDevice() || pattern->GetDirectory() || (pBase && std::strlen(pBase) > 256) ||
      (pType && std::strlen(pType) > 256)) {
    report(2, nullptr, "NxDirectoryContents");
    return nullptr;
  }
  const std::string dir = directoryName(name);
  if (!isDir(dir)) {
    report(3073, nullptr, "NxDirectoryContents");
    return nullptr;
  }

  const std::string base = pBase ? pBase : "";
  const std::string ext = pType ? std::string(".") + pType : "";
  const char *file = pattern->GetFileNamestring();
  // Picks the part that needs its own wildcard check. "a*.txt" is kind 1: search "*.txt", then
  // test the base against "a*". "a.t*" is kind 2: search "a.*", then test the extension against
  // ".t*". "*.txt" is kind 0 and the search alone decides.
  int kind = 0;
  if (base.find('*') != std::string::npos && base != "*")
    kind = 1;
  else if (ext.find('*') != std::string::npos && ext != ".*")
    kind = 2;
  const std::string spec = kind == 1 ? "*" + ext : kind == 2 ? base + ".*" : std::string(file ? file : "*");

  std::vector<pf::DirectoryEntry> entries;
  if (pf::listDirectory(dir, &entries) != pf::FileError::None) return nullptr;
  std::vector<NxPath *> found;
  for (const pf::DirectoryEntry &e : entries) {
    if (e.directory != (type == NXFILETYPE_DIRECTORY)) continue;
    if (!platformMatch(e.name, spec)) continue;
    std::string eBase, eExt;
    splitName(e.name, &eBase, &eExt);
    if (kind == 1 && !check_wild_card(eBase.c_str(), base.c_str())) continue;
    if (kind == 2 && !check_wild_card(eExt.c_str(), ext.c_str())) continue;
    // Names the system cannot write as a path are not offered.
    Parts probe;
    std::string composed;
    // A name that parses into a device or directory part would not come back as the same entry.
    // This also drops "." and "..", which parse as directories.
    if (!parse(e.name.c_str(), probe) || probe.hasDirPart || !probe.device.empty() || !compose(probe, &composed))
      continue;
    found.push_back(new NxPath(e.name.c_str()));
  }
  if (found.empty()) return nullptr;
  // One extra slot holds the closing null.
  NxPath **out = new NxPath *[found.size() + 1];
  for (std::size_t i = 0; i < found.size(); ++i) out[i] = found[i];
  out[found.size()] = nullptr;
  return out;
}
