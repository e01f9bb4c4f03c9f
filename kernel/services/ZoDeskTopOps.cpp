// The desk top's direct manipulation: rubber band, move and copy outlines,
// the searches under a point and in an area, clearing, vek loaders and
// creating a vek by class name.
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoOperation.h"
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

// The desktop view's drag detector and the vek file reader. Weak: a
// process without them ends no drag and loads no file.
char IsDrag() __attribute__((weak));
ZoSimpleVek *load(char *path, char paste) __attribute__((weak));

namespace {

struct Feedback {
  NxPoint start{0, 0};
  NxRectangle current{0, 0, 0, 0};
  NxRectangle drawn{-1000, 0, 0, 0};
  NxGraphicContext *gc = nullptr;
  ZoSimpleVek *grabbed = nullptr;
  ZoVekList *list = nullptr;
  std::vector<NxRectangle *> outlines;  // one per vek of the list, null for none
  int grabbedIndex = -1;
} fb;

constexpr int kNotDrawn = -1000;

bool dragged() { return IsDrag && IsDrag(); }

void makeContext() {
  if (fb.gc) return;
  fb.gc = new NxGraphicContext;
  fb.gc->SetDrawMode(static_cast<NXDRAWMODETYPE>(10));
}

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
  NxRectangle *pr = parent->get_view()->GetRegion();
  vek->paste(parent, x - pr->X(), y - pr->Y());
}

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
  int left = x < sx ? x : sx, top = y < sy ? y : sy;
  unsigned width = static_cast<unsigned>(std::abs(x - sx)), height = static_cast<unsigned>(std::abs(y - sy));
  if (width < 10) width = 10;
  if (height < 10) height = 10;
  fb.current.SetRectangle(left, top, width, height);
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
  const int mode = OpMode();
  if (dragged()) {
    switch (mode) {
      case 0: result = CreateOperation(); break;
      case 1: result = AreaSelectOperation(); break;
      case 20: result = LoadVekOperation(); break;
      default: result = 0; break;
    }
  }
  fb.drawn.SetRectangle(kNotDrawn, 0, 0, 0);
  fb.current.SetRectangle(0, 0, 0, 0);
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
  NxRectangle area(fb.current.X(), fb.current.Y(), fb.current.Width(), fb.current.Height());
  if (!vek->create(nullptr, &area, 1, static_cast<NXBORDERTYPE>(1))) {
    vek->destroy();
    return 0;
  }
  return PasteAndConnectOperation(vek);
}

char ZoDeskTop::LoadVekOperation() {
  char *name = GetCreateVekName();
  ZoSimpleVek *(*reader)(char *, char) = load;
  if (!name || !reader) return 0;
  ZoSimpleVek *root = reader(name, 1);
  if (!root) return 0;
  root->move(fb.current.X(), fb.current.Y(), 0);
  return PasteAndConnectOperation(root);
}

char ZoDeskTop::AreaSelectOperation() {
  ZoSimpleVek *under = FindVekByPoint(this, fb.start.X(), fb.start.Y());
  NxView *where = under && under->get_view() ? static_cast<NxView *>(under->get_view()) : this;
  ZoVekList *found = FindVekByArea(where, &fb.current);
  for (unsigned i = 0; i < found->length(); ++i) {
    ZoSimpleVek *vek = found->at(static_cast<int>(i));
    if (vek->get_groupDepth() == 0) vek->select(0);
  }
  delete found;
  return 1;
}

char ZoDeskTop::PasteAndConnectOperation(ZoSimpleVek *vek) {
  ZoSimpleVek *target = FindVekByPoint(this, fb.start.X(), fb.start.Y());
  if (target == vek) target = nullptr;
  if (target && !target->check_paste_depth(vek)) {
    ZONotice("common", 5);
    target = nullptr;
  }
  if (target && (pasteMode_ == 0 || target->isProtected(512))) target = nullptr;
  if (target) {
    pasteAt(vek, target, fb.current.X(), fb.current.Y());
    vek->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  }
  vek->show();
  // The connection dialog offered here comes with the connection editor.
  return 1;
}

ZoSimpleVek *ZoDeskTop::FindVekByPoint(NxView *view, int x, int y) {
  for (NxView *sub : subViews(view)) {
    if (!sub->IsVisible()) continue;
    NxRectangle *r = sub->GetRegion();
    if (!r || !r->ContainsPoint(x, y)) continue;
    if (ZoSimpleVek *deeper = FindVekByPoint(sub, x, y)) return deeper;
    return vekOf(sub);
  }
  return nullptr;
}

void ZoDeskTop::findByArea(NxView *view, NxRectangle *area, ZoVekList *found) {
  for (NxView *sub : subViews(view)) {
    if (!sub->IsVisible()) continue;
    NxRectangle *r = sub->GetRegion();
    if (!r) continue;
    const bool inside = r->X() >= area->X() && r->Y() >= area->Y() &&
                        std::int64_t(r->X()) + r->Width() <= std::int64_t(area->X()) + area->Width() &&
                        std::int64_t(r->Y()) + r->Height() <= std::int64_t(area->Y()) + area->Height();
    if (inside)
      if (ZoSimpleVek *vek = vekOf(sub)) found->append(vek);
    if (inside || area->Intersect(r)) findByArea(sub, area, found);
  }
}

ZoVekList *ZoDeskTop::FindVekByArea(NxView *view, NxRectangle *area) {
  auto *found = new ZoVekList;
  if (view && area) findByArea(view, area, found);
  return found;
}

char ZoDeskTop::IsVeksOperate(int operation, unsigned modifier) {
  ZoVekList *selection = vekManager_ ? vekManager_->getSelectionVeks() : nullptr;
  const unsigned n = selection ? selection->length() : 0;
  if (n == 0) return 0;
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
      if (n == 1) return 0;
      OpMode() = 11;
      return 1;
    case 11:
      return n > 1 && sameParentWithout(1) ? 1 : 0;
    case 12:
      return sameParentWithout(4) ? 1 : 0;
    default:
      return 0;
  }
}

char ZoDeskTop::StartMoveDrawRects(int x, int y) {
  toDesk(this, x, y);
  freeOutlines();
  fb.grabbed = GetBaseSelect(FindVekByPoint(this, x, y));
  ZoVekList *base = GetBaseSelectList(vekManager_->getSelectionVeks());
  if (ZoVekList *ordered = GetConstantSelectList(base)) {
    delete base;
    base = ordered;
  }
  fb.list = base;
  const bool copy = OpMode() == 12;
  for (unsigned i = 0; i < base->length(); ++i) {
    ZoSimpleVek *vek = base->at(static_cast<int>(i));
    NxRectangle *r = vek->get_view() ? vek->get_view()->GetRegion() : nullptr;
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
  int dx = x - fb.current.X(), dy = y - fb.current.Y();
  // The largest pull back into a clipping parent holds every outline back.
  int pullX = 0, pullY = 0;
  for (std::size_t i = 0; i < fb.outlines.size(); ++i) {
    NxRectangle *o = fb.outlines[i];
    if (!o) continue;
    auto *moved = new NxRectangle(o->X() + dx, o->Y() + dy, o->Width(), o->Height());
    const int wantX = moved->X(), wantY = moved->Y();
    fb.list->at(static_cast<int>(i))->move_parent_clip(moved);
    if (moved) {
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
    if (!first) outline(this, *o);
    o->X() += dx;
    o->Y() += dy;
    outline(this, *o);
  }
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
    vekManager_->getUndoBuffer()->SetUndoBuffer(ZO_UNDO_MOVE, vek);
    if (ZoSimpleVek *parent = vek->get_parent()) {
      vek->move_parent_clip(o);
      if (!o) continue;
      NxRectangle *pr = parent->get_view()->GetRegion();
      vek->move(o->X() - pr->X(), o->Y() - pr->Y(), 0);
    } else {
      vek->move(o->X(), o->Y(), 0);
    }
  }
  return 1;
}

char ZoDeskTop::CopyOperation() {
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
  std::vector<ZoSimpleVek *> top;
  for (NxView *v : subViews(this))
    if (ZoSimpleVek *vek = vekOf(v)) top.push_back(vek);
  for (auto it = top.rbegin(); it != top.rend(); ++it) (*it)->destroy();
}

void ZoDeskTop::CreateVekLoader(char *path) {
  if (!path) return;
  NxPath file(path);
  const char *type = file.GetType();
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
  // The system anchor vek is not part of the kernel yet; without it there is
  // nothing to place.
  if (!anchor) return;
  NxRectangle *area = new NxRectangle(10, 10, 100, 100);
  unsigned border = 1;
  NXBORDERTYPE type2 = static_cast<NXBORDERTYPE>(1);
  pre_create(anchor, area, border, type2);
  if (!anchor->create(nullptr, area, border, type2)) {
    delete area;
    anchor->destroy();
    return;
  }
  delete area;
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
