/*
 * Turns one vek's desktop rectangles into printer dots and draws the vek clipped to the paper and
 * to the views around it. WindowDraw drives the work: it drops a rectangle that misses the view,
 * sets the clip region, draws the border, narrows the clip to the inner region, then fills the
 * background and runs the vek's display. Positions go through map, and Point_Transfer adds the
 * border rule to them. Both it and GetInsetRegion hand out storage the view reuses, so read a
 * result before the next call on the same view. An empty intersection raises clipped-out flags
 * that stop the drawing.
 */
#include "print/device/ZoPrintView.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/print/printer.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxSystemFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A missing colour, or one whose values cannot be read, comes out as 0, which is black.
COLORREF colourOf(NxColor *c) {
  unsigned short r = 0, g = 0, b = 0;
  if (!c || !c->GetRGB(&r, &g, &b)) return 0;
  return pf::rgb(r, g, b);
}

int itrunc(double v) { return int(std::trunc(v)); }

// Null when the base window is not a ZoDeskTop; map then works with scale 1 and no offset.
ZoDriverPrintInf *geometryOfDesk() {
  auto *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  return desk ? desk->get_drvprtinf() : nullptr;
}

}  // namespace

// State of one view during printing. The four pointers are borrowed, so deleting the record leaves
// their objects alone, and the geometry is looked up once, when the view is made.
struct ZoPrintView::Record {
  ZoPrintInf *info;
  ZoPrintList *list;
  ZoPrintControl *control;
  NxRectangle result{10, 10, 100, 100};
  NxRectangle inset;
  ZoDriverPrintInf *geometry;
  char clippedOut = 0;
  int printBorderType = 0;
  Record(ZoPrintInf *i, ZoPrintList *l, ZoPrintControl *c, int x, int y, unsigned w, unsigned h)
      : info(i), list(l), control(c), inset(x, y, w, h), geometry(geometryOfDesk()) {}
};

ZoPrintView::ZoPrintView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPrintInf *info,
                         ZoPrintList *list, ZoPrintControl *control)
    : ZoVekView(x, y, width, height, vek), rec_(new Record(info, list, control, x, y, width, height)) {
  NxColor black(0, 0, 0);
  SetBackground(&black);
}

ZoPrintView::~ZoPrintView() { delete rec_; }

ZoPrintInf *ZoPrintView::GetPrintInf() const { return rec_->info; }
ZoPrintList *ZoPrintView::GetPrintList() const { return rec_->list; }
ZoPrintControl *ZoPrintView::GetPrintControl() const { return rec_->control; }
char &ZoPrintView::ClippedOut() { return rec_->clippedOut; }

// A type outside 0 to 2 is refused with 0 and the old type stays.
char ZoPrintView::setBorderType(int type) {
  if (type < 0 || type > 2) return 0;
  rec_->printBorderType = type;
  return 1;
}
int ZoPrintView::getBorderType() const { return rec_->printBorderType; }

// Worked out afresh from the current region and border width. A border too wide for the view gives
// size 0 rather than a negative number cast to unsigned: width 10 with border 6 yields max(0, -2).
NxRectangle *ZoPrintView::GetInsetRegion() {
  NxRectangle *r = GetRegion();
  const int b = GetBorderWidth();
  const int w = std::max(0, int(r->Width()) - 2 * b), h = std::max(0, int(r->Height()) - 2 * b);
  rec_->inset.SetRectangle(r->X() + b, r->Y() + b, unsigned(w), unsigned(h));
  return &rec_->inset;
}

// The control's drawing object is pointed at this view and its context on each call, so fetch it
// through the view that is about to draw.
NxDraw *ZoPrintView::GetDraw() {
  ZoPrintDraw *d = rec_->control ? rec_->control->GetPrintDraw() : nullptr;
  if (!d) return nullptr;
  d->SetGraphicObject(this, GetGraphicContext());
  return d;
}

// Position and size are rounded separately. With scale 2.5 and no offsets, x 11 gives 28 and width
// 98 gives 245. Without a list or geometry the values pass through unchanged.
void ZoPrintView::map(NxRectangle *r, int *x, int *y, int *w, int *h) {
  NxRectangle *D = rec_->list ? rec_->list->get_pos_desktop() : nullptr;
  const int dx = D ? D->X() : 0, dy = D ? D->Y() : 0;
  double px = 0, py = 0, sx = 1, sy = 1;
  if (ZoDriverPrintInf *g = rec_->geometry) {
    g->get_print_point(&px, &py, nullptr, nullptr);
    g->get_print_average(&sx, &sy);
  }
  *x = itrunc((r->X() - dx) * sx + 0.5 + px);
  *y = itrunc((r->Y() - dy) * sy + 0.5 + py);
  *w = itrunc(r->Width() * sx + 0.5);
  *h = itrunc(r->Height() * sy + 0.5);
}

// A null rectangle stands for the view's whole region. The border rule applies to the inset alone;
// other rectangles keep their plain mapping.
NxRectangle *ZoPrintView::Point_Transfer(NxRectangle *r) {
  int vx, vy, vw, vh, x, y, w, h;
  map(GetRegion(), &vx, &vy, &vw, &vh);
  if (!r) r = GetRegion();
  map(r, &x, &y, &w, &h);
  NxRectangle *own = ZoPrintView::GetInsetRegion();
  const bool inset = r->X() == own->X() && r->Y() == own->Y() && r->Width() == own->Width() &&
                     r->Height() == own->Height();
  // A 100 by 40 view with border 1 at scale 2.5 maps to 250 by 100 and its inset to 245 by 95.
  // Half of each difference, rounded up, is 3, so the inset becomes 244 by 94.
  if (!(x == vx && y == vy && w == vw && h == vh) && inset) {
    // Every side of a border gets the same thickness.
    const int d = std::max((vh - h + 1) / 2, (vw - w + 1) / 2);
    x = vx + d;
    y = vy + d;
    w = std::max(0, vw - 2 * d);
    h = std::max(0, vh - 2 * d);
  }
  rec_->result.SetRectangle(x, y, unsigned(std::max(0, w)), unsigned(std::max(0, h)));
  return &rec_->result;
}

void ZoPrintView::getBorderRect(int *x, int *y, unsigned *width, unsigned *height) {
  int vx, vy, vw, vh;
  map(GetRegion(), &vx, &vy, &vw, &vh);
  if (x) *x = vx;
  if (y) *y = vy;
  if (width) *width = unsigned(std::max(0, vw));
  if (height) *height = unsigned(std::max(0, vh));
}

// Cached until dropCached runs; a region kept after the geometry changed would clip to the old
// place.
HRGN ZoPrintView::GetClipRegion() {
  if (!clipRgn_) {
    int x, y, w, h;
    map(GetRegion(), &x, &y, &w, &h);
    clipRgn_ = pf::createRectRgn(x, y, x + w, y + h);
  }
  return clipRgn_;
}

// ---- clipping --------------------------------------------------------------

bool ZoPrintView::PrintRgnRect(HRGN work, int x, int y, int w, int h) {
  HRGN r = pf::createRectRgn(x, y, x + w + 1, y + h + 1);
  const int kind = pf::combineRgn(work, work, r, pf::rgn::And);
  pf::deleteRgn(r);
  if (kind == pf::rgn::Null || kind == pf::rgn::Error) {
    ZoPrintControl::ClippedOut() = 1;
    return false;
  }
  return true;
}

namespace {
void dropCached(HRGN &cached) {
  if (cached) pf::deleteRgn(cached);
  cached = nullptr;
}
}  // namespace

// Used when no print view encloses this one: the clip starts as the device's full printable area
// instead of a parent's region.
bool ZoPrintView::Paper_Clipping(NxRectangle *rect) {
  NxGraphicContext *gc = GetGraphicContext();
  HDC dc = gc->device_;
  if (!gc->currentRegion_) gc->currentRegion_ = pf::createRectRgn(0, 0, 0, 0);
  HRGN work = gc->currentRegion_;
  pf::setRectRgn(work, 0, 0, pf::getDeviceCaps(dc, pf::caps::HorzRes), pf::getDeviceCaps(dc, pf::caps::VertRes));
  dropCached(clipRgn_);
  if (rect) {
    NxRectangle *m = Point_Transfer(rect);
    if (!PrintRgnRect(work, m->X(), m->Y(), int(m->Width()), int(m->Height()))) {
      rec_->clippedOut = 1;
      return false;
    }
  }
  dc->selectClipRgn(work);
  return true;
}

// Cuts work down by the inner region of this view and of each print view above it, so no
// ancestor's border is overdrawn. The walk ends at the top or at a parent that is not a print
// view.
bool ZoPrintView::chain(HRGN work) {
  for (ZoPrintView *v = this; v;) {
    NxRectangle *m = v->Point_Transfer(v->GetInsetRegion());
    if (!PrintRgnRect(work, m->X(), m->Y(), int(m->Width()), int(m->Height()))) return false;
    if (!v->super_) break;
    if (ZoPrintControl::ClippedOut()) return false;
    v = dynamic_cast<ZoPrintView *>(v->super_);
  }
  return true;
}

// Runs on the view whose inner regions limit the drawing, while the argument is the view being
// drawn and gets marked when nothing is left. WindowDraw calls it on the parent first, then on the
// view itself.
bool ZoPrintView::View_Clipping(ZoPrintView *view, NxRectangle *rect) {
  NxGraphicContext *gc = GetGraphicContext();
  HDC dc = gc->device_;
  if (!gc->currentRegion_) gc->currentRegion_ = pf::createRectRgn(0, 0, 0, 0);
  HRGN work = gc->currentRegion_;
  // The cached region is copied, so dropping it below leaves work intact.
  pf::combineRgn(work, GetClipRegion(), nullptr, pf::rgn::Copy);
  if (!chain(work)) view->rec_->clippedOut = 1;
  dropCached(clipRgn_);
  if (rec_->clippedOut || ZoPrintControl::ClippedOut()) return false;
  if (rect) {
    NxRectangle *m = view->Point_Transfer(rect);
    if (!PrintRgnRect(work, m->X(), m->Y(), int(m->Width()), int(m->Height()))) view->rec_->clippedOut = 1;
    if (rec_->clippedOut || ZoPrintControl::ClippedOut()) return false;
  }
  dc->selectClipRgn(work);
  return true;
}

// ---- drawing ---------------------------------------------------------------

char ZoPrintView::WindowDraw(NxRectangle *rect) {
  NxRectangle *region = GetRegion();
  if (rect) {
    // The sums are made in 64 bits so that position plus size cannot overflow. Edges that merely
    // touch do not overlap: a view ending at 100 and a rectangle starting there give r == l.
    const long long l = std::max<long long>(rect->X(), region->X());
    const long long t = std::max<long long>(rect->Y(), region->Y());
    const long long r = std::min<long long>(rect->X() + (long long)rect->Width(), region->X() + (long long)region->Width());
    const long long b = std::min<long long>(rect->Y() + (long long)rect->Height(), region->Y() + (long long)region->Height());
    if (r <= l || b <= t) return 1;
  }
  NxGraphicContext *gc = GetGraphicContext();
  if (!gc || !gc->device_) return 1;
  bool clipped;
  if (auto *sv = dynamic_cast<ZoPrintView *>(super_))
    clipped = sv->View_Clipping(this, rect);
  else
    clipped = Paper_Clipping(rect);
  // With no rectangle, the call sets the clip and draws nothing.
  if (!clipped || !rect) return 1;
  NxRectangle *D = rec_->list ? rec_->list->get_pos_desktop() : nullptr;
  double pw = 0, ph = 0;
  if (rec_->geometry) rec_->geometry->get_print_point(nullptr, nullptr, &pw, &ph);
  // Printer dots per desktop unit, for instance 2400 / 800 = 3; 0 when the desktop rectangle is
  // missing or has no extent.
  gc->printScaleX_ = D && D->Width() ? pw / D->Width() : 0;
  gc->printScaleY_ = D && D->Height() ? ph / D->Height() : 0;
  // The border must come before the second clipping, which shuts it out. DrawBorder also sets the
  // print origin that the vek's drawing needs.
  DrawBorder();
  if (View_Clipping(this, GetInsetRegion())) {
    FillBackground();
    gc->SetDefaultRgn();
    Draw();
    gc->ResetDefaultRgn();
  }
  // Cleared so that the context does not carry this view's scale and origin into later drawing.
  gc->printScaleX_ = gc->printScaleY_ = 0;
  gc->printOriginX_ = gc->printOriginY_ = 0;
  return 1;
}

char ZoPrintView::DrawBorder() {
  const int b = GetBorderWidth();
  NxGraphicContext *gc = GetGraphicContext();
  HDC dc = gc ? gc->device_ : nullptr;
  if (b < 0 || !dc) return 0;
  int ox, oy, ow, oh;
  map(GetRegion(), &ox, &oy, &ow, &oh);
  NxRectangle *inset = GetInsetRegion();
  int d;
  // The pointer shows whether a subclass supplied its own inner rectangle. If not, the thickness
  // is read back from the mapped inset: 250 against 244 gives (6 + 1) / 2 = 3. Otherwise it is the
  // border width scaled to dots.
  if (inset == &rec_->inset) {
    NxRectangle *inner = Point_Transfer(inset);
    d = std::max((oh - int(inner->Height()) + 1) / 2, (ow - int(inner->Width()) + 1) / 2);
    gc->printOriginX_ = inner->X();
    gc->printOriginY_ = inner->Y();
  } else {
    NxRectangle *inner = Point_Transfer(inset);
    NxRectangle *D = rec_->list ? rec_->list->get_pos_desktop() : nullptr;
    double pw = 0;
    if (rec_->geometry) rec_->geometry->get_print_point(nullptr, nullptr, &pw, nullptr);
    d = itrunc(b * (D && D->Width() ? pw / D->Width() : 1.0) + 0.5);
    gc->printOriginX_ = inner->X();
    gc->printOriginY_ = inner->Y();
  }
  int frame;
  if (d <= 2) {
    frame = 1;
    d = std::max(d, 1);
  } else {
    frame = 2;
  }
  // Tested this late because the print origin has to be set even for a view without a border.
  if (b == 0) return 1;
  pf::Pen *oldPen = dc->pen();
  pf::Brush *oldBrush = dc->brush();
  const int oldRop = dc->setROP2(pf::r2::CopyPen);
  const int type = rec_->printBorderType;
  if (type == 0) {
    pf::Pen *pen = pf::createPen(pf::ps::InsideFrame, d, 0);
    dc->selectPen(pen);
    dc->selectBrush(pf::stock::hollowBrush());
    dc->rectangle(ox, oy, ox + ow, oy + oh);
    dc->selectPen(oldPen);
    pf::deletePen(pen);
  } else if (type == 1 || type == 2) {
    const COLORREF white = pf::rgb(255, 255, 255), grey = pf::rgb(128, 128, 128);
    // Two L-shaped bands that meet on the diagonals at the upper right and lower left corners.
    const pf::Point upper[6] = {{ox + ow, oy}, {ox, oy}, {ox, oy + oh}, {ox + d, oy + oh - d}, {ox + d, oy + d},
                                {ox + ow - d, oy + d}};
    const pf::Point lower[6] = {{ox + ow, oy}, {ox + ow, oy + oh}, {ox, oy + oh}, {ox + d, oy + oh - d},
                                {ox + ow - d, oy + oh - d}, {ox + ow - d, oy + d}};
    const int rule = dc->setPolyFillMode(pf::fill::Winding);
    for (int band = 0; band < 2; ++band) {
      // Type 1 has white above and left with grey below and right; type 2 swaps them.
      const COLORREF c = (band == 0) == (type == 1) ? white : grey;
      pf::Pen *pen = pf::createPen(pf::ps::Solid, 1, c);
      pf::Brush *brush = pf::createSolidBrush(c);
      dc->selectPen(pen);
      dc->selectBrush(brush);
      dc->polygon(band == 0 ? upper : lower, 6);
      // The old pen and brush go back first, since a drawing object must not be deleted while
      // selected.
      dc->selectPen(oldPen);
      dc->selectBrush(oldBrush);
      pf::deletePen(pen);
      pf::deleteBrush(brush);
    }
    dc->setPolyFillMode(rule);
    pf::Pen *pen = pf::createPen(pf::ps::InsideFrame, frame, 0);
    dc->selectPen(pen);
    dc->selectBrush(pf::stock::hollowBrush());
    dc->rectangle(ox, oy, ox + ow, oy + oh);
    dc->selectPen(oldPen);
    pf::deletePen(pen);
  }
  dc->selectBrush(oldBrush);
  dc->setROP2(oldRop);
  return 1;
}

char ZoPrintView::FillBackground() {
  if (GetTransparentMode()) return 1;
  NxGraphicContext *gc = GetGraphicContext();
  HDC dc = gc ? gc->device_ : nullptr;
  if (!dc) return 0;
  // Colour mode 1, also assumed without print settings, fills white whatever the view's background
  // is.
  const char mode = rec_->info ? rec_->info->get_color() : 1;
  const COLORREF c = mode == 1 ? pf::rgb(255, 255, 255) : colourOf(GetBackground());
  NxRectangle *m = Point_Transfer(GetInsetRegion());
  dc->fillRect(pf::Rect{m->X() + 1, m->Y() + 1, m->X() + int(m->Width()), m->Y() + int(m->Height())}, c);
  return 1;
}

char ZoPrintView::Draw() {
  NxGraphicContext *gc = GetGraphicContext();
  ZoSimpleVek *vek = GetVek();
  if (!gc || !vek) return 0;
  vek->set_Gproperties(gc);
  const char *name = vek->get_class_name();
  // Set for each vek, so the flag of the vek drawn before does not linger; a null class name gives
  // false.
  ZoPrintControl::VerticalStringVek() = name && std::strcmp(name, "ZoVStringVek") == 0;
  NxChangePrintFont(0);
  vek->display();
  if (rec_->info) rec_->info->reset_text_state();
  if (vek->isSelected()) vek->show_handle();
  return 1;
}
