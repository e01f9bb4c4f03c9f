#include "platform/draw/image.h"

#include "platform/draw/dc_p.h"
#include "platform/image/bitmap_p.h"

#include <cstring>
#include <vector>

namespace pf {

namespace {

inline std::uint32_t applyRop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (code >> i & 1u) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

struct Span {
  int left, width;
};
// Kept from copy to copy: a copy allocates nothing once it has seen its widest band.
std::vector<Span> &bandSpans() {
  static std::vector<Span> spans;
  return spans;
}

QRegion clipOf(const DC::Impl &d) {
  QRegion r(d.target->rect());
  if (d.clipped) r &= d.clip.region();
  if (d.system) r &= d.systemClip;
  return r;
}

// Blits the part of src with its top left at the device point.
bool blit(DC *dest, const QImage &src, const QRect &part, QPoint device, std::uint32_t rop3) {
  if (!dest || src.isNull()) return false;
  DC::Impl &d = *dest->impl();
  if (!d.target || d.target->isNull()) return false;
  if (d.target->depth() != 32) return false;
  const unsigned code = (rop3 >> 16) & 0xFF;
  const bool mono = src.format() == QImage::Format_Mono;
  const bool opaque = src.format() == QImage::Format_RGB32;
  const std::uint32_t monoColor[2] = {
      qRgb(int(red(d.text)), int(green(d.text)), int(blue(d.text))) & 0xFFFFFFu,
      qRgb(int(red(d.bk)), int(green(d.bk)), int(blue(d.bk))) & 0xFFFFFFu};
  const std::uint32_t pattern =
      (d.brush && !d.brush->hollow) ? (qRgb(int(red(d.brush->color)), int(green(d.brush->color)), int(blue(d.brush->color))) & 0xFFFFFFu) : 0u;
  const QRect area = QRect(device, part.size());
  if (QPainter *page = pagePainterOf(d)) {
    page->resetTransform();  // device coordinates; the clip stays
    if (!mono && code == 0xCC) {
      page->drawImage(device, src, part);
      return true;
    }
    // The printed page cannot be read back; the page image keeps what the
    // pictures left, so that a mask and the picture over it combine there.
    // Pixels the combination leaves as they are stay off the page.
    QImage piece(part.size(), QImage::Format_ARGB32);
    for (int y = 0; y < area.height(); ++y) {
      auto *out = reinterpret_cast<std::uint32_t *>(piece.scanLine(y));
      const int ty = area.top() + y, sy = part.top() + y;
      const bool rowIn = ty >= 0 && ty < d.target->height();
      auto *dst = rowIn ? reinterpret_cast<std::uint32_t *>(d.target->scanLine(ty)) : nullptr;
      for (int x = 0; x < area.width(); ++x) {
        const int tx = area.left() + x, sx = part.left() + x;
        std::uint32_t s;
        if (mono) s = monoColor[(src.constScanLine(sy)[sx >> 3] >> (7 - (sx & 7))) & 1];
        else s = reinterpret_cast<const std::uint32_t *>(src.constScanLine(sy))[sx] & 0xFFFFFFu;
        const bool in = dst && tx >= 0 && tx < d.target->width();
        const std::uint32_t under = in ? dst[tx] & 0xFFFFFFu : 0xFFFFFFu;
        const std::uint32_t r = applyRop3(code, pattern, s, under) & 0xFFFFFFu;
        const bool keeps = (applyRop3(code, pattern, s, 0xFFFFFFu) & 0xFFFFFFu) == 0xFFFFFFu &&
                           (applyRop3(code, pattern, s, 0u) & 0xFFFFFFu) == 0u;
        if (in) dst[tx] = r | 0xFF000000u;
        out[x] = keeps ? 0u : (r | 0xFF000000u);
      }
    }
    page->drawImage(device, piece);
    return true;
  }
  // Pixels are written directly: a painter left open on the image goes first.
  endSharedPainter();
  // The parts of the area inside the clip. A clip of one rectangle needs no
  // region; the rectangles of a band (the same rows) are copied row by row
  // across the band, so that many narrow columns are walked as the rows lie.
  QRegion clipped;
  QRect single;
  if (!d.system && (!d.clipped || d.clip.simple))
    single = area & d.target->rect() & (d.clipped ? d.clip.box : d.target->rect());
  else
    clipped = clipOf(d) & area;
  const QRect *rects = single.isEmpty() ? clipped.cbegin() : &single;
  const QRect *end = single.isEmpty() ? clipped.cend() : &single + 1;
  const int shift = part.left() - device.x();  // source column of a device column, less the device column
  for (const QRect *band = rects; band != end;) {
    const QRect *bandEnd = band + 1;
    while (bandEnd != end && bandEnd->top() == band->top() && bandEnd->bottom() == band->bottom()) ++bandEnd;
    if (!mono && code == 0xCC) {
      // A plain copy: the band's spans are gathered once and walked on each
      // of its rows, so that a band of many one-pixel columns costs about as
      // much as the pixels it copies.
      std::vector<Span> &spans = bandSpans();
      spans.clear();
      bool narrow = true;
      for (const QRect *rp = band; rp != bandEnd; ++rp) {
        spans.push_back(Span{rp->left(), rp->width()});
        narrow = narrow && rp->width() == 1;
      }
      for (int y = band->top(); y <= band->bottom(); ++y) {
        auto *dst = reinterpret_cast<std::uint32_t *>(d.target->scanLine(y));
        const auto *s = reinterpret_cast<const std::uint32_t *>(src.constScanLine(y - device.y() + part.top())) + shift;
        // A screen-format source is opaque already: its rows are copied whole.
        if (opaque && narrow)
          for (const Span &sp : spans) dst[sp.left] = s[sp.left];
        else if (opaque)
          for (const Span &sp : spans) std::memcpy(dst + sp.left, s + sp.left, std::size_t(sp.width) * 4);
        else
          for (const Span &sp : spans)
            for (int i = sp.left; i < sp.left + sp.width; ++i) dst[i] = s[i] | 0xFF000000u;
      }
      band = bandEnd;
      continue;
    }
    for (int y = band->top(); y <= band->bottom(); ++y) {
      auto *dstRow = reinterpret_cast<std::uint32_t *>(d.target->scanLine(y));
      const int sy = y - device.y() + part.top();
      const uchar *srcRow = src.constScanLine(sy);
      for (const QRect *rp = band; rp != bandEnd; ++rp) {
        const QRect &r = *rp;
        auto *dst = dstRow + r.left();
        const int sx0 = r.left() + shift;
        const auto *s32 = mono ? nullptr : reinterpret_cast<const std::uint32_t *>(srcRow) + sx0;
        const uchar *s1 = mono ? srcRow : nullptr;
        for (int i = 0; i < r.width(); ++i) {
          std::uint32_t s;
          if (mono) {
            const int sx = sx0 + i;
            s = monoColor[(s1[sx >> 3] >> (7 - (sx & 7))) & 1];
          } else {
            s = s32[i] & 0xFFFFFFu;
          }
          dst[i] = (applyRop3(code, pattern, s, dst[i] & 0xFFFFFFu) & 0xFFFFFFu) | 0xFF000000u;
        }
      }
    }
    band = bandEnd;
  }
  d.touched |= single.isEmpty() ? clipped.boundingRect() : single;
  return true;
}

}  // namespace

bool bitBlt(DC *dest, int x, int y, int width, int height, const Bitmap *src, int sx, int sy, std::uint32_t rop3) {
  if (!dest || !src || width <= 0 || height <= 0) return false;
  const QRect part = QRect(sx, sy, width, height) & src->image.rect();
  if (part.isEmpty()) return true;
  const QPoint device(x + (part.left() - sx) - dest->impl()->origin.x, y + (part.top() - sy) - dest->impl()->origin.y);
  return blit(dest, src->image, part, device, rop3);
}

bool bitBlt(DC *dest, int x, int y, int width, int height, DC *src, int sx, int sy, std::uint32_t rop3) {
  if (!dest || width <= 0 || height <= 0) return false;
  if (!src) {
    if (rop3 != rop::Whiteness && rop3 != rop::Blackness) return false;
    dest->fillRect(Rect{x, y, x + width, y + height}, rop3 == rop::Whiteness ? rgb(255, 255, 255) : rgb(0, 0, 0));
    return true;
  }
  const DC::Impl &s = *src->impl();
  if (!s.target || s.target->isNull()) return false;
  const int dx = sx - s.origin.x, dy = sy - s.origin.y;
  const QRect part = QRect(dx, dy, width, height) & s.target->rect();
  if (part.isEmpty()) return true;
  const QPoint device(x + (part.left() - dx) - dest->impl()->origin.x, y + (part.top() - dy) - dest->impl()->origin.y);
  return blit(dest, *s.target, part, device, rop3);
}

bool stretchBlt(DC *dest, int x, int y, int width, int height, const Bitmap *src, int sx, int sy, int sw, int sh,
                std::uint32_t rop3) {
  if (!dest || !src || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return false;
  if (sw == width && sh == height) return bitBlt(dest, x, y, width, height, src, sx, sy, rop3);
  QImage part = src->image.copy(sx, sy, sw, sh);
  if (part.isNull()) return false;
  QImage scaled = part.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (part.format() == QImage::Format_Mono && scaled.format() != QImage::Format_Mono)
    scaled = scaled.convertToFormat(QImage::Format_Mono);
  const QPoint device(x - dest->impl()->origin.x, y - dest->impl()->origin.y);
  return blit(dest, scaled, scaled.rect(), device, rop3);
}

bool stretchDIBits(DC *dest, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                   const BitmapInfoHeader *info, const std::uint8_t *bits, std::uint32_t rop3) {
  Bitmap b{imageFromDib(info, bits)};
  if (b.image.isNull()) return false;
  return stretchBlt(dest, x, y, width, height, &b, sx, sy, sw, sh, rop3);
}

}  // namespace pf
