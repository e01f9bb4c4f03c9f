#pragma once
// A vek's controller: decides whether input belongs to the kernel (selecting,
// moving and resizing the vek by dragging) or to the vek class, and runs the
// small state machine of those drags.
class ZoSimpleVek;
class NxEvent;
class ZoSimpleController;

// Operation states of a controller.
enum OperateModeType : int {
  ZO_OPE_NONE = 0,
  ZO_OPE_MOVE_ARMED = 1,
  ZO_OPE_RESIZE_ARMED = 2,
  ZO_OPE_MOVING = 3,
  ZO_OPE_RESIZING = 4,
  ZO_OPE_MENU_RESIZE_ARMED = 5,
  ZO_OPE_MENU_MOVE_ARMED = 6,
  ZO_OPE_MENU_RESIZING = 7,
  ZO_OPE_MENU_MOVING = 8,
  ZO_OPE_NOMOVE_ARMED = 9,
  ZO_OPE_NORESIZE_ARMED = 10,
  ZO_OPE_NOMOVE_DRAG = 11,
  ZO_OPE_NORESIZE_DRAG = 12,
  ZO_OPE_SELECTED_MOVE_ARMED = 13,
  ZO_OPE_SELECTED_NOMOVE_ARMED = 14,
  ZO_OPE_SELECTED_MOVING = 15,
  ZO_OPE_SELECTED_NOMOVE_DRAG = 16,
};

// A controller's state; held in the controller itself, so that making one
// for every vek a load reads costs one allocation, not two.
struct ZoSimpleControllerImpl {
  ZoSimpleController *owner;
  OperateModeType state = ZO_OPE_NONE;
};

class ZoSimpleController {
 public:
  ZoSimpleController();
  ZoSimpleController(const ZoSimpleController &) = delete;
  ZoSimpleController &operator=(const ZoSimpleController &) = delete;

 private:
  virtual char basic_button_press(NxEvent *e);
  virtual char basic_button_motion(NxEvent *e);
  virtual char basic_button_release(NxEvent *e);
  virtual char basic_key_press(NxEvent *e);
  virtual char basic_key_release(NxEvent *e);

 protected:
  virtual char button_press(NxEvent *e);
  virtual char button_motion(NxEvent *e);
  virtual char button_release(NxEvent *e);
  virtual char dbl_click(NxEvent *e);
  virtual char key_press(NxEvent *e);
  virtual char key_release(NxEvent *e);
  virtual char enter_notify(NxEvent *e);
  virtual char leave_notify(NxEvent *e);
  virtual char event_handler(NxEvent *e);

 public:
  virtual ~ZoSimpleController();

  ZoSimpleVek *get_vek() const { return vek; }
  OperateModeType get_operation() const;
  // Sets the operation state; the vek's menu commands arm drags with it.
  void set_operation(OperateModeType state);

 protected:
  ZoSimpleControllerImpl state_;
  ZoSimpleControllerImpl *impl;
  ZoSimpleVek *vek;

 private:
  friend class ZoSimpleVek;
  friend class ZoVekView;
  char set_vek(ZoSimpleVek *v);
  // The press on a selected vek.
  void press_selected(NxEvent *e);
  // The base class's press, which a class overriding button_press still
  // gets on the vek's frame.
  char base_button_press(NxEvent *e);
  void end_operation(NxEvent *e, OperateModeType state);
  // The click's selection change: m is the select mode, or 0 for a click on
  // a selected vek.
  static void selection_toggle(ZoSimpleVek *vek, NxEvent *e, char m);
};

// While a drag moves, no vek receives key events.
char &IsVekDragging();

// Records a host callback that opens a vek's property sheet; kept, not called.
void SetThePropertySheetDialogFunction(char (*function)(ZoSimpleVek *));
