#pragma once
// Private form of a region; platform code only.
#include "platform/draw/region.h"

#include <QRegion>

namespace pf {
struct Region {
  QRegion q;
};
int kindOf(const QRegion &q);
}  // namespace pf
