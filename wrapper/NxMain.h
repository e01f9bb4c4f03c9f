#pragma once
// Start-up and end of the wrapper, the command-line switches it takes, input
// control and the filter that drops input while the system is busy.
#include "wrapper/NxEvent.h"

class NxMain : public NxObject {
 public:
  NxMain();
  ~NxMain() override;

  static void GetUserOptions(int *argc, char ***argv, char *commandLine);
  static char SetEventMask(unsigned mask);
  static unsigned GetEventMask();
  static char ClearEvents();

 private:
  static void SetApplicationHandle(HINSTANCE instance) { NxGWrap::SetApplicationHandle(instance); }
  static unsigned eventMask;
};

void NxMainInit();
void NxMainEnd();

// The wrapper option flag: 1 after "-NOMENU", 2 after "-NOTITLE".
int &NxWrapperOption();

char NxEnableInputEvent(char enable);
char NxGetEnableInputEvent();
void NxDisablePaint(char disable);
char NxIsPaintDisabled();
char NxPaletteChangeRedraw(char mode);
char NxGetPaletteMode();
char NxEventHandlerStop(char stop);
char NxGetEventHandlerStop();
int CheckEventMask(MSG *message);

// Wrapper globals shared with the mouse and the menus: the busy mark the
// mouse stamps around its wait cursor, and the flag of an open popup menu.
std::uint32_t &NxBusyMark();
char &NxPopupMenuShown();
// Set when a top-level view moved, resized, appeared or went away: the window
// procedure then refreshes the scroll bars within ten messages.
char &NxScrollRefresh();
// Shows the mouse's current cursor again (the mouse defines it).
void NxRestoreMouseCursor();
