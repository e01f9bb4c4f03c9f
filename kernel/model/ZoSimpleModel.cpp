/*
 * Holds a model's slots and the veks that depend on it, and moves values into and out of the
 * slots. A value comes in by name or index and goes to the slot's setter; redrawing the dependents
 * is a separate step through changed. A connection is recorded twice, in the slot's vek list and
 * as the slot name kept in the vek, so both records have to be altered together. Removing a slot
 * therefore repairs the connected veks as well as the output index of every dependent.
 */
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleModelImpl.h"

#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoPropagation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoNotification.h"


ZoSimpleModel::ZoSimpleModel() : impl(new ZoSimpleModelImpl) {}

ZoSimpleModel::~ZoSimpleModel() {
  // A model freed before its veks leaves them without one, not with a
  // pointer to freed memory.
  for (ZoVekNode *n = ZoVekListWalk::first(impl->dependents); n; n = n->next)
    if (n->vek->model == this) n->vek->model = nullptr;
  impl->dependents->clear();
  impl->slots->clear();
  // Both lists are members of this record and go with it, so whatever still reads them has to run
  // before this.
  delete impl;
}

char ZoSimpleModel::add_slot(ZoSlot *slot) {
  if (!impl->slots->append(slot)) return 0;
  TOOLSChangedSlotlist(this);
  return 1;
}

char ZoSimpleModel::remove_slot(char *name) {
  const int removed = impl->slots->index(name);
  if (removed < 0) return 0;
  ZoSlot *slot = impl->slots->remove(static_cast<unsigned>(removed));

  ZoVekWalk connected(slot->get_veks());
  for (ZoSimpleVek *vek : connected) {
    // A vek that has a horizon vek does not outlive its connection, as in ZoSimpleVek::disconnect;
    // others stay and only lose the slot name.
    if (vek->get_horizon_vek()) vek->destroy();
    else vek->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  }

  ZoVekWalk dependents(impl->dependents);
  for (ZoSimpleVek *vek : dependents) {
    std::int32_t &output = vek->impl->output_index;
    // Removing a slot moves the later ones down by one. With slot 2 removed, an output of 3
    // becomes 2, an output of 1 stays, and an output of 2 is disconnected and falls back to slot
    // 0.
    if (output == removed) {
      if (ZoIconVek *icon = vek->get_icon()) icon->disconnect();
      vek->disconnect();
      output = 0;
    } else if (output > removed) {
      --output;
    }
  }

  // The slot goes last because the first walk above reads the slot's own vek list.
  delete slot;
  TOOLSChangedSlotlist(this);
  return 1;
}

char ZoSimpleModel::connect_vek(ZoSimpleVek *vek, char *slotName) {
  if (!slotName || !vek) return 0;
  ZoSlot *output = vek->get_output();
  if (!output) return 0;
  ZoSlot *slot = impl->slots->at(slotName);
  if (!slot) return 0;
  // A command slot takes an output of whatever type, and an output of type -1 fits whatever slot;
  // otherwise the two types must be equal.
  if (slot->get_type() != ZO_COMMAND && output->get_type() != slot->get_type() && output->get_type() != -1) {
    ZONotice("ZoSimpleModel", 1);
    return 0;
  }
  if (slot->get_veks()->index(vek) >= 0) return 0;
  slot->get_veks()->cons(vek);
  vek->set_slotname(slotName);
  return 1;
}

char ZoSimpleModel::disconnect_vek(ZoSimpleVek *vek, char *slotName) {
  // Takes the vek out of the slot's list only. The slot name kept in the vek is left to the
  // caller, which still needs it for this call.
  if (!slotName || CompareStringA(slotName, ZO_NOTCONNECT)) return 0;
  ZoSlot *slot = impl->slots->at(slotName);
  if (!slot) return 0;
  slot->get_veks()->remove(vek);
  return 1;
}

void ZoSimpleModel::init_slots() {}
char ZoSimpleModel::initialize() { return 1; }
char ZoSimpleModel::release() { return 1; }

char ZoSimpleModel::set_slot_at(unsigned i, void *value) {
  ZoSlot *slot = impl->slots->at(i);
  if (!slot) return 0;
  const bool command = slot->get_type() == ZO_COMMAND;
  // Null is refused for a slot that carries a value, while a command is run with null as well. A
  // slot without a setter still returns 1.
  if (!value && !command) return 0;
  if (ZoSlotAction setter = slot->get_action()) (this->*setter)(value);
  // A command carries no value and its setter does not broadcast, so a
  // watching composite is told here.
  if (command) notify_watch(slot);
  return 1;
}

void *ZoSimpleModel::get_value_at(unsigned i) {
  ZoSlot *slot = impl->slots->at(i);
  return slot ? slot->get_value() : nullptr;
}

int ZoSimpleModel::get_slot_index(char *name) { return impl->slots->index(name); }
unsigned ZoSimpleModel::get_slotsize() { return impl->slots->length(); }
ZoSlot *ZoSimpleModel::get_slot_at(unsigned i) { return impl->slots->at(i); }
ZoSimpleModel *ZoSimpleModel::copy() { return new ZoSimpleModel; }

ZoVekList *ZoSimpleModel::get_dependents() const { return impl->dependents; }
ZoSlot *ZoSimpleModel::get_slot(char *name) { return impl->slots->at(name); }

void *ZoSimpleModel::get_value(char *name) {
  ZoSlot *slot = impl->slots->at(name);
  return slot ? slot->get_value() : nullptr;
}

char ZoSimpleModel::set_value(char *name, void *value) {
  const int i = get_slot_index(name);
  return i < 0 ? 0 : set_slot_at(static_cast<unsigned>(i), value);
}

void ZoSimpleModel::changed(int i) {
  ZoVekWalk dependents(impl->dependents);
  for (ZoSimpleVek *vek : dependents)
    if (vek->get_real_view()) vek->update_view(i);
}

void ZoSimpleModel::changed() {
  ZoVekWalk dependents(impl->dependents);
  for (ZoSimpleVek *vek : dependents)
    if (vek->get_real_view()) vek->update_view();
}

void ZoSimpleModel::notify_watch(ZoSlot *slot) {
  if (!impl->observer || !impl->watch) return;
  // The watch list is shared by the models of all watched members, so the slot name alone is not
  // enough: the entry's vek must also depend on this model. Only the first matching entry is
  // reported, under its virtual name.
  for (ZoWatchNode *w = impl->watch; w; w = w->next) {
    if (impl->dependents->index(w->vek) >= 0 && CompareStringA(w->slot, slot->get_name())) {
      ZoSlotChanged changed(w->name);
      impl->observer->notify(&changed);
      return;
    }
  }
}

void ZoSimpleModel::dummy(void *) {}
