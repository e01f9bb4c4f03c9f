// Vek geometry, selection, protection, the subtree hooks and the vek menu.
#include "desktop/DesktopGlobals.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoConnection.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoVekDrag.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoOptions.h"
#include "kernel/services/ZoSave.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxPopupMenu.h"

#include <algorithm>
#include <string>
#include <vector>

// Regions are in desk-top coordinates, so the superview's origin is subtracted unless the
// superview is the base window. Without a view the answer is 0,0.
NxPoint ZoSimpleVek::get_position() {
  if (!view) return NxPoint(0, 0);
  NxRectangle *r = view->GetRegion();
  NxView *up = view->GetSuperView();
  if (!up || up == NxGWrap::GetBaseWindow()) return NxPoint(r->X(), r->Y());
  return NxPoint(r->X() - up->GetRegion()->X(), r->Y() - up->GetRegion()->Y());
}

// The pre hook can refuse the move but not redirect it: it sees the target in a separate point,
// while the view moves to x and y. The post hook gets the old position. The ratio is renewed
// before the parent is notified, so the parent already sees the new one.
char ZoSimpleVek::move(int x, int y, int) {
  if (!view) return 0;
  NxPoint to(x, y);
  if (!pre_userhooks(ZOOP_MOVE, &to)) return 0;
  NxPoint old = get_position();
  view->Move(x, y);
  post_userhooks(ZOOP_MOVE, &old);
  if (parent) {
    parent->set_child_ratio(this);
    parent->operation_notification(this, ZOOP_MOVE);
  }
  TOOLSChangedPosition(this);
  return 1;
}

// Works like move, with width and height carried in the points given to the hooks. The children
// are adjusted before the post hook and the parent's notification, which both find the subtree in
// its new state.
char ZoSimpleVek::resize(unsigned width, unsigned height) {
  if (!view) return 0;
  NxPoint to{std::int32_t(width), std::int32_t(height)};
  if (!pre_userhooks(ZOOP_RESIZE, &to)) return 0;
  NxRectangle *r = view->GetRegion();
  NxPoint old{std::int32_t(r->Width()), std::int32_t(r->Height())};
  view->Resize(width, height);
  resize_children();
  if (parent) parent->set_child_ratio(this);
  post_userhooks(ZOOP_RESIZE, &old);
  if (parent) parent->operation_notification(this, ZOOP_RESIZE);
  TOOLSChangedSize(this);
  return 1;
}

// Stores place and size of the child as fractions of this vek. For a vek of 200 by 100 at 100,50,
// a child of 100 by 20 at 150,60 gets x 0.25, y 0.1, width 0.5 and height 0.2.
void ZoSimpleVek::set_child_ratio(ZoSimpleVek *c) {
  if (!c || c->parent != this || !view || !c->view) return;
  if (zodesk::currentMode() & (zodesk::kLoading | zodesk::kCopying | zodesk::kBit20)) return;
  // A grouped child keeps the ratios taken when it was grouped. Measuring it again after each
  // resize would let rounding errors add up.
  if (zodesk::printMode() != 0 || c->impl->group_depth != 0) return;
  NxRectangle *p = view->GetRegion(), *r = c->view->GetRegion();
  // Avoids a division by zero; the ratios then stay as they were.
  if (!p->Width() || !p->Height()) return;
  const float pw = float(p->Width()), ph = float(p->Height());
  c->impl->ratio_x = float(r->X() - p->X()) / pw;
  c->impl->ratio_y = float(r->Y() - p->Y()) / ph;
  c->impl->ratio_width = float(r->Width()) / pw;
  c->impl->ratio_height = float(r->Height()) / ph;
}

namespace {
int nearest(double v) { return int(v + 0.5); }
}  // namespace

// Scales the grouped children, or all children in print mode 1, from their ratios. The others keep
// their geometry and have their ratios renewed instead. With ratios 0.25, 0.1, 0.5 and 0.2 in a
// vek of 400 by 200 at 100,50, the child goes to 200,70 with size 200 by 40.
char ZoSimpleVek::resize_children() {
  if (!view) return 1;
  NxRectangle *p = view->GetRegion();
  // The loop runs over a copy of the child list, so it does not depend on the list staying
  // unchanged while geometries change.
  std::vector<ZoSimpleVek *> kids;
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) kids.push_back(n->vek);
  for (ZoSimpleVek *c : kids) {
    if (!c->view) continue;
    if (zodesk::printMode() == 1 || c->impl->group_depth != 0) {
      const double pw = p->Width(), ph = p->Height();
      NxRectangle to(nearest(pw * c->impl->ratio_x) + p->X(), nearest(ph * c->impl->ratio_y) + p->Y(),
                     unsigned(nearest(pw * c->impl->ratio_width)), unsigned(nearest(ph * c->impl->ratio_height)));
      c->view->ChangeGeometry(&to);
    } else {
      set_child_ratio(c);
    }
  }
  return 1;
}

// Holds rect inside the parent for a vek with protection bit 1024. It returns 1 only if rect was
// changed; 0 means either that it already fitted or that the vek is not held.
char ZoSimpleVek::move_parent_clip(NxRectangle *&rect) {
  if (!rect || !isProtected(1024) || !parent || !parent->view || !view) return 0;
  NxRectangle *p = parent->view->GetRegion(), *r = view->GetRegion();
  const int pl = p->X(), pt = p->Y(), pr = p->X() + int(p->Width()), pb = p->Y() + int(p->Height());
  // A vek that lies partly outside its parent is not held inside it.
  const int il = std::max(pl, r->X()), it = std::max(pt, r->Y());
  const int ir = std::min(pr, r->X() + int(r->Width())), ib = std::min(pb, r->Y() + int(r->Height()));
  // Compares the visible part of the vek with the size of rect. A vek 50 wide with only 20 inside
  // its parent fails the test and moves freely, and so does a rect that has another size than the
  // vek.
  if (ir - il != int(rect->Width()) || ib - it != int(rect->Height())) return 0;
  int x = rect->X(), y = rect->Y(), w = int(rect->Width()), h = int(rect->Height());
  const int x0 = x, y0 = y, w0 = w, h0 = h;
  // Keeps one pixel to the parent's edges. For a parent from 100 to 300, x 95 becomes 101, and a
  // vek 50 wide at 260 is put at 249.
  if (x <= pl) x = pl + 1;
  else if (x + w >= pr) x = pr - w - 1;
  if (y <= pt) y = pt + 1;
  else if (y + h >= pb) y = pb - h - 1;
  // Shrinks only what cannot fit by moving: a vek 200 wide in that parent starts at 101 and is cut
  // to 198.
  if (x + w >= pr) w = pr - x - 1;
  if (y + h >= pb) h = pb - y - 1;
  if (x == x0 && y == y0 && w == w0 && h == h0) return 0;
  rect->SetRectangle(x, y, unsigned(std::max(w, 0)), unsigned(std::max(h, 0)));
  return 1;
}

// Each corner zone reaches 8 pixels into the vek and each middle zone 4 pixels to either side of
// the centre, matching the squares of show_handle. The result is the handle number used by
// ZoVekDrag, or -1 when no handle is hit or there is no view.
int ZoSimpleVek::within_handle(int x, int y) {
  if (!view) return -1;
  NxRectangle *r = view->GetRegion();
  const int a = x - r->X(), b = y - r->Y(), w = int(r->Width()), h = int(r->Height());
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  const bool right = in(a, w - 8, w), left = in(a, 0, 8), middle = in(a, w / 2 - 4, w / 2 + 4);
  const bool bottom = in(b, h - 8, h), top = in(b, 0, 8), centre = in(b, h / 2 - 4, h / 2 + 4);
  // On a small vek the zones overlap and the first match wins, bottom right before all others.
  // With a width of 20, a point 13 from the left on the bottom edge is in both the right and the
  // middle zone and gives 7.
  if (bottom && right) return 7;
  if (bottom && middle) return 6;
  if (bottom && left) return 5;
  if (centre && right) return 4;
  if (centre && left) return 3;
  if (top && right) return 2;
  if (top && middle) return 1;
  if (top && left) return 0;
  return -1;
}

char ZoSimpleVek::show_handle() {
  if (!view) return 0;
  NxGraphicContext *gc = view->GetGraphicContext();
  NxDraw *draw = view->GetDraw();
  if (!gc || !draw) return 0;
  const NXDRAWMODETYPE oldMode = gc->GetDrawMode();
  // The context belongs to the view, so its draw mode is put back at the end.
  gc->SetDrawMode(NXDRAWMODE_COPY);
  NxRectangle *r = view->GetRegion(), *in = view->GetInsetRegion();
  // Handles lie on the view's region; the drawing works in inset coordinates.
  const int ox = r->X() - in->X(), oy = r->Y() - in->Y();
  const int w = int(r->Width()), h = int(r->Height());
  const int xs[3] = {0, w / 2 - 4, w - 8}, ys[3] = {0, h / 2 - 4, h - 8};
  NxColor white(255, 255, 255), black(0, 0, 0);
  // A white frame of 8 pixels goes round a black square of 6, which keeps the handles visible on
  // light and dark ground. The cell in the middle of the grid is left out, giving eight handles.
  for (int pass = 0; pass < 2; ++pass) {
    gc->SetForeground(pass == 0 ? &white : &black);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        if (row == 1 && col == 1) continue;
        if (pass == 0)
          draw->DrawRectangle(ox + xs[col], oy + ys[row], 8, 8);
        else
          draw->FillRectangle(ox + xs[col] + 1, oy + ys[row] + 1, 6, 6);
      }
  }
  gc->SetDrawMode(oldMode);
  return 1;
}

// Returns 1 only if the vek becomes selected by this call; a vek that already was selected gives
// 0, even when an exclusive call has dropped the rest of the selection.
char ZoSimpleVek::select(char exclusive) {
  if (!view || !view->Shown()) return 0;
  const bool was = impl->selected;
  if (!was && !pre_userhooks(ZOOP_SELECT, nullptr)) return 0;
  ZoVekManager *m = zodesk::vekManager();
  if (exclusive == 1 && m) {
    // An already selected vek is taken off the manager's list while the others are cleared and
    // then put back, so it keeps its selection without running through deselect and select hooks.
    if (was) m->removeSelection(this);
    m->removeAllSelection();
    if (was) m->addSelection(this);
  }
  if (was) return 0;
  impl->selected = 1;
  if (m) m->addSelection(this);
  if (view->Shown()) {
    view->LocalDraw();
    TOOLSChangedSelect(this);
  }
  post_userhooks(ZOOP_SELECT, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_SELECT);
  return 1;
}

char ZoSimpleVek::deselect() {
  if (!view || !impl->selected || !pre_userhooks(ZOOP_DESELECT, nullptr)) return 0;
  unselect_quietly();
  if (view->IsVisible()) {
    // Handles drawn earlier go away only with a clear, whereas select can simply draw over the
    // view.
    view->Clear(nullptr);
    view->LocalDraw();
  }
  TOOLSChangedSelect(this);
  post_userhooks(ZOOP_DESELECT, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_DESELECT);
  return 1;
}

// A member of a group passes the click on to the outermost vek. The argument is reduced to 0 or 1
// because select treats exactly 1 as exclusive.
void ZoSimpleVek::toggleSelectVek(char exclusive) {
  ZoSimpleVek *v = this;
  while (v->parent && v->impl->group_depth) v = v->parent;
  if (v->impl->selected)
    v->deselect();
  else
    v->select(exclusive ? 1 : 0);
}

// The pre hook gets the address of p itself, so a value it writes there is the one stored. The
// second protection word is left as it is.
char ZoSimpleVek::set_protection(std::int32_t p) {
  if (!pre_userhooks(ZOOP_PROTECTION, &p)) return 0;
  std::int32_t old = std::int32_t(impl->protection);
  impl->protection = std::uint32_t(p);
  post_userhooks(ZOOP_PROTECTION, &old);
  if (parent) parent->operation_notification(this, ZOOP_PROTECTION);
  return 1;
}

// The hooks see only the first word; p2 is stored without being shown to them.
char ZoSimpleVek::set_protection(std::int32_t p, std::int32_t p2) {
  if (!pre_userhooks(ZOOP_PROTECTION, &p)) return 0;
  std::int32_t old = std::int32_t(impl->protection);
  impl->protection = std::uint32_t(p);
  impl->protection2 = std::uint32_t(p2);
  post_userhooks(ZOOP_PROTECTION, &old);
  if (parent) parent->operation_notification(this, ZOOP_PROTECTION);
  return 1;
}

// True as soon as one of the given bits is set, not only when all are.
char ZoSimpleVek::isProtected(std::int32_t bits) const { return (impl->protection & std::uint32_t(bits)) != 0; }
char ZoSimpleVek::isProtected2(std::int32_t bits) const { return (impl->protection2 & std::uint32_t(bits)) != 0; }

char ZoSimpleVek::protect_protection(std::int32_t bits) {
  impl->protect_protection = std::uint32_t(bits);
  return 1;
}

char ZoSimpleVek::protect_protection(std::int32_t bits, std::int32_t bits2) {
  impl->protect_protection = std::uint32_t(bits);
  impl->protect_protection2 = std::uint32_t(bits2);
  return 1;
}

// A visible vek passes the first test whatever its flags. One that is not visible is refused if it
// is a horizon copy or already iconified.
void ZoSimpleVek::iconify() {
  if (!view) return;
  if (!view->IsVisible() && (impl->horizon_vek || impl->iconified)) return;
  if (!pre_userhooks(ZOOP_ICONIFY, nullptr)) return;
  impl->iconified = 1;
  NxRectangle *r = view->GetRegion();
  // Copied out because the view's own region may change before zoom draws from it.
  NxRectangle from(r->X(), r->Y(), r->Width(), r->Height());
  ZoIconVek *icon = impl->icon;
  if (icon) {
    hide();
    // Set once more so that the flag is 1 while hide() runs and also afterwards, whatever hide()
    // does to it.
    impl->iconified = 1;
    NxRectangle *ir = icon->get_view() ? icon->get_view()->GetRegion() : nullptr;
    if (ir) ZoVekDrag::zoom(from, NxRectangle(ir->X(), ir->Y(), ir->Width(), ir->Height()));
  } else {
    icon = new ZoIconVek;
    link_icon(this, icon);
    // A new icon takes the vek's top left corner, but not a negative one: a vek at -20,40 gets its
    // icon at 0,40.
    NxRectangle *area = new NxRectangle(r->X() < 1 ? 0 : r->X(), r->Y() < 1 ? 0 : r->Y(), 35, 35);
    unsigned border = 0;
    NXBORDERTYPE type = static_cast<NXBORDERTYPE>(1);
    pre_create(icon, area, border, type);
    icon->create(nullptr, area, border, type);
    delete area;
    NxColor grey(192, 192, 192);
    icon->set_background(&grey);
    icon->impl->propagation_flags = impl->propagation_flags;
    icon->impl->protect_propagation = impl->protect_propagation;
    // Of the vek's protection only these three bits are added; bits the icon already has are kept.
    icon->impl->protection |= impl->protection & (4 | 32 | 16);
    hide();
    impl->iconified = 1;
    NxRectangle *ir = icon->get_view()->GetRegion();
    ZoVekDrag::zoom(from, NxRectangle(ir->X(), ir->Y(), 32, 32));
  }
  if (zodesk::raiseMode()) icon->raise();
  icon->show();
  if (UndoBuffer *u = zodesk::undoBuffer()) u->SetUndoBuffer(ZO_UNDO_ICONIFY, icon);
  // The vek is marked iconified by now, but as origin it is not stopped by its own flag, only by
  // an iconified ancestor.
  children_userhooks(this, const_cast<char *>("post"), 0, ZOOP_ICONIFIEDWITH);
  post_userhooks(ZOOP_ICONIFY, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_ICONIFY);
}

// Runs the pre or post hook on this vek and then down its tree. A refusal gives 0 and ends the
// walk, while a subtree skipped as iconified counts as success with 1. Any other word than "pre"
// or "post" gives 0 at once.
char ZoSimpleVek::children_userhooks(ZoSimpleVek *origin, char *which, char withIconified, ZOOPERATIONTYPE code) {
  const bool pre = CompareStringA(which, "pre");
  if (!pre && !CompareStringA(which, "post")) return 0;
  if (this == origin) {
    // Below an iconified ancestor nothing is called for the origin, unless the caller asks to
    // include iconified veks.
    if (!withIconified)
      for (ZoSimpleVek *a = parent; a; a = a->parent)
        if (a->impl->iconified) return 1;
  } else if (impl->iconified && !withIconified) {
    return 1;
  }
  if (!(pre ? pre_userhooks(code, nullptr) : post_userhooks(code, nullptr))) return 0;
  // Hooks may add or remove children, so the walk uses a copy of the list.
  std::vector<ZoSimpleVek *> kids;
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) kids.push_back(n->vek);
  for (ZoSimpleVek *c : kids) {
    ZoSimpleVek *stood = represented_vek(c);
    if (code == ZOOP_DELETEDWITH) {
      c->unselect_quietly();
      TOOLSChangedDelete(c);
      if (stood) {
        TOOLSChangedDelete(stood);
        // The vek behind an icon is normally marked iconified and would be skipped, hence the 1
        // that lets the walk enter it. This happens in the post pass only, and its result does not
        // stop the walk.
        if (!pre) stood->children_userhooks(origin, which, 1, code);
      }
    } else if (code == ZOOP_SHOWNWITH) {
      TOOLSChangedShow(c);
      if (stood && !pre) stood->children_userhooks(origin, which, 1, code);
    }
    // Children of these four classes get neither the hook nor a walk of their own children; only
    // the tool calls above reach them.
    const char *cls = c->get_class_name();
    if (CompareStringA(cls, "ZoIconVek") || CompareStringA(cls, "ZoAnchorVek") ||
        CompareStringA(cls, "ZoSysAnchorVek") || CompareStringA(cls, "ZoDynamicLoadVek"))
      continue;
    if (!c->children_userhooks(origin, which, withIconified, code)) return 0;
  }
  return 1;
}

// The vek menu.

namespace {
ZoSimpleVek *menuTarget = nullptr;
}  // namespace

ZoSimpleVek *&zoMenuTargetVek() { return menuTarget; }

char ZoSimpleVek::popup_vek_menu(int x, int y) {
  NxPopupMenu *menu = get_menu();
  if (!menu) return 0;
  // Set before the menu is prepared, as DefaultVekEnableMenu is not given a vek.
  menuTarget = this;
  DefaultVekEnableMenu();
  set_menu_state();
  menu->Popup(x, y);
  return 1;
}

char ZoSimpleVek::call_menu_action(int command) { return menu_action(command); }

// A result of 1 means that the command was carried out or handed on, not that something changed:
// group() on a vek without children still gives 1. Unknown commands give 0.
char ZoSimpleVek::menu_action(int command) {
  switch (command) {
    case 33:
    case 34: {
      // The copy starts at the outermost vek of the group, so a member is copied together with its
      // whole group.
      ZoSimpleVek *root = ZoVekDrag::group_root(this);
      ZoSimpleVek *copied = command == 33 ? root->copy() : root->shared_copy();
      if (!copied || !copied->view) return 0;
      // Placed by the user's next drag, whose drop is not undoable.
      copied->view->Shown() = 1;
      ZoVekDrag::skip_next_undo() = true;
      return copied->menu_action(91);
    }
    case 24:
      // Saves to the path the vek was loaded from and in the format recorded for it. Without a
      // path the dialog asks for one, just as command 25 does.
      if (const char *loaded = get_load_path(); loaded && *loaded) {
        std::string file(loaded);
        return save(file.data(), 1, impl->common_format ? ZO_COMMON_WRITE : ZO_NATIVE_WRITE) ? 1 : 0;
      }
      OpenSaveVekDialog(this);
      return 1;
    case 25: OpenSaveVekDialog(this); return 1;
    case 89: VekPropertySheet(); return 1;
    case 35: delete_hide(); return 1;
    case 27: {
      // The list of a null vek prints the selection, else every vek.
      ZoPrintInf *info = ZoDeskTop::get_printinfo();
      if (!info) {
        ZONotice("ZoPrintInf", 1);
        return 0;
      }
      ZoPrintList list(nullptr);
      NxPrintSetWindow window(info, &list);
      // A print window that is not confirmed ends the command without printing but still counts as
      // handled.
      if (!window.Open()) return 1;
      ZoPrintExec run(info, &list);
      run.print_execute();
      return 1;
    }
    case 47: group(); return 1;
    case 48: ungroup(); return 1;
    case 61: iconify(); return 1;
    case 78: TOOLSOpenInspector(NxGWrap::GetBaseWindowHandle(), this); return 1;
    case 79: TOOLSOpenConnector(NxGWrap::GetBaseWindowHandle(), this); return 1;
    case 80: {
      ZoVekManager *m = zodesk::vekManager();
      TOOLSOpenDocumentor(NxGWrap::GetBaseWindowHandle(), m ? m->getSelectionVeks() : nullptr);
      return 1;
    }
    case 41:
    case 42:
    case 43:
    case 44:
    case 45: return ZoConnection::menu_command(this, command);
    case 86:
      if (!OpenVekManual(this)) ZONotice("manual", 1);
      return 1;
    case 88:
      if (!OpenVekSample(this)) ZONotice("manual", 2);
      return 1;
    case 46: return make_anchor("ZoAnchorVek");
    case 49: return make_anchor("ZoSysAnchorVek");
    case 63: raise(); return 1;
    case 64: lower(); return 1;
    case 91:
    case 92: {
      if (!view || !controller) return 0;
      NxMouse mouse;
      NxBaseWindow *base = NxGWrap::GetBaseWindow();
      if (!base) return 0;
      NxRectangle *r = view->GetRegion();
      if (command == 91) {
        // Brings the pointer to the nearest point of the vek, so that the grab offset lies within
        // its size. With a region from 100 to 150, a pointer at 500 goes to 150 and one at 120
        // stays.
        NxPoint p = mouse.GetMouseCursorXY(base);
        int px = std::min(std::max(p.X(), r->X()), r->X() + int(r->Width()));
        int py = std::min(std::max(p.Y(), r->Y()), r->Y() + int(r->Height()));
        mouse.SetMouseCursorXY(base, px, py);
        mouse.SetGrabView(view);
        ZoVekDrag::start_move(this, px, py);
        controller->set_operation(ZO_OPE_MENU_MOVE_ARMED);
      } else {
        // A resize from the menu always uses the bottom right corner, so the pointer is put there
        // to match handle 7.
        const int px = r->X() + int(r->Width()), py = r->Y() + int(r->Height());
        mouse.SetMouseCursorXY(base, px, py);
        ZoVekDrag::start_resize(this, 7);
        mouse.SetGrabView(view);
        controller->set_operation(ZO_OPE_MENU_RESIZE_ARMED);
      }
      return 1;
    }
    default: return 0;
  }
}
