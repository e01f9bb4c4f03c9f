#pragma once
// Kernel-internal parts of the slot broadcast: the visited veks of the
// running chain, the reusable walk buffer, and the slot-break notice.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "kernel/model/ZoVekListWalk.h"

class ZoSimpleVek;
class ZoSimpleModel;
class ZoSlot;
class ZoVekList;
struct ZoSimpleVekImpl;

// One propagation chain: the outermost broadcast opens it and closes it on
// every way out; nested broadcasts share it. A chain started at the top
// marks its veks with its stamp, so that the membership test costs nothing;
// a chain started inside another one (by a model's update) keeps its own set
// and leaves the outer chain's marks alone.
class ZoChainScope {
 public:
  ZoChainScope();
  ~ZoChainScope();
  ZoChainScope(const ZoChainScope &) = delete;
  ZoChainScope &operator=(const ZoChainScope &) = delete;

  // Whether the vek propagated in the running chain.
  static bool visited(ZoSimpleVekImpl *vek);
  static void mark(ZoSimpleVekImpl *vek);
  // Whether a chain is running.
  static bool running();

 private:
  friend class ZoFreshChain;
  bool owner_;
  std::uint32_t stamp_ = 0;
  std::unordered_set<ZoSimpleVekImpl *> *seen_ = nullptr;
};

// Starts a new chain for its life and gives the running one back after it.
class ZoFreshChain {
 public:
  ZoFreshChain();
  ~ZoFreshChain();
  ZoFreshChain(const ZoFreshChain &) = delete;
  ZoFreshChain &operator=(const ZoFreshChain &) = delete;

 private:
  ZoChainScope *saved_;
};

// The veks of a list at one moment, with their own storage.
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

// The veks of a list at one moment, kept in one buffer shared by all the
// walks of a chain: veks connecting, disconnecting or re-entering the list
// meanwhile neither disturb the walk nor leave it on a freed node, and a walk
// costs no allocation once the buffer has grown. A list of one vek needs no
// buffer at all.
extern std::vector<ZoSimpleVek *> zoWalkBuffer;

class ZoVekWalk {
 public:
  explicit ZoVekWalk(const ZoVekList *list) {
    const unsigned n = list ? list->length() : 0;
    if (n <= 1) {
      one_ = n ? ZoVekListWalk::first(list)->vek : nullptr;
      size_ = n;
      return;
    }
    begin_ = zoWalkBuffer.size();
    for (ZoVekNode *node = ZoVekListWalk::first(list); node; node = node->next) zoWalkBuffer.push_back(node->vek);
    size_ = zoWalkBuffer.size() - begin_;
  }
  ~ZoVekWalk() {
    if (size_ > 1) zoWalkBuffer.resize(begin_);
  }
  ZoVekWalk(const ZoVekWalk &) = delete;
  ZoVekWalk &operator=(const ZoVekWalk &) = delete;
  std::size_t size() const { return size_; }
  // The buffer may move while nested walks grow it: read by position.
  ZoSimpleVek *operator[](std::size_t i) const { return size_ == 1 ? one_ : zoWalkBuffer[begin_ + i]; }

 private:
  ZoSimpleVek *one_ = nullptr;
  std::size_t begin_ = 0, size_ = 0;
};

// Shown at a change of a slot whose break flag is set, for each vek with a
// real view that uses the model; nothing in run-time mode.
void show_slot_break(ZoSimpleVek *vek, ZoSimpleModel *model, ZoSlot *slot);
// The text of that notice, shown in an information box; the button press
// being dispatched is cancelled afterwards.
bool slot_break_notice(const char *title, const char *vekName, const char *label, const char *slotName,
                       const char *value);
