/*
 * Turns BMP and icon bytes into bitmaps and edits strips of square cells. BMP data from memory, a
 * resource or a file passes through readDib, which checks the sizes and builds a fresh header
 * before a pixel is drawn. The icon reader that takes a width repacks the icon's two images as BMP
 * data, so that they go the same way. Strip edits leave their input as it is: CopyBitmap makes a
 * strip of the new width, blit moves the cells that change place, and a failed step deletes the
 * new strip and answers null.
 */
#include "desktop/BitmapUtilities.h"

#include "desktop/DesktopSettings.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/draw/image.h"
#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// With 14 bytes of file header and 40 of info header, the colour table begins at byte 54.
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
// Icon and BMP files of the toolbox are small; a larger one is not read.
constexpr std::size_t kFileLimit = 16u << 20;
// Shows where an icon is transparent or a picture is smaller than its cell. The mask table in
// CreateBitmapFromICOFile repeats the same colour as bytes, so the two must change together.
constexpr COLORREF kLightGrey = pf::rgb(192, 192, 192);

// Built from single bytes, so neither the alignment of p nor the byte order of the machine
// matters.
std::uint32_t le32(const std::uint8_t *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put32(std::uint8_t *p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// On failure *out keeps what it held.
bool readFile(const std::string &file, std::vector<std::uint8_t> *out) {
  std::string bytes;
  if (!pf::readWholeFile(file, &bytes, kFileLimit)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// The header and table copied out of BMP data, and where its rows begin;
// false when the data is too short for what its header says.
struct Dib {
  std::vector<std::uint8_t> head;  // info header and table, aligned for the header type
  // Points into the caller's data, which must therefore outlive the Dib; only the header and the
  // table are copied.
  const std::uint8_t *bits = nullptr;
  // Valid only after readDib has filled head.
  const pf::BitmapInfoHeader *info() const { return reinterpret_cast<const pf::BitmapInfoHeader *>(head.data()); }
};

// Writes to *out only after the last check, so a refused picture leaves it unchanged.
bool readDib(const std::uint8_t *data, std::size_t size, Dib *out) {
  if (!data || size < kFileHeader + kInfoHeader) return false;
  pf::BitmapInfoHeader h;
  // Copied rather than cast, since offset 14 is not aligned for the header's 32-bit fields.
  std::memcpy(&h, data + kFileHeader, kInfoHeader);
  // A height of INT32_MIN has no positive row count.
  if (h.size < kInfoHeader || h.width <= 0 || h.height == 0 || h.height == INT32_MIN || h.compression != 0) return false;
  const int depth = h.bitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return false;
  // The rows follow a full table of 2^bits entries, whatever the header's count.
  const std::size_t entries = depth <= 8 ? std::size_t(1) << depth : 0;
  // A negative height means rows stored from the top down. Only the count loses the sign; h keeps
  // it, so the drawing still sees the row order.
  const std::int32_t rows = h.height < 0 ? -h.height : h.height;
  const std::uint32_t image = pf::dibImageSize(h.width, rows, depth);
  const std::size_t table = kFileHeader + kInfoHeader;
  const std::size_t pixels = table + entries * 4;
  // For 10 x 10 pixels at 8 bits, rows padded to 12 bytes make 120 bytes, the table takes 1024 and
  // the rows begin at 54 + 1024 = 1078, so at least 1198 bytes are needed. An image size of 0 is
  // refused too.
  if (!image || pixels + image > size) return false;
  h.size = kInfoHeader;
  h.sizeImage = image;
  h.clrUsed = static_cast<std::uint32_t>(entries);
  out->head.assign(kInfoHeader + entries * 4 + 8, 0);
  std::memcpy(out->head.data(), &h, kInfoHeader);
  std::memcpy(out->head.data() + kInfoHeader, data + table, entries * 4);
  out->bits = data + pixels;
  return true;
}

// Whole cells only: a strip of 64 x 16 has 4, and so has one of 70 x 16.
int cellsOf(HBITMAP strip) {
  const int h = pf::bitmapHeight(strip);
  return h > 0 ? pf::bitmapWidth(strip) / h : 0;
}

// Copies width x height from (sx, sy) of src to (x, y) of dest.
bool blit(HBITMAP dest, int x, int y, int width, int height, HBITMAP src, int sx, int sy) {
  // An empty area counts as done. AddBitmap at the end of a strip and RemoveBitmap of the last
  // cell both come here with a width of 0.
  if (width <= 0 || height <= 0) return true;
  pf::DC *dc = pf::createBitmapDC(dest);
  if (!dc) return false;
  const bool ok = pf::bitBlt(dc, x, y, width, height, src, sx, sy, pf::rop::SrcCopy);
  pf::deleteDC(dc);
  return ok;
}

// BMP data in memory for one of the icon's two images.
std::vector<std::uint8_t> bmpData(const pf::BitmapInfoHeader &info, const std::uint8_t *table, std::size_t tableBytes,
                                  const std::uint8_t *rows, std::size_t rowBytes) {
  std::vector<std::uint8_t> out(kFileHeader + kInfoHeader + tableBytes + rowBytes);
  out[0] = 'B';
  out[1] = 'M';
  put32(&out[2], static_cast<std::uint32_t>(out.size()));
  // The offset of the rows, as the format asks for it; readDib works the position out again from
  // the depth.
  put32(&out[10], static_cast<std::uint32_t>(kFileHeader + kInfoHeader + tableBytes));
  std::memcpy(&out[kFileHeader], &info, kInfoHeader);
  if (tableBytes) std::memcpy(&out[kFileHeader + kInfoHeader], table, tableBytes);
  std::memcpy(&out[kFileHeader + kInfoHeader + tableBytes], rows, rowBytes);
  return out;
}

ZoEnvironment *environment() { return GetCommon() ? GetCommon()->GetEnv() : nullptr; }

}  // namespace

// Both pictures are parsed before a bitmap exists, so bad input leaves nothing to free. The result
// has the picture's size, and a mask of another size is stretched to it.
HBITMAP CreateBitmapFromBMPData(const std::uint8_t *data, std::size_t size, const std::uint8_t *mask,
                                std::size_t maskSize) {
  Dib picture;
  if (!readDib(data, size, &picture)) return nullptr;
  const int width = picture.info()->width;
  const int height = picture.info()->height < 0 ? -picture.info()->height : picture.info()->height;
  Dib under;
  if (mask && !readDib(mask, maskSize, &under)) return nullptr;
  HBITMAP result = pf::createBitmap(width, height, pf::screenDepth());
  if (!result) return nullptr;
  pf::DC *dc = pf::createBitmapDC(result);
  if (!dc) {
    pf::deleteBitmap(result);
    return nullptr;
  }
  bool ok = true;
  if (mask) {
    const int mh = under.info()->height < 0 ? -under.info()->height : under.info()->height;
    // The mask must be down first, since the picture is combined with what is already there. If
    // the mask fails, the picture is not drawn.
    ok = pf::stretchDIBits(dc, 0, 0, width, height, 0, 0, under.info()->width, mh, under.info(), under.bits,
                           pf::rop::SrcCopy) &&
         pf::stretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, picture.info(), picture.bits,
                           pf::rop::SrcInvert);
  } else {
    ok = pf::stretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, picture.info(), picture.bits,
                           pf::rop::SrcCopy);
  }
  // The drawing context goes before the bitmap it draws on can be deleted.
  pf::deleteDC(dc);
  if (!ok) {
    pf::deleteBitmap(result);
    return nullptr;
  }
  return result;
}

HBITMAP CreateBitmapFromResource(const std::string &libraryFile, int number) {
  // The handle only proves that the library loads; libraryResource finds the bitmap by file name.
  // The bytes land in data, so the library can be freed before they are parsed.
  void *library = pf::loadLibrary(libraryFile);
  if (!library) return nullptr;
  std::vector<std::uint8_t> data;
  const bool found = pf::libraryResource(libraryFile, "bitmap", number, &data);
  pf::freeLibrary(library);
  return found ? CreateBitmapFromBMPData(data.data(), data.size()) : nullptr;
}

HBITMAP CreateBitmapFromBMPFile(const std::string &file) {
  std::vector<std::uint8_t> data;
  if (!readFile(file, &data)) return nullptr;
  return CreateBitmapFromBMPData(data.data(), data.size());
}

// Walks the icon directory, a 6-byte header and then 16 bytes for each entry, to the first entry
// of the width, and treats its image as a square of that width. The picture and its one-bit mask
// are wrapped as two BMPs for CreateBitmapFromBMPData.
HBITMAP CreateBitmapFromICOFile(const std::string &file, int width) {
  std::vector<std::uint8_t> data;
  if (!readFile(file, &data) || data.size() < 6) return nullptr;
  // The first word is reserved as 0; type 1 marks an icon, where 2 would be a cursor.
  if (le16(&data[0]) != 0 || le16(&data[2]) != 1) return nullptr;
  const std::size_t count = le16(&data[4]);
  if (count == 0 || data.size() < 6 + count * 16) return nullptr;
  const std::uint8_t *entry = nullptr;
  // The width is a single byte, so only widths from 1 to 255 can be found; the format writes 256
  // as 0, which the next check refuses.
  for (std::size_t i = 0; i < count && !entry; ++i)
    if (data[6 + i * 16] == width) entry = &data[6 + i * 16];
  if (!entry || width <= 0) return nullptr;
  int bits;
  // The entry's colour count. The format uses 0 for 256 colours or more, and such an entry ends in
  // null here.
  switch (entry[2]) {
    case 2: bits = 1; break;
    case 8: bits = 3; break;
    case 16: bits = 4; break;
    default: return nullptr;
  }
  const std::size_t colors = entry[2];
  const std::size_t offset = le32(entry + 12);
  // Subtracting after the first test keeps a huge offset from wrapping round in a sum.
  if (offset > data.size() || data.size() - offset < kInfoHeader) return nullptr;
  pf::BitmapInfoHeader info;
  std::memcpy(&info, &data[offset], kInfoHeader);
  if (info.size != kInfoHeader) return nullptr;
  info.width = width;
  // An icon's own header counts the rows of picture and mask together, twice the real height. Here
  // it has to describe the picture alone.
  info.height = width;
  info.bitCount = static_cast<std::uint16_t>(bits);
  info.compression = 0;
  info.xPelsPerMeter = info.yPelsPerMeter = 0;
  info.clrUsed = info.clrImportant = static_cast<std::uint32_t>(colors);
  // Rows are filled to four bytes: the sizes are those of the padded rows,
  // and all of them must lie in the file.
  const std::uint32_t xorBytes = pf::dibImageSize(width, width, bits);
  const std::uint32_t andBytes = pf::dibImageSize(width, width, 1);
  const std::size_t tableAt = offset + kInfoHeader;
  // With 16 colours the table takes 64 bytes, so the picture begins 104 bytes after offset. At
  // width 32 and 4 bits it fills 512 bytes, and the mask behind it 128.
  const std::size_t xorAt = tableAt + colors * 4;
  if (!xorBytes || !andBytes || xorAt + xorBytes + andBytes > data.size()) return nullptr;
  info.sizeImage = xorBytes;
  const std::vector<std::uint8_t> picture = bmpData(info, &data[tableAt], colors * 4, &data[xorAt], xorBytes);
  pf::BitmapInfoHeader maskInfo = info;
  maskInfo.planes = 1;
  maskInfo.bitCount = 1;
  maskInfo.sizeImage = andBytes;
  maskInfo.clrUsed = maskInfo.clrImportant = 0;
  // Mask bit 0 becomes black and bit 1 light grey. By exclusive or, black leaves the picture's
  // colour as it is, while grey over a black picture pixel stays 192, the transparent part.
  const std::uint8_t table[8] = {0, 0, 0, 0, 192, 192, 192, 0};
  const std::vector<std::uint8_t> mask = bmpData(maskInfo, table, sizeof table, &data[xorAt + xorBytes], andBytes);
  return CreateBitmapFromBMPData(picture.data(), picture.size(), mask.data(), mask.size());
}

// The grey goes down first so that it shows through where the icon draws nothing. The icon stays
// the caller's.
HBITMAP GetBitmapFromIcon(HDC, HICON icon) {
  if (!icon) return nullptr;
  const int size = pf::systemIconSize();
  HBITMAP b = pf::createBitmap(size, size, pf::screenDepth());
  if (!b) return nullptr;
  pf::fillBitmap(b, kLightGrey);
  pf::DC *dc = pf::createBitmapDC(b);
  if (!dc) {
    pf::deleteBitmap(b);
    return nullptr;
  }
  pf::drawIcon(dc, 0, 0, icon);
  pf::deleteDC(dc);
  return b;
}

HBITMAP CreateBitmapFromICOFile(const std::string &file) {
  std::vector<std::uint8_t> data;
  if (!readFile(file, &data)) return nullptr;
  HICON icon = pf::iconFromBytes(data.data(), data.size());
  if (!icon) return nullptr;
  HBITMAP b = GetBitmapFromIcon(nullptr, icon);
  // The bitmap holds the drawn pixels by now, so the icon is no longer needed.
  pf::destroyIcon(icon);
  return b;
}

// Zero or negative cells keep the width. For a strip of 64 x 16, cells 5 gives 80 wide with the
// last 16 columns left for the caller to fill, and cells 3 gives 48, cutting the last cell off.
HBITMAP CopyBitmap(HBITMAP bitmap, int cells) {
  if (!bitmap) return nullptr;
  const int h = pf::bitmapHeight(bitmap);
  const int w = cells > 0 ? cells * h : pf::bitmapWidth(bitmap);
  if (h <= 0 || w <= 0) return nullptr;
  HBITMAP copy = pf::createBitmap(w, h, pf::bitmapDepth(bitmap));
  if (!copy) return nullptr;
  if (!blit(copy, 0, 0, std::min(w, pf::bitmapWidth(bitmap)), h, bitmap, 0, 0)) {
    pf::deleteBitmap(copy);
    return nullptr;
  }
  return copy;
}

HBITMAP ResizeBitmap(HBITMAP bitmap, int width, int height) {
  if (!bitmap || width <= 0 || height <= 0) return nullptr;
  return pf::stretchBitmap(bitmap, width, height);
}

// The picture is clipped to the cell, not scaled. A smaller one leaves the old cell's pixels
// showing around it. An index outside 1 to the cell count gives null.
HBITMAP ChangeBitmap(HBITMAP picture, HBITMAP strip, int index) {
  if (!picture || !strip) return nullptr;
  const int h = pf::bitmapHeight(strip);
  const int cells = cellsOf(strip);
  if (h <= 0 || index < 1 || index > cells) return nullptr;
  HBITMAP copy = CopyBitmap(strip, cells);
  if (!copy) return nullptr;
  if (!blit(copy, (index - 1) * h, 0, std::min(h, pf::bitmapWidth(picture)), std::min(h, pf::bitmapHeight(picture)),
            picture, 0, 0)) {
    pf::deleteBitmap(copy);
    return nullptr;
  }
  return copy;
}

HBITMAP AddBitmap(HBITMAP picture, HBITMAP strip, int index) {
  if (!picture) return nullptr;
  if (!strip) return CopyBitmap(picture, 0);
  const int h = pf::bitmapHeight(strip);
  const int cells = cellsOf(strip);
  if (h <= 0) return nullptr;
  const int at = index == 0 ? cells + 1 : index;
  if (at < 1 || at > cells + 1) return nullptr;
  HBITMAP grown = CopyBitmap(strip, cells + 1);
  if (!grown) return nullptr;
  // With 3 cells of 16 and index 2, grown is 64 wide and starts as a copy of the old strip; cells
  // 2 and 3 then go from x = 16 to x = 32. Reading from strip instead of grown keeps source and
  // target from overlapping.
  bool ok = blit(grown, at * h, 0, (cells - at + 1) * h, h, strip, (at - 1) * h, 0);
  // The gap still holds the old cell's pixels, so the picture is first set on a grey cell and that
  // whole cell is copied in.
  HBITMAP cell = pf::createBitmap(h, h, pf::bitmapDepth(strip));
  ok = ok && cell;
  if (cell) {
    pf::fillBitmap(cell, kLightGrey);
    ok = ok && blit(cell, 0, 0, std::min(h, pf::bitmapWidth(picture)), std::min(h, pf::bitmapHeight(picture)), picture,
                    0, 0) &&
         blit(grown, (at - 1) * h, 0, h, h, cell, 0, 0);
    pf::deleteBitmap(cell);
  }
  if (!ok) {
    pf::deleteBitmap(grown);
    return nullptr;
  }
  return grown;
}

HBITMAP JoinBitmaps(const std::vector<HBITMAP> &pictures) {
  if (pictures.empty() || !pictures.front()) return nullptr;
  const int h = pf::bitmapHeight(pictures.front());
  const int cells = static_cast<int>(pictures.size());
  // Refuses a count whose total width would overflow an int.
  if (h <= 0 || cells > std::numeric_limits<int>::max() / h) return nullptr;
  HBITMAP strip = pf::createBitmap(cells * h, h, pf::bitmapDepth(pictures.front()));
  if (!strip) return nullptr;
  pf::fillBitmap(strip, kLightGrey);
  bool ok = true;
  for (int i = 0; ok && i < cells; ++i) {
    HBITMAP p = pictures[std::size_t(i)];
    ok = p && blit(strip, i * h, 0, std::min(h, pf::bitmapWidth(p)), std::min(h, pf::bitmapHeight(p)), p, 0, 0);
  }
  if (!ok) {
    pf::deleteBitmap(strip);
    return nullptr;
  }
  return strip;
}

// Keeps the cells before the index and moves those behind it one to the left: from 3 cells of 16
// without the second, the cell at x = 32 lands at x = 16. The only cell of a strip cannot be
// removed.
HBITMAP RemoveBitmap(HBITMAP strip, int index) {
  if (!strip) return nullptr;
  const int h = pf::bitmapHeight(strip);
  const int cells = cellsOf(strip);
  const int at = index == 0 ? 1 : index;
  if (h <= 0 || at < 1 || at > cells || cells < 2) return nullptr;
  HBITMAP shrunk = CopyBitmap(strip, cells - 1);
  if (!shrunk) return nullptr;
  if (!blit(shrunk, (at - 1) * h, 0, (cells - at) * h, h, strip, at * h, 0)) {
    pf::deleteBitmap(shrunk);
    return nullptr;
  }
  return shrunk;
}

HICON GetIconImage(const std::string &name) {
  ZoEnvironment *env = environment();
  if (!env || name.empty()) return nullptr;
  NxPath path(name.c_str());
  path.SetType("ico");
  NxPath *found = NxMakeSearchName(&path, env->GetZOICONPATH());
  if (!found) return nullptr;
  std::vector<std::uint8_t> data;
  const char *text = found->GetNamestring();
  // text belongs to found, so the file is read before found is deleted.
  const bool read = text && readFile(text, &data);
  delete found;
  return read ? pf::iconFromBytes(data.data(), data.size()) : nullptr;
}

std::string GetEnvString(const std::string &name) {
  static std::string text;
  const char *dir = nullptr;
  if (name == "ZODIR") {
    ZoEnvironment *env = environment();
    dir = env ? env->GetZODIR() : nullptr;
  } else if (name == "ZOUSRDIR") {
    dir = GetZOUsrDirectory();
  } else {
    text.clear();
    return text;
  }
  text = dir ? dir : "";
  // A known name without a directory gives a lone backslash, unlike an unknown name, which gives
  // an empty string.
  if (text.empty() || text.back() != '\\') text += '\\';
  return text;
}

NxPath **GetEnvPaths(const std::string &name) {
  if (name != "ZOICONPATH") return nullptr;
  ZoEnvironment *env = environment();
  return env ? env->GetZOICONPATH() : nullptr;
}
