#pragma once
// What the kernel calls in the desktop library. The library is loaded with
// the kernel and binds these at run time.
#include "platform/base/types.h"

class ZoSimpleModel;
class ZoSimpleVek;

// The tools facade, exported with C linkage.
extern "C" {
void TOOLSChangedSlotlist(ZoSimpleModel *model);
void TOOLSChangedSlotValue(ZoSimpleModel *model, int slot);
void TOOLSChangedConnect(ZoSimpleVek *vek);
}

// The command-enable table shared by the vek menus and the desktop's menus.
char EnableMenu(UINT code, char value);
char *GetDefaultVekEnableMenu();
char &IsDeskTopCall();
