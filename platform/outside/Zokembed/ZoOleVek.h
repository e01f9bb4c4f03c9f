#pragma once
// The OLE vek: a vek holding one object of another application (embedded,
// linked or a picture). It keeps the operand record of the desktop's OLE
// controller and asks the desktop for every act on the object: a double
// click inserts an object into an empty vek and opens the one it holds;
// Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste it; data and files dropped on
// it become its object. Its slot "Text" holds the object's text.
#include "desktop/ZoOle.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"

#include <cstdint>
#include <functional>

class QTimer;

class ZoOleModel : public ZoSimpleModel {
 public:
  ~ZoOleModel() override;
  ZoSimpleModel *copy() override;
  void set_text(void *value);
  char *text = nullptr;

 protected:
  void init_slots() override;
  char initialize() override;
  char release() override;
};

class ZoOleController : public ZoSimpleController {
 public:
  ~ZoOleController() override;

 protected:
  char dbl_click(NxEvent *e) override;
  char key_press(NxEvent *e) override;
  char event_handler(NxEvent *e) override;
};

class ZoOleVek : public ZoSimpleVek {
 public:
  ~ZoOleVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;

  // The desktop's controller on this vek's record, kept up to date with the
  // vek's place first.
  bool ole(ZOOLEOPERATETYPE op, std::intptr_t parameter = 0);
  ZOOLE_INFORMATION &record() { return info_; }
  std::int32_t file_number() const { return fileNumber_; }
  // Runs the action once the left button is up (replacing one still waiting).
  void when_button_up(std::function<void()> action);

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char display() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  ZoSimpleController *default_controller() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char release() override;
  char tag_entry(ZoTagList *tags) override;

 private:
  friend class ZoOleController;
  ZoOleModel *ole_model() const;
  void take_events();
  // Takes the number as this vek's object file, -1 when another vek holds it.
  void hold_number(std::int32_t number);
  ZOOLE_INFORMATION info_;
  // The object file last written for this vek, -1 for none yet.
  std::int32_t fileNumber_ = -1;
  QTimer *waiting_ = nullptr;
  std::function<void()> waitingAction_;
};
