/*
 * Implements a vek whose children lie in an inner view that slides behind two scroll bars. The
 * outer view carries border and bars; the inner view is moved by the negative scroll offsets and
 * holds the children's views. A bar's action ends in bar_changed, which reads the positions,
 * places the inner view and redraws, while changes to children arrive in operation_notification
 * and resize the scrolled area through fit_area. The member view normally names the outer view and
 * is switched to the inner one only for a moment, and draw_view tells display and show_handle
 * which of the two is being painted.
 */
#include "veks/flow/ZoFlowBaseVek.h"

#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "kernel/model/ZoValue.h"
#include "platform/outside/Zocommons/ZoSaveHelp.h"
#include "platform/outside/Zokglide/ZOScrollBar.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "veks/flow/ZoScrStatList.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxSystem.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {
// Only drops const for interfaces that take char pointers; string literals are passed through it,
// so the receiver must not write to them.
char *N(const char *s) { return const_cast<char *>(s); }
constexpr unsigned kShiftModifier = 272;
constexpr unsigned kCtrlModifier = 273;
constexpr const char *kTable = "ZoFlowBaseVek";
int barWidth() { return NxGetSystemSize(NXSSIZE_VSCROLLWIDTH); }
int barHeight() { return NxGetSystemSize(NXSSIZE_HSCROLLHEIGHT); }
// The cast is unchecked: callers have to pass a view that really is a ZoVekView.
ZoDeskTop *deskOf(NxView *view) { return view ? static_cast<ZoVekView *>(view)->GetDeskTop() : nullptr; }
}  // namespace

// ---- inner view ----------------------------------------------------------------

ZoFlowScrollView::ZoFlowScrollView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, NxView *owner)
    : ZoVekView(x, y, width, height, vek), owner_view(owner) {}

ZoFlowScrollView::~ZoFlowScrollView() = default;

// Names this view as the one being painted while the base class draws, so that display and
// show_handle pick the inner view's part of the work. Afterwards the outer view is put back, as a
// later drawing of it sets nothing itself.
char ZoFlowScrollView::Draw() {
  auto *flow = static_cast<ZoFlowBaseVek *>(GetVek());
  if (!flow) return 1;
  flow->draw_view = this;
  ZoVekView::Draw();
  flow->draw_view = owner_view;
  return 1;
}

// The vek's controller serves what reaches the inner view, as the outer view's.
char ZoFlowScrollView::pass(NxEvent *e) { return owner_view ? NxSendEvent(owner_view, e, nullptr) : 0; }
char ZoFlowScrollView::ButtonDown(NxEvent *e) { return pass(e); }
char ZoFlowScrollView::ButtonMotion(NxEvent *e) { return pass(e); }
char ZoFlowScrollView::ButtonUp(NxEvent *e) { return pass(e); }
char ZoFlowScrollView::ButtonDblClick(NxEvent *e) { return pass(e); }
char ZoFlowScrollView::KeyDown(NxEvent *e) { return pass(e); }
char ZoFlowScrollView::KeyUp(NxEvent *e) { return pass(e); }

// ---- bars' action ----------------------------------------------------------------

ZoFlowBaseAction::ZoFlowBaseAction(ZoFlowBaseVek *vek, int which) : NxAction(vek, nullptr), vek_(vek), which_(which) {}

// Both bars end here in the same call. bar_changed reads the two positions itself, so it makes no
// difference which bar moved.
char ZoFlowBaseAction::Execute(void *) {
  if (vek_) vek_->bar_changed();
  return 1;
}

// ---- controller --------------------------------------------------------------------

ZoFlowBaseController::~ZoFlowBaseController() = default;
// Hooks for events inside the viewport that neither a bar nor a running operation has taken. A
// derived controller overrides them; these defaults just count the event as handled.
char ZoFlowBaseController::viewport_press(NxEvent *) { return 1; }
char ZoFlowBaseController::viewport_motion(NxEvent *) { return 1; }
char ZoFlowBaseController::viewport_release(NxEvent *) { return 1; }

// With shift or ctrl held the press belongs to the base controller. Otherwise the bars are asked
// first, then the viewport; a press outside both is still reported as handled.
char ZoFlowBaseController::button_press(NxEvent *e) {
  auto *flow = static_cast<ZoFlowBaseVek *>(vek);
  if (!flow || e->IsModifier(kShiftModifier) || e->IsModifier(kCtrlModifier)) return ZoSimpleController::button_press(e);
  // Set before the bars are asked, so that it already holds during their Press, and cleared again
  // when neither takes the event.
  tracking = 1;
  if ((flow->v_bar && flow->v_bar->Press(e)) || (flow->h_bar && flow->h_bar->Press(e))) return 1;
  tracking = 0;
  NxRectangle *v = flow->viewport();
  if (v && v->ContainsPoint(e->GetRootX(), e->GetRootY())) return viewport_press(e);
  return 1;
}

// An operation of the base controller, such as a move in progress, comes first, then a bar being
// dragged, then the viewport. While tracking, the pointer may leave the bar without the viewport
// getting the motion.
char ZoFlowBaseController::button_motion(NxEvent *e) {
  auto *flow = static_cast<ZoFlowBaseVek *>(vek);
  if (!flow) return 0;
  if (get_operation() != ZO_OPE_NONE) return ZoSimpleController::button_motion(e);
  if (tracking) {
    if (flow->v_bar && flow->v_bar->Motion(e)) return 1;
    if (flow->h_bar) flow->h_bar->Motion(e);
    return 1;
  }
  return viewport_motion(e);
}

char ZoFlowBaseController::button_release(NxEvent *e) {
  auto *flow = static_cast<ZoFlowBaseVek *>(vek);
  if (!flow) return 0;
  if (get_operation() != ZO_OPE_NONE) return ZoSimpleController::button_release(e);
  if (tracking) {
    // Cleared before a bar handles the release, so that the tracking ends whichever bar answers
    // and whatever it returns.
    tracking = 0;
    if (flow->v_bar && flow->v_bar->Release(e)) return 1;
    if (flow->h_bar) flow->h_bar->Release(e);
    return 1;
  }
  return viewport_release(e);
}

char ZoFlowBaseController::event_handler(NxEvent *e) {
  auto *flow = static_cast<ZoFlowBaseVek *>(vek);
  MSG *m = e ? NxGetBasicEvent(e) : nullptr;
  if (!flow || !m || m->message != 0x83) return 0;
  NxRectangle *hr = flow->h_bar ? flow->h_bar->GetRectangle() : nullptr;
  NxRectangle *vr = flow->v_bar ? flow->v_bar->GetRectangle() : nullptr;
  // Each bar keeps its length and takes the present system thickness. The inner view is placed
  // again only if both could be resized, as the viewport depends on both.
  if (hr && vr && flow->h_bar->Resize(hr->Width(), unsigned(barHeight())) &&
      flow->v_bar->Resize(unsigned(barWidth()), vr->Height()))
    flow->place_inner_view();
  return 0;
}

// ---- print views ----------------------------------------------------------------------

namespace {
ZoFlowBaseVek *flowOf(ZoVekView *view) { return static_cast<ZoFlowBaseVek *>(view->GetVek()); }
}  // namespace

ZoFlowBasePRView::~ZoFlowBasePRView() = default;
// The base class's rectangle is overwritten in place with the viewport, which leaves the strips of
// the bars out of the print. Without a viewport it stays as the base class gave it.
NxRectangle *ZoFlowBasePRView::GetInsetRegion() {
  NxRectangle *inset = ZoPrintView::GetInsetRegion();
  ZoFlowBaseVek *flow = flowOf(this);
  if (NxRectangle *v = flow ? flow->viewport() : nullptr) inset->SetRectangle(v->X(), v->Y(), v->Width(), v->Height());
  return inset;
}
char ZoFlowBasePRView::DrawBorder() {
  ZoFlowBaseVek *flow = flowOf(this);
  // The print view has a border width of its own, so the outer view's is taken over just before
  // drawing.
  if (flow && flow->outer()) SetBorderWidth(flow->outer()->GetBorderWidth());
  const char ok = ZoPrintView::DrawBorder();
  return ok;
}

ZoFlowBasePSView::~ZoFlowBasePSView() = default;
// Unlike the other print view, this one leaves the base rectangle untouched and returns its own
// member, which the next call overwrites.
NxRectangle *ZoFlowBasePSView::GetInsetRegion() {
  NxRectangle *base = ZoPSView::GetInsetRegion();
  ZoFlowBaseVek *flow = flowOf(this);
  NxRectangle *v = flow ? flow->viewport() : nullptr;
  if (!v) return base;
  inset_.SetRectangle(v->X(), v->Y(), v->Width(), v->Height());
  return &inset_;
}
char ZoFlowBasePSView::DrawBorder() {
  ZoFlowBaseVek *flow = flowOf(this);
  if (flow && flow->outer()) SetBorderWidth(flow->outer()->GetBorderWidth());
  const char ok = ZoPSView::DrawBorder();
  return ok;
}

// ---- the vek ------------------------------------------------------------------------------

ZoFlowBaseVek::ZoFlowBaseVek(int scrollFlags, char hasScrollView) : scroll_flags(scrollFlags), has_scroll_view(hasScrollView) {}
ZoFlowBaseVek::~ZoFlowBaseVek() = default;

// A derived class has to return its own kind here, and one derived from this class, since
// single_copy casts the result unchecked. Null means there was no memory.
ZoSimpleVek *ZoFlowBaseVek::basic_copy() { return new (std::nothrow) ZoFlowBaseVek(3, 1); }
ZoSimpleController *ZoFlowBaseVek::default_controller() { return new (std::nothrow) ZoFlowBaseController; }
// Called after the inner view has been placed at new offsets and before it is redrawn, for derived
// classes that keep something in step with the scrolling.
void ZoFlowBaseVek::scrolled(int, int) {}
// Called by display while the inner view is painted; a derived class draws on top of the contents
// here.
void ZoFlowBaseVek::draw_overlay(int, int) {}

int ZoFlowBaseVek::border() const { return outer_view ? outer_view->GetBorderWidth() : 0; }

// Each bar must be thinner than half the inset in its direction. With bars of 17, an inset 34 wide
// gives 17 < 17 and no bars, while 36 gives 17 < 18. One direction that is too small hides both
// bars.
bool ZoFlowBaseVek::bars_shown() {
  NxRectangle *inset = outer_view ? outer_view->GetInsetRegion() : nullptr;
  return inset && barWidth() < int(inset->Width()) / 2 && barHeight() < int(inset->Height()) / 2;
}

// The part of the inset the bars leave free: an inset of 200 by 100 with bars of 17 gives 183 by
// 83. The result is a shared member that the next call overwrites, so copy it to keep it. Null
// until set_up has noted the outer view.
NxRectangle *ZoFlowBaseVek::viewport() {
  NxRectangle *inset = outer_view ? outer_view->GetInsetRegion() : nullptr;
  if (!inset) return nullptr;
  if (bars_shown())
    viewport_.SetRectangle(inset->X(), inset->Y(), inset->Width() - unsigned(barWidth()), inset->Height() - unsigned(barHeight()));
  else
    viewport_.SetRectangle(inset->X(), inset->Y(), inset->Width(), inset->Height());
  return &viewport_;
}

// Gives the view to draw contents on: normally the inner view, but in printing whatever view
// stands for the vek at the time. It can be null before set_up.
ZoVekView *ZoFlowBaseVek::GetScrollView() {
  // While a print view stands for the vek, it is the one drawn on.
  if (view && view != outer_view && view != scroll_view) return view;
  ZoDeskTop *desk = deskOf(view);
  if (desk && desk->print_mode()) return view;
  return scroll_view;
}

extern "C" ZoVekView *exp_GetScrollView(ZoFlowBaseVek *vek) { return vek ? vek->GetScrollView() : nullptr; }

// Goes through GetScrollView, so code that draws with it needs no separate path for printing.
NxGraphicContext *ZoFlowBaseVek::graphic_context() {
  ZoVekView *v = GetScrollView();
  return v ? v->GetGraphicContext() : nullptr;
}

NxDraw *ZoFlowBaseVek::drawing_object() {
  ZoVekView *v = GetScrollView();
  return v ? v->GetDraw() : nullptr;
}

// Base class methods work on the member view. Switching it makes them act on the inner view, and
// use_outer_view has to follow before anything else relies on it.
void ZoFlowBaseVek::use_scroll_view() {
  if (scroll_view) view = scroll_view;
}
void ZoFlowBaseVek::use_outer_view() {
  if (outer_view) view = static_cast<ZoVekView *>(outer_view);
}

void ZoFlowBaseVek::clear_scroll_view() {
  if (scroll_view) scroll_view->Clear(nullptr);
}

// Mode 2 redraws the contents, mode 1 the bars, mode 0 both. Nothing happens until the two views
// exist.
void ZoFlowBaseVek::redisplay_parts(int mode) {
  if (!scroll_view || !outer_view) return;
  if (mode == 0 || mode == 2) {
    // With bars_follow off, display does not lay the bars out again for a redraw that concerns the
    // contents alone.
    bars_follow = 0;
    use_scroll_view();
    redisplay();
    use_outer_view();
    bars_follow = 1;
  }
  if (mode == 0 || mode == 1) {
    NxRectangle *v = viewport();
    NxRectangle *inset = outer_view->GetInsetRegion();
    if (v && inset && bars_shown()) {
      // The corner where the bars meet is covered by neither of them. For the 200 by 100 inset
      // above it is 17 by 17, starting 183 right and 83 down from the inset's origin.
      NxRectangle corner(v->X() + int(v->Width()), v->Y() + int(v->Height()), inset->Width() - v->Width(),
                         inset->Height() - v->Height());
      clear(&corner);
    }
    const char saved = draw_enabled;
    // Refreshing a bar can make the vek draw itself; with drawing off, display leaves out the
    // overlay. The former state is put back rather than forced on.
    draw_enabled = 0;
    if (v_bar) v_bar->Refresh();
    if (h_bar) h_bar->Refresh();
    draw_enabled = saved;
  }
}

// Builds the bars, their actions and the inner view around the existing view, which has to be
// there already. On failure the parts made so far stay in their members for free_parts to delete.
bool ZoFlowBaseVek::set_up() {
  outer_view = view;
  draw_view = view;
  if (!outer_view) return false;
  v_bar = new (std::nothrow) ZOScrollBar(outer_view, 1, 1);
  v_action = new (std::nothrow) ZoFlowBaseAction(this, 1);
  h_bar = new (std::nothrow) ZOScrollBar(outer_view, 2, 1);
  h_action = new (std::nothrow) ZoFlowBaseAction(this, 2);
  if (!v_bar || !v_action || !h_bar || !h_action) return false;
  v_bar->SetAction(v_action);
  h_bar->SetAction(h_action);
  NxRectangle *v = viewport();
  const int b = border();
  scroll_view = new (std::nothrow) ZoFlowScrollView(v->X(), v->Y(), unsigned(std::max(1, int(v->Width()) - 2 * b)),
                                                    unsigned(std::max(1, int(v->Height()) - 2 * b)), this, outer_view);
  if (!scroll_view) return false;
  // The scrolled area starts as large as the viewport, so at first there is nothing to scroll.
  ScrollXSize = v->X();
  ScrollYSize = v->Y();
  ScrollWidth = int(v->Width());
  ScrollHeight = int(v->Height());
  // The outer view draws the border, so the inner one has none and is shifted inwards by the
  // border width instead.
  scroll_view->SetBorderWidth(0);
  if (NxColor *bg = outer_view->GetBackground()) scroll_view->SetBackground(bg);
  scroll_view->SetTransparentMode(outer_view->GetTransparentMode());
  scroll_view->Append(outer_view, b, b);
  // The bars lie in front of the children's view.
  v_bar->Raise();
  h_bar->Raise();
  // Marks the view as to be shown, which makes the following place_inner_view show it although it
  // was not visible before.
  scroll_view->Shown() = 1;
  place_inner_view();
  layout_bars();
  return true;
}

// The base class has to go first, because set_up needs the view it provides. The sizes are then
// taken from the inner view as it really came out.
char ZoFlowBaseVek::initialize() {
  if (!ZoSimpleVek::initialize()) return 0;
  if (!has_scroll_view || !set_up()) return 0;
  NxRectangle *r = scroll_view->GetRegion();
  set_sizes(r->X(), r->Y(), int(r->Width()) - border(), int(r->Height()) - border());
  return 1;
}

// Shifts the inner view by the scroll offsets and enlarges it by the same amount, so that its far
// edges still reach the end of the viewport. With border 1, offset 30 and a viewport 183 wide, it
// starts at -29 and is 213 wide, ending at 184, which is 1 + 183.
void ZoFlowBaseVek::place_inner_view() {
  if (!scroll_view || !outer_view) return;
  // During a resize a bar may already have gone back to 0 while the offset still holds the old
  // value; the offset then follows the bar.
  if (resizing) {
    if (ScrollHNum && h_bar && h_bar->GetPosition() == 0) {
      ScrollHNum = last_h = 0;
      h_bar->SetPosition(0);
    }
    if (ScrollVNum && v_bar && v_bar->GetPosition() == 0) {
      ScrollVNum = last_v = 0;
      v_bar->SetPosition(0);
    }
  }
  NxRectangle *v = viewport();
  if (!v) return;
  // When the vek moves, the origin of the scrolled area has to follow the viewport. Its width and
  // height stay.
  if (moving) {
    ScrollXSize = v->X();
    ScrollYSize = v->Y();
    set_sizes(ScrollXSize, ScrollYSize, ScrollWidth, ScrollHeight);
  }
  const int b = border();
  // Keeps the overlay from being drawn at the places in between. During a move or resize drawing
  // comes back before Show, so that Show paints the overlay; otherwise it comes back after.
  draw_enabled = 0;
  const bool shown = scroll_view->Visibled();
  if (shown) scroll_view->Hide();
  scroll_view->Move(b - ScrollHNum, b - ScrollVNum);
  // Calls the wrapper's version directly and passes by the override for vek views, as this resize
  // is no operation on the vek. The size is kept at 1 or more.
  scroll_view->NxView::Resize(unsigned(std::max(1, int(v->Width()) + ScrollHNum)),
                              unsigned(std::max(1, int(v->Height()) + ScrollVNum)));
  if (resizing || moving) draw_enabled = 1;
  if (shown || scroll_view->Shown()) scroll_view->Show();
  draw_enabled = 1;
}

// Takes over the area and hands it to the bars. A range runs from 0 to the size less one, so a
// height of 300 gives 0 to 299; the amounts depend on the same sizes and are set right after.
void ZoFlowBaseVek::set_sizes(int x, int y, int width, int height) {
  ScrollXSize = x;
  ScrollYSize = y;
  ScrollWidth = width;
  ScrollHeight = height;
  if (ScrollYSize && v_bar) v_bar->SetRange(0, ScrollHeight - 1);
  if (ScrollXSize && h_bar) h_bar->SetRange(0, ScrollWidth - 1);
  set_amounts();
}

void ZoFlowBaseVek::set_amounts() {
  NxRectangle *inset = outer_view ? outer_view->GetInsetRegion() : nullptr;
  if (!inset) return;
  if (ScrollYSize && v_bar) {
    // With an inset 100 high and a value of 17 from barWidth, l is 82: content of 300 gets a
    // visible amount of 82 and a step of 80, content of 60 gets 60 for both. In a very small view
    // l is negative, which as unsigned is huge, so the second branch is taken.
    const int l = int(inset->Height()) - barWidth() - 1;
    if (unsigned(ScrollHeight) > unsigned(l)) {
      v_bar->SetVisibleAmount(l);
      v_bar->SetStep(2, l - 2);
    } else {
      v_bar->SetVisibleAmount(ScrollHeight);
      v_bar->SetStep(2, ScrollHeight);
    }
  }
  if (ScrollXSize && h_bar) {
    const int l = int(inset->Width()) - barHeight() - 1;
    if (unsigned(ScrollWidth) > unsigned(l)) {
      h_bar->SetVisibleAmount(l);
      h_bar->SetStep(2, l - 2);
    } else {
      h_bar->SetVisibleAmount(ScrollWidth);
      h_bar->SetStep(2, ScrollWidth);
    }
  }
}

void ZoFlowBaseVek::layout_bars() {
  NxRectangle *inset = outer_view ? outer_view->GetInsetRegion() : nullptr;
  if (!inset || !v_bar || !h_bar || laying_out) return;
  // Placing a bar repaints what lies under it, this vek among them.
  laying_out = 1;
  // Each bar is fitted to the outer view and then shortened by the other's thickness, which leaves
  // the corner free.
  v_bar->FitToParent();
  v_bar->Resize(unsigned(barWidth()), unsigned(std::max(1, int(inset->Height()) - barHeight())));
  h_bar->FitToParent();
  h_bar->Resize(unsigned(std::max(1, int(inset->Width()) - barWidth())), unsigned(barHeight()));
  set_amounts();
  // A view too small for bars shows none.
  const bool shown = bars_shown();
  for (ZOScrollBar *bar : {v_bar, h_bar}) {
    if (shown && !bar->Visibled()) bar->Show();
    else if (!shown && bar->Visibled()) bar->Hide();
  }
  if (shown) {
    // Refreshing belongs inside the guard as well, since the redraw it causes could come back here
    // through display.
    v_bar->Refresh();
    h_bar->Refresh();
  }
  laying_out = 0;
}

// The bars hold the true positions and the offsets are read from them. Only a real change moves
// the inner view; otherwise just the bars are redrawn. The inner view has to be placed before
// scrolled and the redraw, which count on the new offsets.
void ZoFlowBaseVek::bar_changed() {
  ScrollVNum = v_bar ? v_bar->GetPosition() : 0;
  ScrollHNum = h_bar ? h_bar->GetPosition() : 0;
  if (ScrollVNum != last_v || ScrollHNum != last_h) {
    last_v = ScrollVNum;
    last_h = ScrollHNum;
    place_inner_view();
    scrolled(0, 0);
    clear_scroll_view();
    redisplay_parts(0);
  } else {
    redisplay_parts(1);
  }
}

// Fits the scrolled area to the children after one of them has moved (0), been resized (1), been
// pasted (2) or been peeled (3). It grows when the child reaches beyond it, and may shrink in the
// other cases except after a paste.
void ZoFlowBaseVek::fit_area(int kind, NxView *child) {
  NxRectangle *vp = viewport();
  if (!vp || !child) return;
  // Copied because viewport returns a shared member, which later calls overwrite.
  const NxRectangle V(vp->X(), vp->Y(), vp->Width(), vp->Height());
  NxRectangle &Vr = const_cast<NxRectangle &>(V);
  int W = ScrollWidth, H = ScrollHeight;
  bool moved = Vr.X() != ScrollXSize || Vr.Y() != ScrollYSize, grown = false;
  NxRectangle *cr = child->GetRegion();
  int R = cr->X() + int(cr->Width()), D = cr->Y() + int(cr->Height());
  const int b = border();
  bool heightWork = false;
  if (kind != 3) {
    // Child regions are where the child appears, so the offset is added to get its place in the
    // unscrolled area. With origin 2, width 183 and offset 30, a child ending at 200 gives R =
    // 230, beyond 185, and the new width is 228.
    R += ScrollHNum;
    D += ScrollVNum;
    if (R > Vr.X() + W) W = R - Vr.X(), grown = true;
    if (D > Vr.Y() + H) H = D - Vr.Y(), grown = true;
  }
  // Shrinking is worth trying only if the area reaches past the viewport in some direction. The
  // farthest edge of the remaining children is then searched for.
  if (kind == 3 || ((kind == 0 || kind == 1) && !grown)) {
    const int VR = Vr.X() - 2 * b + int(Vr.Width()), VB = Vr.Y() - 2 * b + int(Vr.Height());
    const bool widthWork = VR < Vr.X() + W;
    heightWork = VB < Vr.Y() + H;
    if (widthWork || heightWork) {
      int MR = 0, MB = 0;
      std::vector<ZoSimpleVek *> kids;
      for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) kids.push_back(n->vek);
      for (ZoSimpleVek *k : kids) {
        ZoVekView *kv = k->get_view();
        if (!kv) break;
        // Children that are not really shown or are hidden as deleted must not hold the area open.
        if (!k->get_real_view() || k->isDeleteHide()) continue;
        NxRectangle *kr = kv->GetRegion();
        MR = std::max(MR, kr->X() + int(kr->Width()) + ScrollHNum);
        MB = std::max(MB, kr->Y() + int(kr->Height()) + ScrollVNum);
      }
      if (widthWork) {
        // If the farthest child fits the viewport, the area shrinks to it and the offset returns
        // to 0. With origin 2 and VR = 181, a farthest edge of 150 gives width 179; an edge of 250
        // gives 248 and leaves the offset alone.
        if (MR < VR) {
          ScrollHNum = last_h = 0;
          W = VR - Vr.X();
        } else {
          W = MR - Vr.X();
        }
        moved = true;
      }
      if (heightWork) {
        if (MB < VB) {
          ScrollVNum = last_v = 0;
          H = VB - Vr.Y();
        } else {
          H = MB - Vr.Y();
        }
        moved = true;
      }
    }
  }
  if (!moved && !grown && !heightWork) return;
  set_sizes(Vr.X(), Vr.Y(), W, H);
  // The ranges must be set first. If a bar refuses the offset because the area has become shorter,
  // the position it holds is taken over, so that bar and contents agree.
  if (h_bar && !h_bar->SetPosition(ScrollHNum)) ScrollHNum = last_h = h_bar->GetPosition();
  if (v_bar && !v_bar->SetPosition(ScrollVNum)) ScrollVNum = last_v = v_bar->GetPosition();
  place_inner_view();
  layout_bars();
}

// Keeps the inner view up to date when a child is moved, resized, pasted or peeled. Children
// without a real view are ignored.
void ZoFlowBaseVek::operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) {
  ZoSimpleVek::operation_notification(child, code);
  if (!child || !scroll_view || !child->get_view() || !child->get_real_view()) return;
  // A peeled child may already have another parent or none, so the test for being a child here
  // leaves that case out.
  if (code != ZOOP_PEEL && child->get_parent() != this) return;
  ZoVekView *cv = child->get_view();
  NxRectangle *inner = scroll_view->GetRegion();
  switch (code) {
    case ZOOP_MOVE:
      if (cv->GetSuperView() != scroll_view && view == outer_view) {
        // A child's view that hangs elsewhere is moved into the inner view. Subtracting the inner
        // origin keeps it in place on the screen: a child at 50 with the inner view at -29 goes to
        // 79.
        NxRectangle *cr = cv->GetRegion();
        const int x = cr->X() - inner->X(), y = cr->Y() - inner->Y();
        use_scroll_view();
        cv->Append(scroll_view, x, y);
        use_outer_view();
      }
      // Clearing comes before fitting, while the inner view still covers the place the child has
      // left.
      clear_scroll_view();
      fit_area(0, cv);
      redisplay_parts(0);
      break;
    case ZOOP_RESIZE:
      clear_scroll_view();
      fit_area(1, cv);
      redisplay_parts(0);
      break;
    case ZOOP_PASTE:
      if (view == outer_view && cv->GetSuperView() != scroll_view) {
        NxRectangle *cr = cv->GetRegion();
        const int x = cr->X() - inner->X(), y = cr->Y() - inner->Y();
        use_scroll_view();
        cv->Append(scroll_view, x, y);
        use_outer_view();
      }
      fit_area(2, cv);
      redisplay_parts(0);
      break;
    case ZOOP_PEEL:
      fit_area(3, cv);
      redisplay_parts(0);
      break;
    default: break;
  }
}

// Draws the selection handles as squares of 8, shared out between the two views so that each
// paints those lying on it. With bars shown, the inner view has the three at the top and left, and
// the outer view the five at the right and bottom.
char ZoFlowBaseVek::show_handle() {
  if (!view) return 0;
  NxDraw *draw = draw_view == scroll_view && scroll_view ? scroll_view->GetDraw() : outer_view->GetDraw();
  NxGraphicContext *gc = draw_view == scroll_view && scroll_view ? scroll_view->GetGraphicContext() : outer_view->GetGraphicContext();
  if (!draw || !gc) return 0;
  // Mode and colour belong to the view's context, which other drawing uses too, so both are noted
  // and put back at the end. The colour is copied because the context's own object may change
  // meanwhile.
  const NXDRAWMODETYPE oldMode = gc->GetDrawMode();
  NxColor *oldFg = gc->GetForeground() ? static_cast<NxColor *>(gc->GetForeground()->Copy()) : nullptr;
  gc->SetDrawMode(static_cast<NXDRAWMODETYPE>(3));
  NxColor white(255, 255, 255), black(0, 0, 0);
  NxRectangle *inset = outer_view->GetInsetRegion();
  const int W = int(inset->Width()), H = int(inset->Height());
  std::vector<std::pair<int, int>> at;
  if (draw_view == scroll_view && selected) {
    // The inner view is shifted by the offsets, so they are added to keep the handles still while
    // scrolling: with W = 200 and h = 30 the upper middle one is at 30 + 100 - 4 = 126.
    const int h = ScrollHNum, v = ScrollVNum;
    at = {{h, v}, {h + W / 2 - 4, v}, {h, v + H / 2 - 4}};
    if (!bars_shown())
      for (auto p : std::vector<std::pair<int, int>>{{h + W - 8, v}, {h + W - 8, v + H / 2 - 4}, {h, v + H - 8},
                                                     {h + W / 2 - 4, v + H - 8}, {h + W - 8, v + H - 8}})
        at.push_back(p);
  } else {
    at = {{W - 8, 0}, {W - 8, H / 2 - 4}, {0, H - 8}, {W / 2 - 4, H - 8}, {W - 8, H - 8}};
  }
  for (auto [x, y] : at) {
    gc->SetForeground(&white);
    // A white outline around a black square stays visible on light and dark grounds.
    draw->DrawRectangle(x, y, 8, 8);
    gc->SetForeground(&black);
    draw->FillRectangle(x + 1, y + 1, 6, 6);
  }
  gc->SetDrawMode(oldMode);
  if (oldFg) {
    gc->SetForeground(oldFg);
    delete oldFg;
  }
  return 1;
}

char ZoFlowBaseVek::display() {
  // Drawing the outer view is the moment to bring the bars in line with its size, unless
  // redisplay_parts has switched that off.
  if (bars_follow && draw_view == outer_view) layout_bars();
  if (draw_enabled && draw_view == scroll_view && scroll_view) {
    draw_overlay(0, 0);
    // draw_overlay may have set a clip region of its own; it is lifted so that later drawing is
    // not cut.
    if (NxGraphicContext *gc = graphic_context()) gc->SetClipRegion(nullptr);
  }
  ZoDeskTop *desk = deskOf(outer_view);
  // create_printview points draw_view at the inner view to get the contents printed; once that
  // drawing is through, it goes back to the outer view.
  if (desk && desk->print_mode()) draw_view = outer_view;
  return 1;
}

// Gives 1 over a bar or while the flow runs, and 2 elsewhere. The point counts from the inset's
// corner, so the inset's origin is added before it is compared with the bars.
int ZoFlowBaseVek::get_cursor_type(int x, int y) {
  if (is_running_flow(this)) return 1;
  NxRectangle *inset = outer_view ? outer_view->GetInsetRegion() : nullptr;
  if (!inset) return 2;
  const int px = x + inset->X(), py = y + inset->Y();
  if (v_bar && v_bar->Visibled()) {
    NxRectangle *r = v_bar->GetRectangle();
    // The strip is tested over the full height of the inset, so the corner between the bars counts
    // as bar too.
    NxRectangle hit(r->X(), r->Y(), r->Width(), inset->Height());
    if (hit.ContainsPoint(px, py)) return 1;
  }
  if (h_bar && h_bar->Visibled()) {
    NxRectangle *r = h_bar->GetRectangle();
    NxRectangle hit(r->X(), r->Y(), inset->Width(), r->Height());
    if (hit.ContainsPoint(px, py)) return 1;
  }
  return 2;
}

// Notes which operation is under way and holds drawing back until post_userhooks ends it. If the
// base class refuses, nothing has been set and 0 is passed on.
char ZoFlowBaseVek::pre_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (!ZoSimpleVek::pre_userhooks(code, argument)) return 0;
  switch (int(code)) {
    case ZOOP_MOVE:
      moving = 1;
      draw_enabled = 0;
      break;
    case ZOOP_RESIZE:
      draw_enabled = 0;
      resizing = 1;
      break;
    case 8:
      if (scroll_view) scroll_view->Hide();
      break;
    default: break;
  }
  return 1;
}

char ZoFlowBaseVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  ZoSimpleVek::post_userhooks(code, argument);
  switch (int(code)) {
    case ZOOP_LOAD:
      if (load_pending) apply_loaded();
      break;
    case ZOOP_MOVE:
      // Has to run while moving is still set, since place_inner_view reads it to take over the new
      // origin. The resize case below depends on its flag in the same way.
      place_inner_view();
      draw_enabled = 1;
      moving = 0;
      break;
    case ZOOP_RESIZE:
      place_inner_view();
      set_amounts();
      layout_bars();
      draw_enabled = 1;
      resizing = 0;
      break;
    case 8:
      place_inner_view();
      if (scroll_view && outer_view && scroll_view->GetTransparentMode() != outer_view->GetTransparentMode())
        scroll_view->SetTransparentMode(outer_view->GetTransparentMode());
      break;
    case ZOOP_SELECT:
      // The flag is set before the redraw because show_handle looks at it. On deselecting, the
      // contents are also cleared, which removes the handles already drawn.
      selected = 1;
      redisplay_parts(2);
      break;
    case ZOOP_DESELECT:
      selected = 0;
      clear_scroll_view();
      redisplay_parts(2);
      break;
    default: break;
  }
  return 1;
}

char ZoFlowBaseVek::set_background(NxColor *color) {
  if (!ZoSimpleVek::set_background(color)) return 0;
  // The inner view covers most of the outer one, so a colour set only there would hardly show.
  if (scroll_view && color) scroll_view->SetBackground(color);
  return 1;
}

// The copy gets the scroll state first, then its own parts if it has none yet. A copy whose parts
// cannot be made is destroyed, and null is returned.
ZoSimpleVek *ZoFlowBaseVek::single_copy() {
  auto *copy = static_cast<ZoFlowBaseVek *>(ZoSimpleVek::single_copy());
  if (!copy) return nullptr;
  copy->ScrollXSize = ScrollXSize;
  copy->ScrollYSize = ScrollYSize;
  copy->ScrollWidth = ScrollWidth;
  copy->ScrollHeight = ScrollHeight;
  copy->ScrollVNum = ScrollVNum;
  copy->ScrollHNum = ScrollHNum;
  if (!copy->scroll_view && !copy->set_up()) {
    copy->destroy();
    return nullptr;
  }
  // set_up has measured the copy's viewport and overwritten the four area values, so the source's
  // values are set again. The bars need those ranges before they can take the positions.
  copy->set_sizes(ScrollXSize, ScrollYSize, ScrollWidth, ScrollHeight);
  if (copy->v_bar) copy->v_bar->SetPosition(ScrollVNum);
  if (copy->h_bar) copy->h_bar->SetPosition(ScrollHNum);
  copy->scrolled(0, 0);
  return copy;
}

// May be called repeatedly: the pointers are nulled and deleting null does nothing. The member
// view is turned back to the outer view first, so that it does not go on naming a deleted one. The
// bars go before the actions they were given.
void ZoFlowBaseVek::free_parts() {
  if (view == scroll_view && outer_view) use_outer_view();
  delete v_bar;
  delete h_bar;
  v_bar = h_bar = nullptr;
  delete v_action;
  delete h_action;
  v_action = h_action = nullptr;
  if (scroll_view) {
    // The children's views stay the children's: they leave with the children.
    scroll_view->Append(nullptr, 0, 0);
    delete scroll_view;
    scroll_view = nullptr;
  }
}

// The parts go before the base class releases its own, as bars and inner view hang on the outer
// view.
char ZoFlowBaseVek::release() {
  free_parts();
  return ZoSimpleVek::release();
}

// The names stand in the order of the tags 9001 to 9006. local_save and local_load list their
// values in the same order, so a change has to be made in all three places.
char ZoFlowBaseVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  static const char *const names[6] = {"ScrollXSize", "ScrollYSize", "ScrollWidth", "ScrollHeight", "ScrollVNum", "ScrollHNum"};
  for (int i = 0; i < 6; ++i)
    if (!tags->entry(9001 + i, N(names[i]), N(kTable))) return 0;
  return 1;
}

// Compact writing is used in save mode 0, unless the environment reports a save for version 2.0.
// Without a common object or environment the save mode alone decides.
bool ZoFlowBaseVek::compact_mode(ZoSave *save) {
  ZoCommon *common = GetCommon();
  ZoEnvironment *env = common ? common->GetEnv() : nullptr;
  return save->GetSaveMode() == 0 && !(env && env->GetVersionSave("2.0"));
}

char ZoFlowBaseVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoSimpleVek::local_save(save)) return 0;
  if (!save->SetTagTable(N(kTable))) return 0;
  const char compact = compact_mode(save);
  const int values[6] = {ScrollXSize, ScrollYSize, ScrollWidth, ScrollHeight, ScrollVNum, ScrollHNum};
  // The values stand between the marks -6 and -2, and the loader ends on -2. Writing stops at the
  // first failure, but the tag table is reset either way.
  char ok = save->ClassEndWrite(-6);
  for (int i = 0; ok && i < 6; ++i) ok = IntWrite(values[i], 0, 9001 + i, compact, save);
  ok = ok && save->ClassEndWrite(-2);
  save->ResetTagTable();
  return ok;
}

char ZoFlowBaseVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoSimpleVek::local_load(save)) return 0;
  if (!save->SetTagTable(N(kTable))) return 0;
  int *fields[6] = {&ScrollXSize, &ScrollYSize, &ScrollWidth, &ScrollHeight, &ScrollVNum, &ScrollHNum};
  // Values are collected here first, so a record that breaks off leaves the six members as they
  // were. A tag missing from the record counts as 0.
  std::int32_t read[6] = {0, 0, 0, 0, 0, 0};
  char ok = 1;
  for (;;) {
    int tag = 0;
    if (!(ok = save->ClassTagRead(&tag))) break;
    if (tag == -6) continue;
    if (tag == -2) {
      ok = save->ClassEndRead();
      break;
    }
    if (tag >= 9001 && tag <= 9006) {
      ok = save->VekRead(&read[tag - 9001], ZO_INT);
    } else {
      // An item this record does not know: told, skipped, the rest kept.
      ZONotice(this, "ZoFlowVek", 9);
      ok = save->VekRead(nullptr);
    }
    if (!ok) break;
  }
  save->ResetTagTable();
  if (!ok) return 0;
  for (int i = 0; i < 6; ++i) *fields[i] = read[i];
  // Positions and sizes from a file are clamped to what a view can show.
  for (int *f : {&ScrollWidth, &ScrollHeight}) *f = std::clamp(*f, 1, 1 << 24);
  // A negative offset becomes 0 and a missing width 0 becomes 1; the upper limit is 16777216 for
  // offsets and sizes.
  for (int *f : {&ScrollVNum, &ScrollHNum}) *f = std::clamp(*f, 0, 1 << 24);
  // The view may come later in the record: the scroll state is applied once
  // the vek's record is read whole.
  load_pending = 1;
  // With a view the state can be applied now; otherwise post_userhooks does it when the load has
  // ended.
  if (view) return apply_loaded();
  return 1;
}

char ZoFlowBaseVek::apply_loaded() {
  if (!load_pending) return 1;
  // Making the parts measures the view afresh: the loaded values come back after.
  const int x = ScrollXSize, y = ScrollYSize, w = ScrollWidth, hh = ScrollHeight, v = ScrollVNum, h = ScrollHNum;
  // If this fails, load_pending stays set and the state can be applied on a later call.
  if (!scroll_view && (!view || !set_up())) return 0;
  load_pending = 0;
  ScrollXSize = x;
  ScrollYSize = y;
  ScrollWidth = w;
  ScrollHeight = hh;
  ScrollVNum = v;
  ScrollHNum = h;
  place_inner_view();
  set_sizes(ScrollXSize, ScrollYSize, ScrollWidth, ScrollHeight);
  if (v_bar) v_bar->SetPosition(v);
  if (h_bar) h_bar->SetPosition(h);
  // No position is -1, so bar_changed sees a change and takes its full path: it places the inner
  // view and redraws everything. The offsets then come from the bars, in case one did not accept
  // the loaded value.
  last_v = last_h = -1;
  bar_changed();
  return 1;
}

// The print type picks the view: 1 gives the printer view, 2 and 3 the PostScript view, and
// anything else, or no print information, gives null. The new view has the outer view's place and
// size.
ZoVekView *ZoFlowBaseVek::create_printview(NxArea *) {
  if (!outer_view) return nullptr;
  draw_view = scroll_view;
  NxRectangle *src = outer_view->GetRegion();
  NxRectangle r(src->X(), src->Y(), src->Width(), src->Height());
  ZoDeskTop *desk = deskOf(outer_view);
  ZoPrintInf *info = desk ? desk->get_printinfo() : nullptr;
  const int type = info ? info->get_type() : 0;
  if (type == 1)
    return new (std::nothrow)
        ZoFlowBasePRView(r.X(), r.Y(), r.Width(), r.Height(), this, info, desk->get_printlist(), desk->get_printctrl());
  // PostScript to a file or straight to a printer.
  if (type == 2 || type == 3) return new (std::nothrow) ZoFlowBasePSView(r.X(), r.Y(), r.Width(), r.Height(), this, desk->get_pscanvas());
  return nullptr;
}
