#pragma once
// The stand-in for dialog resources: a template name maps to a factory that
// builds the dialog. Libraries that bring dialogs register them at load.
#include "platform/dialog/dialog.h"

#include <QDialog>

namespace pf {

// Builds the dialog, owned by the owner widget (may be null); the procedure
// the caller gave, for the dialog to call as it likes. The dialog's exec()
// result is the dialog's result.
using DialogFactory = QDialog *(*)(QWidget *owner, DialogProc proc);
// Names match without regard to case; a null factory removes the name.
void registerDialogTemplate(const char *name, DialogFactory factory);

}  // namespace pf
