/*
 * Chooses the mouse cursor for what is happening on the desktop, holds the operation mode, and
 * works out where created or loaded veks go and which veks of a selection to act on. The cursor
 * functions share a few file-level variables: ChangeCursor records and counts each change,
 * ResetCursor takes one count back, and ResetCursorEx drops them all. Hovering is handled by
 * ChangeMoveCursor and a running drag by ChangeVekOperationCursor. The placing functions start
 * from one reading of the scrolled, visible part of the desk top.
 */
#include "kernel/model/ZoOperation.h"

#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoVekDrag.h"
#include "kernel/model/ZoVekView.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxMouse.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoVekList.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxViewList.h"

#include <cstring>
#include <string>

namespace {
// Any value other than -1 makes ChangeMoveCursor leave the cursor and the status point alone.
int operationMode = -1;
NxCursor *savedCursor = nullptr;
NxCursor *currentCursor = nullptr;
int currentNumber = 1;
int changeCount = 0;
char changing = 0;
// Set while the pointer hovers over a selected vek and read when a resize drag runs, so that the
// drag shows the cursor of the handle last hovered over.
int resizeCursorNumber = 5;

// The stock cursors, made on first use (the window system is not up when the
// library is loaded) and kept for the life of the process.
NxCursor *stockCursor(int number) {
  static NxCursor *cursors[17] = {};
  switch (number) {
    // The accepted numbers also bound the index into the array, whose last slot is 16; any other
    // number yields null before the array is touched.
    case 1: case 2: case 3: case 5: case 6: case 8: case 10: case 12: case 14: case 15: case 16: break;
    default: return nullptr;
  }
  if (!cursors[number]) cursors[number] = new NxCursor(number);
  return cursors[number];
}

NxMouse &mouse() {
  static NxMouse m;
  return m;
}

int handleCursor(int handle) {
  // Handle numbers that add up to 7 share a cursor: 2 and 5 both give 6. A number outside 0 to 7,
  // as when no handle is hit, gives the move cursor 5.
  switch (handle) {
    case 0: case 7: return 10;
    case 1: case 6: return 8;
    case 2: case 5: return 6;
    case 3: case 4: return 12;
    default: return 5;
  }
}

// Sets the cursor without counting the change and without the wait cursor test of SetCursorNormal.
// An unknown number leaves the pointer as it is but is still recorded.
void applyCursor(int number) {
  currentNumber = number;
  currentCursor = stockCursor(number);
  if (currentCursor) mouse().SetCursor(currentCursor);
}
}  // namespace

int &OpMode() { return operationMode; }

NxCursor *ChangeCursor(int number) {
  // Only the first change of a nested run saves the cursor; later ones keep it, and the saved
  // cursor, not the new one, is returned.
  if (!savedCursor) savedCursor = currentCursor ? currentCursor : stockCursor(currentNumber);
  currentNumber = number;
  currentCursor = stockCursor(number);
  // Tells SetCursorNormal that the call comes from here, which is what makes it respect a wait
  // cursor. The new number must be stored before the call, because SetCursorNormal compares it
  // with 15.
  changing = 1;
  SetCursorNormal(currentCursor);
  changing = 0;
  ++changeCount;
  return savedCursor;
}

bool SetCursorNormal(NxCursor *cursor) {
  if (changing && IsWaitCursor()) return false;
  if (!cursor) return true;
  if (changing && currentNumber != 15) {
    // The cancel flag is down only while the cursor is being set and is 1 afterwards, whatever it
    // was before. Cursor 15 and direct calls do not touch it.
    IsCancelEvent() = 0;
    mouse().SetCursor(cursor);
    IsCancelEvent() = 1;
  } else {
    mouse().SetCursor(cursor);
  }
  return true;
}

void ResetCursor() {
  // Each ChangeCursor needs its own reset: after two changes the first reset only lowers the count
  // to 1, and the second brings back cursor 1. A reset too many is clamped to 0, so it cannot
  // swallow a later change.
  if (--changeCount > 0) return;
  changeCount = 0;
  applyCursor(1);
  savedCursor = nullptr;
}

void ResetCursorEx() {
  applyCursor(1);
  savedCursor = nullptr;
  changeCount = 0;
}

NxCursor *ChangeWaitCursor() {
  if (!savedCursor) savedCursor = const_cast<NxCursor *>(mouse().GetCursor());
  mouse().SetCursor(stockCursor(15));
  return savedCursor;
}

void ResetWaitCursor() { mouse().SetCursor(savedCursor ? savedCursor : stockCursor(1)); }

bool WithInVekFrame(NxView *view, int x, int y) {
  if (!view || !view->ContainsPoint(x, y)) return false;
  NxRectangle *r = view->GetRegion();
  const int border = view->GetBorderWidth();
  // A view too small to have an interior counts as frame throughout: with a border of 5, that is
  // any width or height up to 10.
  if (2 * border >= int(r->Width()) || 2 * border >= int(r->Height())) return true;
  const int left = r->X() + border, top = r->Y() + border;
  const int right = r->X() + int(r->Width()) - border, bottom = r->Y() + int(r->Height()) - border;
  // The limits themselves belong to the interior. With X 100, width 50 and border 2, x from 102 to
  // 148 is inside, while 101 and 149 are on the frame.
  return x < left || y < top || x > right || y > bottom;
}

// Climbs from the view to the base window and fails at the first view that is hidden or does not
// overlap its direct parent. Running out of parents counts as visible, and so does a null view.
bool is_visible(NxView *view) {
  NxBaseWindow *base = NxGWrap::GetBaseWindow();
  for (NxView *v = view; v; v = v->GetSuperView()) {
    if (v == base) return true;
    if (!v->Visibled()) return false;
    NxView *up = v->GetSuperView();
    if (up && !v->GetRegion()->Intersect(up->GetRegion())) return false;
  }
  return true;
}

namespace {
// The cursor over a vek's view when no drag runs.
void moveCursorOver(ZoSimpleVek *vek, int x, int y) {
  // A vek inside a group answers for the whole group, so the selection and the handles are tested
  // on the group's root, while the frame and the vek's own cursor come from the vek under the
  // pointer.
  ZoSimpleVek *target = vek;
  while (target->get_parent() && target->get_groupDepth()) target = target->get_parent();
  ZoVekView *view = vek->get_view();
  if (target->isSelected()) {
    resizeCursorNumber = handleCursor(ZoVekDrag::within_handle(target, x, y));
    applyCursor(resizeCursorNumber);
  } else if (WithInVekFrame(view, x, y)) {
    applyCursor(5);
  } else {
    applyCursor(vek->get_cursor_type(x, y));
  }
}
}  // namespace

void ChangeMoveCursor(NxView *view, int x, int y) {
  // While an operation runs the cursor belongs to it, so hovering must not replace it; the test of
  // the controller's state further down guards a drag in the same way.
  if (operationMode != -1 || OtherWindowEvent()) return;
  auto *vekView = dynamic_cast<ZoVekView *>(view);
  ZoSimpleVek *vek = vekView ? vekView->GetVek() : nullptr;
  if (!vek) {
    ResetCursorEx();
  } else {
    ZoSimpleController *c = vek->get_controller();
    if (c && c->get_operation() != ZO_OPE_NONE) return;
    moveCursorOver(vek, x, y);
  }
  SetStatusPoint(x, y);
}

void ChangeVekOperationCursor(ZoSimpleVek *vek, int x, int y, OperateModeType mode) {
  switch (mode) {
    case ZO_OPE_NONE:
      if (vek && vek->get_view()) moveCursorOver(vek, x, y);
      SetVekOperationMessage(static_cast<OperateModeType>(-1));
      break;
    case ZO_OPE_MOVING:
    case ZO_OPE_MENU_MOVING:
    case ZO_OPE_SELECTED_MOVING:
      // A drag comes through here at every motion, so the change count grows with each one. It
      // therefore has to end with ResetCursorEx, since a single ResetCursor would only take one
      // count off.
      ChangeCursor(5);
      SetVekOperationMessage(vek && vek->get_view() && vek->get_view()->IsVisible() ? mode
                                                                                    : static_cast<OperateModeType>(99));
      break;
    case ZO_OPE_RESIZING:
      ChangeCursor(resizeCursorNumber);
      SetVekOperationMessage(mode);
      break;
    case ZO_OPE_MENU_RESIZING:
      ChangeCursor(10);
      SetVekOperationMessage(mode);
      break;
    case ZO_OPE_NOMOVE_DRAG:
    case ZO_OPE_NORESIZE_DRAG:
    case ZO_OPE_SELECTED_NOMOVE_DRAG:
      if (!OtherWindowEvent()) {
        ChangeCursor(16);
        SetVekOperationMessage(mode);
      }
      break;
    default: break;
  }
}

namespace {
char *createVekName = nullptr;
char *snapFileName = nullptr;
int createPosition = -1;
int toolboxPosition = -1;

// Read once: "UpperLeft" 0, "UpperRight" 1, "LowerLeft" 2, "LowerRight" 3;
// anything else is 0.
int readPosition(int &cached, const char *key) {
  if (cached >= 0) return cached;
  // Stored before the lookup, so that a missing setting is not looked up again.
  cached = 0;
  const char *value = NxGetEnvironment("Vekmosaicworks", key);
  if (!value) return cached;
  static const char *const names[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(value, names[i]) == 0) cached = i;
  return cached;
}

int readCreatePosition() { return readPosition(createPosition, "CreateVekPosition"); }

// The scrolled part of the desk top that shows.
void visibleArea(int &x, int &y, int &width, int &height) {
  unsigned sx = 0, sy = 0;
  x = y = width = height = 0;
  if (NxBaseWindow *desk = NxGWrap::GetBaseWindow()) {
    desk->GetScrollPosition(&sx, &sy);
    if (NxRectangle *inset = desk->GetInsetRegion()) {
      width = static_cast<int>(inset->Width());
      height = static_cast<int>(inset->Height());
    }
  }
  x = static_cast<int>(sx);
  y = static_cast<int>(sy);
}

ZoSimpleVek *vekOf(NxView *view) {
  auto *vv = dynamic_cast<ZoVekView *>(view);
  return vv ? vv->GetVek() : nullptr;
}
}  // namespace

char *GetCreateVekName() { return createVekName; }

void SetCreateVekName(char *name) {
  if (!name) {
    FreeString(&createVekName);
    return;
  }
  SetNewString(&createVekName, name);
}

ZoVekList *GetConstantSelectList(ZoVekList *list) {
  if (!list || !list->length()) return nullptr;
  ZoSimpleVek *first = list->at(0);
  NxView *parentView = first && first->get_view() ? first->get_view()->GetSuperView() : nullptr;
  NxViewList *views = parentView ? parentView->GetSubViews() : nullptr;
  if (!views) return nullptr;
  auto *ordered = new ZoVekList;
  // The walk moves the position of a copy, leaving the parent view's own list out of it.
  NxViewList copy(*views);
  copy.SetTop();
  while (NxView *v = copy.NextView())
    if (ZoSimpleVek *vek = vekOf(v); vek && list->index(vek) >= 0) ordered->append(vek);
  // A vek under another parent is not met in the walk, so three veks with one stranger give 2
  // against 3 and the result is null. A vek listed twice is appended once and ends the same way.
  if (ordered->length() != list->length()) {
    delete ordered;
    return nullptr;
  }
  return ordered;
}

ZoVekList *GetBaseSelectList(ZoVekList *list) {
  auto *base = new ZoVekList;
  if (!list) return base;
  for (unsigned i = 0; i < list->length(); ++i) {
    ZoSimpleVek *vek = list->at(static_cast<int>(i));
    bool ancestorSelected = false;
    // Ancestors are judged by their selected flag, not by being in the list. The order of the list
    // is kept, and a null list gives an empty result rather than null.
    for (ZoSimpleVek *p = vek->get_parent(); p && !ancestorSelected; p = p->get_parent())
      ancestorSelected = p->isSelected();
    if (!ancestorSelected) base->append(vek);
  }
  return base;
}

ZoSimpleVek *GetBaseSelect(ZoSimpleVek *vek) {
  ZoSimpleVek *top = vek;
  // The climb goes on past unselected parents, so a selected grandparent is found even when the
  // parent between is not selected.
  for (ZoSimpleVek *p = vek ? vek->get_parent() : nullptr; p; p = p->get_parent())
    if (p->isSelected()) top = p;
  return top;
}

bool pre_create(ZoSimpleVek *vek, NxRectangle *&rect, unsigned &borderWidth, NXBORDERTYPE &borderType) {
  if (!rect) return false;
  borderType = static_cast<NXBORDERTYPE>(1);
  const char *cls = vek ? vek->get_class_name() : nullptr;
  const std::string name = cls ? cls : "";
  // These two classes keep the position the caller gave and get no border; the others have their
  // rectangle overwritten in place below.
  if (name == "ZoIconVek" || name == "ZoDynamicLoadVek") {
    borderWidth = 0;
    return true;
  }
  borderWidth = (name == "ZoAnchorVek" || name == "ZoSysAnchorVek") ? 0 : 1;
  int x = 0, y = 0, width = 0, height = 0;
  visibleArea(x, y, width, height);
  switch (readCreatePosition()) {
    // With a visible area 800 wide scrolled to 200, X becomes 200 + 800 - 110 = 890, which leaves
    // 10 free beside a vek 100 wide. The rectangle's own size is not consulted.
    case 1: rect->X() = x + width - 110; rect->Y() = y + 10; break;
    case 2: rect->X() = x + 10; rect->Y() = y + height - 110; break;
    case 3: rect->X() = x + width - 110; rect->Y() = y + height - 110; break;
    default: rect->X() = x + 10; rect->Y() = y + 10; break;
  }
  return true;
}

bool create_placed(ZoSimpleVek *vek, unsigned width, unsigned height) {
  // The position 10, 10 survives only for the classes pre_create does not place.
  NxRectangle area(10, 10, width, height);
  NxRectangle *at = &area;
  unsigned border = 1;
  NXBORDERTYPE type = static_cast<NXBORDERTYPE>(1);
  pre_create(vek, at, border, type);
  if (vek->create(nullptr, at, border, type)) return true;
  // After a false result the vek has been destroyed, so the caller must not use it again.
  vek->destroy();
  return false;
}

bool post_toolbox_load(ZoSimpleVek *vek) {
  if (!vek || !vek->get_view()) return false;
  int vx = 0, vy = 0, vw = 0, vh = 0;
  visibleArea(vx, vy, vw, vh);
  NxRectangle *r = vek->get_view()->GetRegion();
  const int px = r->X(), py = r->Y(), sw = static_cast<int>(r->Width()), sh = static_cast<int>(r->Height());
  switch (readPosition(toolboxPosition, "CreateToolBoxPosition")) {
    // The loaded offset is kept but measured from the far edge. In an unscrolled area 800 wide, a
    // toolbox 200 wide loaded at 20 goes to 800 - 200 - 20 - 10 = 570, leaving 30 on its right.
    case 1: vek->move(vx + vw - sw - px - 10, py + vy, 0); break;
    case 2: vek->move(px + vx, vy + vh - sh - py - 10, 0); break;
    case 3: vek->move(vx + vw - sw - px - 10, vy + vh - sh - py - 10, 0); break;
    default:
      if (vx || vy) vek->move(px + vx, py + vy, 0);
      break;
  }
  return true;
}

bool post_vek_load(ZoSimpleVek *vek) {
  if (!vek || !vek->get_view()) return false;
  int vx = 0, vy = 0, vw = 0, vh = 0;
  visibleArea(vx, vy, vw, vh);
  // On an unscrolled desk top the loaded position already fits, and the vek is not moved.
  if (!vx && !vy) return true;
  NxRectangle *r = vek->get_view()->GetRegion();
  vek->move(r->X() + vx, r->Y() + vy, 0);
  return true;
}

char *&GetSnapFileName() { return snapFileName; }
