#include "platform/draw/dc_p.h"
#include "platform/draw/region_p.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"

#include <QPainterPath>

#include <algorithm>
#include <vector>
#include <cmath>
#include <cwchar>
#include <functional>
#include <utility>

namespace pf {

DC::Impl *&sharedOwner();
namespace {
QRegion effectiveClip(const DC::Impl &d);
bool effectiveBox(const DC::Impl &d, QRect *box);
void applyClip(const DC::Impl &d, QPainter &p);
}

// ---- raster combinations -----------------------------------------------------

COLORREF combineRop2(int rop, COLORREF s, COLORREF d) {
  // rop - 1 is the truth table of the pen bit (high) and destination bit (low).
  const unsigned t = unsigned(rop - 1) & 0xF;
  std::uint32_t r = 0;
  if (t & 1) r |= ~s & ~d;
  if (t & 2) r |= ~s & d;
  if (t & 4) r |= s & ~d;
  if (t & 8) r |= s & d;
  return r & 0xFFFFFFu;
}

int rop2FromRop3(std::uint32_t rop3) {
  // Bits of the operation index as pattern * 4 + source * 2 + destination; the
  // source is taken as 0.
  const unsigned b = (rop3 >> 16) & 0xFF;
  const unsigned t = (b & 1) | (b & 2) | ((b >> 2) & 4) | ((b >> 2) & 8);
  return int(t) + 1;
}

// ---- pens and brushes --------------------------------------------------------

Pen *createPen(int style, int width, COLORREF color) { return new Pen{style, width, color, false}; }
Brush *createSolidBrush(COLORREF color) { return new Brush{false, color, false}; }

namespace stock {
Pen *whitePen() {
  static Pen p{ps::Solid, 1, rgb(255, 255, 255), true};
  return &p;
}
Pen *blackPen() {
  static Pen p{ps::Solid, 1, 0, true};
  return &p;
}
Pen *nullPen() {
  static Pen p{ps::Null, 1, 0, true};
  return &p;
}
Brush *whiteBrush() {
  static Brush b{false, rgb(255, 255, 255), true};
  return &b;
}
Brush *blackBrush() {
  static Brush b{false, 0, true};
  return &b;
}
Brush *hollowBrush() {
  static Brush b{true, 0, true};
  return &b;
}
}  // namespace stock

void deletePen(Pen *p) {
  if (p && !p->stock) delete p;
}
void deleteBrush(Brush *b) {
  if (b && !b->stock) delete b;
}

// ---- the shared painter ------------------------------------------------------

namespace {
QPainter &sharedPainter() {
  static QPainter p;
  return p;
}
// The pixels the painter was begun on: an image swapped or replaced under it
// needs a new begin.
const uchar *&sharedBits() {
  static const uchar *bits = nullptr;
  return bits;
}
// Window contexts between getDC and releaseDC. One held across messages (a
// rubber band kept for a whole drag) shows its drawing as it is made, as a
// window's drawing does.
std::vector<DC::Impl *> &heldWindowDCs() {
  static std::vector<DC::Impl *> held;
  return held;
}

void forgetHeld(DC::Impl *d) {
  std::vector<DC::Impl *> &held = heldWindowDCs();
  if (const auto at = std::find(held.begin(), held.end(), d); at != held.end()) held.erase(at);
}
}  // namespace

DC::Impl *&sharedOwner() {
  static DC::Impl *owner = nullptr;
  return owner;
}

void endSharedPainter() {
  QPainter &p = sharedPainter();
  if (p.isActive()) p.end();
  sharedOwner() = nullptr;
}

void endSharedPainterOn(const QImage *target) {
  QPainter &p = sharedPainter();
  if (p.isActive() && p.device() == target) endSharedPainter();
}

QPainter *pagePainterOf(DC::Impl &d) {
  QPainter *p = d.printer ? printerPainter(d.printer) : nullptr;
  if (!p) return nullptr;
  // The page's painter outlives pages and contexts: set up afresh each time.
  p->resetTransform();
  if (d.clipped || d.system)
    applyClip(d, *p);
  else
    p->setClipRect(d.target->rect());
  p->translate(-d.origin.x, -d.origin.y);
  return p;
}

QPainter &painterOf(DC::Impl &d) {
  if (QPainter *page = pagePainterOf(d)) return *page;
  QPainter &p = sharedPainter();
  if (sharedOwner() != &d || !p.isActive() || sharedBits() != d.target->constBits()) {
    endSharedPainter();
    p.begin(d.target);
    sharedBits() = d.target->constBits();
    sharedOwner() = &d;
    d.painterStale = true;
  }
  if (d.painterStale) {
    // Unclipped is a clip to the whole image: after setClipping(false) this
    // Qt ignores the next complex clip region.
    p.resetTransform();
    if (d.clipped || d.system)
      applyClip(d, p);
    else
      p.setClipRect(d.target->rect());
    p.translate(-d.origin.x, -d.origin.y);
    d.painterStale = false;
  }
  return p;
}

// ---- the context -------------------------------------------------------------

DC::DC(Impl *impl) : d_(impl) {
  if (!d_->pen) d_->pen = stock::blackPen();
  if (!d_->brush) d_->brush = stock::whiteBrush();
}
DC::~DC() {
  forgetHeld(d_);
  if (sharedOwner() == d_) endSharedPainter();
  if (d_->printer) destroyPrinterState(d_->printer);
  delete d_->owned;
  delete d_;
}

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
void DC::setOrigin(Point o) {
  d_->origin = o;
  d_->painterStale = true;
}
Point DC::origin() const { return d_->origin; }
int DC::setPolyFillMode(int mode) {
  const int old = d_->fillMode;
  if (mode == fill::Alternate || mode == fill::Winding) d_->fillMode = mode;
  return old;
}
unsigned DC::setTextAlign(unsigned flags) {
  const unsigned old = d_->textAlign;
  d_->textAlign = flags;
  return old;
}
void DC::moveTo(int x, int y, Point *previous) {
  if (previous) *previous = d_->cp;
  d_->cp = Point{x, y};
}
Point DC::currentPosition() const { return d_->cp; }

Pen *DC::selectPen(Pen *p) {
  Pen *old = d_->pen;
  if (p) d_->pen = p;
  return old;
}
Brush *DC::selectBrush(Brush *b) {
  Brush *old = d_->brush;
  if (b) d_->brush = b;
  return old;
}
Font *DC::selectFont(Font *f) {
  Font *old = d_->font;
  d_->font = f;  // null leaves text to the platform's default face
  return old;
}
Pen *DC::pen() const { return d_->pen; }
Brush *DC::brush() const { return d_->brush; }
Font *DC::font() const { return d_->font; }

void DC::setClipRect(const Rect *r) {
  d_->painterStale = true;
  if (!r) {
    d_->clipped = false;
    d_->clip = Region{};
    return;
  }
  d_->clipped = true;
  d_->clip.assign(r->empty() ? QRect() : QRect(r->left, r->top, r->width(), r->height()));
}

void DC::selectClipRgn(const Region *r) {
  d_->painterStale = true;
  d_->clipped = r != nullptr;
  d_->clip = r ? *r : Region{};
}

void DC::offsetClipRgn(int dx, int dy) {
  // A view's paint moves its clip by the scroll position, most often none.
  if (dx == 0 && dy == 0) return;
  d_->painterStale = true;
  if (d_->clipped) offsetRgn(&d_->clip, dx, dy);
}

bool DC::getClipRgn(Region *out) const {
  if (!d_->clipped || !out) return false;
  *out = d_->clip;
  return true;
}

bool DC::hasClip() const { return d_->clipped || d_->system; }

namespace {
QRegion effectiveClip(const DC::Impl &d) {
  if (d.clipped && d.system) return d.clip.region().intersected(d.systemClip);
  return d.clipped ? d.clip.region() : d.systemClip;
}
// The clip when it is one rectangle, found without making a region.
bool effectiveBox(const DC::Impl &d, QRect *box) {
  if (!d.clipped || d.system || !d.clip.simple) return false;
  *box = d.clip.box;
  return true;
}
QRect effectiveBounds(const DC::Impl &d) {
  QRect box;
  return effectiveBox(d, &box) ? box : effectiveClip(d).boundingRect();
}
void applyClip(const DC::Impl &d, QPainter &p) {
  QRect box;
  if (effectiveBox(d, &box) && !box.isEmpty()) p.setClipRect(box);
  else p.setClipRegion(effectiveClip(d));
}
QRect targetRect(const DC::Impl &d) { return d.target ? d.target->rect() : QRect(); }
}  // namespace

Rect DC::clipBounds() const {
  const QRect b = hasClip() ? effectiveBounds(*d_) : targetRect(*d_);
  return Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

void preparePainter(DC::Impl &d, QPainter &p) {
  if (d.clipped || d.system) applyClip(d, p);
  p.translate(-d.origin.x, -d.origin.y);
}

namespace {
inline QRgb toQRgbBits(COLORREF c) { return 0xFF000000u | (red(c) << 16) | (green(c) << 8) | blue(c); }

void addTouched(DC::Impl &d, const QRect &r) {
  if (r.isEmpty()) return;
  if (d.touched.isNull()) {
    d.touched = r;
    return;
  }
  const QRect &t = d.touched;
  d.touched = QRect(QPoint(std::min(t.left(), r.left()), std::min(t.top(), r.top())),
                    QPoint(std::max(t.right(), r.right()), std::max(t.bottom(), r.bottom())));
}

bool directFormat(const QImage &img) {
  switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return true;
    default: return false;
  }
}

static_assert(sizeof(wchar_t) == sizeof(QRgb), "rows are filled as wide characters");

void fillSpan(QImage &img, uchar *bits, const QRect &r, QRgb c) {
  const qsizetype bpl = img.bytesPerLine();
  const int n = r.width();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(bits + y * bpl) + r.left();
    // The C library's wide fill is vectorised; a border's short rows are not worth the call.
    if (n < 8) std::fill_n(row, n, c);
    else std::wmemset(reinterpret_cast<wchar_t *>(row), wchar_t(c), std::size_t(n));
  }
}

// The common part of two rectangles, QRect() when they do not meet, worked
// out in line: a repaint meets its fills with the clip by the thousand.
inline QRect meet(const QRect &a, const QRect &b) {
  const int l = std::max(a.left(), b.left()), t = std::max(a.top(), b.top());
  const int r = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
  return l > r || t > bottom ? QRect() : QRect(QPoint(l, t), QPoint(r, bottom));
}

template <class F>
void forEachRect(const QRegion &q, F f) {
  for (const QRect &r : q) f(r);
}

// A solid fill of a device rectangle within the clip, written into the
// pixels: the painter would write the same opaque colour, and a repaint of
// many views fills by the thousand. False when the image needs the painter.
bool fillDirect(DC::Impl &d, QRect dev, COLORREF c) {
  QImage &img = *d.target;
  if (!directFormat(img) || (d.printer && printerPainter(d.printer))) return false;
  dev = meet(dev, img.rect());
  if (dev.isEmpty()) return true;
  uchar *bits = img.bits();
  const QRgb q = toQRgbBits(c);
  auto within = [&](const QRect &clip) {
    const QRect m = meet(dev, clip);
    if (!m.isEmpty()) fillSpan(img, bits, m, q);
  };
  if (!d.clipped && !d.system) {
    fillSpan(img, bits, dev, q);
  } else if (!d.system) {
    if (d.clip.simple) within(d.clip.box);
    else forEachRect(d.clip.q, within);
  } else if (!d.clipped) {
    forEachRect(d.systemClip, within);
  } else {
    // The rectangles of one region do not overlap, so neither do their
    // pairwise intersections: each pixel is written once.
    auto underSystem = [&](const QRect &a) {
      const QRect ad = meet(a, dev);
      if (ad.isEmpty()) return;
      forEachRect(d.systemClip, [&](const QRect &b) {
        const QRect m = meet(ad, b);
        if (!m.isEmpty()) fillSpan(img, bits, m, q);
      });
    };
    if (d.clip.simple) underSystem(d.clip.box);
    else forEachRect(d.clip.q, underSystem);
  }
  return true;
}

// The frame of width w inside the device rectangle f, within the clip
// rectangle m (already within the image), in rows from the top: the top
// band, then the side bands as two short runs on each row, then the bottom
// band. The top and left bands take lit, the bottom and right ones shade.
void frameSpan(QImage &img, uchar *bits, const QRect &f, int w, const QRect &m, QRgb lit, QRgb shade) {
  auto band = [&](const QRect &r, QRgb c) {
    if (const QRect t = meet(r, m); !t.isEmpty()) fillSpan(img, bits, t, c);
  };
  band(QRect(f.left(), f.top(), f.width(), w), lit);
  const int y0 = std::max(f.top() + w, m.top()), y1 = std::min(f.bottom() - w, m.bottom());
  if (y0 <= y1) {
    const int l0 = std::max(f.left(), m.left()), l1 = std::min(f.left() + w - 1, m.right());
    const int r0 = std::max(f.right() - w + 1, m.left()), r1 = std::min(f.right(), m.right());
    const int ln = l1 - l0 + 1, rn = r1 - r0 + 1;
    const qsizetype bpl = img.bytesPerLine();
    uchar *rowBits = bits + y0 * bpl;
    for (int y = y0; y <= y1; ++y, rowBits += bpl) {
      QRgb *row = reinterpret_cast<QRgb *>(rowBits);
      if (ln > 0) std::fill_n(row + l0, ln, lit);
      if (rn > 0) std::fill_n(row + r0, rn, shade);
    }
  }
  const int bottom = f.bottom() - w + 1;
  if (lit == shade) {
    band(QRect(f.left(), bottom, f.width(), w), lit);
  } else {
    band(QRect(f.left(), bottom, w, w), lit);
    band(QRect(f.left() + w, bottom, f.width() - w, w), shade);
  }
}

bool frameDirect(DC::Impl &d, const QRect &f, int w, COLORREF lit, COLORREF shade) {
  QImage &img = *d.target;
  if (!directFormat(img) || (d.printer && printerPainter(d.printer))) return false;
  const QRect dev = meet(f, img.rect());
  if (dev.isEmpty()) return true;
  uchar *bits = img.bits();
  const QRgb l = toQRgbBits(lit), s = toQRgbBits(shade);
  auto within = [&](const QRect &clip) {
    const QRect m = meet(dev, clip);
    if (!m.isEmpty()) frameSpan(img, bits, f, w, m, l, s);
  };
  if (!d.clipped && !d.system) {
    within(dev);
  } else if (!d.system) {
    if (d.clip.simple) within(d.clip.box);
    else forEachRect(d.clip.q, within);
  } else if (!d.clipped) {
    forEachRect(d.systemClip, within);
  } else {
    auto underSystem = [&](const QRect &a) {
      const QRect ad = meet(a, dev);
      if (!ad.isEmpty()) forEachRect(d.systemClip, [&](const QRect &b) { within(meet(ad, b)); });
    };
    if (d.clip.simple) underSystem(d.clip.box);
    else forEachRect(d.clip.q, underSystem);
  }
  return true;
}

// One pass where the bands lie apart inside the rectangle and the pixels are
// written directly; otherwise (bands that meet or reach past the far side, a
// printer, other formats) the sides as separate fills, in the order a border
// of one colour and a lit and shaded one have always been drawn.
bool frameInOnePass(DC::Impl &d, const Rect &r, int width, COLORREF lit, COLORREF shade) {
  if (2 * width >= r.width() || 2 * width >= r.height()) return false;
  const QRect dev = QRect(r.left, r.top, r.width(), r.height()).translated(-d.origin.x, -d.origin.y);
  if (!frameDirect(d, dev, width, lit, shade)) return false;
  addTouched(d, dev);
  return true;
}
}  // namespace

void DC::fillFrame(const Rect &r, int width, COLORREF c) {
  if (!d_->target || r.empty() || width <= 0 || frameInOnePass(*d_, r, width, c, c)) return;
  fillRect(Rect{r.left, r.top, r.right, r.top + width}, c);
  fillRect(Rect{r.left, r.bottom - width, r.right, r.bottom}, c);
  fillRect(Rect{r.left, r.top, r.left + width, r.bottom}, c);
  fillRect(Rect{r.right - width, r.top, r.right, r.bottom}, c);
}

void DC::fillFrame(const Rect &r, int width, COLORREF lit, COLORREF shade) {
  if (!d_->target || r.empty() || width <= 0 || frameInOnePass(*d_, r, width, lit, shade)) return;
  fillRect(Rect{r.left, r.bottom - width, r.right, r.bottom}, shade);
  fillRect(Rect{r.right - width, r.top, r.right, r.bottom}, shade);
  fillRect(Rect{r.left, r.top, r.right, r.top + width}, lit);
  fillRect(Rect{r.left, r.top, r.left + width, r.bottom}, lit);
}

void DC::fillRect(const Rect &r, COLORREF c) {
  if (!d_->target || r.empty()) return;
  const QRect q(r.left, r.top, r.width(), r.height());
  const QRect dev = q.translated(-d_->origin.x, -d_->origin.y);
  if (!fillDirect(*d_, dev, c)) painterOf(*d_).fillRect(q, toQColor(c));
  addTouched(*d_, dev);
}

COLORREF DC::pixel(int x, int y) const {
  if (!d_->target || !d_->target->rect().contains(x, y)) return 0xFFFFFFFFu;
  return fromQRgb(d_->target->pixel(x, y));
}

// ---- figures -----------------------------------------------------------------

namespace {

using Fill = std::function<void(QPainter &)>;
using Stroke = std::function<void(QPainter &, const QPen &)>;

bool dashedStyle(const Pen *p) {
  return p->width <= 1 && p->style >= ps::Dash && p->style <= ps::DashDotDot;
}

QPen makeQPen(const Pen *pen, QColor c, bool solid) {
  if (pen->style == ps::Null) return QPen(Qt::NoPen);
  const int w = std::max(1, pen->width);
  QPen q(c);
  q.setWidth(w);
  if (w == 1) {
    q.setCapStyle(Qt::FlatCap);  // leaves out the end point
    q.setJoinStyle(Qt::MiterJoin);
  } else {
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  }
  if (!solid && dashedStyle(pen)) {
    switch (pen->style) {
      case ps::Dash: q.setDashPattern({18, 6}); break;
      case ps::Dot: q.setDashPattern({3, 3}); break;
      case ps::DashDot: q.setDashPattern({9, 6, 3, 6}); break;
      default: q.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    }
  }
  return q;
}

// The last pen made, kept: the figures of a repaint mostly share one.
const QPen &qpenFor(const Pen *pen, QColor c, bool solid) {
  struct Key {
    int style, width;
    QRgb color;
    bool solid;
    bool operator==(const Key &) const = default;
  };
  static Key last{-1, 0, 0, false};
  static QPen made;
  const Key k{pen->style, pen->width, c.rgba(), solid};
  if (!(k == last)) {
    made = makeQPen(pen, c, solid);
    last = k;
  }
  return made;
}

// Likewise the last solid brush.
const QBrush &qbrushFor(QColor c) {
  static QRgb last = 0;
  static QBrush made;
  if (made.style() != Qt::SolidPattern || c.rgba() != last) {
    made = QBrush(c);
    last = c.rgba();
  }
  return made;
}

// Keys of the mask: which colour a covered pixel takes.
constexpr QRgb kPenKey = 0xFF000001u, kBrushKey = 0xFF000002u, kGapKey = 0xFF000003u;

QImage &maskImage(const QSize &atLeast) {
  static QImage mask;
  if (mask.width() < atLeast.width() || mask.height() < atLeast.height())
    mask = QImage(atLeast.expandedTo(mask.size()), QImage::Format_RGB32);
  return mask;
}

// Paints a figure (a fill and an outline, either may be empty) with the
// selected pen, brush and raster combination. Copy, black, white and inverted
// copy go straight to the target; the other combinations draw the figure into
// a mask first and combine pen and destination pixel by pixel, so that each
// pixel is combined exactly once.
void render(DC::Impl &d, QRect logicalBounds, const Fill &fillFn, const Stroke &strokeFn) {
  if (!d.target || d.rop == r2::Nop) return;
  const bool hasFill = fillFn && d.brush && !d.brush->hollow;
  const bool hasStroke = strokeFn && d.pen && d.pen->style != ps::Null;
  if (!hasFill && !hasStroke) return;
  const int margin = (d.pen ? std::max(1, d.pen->width) : 1) + 2;
  QRect dev = logicalBounds.adjusted(-margin, -margin, margin, margin).translated(-d.origin.x, -d.origin.y);
  dev &= targetRect(d);
  if (d.clipped || d.system) dev &= effectiveBounds(d);
  if (dev.isEmpty()) return;
  const bool gaps = hasStroke && dashedStyle(d.pen) && d.bkMode == bk::Opaque;

  auto draw = [&](QPainter &p, QColor penC, QColor brushC, QColor gapC) {
    if (hasFill) {
      p.setPen(Qt::NoPen);
      p.setBrush(qbrushFor(brushC));
      fillFn(p);
    }
    if (hasStroke) {
      p.setBrush(Qt::NoBrush);
      if (gaps) strokeFn(p, qpenFor(d.pen, gapC, true));
      strokeFn(p, qpenFor(d.pen, penC, false));
    }
  };

  const COLORREF penC = d.pen ? d.pen->color : 0, brushC = d.brush ? d.brush->color : 0, gapC = d.bk;
  switch (d.rop) {
    case r2::CopyPen:
    case r2::Black:
    case r2::White:
    case r2::NotCopyPen: {
      auto tr = [&](COLORREF c) { return toQColor(combineRop2(d.rop, c, 0)); };
      draw(painterOf(d), tr(penC), tr(brushC), tr(gapC));
      break;
    }
    default: {
      if (d.printer && printerPainter(d.printer)) {
        // A page cannot be read back: the combination is made with white paper.
        auto tr = [&](COLORREF c) { return toQColor(combineRop2(d.rop, c, rgb(255, 255, 255))); };
        draw(painterOf(d), tr(penC), tr(brushC), tr(gapC));
        break;
      }
      QImage &mask = maskImage(d.target->size());
      {
        QPainter p(&mask);
        p.fillRect(dev, QColor(0, 0, 0));
        preparePainter(d, p);
        draw(p, QColor::fromRgb(kPenKey), QColor::fromRgb(kBrushKey), QColor::fromRgb(kGapKey));
      }
      const QRgb src[4] = {0, toQRgbBits(penC), toQRgbBits(brushC), toQRgbBits(gapC)};
      for (int y = dev.top(); y <= dev.bottom(); ++y) {
        const QRgb *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        QRgb *t = reinterpret_cast<QRgb *>(d.target->scanLine(y));
        for (int x = dev.left(); x <= dev.right(); ++x) {
          const unsigned key = m[x] & 0xFFFFFFu;
          if (!key || key > 3) continue;
          t[x] = 0xFF000000u | combineRop2(d.rop, src[key] & 0xFFFFFFu, t[x] & 0xFFFFFFu);
        }
      }
    }
  }
  d.touched |= dev;
}

QRect boxOf(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

// Angle of a point seen from the centre of a box, in sixteenths of a degree,
// counter-clockwise from the positive x axis.
int angle16(const QRectF &box, int x, int y) {
  const double a = std::atan2(box.center().y() - y, x - box.center().x()) * 180.0 / M_PI;
  return int(std::lround(a * 16.0));
}

}  // namespace

void DC::lineTo(int x, int y) {
  const QPoint a(d_->cp.x, d_->cp.y), b(x, y);
  d_->cp = Point{x, y};
  render(*d_, QRect(a, b).normalized(), nullptr, [&](QPainter &p, const QPen &pen) {
    p.setPen(pen);
    p.drawLine(a, b);
  });
}

void DC::rectangle(int left, int top, int right, int bottom) {
  const QRect box = boxOf(left, top, right, bottom);
  if (box.isEmpty()) return;
  const Pen *pen = d_->pen;
  const bool noPen = !pen || pen->style == ps::Null;
  const int w = noPen ? 0 : std::max(1, pen->width);
  // A solid pen of width w lies inside the box (inside frame) or is centred
  // on its edge; either way it is the band between two rectangles.
  QRect outer = box;
  if (!noPen && w > 1 && pen->style != ps::InsideFrame) {
    const int in = w / 2;
    outer = box.adjusted(-(w - 1 - in), -(w - 1 - in), in, in);
  }
  const QRect inner = noPen ? box.adjusted(0, 0, -1, -1) : outer.adjusted(w, w, -w, -w);
  const bool dashed = !noPen && dashedStyle(pen);
  render(
      *d_, outer,
      [&](QPainter &p) {
        if (!inner.isEmpty()) p.drawRect(inner);
      },
      [&](QPainter &p, const QPen &qp) {
        if (dashed) {
          p.setPen(qp);
          p.drawRect(box.adjusted(0, 0, -1, -1));
          return;
        }
        const QColor c = qp.color();
        if (inner.isEmpty()) {
          p.fillRect(outer, c);
          return;
        }
        p.fillRect(QRect(outer.left(), outer.top(), outer.width(), w), c);
        p.fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), outer.bottom() - inner.bottom()), c);
        p.fillRect(QRect(outer.left(), inner.top(), w, inner.height()), c);
        p.fillRect(QRect(inner.right() + 1, inner.top(), outer.right() - inner.right(), inner.height()), c);
      });
}

namespace {
// The box a figure's outline follows: an inside-frame pen keeps it within.
QRectF strokeBox(const QRect &box, const Pen *pen) {
  const int w = pen ? std::max(1, pen->width) : 1;
  QRectF f(box.adjusted(0, 0, -1, -1));
  if (pen && w > 1 && pen->style == ps::InsideFrame) f.adjust(w / 2.0 - 0.5, w / 2.0 - 0.5, -(w / 2.0 - 0.5), -(w / 2.0 - 0.5));
  return f;
}
}  // namespace

void DC::ellipse(int left, int top, int right, int bottom) {
  const QRect box = boxOf(left, top, right, bottom);
  if (box.isEmpty()) return;
  const QRectF sb = strokeBox(box, d_->pen);
  render(
      *d_, box, [&](QPainter &p) { p.drawEllipse(sb); },
      [&](QPainter &p, const QPen &qp) {
        p.setPen(qp);
        p.drawEllipse(sb);
      });
}

void DC::polygon(const Point *points, int count) {
  if (!points || count < 2) return;
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly.setPoint(i, points[i].x, points[i].y);
  const Qt::FillRule rule = d_->fillMode == fill::Winding ? Qt::WindingFill : Qt::OddEvenFill;
  render(
      *d_, poly.boundingRect(), [&](QPainter &p) { p.drawPolygon(poly, rule); },
      [&](QPainter &p, const QPen &qp) {
        p.setPen(qp);
        QPolygon closed = poly;
        if (closed.first() != closed.last()) closed << closed.first();
        p.drawPolyline(closed);
      });
}

namespace {
void arcOrPie(DC::Impl &d, bool pie, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  const QRect box = boxOf(l, t, r, b);
  if (box.isEmpty()) return;
  const QRectF sb = strokeBox(box, d.pen);
  const int start = angle16(sb, xs, ys);
  int span = angle16(sb, xe, ye) - start;
  while (span <= 0) span += 360 * 16;  // counter-clockwise; equal ends give the whole figure
  render(
      d, box, pie ? Fill([&](QPainter &p) { p.drawPie(sb, start, span); }) : Fill(),
      [&](QPainter &p, const QPen &qp) {
        p.setPen(qp);
        if (pie)
          p.drawPie(sb, start, span);
        else
          p.drawArc(sb, start, span);
      });
}
}  // namespace

void DC::arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  arcOrPie(*d_, false, left, top, right, bottom, xs, ys, xe, ye);
}

void DC::pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  arcOrPie(*d_, true, left, top, right, bottom, xs, ys, xe, ye);
}

COLORREF DC::setPixel(int x, int y, COLORREF c) {
  if (!d_->target) return 0xFFFFFFFFu;
  const QPoint dev(x - d_->origin.x, y - d_->origin.y);
  if (!d_->target->rect().contains(dev)) return 0xFFFFFFFFu;
  if ((d_->clipped || d_->system) && !effectiveClip(*d_).contains(dev)) return 0xFFFFFFFFu;
  if (QPainter *page = pagePainterOf(*d_)) {
    page->fillRect(QRect(x, y, 1, 1), toQColor(c));
    return c;
  }
  d_->target->setPixel(dev, toQRgbBits(c));
  d_->touched |= QRect(dev, QSize(1, 1));
  return c;
}

void DC::patBlt(int x, int y, int width, int height, std::uint32_t rop3) {
  if (!d_->target || width == 0 || height == 0) return;
  const QRect box = boxOf(x, y, x + width, y + height);
  const int rop = rop2FromRop3(rop3);
  const COLORREF c = d_->brush && !d_->brush->hollow ? d_->brush->color : 0;
  if (rop == r2::CopyPen && !(d_->brush && d_->brush->hollow)) {
    // The common case: a plain solid fill.
    const QRect dev = box.translated(-d_->origin.x, -d_->origin.y);
    if (!fillDirect(*d_, dev, c)) painterOf(*d_).fillRect(box, toQColor(c));
    addTouched(*d_, dev & targetRect(*d_));
    return;
  }
  // Every pixel of the box takes part, with the brush as the pattern (black
  // for a hollow brush).
  const int savedRop = d_->rop;
  Pen *pen = d_->pen;
  Brush *brush = d_->brush;
  Brush solid{false, c, true};
  d_->pen = stock::nullPen();
  d_->brush = &solid;
  d_->rop = rop;
  render(*d_, box, [&](QPainter &p) { p.drawRect(box); }, nullptr);
  d_->pen = pen;
  d_->brush = brush;
  d_->rop = savedRop;
}

void DC::textOut(int x, int y, const char *text, int len) {
  if (!d_->target || !text || len <= 0) return;
  Font *f = d_->font;
  static Font *fallback = [] {
    LogFont lf;
    lf.height = 16;
    return createFont(lf);
  }();
  if (!f) f = fallback;
  const bool atCP = (d_->textAlign & ta::UpdateCP) != 0;
  if (atCP) {
    x = d_->cp.x;
    y = d_->cp.y;
  }
  const QString s = toQString(std::string_view(text, std::size_t(len)));
  const QFontMetrics fm(f->q);
  const int w = fm.horizontalAdvance(s);
  const QRect box(x, y, w, f->tm.height);
  QPainter &p = painterOf(*d_);
  if (d_->bkMode == bk::Opaque) p.fillRect(box, toQColor(d_->bk));
  p.setFont(f->q);
  p.setPen(toQColor(d_->text));
  p.drawText(QPoint(x, y + f->tm.ascent), s);
  d_->touched |= box.translated(-d_->origin.x, -d_->origin.y) & targetRect(*d_);
  if (atCP) d_->cp.x = x + w;
}

Size DC::textExtent(const char *text, int len) const { return pf::textExtent(d_->font, text, len); }

bool DC::textMetrics(TextMetrics *tm) const { return getTextMetrics(d_->font, tm); }

// ---- obtaining contexts --------------------------------------------------------

namespace {
// A released window context, kept for the next getDC: a repaint gets and
// releases one per view.
DC *&spareWindowDC() {
  static DC *spare = nullptr;
  return spare;
}

}  // namespace

DC *getDC(Window *w) {
  QImage *img = backingImage(w);
  if (!img) return nullptr;
  if (DC *dc = std::exchange(spareWindowDC(), nullptr)) {
    DC::Impl &d = *dc->impl();
    d.target = img;
    d.window = w;
    heldWindowDCs().push_back(&d);
    return dc;
  }
  auto *d = new DC::Impl;
  d->target = img;
  d->window = w;
  heldWindowDCs().push_back(d);
  return new DC(d);
}

void showHeldDrawing() {
  for (DC::Impl *d : heldWindowDCs()) {
    if (d->touched.isEmpty() || !d->window) continue;
    WindowWidget *ww = widgetOf(d->window);
    if (!ww || ww->painting) continue;
    ww->update(d->touched);
    d->touched = QRect();
  }
}

void releaseDC(Window *w, DC *dc) {
  if (!dc) return;
  forgetHeld(dc->impl());
  WindowWidget *ww = widgetOf(w);
  if (ww) {
    const QRect t = dc->impl()->touched;
    if (!t.isEmpty() && !ww->painting) ww->update(t);
  }
  if (spareWindowDC() || dc->impl()->printer || dc->impl()->owned) {
    delete dc;
    return;
  }
  // Back to the state of a new context. While its window is being painted
  // the painter stays for the next view's context, which sets clip and
  // origin afresh (and every figure its pen and brush); the paint's end
  // ends it.
  if (sharedOwner() == dc->impl() && !(ww && ww->painting)) endSharedPainter();
  DC::Impl &d = *dc->impl();
  d = DC::Impl{};
  d.pen = stock::blackPen();
  d.brush = stock::whiteBrush();
  spareWindowDC() = dc;
}

DC *createImageDC(QImage *target) {
  if (!target) return nullptr;
  auto *d = new DC::Impl;
  d->target = target;
  return new DC(d);
}

DC *createMemoryDC(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto *img = new QImage(width, height, QImage::Format_RGB32);
  if (img->isNull()) {
    delete img;
    return nullptr;
  }
  img->fill(Qt::white);
  DC *dc = createImageDC(img);
  dc->impl()->owned = img;
  return dc;
}

void deleteDC(DC *dc) { delete dc; }

DC *beginPaint(Window *w, PaintInfo *info) {
  WindowWidget *ww = widgetOf(w);
  if (!ww || !info) return nullptr;
  const QRect b = ww->invalid().boundingRect();
  info->paint = Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  info->erase = ww->eraseWanted;
  auto *d = new DC::Impl;
  d->target = &ww->backing();
  d->window = w;
  d->system = true;
  d->systemClip = ww->invalid();
  info->dc = new DC(d);
  ww->invalid() = QRegion();
  ww->eraseWanted = false;
  ++ww->painting;
  return info->dc;
}

void endPaint(Window *w, PaintInfo *info) {
  if (!info || !info->dc) return;
  if (WindowWidget *ww = widgetOf(w)) {
    if (ww->painting > 0) --ww->painting;
    const Rect &r = info->paint;
    if (!r.empty()) ww->update(QRect(r.left, r.top, r.width(), r.height()));
  }
  delete info->dc;
  info->dc = nullptr;
  if (DC *spare = spareWindowDC(); spare && sharedOwner() == spare->impl()) endSharedPainter();
}

}  // namespace pf
