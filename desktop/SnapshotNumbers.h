#pragma once
// Snapshot numbers: each running instance claims numbers from one table in
// the user's registry so that new desktops of two instances are not given
// the same default name.
#include "platform/base/types.h"

// True when another instance of the product runs.
bool IsStartingZO(HINSTANCE instance);
// Claims this instance's first number (at start-up) and answers it.
int InitSnpAllocTable();
// Claims one more number (a new desktop).
int AssignSnpNumber();
// Gives back every number this instance claimed (at exit).
void ReleaseSnpAllocTable();
