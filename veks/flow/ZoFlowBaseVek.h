/*
 * Splits a scrolling container into a vek, its controller, an inner view, an action class for the
 * bars and two views for printed output. The vek is the hub and keeps the pointers to the views,
 * bars and actions, while an action points back at the vek and the inner view at its owner view.
 * These are raw pointers that start null in the vek, so code has to allow for parts that do not
 * exist yet. The inner view and the controller are friends of the vek and can reach its protected
 * state directly.
 */
#pragma once
// The flow base vek: a container whose children lie in an inner scrolling
// view framed by a vertical and a horizontal scroll bar. The scroll area
// follows the children; the scroll state is saved with the vek. While the
// desk top prints, the vek's print view stands where the inner view stands.
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "print/device/ZoPrintView.h"
#include "print/postscript/ZoPSView.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxRectangle.h"

class ZOScrollBar;
class ZoSave;
class ZoFlowBaseVek;
class NxDraw;
class NxGraphicContext;

class ZoFlowScrollView : public ZoVekView {
 public:
  // The sizes are unsigned while the vek keeps its scroll sizes as int. A negative int passed here
  // would wrap to a huge value, so sizes must be brought to zero or more first.
  ZoFlowScrollView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, NxView *owner);
  ~ZoFlowScrollView() override;

 protected:
  char Draw() override;
  char ButtonDown(NxEvent *e) override;
  char ButtonMotion(NxEvent *e) override;
  char ButtonUp(NxEvent *e) override;
  char ButtonDblClick(NxEvent *e) override;
  char KeyDown(NxEvent *e) override;
  char KeyUp(NxEvent *e) override;

 private:
  char pass(NxEvent *e);
  NxView *owner_view;
};

// One class serves both bars; the number given at construction tells them apart. The vek pointer
// is raw, so an action must not be executed after its vek is gone.
class ZoFlowBaseAction : public NxAction {
 public:
  ZoFlowBaseAction(ZoFlowBaseVek *vek, int which);
  char Execute(void *argument) override;

 private:
  ZoFlowBaseVek *vek_;
  int which_;
};

class ZoFlowBaseController : public ZoSimpleController {
 public:
  ~ZoFlowBaseController() override;
  virtual char viewport_press(NxEvent *e);
  virtual char viewport_motion(NxEvent *e);
  virtual char viewport_release(NxEvent *e);

 protected:
  char button_press(NxEvent *e) override;
  char button_motion(NxEvent *e) override;
  char button_release(NxEvent *e) override;
  char event_handler(NxEvent *e) override;

  char tracking = 0;
};

class ZoFlowBasePRView : public ZoPrintView {
 public:
  using ZoPrintView::ZoPrintView;
  ~ZoFlowBasePRView() override;
  NxRectangle *GetInsetRegion() override;

 protected:
  char DrawBorder() override;
};

// The constructors are inherited and know nothing of members added here, so a new member needs an
// initialiser in its declaration, as inset_ has.
class ZoFlowBasePSView : public ZoPSView {
 public:
  using ZoPSView::ZoPSView;
  ~ZoFlowBasePSView() override;
  NxRectangle *GetInsetRegion() override;

 protected:
  char DrawBorder() override;

 private:
  NxRectangle inset_{0, 0, 0, 0};
};

class ZoFlowBaseVek : public ZoSimpleVek {
 public:
  // With both arguments defaulted this is also the default constructor, and since it is not
  // explicit a plain int converts to a vek.
  ZoFlowBaseVek(int scrollFlags = 3, char hasScrollView = 1);
  ~ZoFlowBaseVek() override;

  // The view that holds the children: the print view while printing.
  ZoVekView *GetScrollView();

  NxRectangle *viewport();
  NxGraphicContext *graphic_context();
  NxDraw *drawing_object();
  void redisplay_parts(int mode);
  void clear_scroll_view();
  void use_scroll_view();
  void use_outer_view();

  // These two have default bodies rather than being pure, so a derived vek may override either one
  // alone.
  virtual void scrolled(int x, int y);
  virtual void draw_overlay(int x, int y);

  // The bars' call-back (which 1 vertical, 2 horizontal).
  void bar_changed();
  // Laying out the bars again (also after a print view drew the border).
  void layout_bars();
  void place_inner_view();

  // The accessors hand out the stored pointers as they are, without creating anything, so the
  // result is null until the part has been made.
  ZOScrollBar *vertical_bar() const { return v_bar; }
  ZOScrollBar *horizontal_bar() const { return h_bar; }
  ZoFlowScrollView *scroll_view_of() const { return scroll_view; }
  NxView *outer() const { return outer_view; }
  int scroll_h() const { return ScrollHNum; }
  int scroll_v() const { return ScrollVNum; }
  int scroll_width() const { return ScrollWidth; }
  int scroll_height() const { return ScrollHeight; }
  bool bars_shown();
  // Compact saving leaves out values equal to their defaults.
  static bool compact_mode(ZoSave *save);

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char show_handle() override;
  char display() override;
  char initialize() override;
  ZoSimpleController *default_controller() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char release() override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;
  ZoVekView *create_printview(NxArea *area) override;

 public:
  char set_background(NxColor *color) override;
  void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) override;
  int get_cursor_type(int x, int y) override;

 protected:
  bool set_up();
  void set_sizes(int x, int y, int width, int height);
  void set_amounts();
  void fit_area(int kind, NxView *child);
  char apply_loaded();
  void free_parts();
  int border() const;

  // These two have no initialiser, unlike the fields after them, so every constructor must set
  // them.
  int scroll_flags;
  char has_scroll_view;
  ZoFlowScrollView *scroll_view = nullptr;
  NxView *outer_view = nullptr;
  NxView *draw_view = nullptr;
  ZOScrollBar *v_bar = nullptr;
  ZOScrollBar *h_bar = nullptr;
  ZoFlowBaseAction *v_action = nullptr;
  ZoFlowBaseAction *h_action = nullptr;
  int ScrollXSize = 0, ScrollYSize = 0, ScrollWidth = 0, ScrollHeight = 0, ScrollVNum = 0, ScrollHNum = 0;
  int last_v = 0, last_h = 0;
  char resizing = 0;
  char moving = 0;
  // This flag and bars_follow start on; the other char flags around them start off.
  char draw_enabled = 1;
  char bars_follow = 1;
  char selected = 0;
  char load_pending = 0;
  char laying_out = 0;
  NxRectangle viewport_{0, 0, 0, 0};

  // Friendship is not inherited: a class derived from either friend must go through the friend's
  // own methods to get at protected members here.
  friend class ZoFlowScrollView;
  friend class ZoFlowBaseController;
};

// C linkage gives a plain, unmangled symbol, so this name cannot be overloaded with another C
// function.
extern "C" ZoVekView *exp_GetScrollView(ZoFlowBaseVek *vek);
