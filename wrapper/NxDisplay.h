#pragma once
// What the screen reports of itself.
#include "wrapper/NxObject.h"

enum NXCOLORTYPE : int { NXCOLORTYPE_COLOR = 0, NXCOLORTYPE_MONOCHROME = 2 };

class NxDisplay : public NxGWrap {
 public:
  int Width();
  int Height();
  int WidthMM();
  int HeightMM();
  int ColorScale();  // the colour count; -1 for more than 256
  NXCOLORTYPE ColorType();
};
