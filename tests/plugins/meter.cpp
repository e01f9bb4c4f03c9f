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
}
