#pragma once
// The builtins every procedure interpreter registers and the process's list
// of files that scripts opened.
#include "script/engine/ZoBuiltins.h"

class NxFile;

namespace ZO_SCRIPT_NS {

class Procedure;

struct ProcFileNode {
  ProcFileNode *previous;
  ProcFileNode *next;
  NxFile *file;
  int id;
  int mode;  // 1 read only, 2 write only, 3 read and write
};

class ProcFileList {
 public:
  ~ProcFileList() { clear(); }
  void add(ProcFileNode *node);
  void remove(int id);
  NxFile *getiwfile(int id) const;
  int getmode(int id) const;
  int setid(int id) const;  // 1 when no node has the id
  void clear();

 private:
  ProcFileNode *find(int id) const;
  ProcFileNode *head_ = nullptr;
  ProcFileNode *tail_ = nullptr;
};

ProcFileList &procFiles();

// Registers the standard builtins as members of the instance.
void registerStandardBuiltins(Procedure *p, Symtab **list);

}  // namespace ZO_SCRIPT_NS
