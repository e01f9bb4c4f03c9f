#pragma once
// Test doubles for the kernel's model tests: veks whose tree links and
// state the test sets directly, a model with one slot of each kind, and the
// desktop library's command-enable table.
#include "kernel/Zokheart.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "platform/base/text.h"
#include "wrapper/NxError.h"
#include "wrapper/NxPopupMenu.h"

#include <string>
#include <vector>

namespace zotest {

// Reaches the protected tree links of any vek.
struct VekAccess : ZoSimpleVek {
  static ZoSimpleVek *&parentOf(ZoSimpleVek *v) { return v->*(&VekAccess::parent); }
  static ZoVekList *childrenOf(ZoSimpleVek *v) { return v->*(&VekAccess::children); }
  static ZoSimpleVekImpl *state(ZoSimpleVek *v) { return v->*(&VekAccess::impl); }
};

inline void paste(ZoSimpleVek *child, ZoSimpleVek *parent) {
  VekAccess::parentOf(child) = parent;
  VekAccess::childrenOf(parent)->append(child);
}

inline void iconify(ZoSimpleVek *vek, ZoIconVek *icon) { VekAccess::state(vek)->icon = icon; }

class TestIcon : public ZoIconVek {
 public:
  explicit TestIcon(const char *className = "ZoIconVek") : className_(className) {}
  const char *get_class_name() override { return className_; }
  void standFor(ZoSimpleVek *v) { vek = v; }

 private:
  const char *className_;
};

// One slot of every kind, each setter storing the value and announcing it.
class TestModel : public ZoSimpleModel {
 public:
  using ZoSimpleModel::add_slot;
  using ZoSimpleModel::connect_vek;
  using ZoSimpleModel::disconnect_vek;
  using ZoSimpleModel::get_slot_index;
  using ZoSimpleModel::get_value_at;
  using ZoSimpleModel::remove_slot;
  using ZoSimpleModel::set_slot_at;

  ~TestModel() override { FreeString(&text); }

  double number = 0;
  char *text = nullptr;
  char flag = 0;
  int commands = 0;
  std::int32_t count = 0;

  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(const_cast<char *>("number"));
  }
  void set_text(void *v) {
    SetNewString(&text, *static_cast<char **>(v));
    update_slot(const_cast<char *>("text"));
  }
  void set_flag(void *v) {
    flag = *static_cast<char *>(v);
    update_slot(const_cast<char *>("flag"));
  }
  void set_go(void *) { ++commands; }
  void set_count(void *v) {
    count = *static_cast<std::int32_t *>(v);
    update_slot(const_cast<char *>("count"));
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(const_cast<char *>("number"), ZO_NUMBER, &number,
                        static_cast<ZoSlotAction>(&TestModel::set_number)));
    add_slot(new ZoSlot(const_cast<char *>("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&TestModel::set_text)));
    add_slot(new ZoSlot(const_cast<char *>("flag"), ZO_BOOLEAN, &flag, static_cast<ZoSlotAction>(&TestModel::set_flag)));
    add_slot(new ZoSlot(const_cast<char *>("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&TestModel::set_go)));
    add_slot(new ZoSlot(const_cast<char *>("count"), ZO_INT, &count, static_cast<ZoSlotAction>(&TestModel::set_count)));
  }
};

// The desktop library's command-enable table as the vek menus see it.
struct DesktopTable {
  static char enable[200];
  static char vekMenuDefaults[100];
  static char deskTopCall;
};

}  // namespace zotest
