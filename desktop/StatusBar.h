#pragma once
// The status services of the desktop frame: the coordinate panes and the
// prompt of the current operation. Without a frame they show nothing.
#include "kernel/model/ZoSimpleController.h"

void SetStatusPoint(int x, int y);
void SetStatusSize(int x, int y, int width, int height);
char SetVekOperationMessage(OperateModeType mode);
