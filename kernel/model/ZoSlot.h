#pragma once
// A named, typed value of a model: the model member that holds it, the
// setter that changes it, the child veks connected to it and a break flag.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/model/ZoVekList.h"

class ZoSimpleModel;
class ZoSimpleVek;
class NxStorage;

typedef void (ZoSimpleModel::*ZoSlotAction)(void *value);

// What a passing value reads of a slot comes first, its connected veks
// within the slot.
class ZoSlot {
 public:
  // The name is kept, not copied: slot names are static texts of the model class.
  ZoSlot(char *name, int type, void *value, ZoSlotAction setter);
  ~ZoSlot();
  ZoSlot(const ZoSlot &) = delete;
  ZoSlot &operator=(const ZoSlot &) = delete;

  char *get_name() const { return name_; }
  int get_type() const { return type_; }
  void *get_value() const { return value_; }
  ZoSlotAction get_action() const { return setter_; }
  char set_slot_break(char on);
  char get_slot_break() const { return breakFlag_; }

 private:
  friend class ZoSimpleModel;
  friend class ZoSimpleVek;
  friend class ZoSave;
  // A dynamic-load vek's content moves the veks connected to its slots.
  friend class ZoDynamicLoadVek;
  friend class ZoIconVek;
  ZoVekList *get_veks() const { return &veks_; }
  char Save(NxStorage *storage);
  char Load(NxStorage *storage);

  char *name_;
  void *value_;
  ZoSlotAction setter_;
  int type_;
  char breakFlag_ = 0;
  mutable ZoVekList veks_;
};

// The slot pointers of a list: the first few in the list itself, where a
// passing value finds them without a step through memory.
class ZoSlotArray {
 public:
  ZoSlotArray() = default;
  ~ZoSlotArray() {
    if (data_ != few_) delete[] data_;
  }
  ZoSlotArray(const ZoSlotArray &) = delete;
  ZoSlotArray &operator=(const ZoSlotArray &) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ZoSlot *operator[](std::size_t i) const { return data_[i]; }
  ZoSlot *const *begin() const { return data_; }
  ZoSlot *const *end() const { return data_ + size_; }
  void insert(std::size_t at, ZoSlot *slot);
  void erase(std::size_t at);
  void clear() { size_ = 0; }

 private:
  static constexpr unsigned kFew = 4;
  ZoSlot **data_ = few_;
  unsigned size_ = 0, capacity_ = kFew;
  ZoSlot *few_[kFew];
};

// The slots of a model in their declared order; owns its slots. Names are
// also indexed, so that finding a slot by name does not scan the list.
class ZoSlotList {
 public:
  ZoSlotList();
  ~ZoSlotList();
  ZoSlotList(const ZoSlotList &) = delete;
  ZoSlotList &operator=(const ZoSlotList &) = delete;

  char append(ZoSlot *slot);
  char cons(ZoSlot *slot);
  int index(const char *name) const {
    // The list has not changed since, so that slot is still the first of its
    // name; the text is compared here, the veks connected to a slot asking
    // for it time after time while a value passes.
    if (name && lastIndex_ >= 0 && same(name, lastName_)) return lastIndex_;
    return find(name);
  }
  ZoSlot *at(unsigned i) const { return i < slots_.size() ? slots_[i] : nullptr; }
  ZoSlot *at(const char *name) const {
    const int i = index(name);
    return i < 0 ? nullptr : slots_[static_cast<unsigned>(i)];
  }
  ZoSlot *remove(unsigned i);
  ZoSlot *remove(const char *name);
  char clear();
  unsigned length() const { return static_cast<unsigned>(slots_.size()); }
  char isEmpty() const { return slots_.empty(); }

 private:
  // Slot names are short: compared here rather than by a call, eight bytes
  // at a time while neither word reaches into the next page. The bytes a
  // word holds behind a text's end are read but decide nothing.
  __attribute__((no_sanitize_address)) static bool same(const char *a, const char *b) {
    constexpr std::uintptr_t kRoom = 4096 - 8;
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    while (std::endian::native == std::endian::little && (reinterpret_cast<std::uintptr_t>(a) & 4095) <= kRoom && (reinterpret_cast<std::uintptr_t>(b) & 4095) <= kRoom) {
      std::uint64_t x, y;
      __builtin_memcpy(&x, a, 8);
      __builtin_memcpy(&y, b, 8);
      const std::uint64_t differ = x ^ y;
      // The lowest flagged byte is the first zero byte of a.
      if (const std::uint64_t ends = (x - kOnes) & ~x & kHighs) return (differ & (ends ^ (ends - 1))) == 0;
      if (differ) return false;
      a += 8;
      b += 8;
    }
    for (; *a == *b; ++a, ++b)
      if (!*a) return true;
    return false;
  }
  void shift(unsigned from, unsigned to, int by);
  int find(const char *name) const;

  // The slot last found by name, with its own text.
  mutable const char *lastName_ = nullptr;
  mutable int lastIndex_ = -1;
  // A slot at position i has the key i + base_ in byName_, so that
  // prepending or removing a slot moves the others without visiting them all.
  int base_ = 0;
  ZoSlotArray slots_;

  struct Named {
    int key;         // of the first slot of the name
    unsigned count;  // slots of the name
  };
  // The first slot of each name, keyed by that slot's own text.
  std::unordered_map<std::string_view, Named> byName_;
};
