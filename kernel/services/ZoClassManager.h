#pragma once
// Classes of veks and of data objects, found in the name table and loaded
// from plug-in libraries.
//
// Declarations only, of what the values call; the class manager comes with
// its own work.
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
  ZoClass *ClassAt(const char *name, ZOCLASSTYPE type);
};
