#pragma once
// Process-wide flags of the busy cursor, shared by the mouse and the kernel's
// cursor operations.
#include "wrapper/NxObject.h"

// Set (at load): changes to and from the wait cursor arm the input filter.
char &IsCancelEvent();
// Set while the wait cursor is the mouse's current cursor.
char &IsWaitCursor();

// Message boxes. Each ends the start-up picture, stops the timers and tells
// the desktop that a modal window is open for as long as it is shown.
class NxMessage : public NxGWrap {
 public:
  NxMessage();
  ~NxMessage() override;
  void Notice(const char *text, const char *caption);
  // True when Yes was chosen.
  char Confirm(const char *text, const char *caption);
  // Buttons and answer: 1 Yes, 2 No, 4 Cancel, 8 OK, 16 Retry; the extra
  // style (icon and similar platform flags) is added unchanged.
  int Message(const char *text, const char *caption, int buttons, unsigned style);
  static void Beep();
};

// The owner window of message boxes (null: none); returns the previous one.
HWND NxSetMsgParent(HWND window);

// The desktop library's modal nesting (bound when the libraries are loaded).
int SetModalOpen(char open);
