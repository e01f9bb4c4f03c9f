/*
 * Keeps a tree of views in base-window coordinates and paints them so that nearer ones hide
 * farther ones. A parent's record links its children from front to back; hit tests follow that
 * order and repaints go against it. ReDraw and ReDrawSubViews open a pass and visit the subtree,
 * WindowDraw works out the clip, and paintInto draws border, background and contents. Changes to
 * geometry call Erase first, while the old place is known, and primDraw afterwards. The draw
 * region, the occlusion switch, the current pass and the batches are process-wide, so nested users
 * restore or count them.
 */
#include "wrapper/NxView.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <algorithm>

// While set, no view paints outside this region. DrawRegionScope sets it and restores the outer
// value.
HRGN NxView::drawRgn = nullptr;

char &NxView::focusEventFlag() { return rec_->focusEvent; }

namespace {

// Raised by SetBorderWidth and lowered by the next Redraw, which then takes the full ReDraw route
// instead of WindowDraw alone.
char borderChanged = 0;
// While set, a view paints over everything in front of it (capture of what
// lies under a view paints in plain back-to-front order).
bool noOcclusion = false;
HDC captureDC = nullptr;

// A repaint of a subtree paints its views from the back to the front, so a
// view of the subtree may paint over the views of the subtree in front of it:
// they paint again later in the same pass. Only the opaque views in front of
// the subtree's root (at its level and above) are kept out, once per pass.
// The state of one pass; a paint started inside a paint has its own and
// gives the outer one back when it ends.
struct PaintPass {
  NxView *root = nullptr;
  HRGN allowed = nullptr;  // the root's visible part less those views
  pf::Rect box;            // its bounds, when it is one rectangle
  bool isBox = false;
};
PaintPass *currentPass = nullptr;

bool meets(const pf::Rect &a, const pf::Rect &b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

pf::Rect meet(const pf::Rect &a, const pf::Rect &b) {
  pf::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.empty()) r = pf::Rect{};
  return r;
}

bool covers(const pf::Rect &outer, const pf::Rect &inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

pf::Rect rectOf(NxRectangle *r) {
  pf::Rect out;
  r->GetRect(&out);
  return out;
}

// A scratch region for one combination at a time; never held across a call
// that may paint.
// The open paint batches, the box their shown views cover (base-window
// coordinates) and whether the pointer's view is to be looked up at the end.
int paintBatches = 0;
pf::Rect batchBox;
bool batchFocus = false;

// The bounding box of both. An empty side is ignored, or a default box would drag the result to
// its own corner.
pf::Rect unite(const pf::Rect &a, const pf::Rect &b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return pf::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

// One region made on first use and shared by the helpers here. andRect, subtract and unionOf
// overwrite it, so a caller that goes on to paint must copy it first, as SwapUp does.
HRGN scratch() {
  static HRGN r = pf::createRectRgn(0, 0, 0, 0);
  return r;
}

void setRgn(HRGN r, const pf::Rect &rect) { pf::setRectRgn(r, rect.left, rect.top, rect.right, rect.bottom); }

void andRect(HRGN r, const pf::Rect &rect) {
  setRgn(scratch(), rect);
  pf::combineRgn(r, r, scratch(), pf::rgn::And);
}

bool rgnEmpty(HRGN r) { return pf::regionKind(r) == pf::rgn::Null; }

// The part of the base window's plane that its client area shows.
pf::Rect clientVisible() {
  // Regions lie on the scrolled plane: a 640 by 480 client scrolled by 100, 50 shows 100, 50 to
  // 740, 530.
  NxBaseWindow *b = NxGWrap::GetBaseWindow();
  if (!b) return pf::Rect{};
  unsigned sx = 0, sy = 0;
  b->GetScrollPosition(&sx, &sy);
  NxRectangle *r = b->GetRegion();
  return pf::Rect{int(sx), int(sy), int(sx + r->Width()), int(sy + r->Height())};
}

// Keeps the draw region for the duration of a repaint and puts back the one
// that was set before.
struct DrawRegionScope {
  HRGN saved;
  HRGN mine;
  // The new region is cut with the one already set, so a nested scope can narrow the draw region
  // but not widen it. The caller's region is copied and stays the caller's.
  explicit DrawRegionScope(HRGN area) : saved(NxView::drawRgn), mine(pf::createRgnCopy(area)) {
    if (saved) pf::combineRgn(mine, mine, saved, pf::rgn::And);
    NxView::drawRgn = mine;
  }
  ~DrawRegionScope() {
    NxView::drawRgn = saved;
    pf::deleteRgn(mine);
  }
  DrawRegionScope(const DrawRegionScope &) = delete;
  DrawRegionScope &operator=(const DrawRegionScope &) = delete;
};

}  // namespace

// The rectangles a view must not paint over, gathered in the work buffer.
// When the buffer fills, what it holds is taken out of the paint region and
// the buffer starts over, so any number of rectangles is honoured.
struct NxViewPaint {
  NxWorkBuffer *buffer;
  HRGN paint;
  pf::Rect limit;

  void add(const pf::Rect &r) {
    const pf::Rect m = meet(r, limit);
    if (m.empty()) return;
    if (!buffer) {
      subtract(m);
      return;
    }
    if (!buffer->Add(m)) {
      flush();
      buffer->Add(m);
    }
  }
  void subtract(const pf::Rect &r) {
    setRgn(scratch(), r);
    pf::combineRgn(paint, paint, scratch(), pf::rgn::Diff);
  }
  // The paint region is not final until this runs. The buffer is shared between collectors, so a
  // user must flush it or clear it; leftovers would be cut out of the next view's region.
  void flush() {
    if (!buffer) return;
    for (unsigned i = 0; i < buffer->Count(); ++i) subtract(buffer->At(i));
    buffer->Clear();
  }
  // The shown opaque views inside a transparent one, through transparent ones.
  void addOpaqueDescendants(NxView *t, const pf::Rect &clip) {
    for (NxView *c = t->rec_->first; c; c = c->rec_->next) {
      if (!c->shown_) continue;
      const pf::Rect cr = meet(c->regionRect(), clip);
      if (cr.empty()) continue;
      if (c->transparent_)
        addOpaqueDescendants(c, meet(cr, c->insetRect()));
      else
        add(cr);
    }
  }
  // False when one opaque view in front covers the whole view.
  bool collect(NxView *v, bool inFrontOnly) {
    const pf::Rect vr = v->regionRect();
    NxBaseWindow *base = NxGWrap::GetBaseWindow();
    // Climbs from the view towards the base. At each level the siblings listed ahead of the branch
    // are in front of it; a transparent one hides nothing itself, so its opaque descendants are
    // added instead. The false return leaves rectangles in the buffer for the caller to clear.
    for (NxView *level = v; level != base && level->super_; level = level->super_) {
      for (NxView *s = level->super_->rec_->first; s && s != level; s = s->rec_->next) {
        if (!s->shown_) continue;
        const pf::Rect sr = s->regionRect();
        if (!meets(sr, vr)) continue;
        if (s->transparent_) {
          addOpaqueDescendants(s, s->insetRect());
        } else {
          if (covers(sr, vr)) return false;
          add(sr);
        }
      }
    }
    // The view's own opaque children follow, because outside a pass a view must not paint where
    // they already show.
    if (inFrontOnly) return true;
    const pf::Rect inset = v->insetRect();
    for (NxView *c = v->rec_->first; c; c = c->rec_->next) {
      if (!c->shown_) continue;
      if (c->transparent_)
        addOpaqueDescendants(c, meet(c->insetRect(), inset));
      else
        add(meet(c->regionRect(), inset));
    }
    return true;
  }
};

// Opens a repaint pass at the view unless one is open already.
struct NxViewPass {
  // The pass lives in this object and currentPass points into it, which is why copying is barred
  // and the destructor restores the outer pass.
  PaintPass pass;
  PaintPass *outer = currentPass;
  bool open = false;
  explicit NxViewPass(NxView *root) {
    // A repaint inside the subtree of the running pass belongs to it.
    if (noOcclusion || (outer && (outer->root == root || outer->root->isAncestorOf(root)))) return;
    open = true;
    currentPass = &pass;
    pass.root = root;
    pass.allowed = pf::createRectRgn(0, 0, 0, 0);
    pf::Rect vis;
    // The pass is open with an empty allowed region: the views of the subtree then paint nothing
    // in it.
    if (!root->visibleRect(&vis)) return;
    setRgn(pass.allowed, vis);
    NxViewPaint collector{NxDrawableObject::GetWorkBuffer(), pass.allowed, vis};
    if (!collector.collect(root, true)) {
      if (collector.buffer) collector.buffer->Clear();
      pf::setRectRgn(pass.allowed, 0, 0, 0, 0);
      return;
    }
    collector.flush();
    pass.isBox = pf::getRgnBox(pass.allowed, &pass.box) == pf::rgn::Simple;
  }
  ~NxViewPass() {
    if (!open) return;
    pf::deleteRgn(pass.allowed);
    currentPass = outer;
  }
  NxViewPass(const NxViewPass &) = delete;
  NxViewPass &operator=(const NxViewPass &) = delete;
};

// ---- construction ---------------------------------------------------------

NxView::NxView(int x, int y, unsigned width, unsigned height)
    : NxDrawableObject(x, y, width ? width : 1, height ? height : 1),
      rec_(&recStorage_),
      region_(NxDrawableObject::GetRegion()),
      insetStorage_(x, y, width ? width : 1, height ? height : 1),
      inset_(&insetStorage_) {
  if (width < 1 || height < 1) NxReportError(2, NXERRORLEVEL_3, this, "NxView::NxView");
  NxColor grey(192, 192, 192);
  NxDrawableObject::SetBackground(&grey);
}

NxView::~NxView() {
  NxBaseWindow *base = GetBaseWindow();
  if (super_ && this != base) {
    // Erase comes before Peel: it needs the super view to repaint what lay underneath.
    if (IsVisible() && drawn_) Erase(nullptr);
    Peel();
  }
  // The children outlive their parent: their owners delete them.
  for (NxView *c = rec_->first; c;) {
    NxView *next = c->rec_->next;
    c->super_ = nullptr;
    c->rec_->previous = c->rec_->next = nullptr;
    c = next;
  }
  delete subViews_;
  if (clipRgn_) pf::deleteRgn(clipRgn_);
  if (base && base != this) base->ResetView(this);
}

// The copy is a plain, detached NxView with its own region, border and flags; children, the
// no-erase flag and focus settings are not carried over.
NxObject *NxView::Copy() {
  pf::Rect r = regionRect();
  auto *v = new NxView(r.left, r.top, unsigned(r.width()), unsigned(r.height()));
  v->NxDrawableObject::SetBackground(GetBackground());
  v->borderType_ = borderType_;
  if (borderWidth_) {
    v->borderWidth_ = borderWidth_;
    v->setInsetFromRegion();
  }
  v->shown_ = shown_;
  v->transparent_ = transparent_;
  return v;
}

// ---- geometry -------------------------------------------------------------

NxRectangle *NxView::GetRegion() { return NxDrawableObject::GetRegion(); }
NxRectangle *NxView::GetInsetRegion() { return inset_; }



// A region at 10, 20 of 100 by 50 with a border of 3 gives an inset at 13, 23 of 94 by 44. The
// floor of 0 keeps a negative size from wrapping when it becomes unsigned.
void NxView::setInsetFromRegion() {
  const pf::Rect r = regionRect();
  const int w = std::max(0, r.width() - 2 * borderWidth_), h = std::max(0, r.height() - 2 * borderWidth_);
  inset_->SetRectangle(r.left + borderWidth_, r.top + borderWidth_, unsigned(w), unsigned(h));
}

bool NxView::isTopLevel() const { return super_ && super_ == GetBaseWindow(); }

// A view counts as its own ancestor. Append relies on that to refuse a view as its own super view,
// and Hide to find the focus on the hidden view itself.
bool NxView::isAncestorOf(const NxView *view) const {
  for (const NxView *v = view; v; v = v->super_)
    if (v == this) return true;
  return false;
}

void NxView::markScrollRefresh() const {
  if (isTopLevel()) NxScrollRefresh() = 1;
}

// Regions are stored in base-window coordinates, not relative to the super view, so a move has to
// shift the whole subtree. Nothing is painted here.
void NxView::updatePosition(int dx, int dy) {
  if (!dx && !dy) return;
  NxRectangle *r = NxDrawableObject::GetRegion();
  r->x_ += dx;
  r->y_ += dy;
  inset_->x_ += dx;
  inset_->y_ += dy;
  for (NxView *c = rec_->first; c; c = c->rec_->next) c->updatePosition(dx, dy);
}

// The position is relative to the super view: under one at 100, 50, the point 10, 5 becomes 110,
// 55. Erase runs first because it works from the old region; the new rectangle goes along so that
// ground an opaque view will cover again is not repainted twice.
char NxView::Move(int x, int y) {
  const pf::Rect r = regionRect();
  int nx = x, ny = y;
  if (super_ && !isTopLevel()) {
    const pf::Rect s = super_->regionRect();
    nx += s.left;
    ny += s.top;
  }
  if (super_ && IsVisible() && drawn_) {
    NxRectangle covered(nx, ny, unsigned(r.width()), unsigned(r.height()));
    Erase(&covered);
  }
  updatePosition(nx - r.left, ny - r.top);
  primDraw();
  markScrollRefresh();
  return 1;
}

char NxView::Resize(unsigned width, unsigned height) {
  if (width == 0 || height == 0) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxView::Resize");
    return 0;
  }
  // At least one pixel must remain inside the border: a border of 3 gives a least size of 7.
  const unsigned least = unsigned(2 * borderWidth_ + 1);
  width = std::min(std::max(width, least), 32767u);
  height = std::min(std::max(height, least), 32767u);
  const pf::Rect r = regionRect();
  if (super_ && IsVisible() && drawn_) {
    NxRectangle covered(r.left, r.top, width, height);
    Erase(&covered);
  }
  NxDrawableObject::Resize(width, height);
  setInsetFromRegion();
  primDraw();
  markScrollRefresh();
  return 1;
}

// Moves the left and top edges while right and bottom stay: a region from 10, 10 to 110, 60 set to
// 30, 20 becomes 80 by 40. Children keep their places, and the view is not painted again here.
char NxView::SetPosition(int x, int y) {
  if (super_ && IsVisible() && drawn_) Erase(nullptr);
  const pf::Rect r = regionRect();
  NxRectangle *reg = NxDrawableObject::GetRegion();
  reg->SetRectangle(x, y, unsigned(std::max(0, r.right - x)), unsigned(std::max(0, r.bottom - y)));
  setInsetFromRegion();
  return 1;
}

char NxView::SetBorderType(NXBORDERTYPE type) {
  borderType_ = type;
  return 1;
}

// Half the shorter side is the limit, so 100 by 50 takes up to 25. The inset follows at once, but
// nothing is painted here; a later Redraw shows the new border.
char NxView::SetBorderWidth(int width) {
  if (width != borderWidth_) {
    const pf::Rect r = regionRect();
    if (width > std::min(r.width(), r.height()) / 2) {
      NxReportError(2, NXERRORLEVEL_3, this, "NxView::SetBorderWidth");
      return 0;
    }
    if (width < 0) return 0;
    borderWidth_ = width;
    setInsetFromRegion();
  }
  borderChanged = 1;
  return 1;
}

char NxView::SetTransparentMode(char transparent) {
  transparent_ = transparent;
  return 1;
}

char NxView::SetDrawBaseWindow(NxBaseWindow *window) {
  if (!window) return 0;
  rec_->drawBase = window;
  return 1;
}

// ---- the tree -------------------------------------------------------------

void NxView::unlink() {
  // Joins the neighbours, or the parent's ends where there is no neighbour. super_ stays set, so
  // Raise, Lower and the swaps can link the view again under the same parent; stale makes
  // GetSubViews rebuild its list.
  if (!super_) return;
  Record *p = super_->rec_;
  (rec_->previous ? rec_->previous->rec_->next : p->first) = rec_->next;
  (rec_->next ? rec_->next->rec_->previous : p->last) = rec_->previous;
  rec_->previous = rec_->next = nullptr;
  p->stale = 1;
}

void NxView::linkFront(NxView *superView) {
  Record *p = superView->rec_;
  rec_->previous = nullptr;
  rec_->next = p->first;
  if (p->first)
    p->first->rec_->previous = this;
  else
    p->last = this;
  p->first = this;
  p->stale = 1;
}

// Links the view just behind `before` (at the back when null).
void NxView::linkAfter(NxView *before) {
  Record *p = super_->rec_;
  NxView *after = before ? before->rec_->next : nullptr;
  if (!before) {
    rec_->previous = p->last;
    rec_->next = nullptr;
    (p->last ? p->last->rec_->next : p->first) = this;
    p->last = this;
  } else {
    rec_->previous = before;
    rec_->next = after;
    before->rec_->next = this;
    (after ? after->rec_->previous : p->last) = this;
  }
  p->stale = 1;
}

void NxView::linkBefore(NxView *other) {
  Record *p = super_->rec_;
  NxView *front = other->rec_->previous;
  rec_->previous = front;
  rec_->next = other;
  (front ? front->rec_->next : p->first) = this;
  other->rec_->previous = this;
  p->stale = 1;
}

// The scroll mark is set first, since it depends on super_. Nothing is repainted, so a view on
// screen has to be erased before this call.
void NxView::Peel() {
  if (!super_) return;
  markScrollRefresh();
  unlink();
  super_ = nullptr;
}

// The list is a cache in front-to-back order, owned by the view and refilled here after the tree
// has changed; the linked records hold the real order.
NxViewList *NxView::GetSubViews() {
  if (!subViews_) subViews_ = new NxViewList;
  if (rec_->stale) {
    subViews_->Clear();
    for (NxView *c = rec_->first; c; c = c->rec_->next) subViews_->Append(c);
    rec_->stale = 0;
  }
  return subViews_;
}

// x and y are measured from the super view's region: a view at 0, 0 appended at 10, 5 under one at
// 100, 50 shifts by 110, 55 with its subtree. A null super view just detaches. The ancestor test
// comes first, since a cycle would make the walks up and down the tree endless.
char NxView::Append(NxView *superView, int x, int y) {
  if (superView && isAncestorOf(superView)) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxView::Append");
    return 0;
  }
  if (super_) {
    if (drawn_ && IsVisible()) Erase(nullptr);
    Peel();
  }
  if (!superView) return 1;
  const pf::Rect s = superView->regionRect(), r = regionRect();
  super_ = superView;
  linkFront(superView);
  updatePosition(s.left + x - r.left, s.top + y - r.top);
  markScrollRefresh();
  if (shown_) primDraw();
  return 1;
}

NxView *NxView::GetRootView() {
  NxBaseWindow *b = GetBaseWindow();
  for (NxView *v = this; v; v = v->super_)
    if (v->super_ == b && b) return v;
  return nullptr;
}

// Asks about shown flags up the tree, not about overlap: a view fully covered by others still
// counts. A detached tree counts while painting is disabled.
char NxView::IsVisible() {
  NxBaseWindow *b = GetBaseWindow();
  for (NxView *v = this; v; v = v->super_) {
    if (v == b) return 1;  // the platform window decides whether the desktop shows
    if (!v->shown_) return 0;
    if (!v->super_) return NxIsPaintDisabled() ? 1 : 0;
  }
  return 0;
}

NxView *NxView::FindView(int x, int y, NxView *excluded) {
  NxView *current = this;
  for (;;) {
    // A point on the border belongs to the view itself, even where a child's region reaches under
    // it.
    if (current->ContainsPoint(x, y) && !current->inset_->ContainsPoint(x, y)) break;
    NxView *next = nullptr;
    for (NxView *v = current->rec_->first; v; v = v->rec_->next) {
      if (v != excluded && v->IsVisible() && v->ContainsPoint(x, y)) {
        next = v;
        break;
      }
    }
    if (!next) break;
    current = next;
  }
  return current == excluded ? nullptr : current;
}

// ---- z-order --------------------------------------------------------------

namespace {
// The union of the shown siblings between two views of one list, limited to
// a rectangle; null when it is empty.
HRGN unionOf(NxView *from, NxView *to, const pf::Rect &limit, NxView *(*step)(NxView *)) {
  HRGN u = nullptr;
  for (NxView *s = from; s && s != to; s = step(s)) {
    if (!s->Visibled()) continue;
    const pf::Rect m = meet(rectOf(s->GetRegion()), limit);
    if (m.empty()) continue;
    if (!u) u = pf::createRectRgn(0, 0, 0, 0);
    setRgn(scratch(), m);
    pf::combineRgn(u, u, scratch(), pf::rgn::Or);
  }
  return u;
}
}  // namespace

char NxView::Raise() {
  if (!super_ || super_->rec_->first == this) return 1;
  // Both ends are noted before relinking. In the order A, B, V, C, raising V leaves A and B as the
  // siblings it used to lie behind; where they overlap V is all that must be painted.
  NxView *front = super_->rec_->first, *oldNext = rec_->next;
  unlink();
  linkFront(super_);
  HRGN area = unionOf(front, oldNext, regionRect(), [](NxView *v) { return v->rec_->next; });
  if (area) {
    {
      DrawRegionScope scope(area);
      primDraw();
    }
    pf::deleteRgn(area);
  }
  return 1;
}

char NxView::Lower() {
  if (!super_ || super_->rec_->last == this) return 1;
  // From the order V, A, B the view ends up last, and the walk from A to V gathers A and B. They
  // gained ground, so the super view repaints its children inside the overlap, not this view
  // alone.
  NxView *behind = rec_->next;
  unlink();
  linkAfter(nullptr);
  HRGN area = unionOf(behind, this, regionRect(), [](NxView *v) { return v->rec_->next; });
  if (area) {
    if (IsVisible()) {
      DrawRegionScope scope(area);
      NxRectangle r(0, 0, 0, 0);
      const pf::Rect reg = regionRect();
      r.SetRectangle(reg.left, reg.top, unsigned(reg.width()), unsigned(reg.height()));
      super_->ReDrawSubViews(&r, nullptr);
    }
    pf::deleteRgn(area);
  }
  return 1;
}

char NxView::SwapUp() {
  NxView *other = super_ ? rec_->previous : nullptr;
  if (!other) return 1;
  unlink();
  linkBefore(other);
  // Just the overlap of the two changes hands. It is copied out of scratch because painting
  // overwrites scratch.
  const pf::Rect m = meet(regionRect(), other->regionRect());
  if (other->shown_ && !m.empty()) {
    setRgn(scratch(), m);
    HRGN area = pf::createRgnCopy(scratch());
    {
      DrawRegionScope scope(area);
      primDraw();
    }
    pf::deleteRgn(area);
  }
  return 1;
}

char NxView::SwapDown() {
  NxView *other = super_ ? rec_->next : nullptr;
  if (!other) return 1;
  unlink();
  linkAfter(other);
  const pf::Rect m = meet(regionRect(), other->regionRect());
  if (other->shown_ && !m.empty() && IsVisible()) {
    setRgn(scratch(), m);
    HRGN area = pf::createRgnCopy(scratch());
    {
      DrawRegionScope scope(area);
      NxRectangle r(m.left, m.top, unsigned(m.width()), unsigned(m.height()));
      super_->ReDrawSubViews(&r, nullptr);
    }
    pf::deleteRgn(area);
  }
  return 1;
}

// ---- show and hide --------------------------------------------------------

// With the focus following the pointer, the view under it takes the focus.
void NxView::focusPointerView() {
  if (NxGetFocusMode() != 0) return;
  if (NxBaseWindow *b = NxGWrap::GetBaseWindow()) {
    pf::Point p = pf::cursorPos();
    // Screen to client, then client to plane by the scroll position, because FindView works in
    // region coordinates. With the base excluded, null means that no child was hit and the base
    // takes the focus.
    if (HWND w = NxGWrap::GetBaseWindowHandle()) p = pf::screenToClient(w, p);
    unsigned sx = 0, sy = 0;
    b->GetScrollPosition(&sx, &sy);
    NxView *v = static_cast<NxView *>(b)->FindView(p.x + int(sx), p.y + int(sy), b);
    if (v != NxGetFocusView()) NxSetFocusView(v ? v : b);
  }
}

NxView::PaintBatch::PaintBatch() {
  if (paintBatches++ == 0) {
    batchBox = pf::Rect{};
    batchFocus = false;
  }
}

NxView::PaintBatch::~PaintBatch() {
  // The outermost batch paints once for the whole group: one ReDraw of the bounding box from the
  // base. The box and flag are copied and reset first, so a batch opened during that paint starts
  // fresh; the focus is looked up last, after the repaint.
  if (--paintBatches) return;
  const pf::Rect box = batchBox;
  const bool focus = batchFocus;
  batchBox = pf::Rect{};
  batchFocus = false;
  NxBaseWindow *b = NxGWrap::GetBaseWindow();
  if (!b) return;
  if (!box.empty()) {
    NxRectangle r(box.left, box.top, unsigned(box.width()), unsigned(box.height()));
    static_cast<NxView *>(b)->ReDraw(&r);
  }
  if (focus) focusPointerView();
}

char NxView::Show() {
  if (shown_) return 1;
  shown_ = 1;
  primDraw();
  markScrollRefresh();
  if (NxGetFocusMode() == 0 && IsVisible()) {
    if (paintBatches)
      batchFocus = true;
    else
      focusPointerView();
  }
  return 1;
}

char NxView::Hide() {
  if (!shown_) return 1;
  NxBaseWindow *b = GetBaseWindow();
  // The visibility test needs the view still shown, and Erase can set shown_ back to 1 when it
  // ends, so the flags are cleared after it.
  if (this != b && super_ && IsVisible() && drawn_) Erase(nullptr);
  shown_ = 0;
  drawn_ = 0;
  markScrollRefresh();
  if (b && isAncestorOf(NxGetFocusView())) b->focusView_ = b;
  return 1;
}

// ---- painting -------------------------------------------------------------

bool NxView::visibleRect(pf::Rect *out) {
  NxBaseWindow *b = GetBaseWindow();
  if (this == b) {
    *out = clientVisible();
    return !out->empty();
  }
  // Cuts the region with the inset of each ancestor and, at the base, with the client area. Views
  // in front are not considered. A detached chain has a visible part just while painting is
  // disabled.
  pf::Rect r = regionRect();
  NxView *a = super_;
  if (!a && !NxIsPaintDisabled()) return false;
  for (; a; a = a->super_) {
    if (a == b) {
      r = meet(r, clientVisible());
      break;
    }
    r = meet(r, a->insetRect());
    if (!a->super_ && !NxIsPaintDisabled()) return false;
  }
  *out = r;
  return !r.empty();
}

HRGN NxView::GetClipRegion() { return clipRgn_; }

void NxView::FindUpperView(NxView *) {}

// Paints this view alone, finding its clip in one of three ways. With noOcclusion the visible part
// is enough; in a pass that holds the view, the pass has already removed what lies in front;
// otherwise the opaque views in front, and the view's own opaque children, are collected here.
// drawRgn and rect then narrow the result, and an empty clip ends the work before a device is
// touched.
char NxView::WindowDraw(NxRectangle *rect) {
  if (!shown_ || (!super_ && !NxIsPaintDisabled())) return 1;
  const pf::Rect vr = regionRect();
  if (rect && !meets(rectOf(rect), vr)) return 1;
  pf::Rect vis;
  const bool visible = visibleRect(&vis);
  if (!clipRgn_) clipRgn_ = pf::createRectRgn(0, 0, 0, 0);
  setRgn(clipRgn_, visible ? vis : pf::Rect{});
  if (noOcclusion) {
    if (!visible) return 1;
  } else if (currentPass && currentPass->root->isAncestorOf(this)) {
    if (!visible) return 1;
    if (currentPass->isBox) {
      const pf::Rect m = meet(rect ? meet(vis, rectOf(rect)) : vis, currentPass->box);
      setRgn(clipRgn_, m);
      drawn_ = 1;
      if (m.empty()) return 1;
      if (drawRgn) {
        pf::combineRgn(clipRgn_, clipRgn_, drawRgn, pf::rgn::And);
        if (rgnEmpty(clipRgn_)) return 1;
      }
      paintInto(clipRgn_, false);
      return 1;
    }
    pf::combineRgn(clipRgn_, clipRgn_, currentPass->allowed, pf::rgn::And);
  } else {
    NxViewPaint collector{GetWorkBuffer(), clipRgn_, vis};
    if (!collector.collect(this, false)) {
      if (collector.buffer) collector.buffer->Clear();
      // Covered entirely, yet counted as drawn: Move, Resize and Hide skip their Erase when drawn_
      // is not set.
      drawn_ = 1;
      return 1;
    }
    if (!visible) {
      if (collector.buffer) collector.buffer->Clear();
      return 1;
    }
    collector.flush();
  }
  if (drawRgn) pf::combineRgn(clipRgn_, clipRgn_, drawRgn, pf::rgn::And);
  drawn_ = 1;
  if (rgnEmpty(clipRgn_)) return 1;
  if (rect) {
    andRect(clipRgn_, rectOf(rect));
    if (rgnEmpty(clipRgn_)) return 1;
  }
  paintInto(clipRgn_, false);
  return 1;
}

void NxView::paintInto(HRGN paint, bool contentsOnly) {
  NxGraphicContext *gc = GetGraphicContext();
  if (!gc->beginDraw(this)) return;
  HDC dc = gc->device_;
  if (!gc->currentRegion_) gc->currentRegion_ = pf::createRectRgn(0, 0, 0, 0);
  // The context works on its own copy, because the region is cut to the inset below while clipRgn_
  // stays as computed.
  pf::combineRgn(gc->currentRegion_, paint, nullptr, pf::rgn::Copy);
  if (!contentsOnly) {
    dc->selectClipRgn(gc->currentRegion_);
    gc->moveDeviceClip();
    DrawBorder();
  }
  andRect(gc->currentRegion_, insetRect());
  dc->selectClipRgn(gc->currentRegion_);
  gc->moveDeviceClip();
  gc->SetDefaultRgn();
  if (!contentsOnly) FillBackground();
  if (!clearing_) {
    Draw();
    drawFocusMark();
  }
  gc->ResetDefaultRgn();
  gc->endDraw();
}

char NxView::DrawBorder() {
  const int w = borderWidth_;
  HDC dc = GetGraphicContext()->GetGCHandle();
  if (w <= 0 || !dc) return 1;
  const pf::Rect r = regionRect();
  const COLORREF black = pf::rgb(0, 0, 0), white = pf::rgb(255, 255, 255);
  if (borderType_ != NXBORDER_RAISED && borderType_ != NXBORDER_SUNKEN) {
    dc->fillFrame(r, w, black);
    return 1;
  }
  const COLORREF lit = borderType_ == NXBORDER_RAISED ? white : black;
  const COLORREF shade = borderType_ == NXBORDER_RAISED ? black : white;
  dc->fillFrame(r, w, lit, shade);
  if (w > 1) {
    // The joints where a lit band meets a shaded one are cut on the diagonal.
    pf::Brush brush{false, shade, true};
    pf::Pen pen{pf::ps::Null, 1, shade, true};
    pf::Pen *oldPen = dc->selectPen(&pen);
    pf::Brush *oldBrush = dc->selectBrush(&brush);
    const int oldRop = dc->setROP2(pf::r2::CopyPen);
    // For a region of 0, 0 to 100, 50 and a width of 4, the triangles are 4,46 4,50 0,50 and 96,4
    // 100,0 100,4. Both are filled with the shade colour, each over half a corner square; the null
    // pen keeps them free of an outline.
    const pf::Point lowerLeft[3] = {{r.left + w, r.bottom - w}, {r.left + w, r.bottom}, {r.left, r.bottom}};
    const pf::Point upperRight[3] = {{r.right - w, r.top + w}, {r.right, r.top}, {r.right, r.top + w}};
    dc->polygon(lowerLeft, 3);
    dc->polygon(upperRight, 3);
    dc->setROP2(oldRop);
    dc->selectBrush(oldBrush);
    dc->selectPen(oldPen);
  }
  return 1;
}

char NxView::FillBackground() {
  if (transparent_) return 1;
  if (HDC dc = GetGraphicContext()->GetGCHandle()) dc->fillRect(insetRect(), GetBackground()->GetColor());
  return 1;
}

char NxView::Draw() { return 1; }

void NxView::drawFocusMark() {
  const NXFOCUSMODE mode = rec_->focusMode;
  HDC dc = GetGraphicContext()->GetGCHandle();
  if (mode < NXFOCUS_DOTTED || mode >= NXFOCUS_NONE || !dc) return;
  const pf::Rect r = insetRect();
  const COLORREF grey = pf::rgb(128, 128, 128);
  pf::Pen pen{mode == NXFOCUS_FRAME ? pf::ps::InsideFrame : pf::ps::Dot, 1, grey, true};
  pf::Pen *oldPen = dc->selectPen(&pen);
  pf::Brush *oldBrush = dc->selectBrush(pf::stock::hollowBrush());
  const int oldRop = dc->setROP2(pf::r2::CopyPen);
  const int oldMode = dc->bkMode();
  const COLORREF oldBk = dc->bkColor();
  dc->setBkMode(mode == NXFOCUS_DOTTED ? pf::bk::Opaque : pf::bk::Transparent);
  dc->setBkColor(pf::rgb(192, 192, 192));
  dc->rectangle(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  dc->setBkColor(oldBk);
  dc->setBkMode(oldMode);
  dc->setROP2(oldRop);
  dc->selectBrush(oldBrush);
  dc->selectPen(oldPen);
}

void NxView::ReDraw(NxRectangle *rect) {
  if (!shown_ && this != GetBaseWindow()) return;
  pf::Rect work;
  if (this == GetBaseWindow()) {
    work = rect ? rectOf(rect) : regionRect();
  } else {
    // Cut to what the super view shows, so children out of sight are not visited. The base takes
    // rect as given.
    work = rect ? meet(rectOf(rect), regionRect()) : regionRect();
    pf::Rect superVisible;
    if (isTopLevel())
      superVisible = clientVisible();
    else if (!super_ || !super_->visibleRect(&superVisible))
      superVisible = super_ ? pf::Rect{} : work;  // a detached tree being printed
    work = meet(work, superVisible);
    if (work.empty()) return;
  }
  // Must be open before WindowDraw and stay open over the children: inside it this view may paint
  // over its children, which paint afterwards.
  NxViewPass pass(this);
  WindowDraw(rect);
  NxRectangle workRect(work.left, work.top, unsigned(work.width()), unsigned(work.height()));
  for (NxView *c = rec_->last; c; c = c->rec_->previous) {
    if (!c->shown_) continue;
    const pf::Rect cr = c->regionRect();
    if (!meets(cr, work)) continue;
    if (drawRgn && !pf::rectInRegion(drawRgn, cr)) continue;
    c->ReDraw(&workRect);
  }
}

void NxView::ReDraw(NxView *view, NxRectangle *rect) {
  if (view) view->ReDraw(rect);
}

void NxView::ReDrawSubViews(NxRectangle *rect, NxView *skip) {
  if (!shown_ && this != GetBaseWindow()) return;
  NxViewPass pass(this);
  WindowDraw(rect);
  const pf::Rect work = rect ? rectOf(rect) : regionRect();
  for (NxView *c = rec_->last; c; c = c->rec_->previous) {
    if (c == skip || !c->shown_) continue;
    const pf::Rect cr = c->regionRect();
    if (!meets(cr, work)) continue;
    if (drawRgn && !pf::rectInRegion(drawRgn, cr)) continue;
    c->ReDraw(rect);
  }
}

void NxView::redraw_sub_views(const pf::Rect &area, NxView *skip) {
  NxRectangle r(area.left, area.top, unsigned(area.width()), unsigned(area.height()));
  ReDrawSubViews(&r, skip);
}

void NxView::redraw_not_clip_upper(const pf::Rect &area, NxView *skip) {
  const bool saved = noOcclusion;
  noOcclusion = true;
  redraw_sub_views(area, skip);
  noOcclusion = saved;
}

// The transparent views in front of the view or of one of its ancestors that
// meet the area paint themselves over it, with their transparent children.
void NxView::ReDrawTransViews(const pf::Rect &area) {
  NxBaseWindow *base = GetBaseWindow();
  for (NxView *level = this; level != base && level->super_; level = level->super_) {
    // Back to front, so nearer views land on top.
    for (NxView *s = level->rec_->previous; s; s = s->rec_->previous) {
      if (!s->shown_ || !s->transparent_ || !meets(s->regionRect(), area)) continue;
      s->TransViewClear(area);
    }
  }
}

// Paints a transparent view over the area, then its transparent children.
void NxView::TransViewClear(const pf::Rect &area) {
  NxRectangle r(area.left, area.top, unsigned(area.width()), unsigned(area.height()));
  WindowDraw(&r);
  for (NxView *c = rec_->last; c; c = c->rec_->previous)
    if (c->shown_ && c->transparent_ && meets(c->regionRect(), area)) c->TransViewClear(area);
}

void NxView::RecoverTransView(const pf::Rect &area) {
  for (NxView *c = rec_->last; c; c = c->rec_->previous)
    if (c->shown_ && c->transparent_ && meets(c->regionRect(), area)) c->TransViewClear(area);
  ReDrawTransViews(area);
}

void NxView::redraw_under_views(const pf::Rect &area) {
  // The nearest opaque view at or above the super view repaints under the area.
  NxBaseWindow *base = GetBaseWindow();
  // Transparent ancestors are passed over because they would leave the old pixels in place; the
  // climb ends at an opaque view, the base or the top of the tree.
  NxView *a = super_;
  while (a && a != base && a->transparent_ && a->super_) a = a->super_;
  if (a) a->redraw_sub_views(area, nullptr);
}

// The usual paint after a change. In a batch it just widens the box; otherwise the subtree is
// painted and the transparent views in front, which that paint ran over, are painted again.
void NxView::primDraw() {
  if (!IsVisible()) return;
  if (paintBatches && this != GetBaseWindow()) {
    batchBox = unite(batchBox, regionRect());
    return;
  }
  ReDraw(static_cast<NxRectangle *>(nullptr));
  ReDrawTransViews(regionRect());
}

char NxView::Redraw() {
  if (!IsVisible()) return 1;
  // A transparent view fills no background, so its old contents go by repainting what lies under
  // it.
  if (transparent_) Clear(nullptr);
  if (borderChanged) {
    NxRectangle whole(0, 0, 0, 0);
    const pf::Rect r = regionRect();
    whole.SetRectangle(r.left, r.top, unsigned(r.width()), unsigned(r.height()));
    ReDraw(&whole);
    borderChanged = 0;
  } else {
    WindowDraw(nullptr);
  }
  RecoverTransView(regionRect());
  return 1;
}

// The part of the inner area that shows now: visible, not under an opaque
// view in front, within the draw region when one is set. False when none.
bool NxView::contentsClip() {
  // The result stays in clipRgn_ for the caller. The view's own opaque children are cut out too,
  // since UpdateDraw and drawOver do not repaint them.
  if (!IsVisible() || !super_) return false;
  pf::Rect vis;
  if (!visibleRect(&vis)) return false;
  if (!clipRgn_) clipRgn_ = pf::createRectRgn(0, 0, 0, 0);
  setRgn(clipRgn_, meet(vis, insetRect()));
  NxViewPaint collector{GetWorkBuffer(), clipRgn_, vis};
  if (!collector.collect(this, false)) {
    if (collector.buffer) collector.buffer->Clear();
    return false;
  }
  collector.flush();
  if (drawRgn) pf::combineRgn(clipRgn_, clipRgn_, drawRgn, pf::rgn::And);
  return !rgnEmpty(clipRgn_);
}

// Draws contents over contents, with neither border nor background, so earlier pixels remain
// wherever Draw does not cover them.
void NxView::UpdateDraw() {
  if (!IsVisible() || !super_) return;
  if (contentsClip()) paintInto(clipRgn_, true);
  RecoverTransView(insetRect());
}

// Sets up the context as paintInto does for contents, but calls draw in place of Draw. context is
// handed through untouched; without a visible part the callback is not called.
void NxView::drawOver(void (*draw)(NxView *, void *), void *context) {
  if (!contentsClip()) return;
  NxGraphicContext *gc = GetGraphicContext();
  if (!gc->beginDraw(this)) return;
  if (!gc->currentRegion_) gc->currentRegion_ = pf::createRectRgn(0, 0, 0, 0);
  pf::combineRgn(gc->currentRegion_, clipRgn_, nullptr, pf::rgn::Copy);
  gc->device_->selectClipRgn(gc->currentRegion_);
  gc->moveDeviceClip();
  gc->SetDefaultRgn();
  draw(this, context);
  gc->ResetDefaultRgn();
  gc->endDraw();
  RecoverTransView(insetRect());
}

char NxView::DisplayFocus(NXFOCUSMODE mode) {
  if (mode < 0) return 0;
  rec_->focusMode = mode;
  // Adding the mark needs no background fill, so the lighter UpdateDraw is enough;
  // CancelDisplayFocus has to remove it and uses Redraw.
  UpdateDraw();
  return 1;
}

char NxView::CancelDisplayFocus() {
  if (rec_->focusMode != NXFOCUS_NONE) {
    rec_->focusMode = NXFOCUS_NONE;
    Redraw();
  }
  return 1;
}

// Repaints what lies under the view as if it were absent. It works from the old place, so callers
// run it before they change geometry, links or flags. covered is ground that the view is about to
// paint itself.
char NxView::Erase(NxRectangle *covered) {
  const pf::Rect vr = regionRect();
  if (paintBatches) {
    batchBox = unite(batchBox, vr);
    return 1;
  }
  // Hidden for the time of the repaint, so the tree paints without this view; it is set back to 1
  // at the end, hence the callers' test that the view is visible.
  shown_ = 0;
  HRGN area = pf::createRectRgn(0, 0, 0, 0);
  unsigned short r = 0, g = 0, b = 0;
  GetBackground()->GetRGB(&r, &g, &b);
  const bool paintsNothing = r == 1 && g == 1 && b == 1;
  // A transparent, borderless view takes this short route when its no-erase flag is set or its
  // background is 1, 1, 1.
  if (transparent_ && borderWidth_ == 0 && (rec_->noErase || paintsNothing)) {
    // Only what its opaque descendants painted has to go.
    for (NxView *c = rec_->first; c; c = c->rec_->next) {
      if (!c->shown_) continue;
      const pf::Rect cr = meet(c->regionRect(), insetRect());
      if (cr.empty()) continue;
      if (c->transparent_) {
        HRGN inner = pf::createRectRgn(0, 0, 0, 0);
        c->GetOpaqueViewRegion(inner, cr);
        pf::combineRgn(area, area, inner, pf::rgn::Or);
        pf::deleteRgn(inner);
      } else {
        setRgn(scratch(), cr);
        pf::combineRgn(area, area, scratch(), pf::rgn::Or);
      }
    }
  } else {
    pf::Rect vis;
    if (visibleRect(&vis)) {
      setRgn(area, vis);
      // The views in front are cut out, but not the view's own children, which disappear with it.
      ExcludeClipOpaqueViews(area, vis, true);
    }
    // A 100-wide opaque view moved 10 to the right thus leaves a strip 10 wide to repair. A
    // transparent view cannot claim the ground, since the old picture would show through it.
    if (!transparent_ && covered) {
      setRgn(scratch(), rectOf(covered));
      pf::combineRgn(area, area, scratch(), pf::rgn::Diff);
    }
  }
  if (!rgnEmpty(area)) {
    DrawRegionScope scope(area);
    redraw_under_views(vr);
    ReDrawTransViews(vr);
  }
  pf::deleteRgn(area);
  shown_ = 1;
  return 1;
}

// Adds to out without emptying it first, so one region can gather several subtrees. out must not
// be scratch, which is overwritten here.
void NxView::GetOpaqueViewRegion(HRGN out, const pf::Rect &limit) {
  for (NxView *c = rec_->first; c; c = c->rec_->next) {
    if (!c->shown_) continue;
    const pf::Rect cr = meet(c->regionRect(), limit);
    if (cr.empty()) continue;
    if (c->transparent_) {
      c->GetOpaqueViewRegion(out, meet(cr, c->insetRect()));
    } else {
      setRgn(scratch(), cr);
      pf::combineRgn(out, out, scratch(), pf::rgn::Or);
    }
  }
}

bool NxView::ExcludeClipOpaqueViews(HRGN paint, const pf::Rect &visible, bool inFrontOnly) {
  NxViewPaint collector{GetWorkBuffer(), paint, visible};
  const bool some = collector.collect(this, inFrontOnly);
  if (!some) {
    if (collector.buffer) collector.buffer->Clear();
    pf::setRectRgn(paint, 0, 0, 0, 0);
    return false;
  }
  collector.flush();
  return true;
}

void NxView::Clipping(NxView *view, NxRectangle *rect) {
  if (!view || !rect || !clipRgn_) return;
  andRect(clipRgn_, rectOf(rect));
}

// The area counts from the inset's corner: 0, 0 to 20, 10 in an inset at 13, 23 becomes 13, 23 to
// 33, 33. Null, or an area that is not a rectangle, clears the whole inset.
char NxView::Clear(NxArea *area) {
  if (!super_ || !IsVisible()) return 1;
  pf::Rect inset = insetRect();
  pf::Rect r = inset;
  if (auto *rect = dynamic_cast<NxRectangle *>(area)) {
    pf::Rect a = rectOf(rect);
    r = meet(pf::Rect{a.left + inset.left, a.top + inset.top, a.right + inset.left, a.bottom + inset.top}, inset);
  }
  if (r.empty()) return 1;
  setRgn(scratch(), r);
  HRGN region = pf::createRgnCopy(scratch());
  {
    DrawRegionScope scope(region);
    // paintInto then stops after the background. A transparent view has none, so what lies under
    // it is painted instead.
    clearing_ = 1;
    if (transparent_) {
      redraw_under_views(r);
    } else {
      NxRectangle whole(r.left, r.top, unsigned(r.width()), unsigned(r.height()));
      WindowDraw(&whole);
    }
    clearing_ = 0;
    RecoverTransView(r);
  }
  pf::deleteRgn(region);
  return 1;
}

// ---- capture of what lies under a view -------------------------------------

HDC NxView::GetDrawImage(NxRectangle *area, NxRectangle *visible, NxView *stop) {
  // Paints what lies under the view into one shared, screen-sized memory device and returns it.
  // The device stays owned here: a later capture draws over it and ReleaseCaptureImage deletes it.
  // Null means no device or nothing visible.
  if (!captureDC) {
    const pf::Point s = pf::screenSize();
    captureDC = pf::createMemoryDC(std::max(1, s.x), std::max(1, s.y));
    if (!captureDC) return nullptr;
  }
  SetCaptureDevice(captureDC);
  // The view and its transparent ancestors, outermost first.
  NxView *chain[64];
  int n = 0;
  NxBaseWindow *base = GetBaseWindow();
  // The climb includes the first opaque view, which supplies the ground; going on would paint what
  // it hides.
  for (NxView *v = this; v && n < 64; v = v->super_) {
    chain[n++] = v;
    if (!v->transparent_ || v == base) break;
  }
  std::reverse(chain, chain + n);
  pf::Rect a = area ? rectOf(area) : insetRect();
  pf::Rect superVisible = clientVisible();
  if (super_ && !isTopLevel() && !super_->visibleRect(&superVisible)) superVisible = pf::Rect{};
  a = meet(a, superVisible);
  if (visible) visible->SetRectangle(a.left, a.top, unsigned(a.width()), unsigned(a.height()));
  if (a.empty()) {
    SetCaptureDevice(nullptr);
    return nullptr;
  }
  const bool saved = noOcclusion;
  // Painting runs back to front here, so what covers the area on screen must not be cut out of the
  // picture.
  noOcclusion = true;
  // What draws now draws for the capture; the drawables can ask.
  const char savedEffect = NxVisualEffectFlag();
  NxVisualEffectFlag() = 1;
  NxRectangle ar(a.left, a.top, unsigned(a.width()), unsigned(a.height()));
  for (int i = 0; i < n; ++i) {
    NxView *v = chain[i];
    NxView *nextListed = i + 1 < n ? chain[i + 1] : nullptr;
    v->WindowDraw(&ar);
    for (NxView *c = v->rec_->last; c; c = c->rec_->previous) {
      // stop ends the walk through its own list: it and the siblings in front of it are left out.
      if (c == stop) break;
      if (c == nextListed) continue;  // painted in its turn
      if (c->shown_ && meets(c->regionRect(), a)) c->ReDraw(&ar);
    }
  }
  NxVisualEffectFlag() = savedEffect;
  noOcclusion = saved;
  SetCaptureDevice(nullptr);
  return captureDC;
}

void NxView::ReleaseCaptureImage() {
  if (captureDC) pf::deleteDC(captureDC);
  captureDC = nullptr;
}

// ---- event handlers -------------------------------------------------------

char NxView::ButtonDown(NxEvent *) { return 1; }
char NxView::ButtonMotion(NxEvent *) { return 1; }
char NxView::ButtonUp(NxEvent *) { return 1; }
char NxView::ButtonDblClick(NxEvent *) { return 1; }
char NxView::MouseEnter(NxEvent *) { return 1; }
char NxView::MouseLeave(NxEvent *) { return 1; }
char NxView::KeyDown(NxEvent *) { return 1; }
char NxView::KeyUp(NxEvent *) { return 1; }
long NxView::DefaultEventHandler(NxEvent *) { return 0; }

// ---- free functions -------------------------------------------------------

char NxSetNoEraseFlag(NxView *view, char flag) {
  if (!view) return 0;
  // The flag can be set to 1 just for a transparent view without border, the one kind for which
  // Erase consults it.
  if (flag == 1 && !(view->transparent_ && view->borderWidth_ == 0)) return 0;
  view->rec_->noErase = flag;
  return 1;
}

char NxGetNoEraseFlag(NxView *view) { return view ? view->rec_->noErase : 0; }

// The region stays with the base window's graphic context, so the caller must not delete it; the
// argument is not used.
HRGN NxGetClipRgn(HDC) {
  NxGraphicContext *gc = NxDrawableObject::GetBaseWindow() ? NxGWrap::GetBaseWindow()->GetGraphicContext() : nullptr;
  return gc ? gc->currentRegion_ : nullptr;
}
