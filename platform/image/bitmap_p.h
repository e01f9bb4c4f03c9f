#pragma once
// Private state of bitmaps and palettes; platform code only.
#include "platform/image/bitmap.h"

#include <QImage>
#include <vector>

namespace pf {

struct Bitmap {
  QImage image;  // Format_RGB32, or Format_Mono with black (0) and white (1)
};

struct Palette {
  std::vector<RgbQuad> colors;
};

// The picture of device-independent data in the screen's format; a null image
// for data it cannot show.
QImage imageFromDib(const BitmapInfoHeader *info, const std::uint8_t *bits);

}  // namespace pf
