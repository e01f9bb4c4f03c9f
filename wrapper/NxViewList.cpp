/*
 * Keeps an ordered, doubly linked list of view pointers, with the views themselves neither copied
 * nor deleted here. Two positions live beside the links: a cursor that SetTop or SetEnd must place
 * before a walk with NextView or BeforeView, and the node ViewAt last answered with, which speeds
 * up indexed access. Changes to the links end in forget(), since that remembered node and index
 * may no longer match.
 */
#include "wrapper/NxViewList.h"
#include "wrapper/NxError.h"

NxViewList::NxViewList() = default;

NxViewList::NxViewList(const NxViewList &other) : NxObject() {
  for (Node *n = other.head_; n; n = n->next) add_before(n->view, nullptr);
}

NxViewList::~NxViewList() { Clear(); }

NxObject *NxViewList::Copy() { return new NxViewList(*this); }

NxViewList::Node *NxViewList::nodeOf(NxView *view) const {
  for (Node *n = head_; n; n = n->next)
    if (n->view == view) return n;
  return nullptr;
}

// A null before, or one that is not in the list, makes the view the new tail.
void NxViewList::add_before(NxView *view, NxView *before) {
  Node *at = before ? nodeOf(before) : nullptr;
  Node *n = new Node{view, at, at ? at->previous : tail_};
  if (n->previous)
    n->previous->next = n;
  else
    head_ = n;
  if (at)
    at->previous = n;
  else
    tail_ = n;
  ++count_;
  forget();
}

char NxViewList::Append(NxView *view) {
  if (!view) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxViewList::Append");
    return 0;
  }
  add_before(view, nullptr);
  return 1;
}

char NxViewList::Cons(NxView *view) {
  if (!view) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxViewList::Cons");
    return 0;
  }
  Node *n = new Node{view, head_, nullptr};
  if (head_)
    head_->previous = n;
  else
    tail_ = n;
  head_ = n;
  ++count_;
  forget();
  return 1;
}

// A view that is not listed counts as success; of duplicates, just the one nearest the head goes.
char NxViewList::RemoveView(NxView *view) {
  if (!view) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxViewList::RemoveView");
    return 0;
  }
  Node *n = nodeOf(view);
  if (!n) return 1;
  // A cursor on the removed node moves on, so a walk may remove as it goes.
  if (cursor_ == n) cursor_ = n->next;
  (n->previous ? n->previous->next : head_) = n->next;
  (n->next ? n->next->previous : tail_) = n->previous;
  delete n;
  forget();
  if (--count_ == 0) cursor_ = nullptr;
  return 1;
}

NxView *NxViewList::ViewAt(unsigned index) const {
  if (index >= count_) return nullptr;
  // Start from whichever of the head, the tail and the last answer is nearest.
  Node *n = head_;
  unsigned i = 0;
  if (at_ && (index >= atIndex_ ? index - atIndex_ : atIndex_ - index) < index) {
    n = at_;
    i = atIndex_;
  }
  // With 100 views and the last answer at 50, index 52 takes two steps from there, while index 98
  // takes one step back from the tail.
  if (count_ - 1 - index < (index >= i ? index - i : i - index)) {
    n = tail_;
    i = count_ - 1;
  }
  for (; i < index; ++i) n = n->next;
  for (; i > index; --i) n = n->previous;
  at_ = n;
  atIndex_ = index;
  return n->view;
}

int NxViewList::IndexOf(NxView *view) const {
  int i = 0;
  for (Node *n = head_; n; n = n->next, ++i)
    if (n->view == view) return i;
  return -1;
}

void NxViewList::SetTop() { cursor_ = head_; }
void NxViewList::SetEnd() { cursor_ = tail_; }

// The cursor steps past the view before it is returned, so the caller may remove that view and
// walk on.
NxView *NxViewList::NextView() {
  if (!cursor_) return nullptr;
  NxView *v = cursor_->view;
  cursor_ = cursor_->next;
  return v;
}

NxView *NxViewList::BeforeView() {
  if (!cursor_) return nullptr;
  NxView *v = cursor_->view;
  cursor_ = cursor_->previous;
  return v;
}

void NxViewList::Clear() {
  for (Node *n = head_; n;) {
    Node *next = n->next;
    delete n;
    n = next;
  }
  head_ = tail_ = cursor_ = nullptr;
  count_ = 0;
  forget();
}
