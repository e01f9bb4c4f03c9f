#pragma once
// A doubly linked list of views with a cursor. It never owns the views.
#include "wrapper/NxObject.h"

class NxView;

class NxViewList : public NxObject {
 public:
  NxViewList();
  NxViewList(const NxViewList &other);
  NxViewList &operator=(const NxViewList &) = delete;
  ~NxViewList() override;
  NxObject *Copy() override;

  char Append(NxView *view);  // at the tail
  char Cons(NxView *view);    // at the head
  char RemoveView(NxView *view);
  NxView *ViewAt(unsigned index) const;
  int IndexOf(NxView *view) const;
  unsigned Length() const { return count_; }
  // The count tested as a boolean: true while the list holds a view. Callers
  // throughout the system read it this way.
  char IsEmpty() const { return count_ != 0; }
  void SetTop();
  void SetEnd();
  NxView *NextView();
  NxView *BeforeView();
  void Clear();

 private:
  struct Node {
    NxView *view;
    Node *next;
    Node *previous;
  };
  void add_before(NxView *view, NxView *before);
  Node *nodeOf(NxView *view) const;

  void forget() const { at_ = nullptr; }

  Node *head_ = nullptr;
  Node *tail_ = nullptr;
  Node *cursor_ = nullptr;
  unsigned count_ = 0;
  // The node ViewAt answered last and its index, so that a walk by index
  // costs one step per view and not a walk from the head for each.
  mutable Node *at_ = nullptr;
  mutable unsigned atIndex_ = 0;
};
