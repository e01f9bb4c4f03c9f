#pragma once
// Message boxes and modal dialogs. Dialog templates are named: the name maps
// to a factory that builds the dialog (dialogtemplate.h registers them).
#include "platform/window/window.h"

namespace pf {

// Message-box styles and answers, valued as the system values them.
namespace mb {
inline constexpr unsigned Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                          RetryCancel = 0x5, TypeMask = 0xF, IconHand = 0x10, IconQuestion = 0x20,
                          IconExclamation = 0x30, IconAsterisk = 0x40, IconMask = 0xF0, TaskModal = 0x2000;
}
namespace answer {
inline constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}

// Shows a modal box (texts in the system code page) and answers the button
// chosen; closing the box answers Cancel where it has one.
int messageBox(Window *owner, const char *text, const char *caption, unsigned style);
void messageBeep();

// A dialog procedure gets the dialog's messages; its init message comes
// before the dialog shows.
using DialogProc = std::intptr_t (*)(Window *dialog, unsigned message, WPARAM wParam, LPARAM lParam);
// Runs the named dialog modally over the owner; the dialog's result, -1 when
// no template of that name exists.
std::intptr_t dialogBox(Instance *instance, const char *templateName, Window *owner, DialogProc proc);
bool dialogTemplateExists(const char *templateName);

}  // namespace pf
