#pragma once
// Scrolling a window's contents on its backing image.
#include "platform/window/window.h"

namespace pf {
// Moves the pixels inside scroll (the client area when null) by (dx, dy),
// limited to clip when given, and invalidates what was uncovered; a pending
// invalid part inside the area moves with the pixels.
bool scrollWindow(Window *w, int dx, int dy, const Rect *scroll, const Rect *clip);
}  // namespace pf
