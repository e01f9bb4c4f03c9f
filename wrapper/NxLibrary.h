#pragma once
// Dynamic libraries loaded by path, their exports found by decorated name,
// and the process's table of application handles of vek plug-ins.
#include "wrapper/NxObject.h"

class NxPath;

class NxLibrary : public NxObject {
 public:
  // Loads the library the path names, with its type replaced by dll.
  // Errors: 1 no path, 12001 no name, 12002 not loaded ("NxLibrary::NxLibrary").
  explicit NxLibrary(NxPath *path = nullptr);
  ~NxLibrary() override;
  NxObject *Copy() override;

  // The address of the export "_" + name; null when there is none.
  void *GetFunctionAddress(const char *name);
  // Calls the export "_" + name without arguments and returns its result;
  // after a vek factory ("<Class>_CREATE_VEK@0") also records the plug-in's
  // application handle.
  void *ExecFunction(const char *name);

  HINSTANCE GetApplicationHandleValue() const;
  const char *GetLibraryName() const;
  const char *GetClassNameA() const;

 private:
  NxLibrary(const NxLibrary &) = delete;
  NxLibrary &operator=(const NxLibrary &) = delete;
  struct Record;
  Record *d_;
};

// One entry of the application-handle table.
class NxAppHandle : public NxObject {
 public:
  NxAppHandle(const char *className, HINSTANCE handle);
  ~NxAppHandle() override;
  const char *GetClassNameA() const { return className_; }
  const char *GetLibraryName() const { return libraryName_; }  // always empty
  HINSTANCE GetAppHandle() const { return handle_; }

 private:
  NxAppHandle(const NxAppHandle &) = delete;
  NxAppHandle &operator=(const NxAppHandle &) = delete;
  char *className_;
  char *libraryName_;
  HINSTANCE handle_;
};

// The application handles of the vek classes made so far, in order of
// registration; a class occurs once.
class NxAppHandleManager : public NxObject {
 public:
  NxAppHandleManager();
  ~NxAppHandleManager() override;
  // Nothing happens when the class is registered already, a name is
  // missing or the handle is null.
  void Register(const char *className, const char *libraryName, HINSTANCE handle);
  // Exact, case-sensitive match; null when not registered.
  HINSTANCE Find(const char *className) const;
  int GetCount() const;
  NxAppHandle *GetAt(int index) const;

 private:
  NxAppHandleManager(const NxAppHandleManager &) = delete;
  NxAppHandleManager &operator=(const NxAppHandleManager &) = delete;
  struct Record;
  Record *d_;
};

// The application handle recorded in the library object; null for null.
HINSTANCE NxGetApplicationHandle(NxLibrary *library);
// The handle registered for the class; null when the name is null, the
// table does not exist or the class is not registered.
HINSTANCE NxGetApplicationHandle(const char *className);
// The table, or null outside NxMainInit and NxMainEnd.
NxAppHandleManager *GetAppHandTable();
// Made by NxMainInit (when none exists) and deleted by NxMainEnd.
void NxCreateAppHandTable();
void NxDeleteAppHandTable();
