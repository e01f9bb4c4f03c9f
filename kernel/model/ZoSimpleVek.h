#pragma once
// Base class of every vek: its state record, model, controller, view, parent
// and children, the 55 virtual operations every vek class may override, and
// the life cycle from construction to the late freeing by the desk top.
#include "platform/base/types.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxView.h"

class ZoSimpleModel;
class ZoSlot;
class ZoSimpleController;
class ZoVekView;
class ZoVekList;
class ZoIdentify;
class ZoIconVek;
class ZoObserver;
class ZoTagList;
class ZoDeskTop;
class NxArea;
class NxColor;
class NxFont;
class NxGraphicContext;
class NxPopupMenu;
class NxRectangle;
class NxStorage;
class ZoSave;
enum ZOSAVEMODE : int;
struct ZoSimpleVekImpl;
struct ZoVekFileAccess;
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
  ZOOP_RESTORED = 30,
  ZOOP_AFTERLOAD = 31,
  ZOOP_DELETE = 33,
  ZOOP_UNDODELETE = 34,
  ZOOP_DELETEDWITH = 35,
  ZOOP_SHOWNWITH = 36,
  ZOOP_HIDDENWITH = 37,
};

// The slot name of a vek that is not connected.
inline constexpr const char *ZO_NOTCONNECT = "NOTCONNECT";

// Delete marks.
inline constexpr char ZO_DELETED = '1';
inline constexpr char ZO_DELETED_WITH = '2';

class ZoSimpleVek {
 public:
  ZoSimpleVek();
  ZoSimpleVek(const ZoSimpleVek &) = delete;
  ZoSimpleVek &operator=(const ZoSimpleVek &) = delete;

 private:
  virtual char checkConnectLoop(ZoSimpleVek *vek, char *slot);
  virtual char checkConnectLoop(ZoSimpleVek *vek, int level);
  virtual NxPopupMenu *get_menu();
  virtual void set_menu_state();

 protected:
  virtual ZoSimpleVek *basic_copy();
  virtual ZoSimpleVek *single_copy();
  virtual char loop_handler();
  virtual char show_handle();
  virtual int within_handle(int x, int y);
  virtual char display();
  virtual char initialize();
  virtual ZoSimpleModel *default_model();
  virtual ZoSimpleController *default_controller();
  virtual char local_save(NxStorage *storage);
  virtual char local_load(NxStorage *storage);
  virtual char create_view(NxArea *area);
  virtual char set_Gproperties(NxGraphicContext *gc);
  virtual char release();
  virtual void update_view();
  virtual void update_view(int slot);
  virtual char update_criterion(void *newValue, void *currentValue, int type);
  virtual char pre_userhooks(ZOOPERATIONTYPE code, void *argument);
  virtual char post_userhooks(ZOOPERATIONTYPE code, void *argument);
  virtual char pastable(ZoSimpleVek *child);
  virtual char peelable(ZoSimpleVek *child);
  virtual char tag_entry(ZoTagList *tags);
  virtual void set(char *slot, void *value);
  virtual void *gimme(char *slot);
  virtual void update();
  virtual char menu_action(int command);
  virtual ZoVekView *create_printview(NxArea *area);

 public:
  virtual ~ZoSimpleVek();
  virtual char contains_point(int x, int y);
  virtual const char *get_class_name();
  virtual const char *get_vek_name();
  virtual char move(int x, int y, int unused);
  virtual char resize(unsigned width, unsigned height);
  virtual char paste(ZoSimpleVek *parent, int x, int y);
  virtual char peel();
  virtual char set_border(unsigned width, NXBORDERTYPE type);
  virtual char set_foreground(NxColor *color);
  virtual char set_background(NxColor *color);
  virtual char set_font(NxFont *font);
  virtual NxFont *get_font();
  virtual NxColor *get_foreground();
  virtual void iconify();
  virtual char set_controller(ZoSimpleController *controller);
  virtual char set_model(ZoSimpleModel *model);
  virtual char connect(ZoSimpleVek *vek, char *slot);
  virtual char disconnect();
  virtual ZoSlot *get_output();
  virtual char set_output_value(void *value);
  ZoSimpleVek *get_datalink_parent();
  ZoVekList *get_datalink_children(char *slot);
  char set_output(char *slot);
  char check_connect_loop(ZoSimpleVek *parent, char *slot, char notify);
  char set_autoconnect(char *vekName, char *ownName, char *slot);
  char *get_autoconnect_vek_name() const;
  char *get_autoconnect_own_name() const;
  char *get_autoconnect_slotname() const;
  void set_protect_autoconnect(char on);
  char get_protect_autoconnect() const;
  ZoSimpleVek *create_horizon_vek();
  char set_propagation_control(char flags);
  virtual void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code);
  virtual char print();
  virtual int get_cursor_type(int x, int y);

  // Life cycle.
  char create(char *name, NxArea *area, unsigned borderWidth, NXBORDERTYPE borderType);
  void destroy();
  void Destroy();

  // Tree.
  char check_paste_depth(ZoSimpleVek *vek);
  void raise();
  void lower();
  void show();
  void hide();
  void delete_hide();
  void redo_delete_hide();
  void undo_show();
  char isDeleteHide();
  char set_delete_hide_flag(char mark);
  char reset_delete_hide_flag();
  ZoSimpleVek *get_root();
  char isAncestor(ZoSimpleVek *vek);
  ZoSimpleVek *vek_at_point(int x, int y, ZoSimpleVek *excluded);
  void drop_vek(int x, int y);
  // Shows every vek of a loaded tree whose view is meant to be shown.
  void show_loaded_tree();

  // Saving and loading the tree. save(path) writes the tree to the named
  // file (".vek" when it has no type), asking before it overwrites unless
  // force is set; save(storage) writes it to an opened stream; load reads
  // one vek's record after its class name.
  char save(char *path, char force, ZOSAVEMODE mode);
  char save(NxStorage *storage);
  char load(NxStorage *storage);
  // The tree saved into memory in mode 0 or 2: a new copy of the image (the
  // caller deletes it with delete[]) and its size in *length; null on failure.
  char *save(ULONG *length, char unused, ZOSAVEMODE mode);

  // Copies of the tree: its own models, or sharing this vek's model. The
  // copy is hidden, on the desk top; null when refused or failed.
  ZoSimpleVek *copy();
  ZoSimpleVek *shared_copy();
  // Grouping from the group root: one level deeper, or one level less.
  void group();
  void ungroup();

  // Geometry, selection and protection.
  NxPoint get_position();
  NxPoint get_grab_position() const;
  char move_parent_clip(NxRectangle *&rect);
  char select(char exclusive);
  char deselect();
  char set_protection(std::int32_t protection);
  char set_protection(std::int32_t protection, std::int32_t protection2);
  char isProtected(std::int32_t bits) const;
  char isProtected2(std::int32_t bits) const;
  char protect_protection(std::int32_t bits);
  char protect_protection(std::int32_t bits, std::int32_t bits2);
  std::uint32_t &protect_protection();
  std::uint32_t &protect_protection2();
  std::uint32_t get_protection() const;
  std::uint32_t get_protection2() const;
  char popup_vek_menu(int x, int y);
  char call_menu_action(int command);
  char children_userhooks(ZoSimpleVek *origin, char *which, char withIconified, ZOOPERATIONTYPE code);

  // Printing.
  char print_vek(int from, int to, int start, int end);
  char print_draw();

  // Accessors.
  ZoSimpleModel *get_model() const { return model; }
  ZoVekView *get_view() const { return view; }
  ZoSimpleController *get_controller() const { return controller; }
  ZoSimpleVek *get_parent() const { return parent; }
  ZoVekList *get_children() const { return children; }
  ZoIconVek *get_icon() const;
  ZoSimpleVek *get_horizon_vek() const;
  ZoVekView *get_real_view() const;
  char *get_own_name() const;
  char set_own_name(char *name);
  char *get_slotname() const;
  char set_slotname(char *name);
  std::int32_t get_groupDepth() const;
  char isSelected() const;
  char isIconified() const;
  char get_sensitive() const;
  void set_sensitive(char sensitive);
  char *get_vek_memo() const;
  void set_vek_memo(char *memo);
  char get_paste_mode() const;
  void set_paste_mode(char mode);
  char *get_load_path() const;
  void set_load_path(char *path);
  NxColor *get_background();
  char get_border(unsigned *width, NXBORDERTYPE *type);
  char clear(NxArea *area);
  void redisplay();
  char is_runtime();
  void start_propagation();
  char get_propagation_control() const;
  char &propagation_control();
  char set_protect_propagation_control(char on);
  char get_protect_propagation_control() const;

  // Identity: the vek's own, generated at construction.
  ULONG GetCreateVekID() const;

  // Dynamic-load saving: which veks a file (the main file or a content
  // file) holds, and the relation groups through which content files join
  // the models they share with the main file again.
  char collect_save_tree(ZoVekList *list);
  char in_save_scope(ZoVekList *list);
  void clear_dl_relation();
  static void relink_dl_relations(ZoVekList *loaded);
  // Opens a dynamic-load vek and the dynamic-load veks its content holds.
  char open_dl_tree();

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

 protected:
  void propagation();
  ZoSimpleVek *find_datalink_parent();
  char isRelated(ZoSimpleVek *other, char *slot);
  char resize_children();
  // Placement ratios of a child against this vek's view.
  void set_child_ratio(ZoSimpleVek *child);

  ZoSimpleVekImpl *impl;
  ZoSimpleModel *model;
  ZoSimpleController *controller;
  ZoVekView *view;
  ZoSimpleVek *parent;
  ZoVekList *children;

 private:
  friend class ZoSimpleModel;
  friend class ZoSimpleController;
  friend class ZoVekView;
  friend class ZoVekManager;
  friend class ZoDeskTop;
  friend class UndoBuffer;
  friend class ZoMenuAction;
  friend struct ZoVekDrag;
  friend struct ZoConnection;
  friend struct ZoVekFileAccess;
  friend struct ZoBroadcastStep;
  friend class ZoToolHelp;
  // Apply in the property window runs inside the veks' operation hooks.
  friend class ZOVekPropertySheet;
  // The print jobs swap a vek's view for a print view while it prints.
  friend class ZoPrintControl;
  friend class ZoPrintView;
  friend class ZoPSCanvas;
  friend class ZoPSView;
  friend class CZOView;
  // The kernel's icon-like veks reach into the veks they stand for.
  friend class ZoIconVek;
  friend class ZoAnchorVek;
  friend class ZoSysAnchorVek;
  friend class ZoDynamicLoadVek;

  // Appends the vek and what belongs with it to the list in save order,
  // numbering each; false when the tree holds a shown dynamic-load vek.
  char saveBuffer(ZoVekList *list);
  // The native tree writer for trees with shown dynamic-load veks: their
  // contents into content files, then the main file's records.
  char save_tree(NxStorage *storage);
  // Appends the vek and what belongs with it to the list in copy order.
  char copyBuffer(ZoVekList *list);
  // Links a new copy from the indexes into the list of copies: models,
  // icons and horizon veks first (copy bit clear), then paste and connect.
  char reConnect(ZoVekList *list);
  ZoSimpleVek *copy_tree(bool shared);
  void deepen_group();
  void flatten_group();
  // Links a vek and its icon both ways (the loaders).
  static void link_icon(ZoSimpleVek *vek, ZoIconVek *icon);

  char connect_by_dialog(ZoSimpleVek *target, int x, int y, ZoSimpleVek *vek, char autoconnect, int mode);
  char kill_vek();
  // Destroy's steps: 0 refused by the hook, 1 destroyed before, 2 done.
  int run_destroy();
  void toggleSelectVek(char exclusive);
  void unselect_quietly();
  // Cuts the connections of this subtree to veks above the peeled vek.
  void cut_connections(int depth);
  char delete_hide_steps(bool withChildrenHooks);
  // A vek of this subtree is connected across the drop of its ancestor.
  char connected_across(int depth);
  ZoIdentify *file_identity();
  void drop_file_identity();
  void free_parts();
  void free_state();
  // What a vek deleted without Destroy leaves behind refers to it no longer.
  void detach_deleted();
  // An anchor of the class standing for this vek, made and shown.
  char make_anchor(const char *className);
};

// Process-wide byte set while a destroy runs: peel then skips the parent's
// consent and the desk top postpones its late deletion.
char &IsVekDestroying();
