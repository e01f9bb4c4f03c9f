// The desk top's direct manipulation: rubber band, move and copy outlines,
// the searches under a point and in an area, clearing, vek loaders and
// creating a vek by class name.
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoAnchorVek.h"
#include "kernel/model/UndoBuffer.h"
#include "desktop/DesktopGlobals.h"
#include "wrapper/NxEvent.h"
#include "kernel/services/ZoLoadTiming.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoVekFile.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>


namespace {

// The state of one drag, carried from its Start method through the moves to its End method. There
// is a single instance, so only one drag can run at a time.
struct Feedback {
  // The press point in desk coordinates; the operations look for the target vek here and not at
  // the band's corner.
  NxPoint start{0, 0};
  // Holds the band while a rectangle is drawn, but only the last pointer position while outlines
  // are moved.
  NxRectangle current{0, 0, 0, 0};
  // What is on the screen now. An X of kNotDrawn means nothing is, so there is nothing to erase.
  NxRectangle drawn{-1000, 0, 0, 0};
  NxGraphicContext *gc = nullptr;
  ZoSimpleVek *grabbed = nullptr;
  // Owned here and freed by freeOutlines; the veks in it are not.
  ZoVekList *list = nullptr;
  std::vector<NxRectangle *> outlines;  // one per vek of the list, null for none
  int grabbedIndex = -1;
} fb;

constexpr int kNotDrawn = -1000;

bool dragged() { return IsDrag() != 0; }

void makeContext() {
  if (fb.gc) return;
  fb.gc = new NxGraphicContext;
  fb.gc->SetDrawMode(static_cast<NXDRAWMODETYPE>(10));
}

// outline() draws nothing without a context, so the End methods must erase before they call this.
void dropContext() {
  delete fb.gc;
  fb.gc = nullptr;
}

// XOR drawing: drawing the same rectangle again erases it.
void outline(ZoDeskTop *desk, NxRectangle &r) {
  NxDraw *draw = desk->GetDraw();
  if (!draw || !fb.gc) return;
  draw->SetGraphicObject(desk, fb.gc);
  draw->DrawRectangle(r.X(), r.Y(), r.Width(), r.Height());
}

// Changes its arguments in place, so it must run once per event: x 30 with a scroll position of
// 100 becomes 130.
void toDesk(ZoDeskTop *desk, int &x, int &y) {
  unsigned sx = 0, sy = 0;
  desk->GetScrollPosition(&sx, &sy);
  x += static_cast<int>(sx);
  y += static_cast<int>(sy);
}

ZoSimpleVek *vekOf(NxView *view) {
  auto *vv = dynamic_cast<ZoVekView *>(view);
  return vv ? vv->GetVek() : nullptr;
}

std::vector<NxView *> subViews(NxView *view) {
  std::vector<NxView *> out;
  NxViewList *views = view ? view->GetSubViews() : nullptr;
  if (!views) return out;
  NxViewList copy(*views);
  copy.SetTop();
  while (NxView *v = copy.NextView()) out.push_back(v);
  return out;
}

// The vek a new vek is pasted on at x, y relative to its region.
void pasteAt(ZoSimpleVek *vek, ZoSimpleVek *parent, int x, int y) {
  // A paste position counts from the parent's corner: x 150 over a parent at 100 becomes 50.
  NxRectangle *pr = parent->get_view()->GetRegion();
  vek->paste(parent, x - pr->X(), y - pr->Y());
}

// The outlines and the list go together, because entry i of one belongs to entry i of the other.
void freeOutlines() {
  for (NxRectangle *r : fb.outlines) delete r;
  fb.outlines.clear();
  delete fb.list;
  fb.list = nullptr;
  fb.grabbed = nullptr;
  fb.grabbedIndex = -1;
}

}  // namespace

char ZoDeskTop::StartDrawRect(int x, int y) {
  toDesk(this, x, y);
  fb.start = NxPoint(x, y);
  fb.current.SetRectangle(x, y, 0, 0);
  fb.drawn.SetRectangle(kNotDrawn, y, 0, 0);
  makeContext();
  return 1;
}

char ZoDeskTop::DrawRect(int x, int y) {
  toDesk(this, x, y);
  const int sx = fb.start.X(), sy = fb.start.Y();
  // The band may be drawn in any direction: from 100, 100 to 60, 130 it starts at 60, 100 and
  // measures 40 by 30.
  int left = x < sx ? x : sx, top = y < sy ? y : sy;
  unsigned width = static_cast<unsigned>(std::abs(x - sx)), height = static_cast<unsigned>(std::abs(y - sy));
  // The minimum grows to the right and down only: a drag from 100 to 97 gives left 97 and width
  // 10, reaching past the start to 107.
  if (width < 10) width = 10;
  if (height < 10) height = 10;
  fb.current.SetRectangle(left, top, width, height);
  // The old band is erased with exactly the numbers it was drawn with, before the new one goes on;
  // any difference would leave lines behind.
  if (fb.drawn.X() != kNotDrawn) outline(this, fb.drawn);
  outline(this, fb.current);
  fb.drawn.SetRectangle(left, top, width, height);
  SetStatusSize(left, top, static_cast<int>(width), static_cast<int>(height));
  return 1;
}

char ZoDeskTop::EndDrawRect() {
  if (fb.drawn.X() != kNotDrawn) outline(this, fb.drawn);
  dropContext();
  char result = 1;
  // Read before the operation runs, so the test at the end still sees the mode of this drag even
  // if the operation changes it.
  const int mode = OpMode();
  // A plain click runs no operation and counts as success.
  if (dragged()) {
    switch (mode) {
      case 0: result = CreateOperation(); break;
      case 1: result = AreaSelectOperation(); break;
      case 20: result = LoadVekOperation(); break;
      default: result = 0; break;
    }
  }
  // Reset only now, because the operations read the band from fb.current.
  fb.drawn.SetRectangle(kNotDrawn, 0, 0, 0);
  fb.current.SetRectangle(0, 0, 0, 0);
  // Also done after a click, since the press has already cleared the selection.
  if (mode == 1) ChangeVekProperty();
  return result;
}

char ZoDeskTop::CreateOperation() {
  char *name = GetCreateVekName();
  ZoClass *cls = name && classManager_ ? classManager_->ClassAt(name, ZO_VEKCLASS) : nullptr;
  auto *vek = cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
  if (!vek) {
    ZONotice("NxFile", 25, name ? name : "");
    return 0;
  }
  // create gets a copy, so the band that the later paste reads stays as it was drawn.
  NxRectangle area(fb.current.X(), fb.current.Y(), fb.current.Width(), fb.current.Height());
  if (!vek->create(nullptr, &area, 1, static_cast<NXBORDERTYPE>(1))) {
    vek->destroy();
    return 0;
  }
  // A text entry drawn from the palette takes text at once.
  if (!std::strcmp(vek->get_class_name(), "ZoInkeyVek")) {
    // The class name has just been compared, which is what makes this cast valid. A vek that
    // already has a string keeps it.
    auto *text = static_cast<ZoInkeyVek *>(vek);
    if (!text->get_string()) text->init_vek(255, 0, 0, 0, 0, nullptr);
  }
  return PasteAndConnectOperation(vek);
}

char ZoDeskTop::LoadVekOperation() {
  char *name = GetCreateVekName();
  if (!name) return 0;
  ZoSimpleVek *root = load(name, 1);
  if (!root) return 0;
  // Only the band's corner counts; the loaded tree keeps its own size.
  root->move(fb.current.X(), fb.current.Y(), 0);
  return PasteAndConnectOperation(root);
}

char ZoDeskTop::AreaSelectOperation() {
  // A band begun on a vek searches inside that vek, so it selects the children there and not the
  // vek itself.
  ZoSimpleVek *under = FindVekByPoint(this, fb.start.X(), fb.start.Y());
  NxView *where = under && under->get_view() ? static_cast<NxView *>(under->get_view()) : this;
  ZoVekList *found = FindVekByArea(where, &fb.current);
  for (unsigned i = 0; i < found->length(); ++i) {
    ZoSimpleVek *vek = found->at(static_cast<int>(i));
    // Members of a group are left out, as in AllSelectVek.
    if (vek->get_groupDepth() == 0) vek->select(0);
  }
  delete found;
  return 1;
}

// Always reports success: a vek whose target is refused stays on the desk top, and one that cannot
// be connected stays pasted.
char ZoDeskTop::PasteAndConnectOperation(ZoSimpleVek *vek) {
  ZoSimpleVek *target = FindVekByPoint(this, fb.start.X(), fb.start.Y());
  // The new vek may itself lie under the press point and must not become its own parent.
  if (target == vek) target = nullptr;
  if (target && !target->check_paste_depth(vek)) {
    ZONotice("common", 5);
    target = nullptr;
  }
  if (target && (pasteMode_ == 0 || target->isProtected(512))) target = nullptr;
  if (target) {
    pasteAt(vek, target, fb.current.X(), fb.current.Y());
    // Marks the vek as unconnected until a connection is made; show_loadVek_array skips veks with
    // this name when it connects.
    vek->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  }
  vek->show();
  ZoSimpleVek *p = vek->parent;
  // The dialog comes only for paste modes 1 and 3, and only if the vek's own paste mode is 1 and
  // its parent lacks protection bit 128.
  if (!p || (pasteMode_ != 1 && pasteMode_ != 3) || vek->get_paste_mode() != 1 || p->isProtected(128)) return 1;
  if (!vek->model || vek->model->get_slotsize() == 0) return 1;
  // The output may belong to the parent or to any vek above it. The first one found opens the
  // dialog once, and always on the direct parent.
  for (ZoSimpleVek *a = p; a; a = a->parent)
    if (a->get_output()) {
      p->connect_by_dialog(p, 100, 100, vek, 1, 0);
      break;
    }
  return 1;
}

ZoSimpleVek *ZoDeskTop::FindVekByPoint(NxView *view, int x, int y) {
  for (NxView *sub : subViews(view)) {
    if (!sub->IsVisible()) continue;
    NxRectangle *r = sub->GetRegion();
    if (!r || !r->ContainsPoint(x, y)) continue;
    // The deepest vek wins. Regions at every level are compared with the same x and y, so nothing
    // is converted on the way down.
    if (ZoSimpleVek *deeper = FindVekByPoint(sub, x, y)) return deeper;
    // The first visible view that holds the point decides, even if it belongs to no vek; views
    // behind it are not tried.
    return vekOf(sub);
  }
  return nullptr;
}

void ZoDeskTop::findByArea(NxView *view, NxRectangle *area, ZoVekList *found) {
  for (NxView *sub : subViews(view)) {
    if (!sub->IsVisible()) continue;
    NxRectangle *r = sub->GetRegion();
    if (!r) continue;
    // A vek counts only when it lies wholly inside. The sums are made in 64 bits so that a large
    // position plus a size cannot wrap round.
    const bool inside = r->X() >= area->X() && r->Y() >= area->Y() &&
                        std::int64_t(r->X()) + r->Width() <= std::int64_t(area->X()) + area->Width() &&
                        std::int64_t(r->Y()) + r->Height() <= std::int64_t(area->Y()) + area->Height();
    if (inside)
      if (ZoSimpleVek *vek = vekOf(sub)) found->append(vek);
    // A view only partly covered is still searched: with an area from 0 to 100, a vek from 80 to
    // 110 is not found, but its child from 82 to 92 is.
    if (inside || area->Intersect(r)) findByArea(sub, area, found);
  }
}

ZoVekList *ZoDeskTop::FindVekByArea(NxView *view, NxRectangle *area) {
  // The result is never null; a null view or area gives an empty list.
  auto *found = new ZoVekList;
  if (view && area) findByArea(view, area, found);
  return found;
}

// Operation 10 chooses the mode from the modifier, while 11 and 12 tell whether the selection may
// be moved or copied.
char ZoDeskTop::IsVeksOperate(int operation, unsigned modifier) {
  ZoVekList *selection = vekManager_ ? vekManager_->getSelectionVeks() : nullptr;
  const unsigned n = selection ? selection->length() : 0;
  if (n == 0) return 0;
  // True when the base veks share one parent and none has the given protection bit. An empty base
  // list fails.
  auto sameParentWithout = [&](std::int32_t bit) {
    ZoVekList *base = GetBaseSelectList(selection);
    bool ok = base->length() > 0;
    ZoSimpleVek *parent = ok ? base->at(0)->get_parent() : nullptr;
    for (unsigned i = 0; ok && i < base->length(); ++i) {
      ZoSimpleVek *vek = base->at(static_cast<int>(i));
      ok = vek->get_parent() == parent && !vek->isProtected(bit);
    }
    delete base;
    return ok;
  };
  switch (operation) {
    case 10:
      if (modifier == 273) {
        OpMode() = 12;
        return 1;
      }
      // A single vek is not handled as a group move, and the mode stays as it was; copying above
      // has no such limit.
      if (n == 1) return 0;
      OpMode() = 11;
      return 1;
    case 11:
      // A move needs at least two selected veks and checks bit 1; a copy accepts one and checks
      // bit 4.
      return n > 1 && sameParentWithout(1) ? 1 : 0;
    case 12:
      return sameParentWithout(4) ? 1 : 0;
    default:
      return 0;
  }
}

char ZoDeskTop::StartMoveDrawRects(int x, int y) {
  toDesk(this, x, y);
  // Clears what an earlier drag may have left when it never reached its End method.
  freeOutlines();
  fb.grabbed = GetBaseSelect(FindVekByPoint(this, x, y));
  ZoVekList *base = GetBaseSelectList(vekManager_->getSelectionVeks());
  // The ordered list, if there is one, replaces the base list, which must then be freed here.
  if (ZoVekList *ordered = GetConstantSelectList(base)) {
    delete base;
    base = ordered;
  }
  fb.list = base;
  const bool copy = OpMode() == 12;
  for (unsigned i = 0; i < base->length(); ++i) {
    ZoSimpleVek *vek = base->at(static_cast<int>(i));
    NxRectangle *r = vek->get_view() ? vek->get_view()->GetRegion() : nullptr;
    // A vek that may not move gets a null entry, which keeps the indexes in step with the list.
    // For a copy, bit 1 does not matter.
    NxRectangle *o = r && (copy || !vek->isProtected(1)) ? new NxRectangle(r->X(), r->Y(), r->Width(), r->Height())
                                                        : nullptr;
    if (o && vek == fb.grabbed) fb.grabbedIndex = static_cast<int>(i);
    fb.outlines.push_back(o);
  }
  fb.current.SetRectangle(x, y, 0, 0);
  fb.drawn.SetRectangle(kNotDrawn, 0, 0, 0);
  makeContext();
  return 1;
}

char ZoDeskTop::MoveDrawRects(int x, int y) {
  toDesk(this, x, y);
  // The step since the last event, not since the press, because the outlines themselves are
  // shifted each time.
  int dx = x - fb.current.X(), dy = y - fb.current.Y();
  // The largest pull back into a clipping parent holds every outline back.
  int pullX = 0, pullY = 0;
  for (std::size_t i = 0; i < fb.outlines.size(); ++i) {
    NxRectangle *o = fb.outlines[i];
    if (!o) continue;
    // A trial rectangle takes the clipping, so the real outline stays unchanged until the common
    // step is known.
    auto *moved = new NxRectangle(o->X() + dx, o->Y() + dy, o->Width(), o->Height());
    const int wantX = moved->X(), wantY = moved->Y();
    fb.list->at(static_cast<int>(i))->move_parent_clip(moved);
    // Tested because the clipping call may have cleared the pointer; such an outline then adds no
    // pull.
    if (moved) {
      // For a step of 20 that the parent cuts to 15, the pull is 5, and all outlines then move by
      // 15. This keeps their distances to each other.
      const int px = wantX - moved->X(), py = wantY - moved->Y();
      if (std::abs(px) > std::abs(pullX)) pullX = px;
      if (std::abs(py) > std::abs(pullY)) pullY = py;
    }
    delete moved;
  }
  dx -= pullX;
  dy -= pullY;
  const bool first = fb.drawn.X() == kNotDrawn;
  for (NxRectangle *o : fb.outlines) {
    if (!o) continue;
    // Each outline is erased at its old place before it is shifted; on the first step nothing has
    // been drawn yet.
    if (!first) outline(this, *o);
    o->X() += dx;
    o->Y() += dy;
    outline(this, *o);
  }
  // Any value other than kNotDrawn will do here: it only records that the outlines are on the
  // screen.
  fb.drawn.X() = 0;
  fb.current.SetRectangle(x, y, 0, 0);
  if (fb.grabbedIndex >= 0) {
    NxRectangle *g = fb.outlines[static_cast<std::size_t>(fb.grabbedIndex)];
    SetStatusSize(g->X(), g->Y(), static_cast<int>(g->Width()), static_cast<int>(g->Height()));
  }
  return 1;
}

char ZoDeskTop::EndMoveDrawRects() {
  if (fb.drawn.X() != kNotDrawn)
    for (NxRectangle *o : fb.outlines)
      if (o) outline(this, *o);
  dropContext();
  char result = 1;
  if (dragged()) {
    switch (OpMode()) {
      case 11: result = MoveOperation(); break;
      case 12: result = CopyOperation(); break;
      default: result = 0; break;
    }
  }
  // Must follow the operation, which reads both the outlines and the list.
  freeOutlines();
  fb.drawn.SetRectangle(kNotDrawn, 0, 0, 0);
  fb.current.SetRectangle(0, 0, 0, 0);
  return result;
}

char ZoDeskTop::MoveOperation() {
  for (std::size_t i = 0; i < fb.outlines.size(); ++i) {
    NxRectangle *o = fb.outlines[i];
    if (!o) continue;
    ZoSimpleVek *vek = fb.list->at(static_cast<int>(i));
    // Recorded before the move, while the vek still has its old position.
    vekManager_->getUndoBuffer()->SetUndoBuffer(ZO_UNDO_MOVE, vek);
    if (ZoSimpleVek *parent = vek->get_parent()) {
      vek->move_parent_clip(o);
      if (!o) continue;
      NxRectangle *pr = parent->get_view()->GetRegion();
      // The outline is in desk coordinates, but a child moves relative to its parent, so the
      // parent's corner is taken off.
      vek->move(o->X() - pr->X(), o->Y() - pr->Y(), 0);
    } else {
      vek->move(o->X(), o->Y(), 0);
    }
  }
  return 1;
}

char ZoDeskTop::CopyOperation() {
  // Runs from the last entry to the first. The test comes before the decrement, so entry 0 is
  // included and an empty list runs no step.
  for (std::size_t i = fb.outlines.size(); i-- > 0;) {
    NxRectangle *o = fb.outlines[i];
    ZoSimpleVek *vek = fb.list->at(static_cast<int>(i));
    if (!o || vek->isProtected(4)) continue;
    ZoSimpleVek *copy = vek->copy();
    if (!copy) continue;
    copy->set_slotname(const_cast<char *>("NOTCONNECT"));
    if (ZoSimpleVek *parent = vek->get_parent()) {
      vek->move_parent_clip(o);
      NxRectangle *pr = parent->get_view()->GetRegion();
      copy->paste(parent, o->X() - pr->X(), o->Y() - pr->Y());
    } else {
      copy->paste(nullptr, o->X(), o->Y());
    }
    copy->show();
  }
  return 1;
}

void ZoDeskTop::ClearOnDeskTop() {
  // The top-level veks are gathered first, because destroying them changes the view list being
  // walked.
  std::vector<ZoSimpleVek *> top;
  for (NxView *v : subViews(this))
    if (ZoSimpleVek *vek = vekOf(v)) top.push_back(vek);
  // The desk top repaints once, when all are gone.
  NxView::PaintBatch batch;
  // From the back to the front, the reverse of the order in which they were gathered.
  for (auto it = top.rbegin(); it != top.rend(); ++it) (*it)->destroy();
}

void ZoDeskTop::CreateVekLoader(char *path) {
  if (!path) return;
  NxPath file(path);
  const char *type = file.GetType();
  // A library is accepted by its type alone, in upper or lower case; any other file must be
  // recognised as a saved one of kind 1 or 2.
  bool usable = type && ::strcasecmp(type, "dll") == 0;
  if (!usable) {
    const char kind = check_save_file_mode(&file, 0);
    usable = kind == 1 || kind == 2;
  }
  if (!usable) {
    ZONotice("ZoSysAnchorVek", 3);
    return;
  }
  ZoClass *cls = classManager_ ? classManager_->ClassAt("ZoSysAnchorVek", ZO_VEKCLASS) : nullptr;
  auto *anchor = cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
  if (!anchor) {
    ZONotice("NxFile", 25, "ZoSysAnchorVek");
    return;
  }
  if (!create_placed(anchor, 100, 100)) return;
  // The target is set before the anchor is shown, so it first appears already pointing at its
  // file.
  if (auto *sys = dynamic_cast<ZoSysAnchorVek *>(anchor)) sys->set_target(&file);
  anchor->show();
}

ZoSimpleVek *CreateVek(char *className) {
  auto *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
  ZoClass *cls = classes && className ? classes->ClassAt(className, ZO_VEKCLASS) : nullptr;
  auto *vek = cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
  if (!vek) return nullptr;
  NxRectangle *area = new NxRectangle(10, 10, 100, 100);
  unsigned border = 1;
  NXBORDERTYPE type = static_cast<NXBORDERTYPE>(1);
  // Runs before create, so that the default place of 10, 10 and size of 100 by 100 can still be
  // adjusted.
  pre_create(vek, area, border, type);
  const char made = vek->create(nullptr, area, 1, type);
  delete area;
  if (!made) {
    vek->destroy();
    return nullptr;
  }
  vek->show();
  return vek;
}

// Linking a loaded tree.

char ZoDeskTop::show_loadVek(ZoVekList *loaded, char paste) {
  if (!loaded || !loaded->length()) return 0;
  std::vector<ZoSimpleVek *> veks;
  // Copied into an array because the saved indexes refer to places in file order.
  for (ZoVekNode *n = ZoVekListWalk::first(loaded); n; n = n->next) veks.push_back(n->vek);
  return show_loadVek_array(veks.data(), static_cast<unsigned>(veks.size()), paste);
}

// Works in passes that must keep their order: links by index, then pasting and connecting, then
// freeing what was not placed, then showing. It returns 1 even if some veks were dropped.
char ZoDeskTop::show_loadVek_array(ZoSimpleVek **veks, unsigned n, char paste) {
  if (!veks || !n) return 0;
  for (unsigned i = 0; i < n; ++i) {
    // An index of -1 stands for no link; the others are used directly and must be in range.
    ZoSimpleVekImpl *s = veks[i]->impl;
    s->horizon_vek = s->horizon_index != -1 ? veks[s->horizon_index] : nullptr;
    if (s->icon_index != -1)
      if (auto *icon = dynamic_cast<ZoIconVek *>(veks[s->icon_index])) ZoSimpleVek::link_icon(veks[i], icon);
    if (s->parent_index == -1) s->group_depth = 0;
  }
  // A parent comes before its child, which keeps a damaged file from pasting
  // veks in a loop. A vek that cannot be pasted (deeper than a paste allows,
  // or under a vek that could not be) is not placed at all.
  std::vector<char> placed(n, 0);
  for (unsigned i = 0; i < n; ++i) {
    ZoSimpleVek *v = veks[i];
    ZoSimpleVekImpl *s = v->impl;
    NxRectangle *r = v->view->GetRegion();
    if (s->parent_index == -1) {
      placed[i] = v->paste(nullptr, r->X(), r->Y());
    } else if (placed[static_cast<unsigned>(s->parent_index)]) {
      ZoSimpleVek *p = veks[s->parent_index];
      NxRectangle *pr = p->view->GetRegion();
      // The paste must succeed and also leave the vek under this very parent. If vek 2 names
      // parent 5, that parent is not placed yet, so vek 2 is dropped.
      placed[i] = v->paste(p, r->X() - pr->X(), r->Y() - pr->Y()) && v->parent == p;
      // Keeps a grouped vek's place as shares of its parent, and skips empty parents to avoid
      // dividing by zero. A child at 150, 50 wide, in a parent at 100, 200 wide, gets 0.25 for
      // both.
      if (placed[i] && s->group_depth && pr->Width() && pr->Height()) {
        const float pw = float(pr->Width()), ph = float(pr->Height());
        s->ratio_x = float(r->X() - pr->X()) / pw;
        s->ratio_y = float(r->Y() - pr->Y()) / ph;
        s->ratio_width = float(r->Width()) / pw;
        s->ratio_height = float(r->Height()) / ph;
      }
    }
    if (placed[i] && v->parent && s->slot_name && !CompareStringA(s->slot_name, ZO_NOTCONNECT)) {
      if (ZoSimpleVek *partner = v->find_datalink_parent()) {
        // connect gets its own copy of the name, so a change to the vek's slot name during the
        // call cannot affect the argument.
        char *slot = NewString(s->slot_name);
        v->connect(partner, slot);
        FreeString(&slot);
      }
    }
    // The indexes mean something only within this file, so they are cleared once the real pointers
    // are set.
    s->parent_index = s->icon_index = s->shared_model_index = -1;
    s->horizon_index = -1;
  }
  ZoLoadTimingMark("CONNECT");
  // What could not be placed is freed, and the user told, as for a file
  // that holds fewer records than it promised.
  bool dropped = false;
  for (unsigned i = 0; i < n; ++i) {
    if (placed[i]) continue;
    veks[i]->hide();
    veks[i]->Destroy();
    dropped = true;
  }
  if (dropped) {
    const char *name = veks[0]->get_load_path();
    ZONotice("NxFile", 23, name && *name ? name : ReadingFile());
    NxSendSystemEvent(NXSYSEVENT_DELETE);
  }
  // When the last vek is a loader standing for the first one, its view is marked as not shown,
  // before the showing pass reads that mark.
  ZoSimpleVek *last = veks[n - 1];
  if (placed[n - 1] && represented_vek(last) == veks[0] && CompareStringA(last->get_class_name(), "ZoDynamicLoadVek"))
    last->view->Shown() = 0;
  // These hooks run before anything is displayed, the ZOOP_AFTERLOAD ones below only after the
  // paint batch has ended.
  for (unsigned i = 0; i < n; ++i)
    if (placed[i]) veks[i]->post_userhooks(ZOOP_LOADSHOWN, nullptr);
  {
    // The veks paint together once all show: one by one, each would look
    // over all its siblings in front of it.
    NxView::PaintBatch batch;
    for (unsigned i = 0; i < n; ++i)
      if (placed[i] && !veks[i]->parent) {
        // Called for roots only, as each call covers a whole tree. With paste 0 or 2 a root is
        // also shown itself, unless its view is marked as not shown.
        veks[i]->show_loaded_tree();
        if ((paste == 0 || paste == 2) && veks[i]->view->Shown()) veks[i]->show();
      }
  }
  for (unsigned i = 0; i < n; ++i)
    if (placed[i]) veks[i]->post_userhooks(ZOOP_AFTERLOAD, nullptr);
  ZoLoadTimingMark("DISPLAY");
  return 1;
}
