#pragma once
// Device bitmaps (the screen's format, or one bit per pixel) and palettes,
// and the conversions between device bitmaps and device-independent data.
#include "platform/draw/dc.h"
#include "platform/image/dib.h"

namespace pf {

struct Bitmap;
struct Palette;

// Bits per pixel of the screen's bitmaps.
int screenDepth();

// A bitmap of the screen's format (depth other than 1) or of one bit, black.
Bitmap *createBitmap(int width, int height, int depth);
// A screen-format bitmap of the picture of device-independent data.
Bitmap *createDIBitmap(const BitmapInfoHeader *info, const std::uint8_t *bits);
// The same picture stretched to width x height (rows and columns dropped or
// repeated, as the colour-on-colour stretch mode does).
Bitmap *stretchDIBitmap(const BitmapInfoHeader *info, const std::uint8_t *bits, int width, int height);
Bitmap *stretchBitmap(const Bitmap *b, int width, int height);
Bitmap *copyBitmap(const Bitmap *b);
// The same picture under a second handle: its pixels are copied only when
// one of the two is drawn into.
Bitmap *shareBitmap(const Bitmap *b);
void deleteBitmap(Bitmap *b);
// Exchanges the pictures of two bitmaps; the handles (and device contexts
// drawing into them) stay where they are.
void swapBitmaps(Bitmap *a, Bitmap *b);
int bitmapWidth(const Bitmap *b);
int bitmapHeight(const Bitmap *b);
int bitmapDepth(const Bitmap *b);  // 1 or screenDepth()
void fillBitmap(Bitmap *b, COLORREF c);
COLORREF bitmapPixel(const Bitmap *b, int x, int y);
// A device context that draws into a screen-format bitmap; deleteDC frees it,
// not the bitmap.
DC *createBitmapDC(Bitmap *b);

// A device-independent copy of a bitmap at the given depth (1, 4, 8 or 24):
// the header (with room for the table behind it) is filled; with bits the
// rows too (the colours matched to the table). The table of a depth below 24
// is the palette's colours, or black and white for 1 bit without palette.
bool dibFromBitmap(const Bitmap *b, int depth, const Palette *palette, BitmapInfoHeader *info, std::uint8_t *bits);

// A one-bit bitmap of the picture: the background colour gives 1, any other 0.
Bitmap *monochromeFromBitmap(const Bitmap *b, COLORREF background);
// The rows of a one-bit bitmap, top row first, (width + 31) / 32 * 4 bytes each.
void monochromeBits(const Bitmap *b, std::uint8_t *out);

Palette *createPalette(const RgbQuad *colors, int count);
Palette *copyPalette(const Palette *p);
void deletePalette(Palette *p);
int paletteSize(const Palette *p);
int paletteEntries(const Palette *p, RgbQuad *out, int max);

}  // namespace pf

using HBITMAP = pf::Bitmap *;
using HPALETTE = pf::Palette *;
