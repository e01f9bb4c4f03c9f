#pragma once
// The status services of the desktop frame: the coordinate panes and the
// prompt of the current operation. Without a frame they show nothing.
#include "kernel/model/ZoSimpleController.h"

// Pane 1 shows the point; pane 2 is cleared when asked.
void SetPointFirst(int x, int y, char clearSecond);
// Pane 2 shows the size from the first point, each at least 10.
void SetPointSecond(int x, int y);
void SetStatusPoint(int x, int y);
void SetStatusSize(int x, int y, int width, int height);
char SetVekOperationMessage(OperateModeType mode);
