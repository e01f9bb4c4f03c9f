/*
 * Keeps a colour in two forms, three separate channels and one packed COLORREF, and updates both
 * on every change so that reading either needs no conversion.
 */
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"

NxColor::NxColor(unsigned short red, unsigned short green, unsigned short blue) : red_(0), green_(0), blue_(0), value_(0) {
  store(red, green, blue, "NxColor::NxColor");
}

NxColor::~NxColor() = default;

NxObject *NxColor::Copy() {
  // Starting from black passes the range check; the assignment then copies even out-of-range
  // channels without a second report.
  auto *c = new NxColor(0, 0, 0);
  *c = *this;
  return c;
}

void NxColor::store(unsigned short red, unsigned short green, unsigned short blue, const char *name) {
  // Out-of-range channels are reported and kept as given.
  if (red > 255 || green > 255 || blue > 255) NxReportError(2, NXERRORLEVEL_3, this, name);
  red_ = red;
  green_ = green;
  blue_ = blue;
  // The packed form keeps only the low byte: red 300 is stored as 300 but packed as 44.
  value_ = pf::rgb(red & 0xFF, green & 0xFF, blue & 0xFF);
}

char NxColor::SetRGB(unsigned short red, unsigned short green, unsigned short blue) {
  store(red, green, blue, "NxColor::SetColor");
  return 1;
}

char NxColor::GetRGB(unsigned short *red, unsigned short *green, unsigned short *blue) {
  if (red) *red = red_;
  if (green) *green = green_;
  if (blue) *blue = blue_;
  return 1;
}

void NxColor::SetColor(COLORREF value) {
  red_ = static_cast<unsigned short>(pf::red(value));
  green_ = static_cast<unsigned short>(pf::green(value));
  blue_ = static_cast<unsigned short>(pf::blue(value));
  value_ = value & 0xFFFFFFu;
}

COLORREF NxColor::GetColor() { return value_; }
