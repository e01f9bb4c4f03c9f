#pragma once
// Process-wide flags of the busy cursor, shared by the mouse and the kernel's
// cursor operations.
#include "wrapper/NxObject.h"

// Set (at load): changes to and from the wait cursor arm the input filter.
char &IsCancelEvent();
// Set while the wait cursor is the mouse's current cursor.
char &IsWaitCursor();
