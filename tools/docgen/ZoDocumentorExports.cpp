#include "tools/docgen/Zokscribe.h"

#include "desktop/DesktopGlobals.h"
#include "platform/dialog/dialog.h"
#include "platform/window/window.h"

extern "C" {

void initDocumentor() {}

// The generator's dialog comes with the generator's own work; until then the
// user is told that it is not there.
int openDocumentor(HWND window, ZoVekList *) {
  HWND owner = window ? pf::topLevelWindow(window) : nullptr;
  SetModalOpen(1);
  pf::messageBox(owner, "The Document Generator is not available yet.", "Document Generator",
                 pf::mb::Ok | pf::mb::IconExclamation);
  SetModalOpen(0);
  return 1;
}
}
