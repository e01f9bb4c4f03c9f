#pragma once
// The command-enable table: one entry per command code (0 to 99 the vek
// commands, 100 to 199 the desktop's own), read and written by the frame's
// menus and by the kernel's vek menus alike.
#include "platform/base/types.h"

class CZOMainFrame;
class QMenu;

char IsEnableMenu(UINT code);
// Stores the value when the code is below 200 and it differs; 1 when stored.
char EnableMenu(UINT code, char value);
// Recomputes the vek half and copies it into the vek menu's enable bytes.
char *DefaultVekEnableMenu();
// The vek menu's enable bytes as last copied.
char *GetDefaultVekEnableMenu();
// Set while the frame recomputes the table for a menu of its menu bar.
char &IsDeskTopCall();

// Recomputes the table for a menu about to open: a menu of the frame's menu
// bar by its position, any other by the kind of the context menu up.
void MenuPopupEnabling(CZOMainFrame *frame, QMenu *popup);
