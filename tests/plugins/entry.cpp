// Two number veks for the tests, both the kernel's text vek with a number
// slot that shows its value as text. The entry has the slot as its output:
// Enter takes the typed text as the number and sends it to the parent. The
// display has no output: a number reaches it only through its slot, from an
// entry pasted on it.
#include "kernel/Zokheart.h"
#include "wrapper/Zokloom.h"

#include <charconv>
#include <cstring>
#include <new>

namespace {

class EntryModel : public ZoSimpleModel {
 public:
  double value = 0;
  void set_value_slot(void *v) {
    value = *static_cast<double *>(v);
    update_slot(const_cast<char *>("value"));
    changed();
  }
  // A copied entry gets a model of its own kind, with its slot.
  ZoSimpleModel *copy() override { return new EntryModel; }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(const_cast<char *>("value"), ZO_NUMBER, &value,
                        static_cast<ZoSlotAction>(&EntryModel::set_value_slot)));
  }
};

class NumberText : public ZoInkeyVek {
 protected:
  ZoSimpleModel *default_model() override { return new EntryModel; }
  char initialize() override {
    ZoInkeyVek::initialize();
    return init_vek(32, 0, 0, 0, 0, nullptr);
  }
  void update_view() override {
    char text[32];
    const double v = static_cast<EntryModel *>(get_model())->value;
    auto r = std::to_chars(text, text + sizeof text - 1, v);
    *r.ptr = 0;
    if (!get_string() || std::strcmp(get_string(), text) != 0) set_string(text);
    updateView(0);
  }
  char local_save(NxStorage *storage) override {
    auto *s = static_cast<ZoSave *>(storage);
    if (s->GetSaveMode() == ZO_COMMON_WRITE) return Save(storage);
    return Save(storage) && ZoSimpleVek::local_save(storage);
  }
  char local_load(NxStorage *storage) override {
    auto *s = static_cast<ZoSave *>(storage);
    if (s->GetSaveMode() == ZO_COMMON_READ) return Load(storage);
    return Load(storage) && ZoSimpleVek::local_load(storage);
  }
};

class ZoTestNumberEntry : public NumberText {
 public:
  const char *get_class_name() override { return "ZoTestNumberEntry"; }
  // The typed text as the number of the output slot.
  void commit() {
    const char *t = get_string();
    double d = 0;
    if (t) std::from_chars(t, t + std::strlen(t), d);
    get_model()->set_value(const_cast<char *>("value"), &d);
  }

 protected:
  ZoSimpleVek *basic_copy() override { return new ZoTestNumberEntry; }
  ZoSimpleController *default_controller() override;
  char initialize() override { return NumberText::initialize() && set_output(const_cast<char *>("value")); }
};

class ZoTestNumberShow : public NumberText {
 public:
  const char *get_class_name() override { return "ZoTestNumberShow"; }

 protected:
  ZoSimpleVek *basic_copy() override { return new ZoTestNumberShow; }
};

class EntryController : public ZoInkeyController {
 protected:
  char key_press(NxEvent *e) override {
    unsigned code = 0;
    char ch = 0;
    auto *v = static_cast<ZoTestNumberEntry *>(get_vek());
    if (v && v->isSelected() && e->GetChar(&code, &ch) && (code == 269 || ch == 13 || ch == 10)) {
      v->commit();
      return 1;
    }
    return ZoInkeyController::key_press(e);
  }
};

ZoSimpleController *ZoTestNumberEntry::default_controller() { return new EntryController; }

int instance;

}  // namespace

extern "C" {
void *ZoTestNumberEntry_CREATE_VEK() { return new (std::nothrow) ZoTestNumberEntry; }
void *ZoTestNumberEntry_GET_APPLICATION_HANDLE() { return &instance; }
void *ZoTestNumberShow_CREATE_VEK() { return new (std::nothrow) ZoTestNumberShow; }
void *ZoTestNumberShow_GET_APPLICATION_HANDLE() { return &instance; }
}
