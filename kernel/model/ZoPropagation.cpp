// The slot broadcast: a change of a slot updates the children connected to
// it and makes the veks whose output it is send it on, with the visited veks
// of the chain stopping loops.
#include "kernel/model/ZoPropagation.h"
#include "kernel/model/ZoBroadcastStep.h"

#include <cstdio>
#include <pthread.h>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleModelImpl.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxSystem.h"

namespace {

ZoChainScope *runningChain = nullptr;
// Fresh chains started by a model's update that have not ended yet.
int freshDepth = 0;
std::uint32_t lastStamp = 0;
// Broadcasts running one inside the other, across fresh chains too.
int broadcastDepth = 0;
// A chain that went too deep stops everywhere, not only at its deepest
// point, so that a branching loop cannot run on below the bound.
bool chainCut = false;
// Veks of the running chain that propagated again, let through by their
// loop handler: a loop that never settles ends at the bound with the notice
// even where it nests no deeper.
int revisits = 0;

// Sends up a chain run one after the other instead of one inside the other.
// A send made by the broadcast that the set of another send began (one
// broadcast deeper) is left to that send's frame, which makes it once the
// set has returned: a value climbing a chain of veks then costs no frames
// per vek, and a chain is bounded by its loops, not by the stack. The sends
// are made in the order they were asked for; anything else (updates going
// down, a fresh chain) runs nested as before.
struct Upward {
  int depth;
  ZoSimpleVek *pending;
};
Upward *upward = nullptr;

// The lowest address the broadcasts of the user-interface thread may reach:
// a nested broadcast needs this much stack left for itself and the setters
// and hooks it calls.
constexpr std::size_t kStackReserve = 512 * 1024;
const char *knownFloor = nullptr;
bool floorKnown = false;
__attribute__((noinline)) const char *findStackFloor() {
  pthread_attr_t attr;
  void *low = nullptr;
  std::size_t size = 0;
  floorKnown = true;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return knownFloor = nullptr;
  pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  knownFloor = size > 2 * kStackReserve ? static_cast<const char *>(low) + kStackReserve : static_cast<const char *>(low);
  return knownFloor;
}
inline const char *stackFloor() { return floorKnown ? knownFloor : findStackFloor(); }

}  // namespace

// The visited veks.

inline ZoChainScope::ZoChainScope() : owner_(runningChain == nullptr) {
  const char *here = static_cast<const char *>(__builtin_frame_address(0));
  if (++broadcastDepth == 1) revisits = 0;
  if (broadcastDepth > kMaxDepth || here < stackFloor()) chainCut = true;
  cut_ = chainCut;
  if (!owner_) return;
  // A top-level chain marks the veks; the marks of a chain running outside a
  // fresh one must survive it, so a fresh chain keeps a set of its own.
  if (freshDepth == 0) {
    if (++lastStamp == 0) ++lastStamp;
    stamp_ = lastStamp;
  } else {
    seen_ = new std::unordered_set<ZoSimpleVekImpl *>;
  }
  runningChain = this;
}

inline ZoChainScope::~ZoChainScope() {
  if (owner_) {
    delete seen_;
    runningChain = nullptr;
  }
  if (--broadcastDepth > 0 || !chainCut) return;
  told();
}

void ZoChainScope::told() {
  // Told once, with the stack back where the chain began.
  chainCut = false;
  ZONotice("ZoSimpleVek", 4);
}

bool ZoChainScope::running() { return runningChain != nullptr; }

inline bool ZoChainScope::visited(ZoSimpleVekImpl *vek) {
  ZoChainScope *c = runningChain;
  if (!c) return false;
  if (c->stamp_) return vek->visited_chain == c->stamp_;
  return c->seen_->count(vek) != 0;
}

inline void ZoChainScope::mark(ZoSimpleVekImpl *vek) {
  ZoChainScope *c = runningChain;
  if (!c) return;
  if (c->stamp_) vek->visited_chain = c->stamp_;
  else c->seen_->insert(vek);
}

ZoFreshChain::ZoFreshChain() : saved_(runningChain), savedUpward_(upward) {
  runningChain = nullptr;
  upward = nullptr;
  ++freshDepth;
}

ZoFreshChain::~ZoFreshChain() {
  --freshDepth;
  runningChain = saved_;
  upward = static_cast<Upward *>(savedUpward_);
}

namespace {

// Makes the send, then those its set left here, in turn.
__attribute__((noinline)) void runSends(ZoSimpleVek *first) {
  Upward here{broadcastDepth, nullptr};
  Upward *const outer = upward;
  upward = &here;
  for (ZoSimpleVek *vek = first; vek && !chainCut;) {
    ZoBroadcastStep::fetch_ahead(vek);
    ZoBroadcastStep::send(vek);
    vek = here.pending;
    here.pending = nullptr;
  }
  upward = outer;
}

inline void sendUp(ZoSimpleVek *vek) {
  Upward *const u = upward;
  if (!u || broadcastDepth != u->depth + 1) return runSends(vek);
  // One left before goes first.
  if (ZoSimpleVek *before = u->pending) {
    u->pending = nullptr;
    runSends(before);
  }
  u->pending = vek;
}

}  // namespace

// The broadcast.

void ZoSimpleModel::update(char *name) {
  // A chain of its own; the chain running around it goes on afterwards with
  // the veks it had visited.
  ZoFreshChain fresh;
  update_slot(name);
}

void ZoSimpleModel::update_slot(char *name) {
  if (!name) {
    for (unsigned i = 0; i < impl->slots->length(); ++i) update_slot(i);
    return;
  }
  const int i = impl->slots->index(name);
  if (i >= 0) update_slot(static_cast<unsigned>(i));
}

void ZoSimpleModel::update_slot(unsigned i) {
  ZoChainScope chain;
  if (chain.cut()) return;
  ZoSlot *slot = impl->slots->at(i);
  if (!slot) return;
  if (impl->observer && impl->watch) notify_watch(slot);
  // A value that goes on up reads the records of the parent of the vek
  // whose output the slot is next: they are fetched from memory while the
  // tools are told and the connected veks update, the parent's model state
  // once its model has come in.
  ZoSimpleVek *up = nullptr;
  if (const ZoVekNode *first = ZoVekListWalk::first(impl->dependents);
      first && first->vek->impl->output_index == static_cast<std::int32_t>(i) && (up = first->vek->parent)) {
    __builtin_prefetch(up->impl);
    __builtin_prefetch(up->model);
  }
  TOOLSChangedSlotValue(this, static_cast<int>(i));
  const bool stop = slot->get_slot_break();
  // Each list is walked as it is when its walk begins. A list of one vek
  // needs no copy, and the copy of a longer one lives in a frame of its own:
  // a chain nests a broadcast per vek, so this frame is kept small.
  const ZoVekList *connected = slot->get_veks();
  if (connected->length() == 1) {
    ZoVekListWalk::first(connected)->vek->update();
  } else if (connected->length() > 1) {
    [](const ZoVekList *list) __attribute__((noinline)) {
      ZoVekWalk all(list);
      const std::size_t n = all.size();
      // The veks further on are fetched from memory while this one updates,
      // each record two steps ahead of the one it is reached through: the
      // vek eight ahead, the state and model of the one six ahead, that
      // model's state and the vek's slot name four ahead and the output slot
      // of the one two ahead. The fetches of siblings overlap, so that a tree
      // waits for memory about once per level rather than once per record of
      // every vek.
      auto vek = [&](std::size_t k) { __builtin_prefetch(all[k]); };
      auto parts = [&](std::size_t k) {
        __builtin_prefetch(all[k]->impl);
        __builtin_prefetch(all[k]->model);
      };
      auto state = [&](std::size_t k) {
        if (ZoSimpleModel *m = all[k]->model) __builtin_prefetch(m->impl);
        __builtin_prefetch(all[k]->impl->slot_name);
      };
      auto output = [&](std::size_t k) {
        const std::int32_t index = all[k]->impl->output_index;
        if (ZoSimpleModel *m = all[k]->model; m && index >= 0)
          if (ZoSlot *slot = m->impl->slots->at(static_cast<unsigned>(index))) __builtin_prefetch(slot);
      };
      constexpr std::size_t kVek = 8, kParts = 6, kState = 4, kOutput = 2;
      for (std::size_t k = 0; k < n && k < kVek; ++k) vek(k);
      for (std::size_t k = 0; k < n && k < kParts; ++k) parts(k);
      for (std::size_t k = 0; k < n && k < kState; ++k) state(k);
      for (std::size_t k = 0; k < n && k < kOutput; ++k) output(k);
      for (std::size_t k = 0; k < n; ++k) {
        if (k + kVek < n) vek(k + kVek);
        if (k + kParts < n) parts(k + kParts);
        if (k + kState < n) state(k + kState);
        if (k + kOutput < n) output(k + kOutput);
        all[k]->update();
      }
    }(connected);
  }
  // The steps take their arguments rather than a closure, which would hold
  // this frame's values in memory.
  auto step = [](ZoSimpleModel *model, ZoSimpleVek *vek, unsigned index, ZoSlot *changed, bool stop)
                  __attribute__((always_inline)) {
    if (stop && vek->get_real_view()) show_slot_break(vek, model, changed);
    if (vek->impl->output_index != static_cast<std::int32_t>(index) || ZoBroadcastStep::deleteHidden(vek)) return;
    if (ZoChainScope::visited(vek->impl)) {
      if (!vek->loop_handler()) return;
      if (++revisits > ZoChainScope::kMaxDepth) {
        chainCut = true;
        return;
      }
    }
    ZoChainScope::mark(vek->impl);
    if (ZoBroadcastStep::ready(vek)) sendUp(vek);
  };
  if (up && up->model) __builtin_prefetch(up->model->impl);
  const ZoVekList *dependents = impl->dependents;
  if (dependents->length() == 1) {
    step(this, ZoVekListWalk::first(dependents)->vek, i, slot, stop);
  } else if (dependents->length() > 1) {
    [step](ZoSimpleModel *model, const ZoVekList *list, unsigned index, ZoSlot *changed, bool stop)
        __attribute__((noinline)) {
          ZoVekWalk all(list);
          for (std::size_t k = 0; k < all.size(); ++k) step(model, all[k], index, changed, stop);
        }(this, dependents, i, slot, stop);
  }
}

// The slot-break notice.

namespace {
// Captions of the notice when the string table has none.
const char *breakText(unsigned id) {
  static const char *const english[] = {"The slot value has been changed.\n", "Vek:       ", "Label:     ",
                                        "Slot:      ", "New Value: "};
  static const char *const japanese[] = {
      "\x88\xc8\x89\xba\x82\xcc\x8f\xee\x95\xf1\x82\xc9\x95\xcf\x8d\x58\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\x81\x42\n",
      "\xb3\xde\xaa\xb8\x96\xbc: ", "\xd7\xcd\xde\xd9\x96\xbc:  ", "\xbd\xdb\xaf\xc4\x96\xbc:  ",
      "\xbd\xdb\xaf\xc4\x92\x6c:  "};
  const char *table = GetKernelResourceString(id);
  if (table && *table) return table;
  return (IsWindowsLangJapan() ? japanese : english)[id - 43];
}
}  // namespace

void show_slot_break(ZoSimpleVek *vek, ZoSimpleModel *, ZoSlot *slot) {
  if (!vek || !slot || zodesk::isRuntime()) return;
  const int type = slot->get_type();
  char *value = nullptr;
  if (type == ZO_BOOLEAN || type == ZO_NUMBER || type == ZO_STRING) value = PrintValue(slot->get_value(), type);
  char *title = NewString(GetKernelResourceString(20));
  slot_break_notice(title, vek->get_vek_name(), vek->get_own_name(), slot->get_name(), value);
  FreeString(&title);
  FreeString(&value);
}

bool slot_break_notice(const char *title, const char *vekName, const char *label, const char *slotName,
                       const char *value) {
  std::string text = breakText(43);
  const char *items[] = {vekName, label, slotName, value};
  for (unsigned k = 0; k < 4; ++k) {
    if (!items[k]) continue;
    const char *caption = breakText(44 + k);
    if (std::strlen(caption) + std::strlen(items[k]) >= 256) continue;
    text += caption;
    text += items[k];
    text += '\n';
  }
  NxMessage box;
  box.Notice(text.c_str(), title);
  ResetButtonEvent();
  return true;
}
