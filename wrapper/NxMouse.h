#pragma once
// The mouse: button state, pointer position, the mouse grab view and the
// process's current cursor, whose change to and from the wait cursor tells
// the input filter which queued input to drop.
#include "wrapper/NxCursor.h"
#include "wrapper/NxSensor.h"

class NxMouse : public NxSensor {
 public:
  NxMouse();
  NxMouse(const NxMouse &other);
  ~NxMouse() override;

  // 0 any of left, right and middle; 1 left; 2 right; 3 middle.
  char IsButtonPressed(int button);
  NxPoint GetMouseCursorXY(NxView *view);
  char SetMouseCursorXY(NxView *view, int x, int y);
  char SetGrabView(NxView *view) override;
  char ResetGrabView() override;
  const NxView *GetGrabView() override;
  // The mouse keeps its own copy of the cursor and shows it.
  char SetCursor(NxCursor *cursor);
  const NxCursor *GetCursor();

 private:
  friend void NxRestoreMouseCursor();
  static void ShowCurrent();
  static NxCursor *cursor_;  // null: the default cursor
};

NxCursor *GetMouseDefaultCursor();
void NxSetCapture();
void NxReleaseCapture();
