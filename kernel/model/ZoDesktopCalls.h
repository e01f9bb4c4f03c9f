#pragma once
// What the kernel calls in the desktop library. The library is loaded with
// the kernel and binds these at run time.
#include "platform/base/types.h"
#include "kernel/model/ZoSimpleController.h"

class ZoSimpleModel;
class ZoSimpleVek;

// The tools facade.
#include "desktop/ToolsFacade.h"

// The command-enable table shared by the vek menus and the desktop's menus.
char EnableMenu(UINT code, char value);
char *GetDefaultVekEnableMenu();
char &IsDeskTopCall();

// The frame's default enabling of the vek menu, its status bar and its
// property window. Weak: a process without the desktop frame has none, and
// the kernel then leaves them out.
char *DefaultVekEnableMenu() __attribute__((weak));
void SetStatusPoint(int x, int y) __attribute__((weak));
void SetStatusSize(int x, int y, int width, int height) __attribute__((weak));
char SetVekOperationMessage(OperateModeType mode) __attribute__((weak));
void ChangeVekProperty() __attribute__((weak));
