/*
 * Loads a library, finds and calls its exports, and remembers the application handles of the vek
 * classes whose factories were run. ExecFunction ties the parts together: after a factory call it
 * asks the same library for its handle, keeps it in the library object and enters it in the
 * process-wide table. That table is there only between NxCreateAppHandTable and
 * NxDeleteAppHandTable; without it the handle is kept in the library object alone.
 */
#include "wrapper/NxLibrary.h"

#include "platform/library/library.h"
#include "wrapper/NxError.h"
#include "wrapper/NxPath.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counted before the underscore is added, so a decorated name has at most 127 characters.
constexpr std::size_t maxExportName = 126;
const char vekFactorySuffix[] = "_CREATE_VEK@0";

NxAppHandleManager *appHandTable = nullptr;

}  // namespace

struct NxLibrary::Record {
  void *module = nullptr;
  bool loaded = false;
  HINSTANCE appHandle = nullptr;
  char *libraryName = nullptr;
  char *className = nullptr;
};

NxLibrary::NxLibrary(NxPath *path) : d_(new Record) {
  // A failed load leaves a usable but empty object: loaded stays false, lookups return null and
  // the destructor frees no module.
  if (!path) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxLibrary::NxLibrary");
    return;
  }
  if (!path->GetNamestring()) {
    NxReportError(12001, NXERRORLEVEL_3, this, "NxLibrary::NxLibrary");
    return;
  }
  // The names x and x.exe both stand for x.dll.
  NxPath dll(path->GetNamestring());
  // Changes the local copy, so the caller's path keeps its type.
  dll.SetType("dll");
  const char *full = dll.GetNamestring();
  d_->module = full ? pf::loadLibrary(full) : nullptr;
  if (!d_->module) {
    NxReportError(12002, NXERRORLEVEL_3, this, "NxLibrary::NxLibrary");
    return;
  }
  d_->loaded = true;
  d_->libraryName = NxCopyText(full);
}

NxLibrary::~NxLibrary() {
  if (d_->loaded) {
    // Module values below 33 are not taken as real handles; they are reported and not freed.
    if (reinterpret_cast<std::uintptr_t>(d_->module) < 33)
      NxReportError(12003, NXERRORLEVEL_3, this, "NxLibrary::~NxLibrary");
    else
      pf::freeLibrary(d_->module);
  }
  NxDelete(d_->libraryName);
  NxDelete(d_->className);
  delete d_;
}

NxObject *NxLibrary::Copy() { return NxObject::Copy(); }

void *NxLibrary::GetFunctionAddress(const char *name) {
  if (!name || !d_->loaded || std::strlen(name) > maxExportName) return nullptr;
  const std::string decorated = std::string("_") + name;
  return pf::libraryExport(d_->module, decorated);
}

void *NxLibrary::ExecFunction(const char *name) {
  using Function = void *(*)();
  void *address = GetFunctionAddress(name);
  // Null can mean a missing export or a function that itself returned null.
  if (!address) return nullptr;
  void *result = reinterpret_cast<Function>(address)();

  const std::string decorated = std::string("_") + name;
  const std::size_t suffix = sizeof vekFactorySuffix - 1;
  if (decorated.size() > suffix && decorated.compare(decorated.size() - suffix, suffix, vekFactorySuffix) == 0) {
    // Cuts off the leading underscore and the 13-character suffix: "_Foo_CREATE_VEK@0" has 17
    // characters, so 3 are taken from position 1, giving "Foo".
    const std::string cls = decorated.substr(1, decorated.size() - suffix - 1);
    using HandleFunction = HINSTANCE (*)();
    // The name goes in without its underscore, since GetFunctionAddress adds it. A library without
    // this export keeps the handle and class recorded earlier.
    void *h = GetFunctionAddress((cls + "_GET_APPLICATION_HANDLE@0").c_str());
    if (h) {
      d_->appHandle = reinterpret_cast<HandleFunction>(h)();
      // A second factory call replaces the class name, so the old copy is freed first.
      NxDelete(d_->className);
      d_->className = NxCopyText(cls.c_str());
      if (appHandTable) appHandTable->Register(d_->className, d_->libraryName, d_->appHandle);
    }
  }
  return result;
}

HINSTANCE NxLibrary::GetApplicationHandleValue() const { return d_->appHandle; }
const char *NxLibrary::GetLibraryName() const { return d_->libraryName; }
const char *NxLibrary::GetClassNameA() const { return d_->className; }

NxAppHandle::NxAppHandle(const char *className, HINSTANCE handle)
    : className_(NxCopyText(className)), libraryName_(NxCopyText("")), handle_(handle) {}

NxAppHandle::~NxAppHandle() {
  NxDelete(className_);
  NxDelete(libraryName_);
}

struct NxAppHandleManager::Record {
  std::vector<NxAppHandle *> entries;
};

NxAppHandleManager::NxAppHandleManager() : d_(new Record) {}

NxAppHandleManager::~NxAppHandleManager() {
  for (NxAppHandle *e : d_->entries) delete e;
  delete d_;
}

void NxAppHandleManager::Register(const char *className, const char *libraryName, HINSTANCE handle) {
  // The first registration of a class wins. As null handles are refused, a null from Find surely
  // means that the class is not in the table.
  if (!className || !*className || !libraryName || !*libraryName || !handle || Find(className)) return;
  d_->entries.push_back(new NxAppHandle(className, handle));
}

HINSTANCE NxAppHandleManager::Find(const char *className) const {
  if (!className) return nullptr;
  for (NxAppHandle *e : d_->entries)
    if (e->GetClassNameA() && std::strcmp(e->GetClassNameA(), className) == 0) return e->GetAppHandle();
  return nullptr;
}

int NxAppHandleManager::GetCount() const { return static_cast<int>(d_->entries.size()); }

// The entry still belongs to the manager, which deletes it in its destructor; callers must not
// delete it.
NxAppHandle *NxAppHandleManager::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? d_->entries[static_cast<std::size_t>(index)] : nullptr;
}

HINSTANCE NxGetApplicationHandle(NxLibrary *library) { return library ? library->GetApplicationHandleValue() : nullptr; }

HINSTANCE NxGetApplicationHandle(const char *className) {
  return className && appHandTable ? appHandTable->Find(className) : nullptr;
}

NxAppHandleManager *GetAppHandTable() { return appHandTable; }

void NxCreateAppHandTable() {
  if (!appHandTable) appHandTable = new NxAppHandleManager;
}

void NxDeleteAppHandTable() {
  delete appHandTable;
  // Makes later lookups return null and lets NxCreateAppHandTable build a new table.
  appHandTable = nullptr;
}
