#pragma once
// Base class of every vek: its state record, model, controller, view, parent
// and children.
//
// Only the part that the identity, list, value and model code uses is here so
// far; the rest of the vek's operations are added with the vek life cycle.
#include "platform/base/types.h"

class ZoSimpleModel;
class ZoSlot;
class ZoSimpleController;
class ZoVekView;
class ZoVekList;
class ZoIdentify;
class ZoIconVek;
class ZoObserver;
class NxColor;
class NxFont;
struct ZoSimpleVekImpl;
struct ZoInterfaceNode;

// Codes of vek operations given to the user hooks and to the parent's
// operation notification.
enum ZOOPERATIONTYPE : int {
  ZOOP_MOVE = 0,
  ZOOP_RESIZE = 1,
  ZOOP_PASTE = 2,
  ZOOP_PEEL = 3,
  ZOOP_CONNECT = 4,
  ZOOP_DISCONNECT = 5,
  ZOOP_COPY = 6,
  ZOOP_SHAREDCOPY = 7,
  ZOOP_SELECT = 9,
  ZOOP_DESELECT = 10,
  ZOOP_DESTROY = 11,
  ZOOP_GROUP = 12,
  ZOOP_UNGROUP = 13,
  ZOOP_SAVE = 14,
  ZOOP_SHOW = 15,
  ZOOP_HIDE = 16,
  ZOOP_RAISE = 17,
  ZOOP_LOWER = 18,
  ZOOP_PROTECTION = 19,
  ZOOP_LOAD = 20,
  ZOOP_ICONIFY = 21,
  ZOOP_SINGLECOPY = 22,
  ZOOP_PROPAGATIONCONTROL = 23,
  ZOOP_COPIED = 24,
  ZOOP_LOADSHOWN = 25,
  ZOOP_SAVED = 26,
  ZOOP_ICONIFIEDWITH = 27,
  ZOOP_OPENEDWITH = 28,
  ZOOP_MINIMIZED = 29,
};

// The slot name of a vek that is not connected.
inline constexpr const char *ZO_NOTCONNECT = "NOTCONNECT";

class ZoSimpleVek {
 public:
  ZoSimpleVek();
  ZoSimpleVek(const ZoSimpleVek &) = delete;
  ZoSimpleVek &operator=(const ZoSimpleVek &) = delete;

 protected:
  virtual char loop_handler();
  virtual void update_view();
  virtual void update_view(int slot);
  virtual char update_criterion(void *newValue, void *currentValue, int type);
  virtual char pre_userhooks(ZOOPERATIONTYPE code, void *argument);
  virtual char post_userhooks(ZOOPERATIONTYPE code, void *argument);
  virtual void set(char *slot, void *value);
  virtual void *gimme(char *slot);
  virtual void update();

 public:
  virtual ~ZoSimpleVek();
  virtual const char *get_class_name();
  virtual char set_foreground(NxColor *color);
  virtual char set_background(NxColor *color);
  virtual char set_font(NxFont *font);
  virtual char set_model(ZoSimpleModel *model);
  virtual char disconnect();
  virtual ZoSlot *get_output();
  virtual char set_output_value(void *value);
  virtual void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code);

  ZoSimpleModel *get_model() const { return model; }
  ZoVekView *get_view() const { return view; }
  ZoSimpleVek *get_parent() const { return parent; }
  ZoVekList *get_children() const { return children; }
  ZoIconVek *get_icon() const;
  ZoSimpleVek *get_horizon_vek() const;
  ZoVekView *get_real_view() const;
  char *get_slotname() const;
  char set_slotname(char *name);
  void start_propagation();
  char isDeleteHide();
  char isSelected() const;
  char get_propagation_control() const;
  char &propagation_control();

  // Identity: the vek's own, generated at construction.
  ULONG GetCreateVekID() const;

  // Pre-order index of a vek in a tree (icon and dynamic-load veks continue
  // into the children of the vek they stand for).
  static int GetID(ZoSimpleVek *root, ZoSimpleVek *vek);
  static ZoSimpleVek *GetVek(ZoSimpleVek *root, int index);

  // Virtual slots of a composite vek.
  char SetVirtualSlots(ZoInterfaceNode *list);
  void DeleteVirtualSlots();
  void virtual_set(char *name, void *value);
  void *virtual_get_value(char *name);
  int virtual_get_type(char *name);
  void virtual_set_background(NxColor *color);
  void virtual_set_foreground(NxColor *color);
  void virtual_set_font(NxFont *font);
  char attach(ZoObserver *observer);
  char detach(ZoObserver *observer);

  // Declared for the model and the vek manager; they come with the vek's
  // life cycle and selection.
  void destroy();
  char deselect();

 protected:
  void propagation();
  ZoSimpleVek *find_datalink_parent();

  ZoSimpleVekImpl *impl;
  ZoSimpleModel *model;
  ZoSimpleController *controller;
  ZoVekView *view;
  ZoSimpleVek *parent;
  ZoVekList *children;

 private:
  friend class ZoSimpleModel;
  friend class ZoVekManager;
  void free_state();
};
