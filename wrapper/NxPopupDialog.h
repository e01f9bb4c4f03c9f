#pragma once
// A modal dialog run from a named template, with the timers stopped and the
// desktop told that a modal window is open.
#include "platform/dialog/dialog.h"
#include "wrapper/NxPopupMenu.h"

class NxPopupDialog : public NxPopup {
 public:
  NxPopupDialog();
  ~NxPopupDialog() override;
  char CreatePopup(const char *templateName, pf::DialogProc procedure, HINSTANCE instance);
  char Popup(int x, int y) override;
  // The owner defaults to the base window; the position is not used. True
  // when the dialog returned a value other than 0 and -1.
  char Popup(int x, int y, HWND owner);

 private:
  NxPopupDialog(const NxPopupDialog &) = delete;
  NxPopupDialog &operator=(const NxPopupDialog &) = delete;
  char *name_ = nullptr;
  pf::DialogProc procedure_ = nullptr;
  HINSTANCE instance_ = nullptr;
};
