/*
 * Answers each question by asking the platform's screenCaps again, so the object holds no state.
 */
#include "wrapper/NxDisplay.h"

#include "platform/draw/display.h"

int NxDisplay::Width() { return pf::screenCaps(pf::caps::HorzRes); }
int NxDisplay::Height() { return pf::screenCaps(pf::caps::VertRes); }
int NxDisplay::WidthMM() { return pf::screenCaps(pf::caps::HorzSize); }
int NxDisplay::HeightMM() { return pf::screenCaps(pf::caps::VertSize); }
int NxDisplay::ColorScale() { return pf::screenCaps(pf::caps::NumColors); }
// Exactly two colours count as monochrome; a count of -1 gives NXCOLORTYPE_COLOR.
NXCOLORTYPE NxDisplay::ColorType() {
  return pf::screenCaps(pf::caps::NumColors) == 2 ? NXCOLORTYPE_MONOCHROME : NXCOLORTYPE_COLOR;
}
