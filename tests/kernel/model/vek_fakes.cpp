// The tools facade's change notifications of veks, for a test executable
// that does not load the desktop library.
#include "kernel/model/ZoDesktopCalls.h"

extern "C" {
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
