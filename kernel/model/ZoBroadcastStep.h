#pragma once
// Kernel-internal: what each vek of a passing value asks and does, written
// inline, so that the broadcast and the vek's own set and update run it in
// their frames instead of calling out once more per vek of a chain.
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleModelImpl.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"

// The bits of a vek's propagation control.
enum : unsigned char {
  kSendSet = 0x01,
  kAcceptSet = 0x02,
  kLetUpdate = 0x04,
  kTakeUpdate = 0x08,
  kAskGimme = 0x10,
  kAnswerGimme = 0x20,
};

struct __attribute__((visibility("hidden"))) ZoBroadcastStep {
  // ZoSimpleVek::isDeleteHide.
  static bool deleteHidden(ZoSimpleVek *vek) __attribute__((always_inline)) {
    // represented_vek, written out.
    if (stands_for_class(vek->get_class_name()))
      if (ZoSimpleVek *stood = static_cast<ZoIconVek *>(vek)->get_vek()) return stood->impl->delete_mark != 0;
    const ZoSimpleVekImpl *state = vek->impl;
    if (state->horizon_vek && state->delete_mark == 0) return state->horizon_vek->impl->delete_mark != 0;
    return state->delete_mark != 0;
  }

  // ZoSimpleVek::propagation: the vek's output goes on to the parent's slot
  // it is connected to.
  static void propagate(ZoSimpleVek *vek) __attribute__((always_inline)) {
    if (ready(vek)) send(vek);
  }

  // Its first steps: the icon's propagation, and whether the vek sends at all.
  static bool ready(ZoSimpleVek *vek) __attribute__((always_inline)) {
    if (vek->impl->icon) vek->impl->icon->propagation();
    // The first letter spares most connected veks the whole comparison.
    const char *slot = vek->impl->slot_name;
    if (!slot || (slot[0] == ZO_NOTCONNECT[0] && CompareStringA(slot, ZO_NOTCONNECT))) return false;
    if (vek->impl->propagating) {
      // The output just changed because of an update from the parent.
      vek->impl->propagating = 0;
      return false;
    }
    return true;
  }

  // The records a value climbing from the vek reads at the veks above it,
  // fetched from memory a few sends ahead: each record is read once the one
  // it is reached through came in a send before. The fifth vek up, the state
  // and model of the fourth, the model state and slot name of the third, the
  // slots of the second; the first vek up has them all by then. Parents only:
  // a guess needs no datalink level, and a wrong one costs a fetch.
  static void fetch_ahead(const ZoSimpleVek *vek) __attribute__((always_inline)) {
    const ZoSimpleVek *p1 = vek->parent;
    const ZoSimpleVek *p2 = p1 ? p1->parent : nullptr;
    // A vek whose parts were freed (its state with them) ends the guess.
    if (!p2 || !p2->impl) return;
    if (const ZoSimpleModel *m = p2->model) {
      const ZoSlotList *slots = m->impl->slots;
      if (const std::int32_t index = p2->impl->output_index; index >= 0)
        if (ZoSlot *slot = slots->at(static_cast<unsigned>(index))) __builtin_prefetch(slot);
    }
    const ZoSimpleVek *p3 = p2->parent;
    if (!p3 || !p3->impl) return;
    __builtin_prefetch(p3->impl->slot_name);
    if (const ZoSimpleModel *m = p3->model) {
      __builtin_prefetch(m->impl);
      __builtin_prefetch(reinterpret_cast<const char *>(m->impl) + 64);
      __builtin_prefetch(reinterpret_cast<const char *>(m->impl) + 128);
    }
    const ZoSimpleVek *p4 = p3->parent;
    if (!p4) return;
    __builtin_prefetch(p4->impl);
    __builtin_prefetch(p4->model);
    __builtin_prefetch(p4->parent);
  }

  // The rest: the set on the datalink parent.
  static void send(ZoSimpleVek *vek) __attribute__((always_inline)) {
    // The state record stays while the value passes (veks are freed late, by
    // the desk top), so it is not looked up again after the set.
    ZoSimpleVekImpl *const state = vek->impl;
    state->propagating = 1;
    if (vek->parent && (state->propagation_flags & kSendSet)) {
      ZoSimpleVek *p = state->link_level == 0 ? vek->parent : vek->find_datalink_parent();
      if (p) {
        __builtin_prefetch(p->impl);
        __builtin_prefetch(p->model);
        const std::int32_t index = state->output_index;
        ZoSimpleModel *model = vek->model;
        ZoSlot *output = model && index >= 0 ? model->get_slot_at(static_cast<unsigned>(index)) : nullptr;
        p->set(state->slot_name, output ? output->get_value() : nullptr);
      }
    }
    state->propagating = 0;
  }
};
