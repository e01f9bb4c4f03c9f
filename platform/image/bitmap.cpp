/*
 * Holds bitmaps as Qt images of two formats and converts them to and from device-independent rows.
 * imageFromDib decodes such data for createDIBitmap and stretchDIBitmap; dibFromBitmap goes the
 * other way, building a colour table and matching pixels to it. The functions that share, swap,
 * fill or delete a picture first call endSharedPainter, so that no painter stays open on an image
 * that changes underneath it. Bitmaps and palettes made here belong to the caller until passed to
 * deleteBitmap or deletePalette.
 */
#include "platform/image/bitmap_p.h"

#include "platform/draw/dc_p.h"

#include <cstring>
#include <unordered_map>

namespace pf {

int screenDepth() { return 32; }

namespace {
inline QRgb quadToRgb(const RgbQuad &q) { return qRgb(q.red, q.green, q.blue); }

// Covers both a null handle and a bitmap whose image is null.
bool validBitmap(const Bitmap *b) { return b && !b->image.isNull(); }

// Index 0 is black and 1 is white, which fillBitmap and monochromeFromBitmap count on. The fill is
// needed because QImage leaves new pixels uninitialised.
QImage monoImage(int width, int height) {
  QImage img(width, height, QImage::Format_Mono);
  if (img.isNull()) return img;
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  img.fill(0);
  return img;
}
}  // namespace

// Decodes to 32-bit pixels and turns the picture over, as the data starts with the bottom row:
// image row 0 comes from data row h - 1. No length is passed in, so the caller must supply
// dibImageSize bytes at bits.
QImage imageFromDib(const BitmapInfoHeader *info, const std::uint8_t *bits) {
  if (!info || !bits || info->compression != 0 || !dibDepthKnown(info->bitCount)) return {};
  const int w = info->width;
  const int h = info->height;
  const int depth = info->bitCount;
  if (dibImageSize(w, h, depth) == 0) return {};
  QImage img(w, h, QImage::Format_RGB32);
  if (img.isNull()) return img;
  // Indices beyond the table show black.
  QRgb table[256];
  // At 24 bits the pixels hold their own colours, so a stored table is ignored. The cap keeps the
  // copy within the 256 places of the local table.
  const std::uint32_t entries = depth == 24 ? 0 : std::min<std::uint32_t>(dibTableSize(*info), 256);
  const RgbQuad *colors = dibColors(info);
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = i < entries ? quadToRgb(colors[i]) : qRgb(0, 0, 0);
  const std::uint32_t stride = dibRowBytes(w, depth);
  // One loop per depth over the rows, bottom row of the data first.
  uchar *const top = img.bits();
  // Qt's row length is for 32-bit pixels and differs from the stride of the data, so the two sides
  // step separately.
  const qsizetype line = img.bytesPerLine();
  auto rows = [&](auto &&convert) {
    for (int y = 0; y < h; ++y)
      convert(bits + std::size_t(h - 1 - y) * stride, reinterpret_cast<QRgb *>(top + qsizetype(y) * line));
  };
  switch (depth) {
    case 24:
      // The data stores blue, green, red.
      rows([w](const std::uint8_t *src, QRgb *dst) {
        for (int x = 0; x < w; ++x, src += 3) dst[x] = qRgb(src[2], src[1], src[0]);
      });
      break;
    case 8:
      rows([&table, w](const std::uint8_t *src, QRgb *dst) {
        for (int x = 0; x < w; ++x) dst[x] = table[src[x]];
      });
      break;
    case 4:
      // Two pixels share a byte, the left one in the high half: 0xA3 gives index 10, then 3.
      rows([&table, w](const std::uint8_t *src, QRgb *dst) {
        for (int x = 0; x < w; ++x) dst[x] = table[(x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)];
      });
      break;
    case 1:
      // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
      rows([&table, w](const std::uint8_t *src, QRgb *dst) {
        for (int x = 0; x < w; ++x) dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
      });
      break;
  }
  return img;
}

Bitmap *createBitmap(int width, int height, int depth) {
  if (width <= 0 || height <= 0) return nullptr;
  QImage img;
  // Depths other than 1 all give the screen format; a request for 8 is not refused.
  if (depth == 1) {
    img = monoImage(width, height);
  } else {
    img = QImage(width, height, QImage::Format_RGB32);
    if (!img.isNull()) img.fill(qRgb(0, 0, 0));
  }
  if (img.isNull()) return nullptr;
  return new Bitmap{std::move(img)};
}

Bitmap *createDIBitmap(const BitmapInfoHeader *info, const std::uint8_t *bits) {
  QImage img = imageFromDib(info, bits);
  if (img.isNull()) return nullptr;
  return new Bitmap{std::move(img)};
}

Bitmap *stretchDIBitmap(const BitmapInfoHeader *info, const std::uint8_t *bits, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  QImage img = imageFromDib(info, bits);
  if (img.isNull()) return nullptr;
  if (img.width() != width || img.height() != height)
    img = img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (img.isNull()) return nullptr;
  return new Bitmap{std::move(img)};
}

Bitmap *stretchBitmap(const Bitmap *b, int width, int height) {
  if (!validBitmap(b) || width <= 0 || height <= 0) return nullptr;
  QImage img = b->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (img.isNull()) return nullptr;
  // Scaling may hand back another format. The result must stay one bit, because bitmapDepth and
  // fillBitmap go by the image's format.
  if (b->image.format() == QImage::Format_Mono && img.format() != QImage::Format_Mono)
    img = img.convertToFormat(QImage::Format_Mono);
  return new Bitmap{std::move(img)};
}

Bitmap *copyBitmap(const Bitmap *b) {
  if (!validBitmap(b)) return nullptr;
  // copy() duplicates the pixels at once, unlike the shared image of shareBitmap.
  return new Bitmap{b->image.copy()};
}

Bitmap *shareBitmap(const Bitmap *b) {
  if (!validBitmap(b)) return nullptr;
  // A painter left open on the picture would draw into both.
  endSharedPainter();
  // Copying a QImage shares its pixels; Qt separates the two on the first write to either.
  return new Bitmap{b->image};
}

void deleteBitmap(Bitmap *b) {
  // A painter must not outlive the image it is open on, so it is ended before the delete.
  if (b) endSharedPainter();
  delete b;
}
void swapBitmaps(Bitmap *a, Bitmap *b) {
  endSharedPainter();
  // The images trade contents while both QImage objects keep their addresses, which is what a
  // context from createBitmapDC was given.
  if (a && b) a->image.swap(b->image);
}
int bitmapWidth(const Bitmap *b) { return b ? b->image.width() : 0; }
int bitmapHeight(const Bitmap *b) { return b ? b->image.height() : 0; }
int bitmapDepth(const Bitmap *b) {
  if (!b) return 0;
  return b->image.format() == QImage::Format_Mono ? 1 : screenDepth();
}

void fillBitmap(Bitmap *b, COLORREF c) {
  if (!validBitmap(b)) return;
  endSharedPainter();
  // On one bit, exact white gives 1 and any other colour 0, even one close to white.
  if (b->image.format() == QImage::Format_Mono)
    b->image.fill(c == rgb(255, 255, 255) ? 1 : 0);
  else
    b->image.fill(toQColor(c));
}

COLORREF bitmapPixel(const Bitmap *b, int x, int y) {
  if (!validBitmap(b) || !b->image.rect().contains(x, y)) return 0xFFFFFFFFu;
  return fromQRgb(b->image.pixel(x, y));
}

DC *createBitmapDC(Bitmap *b) {
  // The context is made on the address of the bitmap's image, so the bitmap has to outlive it.
  // One-bit bitmaps are refused.
  if (!validBitmap(b) || b->image.format() != QImage::Format_RGB32) return nullptr;
  return createImageDC(&b->image);
}

// With bits null this fills just the header and table, so a caller can read sizeImage, allocate,
// and call again. The memory at info must have room for dibColorNum(depth) entries behind the
// header, 256 of them at 8 bits.
bool dibFromBitmap(const Bitmap *b, int depth, const Palette *palette, BitmapInfoHeader *info, std::uint8_t *bits) {
  if (!validBitmap(b) || !info || !dibDepthKnown(depth)) return false;
  const QImage &img = b->image;
  const int w = img.width();
  const int h = img.height();
  const std::uint32_t size = dibImageSize(w, h, depth);
  if (size == 0) return false;
  *info = BitmapInfoHeader{};
  info->width = w;
  info->height = h;
  info->bitCount = static_cast<std::uint16_t>(depth);
  info->sizeImage = size;
  const int entries = dibColorNum(depth);
  info->clrUsed = info->clrImportant = static_cast<std::uint32_t>(entries);
  RgbQuad *table = dibColors(info);
  if (entries) {
    int have = 0;
    if (palette) have = paletteEntries(palette, table, entries);
    if (!palette && depth == 1) {
      table[0] = RgbQuad{0, 0, 0, 0};
      table[1] = RgbQuad{255, 255, 255, 0};
      have = 2;
    }
    // A palette may be shorter than the table: 20 colours at 8 bits leave 236 entries to be
    // blacked out here.
    for (int i = have; i < entries; ++i) table[i] = RgbQuad{};
    if (!palette && depth != 1) {
      // Without a palette the table is the picture's own first colours.
      std::unordered_map<QRgb, int> seen;
      // Scans from the top left and stops once the table is full; at 4 bits a 17th colour gets no
      // entry and is matched to its nearest below.
      for (int y = 0; y < h && int(seen.size()) < entries; ++y)
        for (int x = 0; x < w && int(seen.size()) < entries; ++x) {
          const QRgb c = img.pixel(x, y) | 0xFF000000u;
          // emplace reports true for a colour not seen before; the map has then grown by one, so
          // size - 1 is the new entry's place.
          if (seen.emplace(c, int(seen.size())).second)
            table[seen.size() - 1] = RgbQuad{std::uint8_t(qBlue(c)), std::uint8_t(qGreen(c)), std::uint8_t(qRed(c)), 0};
        }
    }
  }
  if (!bits) return true;
  const std::uint32_t stride = dibRowBytes(w, depth);
  // The 4-bit and 1-bit cases only set bits with |=, so the rows must start at zero; this also
  // clears the padding at the row ends.
  std::memset(bits, 0, size);
  std::unordered_map<QRgb, int> nearest;
  // Finds the table entry with the smallest squared distance and remembers it per colour, as the
  // search is costly. On a tie the lower index wins. With black and white, grey 127 has 3 * 127² =
  // 48387 against 3 * 128² = 49152, so it becomes black; grey 128 becomes white.
  auto indexOf = [&](QRgb c) {
    auto it = nearest.find(c);
    if (it != nearest.end()) return it->second;
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < entries; ++i) {
      const long dr = long(qRed(c)) - table[i].red, dg = long(qGreen(c)) - table[i].green,
                 db = long(qBlue(c)) - table[i].blue;
      const long dist = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || dist < bestDistance) {
        bestDistance = dist;
        best = i;
      }
    }
    nearest.emplace(c, best);
    return best;
  };
  for (int y = 0; y < h; ++y) {
    std::uint8_t *dst = bits + std::size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const QRgb c = img.pixel(x, y);
      switch (depth) {
        case 24:
          dst[3 * x] = std::uint8_t(qBlue(c));
          dst[3 * x + 1] = std::uint8_t(qGreen(c));
          dst[3 * x + 2] = std::uint8_t(qRed(c));
          break;
        case 8: dst[x] = std::uint8_t(indexOf(c)); break;
        // The reverse of the decoding: index 10 at x = 0 and 3 at x = 1 make 0xA3.
        case 4: dst[x >> 1] |= std::uint8_t(indexOf(c) << ((x & 1) ? 0 : 4)); break;
        case 1:
          if (indexOf(c)) dst[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
          break;
      }
    }
  }
  return true;
}

Bitmap *monochromeFromBitmap(const Bitmap *b, COLORREF background) {
  if (!validBitmap(b)) return nullptr;
  QImage mono = monoImage(b->image.width(), b->image.height());
  if (mono.isNull()) return nullptr;
  // qRgb sets the alpha byte to 0xFF, so the pixel's alpha is forced to the same before the two
  // are compared. The match is exact; a near shade stays 0.
  const QRgb bk = qRgb(int(red(background)), int(green(background)), int(blue(background)));
  for (int y = 0; y < mono.height(); ++y)
    for (int x = 0; x < mono.width(); ++x)
      if ((b->image.pixel(x, y) | 0xFF000000u) == bk) mono.setPixel(x, y, 1);
  return new Bitmap{std::move(mono)};
}

// Rows go out top first, unlike those of dibFromBitmap. out needs height * stride bytes; a width
// of 10 takes (10 + 31) / 32 * 4 = 4 bytes a row.
void monochromeBits(const Bitmap *b, std::uint8_t *out) {
  if (!validBitmap(b) || !out) return;
  const int w = b->image.width();
  const std::uint32_t stride = dibRowBytes(w, 1);
  QImage mono = b->image.format() == QImage::Format_Mono ? b->image : b->image.convertToFormat(QImage::Format_Mono);
  for (int y = 0; y < mono.height(); ++y) {
    std::uint8_t *row = out + std::size_t(y) * stride;
    std::memset(row, 0, stride);
    // Tests the colour shown, not the stored index: grey above 127 sets the bit.
    for (int x = 0; x < w; ++x)
      if (qGray(mono.pixel(x, y)) > 127) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  }
}

Palette *createPalette(const RgbQuad *colors, int count) {
  if (!colors || count <= 0) return nullptr;
  auto *p = new Palette;
  // The colours are copied, so the caller's array may go away afterwards.
  p->colors.assign(colors, colors + count);
  return p;
}
Palette *copyPalette(const Palette *p) { return p ? new Palette(*p) : nullptr; }
void deletePalette(Palette *p) { delete p; }
int paletteSize(const Palette *p) { return p ? int(p->colors.size()) : 0; }
// Answers how many entries were written, which may be fewer than max; dibFromBitmap relies on this
// to fill up the rest.
int paletteEntries(const Palette *p, RgbQuad *out, int max) {
  if (!p || !out) return 0;
  const int n = std::min<int>(max, int(p->colors.size()));
  for (int i = 0; i < n; ++i) out[i] = p->colors[i];
  return n;
}

}  // namespace pf

#include "platform/qt/qtbitmap.h"

namespace pf {
// A deep copy: later drawing into the bitmap does not reach the image handed out.
QImage bitmapImage(const Bitmap *b) { return validBitmap(b) ? b->image.copy() : QImage(); }
}  // namespace pf
