#pragma once
// Process-wide state of the work on the desktop that the desk top, the vek
// controllers, the desktop view and the base window share: the operation
// mode, the cursor chosen for the current situation and the frame test.
#include "kernel/model/ZoSimpleController.h"

class NxCursor;
class NxView;

// -1 idle, 0 create, 1 area select, 10 refused, 11 move, 12 copy, 20 place a
// loaded vek.
int &OpMode();

NxCursor *ChangeCursor(int number);
bool SetCursorNormal(NxCursor *cursor);
void ResetCursor();
void ResetCursorEx();
void ChangeVekOperationCursor(ZoSimpleVek *vek, int x, int y, OperateModeType mode);
bool WithInVekFrame(NxView *view, int x, int y);
bool is_visible(NxView *view);
