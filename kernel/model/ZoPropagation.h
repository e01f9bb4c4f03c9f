#pragma once
// Kernel-internal helpers of the slot broadcast.
#include <cstdint>
#include <vector>

#include "kernel/model/ZoVekListWalk.h"

// The veks of a list at one moment: a broadcast walks this copy, so that veks
// connecting, disconnecting or re-entering the same list meanwhile neither
// disturb the walk nor leave it on a freed node. Small lists need no heap.
class ZoVekSnapshot {
 public:
  explicit ZoVekSnapshot(const ZoVekList *list) {
    const unsigned n = list ? list->length() : 0;
    data_ = n <= kInline ? inline_ : (more_.resize(n), more_.data());
    for (ZoVekNode *node = ZoVekListWalk::first(list); node; node = node->next) data_[size_++] = node->vek;
  }
  ZoVekSnapshot(const ZoVekSnapshot &) = delete;
  ZoVekSnapshot &operator=(const ZoVekSnapshot &) = delete;
  ZoSimpleVek *const *begin() const { return data_; }
  ZoSimpleVek *const *end() const { return data_ + size_; }

 private:
  static constexpr unsigned kInline = 16;
  ZoSimpleVek *inline_[kInline];
  std::vector<ZoSimpleVek *> more_;
  ZoSimpleVek **data_;
  unsigned size_ = 0;
};

// One propagation chain: the outermost broadcast opens it and closes it on
// every way out; nested broadcasts share it. Each vek carries the stamp of the
// chain it last propagated in, which stands for the visited list.
class ZoChainScope {
 public:
  ZoChainScope();
  ~ZoChainScope();
  ZoChainScope(const ZoChainScope &) = delete;
  ZoChainScope &operator=(const ZoChainScope &) = delete;
  // The running chain; a chain discarded by a nested update is replaced.
  std::uint32_t stamp();

 private:
  bool owner_;
};

// Drops the running chain, so that the next broadcast starts a new one.
void zoDiscardChain();
