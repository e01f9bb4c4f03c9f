#pragma once
// Bitmaps for the toolbox and the toolbar: from BMP data and files and from
// icon files, and the editing of strips, rows of square cells each as wide
// as the strip is high (cells counted from 1). Every bitmap made here is in
// the screen's format and belongs to the caller; failures answer null.
#include "platform/image/bitmap.h"
#include "platform/image/icon.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NxPath;

// The bitmap resource of the number in the library (loaded for the call and
// freed again); null when the library or the bitmap is missing.
HBITMAP CreateBitmapFromResource(const std::string &libraryFile, int number);
// BMP data (file header, info header, a table of 2^bits entries, the rows),
// the picture drawn over the mask by exclusive or when a mask is given.
// The sizes bound what is read.
HBITMAP CreateBitmapFromBMPData(const std::uint8_t *data, std::size_t size, const std::uint8_t *mask = nullptr,
                                std::size_t maskSize = 0);
HBITMAP CreateBitmapFromBMPFile(const std::string &file);
// The entry of the icon file whose width is the one asked for, on light grey
// where the icon is transparent.
HBITMAP CreateBitmapFromICOFile(const std::string &file, int width);
// The file's first icon.
HBITMAP CreateBitmapFromICOFile(const std::string &file);
// A bitmap of the icon size, light grey, the icon drawn at (0, 0).
HBITMAP GetBitmapFromIcon(HDC dc, HICON icon);
// A copy; with cells, cells x height wide, the source at its left.
HBITMAP CopyBitmap(HBITMAP bitmap, int cells);
HBITMAP ResizeBitmap(HBITMAP bitmap, int width, int height);
HBITMAP ChangeBitmap(HBITMAP picture, HBITMAP strip, int index);
// Index 0 appends; a null strip gives a copy of the picture.
HBITMAP AddBitmap(HBITMAP picture, HBITMAP strip, int index);
// A strip of the pictures in order, each in a cell as high as the first
// picture; null for none or a null picture.
HBITMAP JoinBitmaps(const std::vector<HBITMAP> &pictures);
// Index 0 acts as 1.
HBITMAP RemoveBitmap(HBITMAP strip, int index);
// The first icon of "<name>.ico" along the icon search path.
HICON GetIconImage(const std::string &name);
// "ZODIR" and "ZOUSRDIR", each ending with a backslash; empty for any other name.
std::string GetEnvString(const std::string &name);
// "ZOICONPATH": the kernel's icon directories, null-terminated, not the
// caller's to free; null for any other name.
NxPath **GetEnvPaths(const std::string &name);
