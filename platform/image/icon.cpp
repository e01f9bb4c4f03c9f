/*
 * Turns the bytes of an icon file into a colour picture and a mask, and draws or exports that
 * pair. iconFromBytes checks the directory, takes its first entry and passes the image to the PNG
 * or the bitmap reader; either returns a new Icon that the caller ends with destroyIcon.
 * Registered resources stay raw file bytes in one map and are parsed again at each load, so no two
 * loads share an Icon. Both readers keep to the rule that drawing relies on: a white mask pixel
 * keeps the background, a black one clears it for the colour.
 */
#include "platform/image/icon.h"

#include "platform/draw/dc_p.h"
#include "platform/draw/image.h"
#include "platform/image/bitmap_p.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pf {

struct Icon {
  QImage color;  // Format_RGB32
  QImage mask;   // Format_RGB32, white where the background stays
};

namespace {
std::uint16_t get16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
// Format_RGB32 expects its top byte to be 0xFF, so both constants carry it.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

Icon *iconFromPng(const std::uint8_t *data, std::size_t size) {
  QImage img;
  // The size reaches Qt as an int; a larger one is refused before the cast could turn it negative.
  if (size > 0x7FFFFFFF || !img.loadFromData(data, int(size), "PNG")) return nullptr;
  img = img.convertToFormat(QImage::Format_ARGB32);
  auto *icon = new Icon;
  icon->color = QImage(img.size(), QImage::Format_RGB32);
  icon->mask = QImage(img.size(), QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      // A mask knows no partial transparency: alpha 127 leaves the background, 128 is opaque.
      // Clear pixels get the colour black because exclusive-or with black changes nothing.
      const bool clear = qAlpha(c) < 128;
      icon->color.setPixel(x, y, clear ? kBlack : (c | 0xFF000000u));
      icon->mask.setPixel(x, y, clear ? kWhite : kBlack);
    }
  return icon;
}

// A device-independent image of twice its height: colour rows, then mask rows.
Icon *iconFromDib(const std::uint8_t *data, std::size_t size) {
  if (size < 40 || get32(data) != 40) return nullptr;
  const std::int32_t w = static_cast<std::int32_t>(get32(data + 4));
  const std::int32_t h2 = static_cast<std::int32_t>(get32(data + 8));
  const int depth = get16(data + 14);
  const std::uint32_t compression = get32(data + 16);
  std::uint32_t used = get32(data + 32);
  // The height covers both halves, so it must be even: 64 stands for an icon of 32 rows. The limit
  // of 1024 also keeps the 32-bit size products below from overflowing, the largest being 1024 x
  // 1024 x 4.
  if (compression != 0 || w <= 0 || w > 1024 || h2 <= 0 || h2 % 2 || h2 / 2 > 1024) return nullptr;
  if (!(dibDepthKnown(depth) || depth == 32)) return nullptr;
  const std::int32_t h = h2 / 2;
  // A count of 0 means the full table of the depth: 256 entries at 8 bits, none at 24.
  if (used == 0) used = static_cast<std::uint32_t>(dibColorNum(depth));
  if (used > 256) return nullptr;
  std::size_t pos = 40;
  if ((size - pos) / 4 < used) return nullptr;
  // Header and table are copied into one block because dibColors looks for the table right behind
  // the header, and because the header fields are changed below while the input is const.
  std::vector<std::uint8_t> header(40 + 4 * std::size_t(used));
  std::memcpy(header.data(), data, 40);
  std::memcpy(header.data() + 40, data + pos, 4 * std::size_t(used));
  pos += 4 * std::size_t(used);
  const std::uint32_t colorBytes = dibRowBytes(w, depth) * std::uint32_t(h);
  const std::uint32_t maskStride = dibRowBytes(w, 1);
  const std::uint32_t maskBytes = maskStride * std::uint32_t(h);
  // The order matters: only when the colour rows are known to fit can the second subtraction not
  // wrap.
  if (size - pos < colorBytes || size - pos - colorBytes < maskBytes) return nullptr;
  const std::uint8_t *colorBits = data + pos;
  const std::uint8_t *maskBits = colorBits + colorBytes;

  auto *icon = new Icon;
  icon->color = QImage(w, h, QImage::Format_RGB32);
  icon->mask = QImage(w, h, QImage::Format_RGB32);
  // At 32 bits the fourth byte of each pixel decides transparency; the mask rows must be present
  // but are not read.
  if (depth == 32) {
    for (int y = 0; y < h; ++y) {
      // Rows are stored bottom first: in an icon of 32 rows, picture row 0 is stored row 31.
      const std::uint8_t *row = colorBits + std::size_t(h - 1 - y) * std::size_t(w) * 4;
      for (int x = 0; x < w; ++x) {
        const std::uint8_t *p = row + 4 * x;
        const bool clear = p[3] < 128;
        icon->color.setPixel(x, y, clear ? kBlack : qRgb(p[2], p[1], p[0]));
        icon->mask.setPixel(x, y, clear ? kWhite : kBlack);
      }
    }
    return icon;
  }
  // The stored height still counts the mask rows; halved, it describes the colour rows alone.
  auto *info = reinterpret_cast<BitmapInfoHeader *>(header.data());
  info->height = h;
  info->clrUsed = used;
  QImage picture = imageFromDib(info, colorBits);
  if (picture.isNull()) {
    delete icon;
    return nullptr;
  }
  icon->color = picture;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t *row = maskBits + std::size_t(h - 1 - y) * maskStride;
    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
    for (int x = 0; x < w; ++x) icon->mask.setPixel(x, y, ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kWhite : kBlack);
  }
  return icon;
}

}  // namespace

namespace {
// Built at first use, so registering works even from another file's static initialisers.
std::map<std::string, std::vector<std::uint8_t>> &iconResources() {
  static std::map<std::string, std::vector<std::uint8_t>> r;
  return r;
}
std::string upper(const char *s) {
  std::string u(s ? s : "");
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
}  // namespace

// Registering a name again replaces its bytes; null or empty data removes it.
void registerIconResource(const char *name, const std::uint8_t *data, std::size_t size) {
  if (!name) return;
  if (data && size)
    iconResources()[upper(name)].assign(data, data + size);
  else
    iconResources().erase(upper(name));
}

Icon *loadIconResource(const char *name) {
  if (!name) return nullptr;
  auto it = iconResources().find(upper(name));
  return it == iconResources().end() ? nullptr : iconFromBytes(it->second.data(), it->second.size());
}

int systemIconSize() { return 32; }
int systemCursorSize() { return 32; }

Icon *iconFromBytes(const std::uint8_t *data, std::size_t size) {
  if (!data || size < 6 || get16(data) != 0 || get16(data + 2) != 1) return nullptr;
  const unsigned count = get16(data + 4);
  // The whole directory must be present although only its first entry is used: two entries need at
  // least 6 + 32 bytes.
  if (count == 0 || (size - 6) / 16 < count) return nullptr;
  const std::uint8_t *entry = data + 6;
  const std::uint32_t bytes = get32(entry + 8);
  const std::uint32_t offset = get32(entry + 12);
  // The offset is checked before it is subtracted, and 8 bytes is the least that the signature
  // comparison reads.
  if (offset > size || size - offset < bytes || bytes < 8) return nullptr;
  const std::uint8_t *image = data + offset;
  static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(image, png, 8) == 0) return iconFromPng(image, bytes);
  return iconFromDib(image, bytes);
}

void destroyIcon(Icon *icon) { delete icon; }

Icon *copyIcon(const Icon *icon) {
  if (!icon) return nullptr;
  // QImage shares pixels until one side writes, so the copy is cheap yet independent, and it needs
  // its own destroyIcon.
  return new Icon(*icon);
}

int iconWidth(const Icon *icon) { return icon ? icon->color.width() : 0; }
int iconHeight(const Icon *icon) { return icon ? icon->color.height() : 0; }

bool drawIcon(DC *dc, int x, int y, const Icon *icon) {
  if (!dc || !icon || icon->color.isNull()) return false;
  Bitmap mask{icon->mask};
  Bitmap color{icon->color};
  const int w = icon->color.width(), h = icon->color.height();
  // AND must come first: it blackens the icon's shape, into which XOR then lays the colour. If the
  // first transfer fails, the second is not tried.
  return bitBlt(dc, x, y, w, h, &mask, 0, 0, 0x008800C6u) && bitBlt(dc, x, y, w, h, &color, 0, 0, 0x00660046u);
}

// The outputs are written only on success, and the caller then owns both bitmaps.
bool iconBitmaps(const Icon *icon, Bitmap **color, Bitmap **mask) {
  if (!icon || icon->color.isNull() || !color || !mask) return false;
  const int w = icon->color.width(), h = icon->color.height();
  // The icon on white and on black; the mask is 1 where the first shows white
  // (AND) exclusive-or where the second does.
  QImage onBlack(w, h, QImage::Format_RGB32);
  QImage bits(w, h, QImage::Format_Mono);
  if (onBlack.isNull() || bits.isNull()) return false;
  bits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb m = icon->mask.pixel(x, y) & 0xFFFFFFu;
      const QRgb c = icon->color.pixel(x, y) & 0xFFFFFFu;
      // Masked white with colour black gives white here and black on black: they differ, so the
      // bit is 1. Opaque white gives white both times, so the bit is 0. Masked white with colour
      // white inverts, gives black and white, and is 1 again.
      const QRgb white = (0xFFFFFFu & m) ^ c;
      const QRgb black = c;
      onBlack.setPixel(x, y, black | 0xFF000000u);
      const bool a = white == 0xFFFFFFu;
      const bool b = black == 0xFFFFFFu;
      bits.setPixel(x, y, (a != b) ? 1 : 0);
    }
  *color = new Bitmap{std::move(onBlack)};
  *mask = new Bitmap{std::move(bits)};
  return true;
}

}  // namespace pf
