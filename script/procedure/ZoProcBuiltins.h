#pragma once
// The builtins every procedure interpreter registers, the argument fetcher
// they share, and the process's list of files that scripts opened.
#include "script/engine/ZoMachine.h"

#include <initializer_list>
#include <utility>

class NxFile;

namespace ZO_SCRIPT_NS {

class Procedure;

// Fetches the arguments of a builtin's block: for each, the type wanted and
// where to store it. 1 on success; 0 for a wanted type it cannot give.
int getArgs(Datum *block, std::initializer_list<std::pair<int, void *>> wanted);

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
