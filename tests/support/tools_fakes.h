#pragma once
// The tools facade's change notifications of veks and models, for an
// executable that does not load the desktop library: they do nothing.
// Include it in one source of the executable.
#include "desktop/ToolsFacade.h"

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
void TOOLSChangedGroup(ZoSimpleVek *) {}
void TOOLSChangedSharedcopy(ZoSimpleVek *) {}
}
