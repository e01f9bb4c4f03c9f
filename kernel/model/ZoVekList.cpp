#include "kernel/model/ZoVekList.h"

#include "kernel/model/ZoVekListWalk.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include <sanitizer/asan_interface.h>

ZoVekList::ZoVekList()
    : head_(nullptr), count_(0), backward_(false), own_{nullptr, nullptr, nullptr}, tail_(nullptr), cursor_(nullptr) {}

ZoVekList::~ZoVekList() { clear(); }

namespace {

// The nodes beyond a list's own come from blocks of nodes, so that the nodes
// of a list filled one after another lie side by side however much else was
// allocated meanwhile: a walk of a slot's connected veks then reads a few
// cache lines instead of one scattered line per vek. Each thread has its
// pool; the pools and their blocks stay for the life of the process, listed
// from one place.
struct NodePool {
  static constexpr std::size_t kBlock = 256;
  ZoVekNode *free = nullptr;
  ZoVekNode *next = nullptr, *end = nullptr;
  std::vector<std::unique_ptr<ZoVekNode[]>> blocks;
  NodePool *older;

  ZoVekNode *take() {
    ZoVekNode *n = free;
    if (n) {
      ASAN_UNPOISON_MEMORY_REGION(n, sizeof *n);
      free = n->next;
      return n;
    }
    if (next == end) {
      blocks.push_back(std::make_unique<ZoVekNode[]>(kBlock));
      next = blocks.back().get();
      end = next + kBlock;
    }
    return next++;
  }
  void give(ZoVekNode *n) {
    n->next = free;
    free = n;
    // A freed node is caught when touched, as a freed allocation would be.
    ASAN_POISON_MEMORY_REGION(n, sizeof *n);
  }
};

std::atomic<NodePool *> pools{nullptr};
thread_local NodePool *threadPool = nullptr;

NodePool &pool() {
  if (NodePool *p = threadPool) return *p;
  auto *p = new NodePool;
  p->older = pools.load();
  while (!pools.compare_exchange_weak(p->older, p)) {
  }
  return *(threadPool = p);
}

}  // namespace

ZoVekNode *ZoVekList::make(ZoSimpleVek *vek, ZoVekNode *next, ZoVekNode *previous) {
  if (!ownInUse_) {
    ownInUse_ = true;
    own_ = ZoVekNode{vek, next, previous};
    return &own_;
  }
  ZoVekNode *node = pool().take();
  *node = ZoVekNode{vek, next, previous};
  return node;
}

void ZoVekList::drop(ZoVekNode *node) {
  if (node == &own_) ownInUse_ = false;
  else pool().give(node);
}

char ZoVekList::append(ZoSimpleVek *vek) {
  if (!vek) return 0;
  ZoVekNode *node = make(vek, nullptr, tail_);
  if (tail_) tail_->next = node;
  else head_ = node;
  tail_ = node;
  ++count_;
  return 1;
}

char ZoVekList::cons(ZoSimpleVek *vek) {
  if (!vek) return 0;
  ZoVekNode *node = make(vek, head_, nullptr);
  atNode_ = nullptr;
  if (head_) head_->previous = node;
  else tail_ = node;
  head_ = node;
  ++count_;
  return 1;
}

char ZoVekList::insert(ZoSimpleVek *newVek, ZoSimpleVek *after) {
  if (!newVek) return 0;
  ZoVekNode *at = find(after);
  if (!at || at == tail_) return append(newVek);
  ZoVekNode *node = make(newVek, at->next, at);
  atNode_ = nullptr;
  at->next->previous = node;
  at->next = node;
  ++count_;
  return 1;
}

ZoVekNode *ZoVekList::find(ZoSimpleVek *vek) const {
  if (!vek) return nullptr;
  for (ZoVekNode *n = head_; n; n = n->next)
    if (n->vek == vek) return n;
  return nullptr;
}

char ZoVekList::remove(ZoSimpleVek *vek) {
  ZoVekNode *node = find(vek);
  if (!node) return 0;
  if (cursor_ == node) cursor_ = backward_ ? node->previous : node->next;
  atNode_ = nullptr;
  if (node->previous) node->previous->next = node->next;
  else head_ = node->next;
  if (node->next) node->next->previous = node->previous;
  else tail_ = node->previous;
  drop(node);
  if (--count_ == 0) head_ = tail_ = cursor_ = nullptr;
  return 1;
}

ZoSimpleVek *ZoVekList::head() {
  cursor_ = head_;
  backward_ = false;
  return head_ ? head_->vek : nullptr;
}

ZoSimpleVek *ZoVekList::tail() {
  cursor_ = tail_;
  backward_ = true;
  return tail_ ? tail_->vek : nullptr;
}

ZoSimpleVek *ZoVekList::next() {
  backward_ = false;
  if (!cursor_) return nullptr;
  ZoSimpleVek *v = cursor_->vek;
  cursor_ = cursor_->next;
  return v;
}

ZoSimpleVek *ZoVekList::before() {
  backward_ = true;
  if (!cursor_) return nullptr;
  ZoSimpleVek *v = cursor_->vek;
  cursor_ = cursor_->previous;
  return v;
}

ZoSimpleVek *ZoVekList::at(int index) const {
  if (index < 0) return head_ ? head_->vek : nullptr;
  const unsigned want = static_cast<unsigned>(index);
  if (want >= count_) return nullptr;
  // From the nearest of the head, the tail and the node reached last.
  ZoVekNode *n = head_;
  unsigned i = 0;
  if (count_ - 1 - want < want) {
    n = tail_;
    i = count_ - 1;
  }
  if (atNode_) {
    const unsigned fromLast = atIndex_ > want ? atIndex_ - want : want - atIndex_;
    if (fromLast < (i > want ? i - want : want - i)) {
      n = atNode_;
      i = atIndex_;
    }
  }
  for (; i < want; ++i) n = n->next;
  for (; i > want; --i) n = n->previous;
  atNode_ = n;
  atIndex_ = want;
  return n->vek;
}

int ZoVekList::index(ZoSimpleVek *vek) const {
  int i = 0;
  for (ZoVekNode *n = head_; n; n = n->next, ++i)
    if (n->vek == vek) return i;
  return -1;
}

char ZoVekList::clear() {
  if (!head_) return 0;
  for (ZoVekNode *n = head_; n;) {
    ZoVekNode *next = n->next;
    drop(n);
    n = next;
  }
  head_ = tail_ = cursor_ = atNode_ = nullptr;
  count_ = 0;
  return 1;
}

// The storage of the walks.

namespace {
struct WalkBlock {
  std::unique_ptr<ZoSimpleVek *[]> data;
  unsigned capacity = 0, used = 0;
};
std::vector<WalkBlock> walkBlocks;
unsigned walkCurrent = 0;
constexpr unsigned kWalkBlock = 1024;
}  // namespace

ZoSimpleVek **ZoVekWalk::take(unsigned n) {
  current_ = walkCurrent;
  if (walkBlocks.empty()) walkBlocks.emplace_back();
  unsigned b = walkCurrent;
  if (walkBlocks[b].used + n > walkBlocks[b].capacity) {
    // The blocks above the current one are free: the next one is reused, or
    // made large enough.
    if (walkBlocks[b].used > 0) ++b;
    if (b == walkBlocks.size()) walkBlocks.emplace_back();
    WalkBlock &block = walkBlocks[b];
    if (block.capacity < n) {
      block.capacity = n > kWalkBlock ? n : kWalkBlock;
      block.data.reset(new ZoSimpleVek *[block.capacity]);
    }
    block.used = 0;
  }
  WalkBlock &block = walkBlocks[b];
  block_ = b;
  used_ = block.used;
  block.used += n;
  walkCurrent = b;
  return block.data.get() + used_;
}

void ZoVekWalk::give_back() {
  walkBlocks[block_].used = used_;
  walkCurrent = current_;
}
