/*
 * Draws the outline that follows the pointer in a move or resize drag, and gives a vek its new
 * geometry at the end of a resize. The outline is kept in the vek's feedback rectangle, where an X
 * of -1000 means that none is on the screen. Drawing inverts the pixels, so each step draws the
 * old rectangle again to erase it before the new one. start_move or start_resize must come first,
 * as they store the grab offset, or the handle and size limits, that later steps read. Limits and
 * invert context are shared by the whole file and serve one drag at a time.
 */
#include "kernel/model/ZoVekDrag.h"

#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekView.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"

#include <algorithm>
#include <cstdlib>

namespace {
NxGraphicContext *invertContext = nullptr;
// Inactive when x is -1000.
NxRectangle lowerLimit(-1000, 0, 0, 0);
// Only width and height of the two limits count; X merely tells whether the limit is active.
NxRectangle upperLimit(-1000, 0, 0, 0);
bool skipUndo = false;

constexpr int kNotDrawn = -1000;

struct Edges {
  int x, y, right, bottom, width, height;
};
Edges edgesOf(NxRectangle *r) {
  return {r->X(), r->Y(), r->X() + int(r->Width()), r->Y() + int(r->Height()), int(r->Width()), int(r->Height())};
}

// Handles are numbered by rows from the top left: 0, 1, 2 along the top, 3 and 4 at the left and
// right middle, 5, 6, 7 along the bottom.
bool movesLeft(int h) { return h == 0 || h == 3 || h == 5; }
bool movesRight(int h) { return h == 2 || h == 4 || h == 7; }
bool movesTop(int h) { return h == 0 || h == 1 || h == 2; }
bool movesBottom(int h) { return h == 5 || h == 6 || h == 7; }

// Sizes are measured from the edge opposite the handle, which stays where it is. Protection bit
// 1024 keeps a vek inside its parent, so it gives the vek an upper limit and its children a lower
// one.
void computeLimits(ZoSimpleVek *vek, int handle) {
  lowerLimit.X() = -1000;
  upperLimit.X() = -1000;
  const Edges r = edgesOf(vek->get_view()->GetRegion());
  if (vek->isProtected(1024) && vek->get_parent() && vek->get_parent()->get_view()) {
    const Edges p = edgesOf(vek->get_parent()->get_view()->GetRegion());
    int w = r.width, h = r.height;
    // Leaves one pixel to the parent's edge: with the right edge at 200 and the parent starting at
    // 50, the width may reach 149, which puts the left edge at 51.
    if (movesLeft(handle)) w = r.right - p.x - 1;
    if (movesRight(handle)) w = p.right - r.x - 1;
    if (movesTop(handle)) h = r.bottom - p.y - 1;
    if (movesBottom(handle)) h = p.bottom - r.y - 1;
    upperLimit.SetRectangle(0, 0, unsigned(std::max(w, 0)), unsigned(std::max(h, 0)));
  }
  if (vek->isProtected2(0x80000)) return;
  bool any = false;
  int bx = 0, by = 0, bright = 0, bbottom = 0;
  for (ZoVekNode *n = ZoVekListWalk::first(vek->get_children()); n; n = n->next) {
    ZoSimpleVek *c = n->vek;
    // Grouped children set no limit, since resize_children scales them along with the vek.
    if (!c->get_view() || !c->get_view()->IsVisible() || !c->isProtected(1024) || c->get_groupDepth()) continue;
    const Edges e = edgesOf(c->get_view()->GetRegion());
    if (!any) {
      bx = e.x, by = e.y, bright = e.right, bbottom = e.bottom;
      any = true;
    } else {
      bx = std::min(bx, e.x), by = std::min(by, e.y);
      bright = std::max(bright, e.right), bbottom = std::max(bbottom, e.bottom);
    }
  }
  if (!any) return;
  int w = r.width, h = r.height;
  // The vek stays one pixel larger than its children on the moved side: right edge 200 and
  // leftmost child at 80 give at least 121, a left edge of 79.
  if (movesLeft(handle)) w = r.right - bx + 1;
  if (movesRight(handle)) w = bright - r.x + 1;
  if (movesTop(handle)) h = r.bottom - by + 1;
  if (movesBottom(handle)) h = bbottom - r.y + 1;
  lowerLimit.SetRectangle(0, 0, unsigned(std::max(w, 0)), unsigned(std::max(h, 0)));
}

// The order decides conflicts: the upper limit wins over the lower, and the minimum of 10 over
// both. With lower 150 and upper 120, a width of 200 becomes 120.
void clampSize(int &w, int &h) {
  if (lowerLimit.X() != -1000) {
    w = std::max(w, int(lowerLimit.Width()));
    h = std::max(h, int(lowerLimit.Height()));
  }
  if (upperLimit.X() != -1000) {
    w = std::min(w, int(upperLimit.Width()));
    h = std::min(h, int(upperLimit.Height()));
  }
  w = std::max(w, 10);
  h = std::max(h, 10);
}
}  // namespace

int ZoVekDrag::within_handle(ZoSimpleVek *vek, int x, int y) { return vek->within_handle(x, y); }

ZoSimpleVek *ZoVekDrag::group_root(ZoSimpleVek *vek) {
  while (vek->parent && vek->impl->group_depth) vek = vek->parent;
  return vek;
}

void ZoVekDrag::draw_outline(NxRectangle *r) {
  NxBaseWindow *base = NxGWrap::GetBaseWindow();
  if (!base || !r) return;
  if (!invertContext) {
    invertContext = new NxGraphicContext;
    invertContext->SetDrawMode(NXDRAWMODE_INVERT);
  }
  NxDraw draw(base, invertContext);
  draw.DrawRectangle(r->X(), r->Y(), r->Width(), r->Height());
}

void ZoVekDrag::zoom(const NxRectangle &from, const NxRectangle &to) {
  NxBaseWindow *base = NxGWrap::GetBaseWindow();
  if (!base) return;
  auto &a = const_cast<NxRectangle &>(from);
  auto &b = const_cast<NxRectangle &>(to);
  const int ax[2] = {a.X(), a.X() + int(a.Width())}, ay[2] = {a.Y(), a.Y() + int(a.Height())};
  const int bx[2] = {b.X(), b.X() + int(b.Width())}, by[2] = {b.Y(), b.Y() + int(b.Height())};
  // A context made by a running drag is left alone; only one made here is released at the end.
  const bool own = !invertContext;
  if (own) {
    invertContext = new NxGraphicContext;
    invertContext->SetDrawMode(NXDRAWMODE_INVERT);
  }
  NxDraw draw(base, invertContext);
  // The number of passes has to be even, or the inverted lines would stay on the screen.
  for (int pass = 0; pass < 10; ++pass)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) draw.DrawLine(ax[i], ay[j], bx[i], by[j]);
  if (own) release_context();
}

void ZoVekDrag::release_context() {
  delete invertContext;
  invertContext = nullptr;
}

// Looks at this vek only, not at its group root. After move_outline the outline belongs to the
// root, so that is the vek to pass.
void ZoVekDrag::erase_outline(ZoSimpleVek *vek) {
  NxRectangle *f = vek->impl->feedback;
  if (f->X() != kNotDrawn) draw_outline(f);
  f->SetRectangle(kNotDrawn, 0, 0, 0);
}

void ZoVekDrag::start_move(ZoSimpleVek *vek, int x, int y) {
  ZoSimpleVek *root = group_root(vek);
  if (!root->view) return;
  root->impl->feedback->SetRectangle(kNotDrawn, 0, 0, 0);
  NxRectangle *r = root->view->GetRegion();
  // Pointer at 130,90 on a region at 100,50 gives an offset of 30,40; with the pointer at 150,100
  // the outline then lies at 120,60.
  root->impl->grab_x = x - r->X();
  root->impl->grab_y = y - r->Y();
}

void ZoVekDrag::move_outline(ZoSimpleVek *vek, int x, int y) {
  ZoSimpleVek *root = group_root(vek);
  if (!root->view) return;
  NxRectangle *f = root->impl->feedback;
  NxRectangle *r = root->view->GetRegion();
  if (f->X() != kNotDrawn) draw_outline(f);
  f->SetRectangle(x - root->impl->grab_x, y - root->impl->grab_y, r->Width(), r->Height());
  root->move_parent_clip(f);
  draw_outline(f);
  SetStatusSize(f->X(), f->Y(), int(f->Width()), int(f->Height()));
}

void ZoVekDrag::start_resize(ZoSimpleVek *vek, int handle) {
  if (!vek->view) return;
  vek->impl->resize_handle = static_cast<std::int16_t>(handle);
  // Recorded at the start of the drag, while the vek still has its old geometry.
  if (UndoBuffer *u = zodesk::undoBuffer()) u->SetUndoBuffer(ZO_UNDO_RESIZE, vek);
  vek->impl->feedback->SetRectangle(kNotDrawn, 0, 0, 0);
  computeLimits(vek, handle);
}

void ZoVekDrag::resize_outline(ZoSimpleVek *vek, int px, int py) {
  if (!vek->view) return;
  const Edges r = edgesOf(vek->view->GetRegion());
  const int h = vek->impl->resize_handle;
  int w = 0, ht = 0;
  switch (h) {
    case 0: w = r.right - px, ht = r.bottom - py; break;
    case 1: w = r.width, ht = r.bottom - py; break;
    case 2: w = px - r.x, ht = r.bottom - py; break;
    case 3: w = r.right - px, ht = r.height; break;
    case 4: w = px - r.x, ht = r.height; break;
    case 5: w = r.right - px, ht = py - r.y; break;
    case 6: w = r.width, ht = py - r.y; break;
    default: w = px - r.x, ht = py - r.y; break;
  }
  clampSize(w, ht);
  // The position follows from the clamped size, so the opposite edge holds still. With handle 0,
  // right edge 200 and pointer at 195, the width 5 is raised to 10 and x becomes 190.
  const int x = movesLeft(h) ? r.right - w : r.x;
  const int y = movesTop(h) ? r.bottom - ht : r.y;
  NxRectangle *f = vek->impl->feedback;
  if (f->X() != kNotDrawn) draw_outline(f);
  f->SetRectangle(x, y, unsigned(w), unsigned(ht));
  draw_outline(f);
  SetStatusSize(x, y, w, ht);
}

void ZoVekDrag::apply_resize(ZoSimpleVek *vek) {
  NxRectangle *f = vek->impl->feedback;
  if (f->X() == kNotDrawn || !vek->view) {
    release_context();
    return;
  }
  draw_outline(f);
  release_context();
  // Remembers that the view was hidden here, so a vek that was not shown before is not brought up
  // by the resize.
  bool hidden = false;
  if (vek->view->Shown()) {
    for (ZoVekNode *n = ZoVekListWalk::first(vek->children); n; n = n->next)
      if (n->vek->impl->group_depth) hidden = true;
    if (hidden) vek->view->Hide();
  }
  int x = f->X(), y = f->Y();
  int w = int(f->Width()), h = int(f->Height());
  // At least ten pixels stay on the desk top.
  if (x < 0 && x + w < 10) w = std::abs(x) + 10;
  // The view is enlarged, not moved: y -50 with height 30 gives height 60, which puts the bottom
  // edge at 10.
  if (y < 0 && y + h < 10) h = std::abs(y) + 10;
  NxRectangle target(x, y, unsigned(w), unsigned(h));
  vek->view->ChangeGeometry(&target);
  if (hidden) vek->view->Show();
  f->SetRectangle(kNotDrawn, 0, 0, 0);
}

bool &ZoVekDrag::skip_next_undo() { return skipUndo; }
