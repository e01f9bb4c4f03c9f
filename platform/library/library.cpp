/*
 * Finds, loads and queries shared libraries by their system names. A path is split into a mapped
 * directory and a stem without extension, the candidate directories are searched for the stem's
 * .so file, and the result goes to dlopen or, for resources, supplies the name under which Qt
 * holds them. The only state is the loader's own: callers carry the handle from loadLibrary to
 * libraryExport and freeLibrary. Names are cut byte by byte with lead bytes in mind, since a trail
 * byte can look like a backslash.
 */
#include "platform/library/library.h"

#include "platform/base/text.h"
#include "platform/file/pathmap.h"

#include <QFile>
#include <QString>

#include <cctype>
#include <climits>
#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pf {
namespace {

// stat follows links, so a link to a regular file counts, while a directory of that name does not.
bool isFile(const std::string &p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of dir named name, exactly or else without regard to case.
std::string findIn(const std::string &dir, const std::string &name) {
  const std::string exact = dir + "/" + name;
  if (isFile(exact)) return exact;
  DIR *d = ::opendir(dir.c_str());
  if (!d) return std::string();
  // Compared as Unicode text, so letters outside ASCII match without regard to case too.
  const QString want = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  std::string hit;
  while (dirent *e = ::readdir(d)) {
    if (QString::compare(QString::fromUtf8(e->d_name), want, Qt::CaseInsensitive) != 0) continue;
    const std::string cand = dir + "/" + e->d_name;
    // readdir has no fixed order; taking the smallest path makes the choice repeatable. Of
    // libFOO.so and libFoo.so, the first wins.
    if (isFile(cand) && (hit.empty() || cand < hit)) hit = cand;
  }
  ::closedir(d);
  return hit;
}

std::string executableDir() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string p(buf, static_cast<std::size_t>(n));
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// "C:\Plug\Clock.dll" is cut behind its last backslash, and the file part loses ".dll". Without a
// separator *dir is emptied, which callers take as a request to search the default places.
void splitName(std::string_view systemPath, std::string *dir, std::string *stem) {
  // The last single-byte backslash (a trail byte may be one) or a drive's colon.
  std::size_t cut = std::string_view::npos;
  for (std::size_t i = 0; i < systemPath.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(systemPath[i]);
    if (isLeadByte(c) && i + 1 < systemPath.size())
      ++i;
    else if (c == '\\' || (i == 1 && c == ':'))
      cut = i;
  }
  std::string file;
  if (cut == std::string_view::npos) {
    dir->clear();
    file = mapPathLiteral(systemPath);
  } else {
    *dir = mapPath(systemPath.substr(0, cut + 1));
    file = mapPathLiteral(systemPath.substr(cut + 1));
  }
  const std::size_t dot = file.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = file.substr(dot);
    // Only these two extensions are dropped; a name such as "Clock.v2" keeps its dot and what
    // follows.
    if (strcasecmp(ext.c_str(), ".dll") == 0 || strcasecmp(ext.c_str(), ".exe") == 0) file.erase(dot);
  }
  *stem = file;
}

}  // namespace

std::string libraryFile(std::string_view systemPath) {
  std::string dir, stem;
  splitName(systemPath, &dir, &stem);
  if (stem.empty()) return std::string();
  std::vector<std::string> dirs;
  if (!dir.empty()) {
    // A library the user added beside the installation's lies in the user's data.
    std::string rel;
    // Pushed first, so the user's copy is preferred to the installed one of the same name.
    if (underInstallation(dir, &rel)) dirs.push_back(userDataPath(rel));
    dirs.push_back(dir);
  } else {
    dirs.push_back(executableDir());
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) dirs.emplace_back(cwd);
  }
  for (const std::string &d : dirs) {
    // executableDir gives an empty string on failure; searched as it is, it would mean the root
    // directory.
    if (d.empty()) continue;
    for (const std::string &name : {"lib" + stem + ".so", stem + ".so"}) {
      std::string hit = findIn(d, name);
      if (!hit.empty()) return hit;
    }
  }
  return std::string();
}

void *loadLibrary(std::string_view systemPath, std::string *error) {
  std::string file = libraryFile(systemPath);
  if (file.empty()) {
    std::string dir, stem;
    splitName(systemPath, &dir, &stem);
    // Only a bare name may go on to the linker. One with a directory asked for that place, so a
    // library of the same name found elsewhere would be the wrong one.
    if (!dir.empty() || stem.empty()) {
      if (error) *error = "no library file for the name";
      return nullptr;
    }
    file = "lib" + stem + ".so";  // left to the dynamic linker's search
  }
  // Resolved now, so that a library with a missing symbol fails here rather
  // than at its first call; kept local, since every plug-in exports the same
  // names; and never unmapped, since objects, callbacks and type records it
  // made may outlive its last handle.
  void *h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!h && error) {
    // dlerror hands out its text once and may return null, hence the single call and the
    // substitute text.
    const char *e = ::dlerror();
    *error = e ? e : "the library did not load";
  }
  return h;
}

bool libraryResource(std::string_view systemPath, std::string_view kind, int number, std::vector<std::uint8_t> *out) {
  std::string file = libraryFile(systemPath);
  if (file.empty() || !out) return false;
  // The name comes from the file found, not from the one asked for, because resource paths are
  // case-sensitive: "clock.dll" that finds libClock.so reads below ":/Clock/". The length tests
  // keep at least one character of the name.
  std::string name = file.substr(file.find_last_of('/') + 1);
  if (name.size() > 6 && name.compare(0, 3, "lib") == 0) name = name.substr(3);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
  QFile resource(QString::fromStdString(":/" + name + "/" + std::string(kind) + "/" + std::to_string(number)));
  if (!resource.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = resource.readAll();
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// "_Init@8" becomes "Init", while "Init@" and "Init@x" keep their tails because no digits alone
// follow the sign. "_@4" becomes empty, which libraryExport refuses.
std::string exportSymbol(std::string_view name) {
  if (!name.empty() && name.front() == '_') name.remove_prefix(1);
  const std::size_t at = name.rfind('@');
  if (at != std::string_view::npos && at + 1 < name.size()) {
    bool digits = true;
    for (std::size_t i = at + 1; i < name.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) digits = false;
    if (digits) name = name.substr(0, at);
  }
  return std::string(name);
}

void *libraryExport(void *library, std::string_view decoratedName) {
  // A null handle must stop here: to dlsym on Linux it means the default search, which could find
  // a symbol in some other library.
  if (!library) return nullptr;
  const std::string sym = exportSymbol(decoratedName);
  if (sym.empty()) return nullptr;
  return ::dlsym(library, sym.c_str());
}

// Because of RTLD_NODELETE, closing gives up the handle but leaves the code mapped, so addresses
// already fetched stay valid.
bool freeLibrary(void *library) { return library && ::dlclose(library) == 0; }

// Works on the text alone and does not ask whether the file exists.
std::string systemLibraryName(std::string_view systemPath) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < systemPath.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(systemPath[i]);
    if (isLeadByte(c) && i + 1 < systemPath.size())
      ++i;
    else if (c == '\\' || (i == 1 && c == ':'))
      cut = i + 1;
  }
  const std::string_view file = systemPath.substr(cut);
  if (file.size() <= 6 || strncasecmp(file.data(), "lib", 3) != 0 ||
      strcasecmp(std::string(file.substr(file.size() - 3)).c_str(), ".so") != 0)
    return std::string(systemPath);
  // "C:\Plug\libClock.so": the file part has 11 characters, the 5 behind "lib" are kept, and the
  // result is "C:\Plug\Clock.dll".
  return std::string(systemPath.substr(0, cut)) + std::string(file.substr(3, file.size() - 6)) + ".dll";
}

}  // namespace pf
