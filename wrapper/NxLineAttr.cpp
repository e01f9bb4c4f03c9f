#include "wrapper/NxLineAttr.h"
#include "wrapper/NxError.h"

NxLineAttr::NxLineAttr(std::uint32_t width, NXLINESTYLE style) : width_(width), style_(style) {
  // Reported and kept: negative styles pass as the platform would take them.
  if (width == 0 || int(style) > 4) NxReportError(2, NXERRORLEVEL_2, this, "NxLineAttr::NxLineAttr");
}

NxLineAttr::~NxLineAttr() = default;

NxObject *NxLineAttr::Copy() { return new NxLineAttr(*this); }
