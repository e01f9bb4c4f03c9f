#pragma once
// Classes of veks and of data objects, found in the name table and loaded
// from plug-in libraries.
//
// So far the manager knows no classes: every lookup finds nothing. The name
// table, the plug-in libraries and the built-in classes come with the class
// manager's own work.
enum ZOCLASSTYPE : int {
  ZO_VEKCLASS = 0,
  ZO_DATACLASS = 1,
};

class ZoClass {
 public:
  virtual ~ZoClass();
  virtual void *CreateInstance() = 0;
  const char *GetClassNameA();
};

class ZoClassManager {
 public:
  ZoClassManager();
  ~ZoClassManager();
  ZoClassManager(const ZoClassManager &) = delete;
  ZoClassManager &operator=(const ZoClassManager &) = delete;

  ZoClass *ClassAt(const char *name, ZOCLASSTYPE type);
};
