// Writes the product's pictures into the installation directory at build
// time: icon files of 16 and 32 pixels (16 colours, with their masks) and
// 16-colour BMP files, in the byte layouts the system reads.
#include "pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The letter is a case-sensitive key: 'g' is grey and 'G' bright green, 'm' dark red and 'M'
// magenta. pixel() takes the first match, so letters must stay unique, and the position in
// kPalette is the index written to the files.
struct Colour {
  char letter;
  std::uint8_t r, g, b;
};

// The 16-colour palette in its usual order; index 0 (black) also stands
// for the transparent pixels of an icon's picture.
constexpr Colour kPalette[16] = {
    {'k', 0, 0, 0},       {'m', 128, 0, 0},   {'d', 0, 128, 0},   {'o', 128, 128, 0},
    {'n', 0, 0, 128},     {'p', 128, 0, 128}, {'t', 0, 128, 128}, {'s', 192, 192, 192},
    {'g', 128, 128, 128}, {'r', 255, 0, 0},   {'G', 0, 255, 0},   {'y', 255, 255, 0},
    {'b', 0, 0, 255},     {'M', 255, 0, 255}, {'c', 0, 255, 255}, {'w', 255, 255, 255},
};

using Bytes = std::vector<std::uint8_t>;

// Shifts put the low byte first whatever the host's byte order: 0x0102 is written as 02 01.
void put16(Bytes &out, unsigned v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes &out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Palette index of a pixel, -1 for transparent; the picture scaled by an
// integer factor.
int pixel(const artwork::Picture &p, int x, int y, int scale) {
  // Integer division repeats each source pixel scale times both ways: at scale 2, x 30 and 31 both
  // read column 15.
  const char c = p.rows[y / scale][x / scale];
  if (c == '.') return -1;
  for (int i = 0; i < 16; ++i)
    if (kPalette[i].letter == c) return i;
  std::fprintf(stderr, "artwork: %s has an unknown colour '%c'\n", p.file, c);
  std::exit(1);
}

// Rounds a row up to whole 32-bit words, as DIB rows require: 16 pixels take 8 bytes at 4 bits,
// and at 1 bit 4 bytes, of which 2 are padding.
std::uint32_t rowBytes(int width, int bits) { return std::uint32_t((width * bits + 31) / 32 * 4); }

// The fields add up to the 40 bytes announced in the first one. A positive height means the rows
// run bottom up, which the row writers rely on.
void infoHeader(Bytes &out, int width, int height, int bits, std::uint32_t image, int colours) {
  put32(out, 40);
  put32(out, std::uint32_t(width));
  put32(out, std::uint32_t(height));
  put16(out, 1);
  put16(out, unsigned(bits));
  put32(out, 0);
  put32(out, image);
  put32(out, 0);
  put32(out, 0);
  put32(out, std::uint32_t(colours));
  put32(out, 0);
}

// Entries are stored blue, green, red and a zero byte, so the table takes 64 bytes.
void table(Bytes &out) {
  for (const Colour &c : kPalette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
}

// Rows bottom first, two pixels a byte.
void pictureRows(Bytes &out, const artwork::Picture &p, int size) {
  const int scale = size / 16;
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(rowBytes(size, 4), 0);
    for (int x = 0; x < size; ++x) {
      const int i = pixel(p, x, y, scale);
      // Even x fills the high half of the byte, odd x the low half; the OR needs the row zeroed
      // first. Transparent pixels become 0 so that, where the mask keeps the background, the XOR
      // leaves it unchanged.
      row[std::size_t(x / 2)] |= std::uint8_t((i < 0 ? 0 : i) << (x % 2 ? 0 : 4));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

// The mask: 1 where the background stays.
void maskRows(Bytes &out, const artwork::Picture &p, int size) {
  const int scale = size / 16;
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(rowBytes(size, 1), 0);
    for (int x = 0; x < size; ++x)
      if (pixel(p, x, y, scale) < 0) row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
}

Bytes icon(const artwork::Picture &p) {
  const int sizes[] = {16, 32};
  std::vector<Bytes> images;
  for (int size : sizes) {
    Bytes image;
    const std::uint32_t xorBytes = rowBytes(size, 4) * std::uint32_t(size);
    const std::uint32_t andBytes = rowBytes(size, 1) * std::uint32_t(size);
    // An icon's header counts picture and mask as one stacked image, hence the doubled height. At
    // size 16 the image is 40 + 64 + 128 + 64 = 296 bytes.
    infoHeader(image, size, size * 2, 4, xorBytes + andBytes, 0);
    table(image);
    pictureRows(image, p, size);
    maskRows(image, p, size);
    images.push_back(std::move(image));
  }
  Bytes out;
  put16(out, 0);
  put16(out, 1);
  put16(out, unsigned(images.size()));
  // Image data starts after the 6-byte header and one 16-byte entry per image: 38 for two, so the
  // second image lies at 38 + 296 = 334.
  std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(std::uint8_t(sizes[i]));
    out.push_back(std::uint8_t(sizes[i]));
    out.push_back(16);
    out.push_back(0);
    put16(out, 1);
    put16(out, 4);
    put32(out, std::uint32_t(images[i].size()));
    put32(out, offset);
    offset += std::uint32_t(images[i].size());
  }
  // The images must follow in the order of their entries, or the offsets would point to the wrong
  // ones.
  for (const Bytes &image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

// The headers and colour table of a 16-colour bitmap file 16 pixels high,
// its rows to follow.
Bytes bmpStart(int width) {
  const std::uint32_t image = rowBytes(width, 4) * 16;
  // File header, info header and colour table put the first pixel at byte 118.
  const std::uint32_t pixels = 14 + 40 + 16 * 4;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  put32(out, pixels + image);
  put32(out, 0);
  put32(out, pixels);
  infoHeader(out, width, 16, 4, image, 16);
  table(out);
  return out;
}

Bytes bmp(const artwork::Picture &p) {
  Bytes out = bmpStart(16);
  pictureRows(out, p, 16);
  return out;
}

// The toolbar's pictures side by side, one 16-pixel cell each.
Bytes toolbarStrip() {
  const int cells = int(std::size(artwork::kToolBar));
  const int width = 16 * cells;
  Bytes out = bmpStart(width);
  for (int y = 15; y >= 0; --y) {
    Bytes row(rowBytes(width, 4), 0);
    for (int x = 0; x < width; ++x) {
      // A row crosses all cells before the next begins: x 20 reads column 4 of the second picture.
      int i = pixel(artwork::kToolBar[x / 16], x % 16, y, 1);
      // Transparent parts of a button show the button's face.
      if (i < 0) i = 7;
      row[std::size_t(x / 2)] |= std::uint8_t(i << (x % 2 ? 0 : 4));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

bool save(const std::filesystem::path &file, const Bytes &data) {
  std::filesystem::create_directories(file.parent_path());
  std::FILE *f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Closing comes first so that the file is closed even after a short write; its result counts
  // because buffered data may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zo_artwork <installation directory>\n");
    return 2;
  }
  const std::filesystem::path home = argv[1];
  for (const artwork::Picture *p : artwork::kPictures) {
    // Widths are checked before the picture is drawn, since pixel() indexes the rows without a
    // bounds check.
    for (const char *row : p->rows)
      if (std::strlen(row) != 16) {
        std::fprintf(stderr, "artwork: %s has a row that is not 16 pixels wide\n", p->file);
        return 1;
      }
    const std::filesystem::path file = home / p->file;
    if (!save(file, p->icon ? icon(*p) : bmp(*p))) {
      std::fprintf(stderr, "artwork: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  const std::filesystem::path strip = home / "system/bitmap/zotoolbar.bmp";
  if (!save(strip, toolbarStrip())) {
    std::fprintf(stderr, "artwork: cannot write %s\n", strip.c_str());
    return 1;
  }
  return 0;
}
