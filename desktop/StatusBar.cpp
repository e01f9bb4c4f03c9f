#include "desktop/StatusBar.h"

#include "desktop/DesktopGlobals.h"

namespace {

// The string the status bar shows while the operation is under way.
const char *operationPrompt(OperateModeType mode) {
  switch (static_cast<int>(mode)) {
    case 3:
    case 8:
    case 15: return "Point the new position";
    case 4:
    case 7: return "Set the size";
    case 11:
    case 16: return "A vek cannot be moved";
    case 12: return "A vek cannot be resized";
    case 99: return "Point the position of the copy";
    default: return "For Help, press F1";
  }
}

}  // namespace

// The coordinate panes come with the main frame's status bar; a process
// without the frame has none to show them in.
void SetStatusPoint(int, int) {}
void SetStatusSize(int, int, int, int) {}

char SetVekOperationMessage(OperateModeType mode) { return SetStatusBarText(operationPrompt(mode)); }
