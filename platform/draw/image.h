#pragma once
// Copies of bitmaps onto device contexts by ternary raster operations. A
// one-bit source shows the destination's text colour for 0 and its
// background colour for 1; the destination's brush is the pattern.
#include "platform/image/bitmap.h"

namespace pf {

namespace rop {
inline constexpr std::uint32_t SrcCopy = 0x00CC0020u, SrcPaint = 0x00EE0086u, SrcAnd = 0x008800C6u,
                               SrcInvert = 0x00660046u, SrcErase = 0x00440328u, NotSrcCopy = 0x00330008u,
                               NotSrcErase = 0x001100A6u, MergePaint = 0x00BB0226u, DstInvert = 0x00550009u,
                               Blackness = 0x00000042u, Whiteness = 0x00FF0062u;
}

// Source (sx, sy) of the bitmap to logical (x, y) of the device, width x height.
bool bitBlt(DC *dest, int x, int y, int width, int height, const Bitmap *src, int sx, int sy, std::uint32_t rop3);
// Source (sx, sy) of another context's picture (logical coordinates of each)
// to (x, y) of the device. Without a source only the operations that take
// none are done: Whiteness and Blackness.
bool bitBlt(DC *dest, int x, int y, int width, int height, DC *src, int sx, int sy, std::uint32_t rop3);
// The source rectangle stretched into the destination rectangle.
bool stretchBlt(DC *dest, int x, int y, int width, int height, const Bitmap *src, int sx, int sy, int sw, int sh,
                std::uint32_t rop3);
// The same from device-independent data (source y counted from the top row).
bool stretchDIBits(DC *dest, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                   const BitmapInfoHeader *info, const std::uint8_t *bits, std::uint32_t rop3);

}  // namespace pf
