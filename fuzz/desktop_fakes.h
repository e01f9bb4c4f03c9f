#pragma once
// The desktop library's calls that the kernel makes while it loads and saves,
// for an executable that does not load that library: they do nothing.
#include "tests/support/frame_fakes.h"

extern "C" {
void TOOLSChangedSlotlist(ZoSimpleModel *) {}
void TOOLSChangedSlotValue(ZoSimpleModel *, int) {}
void TOOLSChangedConnect(ZoSimpleVek *) {}
void TOOLSChangedPaste(ZoSimpleVek *) {}
void TOOLSChangedShow(ZoSimpleVek *) {}
void TOOLSChangedHide(ZoSimpleVek *) {}
void TOOLSChangedRaise(ZoSimpleVek *) {}
void TOOLSChangedLower(ZoSimpleVek *) {}
void TOOLSChangedSize(ZoSimpleVek *) {}
void TOOLSChangedPosition(ZoSimpleVek *) {}
void TOOLSChangedSelect(ZoSimpleVek *) {}
void TOOLSChangedDelete(ZoSimpleVek *) {}
void TOOLSChangedOwnname(ZoSimpleVek *) {}
}
