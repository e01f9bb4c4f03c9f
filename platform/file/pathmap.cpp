/*
 * Turns system paths into POSIX paths and back. Going in, a path passes through mapPathLiteral,
 * which works on the text alone apart from looking up drive roots, and then through resolveCase,
 * which consults the disk. Once setInstallationDirectory has filled the shared overlay, reads of
 * files under the installation prefer the user's copy and writes go to the user's data directory.
 * While the overlay is empty, paths keep the place they resolve to.
 */
#include "platform/file/pathmap.h"

#include "platform/base/text.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace pf {
namespace {

bool hasDrive(std::string_view s) {
  return s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

// Uses lstat, so a symbolic link whose target is gone still counts as existing, while isDir
// follows links.
bool exists(const std::string &posix) {
  struct stat st;
  return ::lstat(posix.c_str(), &st) == 0;
}

bool isDir(const std::string &posix) {
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string &dir, const std::string &name) {
  // An empty dir stands for the current directory, so relative paths stay relative.
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of dir equal to name without regard to case; the first in sorted
// order when there are several.
bool findNoCase(const std::string &dir, const std::string &name, std::string *found) {
  DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  const QString want = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  // readdir promises no order, so all matches are gathered and the smallest taken. Of "README" and
  // "Readme" the first wins every time.
  std::vector<std::string> hits;
  while (dirent *e = ::readdir(d)) {
    const char *n = e->d_name;
    if (QString::compare(QString::fromUtf8(n), want, Qt::CaseInsensitive) == 0) hits.emplace_back(n);
  }
  ::closedir(d);
  if (hits.empty()) return false;
  *found = *std::min_element(hits.begin(), hits.end());
  return true;
}

// Each component that does not exist as spelled replaced by an entry of its
// directory that differs only in case.
std::string resolveCase(const std::string &literal) {
  // An exact spelling wins over other matches and spares the directory scans.
  if (literal.empty() || exists(literal)) return literal;

  std::string cur = literal[0] == '/' ? "/" : "";
  // Cleared at the first component without a match; the rest is then appended as spelled. With
  // only /data on disk, "/Data/New/File" gives "/data/New/File", so a path yet to be created still
  // lands in the existing parent.
  bool resolving = true;
  std::size_t pos = 0;
  while (pos <= literal.size()) {
    std::size_t next = literal.find('/', pos);
    if (next == std::string::npos) next = literal.size();
    const std::string comp = literal.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty()) continue;
    std::string cand = join(cur, comp);
    if (resolving && comp != "." && comp != ".." && !exists(cand)) {
      std::string found;
      if (findNoCase(cur, comp, &found))
        cand = join(cur, found);
      else
        resolving = false;
    }
    cur = cand;
  }
  // The loop skips empty components, so a trailing slash has to be put back here.
  if (literal.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
  return cur;
}

}  // namespace

std::string driveRoot(char letter) {
  char var[] = "ZO_DRIVE_X";
  // Index 9 is the X, so 'c' looks up ZO_DRIVE_C. An unset or empty variable makes the drive's
  // root "/", so the result is never empty.
  var[9] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const char *v = std::getenv(var);
  if (v && *v) return v;
  return "/";
}

bool driveAvailable(std::string_view systemPath) {
  if (!hasDrive(systemPath)) return true;
  return isDir(driveRoot(systemPath[0]));
}

std::string mapPathLiteral(std::string_view systemPath) {
  if (systemPath.empty()) return std::string();
  std::string root;
  if (hasDrive(systemPath)) {
    root = driveRoot(systemPath[0]);
    systemPath.remove_prefix(2);
  }
  // The trail byte of a double-byte character may be a backslash: only
  // single-byte backslashes separate.
  std::string mb(systemPath);
  // This must run before the conversion to UTF-8, since lead bytes can only be recognised in the
  // system code page.
  for (std::size_t i = 0; i < mb.size(); ++i) {
    if (isLeadByte(static_cast<unsigned char>(mb[i])) && i + 1 < mb.size())
      ++i;
    else if (mb[i] == '\\')
      mb[i] = '/';
  }
  std::string rest = toUtf8(mb);
  std::string joined;
  if (root.empty()) {
    joined = rest;
  } else if (rest.empty()) {
    joined = root;
  } else {
    // With ZO_DRIVE_C set to /srv/c, "C:\Data\a.txt" joins to "/srv/c//Data/a.txt", and the loop
    // below drops the second slash. "C:Data" is taken from the drive's root too, as no current
    // directory per drive is kept.
    joined = root;
    if (joined.back() != '/') joined += '/';
    joined += rest;
  }
  // Repeated separators (a network prefix, a root of "/") collapse to one.
  std::string out;
  out.reserve(joined.size());
  for (char c : joined) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

namespace {

// Either both members are filled or both are empty; empty means that no redirection takes place.
struct Overlay {
  std::vector<std::string> install;  // the installation as named and as resolved
  std::string user;
};

Overlay &overlay() {
  static Overlay o;
  return o;
}

std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The missing directories above a path of the user's data, the data
// directory's own among them.
void makeParents(const std::string &posix) {
  const std::size_t last = posix.rfind('/');
  if (last == std::string::npos || last == 0) return;
  if (isDir(posix.substr(0, last))) return;
  // Creates each prefix in turn: for "/home/u/x/f" that is "/home", "/home/u" and "/home/u/x".
  // Results are ignored because mkdir fails on those already there; a real failure shows when the
  // caller opens the file.
  for (std::size_t pos = 0; (pos = posix.find('/', pos + 1)) != std::string::npos && pos <= last;)
    ::mkdir(posix.substr(0, pos).c_str(), 0777);
}

}  // namespace

// ZO_USER_DATA is used as it stands, while the other bases get a subdirectory appended. Variables
// set to an empty string count as unset.
std::string userDataDirectory() {
  if (const char *v = std::getenv("ZO_USER_DATA"); v && *v) return withoutTrailingSlash(v);
  std::string base;
  if (const char *x = std::getenv("XDG_DATA_HOME"); x && *x) {
    base = x;
  } else {
    const char *home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return withoutTrailingSlash(base) + "/vekmosaicworks";
}

void setInstallationDirectory(std::string_view systemPath) {
  Overlay &o = overlay();
  o.install.clear();
  o.user.clear();
  // The trailing slash must go, because underInstallation expects the separator right after the
  // stored prefix.
  const std::string named = withoutTrailingSlash(resolveCase(mapPathLiteral(systemPath)));
  if (named.empty() || !isDir(named)) return;
  o.install.push_back(named);
  // realpath allocates its result here, hence the free. If it fails, the path as named is kept
  // alone.
  if (char *real = ::realpath(named.c_str(), nullptr)) {
    if (named != real) o.install.emplace_back(real);
    std::free(real);
  }
  o.user = userDataDirectory();
  // A data directory inside the installation would shadow itself.
  std::string rel;
  // This check reads o.install, so it has to come after the list is filled.
  if (underInstallation(o.user, &rel)) {
    o.install.clear();
    o.user.clear();
  }
}

bool underInstallation(const std::string &posixPath, std::string *relative) {
  for (const std::string &dir : overlay().install) {
    // A prefix counts only if it ends at a component boundary: "/opt/app" covers "/opt/app/x" but
    // not "/opt/apple". When nothing matches, *relative is left untouched.
    if (posixPath.compare(0, dir.size(), dir) != 0) continue;
    if (posixPath.size() == dir.size()) {
      relative->clear();
      return true;
    }
    if (posixPath[dir.size()] == '/' || dir == "/") {
      *relative = posixPath.substr(dir == "/" ? 1 : dir.size() + 1);
      return true;
    }
  }
  return false;
}

std::string userDataPath(const std::string &relative) {
  if (overlay().user.empty()) return std::string();
  // Case is resolved again because the user's copy may be spelled differently from the
  // installation's file.
  return resolveCase(relative.empty() ? overlay().user : overlay().user + "/" + relative);
}

std::string mapPath(std::string_view systemPath) {
  const std::string path = resolveCase(mapPathLiteral(systemPath));
  std::string rel;
  if (overlay().install.empty() || !underInstallation(path, &rel) || rel.empty()) return path;
  // The installation's directories stay its own (listings join the user's);
  // a file the user has is read in front of the installation's.
  if (isDir(path)) return path;
  const std::string user = userDataPath(rel);
  // When neither file exists the installation's path is returned, so a failed open reports on that
  // place.
  return exists(user) ? user : path;
}

std::string browseDirectory(std::string_view systemPath) {
  const std::string path = mapPath(systemPath);
  std::string rel;
  // Unlike mapPath, this lets an empty rel through: the installation directory itself leads to the
  // root of the user's data, if that exists.
  if (overlay().install.empty() || !underInstallation(path, &rel)) return path;
  const std::string user = userDataPath(rel);
  return isDir(user) ? user : path;
}

std::string mapPathForWrite(std::string_view systemPath) {
  const std::string path = resolveCase(mapPathLiteral(systemPath));
  std::string rel;
  if (overlay().install.empty() || !underInstallation(path, &rel) || rel.empty()) return path;
  // The user's path is returned whether or not a file is there yet, and nothing is copied from the
  // installation. Its parent directories are created right away, so that the caller can create the
  // file.
  const std::string user = userDataPath(rel);
  makeParents(user);
  return user;
}

std::string toSystemPath(std::string_view posixPath) {
  std::string p(posixPath);
  std::string drive;
  if (!p.empty() && p[0] == '/') {
    std::size_t best = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
      std::string r = driveRoot(l);
      while (r.size() > 1 && r.back() == '/') r.pop_back();
      // Drives rooted at "/" are passed over, so a path under no other root comes out without a
      // letter, as "\home\x". Otherwise the longest root wins: with C at /srv and D at /srv/d,
      // "/srv/d/a" becomes "D:\a". Among equal roots the earliest letter is kept.
      if (r == "/" || r.size() <= best) continue;
      if (p.compare(0, r.size(), r) == 0 && (p.size() == r.size() || p[r.size()] == '/')) {
        best = r.size();
        drive = std::string(1, l) + ":";
      }
    }
    if (!drive.empty()) {
      p.erase(0, best);
      // A drive's root itself must come out as "C:\", not as a bare "C:".
      if (p.empty()) p = "/";
    }
  }
  // No byte of a double-byte character is a slash.
  std::string mb = fromUtf8(p);
  std::replace(mb.begin(), mb.end(), '/', '\\');
  return drive + mb;
}

std::string typedPath(std::string_view text) {
  // No byte of a double-byte character is a slash, and the system's own
  // paths have none.
  const bool home = text == "~" || text.substr(0, 2) == "~/";
  if (!home && text.find('/') == std::string_view::npos) return std::string(text);
  std::string posix = toUtf8(std::string(text));
  if (home) {
    const char *h = std::getenv("HOME");
    std::string dir = h && *h ? withoutTrailingSlash(h) : std::string();
    if (dir == "/") dir.clear();
    // substr(1) drops only the tilde: with HOME at /home/u, "~/docs" becomes "/home/u/docs".
    if (!dir.empty()) posix = dir + posix.substr(1);
  }
  return toSystemPath(posix);
}

}  // namespace pf
