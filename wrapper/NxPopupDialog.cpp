/*
 * Holds a copy of a template name with its dialog procedure and module, and runs them as a modal
 * dialog on request. CreatePopup must come before Popup, which encloses the dialog between a timer
 * stop and the modal-open flag.
 */
#include "wrapper/NxPopupDialog.h"

#include "wrapper/NxMessage.h"
#include "wrapper/NxTimer.h"

#include <cstring>

NxPopupDialog::NxPopupDialog() = default;
NxPopupDialog::~NxPopupDialog() { NxDelete(name_); }

char NxPopupDialog::CreatePopup(const char *templateName, pf::DialogProc procedure, HINSTANCE instance) {
  NxDelete(name_);
  name_ = nullptr;
  // A null template name leaves name_ null, and Popup then returns 0 before it touches the timers.
  if (templateName) {
    const std::size_t n = std::strlen(templateName) + 1;
    name_ = static_cast<char *>(NxNew(unsigned(n)));
    std::memcpy(name_, templateName, n);
  }
  procedure_ = procedure;
  instance_ = instance;
  return 1;
}

char NxPopupDialog::Popup(int x, int y) { return Popup(x, y, nullptr); }

char NxPopupDialog::Popup(int, int, HWND owner) {
  if (!name_ || !procedure_) return 0;
  if (!owner) owner = GetBaseWindowHandle();
  HINSTANCE instance = instance_ ? instance_ : GetApplicationHandle();
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  const std::intptr_t result = pf::dialogBox(instance, name_, owner, procedure_);
  SetModalOpen(0);
  NxSetTimerStop(stopped);
  return (result != 0 && result != -1) ? 1 : 0;
}
