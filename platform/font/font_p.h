#pragma once
// Private form of a font; platform code only.
#include "platform/font/font.h"

#include <QFont>
#include <QFontMetrics>
#include <string>

namespace pf {
struct Font {
  LogFont lf;
  QFont q;
  TextMetrics tm;
  std::string family;  // UTF-8
};
}  // namespace pf
