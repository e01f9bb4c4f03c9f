#include "kernel/model/ZoSlot.h"

#include "kernel/model/ZoVekList.h"

#include <cstring>

ZoSlot::ZoSlot(char *name, int type, void *value, ZoSlotAction setter)
    : name_(name), value_(value), setter_(setter), type_(type) {}

ZoSlot::~ZoSlot() = default;

char ZoSlot::set_slot_break(char on) {
  breakFlag_ = on;
  return 1;
}

void ZoSlotArray::insert(std::size_t at, ZoSlot *slot) {
  if (size_ == capacity_) {
    const unsigned capacity = capacity_ * 2;
    auto **grown = new ZoSlot *[capacity];
    std::memcpy(grown, data_, size_ * sizeof *data_);
    if (data_ != few_) delete[] data_;
    data_ = grown;
    capacity_ = capacity;
  }
  std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof *data_);
  data_[at] = slot;
  ++size_;
}

void ZoSlotArray::erase(std::size_t at) {
  std::memmove(data_ + at, data_ + at + 1, (size_ - at - 1) * sizeof *data_);
  --size_;
}

ZoSlotList::ZoSlotList() = default;

ZoSlotList::~ZoSlotList() { clear(); }

char ZoSlotList::append(ZoSlot *slot) {
  if (!slot) return 0;
  slots_.insert(slots_.size(), slot);
  lastIndex_ = -1;
  if (const char *name = slot->get_name()) {
    auto [it, added] = byName_.try_emplace(name, Named{static_cast<int>(length() - 1) + base_, 1});
    if (!added) ++it->second.count;
  }
  return 1;
}

char ZoSlotList::cons(ZoSlot *slot) {
  if (!slot) return 0;
  slots_.insert(0, slot);
  --base_;
  lastIndex_ = -1;
  if (const char *name = slot->get_name()) {
    auto it = byName_.find(name);
    if (it == byName_.end()) {
      byName_.emplace(name, Named{base_, 1});
    } else {
      // The new slot comes first: the entry is keyed by its text from now on.
      const unsigned count = it->second.count + 1;
      byName_.erase(it);
      byName_.emplace(name, Named{base_, count});
    }
  }
  return 1;
}

// Moves the keys of the slots at positions from..to-1 by the given amount.
void ZoSlotList::shift(unsigned from, unsigned to, int by) {
  for (unsigned j = from; j < to; ++j) {
    const char *name = slots_[j]->get_name();
    if (!name) continue;
    auto it = byName_.find(name);
    if (it != byName_.end() && it->second.key == static_cast<int>(j) + base_) it->second.key += by;
  }
}

int ZoSlotList::find(const char *name) const {
  if (!name) return -1;
  auto it = byName_.find(std::string_view(name));
  if (it == byName_.end()) return -1;
  lastIndex_ = it->second.key - base_;
  // The key views the slot's own text, which ends where the view does.
  lastName_ = it->first.data();
  return lastIndex_;
}


ZoSlot *ZoSlotList::remove(unsigned i) {
  const unsigned n = length();
  if (i >= n) return nullptr;
  ZoSlot *slot = slots_[i];
  lastIndex_ = -1;
  if (const char *name = slot->get_name()) {
    auto it = byName_.find(name);
    if (it != byName_.end()) {
      if (it->second.count == 1) {
        byName_.erase(it);
      } else if (it->second.key != static_cast<int>(i) + base_) {
        --it->second.count;
      } else {
        // The next slot of the name becomes the first.
        const unsigned count = it->second.count - 1;
        byName_.erase(it);
        for (unsigned j = i + 1; j < n; ++j)
          if (const char *other = slots_[j]->get_name(); other && std::strcmp(other, name) == 0) {
            byName_.emplace(other, Named{static_cast<int>(j) + base_, count});
            break;
          }
      }
    }
  }
  // The shorter side moves: the slots before the removed one keep their
  // positions, those after it move down by one.
  if (i < n - 1 - i) {
    shift(0, i, 1);
    ++base_;
  } else {
    shift(i + 1, n, -1);
  }
  slots_.erase(i);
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
  base_ = 0;
  lastIndex_ = -1;
  return 1;
}
