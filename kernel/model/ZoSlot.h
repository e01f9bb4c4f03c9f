#pragma once
// A named, typed value of a model: the model member that holds it, the
// setter that changes it, the child veks connected to it and a break flag.
#include <string_view>
#include <unordered_map>
#include <vector>

class ZoSimpleModel;
class ZoSimpleVek;
class ZoVekList;
class NxStorage;

typedef void (ZoSimpleModel::*ZoSlotAction)(void *value);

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
  char get_slot_break() const { return *breakFlag_; }

 private:
  friend class ZoSimpleModel;
  friend class ZoSimpleVek;
  friend class ZoSave;
  // A dynamic-load vek's content moves the veks connected to its slots.
  friend class ZoDynamicLoadVek;
  friend class ZoIconVek;
  ZoVekList *get_veks() const { return veks_; }
  char Save(NxStorage *storage);
  char Load(NxStorage *storage);

  char *breakFlag_;
  char *name_;
  ZoVekList *veks_;
  void *value_;
  ZoSlotAction setter_;
  int type_;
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
  int index(const char *name) const;
  ZoSlot *at(unsigned i) const { return i < slots_.size() ? slots_[i] : nullptr; }
  ZoSlot *at(const char *name) const;
  ZoSlot *remove(unsigned i);
  ZoSlot *remove(const char *name);
  char clear();
  unsigned length() const { return static_cast<unsigned>(slots_.size()); }
  char isEmpty() const { return slots_.empty(); }

 private:
  void shift(unsigned from, unsigned to, int by);

  struct Named {
    int key;         // of the first slot of the name
    unsigned count;  // slots of the name
  };
  std::vector<ZoSlot *> slots_;
  // The first slot of each name, keyed by that slot's own text. A slot at
  // position i has the key i + base_, so that prepending or removing a slot
  // moves the others without visiting them all.
  std::unordered_map<std::string_view, Named> byName_;
  int base_ = 0;
  // The slot last found by name, with its own text: the veks connected to a
  // slot ask for it time after time while a value passes.
  mutable int lastIndex_ = -1;
  mutable std::string_view lastName_;
};
