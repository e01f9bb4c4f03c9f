#pragma once
// An ordered list of veks with an internal cursor. A list never owns the veks
// it holds; a vek may appear more than once.
class ZoSimpleVek;
struct ZoVekNode;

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

  ZoVekNode *head_;
  ZoVekNode *tail_;
  ZoVekNode *cursor_;
  unsigned count_;
  // The direction of the running walk, so that removing the node under the
  // cursor moves the cursor on in that direction.
  bool backward_;
  // The node last reached by position, so that a walk by position is linear.
  mutable ZoVekNode *atNode_ = nullptr;
  mutable unsigned atIndex_ = 0;
};
