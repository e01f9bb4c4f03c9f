#include "platform/draw/dc_p.h"
#include "platform/qt/windowwidget.h"

namespace pf {

DC::DC(Impl *impl) : d_(impl) {}
DC::~DC() { delete d_; }

void DC::setTextColor(COLORREF c) { d_->text = c; }
COLORREF DC::textColor() const { return d_->text; }
void DC::setBkColor(COLORREF c) { d_->bk = c; }
COLORREF DC::bkColor() const { return d_->bk; }
void DC::setBkMode(int mode) { d_->bkMode = mode; }
int DC::bkMode() const { return d_->bkMode; }
int DC::setROP2(int rop) {
  const int old = d_->rop;
  if (rop >= r2::Black && rop <= r2::White) d_->rop = rop;
  return old;
}
int DC::rop2() const { return d_->rop; }
void DC::setOrigin(Point o) { d_->origin = o; }
Point DC::origin() const { return d_->origin; }

void DC::setClipRect(const Rect *r) {
  if (!r) {
    d_->clipped = false;
    d_->clip = QRegion();
    return;
  }
  d_->clipped = true;
  d_->clip = QRegion(QRect(r->left, r->top, r->width(), r->height()));
}

bool DC::hasClip() const { return d_->clipped; }

Rect DC::clipBounds() const {
  const QRect b = d_->clipped ? d_->clip.boundingRect()
                              : (d_->target ? d_->target->rect() : QRect());
  return Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

void preparePainter(DC::Impl &d, QPainter &p) {
  if (d.clipped) p.setClipRegion(d.clip);
  p.translate(-d.origin.x, -d.origin.y);
}

void DC::fillRect(const Rect &r, COLORREF c) {
  if (!d_->target || r.empty()) return;
  QPainter p(d_->target);
  preparePainter(*d_, p);
  const QRect q(r.left, r.top, r.width(), r.height());
  p.fillRect(q, toQColor(c));
  d_->touched |= q.translated(-d_->origin.x, -d_->origin.y);
}

COLORREF DC::pixel(int x, int y) const {
  if (!d_->target || !d_->target->rect().contains(x, y)) return 0xFFFFFFFFu;
  return fromQRgb(d_->target->pixel(x, y));
}

DC *getDC(Window *w) {
  QImage *img = backingImage(w);
  if (!img) return nullptr;
  auto *d = new DC::Impl;
  d->target = img;
  d->window = w;
  return new DC(d);
}

void releaseDC(Window *w, DC *dc) {
  if (!dc) return;
  if (WindowWidget *ww = widgetOf(w)) {
    const QRect t = dc->impl()->touched;
    if (!t.isEmpty()) ww->update(t);
  }
  delete dc;
}

DC *beginPaint(Window *w, PaintInfo *info) {
  WindowWidget *ww = widgetOf(w);
  if (!ww || !info) return nullptr;
  const QRect b = ww->invalid().boundingRect();
  info->paint = Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  info->erase = ww->eraseWanted;
  auto *d = new DC::Impl;
  d->target = &ww->backing();
  d->window = w;
  d->clipped = true;
  d->clip = ww->invalid();
  info->dc = new DC(d);
  ww->invalid() = QRegion();
  ww->eraseWanted = false;
  return info->dc;
}

void endPaint(Window *w, PaintInfo *info) {
  if (!info || !info->dc) return;
  if (WindowWidget *ww = widgetOf(w)) {
    const Rect &r = info->paint;
    if (!r.empty()) ww->update(QRect(r.left, r.top, r.width(), r.height()));
  }
  delete info->dc;
  info->dc = nullptr;
}

}  // namespace pf
