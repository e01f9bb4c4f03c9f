// The drag detector of the desktop view's left-button handlers.
#include "desktop/DesktopGlobals.h"

namespace {
bool buttonDown = false;
int pressX = 0, pressY = 0;
int movedX = 0, movedY = 0;
}  // namespace

void StartDrag(int x, int y) {
  buttonDown = true;
  pressX = x;
  pressY = y;
}

void EndDrag(int x, int y) {
  movedX = pressX - x;
  movedY = pressY - y;
  buttonDown = false;
}

char IsDrag() {
  if (buttonDown) return 0;
  return movedX > 3 || movedX < -3 || movedY > 3 || movedY < -3;
}
