// A vek plug-in as the system's vek libraries are built: a small vek with a
// one-slot model, served by a factory export and an application handle.
#include "kernel/Zokheart.h"
#include "wrapper/Zokloom.h"

#include <new>

namespace {

class MeterModel : public ZoSimpleModel {
 public:
  double level = 0;
  void set_level(void *v) {
    level = *static_cast<double *>(v);
    update_slot(const_cast<char *>("level"));
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(const_cast<char *>("level"), ZO_NUMBER, &level,
                        static_cast<ZoSlotAction>(&MeterModel::set_level)));
  }
};

// Drawn as a plain green face, so that it can be told apart on the desk.
class ZoTestMeter : public ZoSimpleVek {
 public:
  const char *get_class_name() override { return "ZoTestMeter"; }

 protected:
  ZoSimpleModel *default_model() override { return new MeterModel; }
  char initialize() override {
    NxColor green(0, 200, 0);
    set_background(&green);
    return 1;
  }
};

// A data object of two labelled fields, held in OBJECT slots and values.
class TestPoint : public ZoBasicObject {
 public:
  std::int32_t x = 0;
  char *label = nullptr;
  ~TestPoint() override { FreeString(&label); }
  ZoBasicObject *copy() override {
    auto *p = new TestPoint;
    p->x = x;
    p->label = label ? NewString(label) : nullptr;
    return p;
  }
  const char *get_class_name() override { return "TestPoint"; }
  const char *get_type_name() override { return "POINT"; }
  char tag_entry(ZoTagList *tags) override {
    return ZoBasicObject::tag_entry(tags) && tags->entry(1, const_cast<char *>("X"), const_cast<char *>("TestPoint")) &&
           tags->entry(2, const_cast<char *>("Label"), const_cast<char *>("TestPoint"));
  }
  char save(NxStorage *storage) override {
    auto *s = static_cast<ZoSave *>(storage);
    return s->VekWrite(&x, 1, ZO_INT) && s->VekWrite(label, 2, ZO_STRING);
  }
  // Its two fields, in either order.
  char load(NxStorage *storage) override {
    auto *s = static_cast<ZoSave *>(storage);
    for (int n = 0; n < 2; ++n) {
      int tag = 0;
      if (!s->ClassTagRead(&tag)) return 0;
      if (tag == 1 && !s->VekRead(&x, ZO_INT)) return 0;
      if (tag == 2 && !s->VekRead(&label, ZO_STRING)) return 0;
      if (tag != 1 && tag != 2) return 0;
    }
    return 1;
  }
};

int instance;
bool handlerSet = false;

}  // namespace

extern "C" {

void DLLSetMemoryErrorHandle() {
  if (handlerSet) return;
  handlerSet = true;
  std::set_new_handler([] { ZOMemoryErrorHandle_(0); });
}

void *ZoTestMeter_CREATE_VEK() {
  DLLSetMemoryErrorHandle();
  return new (std::nothrow) ZoTestMeter;
}

void *ZoTestMeter_GET_APPLICATION_HANDLE() { return &instance; }

void *TestPoint_CREATE_DATA() { return new (std::nothrow) TestPoint; }
}
