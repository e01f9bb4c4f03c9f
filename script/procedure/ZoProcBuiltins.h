#pragma once
// The builtins every procedure interpreter registers and the list of files
// that an interpreter instance's scripts opened.
#include "script/engine/ZoBuiltins.h"

#include <set>
#include <unordered_map>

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

// Each instance has its own list, closed when the instance ends; the nodes
// are kept in order of opening and found by id in constant time.
class ProcFileList {
 public:
  ProcFileList() = default;
  ~ProcFileList() { clear(); }
  ProcFileList(const ProcFileList &) = delete;
  ProcFileList &operator=(const ProcFileList &) = delete;
  void add(ProcFileNode *node);
  void remove(int id);
  NxFile *getiwfile(int id) const;
  int getmode(int id) const;
  int setid(int id) const;  // 1 when no node has the id
  // The lowest id no node has.
  int freeid() const;
  void clear();

 private:
  ProcFileNode *find(int id) const;
  ProcFileNode *head_ = nullptr;
  ProcFileNode *tail_ = nullptr;
  std::unordered_map<int, ProcFileNode *> byId_;
  std::set<int> freed_;  // ids below next_ that no node has
  int next_ = 1;
};

// Registers the standard builtins as members of the instance.
void registerStandardBuiltins(Procedure *p, Symtab **list);

}  // namespace ZO_SCRIPT_NS
