/*
 * Turns the bytes of a TIFF or BMP into an image and a palette for the model. load_picture is the
 * way in: it finds the file, sets a waiting cursor and an error handler, and calls read_picture,
 * which fills the binary when a file was given, settles the kind and hands over to tiff_to_image
 * or bmp_to_image. Both decode from the binary and leave the palette in the model. The steps
 * report through the model's status, from which load_picture picks the notice for the user.
 * Callers that replace a picture clear the model first.
 */
#include "veks/media/image/ZoImageDecode.h"

#include "kernel/model/ZoString.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/image/dib.h"
#include "platform/outside/Zobits/Zobits.h"
#include "platform/outside/Zocommons/Zocommons.h"
#include "veks/media/image/ZoBinaryImageVek.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxPath.h"

#include <tiffio.h>

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace zoimage {

namespace {

// A file larger than this is not read into a binary.
constexpr std::uint32_t kMaxFileBytes = 512u << 20;

char *N(const char *s) { return const_cast<char *>(s); }

void freePalette(ZoBinaryImageModel *m) {
  if (m->palette)
    for (std::int32_t k = 0; k < m->palette_size; ++k) delete m->palette[k];
  delete[] m->palette;
  m->palette = nullptr;
  m->palette_size = 0;
}

// A palette of count colours, each (red, green, blue) of the entry; false
// (and none) when memory runs out.
template <class Entry>
bool makePalette(ZoBinaryImageModel *m, std::int32_t count, Entry entry) {
  // The old palette goes before the new one is made, so afterwards the model has either the
  // complete new palette or none.
  freePalette(m);
  auto **colors = new (std::nothrow) NxColor *[count]();
  if (!colors) return false;
  for (std::int32_t k = 0; k < count; ++k) {
    // An entry callback may leave these untouched, which gives black; callers use that for indexes
    // their colour table does not reach.
    unsigned r = 0, g = 0, b = 0;
    entry(k, &r, &g, &b);
    colors[k] = new (std::nothrow) NxColor(static_cast<unsigned short>(r), static_cast<unsigned short>(g),
                                           static_cast<unsigned short>(b));
    if (!colors[k]) {
      for (std::int32_t j = 0; j < k; ++j) delete colors[j];
      delete[] colors;
      return false;
    }
  }
  m->palette = colors;
  m->palette_size = count;
  return true;
}

// The raster block of a decoded picture, freed when it goes out of scope.
struct Raster {
  ZoGlobalHandle block = nullptr;
  unsigned char *bits = nullptr;
  explicit Raster(std::uint64_t bytes) {
    // A size of 0 is what raster_bytes gives for a picture it refuses. bits then stays null, so
    // callers test it before use.
    if (bytes == 0 || bytes > kMaxRasterBytes) return;
    block = globalMemAlloc(static_cast<std::size_t>(bytes));
    bits = static_cast<unsigned char *>(globalMemLock(block));
  }
  ~Raster() {
    globalMemUnlock(block);
    globalMemFree(block);
  }
  Raster(const Raster &) = delete;
  Raster &operator=(const Raster &) = delete;
};

bool setPicture(NxImage *&slot, std::uint32_t width, std::uint32_t height, unsigned depth, NxColor **palette,
                unsigned char *bits) {
  if (!slot) slot = new (std::nothrow) NxImage;
  return slot && slot->SetImage(width, height, depth, palette, bits);
}

// ---- TIFF over a copy of the binary's bytes --------------------------------

struct TiffInput {
  const unsigned char *bytes = nullptr;
  std::uint64_t length = 0;
  std::uint64_t position = 0;
};

tmsize_t tiffRead(thandle_t handle, void *buffer, tmsize_t n) {
  auto *in = static_cast<TiffInput *>(handle);
  // The test comes before the subtraction, which would wrap for a position past the end. With
  // length 100 and position 90, a request for 20 copies 10 bytes and the next one gets 0.
  if (n <= 0 || in->position >= in->length) return 0;
  const std::uint64_t left = in->length - in->position;
  const std::uint64_t count = static_cast<std::uint64_t>(n) < left ? static_cast<std::uint64_t>(n) : left;
  std::memcpy(buffer, in->bytes + in->position, static_cast<std::size_t>(count));
  in->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t tiffWrite(thandle_t, void *, tmsize_t n) { return n; }

// A position before the start is refused; one past the end reads nothing.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto *in = static_cast<TiffInput *>(handle);
  // toff_t is unsigned, so a step back arrives as a huge number and is read as signed here: -8
  // from the end of 100 bytes gives 92.
  const auto delta = static_cast<std::int64_t>(offset);
  std::int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(in->position); break;
    case SEEK_END: base = static_cast<std::int64_t>(in->length); break;
    default: return in->position;
  }
  if (whence == SEEK_SET) {
    in->position = offset;
    return in->position;
  }
  // Both limits are checked before the addition, as signed overflow is undefined. A refused seek
  // leaves position as it was.
  if ((delta < 0 && base < -delta) || (delta > 0 && base > std::numeric_limits<std::int64_t>::max() - delta))
    return static_cast<toff_t>(-1);
  in->position = static_cast<std::uint64_t>(base + delta);
  return in->position;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffInput *>(handle)->length; }
// The bytes are libtiff's to read as they lie: a strip is decoded from them
// without being copied first.
int tiffMap(thandle_t handle, void **base, toff_t *size) {
  auto *in = static_cast<TiffInput *>(handle);
  *base = const_cast<unsigned char *>(in->bytes);
  *size = in->length;
  return 1;
}
void tiffUnmap(thandle_t, void *, toff_t) {}
// A result other than 0 tells libtiff that the message has been handled, so its global handlers
// are not called.
int tiffQuiet(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// An opened TIFF of the binary, read in place (libtiff only reads), closed
// when it goes.
class TiffFile {
 public:
  explicit TiffFile(ZoBinary *binary) {
    if (!binary || binary->getLength() < 8 || !binary->data()) return;
    const unsigned char *bytes = binary->data();
    in_.bytes = bytes;
    in_.length = binary->getLength();
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    const bool big = bytes[0] == 'M' && bytes[1] == 'M';
    // The version is read in the file's own byte order: 'II' 42 0 and 'MM' 0 42 both give 42.
    // BigTIFF has 43 and is refused.
    const unsigned version = little ? unsigned(bytes[2] | (bytes[3] << 8)) : unsigned((bytes[2] << 8) | bytes[3]);
    if ((!little && !big) || version != 42) return;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options) return;
    // libtiff's own buffers stay within what a picture may take, and its
    // complaints about damaged files are not printed.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxRasterBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    // libtiff keeps the address of in_ until the file is closed, so in_ is a member and the object
    // cannot be copied.
    tif_ = TIFFClientOpenExt("TIFF from binary", "r", &in_, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                             tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
  }
  ~TiffFile() {
    if (tif_) TIFFClose(tif_);
  }
  TiffFile(const TiffFile &) = delete;
  TiffFile &operator=(const TiffFile &) = delete;
  TIFF *get() const { return tif_; }

 private:
  TiffInput in_;
  TIFF *tif_ = nullptr;
};

// The page count of the first directory and the directory of the page to
// show, walked with libtiff's directory reading (which stops at a loop in
// the chain).
bool selectPage(ZoBinaryImageModel *m, TIFF *tif) {
  std::uint16_t current = 0, count = 0;
  // Without a page number tag, or with a count of 0, the file is treated as one page and its first
  // directory is used, whatever current_page says.
  if (!TIFFGetField(tif, TIFFTAG_PAGENUMBER, &current, &count) || count == 0) {
    m->page_count = 1;
    m->page_offset = static_cast<std::int32_t>(TIFFCurrentDirOffset(tif));
    return true;
  }
  m->page_count = count;
  // A page beyond the count falls back to the first and is written back to the model. This can
  // happen when a shorter file takes the place of a longer one.
  if (m->current_page > count) m->current_page = 1;
  const int page = m->current_page < 1 ? 1 : static_cast<int>(m->current_page);
  // Pages count from 1 and libtiff's directories from 0, so page 3 is directory 2. Page 1 needs no
  // call, as opening the file has already read it.
  if (page > 1 && !TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1))) return false;
  m->page_offset = static_cast<std::int32_t>(TIFFCurrentDirOffset(tif));
  m->start_at_page_offset = 0;
  return true;
}

bool allowedCompression(std::uint16_t c) {
  return c == COMPRESSION_NONE || c == COMPRESSION_LZW || c == COMPRESSION_PACKBITS ||
         c == COMPRESSION_THUNDERSCAN || c == COMPRESSION_NEXT;
}

// The rows into the raster, each at its own depth, bottom-up: the
// first TIFF row lands on the last raster row unless the orientation puts
// the origin at the bottom.
bool readRaster(TIFF *tif, std::uint32_t width, std::uint32_t height, unsigned depth, unsigned rasterDepth,
                unsigned char *bits) {
  std::uint16_t compression = 0, planar = PLANARCONFIG_CONTIG, samples = 1, photometric = 0, orientation = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  if (TIFFIsTiled(tif) || planar != PLANARCONFIG_CONTIG || samples != 1 || photometric == PHOTOMETRIC_RGB ||
      !allowedCompression(compression) || (depth != 1 && depth != 2 && depth != 4 && depth != 8))
    return false;
  const std::uint32_t stride = pf::dibRowBytes(static_cast<std::int32_t>(width), static_cast<int>(rasterDepth));
  const tmsize_t line = TIFFScanlineSize(tif);
  // TIFFReadScanline writes a whole scanline without knowing how much room there is, so its size
  // must be the packed one and fit the stride. Ten one-bit pixels take (10 + 7) / 8 = 2 bytes in a
  // stride of 4.
  if (line <= 0 || static_cast<std::uint64_t>(line) != (std::uint64_t(width) * depth + 7) / 8 ||
      static_cast<std::uint64_t>(line) > stride)
    return false;
  const bool bottomOrigin = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
                            orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
  // Each row is decoded straight into its raster row; two-bit rows go
  // through one row of their own first.
  std::vector<unsigned char> two;
  if (depth != rasterDepth) two.resize(static_cast<std::size_t>(line));
  // Rows are read in file order because compressed strips decode in sequence; only the target row
  // is turned round. With a height of 3 and the origin at the top, row 0 goes to raster row 2.
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t to = bottomOrigin ? row : height - 1 - row;
    unsigned char *into = bits + static_cast<std::size_t>(to) * stride;
    if (depth == rasterDepth) {
      if (TIFFReadScanline(tif, into, row, 0) < 0) return false;
      continue;
    }
    if (TIFFReadScanline(tif, two.data(), row, 0) < 0) return false;
    // Two-bit pixels (the NeXT codec's only depth) each take a nibble.
    for (std::uint32_t x = 0; x < width; ++x) {
      // Pixel 5 sits in byte 1, shifted by 6 - 2 * 1 = 4, and lands in the low nibble of raster
      // byte 2. The even pixel sets the whole byte and the odd one is added to it, so they must be
      // handled from left to right.
      const unsigned v = (two[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
      into[x >> 1] = static_cast<unsigned char>((x & 1) ? (into[x >> 1] | v) : (v << 4));
    }
  }
  return true;
}

// The colours of a grey or palette image; the table has at least as many
// entries as the raster's depth can index.
bool buildPalette(ZoBinaryImageModel *m, TIFF *tif, unsigned depth) {
  freePalette(m);
  std::uint16_t photometric = 0, maxSample = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_MAXSAMPLEVALUE, &maxSample);
  const std::int32_t n = std::int32_t(maxSample) + 1;
  const std::int32_t indexed = pf::dibColorNum(static_cast<int>(depth));
  // Entries past what the depth can index are never shown.
  const std::int32_t shown = n < 256 ? n : 256;
  // A two-bit picture with a maximum of 3 has 4 colours, but its raster is four bits deep and can
  // index 16, so the palette gets 16 entries.
  const std::int32_t entries = shown > indexed ? shown : indexed;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: {
      // A maximum of 0 leaves nothing to scale the greys by.
      if (maxSample == 0) return false;
      const bool white = photometric == PHOTOMETRIC_MINISWHITE;
      return makePalette(m, entries, [&](std::int32_t k, unsigned *r, unsigned *g, unsigned *b) {
        // With n = 4, index 1 gives 1 * 255 / 3 = 85 when 0 is black and 2 * 255 / 3 = 170 when 0
        // is white. Indexes from n up get the same grey as index n - 1.
        const std::int32_t level = k < n ? (white ? n - 1 - k : k) : (white ? 0 : n - 1);
        *r = *g = *b = static_cast<unsigned>(level * 255 / (n - 1));
      });
    }
    case PHOTOMETRIC_PALETTE: {
      std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
      if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return false;
      // libtiff's colour map has 2^BitsPerSample entries.
      std::uint16_t bits = 0;
      TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
      const std::int32_t mapped = std::int32_t(1) << bits;
      return makePalette(m, entries, [&](std::int32_t k, unsigned *r, unsigned *g, unsigned *b) {
        // Indexes beyond the map stay black. Dividing by 257 takes the 16-bit range to 8 bits:
        // 65535 / 257 = 255.
        if (k >= mapped) return;
        *r = red[k] / 257u;
        *g = green[k] / 257u;
        *b = blue[k] / 257u;
      });
    }
    default: return false;
  }
}

// A colour map must hold 16-bit values: one of them 256 or more.
bool colorMapIsWide(TIFF *tif) {
  std::uint16_t photometric = 0, bits = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_PALETTE) return true;
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  for (std::int32_t k = 0, n = std::int32_t(1) << bits; k < n; ++k)
    if (red[k] >= 256 || green[k] >= 256 || blue[k] >= 256) return true;
  // Values that are all below 256 would turn to 0 when buildPalette divides them by 257, giving a
  // black picture, so such a map is refused.
  return false;
}

}  // namespace

std::uint64_t raster_bytes(std::uint32_t width, std::uint32_t height, unsigned depth) {
  if (width == 0 || height == 0 || depth == 0 || depth > 32) return 0;
  // depth x width stays below 2^37; the product with the height is only
  // formed once it is known to stay within the limit.
  const std::uint64_t row = ((std::uint64_t(depth) * width + 31) / 32) * 4;
  if (row > (kMaxRasterBytes - 4) / height) return 0;
  // Rows are padded to four bytes: a width of 10 at 24 bits takes 32 bytes, so 3 rows need 96 + 4
  // = 100.
  return row * height + 4;
}

// A new empty image takes the old one's place, so picture is null afterwards only if memory runs
// out. The binary and current_page are left alone, which lets the same bytes be decoded again.
void clear_image(ZoBinaryImageModel *m) {
  delete m->picture;
  m->picture = new (std::nothrow) NxImage;
  m->width = m->height = 0;
  m->status = 0;
  m->raster_width = m->raster_height = 0;
  m->page_offset = 0;
  m->start_at_page_offset = 0;
  m->page_count = 0;
  freePalette(m);
}

void clear_picture(ZoBinaryImageModel *m) {
  clear_image(m);
  m->empty_binary();
}

char detect_file_kind(ZoBinaryImageModel *m, NxPath *path) {
  NxFile file(path);
  // The result tells whether the file could be opened, not whether its kind is known. A file
  // shorter than two bytes counts as unknown and still gives 1.
  if (!file.Open(NXOPEN_READ)) return 0;
  unsigned char two[2] = {0, 0};
  const std::uint32_t got = file.Read(two, 2);
  file.Close();
  if (got == 2 && ((two[0] == 'I' && two[1] == 'I') || (two[0] == 'M' && two[1] == 'M')))
    m->status = kStatusTiff;
  else if (got == 2 && two[0] == 'B' && two[1] == 'M')
    m->status = kStatusBmp;
  else
    m->status = kStatusUnknown;
  return 1;
}

char detect_binary_kind(ZoBinaryImageModel *m) {
  m->status = kStatusUnknown;
  if (!m->binary || m->binary->getLength() <= 10) return 0;
  // When the binary carries this description, it alone decides, and one without the word IMAGE
  // leaves the kind unknown. The first two bytes are looked at only when there is no description.
  if (const char *info = m->binary->getInfo(5)) {
    if (!std::strstr(info, "IMAGE")) return 0;
    if (std::strstr(info, "TIFF"))
      m->status = kStatusTiff;
    else if (std::strstr(info, "BMP"))
      m->status = kStatusBmp;
    return 1;
  }
  unsigned char two[2] = {0, 0};
  m->binary->get(two, 0, 2);
  if ((two[0] == 'I' && two[1] == 'I') || (two[0] == 'M' && two[1] == 'M'))
    m->status = kStatusTiff;
  else if (two[0] == 'B' && two[1] == 'M')
    m->status = kStatusBmp;
  return 1;
}

char read_file_to_binary(ZoBinaryImageModel *m, const char *name) {
  if (!name || !*name) return 0;
  NxPath *path = nullptr;
  if (!m->locate(N(name), path)) {
    ZONotice("NxFile", 1, name);
    return 0;
  }
  NxFile file(path);
  delete path;
  if (!file.IsExist()) {
    ZONotice("NxFile", 4, name);
    return 0;
  }
  if (!file.Open(NXOPEN_READ)) {
    ZONotice("NxFile", 9, name);
    return 0;
  }
  const std::uint32_t length = file.FileLength();
  // A file above the limit and a failed allocation end alike, with the same notice. The model's
  // old binary is untouched up to here.
  ZoGlobalHandle block = length <= kMaxFileBytes ? globalMemAlloc(length) : nullptr;
  if (!block) {
    file.Close();
    ZONotice("common", 1);
    return 0;
  }
  void *bytes = globalMemLock(block);
  // The count actually read, not the file's length, becomes the length of the binary, so a short
  // read leaves no unfilled bytes at its end.
  const std::uint32_t got = length ? file.Read(bytes, length) : 0;
  file.Close();
  delete m->binary;
  globalMemUnlock(block);
  m->binary = new (std::nothrow) ZoBinary(block, got);
  globalMemFree(block);
  if (m->binary && m->binary->getErrorCode() != 1) {
    m->binary->setInfo(0, name);
    return 1;
  }
  m->empty_binary();
  ZONotice("common", 1);
  return 0;
}

char tiff_to_image(ZoBinaryImageModel *m, NxImage *&slot) {
  TiffFile file(m->binary);
  TIFF *tif = file.get();
  // The page is chosen first, since the tags read below belong to the directory libtiff is at.
  if (!tif || !selectPage(m, tif)) return 0;
  std::uint32_t width = 0, height = 0;
  std::uint16_t depth = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) return 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &depth);
  if (width > std::uint32_t(std::numeric_limits<std::int32_t>::max()) ||
      height > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
    return 0;
  m->raster_width = static_cast<std::int32_t>(width);
  m->raster_height = static_cast<std::int32_t>(height);
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return 0;
  // A raster that does not fit, or that memory cannot hold, refuses the
  // picture; it does not end the program.
  const unsigned rasterDepth = depth == 2 ? 4 : depth;
  Raster raster(raster_bytes(width, height, rasterDepth));
  if (!raster.bits) return 0;
  // readRaster comes first because it turns away unsupported layouts before a palette is made. The
  // palette must be in the model by the time setPicture passes it on.
  if (!readRaster(tif, width, height, depth, rasterDepth, raster.bits) || !colorMapIsWide(tif) ||
      !buildPalette(m, tif, rasterDepth))
    return 0;
  return setPicture(slot, width, height, rasterDepth, m->palette, raster.bits) ? 1 : 0;
}

char bmp_to_image(ZoBinaryImageModel *m, NxImage *&slot) {
  if (!m->binary || !m->binary->data()) return 0;
  pf::BmpLayout layout;
  const unsigned char *data = m->binary->data();
  if (pf::parseBmp(data, m->binary->getLength(), &layout, true) != pf::BmpStatus::Ok) return 0;
  const pf::BitmapInfoHeader &h = layout.header;
  const std::uint32_t width = static_cast<std::uint32_t>(h.width), height = static_cast<std::uint32_t>(h.height);
  const unsigned depth = h.bitCount > 8 ? 24 : h.bitCount;
  if (!raster_bytes(width, height, depth)) return 0;
  // Rows of the stored depths are the picture's own rows (the image takes a
  // copy); 32-bit rows are narrowed to 24 bits first.
  const unsigned char *pixels = data + layout.pixelOffset;
  // Declared outside the block below because pixels may point into this raster until setPicture
  // has run.
  std::unique_ptr<Raster> narrowed;
  if (h.bitCount == 32) {
    narrowed = std::make_unique<Raster>(raster_bytes(width, height, depth));
    if (!narrowed->bits) return 0;
    // Blue, green, red and a spare byte each: the spare byte goes.
    const std::uint32_t from = pf::dibRowBytes(h.width, 32), to = pf::dibRowBytes(h.width, 24);
    for (std::uint32_t y = 0; y < height; ++y) {
      const unsigned char *src = pixels + std::size_t(y) * from;
      unsigned char *dst = narrowed->bits + std::size_t(y) * to;
      for (std::uint32_t x = 0; x < width; ++x, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    }
    pixels = narrowed->bits;
  }
  // The colour table; a true-colour picture gets the fixed colour cube.
  bool made;
  if (depth <= 8) {
    std::vector<pf::RgbQuad> table(layout.tableEntries);
    pf::readBmpTable(data, layout, table.data());
    made = makePalette(m, pf::dibColorNum(int(depth)), [&](std::int32_t k, unsigned *r, unsigned *g, unsigned *b) {
      if (static_cast<std::uint32_t>(k) >= table.size()) return;
      *r = table[k].red, *g = table[k].green, *b = table[k].blue;
    });
  } else {
    // Eight reds, eight greens and four blues make 256 colours. Index 77 gives red 5 * 32 = 160,
    // green 1 * 32 = 32 and blue 1 * 64 = 64.
    made = makePalette(m, 256, [](std::int32_t i, unsigned *r, unsigned *g, unsigned *b) {
      *r = unsigned(i % 8) * 32, *g = unsigned((i / 8) % 8) * 32, *b = unsigned(i / 64) * 64;
    });
  }
  if (!made) return 0;
  m->raster_width = h.width;
  m->raster_height = h.height;
  if (!setPicture(slot, width, height, depth, m->palette, const_cast<unsigned char *>(pixels)) || !IsThereImage(slot))
    return 0;
  GetImageSize(m->width, m->height, slot);
  return 1;
}

char read_picture(ZoBinaryImageModel *m, NxImage *&slot, NxPath *path) {
  if (path) {
    if (!detect_file_kind(m, path) || !path->GetNamestring() || !*path->GetNamestring()) {
      m->status = kStatusUnopened;
      return 0;
    }
    if (!read_file_to_binary(m, path->GetNamestring())) {
      m->status = kStatusUnread;
      return 0;
    }
  } else {
    detect_binary_kind(m);
  }
  char decoded = 0;
  if (m->status == kStatusBmp) {
    decoded = bmp_to_image(m, slot);
    m->page_count = 1;
    m->status = decoded ? kStatusBmp : kStatusUnknown;
  } else if (m->status == kStatusTiff) {
    decoded = tiff_to_image(m, slot);
    m->status = decoded ? kStatusTiff : kStatusUnknown;
  }
  return decoded && IsThereImage(slot);
}

char load_picture(ZoBinaryImageModel *m, NxImage **slot, const char *name) {
  NxImage *&target = slot ? *slot : m->picture;
  NxPath *path = nullptr;
  bool unfound = false;
  // A null name skips the search and decodes the bytes already held. A name that is empty or not
  // found sets unfound, since the null path alone would make read_picture decode those old bytes
  // instead.
  if (name && (!*name || !m->locate(N(name), path))) {
    m->status = kStatusUnfound;
    unfound = true;
  }
  ZoCommon *common = GetCommon();
  NxMouse *mouse = common ? common->GetMouse() : nullptr;
  NxObject *saved = mouse ? const_cast<NxCursor *>(mouse->GetCursor())->Copy() : nullptr;
  NxCursor wait(15);
  if (mouse) mouse->SetCursor(&wait);
  NxError *error = NxGetErrorInstance();
  auto *handler = new ZoImageErrorAction(m);
  // While this handler is installed, it turns errors raised during the load into a status of the
  // model. It is taken out again before it is deleted, so it must not be used beyond this call.
  error->SetErrorHandle(handler);
  const char read = unfound ? 0 : read_picture(m, target, path);
  error->ResetErrorHandle();
  delete handler;
  if (mouse && saved) mouse->SetCursor(static_cast<NxCursor *>(saved));
  delete saved;
  delete path;
  if (read && GetImageSize(m->width, m->height, target)) return 1;
  // The status is still TIFF here only if decoding succeeded, so this is a picture that gave no
  // usable image or size, and it ends without a notice.
  if (m->status == kStatusTiff && m->palette) return 0;
  if (m->status == kStatusTiff || m->status == kStatusUnknown)
    ZONotice("ZoImageVek", 1);
  else if (m->status == kStatusUnread)
    ZONotice("ZoImageVek", 5);
  else if (m->status == kStatusNoMemory)
    ZONotice("ZoImageVek", 4);
  else
    ZONotice("ZoPictureFolderVek", 2);
  return 0;
}

ZoImageErrorAction::~ZoImageErrorAction() = default;

NxObject *ZoImageErrorAction::Copy() { return nullptr; }

char ZoImageErrorAction::Execute(void *) {
  if (!model_) return 0;
  NxError *error = NxGetErrorInstance();
  const unsigned code = error->GetErrorCode();
  const char *where = error->GetMessageName();
  // For errors from the binary only codes 1 and 3 count, both as lack of memory; other codes leave
  // the status as it is.
  if (where && std::strstr(where, "ZoBinary")) {
    if (code == 1 || code == 3) model_->status = kStatusNoMemory;
    return 1;
  }
  if (code == 3)
    model_->status = kStatusNoMemory;
  else if (code == 11001 || code == 11003)
    model_->status = kStatusUnread;
  else if (code == 11002)
    model_->status = kStatusUnfound;
  return 1;
}

}  // namespace zoimage
