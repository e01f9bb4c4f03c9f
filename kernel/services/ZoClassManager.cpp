/*
 * Keeps the list of known classes and creates veks and data objects by class name. The list starts
 * with the kernel's own vek classes; ClassAt first looks there and otherwise lets AddNewClass find
 * the class in the name table, whose entry gives the base name of a plug-in library. The new class
 * object looks for that library in the configured directories, loads it and stays in the list, so
 * later lookups find it without the table. CreateInstance then either builds a kernel vek directly
 * or calls an export named after the class. The manager owns the class objects, and each class
 * object owns its library.
 */
#include "kernel/services/ZoClassManager.h"

#include "desktop/VekDictionary.h"
#include "kernel/model/ZoAnchorVek.h"
#include "kernel/model/ZoDynamicLoadVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoString.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "wrapper/NxLibrary.h"
#include "wrapper/NxPath.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <strings.h>

namespace {

// The longest name in characters; the buffers below add one byte for the terminator.
constexpr std::size_t kNameLimit = 511;
constexpr std::size_t kExportLimit = 100;

// ZoExternalName writes only this buffer and ZoLibraryName only the next, so a result of one
// survives a call of the other.
char externalBuffer[kNameLimit + 1];
char libraryBuffer[kNameLimit + 1];

ZoEnvironment *environment() { return GetCommon() ? GetCommon()->GetEnv() : nullptr; }

struct Entry {
  std::string className;
  std::string library;
};

// Calls match for each entry of the name table until it answers true.
template <typename Match>
bool walkNameTable(Match match) {
  ZoEnvironment *env = environment();
  const char *dir = env ? env->GetZODIR() : nullptr;
  if (!dir) return false;
  std::vector<std::pair<std::string, std::string>> entries;
  // The file name is joined on as it stands, so GetZODIR has to end with a separator. The table is
  // read anew on each walk.
  if (!ReadNameTableLibraries(std::string(dir) + "nametab.lst", &entries)) return false;
  Entry entry;
  for (auto &[className, library] : entries) {
    // Overlong entries are skipped rather than cut, so the copies into the fixed buffers are never
    // truncated.
    if (className.size() > kNameLimit || library.size() >= kNameLimit) continue;
    entry.className = std::move(className);
    entry.library = std::move(library);
    if (match(entry)) return true;
  }
  return false;
}

// The library file for the base name in one directory, as a full system
// path; empty when that directory does not hold it.
std::string libraryIn(const char *directory, const char *library) {
  if (!directory || !*directory) return {};
  std::string dir = directory;
  // Only absolute directories: a relative one would be read against the
  // current directory, which a composition's folder may be.
  const bool absolute = dir[0] == '\\' || dir[0] == '/' || (dir.size() >= 3 && dir[1] == ':');
  if (!absolute) return {};
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  const std::string name = dir + library + ".dll";
  // libraryFile serves only as the test for existence; the caller gets the composed name, such as
  // C:\veks\abc.dll for the directory C:\veks and the base name abc.
  return pf::libraryFile(name).empty() ? std::string() : name;
}

// Plug-in code comes only from the configured vek library directories and
// the installation directory, never from a bare name the loader would look
// up beside the program or in the current directory.
// A base name only: a separator, a drive or a parent step in it would reach
// outside those directories.
bool plainBaseName(const char *library) {
  if (!*library || std::strchr(library, '\\') || std::strchr(library, '/') || std::strchr(library, ':')) return false;
  return std::strcmp(library, "..") != 0 && std::strcmp(library, ".") != 0;
}

// The configured directories are searched in their order up to the null that ends the array, then
// the installation directory; the first hit wins.
std::string resolveLibrary(const char *library) {
  ZoEnvironment *env = environment();
  if (!env || !plainBaseName(library)) return {};
  NxPath **dirs = env->GetZOVEKLIBPATH();
  if (!dirs) return {};
  for (NxPath **d = dirs; *d; ++d) {
    std::string hit = libraryIn((*d)->GetNamestring(), library);
    if (!hit.empty()) return hit;
  }
  return libraryIn(env->GetZODIR(), library);
}

}  // namespace

const char *ZoExternalName(const char *className) {
  if (!className || std::strlen(className) > kNameLimit) return nullptr;
  const bool found = walkNameTable([&](const Entry &e) {
    if (e.className != className) return false;
    std::snprintf(externalBuffer, sizeof externalBuffer, "%s", e.library.c_str());
    return true;
  });
  return found ? externalBuffer : nullptr;
}

const char *ZoLibraryName(const char *library) {
  if (!library || std::strlen(library) > kNameLimit) return nullptr;
  const bool found = walkNameTable([&](const Entry &e) {
    if (::strcasecmp(e.library.c_str(), library) != 0) return false;
    std::snprintf(libraryBuffer, sizeof libraryBuffer, "%s", e.className.c_str());
    return true;
  });
  return found ? libraryBuffer : nullptr;
}

// The name is released by the destructor. The kernel's own classes pass a null library and end
// here without any search.
ZoClass::ZoClass(const char *className, const char *library) : className_(NewString(className)) {
  if (!library || !*library) return;
  const std::string file = resolveLibrary(library);
  if (file.empty()) return;
  NxPath path(file.c_str());
  library_ = new NxLibrary(&path);
}

ZoClass::~ZoClass() {
  delete library_;
  FreeString(&className_);
}

const char *ZoClass::GetClassNameA() { return className_; }

// The result must fit with its terminator: "_CREATE_VEK@0" adds 13 characters, so a class name of
// up to 86 fits in the 100 bytes. A longer one is refused, since a cut name could match another
// export.
void *ZoClass::callFactory(const char *format) {
  if (!library_ || !className_) return nullptr;
  char name[kExportLimit];
  const int n = std::snprintf(name, sizeof name, format, className_);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof name) return nullptr;
  return library_->ExecFunction(name);
}

ZoVekClass::ZoVekClass(const char *className, const char *library, std::int32_t builtin)
    : ZoClass(className, library), builtin_(builtin) {}

namespace {
// The kernel's own classes in the order the manager lists them.
const struct {
  const char *name;
  std::int32_t type;
} kKernelClasses[] = {{"ZoAnchorVek", 2}, {"ZoSimpleVek", 1},       {"ZoSysAnchorVek", 3},
                      {"ZoInkeyVek", 4},  {"ZoIconVek", 5},         {"ZoDynamicLoadVek", 6}};

// Types follow the numbers of ZoVekClass, not the table's positions: ZoAnchorVek is listed first
// but has type 2. The caller owns the new vek.
ZoSimpleVek *newBuiltin(std::int32_t type) {
  switch (type) {
    case 1: return new ZoSimpleVek;
    case 2: return new ZoAnchorVek;
    case 3: return new ZoSysAnchorVek;
    case 4: return new ZoInkeyVek;
    case 5: return new ZoIconVek;
    case 6: return new ZoDynamicLoadVek;
    default: return nullptr;
  }
}
}  // namespace

ZoSimpleVek *ZoNewKernelVek(const char *className) {
  for (const auto &k : kKernelClasses)
    if (className && !std::strcmp(className, k.name)) return newBuiltin(k.type);
  return nullptr;
}

// A nonzero type never touches a library. The suffix @0 is the stdcall decoration for a function
// without arguments.
void *ZoVekClass::CreateInstance() {
  if (builtin_) return newBuiltin(builtin_);
  return callFactory("%s_CREATE_VEK@0");
}

ZoDataClass::ZoDataClass(const char *className, const char *library) : ZoClass(className, library) {}

void *ZoDataClass::CreateInstance() { return callFactory("%s_CREATE_DATA@0"); }

ZoClassManager::ZoClassManager() {
  for (const auto &k : kKernelClasses) append(new ZoVekClass(k.name, nullptr, k.type));
}

ZoClassManager::~ZoClassManager() {
  while (head_) {
    Node *next = head_->next;
    delete head_->cls;
    delete head_;
    head_ = next;
  }
  tail_ = nullptr;
  count_ = 0;
}

// Takes ownership of the class and does not look for duplicates; AddNewClass does that before
// calling.
void ZoClassManager::append(ZoClass *cls) {
  Node *node = new Node{cls, nullptr};
  if (tail_)
    tail_->next = node;
  else
    head_ = node;
  tail_ = node;
  ++count_;
}

ZoClass *ZoClassManager::find(const char *name) const {
  if (!name) return nullptr;
  for (Node *n = head_; n; n = n->next) {
    const char *own = n->cls->GetClassNameA();
    if (own && std::strcmp(own, name) == 0) return n->cls;
  }
  return nullptr;
}

// A negative index skips the loop and fails the test for 0, so it gives null just as one past the
// end does.
ZoClass *ZoClassManager::GetClass(int index) const {
  Node *n = head_;
  for (; n && index > 0; --index) n = n->next;
  return index == 0 && n ? n->cls : nullptr;
}

const char *ZoClassManager::GetLibraryName(const char *className) { return ZoExternalName(className); }

// A known class is returned whatever its type; the type matters only when a class has to be added.
ZoClass *ZoClassManager::ClassAt(const char *name, ZOCLASSTYPE type) {
  if (ZoClass *known = find(name)) return known;
  return AddNewClass(name, type);
}

ZoClass *ZoClassManager::AddNewClass(const char *name, ZOCLASSTYPE type) {
  if (type != ZO_VEKCLASS && type != ZO_DATACLASS) return nullptr;
  // The table is asked before the list, so a class missing from the table gives null here even if
  // it is already known.
  const char *listed = GetLibraryName(name);
  if (!listed) return nullptr;
  if (ZoClass *known = find(name)) return known;
  // An own copy, because the name lies in the shared buffer of ZoExternalName.
  const std::string library = listed;
  ZoClass *cls = type == ZO_VEKCLASS ? static_cast<ZoClass *>(new ZoVekClass(name, library.c_str()))
                                     : new ZoDataClass(name, library.c_str());
  // The class is kept even when its library was not found; its CreateInstance then returns null.
  append(cls);
  return cls;
}

// Removes and destroys the class with its library, the kernel's own classes included; pointers
// from ClassAt or GetClass to it become invalid.
char ZoClassManager::DeleteClass(const char *name) {
  if (!name) return 0;
  Node *previous = nullptr;
  for (Node *n = head_; n; previous = n, n = n->next) {
    const char *own = n->cls->GetClassNameA();
    if (!own || std::strcmp(own, name) != 0) continue;
    if (previous)
      previous->next = n->next;
    else
      head_ = n->next;
    // Removing the last node moves the tail back, to null for an emptied list; otherwise append
    // would write through a freed node.
    if (tail_ == n) tail_ = previous;
    --count_;
    delete n->cls;
    delete n;
    return 1;
  }
  return 0;
}
