#pragma once
// Classes of veks and of data objects. The kernel's own vek classes are
// always known; any other class is found in the name table and served by a
// plug-in library loaded from the vek library path.
#include "platform/base/types.h"

class NxLibrary;
class ZoSimpleVek;

enum ZOCLASSTYPE : int {
  ZO_VEKCLASS = 0,
  ZO_DATACLASS = 1,
};

// The library base name listed in the name table for the class (exact
// match), or null. The result lies in a buffer the next call overwrites.
const char *ZoExternalName(const char *className);
// The class of the first entry whose library matches without regard to
// case, or null. Same buffer rule.
const char *ZoLibraryName(const char *library);

// A new vek of one of the kernel's own classes, or null for any other name.
ZoSimpleVek *ZoNewKernelVek(const char *className);

class ZoClass {
 public:
  // Loads the library from the vek library directories or the
  // installation directory; the class stays without a library when it is
  // found in neither.
  ZoClass(const char *className, const char *library);
  virtual ~ZoClass();
  virtual void *CreateInstance() = 0;
  const char *GetClassNameA();
  NxLibrary *GetLibrary() const { return library_; }

  ZoClass(const ZoClass &) = delete;
  ZoClass &operator=(const ZoClass &) = delete;

 protected:
  // The export named by the format and the class name, called; null when
  // there is no loaded library, no such export or the name does not fit.
  void *callFactory(const char *format);

  NxLibrary *library_ = nullptr;
  char *className_ = nullptr;
};

class ZoVekClass : public ZoClass {
 public:
  // Built-in types: 1 ZoSimpleVek, 2 ZoAnchorVek, 3 ZoSysAnchorVek,
  // 4 ZoInkeyVek, 5 ZoIconVek, 6 ZoDynamicLoadVek; 0 a plug-in class.
  ZoVekClass(const char *className, const char *library, std::int32_t builtin = 0);
  void *CreateInstance() override;
  std::int32_t GetBuiltinType() const { return builtin_; }

 private:
  std::int32_t builtin_;
};

class ZoDataClass : public ZoClass {
 public:
  ZoDataClass(const char *className, const char *library);
  void *CreateInstance() override;
};

class ZoClassManager {
 public:
  ZoClassManager();
  ~ZoClassManager();
  ZoClassManager(const ZoClassManager &) = delete;
  ZoClassManager &operator=(const ZoClassManager &) = delete;

  const char *GetLibraryName(const char *className);
  ZoClass *ClassAt(const char *name, ZOCLASSTYPE type);
  ZoClass *AddNewClass(const char *name, ZOCLASSTYPE type);
  char DeleteClass(const char *name);
  // The classes in the list's order, counted from 0; null beyond.
  int GetClassCount() const { return count_; }
  ZoClass *GetClass(int index) const;

 private:
  struct Node {
    ZoClass *cls;
    Node *next;
  };
  void append(ZoClass *cls);
  ZoClass *find(const char *name) const;

  Node *head_ = nullptr;
  Node *tail_ = nullptr;
  int count_ = 0;
};
