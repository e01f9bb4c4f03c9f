#include "kernel/model/ZoSlot.h"

#include "kernel/model/ZoVekList.h"

ZoSlot::ZoSlot(char *name, int type, void *value, ZoSlotAction setter)
    : breakFlag_(new char(0)), name_(name), veks_(new ZoVekList), value_(value), setter_(setter), type_(type) {}

ZoSlot::~ZoSlot() {
  delete veks_;
  delete breakFlag_;
}

char ZoSlot::set_slot_break(char on) {
  *breakFlag_ = on;
  return 1;
}

ZoSlotList::ZoSlotList() = default;

ZoSlotList::~ZoSlotList() { clear(); }

char ZoSlotList::append(ZoSlot *slot) {
  if (!slot) return 0;
  slots_.push_back(slot);
  if (slot->get_name()) byName_.emplace(slot->get_name(), length() - 1);
  return 1;
}

char ZoSlotList::cons(ZoSlot *slot) {
  if (!slot) return 0;
  slots_.insert(slots_.begin(), slot);
  reindex();
  return 1;
}

void ZoSlotList::reindex() {
  byName_.clear();
  for (unsigned i = 0; i < slots_.size(); ++i)
    if (const char *name = slots_[i]->get_name()) byName_.emplace(name, i);
}

int ZoSlotList::index(const char *name) const {
  if (!name) return -1;
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : static_cast<int>(it->second);
}

ZoSlot *ZoSlotList::at(const char *name) const {
  const int i = index(name);
  return i < 0 ? nullptr : slots_[static_cast<unsigned>(i)];
}

ZoSlot *ZoSlotList::remove(unsigned i) {
  if (i >= slots_.size()) return nullptr;
  ZoSlot *slot = slots_[i];
  slots_.erase(slots_.begin() + i);
  reindex();
  return slot;
}

ZoSlot *ZoSlotList::remove(const char *name) {
  const int i = index(name);
  return i < 0 ? nullptr : remove(static_cast<unsigned>(i));
}

char ZoSlotList::clear() {
  if (slots_.empty()) return 0;
  for (ZoSlot *slot : slots_) delete slot;
  slots_.clear();
  byName_.clear();
  return 1;
}
