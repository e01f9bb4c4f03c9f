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

bool exists(const std::string &posix) {
  struct stat st;
  return ::lstat(posix.c_str(), &st) == 0;
}

bool isDir(const std::string &posix) {
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string &dir, const std::string &name) {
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

}  // namespace

std::string driveRoot(char letter) {
  char var[] = "ZO_DRIVE_X";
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

std::string mapPath(std::string_view systemPath) {
  const std::string literal = mapPathLiteral(systemPath);
  if (literal.empty() || exists(literal)) return literal;

  std::string cur = literal[0] == '/' ? "/" : "";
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
  if (literal.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
  return cur;
}

std::string toSystemPath(std::string_view posixPath) {
  std::string p(posixPath);
  std::string drive;
  if (!p.empty() && p[0] == '/') {
    std::size_t best = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
      std::string r = driveRoot(l);
      while (r.size() > 1 && r.back() == '/') r.pop_back();
      if (r == "/" || r.size() <= best) continue;
      if (p.compare(0, r.size(), r) == 0 && (p.size() == r.size() || p[r.size()] == '/')) {
        best = r.size();
        drive = std::string(1, l) + ":";
      }
    }
    if (!drive.empty()) {
      p.erase(0, best);
      if (p.empty()) p = "/";
    }
  }
  // No byte of a double-byte character is a slash.
  std::string mb = fromUtf8(p);
  std::replace(mb.begin(), mb.end(), '/', '\\');
  return drive + mb;
}

}  // namespace pf
