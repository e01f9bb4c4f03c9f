#pragma once
// A bitmap's picture for Qt widgets (tool buttons, labels): a copy.
#include "platform/image/bitmap.h"

#include <QImage>

namespace pf {
QImage bitmapImage(const Bitmap *b);
}  // namespace pf
