#pragma once
// Kernel-internal parts of the slot broadcast: the visited veks of the
// running chain, the bound of its depth, and the slot-break notice.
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
// Kernel-internal: hidden, so that the broadcast's calls of it are direct.
class __attribute__((visibility("hidden"))) ZoChainScope {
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
  // Values that keep changing round a loop the loop setting lets through end
  // after this many repeated visits; broadcasts nested this deep, or where
  // the stack runs short before, end too: each with the loop notice instead
  // of running on or exhausting the stack. Sends up a chain do not nest, so
  // a long chain of links is bounded by neither.
  static constexpr int kMaxDepth = 20000;
  // True once the chain has gone beyond the bound: the broadcast does nothing.
  bool cut() const { return cut_; }

 private:
  friend class ZoFreshChain;
  // The loop notice, once the chain is back where it began.
  static void told();

  bool owner_;
  bool cut_;
  std::uint32_t stamp_ = 0;
  std::unordered_set<ZoSimpleVekImpl *> *seen_ = nullptr;
};

// Starts a new chain for its life and gives the running one back after it.
class __attribute__((visibility("hidden"))) ZoFreshChain {
 public:
  ZoFreshChain();
  ~ZoFreshChain();
  ZoFreshChain(const ZoFreshChain &) = delete;
  ZoFreshChain &operator=(const ZoFreshChain &) = delete;

 private:
  ZoChainScope *saved_;
  void *savedUpward_;
};

// Shown at a change of a slot whose break flag is set, for each vek with a
// real view that uses the model; nothing in run-time mode.
void show_slot_break(ZoSimpleVek *vek, ZoSimpleModel *model, ZoSlot *slot);
// The text of that notice, shown in an information box; the button press
// being dispatched is cancelled afterwards.
bool slot_break_notice(const char *title, const char *vekName, const char *label, const char *slotName,
                       const char *value);
