#pragma once
// Pictures made for the binary image vek's tests and benchmark: BMP files
// written byte by byte in every depth and header kind, TIFF files written
// with libtiff (or strip by strip for the codecs libtiff only decodes), and
// TIFF files laid out by hand for the damaged and hostile ones. Each knows
// the colour it should show at every pixel.
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zopics {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

inline void put16(Bytes &b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes &b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// The colour table entry k of a palette picture, all entries distinct.
inline Rgb tableColor(int k) { return Rgb{(k * 37 + 5) & 255, (255 - k * 11) & 255, (k * 71 + 20) & 255}; }
// The palette index of a pixel for a table of n colours.
inline int indexAt(int x, int y, int n) { return (x * 3 + y * 5 + x * y) % n; }
// The colour of a true-colour pixel.
inline Rgb trueColor(int x, int y) { return Rgb{(x * 29 + 3) & 255, (y * 41 + 7) & 255, ((x + y) * 13 + 100) & 255}; }

struct BmpKind {
  int depth;          // 1, 4, 8, 24 or 32
  bool core;          // the 12-byte header
  bool fileHeader;    // the 14-byte "BM" header in front
};

// A BMP picture of width x height: rows bottom-up, each filled to 4 bytes.
inline Bytes makeBmp(const BmpKind &k, int width, int height) {
  const int table = k.depth <= 8 ? (1 << k.depth) : 0;
  const std::uint32_t row = ((std::uint32_t(width) * k.depth + 31) / 32) * 4;
  const std::uint32_t image = row * std::uint32_t(height);
  const std::uint32_t header = k.core ? 12 + 3 * table : 40 + 4 * table;
  Bytes b;
  if (k.fileHeader) {
    b.push_back('B');
    b.push_back('M');
    put32(b, 14 + header + image);
    put16(b, 0);
    put16(b, 0);
    put32(b, 14 + header);
  }
  if (k.core) {
    put32(b, 12);
    put16(b, unsigned(width));
    put16(b, unsigned(height));
    put16(b, 1);
    put16(b, unsigned(k.depth));
  } else {
    put32(b, 40);
    put32(b, std::uint32_t(width));
    put32(b, std::uint32_t(height));
    put16(b, 1);
    put16(b, unsigned(k.depth));
    put32(b, 0);
    put32(b, image);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, std::uint32_t(table));
    put32(b, 0);
  }
  for (int i = 0; i < table; ++i) {
    const Rgb c = tableColor(i);
    b.push_back(std::uint8_t(c.b));
    b.push_back(std::uint8_t(c.g));
    b.push_back(std::uint8_t(c.r));
    if (!k.core) b.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    Bytes line(row, 0);
    for (int x = 0; x < width; ++x) {
      if (k.depth <= 8) {
        const int v = indexAt(x, y, table);
        const int bit = x * k.depth;
        line[bit / 8] |= std::uint8_t(v << (8 - k.depth - bit % 8));
      } else {
        const Rgb c = trueColor(x, y);
        const int at = x * (k.depth / 8);
        line[at] = std::uint8_t(c.b), line[at + 1] = std::uint8_t(c.g), line[at + 2] = std::uint8_t(c.r);
        if (k.depth == 32) line[at + 3] = 0xEE;
      }
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

// The colour a BMP picture shows at (x, y), counted from the top row.
inline Rgb bmpColor(const BmpKind &k, int x, int y) {
  return k.depth <= 8 ? tableColor(indexAt(x, y, 1 << k.depth)) : trueColor(x, y);
}

inline Bytes readFile(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void writeFile(const std::string &file, const Bytes &bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Kinds of TIFF pages.
enum class Photo { MinIsWhite, MinIsBlack, Palette, Rgb };

struct TiffPage {
  int width = 7, height = 5;
  int depth = 8;                       // bits per sample
  Photo photo = Photo::Palette;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  int rowsPerStrip = 2;
  bool tiled = false;
  int page = -1, pages = 0;            // PageNumber (page, pages) when pages > 0
  int seed = 0;                        // shifts the pattern, so that pages differ
  bool narrowColorMap = false;         // a colour map of values below 256
  int maxSample = -1;                  // MaxSampleValue written when not -1
};

// The sample value of a pixel: an index into 2^depth values.
inline int sampleAt(const TiffPage &p, int x, int y) { return indexAt(x + p.seed, y, 1 << p.depth); }
inline int mapValue(int k, int channel) {
  const Rgb c = tableColor(k);
  return (channel == 0 ? c.r : channel == 1 ? c.g : c.b) * 257;
}

// The colour the page shows at (x, y) of the picture as drawn, top row 0.
inline Rgb tiffColor(const TiffPage &p, int x, int y) {
  const bool bottom = p.orientation == ORIENTATION_BOTRIGHT || p.orientation == ORIENTATION_BOTLEFT ||
                      p.orientation == ORIENTATION_RIGHTBOT || p.orientation == ORIENTATION_LEFTBOT;
  const int row = bottom ? p.height - 1 - y : y;
  const int v = sampleAt(p, x, row);
  const int n = 1 << p.depth;
  switch (p.photo) {
    case Photo::MinIsWhite: {
      const int g = (n - 1 - v) * 255 / (n - 1);
      return Rgb{g, g, g};
    }
    case Photo::MinIsBlack: {
      const int g = v * 255 / (n - 1);
      return Rgb{g, g, g};
    }
    default: return tableColor(v);
  }
}

// One scanline of the page's samples, packed at its depth.
inline Bytes scanline(const TiffPage &p, int y) {
  if (p.photo == Photo::Rgb) {
    Bytes line;
    for (int x = 0; x < p.width; ++x) {
      const Rgb c = trueColor(x, y);
      line.push_back(std::uint8_t(c.r)), line.push_back(std::uint8_t(c.g)), line.push_back(std::uint8_t(c.b));
    }
    return line;
  }
  Bytes line((p.width * p.depth + 7) / 8, 0);
  if (p.depth == 16) {
    for (int x = 0; x < p.width; ++x) line[2 * x] = std::uint8_t(sampleAt(p, x, y));
    return line;
  }
  for (int x = 0; x < p.width; ++x) {
    const int bit = x * p.depth;
    line[bit / 8] |= std::uint8_t(sampleAt(p, x, y) << (8 - p.depth - bit % 8));
  }
  return line;
}

// The rows of a strip in the codecs libtiff cannot write: ThunderScan as
// raw 4-bit codes, NeXT as literal rows.
inline Bytes encodeStrip(const TiffPage &p, int first, int rows) {
  Bytes out;
  for (int y = first; y < first + rows; ++y) {
    if (p.compression == COMPRESSION_THUNDERSCAN) {
      for (int x = 0; x < p.width; ++x) out.push_back(std::uint8_t(0xC0 | sampleAt(p, x, y)));
    } else {
      out.push_back(0x00);
      const Bytes line = scanline(p, y);
      out.insert(out.end(), line.begin(), line.end());
    }
  }
  return out;
}

// A TIFF file of the pages written with libtiff; bigEndian writes "MM".
inline bool writeTiff(const std::string &file, const std::vector<TiffPage> &pages, bool bigEndian = false) {
  TIFF *t = TIFFOpen(file.c_str(), bigEndian ? "wb" : "wl");
  if (!t) return false;
  bool ok = true;
  for (const TiffPage &p : pages) {
    const int samples = p.photo == Photo::Rgb ? 3 : 1;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(p.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(p.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(p.depth));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(samples));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
    TIFFSetField(t, TIFFTAG_ORIENTATION, p.orientation);
    const std::uint16_t photometric = p.photo == Photo::MinIsWhite   ? PHOTOMETRIC_MINISWHITE
                                      : p.photo == Photo::MinIsBlack ? PHOTOMETRIC_MINISBLACK
                                      : p.photo == Photo::Palette    ? PHOTOMETRIC_PALETTE
                                                                     : PHOTOMETRIC_RGB;
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    if (p.maxSample >= 0) TIFFSetField(t, TIFFTAG_MAXSAMPLEVALUE, std::uint16_t(p.maxSample));
    if (p.pages > 0) TIFFSetField(t, TIFFTAG_PAGENUMBER, std::uint16_t(p.page), std::uint16_t(p.pages));
    std::vector<std::uint16_t> maps[3];
    if (p.photo == Photo::Palette) {
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < (1 << p.depth); ++k)
          maps[c].push_back(std::uint16_t(p.narrowColorMap ? mapValue(k, c) / 257 : mapValue(k, c)));
      TIFFSetField(t, TIFFTAG_COLORMAP, maps[0].data(), maps[1].data(), maps[2].data());
    }
    if (p.tiled) {
      TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
      TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
      Bytes tile(std::size_t(TIFFTileSize(t)), 0);
      ok = ok && TIFFWriteEncodedTile(t, 0, tile.data(), tmsize_t(tile.size())) >= 0;
    } else {
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(p.rowsPerStrip));
      const bool raw = p.compression == COMPRESSION_THUNDERSCAN || p.compression == COMPRESSION_NEXT;
      for (int first = 0, s = 0; first < p.height; first += p.rowsPerStrip, ++s) {
        const int rows = std::min(p.rowsPerStrip, p.height - first);
        if (raw) {
          Bytes strip = encodeStrip(p, first, rows);
          ok = ok && TIFFWriteRawStrip(t, std::uint32_t(s), strip.data(), tmsize_t(strip.size())) >= 0;
        } else {
          Bytes strip;
          for (int y = first; y < first + rows; ++y) {
            const Bytes line = scanline(p, y);
            strip.insert(strip.end(), line.begin(), line.end());
          }
          ok = ok && TIFFWriteEncodedStrip(t, std::uint32_t(s), strip.data(), tmsize_t(strip.size())) >= 0;
        }
      }
    }
    ok = ok && TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  return ok;
}

// A little-endian TIFF laid out by hand: directories of (tag, type, count,
// value) entries, each value fitting in its four bytes, and the next
// directory's offset of each given explicitly.
struct RawEntry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};
struct RawDir {
  std::vector<RawEntry> entries;
  std::uint32_t next = 0;  // offset of the next directory, 0 for none
};
// Directories follow the header in order; dirOffset(i) gives where each lies.
inline std::uint32_t rawDirOffset(const std::vector<RawDir> &dirs, std::size_t i) {
  std::uint32_t at = 8;
  for (std::size_t k = 0; k < i; ++k) at += 2 + 12 * std::uint32_t(dirs[k].entries.size()) + 4;
  return at;
}
inline Bytes rawTiff(const std::vector<RawDir> &dirs, const Bytes &tail) {
  Bytes b = {'I', 'I', 42, 0};
  put32(b, 8);
  for (const RawDir &d : dirs) {
    put16(b, unsigned(d.entries.size()));
    for (const RawEntry &e : d.entries) {
      put16(b, e.tag), put16(b, e.type), put32(b, e.count);
      if (e.type == 3 && e.count == 1) put16(b, e.value), put16(b, 0);
      else put32(b, e.value);
    }
    put32(b, d.next);
  }
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

}  // namespace zopics
