/*
 * Holds a picture as a header with its colour table, a palette, and pixels in up to three forms:
 * rows, a source bitmap at the data's size, and the bitmap at the current size. LoadImageA stores
 * rows and leaves the bitmap to makeBitmap on first use; SetImage makes the bitmap at once and
 * shares it as the source, keeping rows only for one-bit data. Resize prefers full-size data, so
 * losses do not add up over repeated scaling. Both setters build everything before calling clear,
 * so a failure leaves the previous picture in place.
 */
#include "wrapper/NxImage.h"

#include "wrapper/NxColor.h"
#include "wrapper/NxDrawableObject.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cstring>
#include <vector>

namespace {

// Shared by all images: while it is 1, Resize reports success and changes nothing. NxImageSetPrint
// returns the old value so that a caller can put it back.
char printFlag = 0;

// The fixed 256-colour cube: the palette of 24-bit images and the default
// table of 8-bit ones.
const pf::RgbQuad *colorCube() {
  // The index splits into 2 bits of blue, 3 of green and 3 of red, and RgbQuad stores blue first.
  // Entry 77 is blue 64 * 1 = 64, green 32 * 1 = 32, red 32 * 5 = 160. The last entry is 192, 224,
  // 224, so the cube holds no pure white.
  static pf::RgbQuad cube[256];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 256; ++i)
      cube[i] = pf::RgbQuad{std::uint8_t(64 * (i / 64)), std::uint8_t(32 * ((i / 8) % 8)), std::uint8_t(32 * (i % 8)), 0};
    made = true;
  }
  return cube;
}

// Default 16-colour table, as red, green, blue: the bright half holds every
// primary and secondary colour once (entry 12 is yellow).
constexpr std::uint8_t kDefault16[16][3] = {
    {0, 0, 0},     {0, 0, 127},   {127, 0, 0},   {127, 0, 127}, {0, 127, 0},   {0, 127, 127},
    {127, 127, 0}, {160, 160, 160}, {64, 64, 64}, {0, 0, 255},   {0, 255, 0},   {255, 0, 255},
    {255, 255, 0}, {0, 255, 255}, {255, 0, 0},   {255, 255, 255}};

// One block holds the 40-byte header and, right behind it, 4 bytes per table entry. Only the
// header is set here; the caller fills the table and releases the block with deleteImageInfo.
pf::BitmapInfoHeader *newHeader(unsigned entries) {
  auto *h = static_cast<pf::BitmapInfoHeader *>(NxNew(40 + 4 * entries));
  if (h) *h = pf::BitmapInfoHeader{};
  return h;
}

// A 24-bit image gets the cube even when its header carries a table. Other depths need a table,
// and without one the result is null.
HPALETTE paletteFor(const pf::BitmapInfoHeader *h) {
  const std::uint32_t entries = pf::dibTableSize(*h);
  if (h->bitCount != 24 && entries) return pf::createPalette(pf::dibColors(h), int(entries));
  if (h->bitCount == 24) return pf::createPalette(colorCube(), 256);
  return nullptr;
}

// Copies the table along with the header, so the entry count must come from the source header
// before the block is allocated.
pf::BitmapInfoHeader *copyHeader(const pf::BitmapInfoHeader *h) {
  const unsigned entries = pf::dibTableSize(*h);
  pf::BitmapInfoHeader *c = newHeader(entries);
  if (c) std::memcpy(c, h, 40 + 4 * entries);
  return c;
}

// The block is four bytes longer than size, and those bytes are zeroed, as in the other row
// buffers allocated here. The header's sizeImage does not count them.
unsigned char *copyPixels(const unsigned char *p, std::uint32_t size) {
  auto *c = static_cast<unsigned char *>(NxNew(size + 4));
  if (c) {
    std::memcpy(c, p, size);
    std::memset(c + size, 0, 4);
  }
  return c;
}

}  // namespace

char NxImageSetPrint(char flag) {
  const char old = printFlag;
  printFlag = flag;
  return old;
}

int color_num(int depth) { return pf::dibColorNum(depth); }

// The index has no upper check: it must be below the number of entries the table really holds.
COLORREF getBackColor(pf::BitmapInfoHeader *header, int index) {
  if (!header || index < 0) return 0;
  const pf::RgbQuad &q = pf::dibColors(header)[index];
  return pf::rgb(q.red, q.green, q.blue);
}

void deleteImageData(unsigned char *pixels) { NxDelete(pixels); }
void deleteImageInfo(pf::BitmapInfoHeader *header) { NxDelete(header); }

// The case numbers are NXDRAWMODETYPE values, so 6 (XOR) gives SrcInvert. Mode 3, the plain copy,
// has no case of its own and shares the default with unknown values.
std::uint32_t get_raster_operation(NXDRAWMODETYPE mode) {
  switch (mode) {
    case 0: return pf::rop::Blackness;
    case 1: return pf::rop::SrcAnd;
    case 2: return pf::rop::SrcErase;
    case 4: return 0x220326u;
    case 5: return 0xAA0029u;
    case 6: return pf::rop::SrcInvert;
    case 7: return pf::rop::SrcPaint;
    case 8: return 0x7700E6u;
    case 9: return 0x990066u;
    case 10: return pf::rop::DstInvert;
    case 11: return 0xDD0228u;
    case 12: return pf::rop::NotSrcCopy;
    case 13: return pf::rop::MergePaint;
    case 14: return pf::rop::NotSrcErase;
    case 15: return pf::rop::Whiteness;
    default: return pf::rop::SrcCopy;
  }
}

// On success the caller owns the header, and the rows if it asked for them, and releases them with
// deleteImageInfo and deleteImageData. On failure neither output is written, so callers start them
// at null.
char bitmap_from_image(HBITMAP bitmap, std::uint32_t, int depth, HPALETTE palette, pf::BitmapInfoHeader **header,
                       unsigned char **pixels) {
  if (!bitmap || !header) return 0;
  // Depth 0 means the bitmap's own depth, except that anything above 8 becomes 24: a 16-bit or
  // 32-bit bitmap is read as 24-bit rows.
  if (depth == 0) depth = pf::bitmapDepth(bitmap) > 8 ? 24 : pf::bitmapDepth(bitmap);
  const int table = color_num(depth);
  // When the depth has no table, room for 256 entries is reserved anyway.
  pf::BitmapInfoHeader *h = newHeader(unsigned(table ? table : 256));
  if (!h) return 0;
  // The first call passes no buffer and only completes the header; its sizeImage is needed to
  // allocate the rows that the second call fetches.
  if (!pf::dibFromBitmap(bitmap, depth, palette, h, nullptr)) {
    NxDelete(h);
    return 0;
  }
  if (pixels) {
    auto *p = static_cast<unsigned char *>(NxNew(h->sizeImage + 4));
    if (!p || !pf::dibFromBitmap(bitmap, depth, palette, h, p)) {
      NxDelete(p);
      NxDelete(h);
      return 0;
    }
    std::memset(p + h->sizeImage, 0, 4);
    *pixels = p;
  }
  *header = h;
  return 1;
}

char draw_bitmap(HDC dest, HBITMAP bitmap, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                 std::uint32_t rop, char flag, HPALETTE) {
  if (!dest || !bitmap) return 0;
  // Flag 1 copies pixel for pixel at the source size and ignores width and height; other values
  // stretch into the given rectangle.
  if (flag == 1) return pf::bitBlt(dest, x, y, sw, sh, bitmap, sx, sy, rop) ? 1 : 0;
  return pf::stretchBlt(dest, x, y, width, height, bitmap, sx, sy, sw, sh, rop) ? 1 : 0;
}

char print_bitmap(HDC dest, HBITMAP bitmap, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  std::uint32_t rop, char flag, HPALETTE palette) {
  if (!dest || !bitmap) return 0;
  pf::BitmapInfoHeader *h = nullptr;
  unsigned char *p = nullptr;
  // The bitmap is turned into rows first because stretchDIBits takes a header and pixels, not a
  // bitmap handle.
  if (!bitmap_from_image(bitmap, 0, 0, palette, &h, &p)) return 0;
  // As in draw_bitmap, flag 1 means no scaling: a 40 by 20 source part covers 40 by 20 device
  // units whatever width and height say.
  if (flag == 1) {
    width = sw;
    height = sh;
  }
  const bool ok = pf::stretchDIBits(dest, x, y, width, height, sx, sy, sw, sh, h, p, rop);
  deleteImageData(p);
  deleteImageInfo(h);
  return ok ? 1 : 0;
}

// ---- NxImage -----------------------------------------------------------------

NxImage::NxImage() = default;

NxImage::~NxImage() { clear(); }

// Releases all five resources and then resets the record, so no stale handle is left and a second
// call finds only empty fields. The source and the bitmap are released separately even when one
// was shared from the other.
void NxImage::clear() {
  pf::deleteBitmap(d_.source);
  pf::deleteBitmap(d_.bitmap);
  pf::deletePalette(d_.palette);
  deleteImageInfo(d_.header);
  deleteImageData(d_.pixels);
  d_ = Record{};
}

NxImage::NxImage(const NxImage &other) : NxObject(other) {
  // Copying an image that lacks a palette, a header or pixel data gives an empty image, without an
  // error report.
  if (!other.d_.palette || !other.d_.header || (!other.d_.pixels && !other.d_.source)) return;
  Record r;
  r.palette = pf::copyPalette(other.d_.palette);
  r.header = copyHeader(other.d_.header);
  bool made;
  if (other.d_.source) {
    // The picture at the data's size is shared, not read back into rows.
    r.source = pf::shareBitmap(other.d_.source);
    r.bitmap = r.source ? pf::stretchBitmap(r.source, int(other.d_.width), int(other.d_.height)) : nullptr;
    made = r.source && r.bitmap;
  } else {
    // Scales from the full-size rows to the other image's current size, so a copy of a resized
    // picture starts from the original data, not from the reduced bitmap.
    r.bitmap = pf::stretchDIBitmap(other.d_.header, other.d_.pixels, int(other.d_.width), int(other.d_.height));
    r.pixels = r.header ? copyPixels(other.d_.pixels, other.d_.header->sizeImage) : nullptr;
    made = r.bitmap && r.pixels;
  }
  // Everything is collected in a local record until it is complete. On failure the parts are
  // released and the new object stays empty; a constructor has no result to return, so the error
  // report is the only signal.
  if (!r.palette || !r.header || !made) {
    pf::deletePalette(r.palette);
    pf::deleteBitmap(r.source);
    pf::deleteBitmap(r.bitmap);
    deleteImageInfo(r.header);
    deleteImageData(r.pixels);
    NxReportError(3, NXERRORLEVEL_3, this, "NxImage::NxImage");
    return;
  }
  r.width = other.d_.width;
  r.height = other.d_.height;
  r.dataWidth = other.d_.dataWidth;
  r.dataHeight = other.d_.dataHeight;
  r.depth = other.d_.depth;
  d_ = r;
}

NxObject *NxImage::Copy() { return new NxImage(*this); }

char NxImage::LoadImageA(NxPath *path) {
  static const char kName[] = "NxImage::LoadImage";
  if (!path) {
    NxReportError(1, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  NxFile file(path);
  if (!file.Open(NXOPEN_READ)) {
    // 11001 means the file exists but could not be opened, 11002 that it is not there.
    NxReportError(file.IsExist() ? 11001 : 11002, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  const std::uint32_t length = file.FileLength();
  std::vector<std::uint8_t> bytes(length);
  const std::uint32_t got = length ? file.Read(bytes.data(), length) : 0;
  file.Close();
  // Cuts the buffer to what was read, so the parser judges a short read by its real length.
  bytes.resize(got);

  pf::BmpLayout layout;
  if (pf::parseBmp(bytes.data(), bytes.size(), &layout) != pf::BmpStatus::Ok) {
    NxReportError(11003, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  pf::BitmapInfoHeader *header = newHeader(layout.tableEntries);
  if (!header) {
    NxReportError(11003, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  *header = layout.header;
  // The table goes directly behind the header, in the room that newHeader reserved for
  // layout.tableEntries.
  pf::readBmpTable(bytes.data(), layout, pf::dibColors(header));
  unsigned char *pixels = copyPixels(bytes.data() + layout.pixelOffset, layout.pixelBytes);
  if (!pixels) {
    deleteImageInfo(header);
    NxReportError(3, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  HPALETTE palette = paletteFor(header);
  // The old picture is dropped only here, after the last step that can return an error. From here
  // on the image owns header, pixels and palette, and the bitmap stays null until makeBitmap is
  // called.
  clear();
  d_.header = header;
  d_.pixels = pixels;
  d_.palette = palette;
  d_.width = d_.dataWidth = unsigned(header->width);
  d_.height = d_.dataHeight = unsigned(header->height);
  d_.depth = header->bitCount;
  return 1;
}

char NxImage::SaveImage(NxPath *path) {
  if (!path) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxImage::LoadImage");
    return 0;
  }
  // A loaded picture has its device bitmap made first; and nothing is
  // created before there is something to write, so that a failed save never
  // replaces an existing file with an empty one.
  if (!d_.bitmap) makeBitmap();
  if (!d_.bitmap) return 0;
  pf::BitmapInfoHeader *h = nullptr;
  unsigned char *p = nullptr;
  // Reads back the bitmap, not the stored data, so the file gets the current size after a Resize.
  // Depth 0 limits it to 24 bits.
  if (!bitmap_from_image(d_.bitmap, 0, 0, nullptr, &h, &p)) return 0;
  std::vector<std::uint8_t> bytes;
  pf::encodeBmp(h, p, &bytes);
  deleteImageData(p);
  deleteImageInfo(h);
  NxFile file(path);
  if (!file.Open(NXOPEN_CREATE)) return 0;
  // A short write or a failed close both count as a failed save.
  const bool written = file.Write(bytes.data(), std::uint32_t(bytes.size())) == bytes.size();
  const bool closed = file.Close();
  return written && closed ? 1 : 0;
}

// The pixels and colours remain the caller's: the rows are turned into a bitmap or copied, and the
// colours are read into the table. When given, colors must have one pointer for each table entry
// of the depth.
char NxImage::SetImage(unsigned width, unsigned height, unsigned depth, NxColor **colors, unsigned char *pixels) {
  static const char kName[] = "NxImage::SetImage";
  if (!pixels) {
    NxReportError(1, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  const int entries = color_num(int(depth));
  pf::BitmapInfoHeader *h = newHeader(unsigned(entries));
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP source = nullptr;
  unsigned char *copy = nullptr;
  if (h) {
    h->width = std::int32_t(width);
    h->height = std::int32_t(height);
    h->bitCount = std::uint16_t(depth);
    h->sizeImage = pf::dibImageSize(h->width, h->height, int(depth));
    h->clrUsed = h->clrImportant = std::uint32_t(entries);
    pf::RgbQuad *table = pf::dibColors(h);
    for (int i = 0; i < entries; ++i) {
      if (colors) {
        unsigned short r = 0, g = 0, b = 0;
        // A null entry in the array gives black.
        if (colors[i]) colors[i]->GetRGB(&r, &g, &b);
        table[i] = pf::RgbQuad{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0};
      } else if (depth == 1) {
        table[i] = i ? pf::RgbQuad{255, 255, 255, 0} : pf::RgbQuad{0, 0, 0, 0};
      } else if (depth == 4) {
        // The default table is stored red first and RgbQuad blue first, hence the reversed
        // indices.
        table[i] = pf::RgbQuad{kDefault16[i][2], kDefault16[i][1], kDefault16[i][0], 0};
      } else {
        table[i] = colorCube()[i];
      }
    }
    // An unknown depth leaves the palette null, which skips the bitmap and leads to the common
    // failure exit below.
    if (pf::dibDepthKnown(int(depth))) palette = paletteFor(h);
    if (palette && h->sizeImage) bitmap = pf::createDIBitmap(h, pixels);
    // The rows are kept as the bitmap made of them: copying them too would
    // cost about as much again as making it. One-bit rows are kept as they
    // are: they are small, and a cursor's planes take them bit for bit
    // (two table entries of one colour could not be told apart again).
    if (bitmap && depth == 1)
      copy = copyPixels(pixels, h->sizeImage);
    else if (bitmap)
      source = pf::shareBitmap(bitmap);
  }
  // One exit for every failure: whatever was made is released, and the image's own record has not
  // been touched yet.
  if (!h || !palette || !bitmap || (!source && !copy)) {
    deleteImageInfo(h);
    pf::deletePalette(palette);
    pf::deleteBitmap(bitmap);
    pf::deleteBitmap(source);
    deleteImageData(copy);
    NxReportError(3, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  clear();
  d_.bitmap = bitmap;
  d_.source = source;
  d_.pixels = copy;
  d_.palette = palette;
  d_.header = h;
  d_.width = d_.dataWidth = width;
  d_.height = d_.dataHeight = height;
  d_.depth = depth;
  return 1;
}

// The caller owns what it receives: the colour array with its NxColor objects, and the pixels,
// which go back through DeleteData. Both are converted from the bitmap, so they are separate from
// the image's data.
char NxImage::GetImage(unsigned *width, unsigned *height, unsigned *depth, NxColor ***colors, unsigned char **pixels) {
  static const char kName[] = "NxImage::GetImage";
  if (!d_.pixels && !d_.source) {
    NxReportError(11004, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  if (!width || !height || !depth) {
    NxReportError(2, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  if (!d_.bitmap && !makeBitmap()) {
    NxReportError(3, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  *width = d_.width;
  *height = d_.height;
  *depth = d_.depth;
  if (colors) {
    *colors = nullptr;
    const int entries = color_num(int(d_.depth));
    pf::BitmapInfoHeader *h = nullptr;
    // Null for the pixels asks for the header and table only. If the conversion fails, *colors
    // stays null while the call still returns 1, so callers must test the pointer.
    if (entries && bitmap_from_image(d_.bitmap, 0, int(d_.depth), d_.palette, &h, nullptr)) {
      NxColor **array = new NxColor *[entries];
      const pf::RgbQuad *table = pf::dibColors(h);
      for (int i = 0; i < entries; ++i) array[i] = new NxColor(table[i].red, table[i].green, table[i].blue);
      deleteImageInfo(h);
      *colors = array;
    }
  }
  if (pixels) {
    *pixels = nullptr;
    pf::BitmapInfoHeader *h = nullptr;
    if (bitmap_from_image(d_.bitmap, 0, 0, d_.palette, &h, pixels)) deleteImageInfo(h);
  }
  return 1;
}

void NxImage::DeleteData(unsigned char *pixels) { deleteImageData(pixels); }

char NxImage::Resize(unsigned width, unsigned height) {
  static const char kName[] = "NxImage::Resize";
  if (!d_.pixels && !d_.bitmap && !d_.source) return 0;
  // Printing leaves the picture at its present size; the caller still sees success.
  if (printFlag == 1) return 1;
  if (width == 0 || height == 0) {
    NxReportError(4, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  if (width == d_.width && height == d_.height) return 1;
  // A bitmap still at the data's own size is that data's picture: stretching
  // it gives the same pixels without converting the data again.
  const bool whole = d_.bitmap && d_.width == d_.dataWidth && d_.height == d_.dataHeight;
  // Picks the best starting point. With data of 100 by 50 now shown at 50 by 25, a resize to 200
  // by 100 stretches the source or the rows, not the reduced bitmap. The bitmap is used only while
  // it still has the data's size, or when nothing else is left.
  HBITMAP bitmap = whole      ? pf::stretchBitmap(d_.bitmap, int(width), int(height))
                   : d_.source ? pf::stretchBitmap(d_.source, int(width), int(height))
                   : (d_.header && d_.pixels) ? pf::stretchDIBitmap(d_.header, d_.pixels, int(width), int(height))
                                              : pf::stretchBitmap(d_.bitmap, int(width), int(height));
  // Nothing has changed yet at this point, so a failed stretch keeps both the old bitmap and the
  // old size.
  if (!bitmap) {
    NxReportError(3, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  // The handle stays: a canvas's device goes on drawing into it.
  if (d_.bitmap) {
    // After the swap the local handle stands for the old picture, which is why it is the one
    // deleted.
    pf::swapBitmaps(d_.bitmap, bitmap);
    pf::deleteBitmap(bitmap);
  } else {
    d_.bitmap = bitmap;
  }
  d_.width = width;
  d_.height = height;
  return 1;
}

// Unlike GetImage, this gives the data's own size whatever Resize has done, and hands out the
// image's own rows. The caller must not free those, and they are gone once the image is cleared;
// the colour array does belong to the caller.
char NxImage::getImagePrint(unsigned *width, unsigned *height, unsigned *depth, NxColor ***colors,
                            unsigned char **pixels) {
  if (!d_.header || !width || !height || !depth || !dataPixels()) return 0;
  *width = d_.dataWidth;
  *height = d_.dataHeight;
  *depth = d_.depth;
  const int entries = color_num(int(d_.depth));
  if (colors) {
    *colors = nullptr;
    if (entries) {
      NxColor **array = new NxColor *[entries];
      const pf::RgbQuad *table = pf::dibColors(d_.header);
      // The stored table may be shorter than the depth allows: an 8-bit image with 16 stored
      // colours gives those 16 and then 240 black ones, so the array always has the full length.
      const int stored = int(pf::dibTableSize(*d_.header));
      for (int i = 0; i < entries; ++i)
        array[i] = i < stored ? new NxColor(table[i].red, table[i].green, table[i].blue) : new NxColor(0, 0, 0);
      *colors = array;
    }
  }
  if (pixels) *pixels = d_.pixels;
  return 1;
}

// Reads the rows back from the source at the first request and keeps them in the record, so later
// calls return the same pointer and clear releases it. A failed read leaves the field null, and
// the next call tries again.
unsigned char *NxImage::dataPixels() {
  if (d_.pixels || !d_.source || !d_.header) return d_.pixels;
  // The header is the image's own; the read-back's only gives the size.
  pf::BitmapInfoHeader *scratch = newHeader(unsigned(color_num(int(d_.depth))));
  if (!scratch) return nullptr;
  unsigned char *rows = nullptr;
  // Two passes again: the size first, then the rows into a buffer of that size.
  if (pf::dibFromBitmap(d_.source, int(d_.depth), d_.palette, scratch, nullptr)) {
    rows = static_cast<unsigned char *>(NxNew(scratch->sizeImage + 4));
    if (rows && pf::dibFromBitmap(d_.source, int(d_.depth), d_.palette, scratch, rows)) {
      std::memset(rows + scratch->sizeImage, 0, 4);
    } else {
      deleteImageData(rows);
      rows = nullptr;
    }
  }
  deleteImageInfo(scratch);
  d_.pixels = rows;
  return rows;
}

// Makes the bitmap at the current size once; later calls return at the first test. The source is
// preferred to the rows.
char NxImage::makeBitmap() {
  if (d_.bitmap) return 1;
  if (d_.source) {
    // At the data's size the source can be shared; at another size a stretched bitmap is made from
    // it.
    d_.bitmap = (d_.width == d_.dataWidth && d_.height == d_.dataHeight)
                    ? pf::shareBitmap(d_.source)
                    : pf::stretchBitmap(d_.source, int(d_.width), int(d_.height));
    return d_.bitmap ? 1 : 0;
  }
  if (!d_.header || !d_.pixels) return 0;
  d_.bitmap = (d_.width == d_.dataWidth && d_.height == d_.dataHeight)
                  ? pf::createDIBitmap(d_.header, d_.pixels)
                  : pf::stretchDIBitmap(d_.header, d_.pixels, int(d_.width), int(d_.height));
  return d_.bitmap ? 1 : 0;
}

char NxImage::blit(NxDrawableObject *drawable, int x, int y, unsigned width, unsigned height, int sx, int sy,
                   char whole) {
  static const char kName[] = "NxImage::Draw";
  // A loaded image gets its bitmap here, at the first drawing.
  if (!drawable || (!d_.bitmap && !makeBitmap())) {
    NxReportError(1, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  NxGraphicContext *gc = drawable->GetGraphicContext();
  HDC dc = gc ? gc->GetGCHandle() : nullptr;
  if (!dc) {
    NxReportError(1, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  // Positions are relative to the drawable's inset region when it has one: x = 5 with an inset
  // starting at 10 draws at 15.
  if (NxRectangle *inner = drawable->GetInsetRegion()) {
    x += inner->X();
    y += inner->Y();
  }
  const std::uint32_t rop = get_raster_operation(gc->GetDrawMode());
  COLORREF text = 0, back = 0;
  const bool mono = d_.depth == 1 && d_.header;
  // A one-bit bitmap drawn on a colour device takes the text colour for 0 bits and the background
  // colour for 1 bits, so table entries 0 and 1 are set as those colours for the time of the call.
  if (mono) {
    text = dc->textColor();
    back = dc->bkColor();
    dc->setBkColor(getBackColor(d_.header, 1));
    dc->setTextColor(getBackColor(d_.header, 0));
  }
  char ok;
  if (whole) {
    ok = draw_bitmap(dc, d_.bitmap, x, y, int(d_.width), int(d_.height), 0, 0, int(d_.width), int(d_.height), rop, 1,
                     d_.palette);
  } else {
    // The part is cut to what lies inside the image.
    const long long room_w = (long long)d_.width - sx;
    const long long room_h = (long long)d_.height - sy;
    // With an image 100 wide and sx = 80, a request for 50 is cut to 20. With sx = 120 the room is
    // negative, the width becomes 0, and the call succeeds without drawing. The signed 64-bit type
    // keeps the unsigned sizes from wrapping in that subtraction.
    const long long w = std::min<long long>(width, room_w > 0 ? room_w : 0);
    const long long h = std::min<long long>(height, room_h > 0 ? room_h : 0);
    ok = (w <= 0 || h <= 0) ? 1
                            : draw_bitmap(dc, d_.bitmap, x, y, int(w), int(h), sx, sy, int(w), int(h), rop, 0, d_.palette);
  }
  // The context's device is shared, so later text and one-bit drawing must find the colours as
  // they were.
  if (mono) {
    dc->setBkColor(back);
    dc->setTextColor(text);
  }
  return ok;
}

char NxImage::draw(NxDrawableObject *drawable, int x, int y, unsigned width, unsigned height, int sx, int sy) {
  return blit(drawable, x, y, width, height, sx, sy, 0);
}

// The zeros are placeholders: with whole set, blit ignores them and takes the image's current
// size.
char NxImage::draw(NxDrawableObject *drawable, int x, int y) { return blit(drawable, x, y, 0, 0, 0, 0, 1); }
