#pragma once
// Kernel-internal walks over a vek list: the raw nodes, for read-only walks
// that may nest inside a caller's head/next loop, and ZoVekWalk, the one walk
// to use wherever a callee (a hook, a setter, propagation) can change the list.
#include <cstddef>

#include "kernel/model/ZoVekList.h"

// Recursions over a vek tree stop at this depth: paste keeps trees at 36
// levels, so only a damaged tree reaches it.
constexpr int kZoMaxTreeWalk = 1024;

struct ZoVekListWalk {
  static ZoVekNode *first(const ZoVekList *list) { return list ? list->head_ : nullptr; }
  static ZoVekNode *last(const ZoVekList *list) { return list ? list->tail_ : nullptr; }
};

// The veks of a list at one moment: veks connecting, disconnecting or
// re-entering the list meanwhile neither disturb the walk nor leave it on a
// freed node. Walks nest strictly, so their storage is a stack of blocks
// that never move and are kept for reuse: a walk costs no allocation once
// the stack has grown, and a list of one vek needs none at all.
class ZoVekWalk {
 public:
  explicit ZoVekWalk(const ZoVekList *list) {
    const unsigned n = list ? list->length() : 0;
    size_ = n;
    if (n <= 1) {
      one_ = n ? ZoVekListWalk::first(list)->vek : nullptr;
      data_ = &one_;
      return;
    }
    data_ = take(n);
    ZoSimpleVek **out = data_;
    for (ZoVekNode *node = ZoVekListWalk::first(list); node; node = node->next) *out++ = node->vek;
  }
  ~ZoVekWalk() {
    if (size_ > 1) give_back();
  }
  ZoVekWalk(const ZoVekWalk &) = delete;
  ZoVekWalk &operator=(const ZoVekWalk &) = delete;

  std::size_t size() const { return size_; }
  ZoSimpleVek *operator[](std::size_t i) const { return data_[i]; }
  ZoSimpleVek *const *begin() const { return data_; }
  ZoSimpleVek *const *end() const { return data_ + size_; }

 private:
  ZoSimpleVek **take(unsigned n);
  void give_back();

  ZoSimpleVek *one_ = nullptr;
  ZoSimpleVek **data_;
  unsigned size_;
  // Where the walk's span was taken, to give it back.
  unsigned block_ = 0, used_ = 0, current_ = 0;
};
