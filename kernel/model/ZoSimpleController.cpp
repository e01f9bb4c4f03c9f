/*
 * Turns the mouse and key events of a vek into clicks, moves, resizes and selection changes. A
 * press arms a state, the first motion away from the press point turns it into the matching drag,
 * and the release of button 1 applies the result and returns to ZO_OPE_NONE. While no operation is
 * armed, events go on to the overridable handlers, provided the vek is sensitive. ZoVekDrag
 * follows the outline during the drag; the dragging flag and the press point are shared by all
 * controllers.
 */
#include "kernel/model/ZoSimpleController.h"

#include "kernel/model/ZoConnection.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoVekDrag.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxMouse.h"

namespace {
// Up from the first motion of an operation, a refused one included, until end_operation; meanwhile
// the key handlers of every controller are skipped.
char dragging = 0;
char (*propertySheetFunction)(ZoSimpleVek *) = nullptr;

constexpr unsigned kShift = 0x110;
constexpr unsigned kControl = 0x111;

bool held(NxEvent *e, unsigned flag) { return (NxGetBasicEvent(e)->wParam & flag) != 0; }

// Protection 1 blocks moving; resizing is checked separately with protection 2.
bool mayMove(ZoSimpleVek *v) { return !v->isProtected(1) && !OtherWindowEvent(); }
}  // namespace

char &IsVekDragging() { return dragging; }

void SetThePropertySheetDialogFunction(char (*function)(ZoSimpleVek *)) { propertySheetFunction = function; }

// impl points at a member of this same object, so the state lives and dies with the controller.
ZoSimpleController::ZoSimpleController() : state_{this}, impl(&state_), vek(nullptr) {}
ZoSimpleController::~ZoSimpleController() = default;

OperateModeType ZoSimpleController::get_operation() const { return impl->state; }
void ZoSimpleController::set_operation(OperateModeType state) { impl->state = state; }

char ZoSimpleController::set_vek(ZoSimpleVek *v) {
  // A null vek is refused with 0 and the one set before stays.
  if (!v) return 0;
  vek = v;
  return 1;
}

// The default press arms a move; the other default handlers just return 1.
char ZoSimpleController::button_press(NxEvent *e) { return base_button_press(e); }
char ZoSimpleController::button_motion(NxEvent *) { return 1; }
char ZoSimpleController::button_release(NxEvent *) { return 1; }
char ZoSimpleController::dbl_click(NxEvent *) { return 1; }
char ZoSimpleController::key_press(NxEvent *) { return 1; }
char ZoSimpleController::key_release(NxEvent *) { return 1; }
char ZoSimpleController::enter_notify(NxEvent *) { return 1; }
char ZoSimpleController::leave_notify(NxEvent *) { return 1; }
char ZoSimpleController::event_handler(NxEvent *) { return 1; }

char ZoSimpleController::basic_key_press(NxEvent *e) {
  if (vek && vek->impl->sensitive && !dragging) return key_press(e);
  return 1;
}

char ZoSimpleController::basic_key_release(NxEvent *e) {
  if (vek && vek->impl->sensitive && !dragging) return key_release(e);
  return 1;
}

namespace {
// Where the last press fell: there is one pointer, so one place serves
// every controller.
int pressX = 0, pressY = 0;
}  // namespace

char ZoSimpleController::basic_button_press(NxEvent *e) {
  if (!vek) return 1;
  // Kept for basic_button_motion, which compares against it to tell a click from a drag.
  pressX = e->GetRootX();
  pressY = e->GetRootY();
  const int button = e->GetButton();
  // A press of one button while the other is down is ignored, so it cannot arm a second operation
  // over the first.
  if (button == 1 && held(e, pf::mk::RButton)) return 1;
  if (button == 2 && held(e, pf::mk::LButton)) return 1;
  if (impl->state != ZO_OPE_NONE) return 1;
  // A selected vek can be moved and resized even when it is not sensitive; only the path for
  // unselected veks below asks for that.
  if (vek->impl->selected) {
    press_selected(e);
    if (impl->state != ZO_OPE_NONE && zodesk::raiseMode()) vek->raise();
    return 1;
  }
  if (!vek->impl->sensitive) return 1;
  // The frame bypasses button_press, so a vek whose handler uses the press for itself can still be
  // moved by its border.
  if (WithInVekFrame(vek->view, e->GetRootX(), e->GetRootY()))
    base_button_press(e);
  else
    button_press(e);
  return 1;
}

void ZoSimpleController::press_selected(NxEvent *e) {
  const int button = e->GetButton();
  if (button == 2) {
    impl->state = ZO_OPE_RESIZE_ARMED;
    return;
  }
  if (button != 1) return;
  const int x = e->GetRootX(), y = e->GetRootY();
  const int handle = vek->within_handle(x, y);
  if (handle >= 0) {
    if (vek->isProtected(2)) {
      impl->state = ZO_OPE_NORESIZE_ARMED;
    } else {
      impl->state = ZO_OPE_RESIZE_ARMED;
      // The handle is given to ZoVekDrag at the press, before any motion asks for the resize
      // outline.
      ZoVekDrag::start_resize(vek, handle);
    }
    return;
  }
  const bool control = e->IsModifier(kControl), shift = e->IsModifier(kShift);
  // Control wins when both keys are down. When veksOperate takes the press, no state is armed and
  // no move follows.
  const unsigned modifier = control ? kControl : shift ? kShift : 0;
  if (zodesk::veksOperate(10, modifier)) return;
  if (mayMove(vek)) {
    impl->state = ZO_OPE_SELECTED_MOVE_ARMED;
    ZoVekDrag::start_move(vek, x, y);
  } else {
    impl->state = ZO_OPE_SELECTED_NOMOVE_ARMED;
  }
}

char ZoSimpleController::base_button_press(NxEvent *e) {
  if (!vek || zodesk::selectMode() == '3') return 1;
  ZoSimpleVek *v = vek;
  while (v->parent && v->impl->group_depth) v = v->parent;
  ZoSimpleController *c = v->controller;
  if (!c || e->GetButton() != 1 || c->impl->state != ZO_OPE_NONE) return 1;
  if (!mayMove(v)) {
    c->impl->state = ZO_OPE_NOMOVE_ARMED;
  } else {
    c->impl->state = ZO_OPE_MOVE_ARMED;
    ZoVekDrag::start_move(v, e->GetRootX(), e->GetRootY());
  }
  return 1;
}

char ZoSimpleController::basic_button_motion(NxEvent *e) {
  if (!vek) return 1;
  if (impl->state == ZO_OPE_NONE) {
    if (vek->impl->sensitive) button_motion(e);
    return 1;
  }
  // A motion report that has not left the press point (an X server sends
  // them) keeps a click a click.
  const bool armedByPress = impl->state == ZO_OPE_MOVE_ARMED || impl->state == ZO_OPE_RESIZE_ARMED ||
                            impl->state == ZO_OPE_NOMOVE_ARMED || impl->state == ZO_OPE_NORESIZE_ARMED ||
                            impl->state == ZO_OPE_SELECTED_MOVE_ARMED || impl->state == ZO_OPE_SELECTED_NOMOVE_ARMED;
  // The states armed from the menu are not in the list above, so they start with the first motion
  // wherever it falls.
  if (armedByPress && e->GetRootX() == pressX && e->GetRootY() == pressY) return 1;
  // Each armed state passes to its drag state once; drag states fall to the default and stay. The
  // next switch reads the new state, so the motion that starts a drag already draws its outline.
  // Refused drags draw none and only change the cursor.
  switch (impl->state) {
    case ZO_OPE_MOVE_ARMED: impl->state = ZO_OPE_MOVING; break;
    case ZO_OPE_RESIZE_ARMED: impl->state = ZO_OPE_RESIZING; break;
    case ZO_OPE_MENU_RESIZE_ARMED: impl->state = ZO_OPE_MENU_RESIZING; break;
    case ZO_OPE_MENU_MOVE_ARMED: impl->state = ZO_OPE_MENU_MOVING; break;
    case ZO_OPE_NOMOVE_ARMED: impl->state = ZO_OPE_NOMOVE_DRAG; break;
    case ZO_OPE_NORESIZE_ARMED: impl->state = ZO_OPE_NORESIZE_DRAG; break;
    case ZO_OPE_SELECTED_MOVE_ARMED: impl->state = ZO_OPE_SELECTED_MOVING; break;
    case ZO_OPE_SELECTED_NOMOVE_ARMED: impl->state = ZO_OPE_SELECTED_NOMOVE_DRAG; break;
    default: break;
  }
  const int x = e->GetRootX(), y = e->GetRootY();
  switch (impl->state) {
    case ZO_OPE_MOVING:
    case ZO_OPE_MENU_MOVING:
    case ZO_OPE_SELECTED_MOVING: ZoVekDrag::move_outline(vek, x, y); break;
    case ZO_OPE_RESIZING:
    case ZO_OPE_MENU_RESIZING: ZoVekDrag::resize_outline(vek, x, y); break;
    default: break;
  }
  dragging = 1;
  ChangeVekOperationCursor(vek, x, y, impl->state);
  return 1;
}

char ZoSimpleController::basic_button_release(NxEvent *e) {
  if (!vek) return 1;
  const OperateModeType state = impl->state;
  if (state == ZO_OPE_NONE) {
    if (e->GetButton() != 2 && vek->impl->sensitive) button_release(e);
    return 1;
  }
  // An operation chosen from the menu survives this release, so that the motion after it can still
  // start the drag.
  if (state == ZO_OPE_MENU_RESIZE_ARMED || state == ZO_OPE_MENU_MOVE_ARMED) return 1;
  // Still being armed at the release means the pointer never left the press point, so this was a
  // click: it raises and selects instead of moving.
  if (state == ZO_OPE_MOVE_ARMED || state == ZO_OPE_NOMOVE_ARMED) {
    ZoSimpleVek *v = vek;
    const char m = zodesk::selectMode();
    if (m != '3')
      while (v->parent && v->impl->group_depth) v = v->parent;
    if (zodesk::raiseMode()) v->raise();
    if (m != '3') selection_toggle(v, e, m);
  } else if (state == ZO_OPE_SELECTED_MOVE_ARMED || state == ZO_OPE_SELECTED_NOMOVE_ARMED) {
    // The number 0 is not the select mode '0': it marks a click on a vek that is already selected,
    // which selection_toggle acts on only with Control down.
    selection_toggle(vek, e, 0);
  }
  if (e->GetButton() == 1) end_operation(e, state);
  return 1;
}

void ZoSimpleController::selection_toggle(ZoSimpleVek *vek, NxEvent *e, char m) {
  const bool control = e->IsModifier(0x111), shift = e->IsModifier(0x110);
  const bool exclusive = !control && !shift;
  // Mode '0' toggles at every click, mode '1' needs Control or Shift, and 0 needs Control.
  // Exclusive selection therefore happens only in mode '0' with neither key down; Shift in mode
  // '1' toggles this vek alongside the others.
  if (m == '0' || (m == '1' && (control || shift)) || (m == 0 && control)) vek->toggleSelectVek(exclusive);
  ChangeVekProperty();
}

void ZoSimpleController::end_operation(NxEvent *e, OperateModeType state) {
  // Also runs after a plain click, where neither drag branch applies and only the grab, the cursor
  // and the state are put back.
  NxMouse mouse;
  if (vek->view && mouse.GetGrabView() == vek->view) mouse.ResetGrabView();
  ResetCursorEx();
  const int x = e->GetRootX(), y = e->GetRootY();
  ZoSimpleVek *v = vek;
  auto deselectAfterDrag = [&] {
    // The bit is cleared once used, so it deselects after one drag only. This runs before the
    // selected tests below, so a vek deselected here is also reported to the tools.
    if (zodesk::currentMode() & zodesk::kDeselectAfterDrag) {
      v->unselect_quietly();
      zodesk::clearCurrentModeBits(zodesk::kDeselectAfterDrag);
    }
  };
  if (state == ZO_OPE_MOVING || state == ZO_OPE_MENU_MOVING || state == ZO_OPE_SELECTED_MOVING) {
    deselectAfterDrag();
    NxReleaseCapture();
    ZoSimpleVek *m = ZoVekDrag::group_root(v);
    // The parent and the slot must be read before drop_vek, which may give the vek another parent.
    ZoSimpleVek *oldParent = m->parent;
    const bool hadSlot = m->impl->slot_name != nullptr;
    m->drop_vek(x, y);
    if (m->view && !m->view->IsVisible() && m->view->Shown()) m->show();
    // A vek dropped within its old parent keeps the slot it had. With a new parent, or no slot
    // before, the name is first reset to ZO_NOTCONNECT and the connection is then made for the
    // drop point.
    if (m->parent && (!hadSlot || m->parent != oldParent)) {
      m->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
      ZoConnection::connect_after_drop(m, x, y);
    }
    if (!v->impl->selected) TOOLSChangedSelect(v);
  } else if (state == ZO_OPE_RESIZING || state == ZO_OPE_MENU_RESIZING) {
    deselectAfterDrag();
    ZoVekDrag::apply_resize(v);
    if (!v->impl->selected) TOOLSChangedSelect(v);
  }
  // Cleared only after the drop or resize is done; until then basic_button_press turns away a new
  // press on this controller. The last call then picks the cursor for where the pointer now rests.
  impl->state = ZO_OPE_NONE;
  dragging = 0;
  ChangeVekOperationCursor(v, x, y, ZO_OPE_NONE);
}
