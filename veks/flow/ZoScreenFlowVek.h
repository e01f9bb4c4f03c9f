/*
 * Declares the model, controller and vek that together form an editable, runnable flow. The
 * controller holds only the state of a drag and hands its result to the vek, then asks the model
 * for a slot. The model carries the slot being changed in changing_slot and changing_value, which
 * the vek reads while it handles the update. The vek owns the state list, the selection and the
 * line drawer, and reaches its model through an unchecked cast, so the two classes must be used
 * together.
 */
#pragma once
// The screen-flow vek: a flow base vek whose children are screen and
// condition veks, each connected to a dynamic dictionary slot of the flow
// vek's model (DefSlot<n>, CondSlot<n>). It draws the transitions, keeps the
// structure in its state list and runs, pauses and restarts the flow.
#include "kernel/model/ZoSimpleModel.h"
#include "veks/flow/ZoFlowBaseVek.h"
#include "veks/flow/ZoFlowLine.h"
#include "veks/flow/ZoScrStatList.h"

#include <memory>

class NxColor;
class ZoDictionary;
class ZoVekList;

// Events between the flow vek and its screen and condition veks.
inline constexpr unsigned ZOFLOW_EVENT_UPDATESCREEN = 0x70010000u;
inline constexpr unsigned ZOFLOW_EVENT_JUDGECONDITION = 0x70020000u;
inline constexpr unsigned ZOFLOW_EVENT_CARRY = 0x70030000u;
// The event data is the file name as char text, which the sender frees once the send returns.
inline constexpr unsigned ZOFLOW_EVENT_DROPFILE = 0x70040000u;
// The event data is an array of two vek pointers, previous first; both must be children of the
// receiving flow.
inline constexpr unsigned ZOFLOW_EVENT_JOIN = 0x90010000u;

class ZoScreenFlowModel : public ZoSimpleModel {
 public:
  ZoScreenFlowModel();
  ~ZoScreenFlowModel() override;

  char connect_vek(ZoSimpleVek *vek, char *slot) override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;
  ZoSimpleModel *copy() override;

  virtual int fixed_slot_count_of() { return 5; }
  virtual bool add_dynamic_slot(const char *name, int type, void *value);
  virtual bool restore_dynamic_slots();
  virtual bool new_screen_slot();
  virtual bool new_condition_slot(const char *prev, const char *next);
  bool remove_dynamic_slot(const char *name);

  void cmd_restart(void *);
  void cmd_pause(void *);
  void set_currentVekName(void *value);
  void cmd_setStartScreen(void *);
  void cmd_deleteItem(void *);
  void dynamic_setter(void *value);

  // The slot name a number gives: four digits, or none past 9999.
  static bool slot_name(char *out, unsigned size, const char *prefix, int number);
  static ZoDictionary *screen_dictionary(const char *slotName);
  ZoDictionary *condition_dictionary(const char *slotName, const char *prev, const char *next);
  ZoDictionary *slot_dictionary(const char *name);

  // Slots from this index on are the dynamic ones; rebuild_state_list starts its walk here.
  int fixed_slot_count = 5;
  // 1 means running, when drops and the rubber band are refused. In state 2, the paused one,
  // adding or deleting a child sets changed_while_paused. 0 lets the flow be started when it is
  // opened at run time.
  int run_state = 0;
  char changed_while_paused = 0;
  int next_def_number = 1;
  int next_cond_number = 1;
  char *currentVekName = nullptr;
  // Slot name and dictionary of the change in progress. update_view and make_child read both, so
  // they must be set before the vek is notified.
  char *changing_slot = nullptr;
  ZoDictionary *changing_value = nullptr;
  // Neighbour names of the condition being entered in the state list. rebuild_state_list fills
  // them for each condition and frees them when it ends.
  char *new_prev_slot = nullptr;
  char *new_next_slot = nullptr;
  ZoDictionary *slot_table = nullptr;
  // Holds for each condition slot a text of the form "previous,next,". It is needed only until the
  // state list is rebuilt after a load or copy, and is then deleted along with slot_table.
  ZoDictionary *flow_table = nullptr;
  char runtime_mode = 0;
  char rebuild_slots = 0;

 private:
  bool runtime();
  void free_tables();
};

class ZoScreenFlowController : public ZoFlowBaseController {
 public:
  ~ZoScreenFlowController() override;
  char viewport_press(NxEvent *e) override;
  char viewport_motion(NxEvent *e) override;
  char viewport_release(NxEvent *e) override;

 protected:
  char event_handler(NxEvent *e) override;

 private:
  bool band_allowed();
  void draw_band(NxRectangle *r);
  NxPoint drag_delta;
  char dragging = 0;
  NxPoint *anchor = nullptr;
  // Both rectangles exist from press to release: band is the wanted one, and drawn_band the one
  // last put on the screen.
  NxRectangle *band = nullptr;
  NxRectangle *drawn_band = nullptr;
  NxGraphicContext *band_gc = nullptr;
};

class ZoScreenFlowVek : public ZoFlowBaseVek {
 public:
  ZoScreenFlowVek();
  ~ZoScreenFlowVek() override;

  const char *get_class_name() override;
  const char *get_vek_name() override;
  char set_foreground(NxColor *color) override;
  char set_background(NxColor *color) override;
  NxColor *get_foreground() override;
  void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) override;
  void draw_overlay(int x, int y) override;

  virtual bool rebuild_state_list(char notify);
  virtual bool draw_transitions();
  virtual bool send_slot_values(ZoDictionary *list);

  // The cast is not checked: default_model supplies the matching class, and any replacement model
  // has to derive from it. The result can be null, which most methods test.
  ZoScreenFlowModel *flow_model() const { return static_cast<ZoScreenFlowModel *>(get_model()); }
  ZoScrStatList *states() const { return state_list; }
  ZoVekList *selection() const { return selected_items; }
  NxColor *line_colour() const { return line_color; }

  // Set by the controller for the next new screen or condition.
  void set_drop_rect(NxRectangle *r);
  void set_new_pair(ZoSimpleVek **pair) { new_pair = pair; }

  char judging = 0;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  ZoSimpleController *default_controller() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char set_Gproperties(NxGraphicContext *gc) override;
  char release() override;
  void update_view(int n) override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char peelable(ZoSimpleVek *child) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  friend class ZoScreenFlowController;
  bool make_members();
  bool make_child(bool screen);
  bool start_flow(bool automatic);
  bool delete_selected();
  bool automatic_start();
  void default_events(bool on);
  void protect();

  std::unique_ptr<ZoFlowLine> line;
  NxColor *line_color = nullptr;
  // Name of the start screen read from storage or taken over by a copy, owned here until the state
  // list can accept it.
  char *loaded_start_name = nullptr;
  // Set after a load in runtime mode and cleared by the first automatic start.
  char auto_start = 0;
  ZoVekList *selected_items = nullptr;
  ZoScrStatList *state_list = nullptr;
  NxRectangle *drop_rect = nullptr;
  // Borrowed pointer to the two veks a new condition will join; null outside such a request. The
  // controller points it at pair_, which outlives the event data.
  ZoSimpleVek **new_pair = nullptr;
  ZoSimpleVek *pair_[2] = {nullptr, nullptr};
};
