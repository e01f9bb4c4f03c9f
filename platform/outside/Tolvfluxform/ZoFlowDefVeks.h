#pragma once
// The veks a screen flow holds. A screen (ZoScreenDefVek) shows its vek file
// while the flow's trigger for it is 1 and takes it away on 0, 2 or 10; a
// condition (ZoScreenConVek, ZoFlowControlVek) watches its previous screen
// while that screen shows and reports effect 5 when its test holds: a slot
// value of a vek of the shown screen compared with a text, or a timer run
// out. Each talks to the flow vek through the dictionary of the flow slot
// its "data" slot is connected to, and defers its work through the flow's
// posted messages.
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"

#include <string>
#include "veks/flow/course/ZoFlowRecords.h"

class NxTimer;
class ZoDictionary;

class ZoFlowDefModel : public ZoSimpleModel {
 public:
  ~ZoFlowDefModel() override;
  char release() override;
  void set_data(void *value);
  ZoDictionary *data = nullptr;
};

class ZoScreenDefModel : public ZoFlowDefModel {
 public:
  void init_slots() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char release() override;
  ZoSimpleModel *copy() override;
  void set_file(void *value);
  void set_label(void *value);
  // The definition as the Screen Definition sheet edits it.
  void fill(ScreenInformation &info) const;
  void take(const ScreenInformation &info);
  char *file = nullptr;
  char *label = nullptr;
  std::int32_t display_mode = 0, operation = 0;
  ZoFlowRect vek_rect, display_rect, icon_rect;
};

class ZoScreenConModel : public ZoFlowDefModel {
 public:
  void init_slots() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char release() override;
  ZoSimpleModel *copy() override;
  void set_kind(void *value);
  void set_testVek(void *value);
  void set_testSlot(void *value);
  void set_op(void *value);
  void set_item(void *value);
  void set_minutes(void *value);
  void set_seconds(void *value);
  // The condition as the Transition Condition dialogs edit it; its strings
  // are the model's. The number slots mirror its kind, first operator and
  // timer.
  ConditionControl rec;
  // 0 a slot value, 1 a program, 2 a timer.
  double kind = 0;
  // 1 complete, 2 partial, 3 no match; 4 =, 5 <, 6 >, 7 <=, 8 >=, 9 !=.
  double op = 1;
  double minutes = 0;
  double seconds = 1;
  ZoScreenConModel();
  // The record replaced by a copy of the given one (its screens' texts
  // left out); the number slots follow.
  void take(const ConditionControl &from);
};

class ZoFlowDefController : public ZoSimpleController {
 public:
  ~ZoFlowDefController() override;

 protected:
  char button_press(NxEvent *e) override;
  char button_release(NxEvent *e) override;
  char dbl_click(NxEvent *e) override;
  char event_handler(NxEvent *e) override;
  char pressed_ = 0;
  char define_ = 0;
};

class ZoFlowDefVek : public ZoSimpleVek {
 public:
  ~ZoFlowDefVek() override;
  ZoFlowDefModel *def_model() const { return static_cast<ZoFlowDefModel *>(get_model()); }
  ZoDictionary *values() const;
  // Posts one of the flow's messages for this vek.
  void post(unsigned message);
  // Sends this vek's dictionary up to its flow slot.
  void report();
  virtual void served(unsigned event, void *data) = 0;
  virtual void data_changed() {}
  // The definition's dialog, opened by a double click.
  virtual void define() = 0;

 protected:
  char initialize() override;
  ZoSimpleController *default_controller() override;
  char release() override;
  char set_Gproperties(NxGraphicContext *gc) override;
  void update_view(int n) override;
};

class ZoScreenDefVek : public ZoFlowDefVek {
 public:
  ~ZoScreenDefVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;
  void served(unsigned event, void *data) override;
  void data_changed() override;
  void define() override;
  ZoSimpleVek *shown() const { return live_shown(); }
  ZoSimpleVek *live_shown() const;
  const char *pointer() const;
  bool gone() const;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleModel *default_model() override;
  char display() override;
  char release() override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  void show_screen();
  void take_away();
  ZoSimpleVek *shown_ = nullptr;
  ULONG shownId_ = 0;
  double acted_ = 0;
  char requested_ = 0;
};

class ZoScreenConVek : public ZoFlowDefVek {
 public:
  ~ZoScreenConVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;
  void served(unsigned event, void *data) override;
  void data_changed() override;
  void define() override;
  ZoScreenConModel *con_model() const { return static_cast<ZoScreenConModel *>(get_model()); }
  bool holds();
  void tick();
  ZoSimpleVek *previous_shown();
  ZoSimpleVek *next_shown();

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleModel *default_model() override;
  char display() override;
  char release() override;
  char tag_entry(ZoTagList *tags) override;

 private:
  void start_judging();
  void stop_judging();
  // The data transfer: the previous screen's value taken when the condition
  // holds, given to the next screen's slot once that screen shows.
  void capture();
  void deliver();
  ZoSimpleVek *shown_by(const char *key);
  int carriedType_ = 0;
  double carriedNumber_ = 0;
  char carriedFlag_ = 0;
  std::string carriedText_;
  NxTimer *timer_ = nullptr;
  NxAction *action_ = nullptr;
  char judging_ = 0;
  char posted_ = 0;
  int elapsed_ = 0;
};

class ZoFlowControlVek : public ZoScreenConVek {
 public:
  const char *get_class_name() override;

 protected:
  ZoSimpleVek *basic_copy() override;
};

// Looked up by the flow dialog library under its mangled name.
char InvalidateScreen(ZoSimpleVek *vek);
