// What the wrapper calls in the kernel and the desktop library, for this
// executable, which loads neither: no settings, no install directory, no move
// cursor, a few stock cursors, and an out-of-memory handler that counts.
#include "tests/wrapper/upward_fakes.h"

#include "platform/window/window.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxSystem.h"

int zotest::memoryErrorCalls = 0;

const char *GetINIOption(const char *, const char *) { return nullptr; }
const char *GetZODirectory() { return ""; }
void ChangeMoveCursor(NxView *, int, int) {}

HCURSOR LoadMfcCursor(int kind) {
  switch (kind) {
    case 1: return pf::loadCursor(pf::idc::Arrow);
    case 2: return pf::loadCursor(pf::idc::Cross);
    case 3: return pf::loadCursor(pf::idc::IBeam);
    case 15: return pf::loadCursor(pf::idc::Wait);
    default: return nullptr;
  }
}

int ZOMemoryErrorHandle_(unsigned) { return ++zotest::memoryErrorCalls; }
