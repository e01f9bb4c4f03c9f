#pragma once
// An ordered list of veks with an internal cursor. A list never owns the veks
// it holds; a vek may appear more than once.
class ZoSimpleVek;

struct ZoVekNode {
  ZoSimpleVek *vek;
  ZoVekNode *next;
  ZoVekNode *previous;
};

class ZoVekList {
 public:
  ZoVekList();
  ~ZoVekList();
  ZoVekList(const ZoVekList &) = delete;
  ZoVekList &operator=(const ZoVekList &) = delete;

  unsigned length() const { return count_; }
  char append(ZoSimpleVek *vek);
  char cons(ZoSimpleVek *vek);
  char insert(ZoSimpleVek *newVek, ZoSimpleVek *after);
  char remove(ZoSimpleVek *vek);
  ZoSimpleVek *head();
  ZoSimpleVek *tail();
  ZoSimpleVek *next();
  ZoSimpleVek *before();
  ZoSimpleVek *at(int index) const;
  int index(ZoSimpleVek *vek) const;
  char clear();

 private:
  friend struct ZoVekListWalk;
  ZoVekNode *find(ZoSimpleVek *vek) const;
  ZoVekNode *make(ZoSimpleVek *vek, ZoVekNode *next, ZoVekNode *previous);
  void drop(ZoVekNode *node);

  // What a walk reads comes first, with the room for one node: most lists
  // (a slot's connected veks, a model's dependents) hold one vek, which then
  // costs no allocation and is reached without leaving the list.
  ZoVekNode *head_;
  unsigned count_;
  // The direction of the running walk, so that removing the node under the
  // cursor moves the cursor on in that direction.
  bool backward_;
  bool ownInUse_ = false;
  ZoVekNode own_;
  ZoVekNode *tail_;
  ZoVekNode *cursor_;
  // The node last reached by position, so that a walk by position is linear.
  mutable ZoVekNode *atNode_ = nullptr;
  mutable unsigned atIndex_ = 0;
};
