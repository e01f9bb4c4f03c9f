#pragma once
// What the registry dialogs share: their strings and notices, the buttons,
// labelled edits and OK/Cancel pair they are laid out from, and the user
// directory their file choosers open in.
#include "platform/base/types.h"

#include <string>

class QBoxLayout;
class QDialog;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class ZODialog;

namespace zoregistry {

// The string of the id (empty when missing).
std::string S(UINT id);
// The string of the id in an information box.
int info(UINT id);

bool equalNoCase(const std::string &a, const std::string &b);
// Without leading and trailing spaces.
std::string trimmed(const std::string &s);

// A button of the id and text key added to the layout; Return does not press it.
QPushButton *button(QWidget *dialog, int id, const std::string &key, QLayout *layout);
// The label of the text key and an edit of the id under it.
QLineEdit *edit(QWidget *dialog, int id, const std::string &label, QVBoxLayout *layout);
// OK (the default button) and Cancel added to the layout, ending the dialog.
void okCancel(QDialog *dialog, QBoxLayout *layout);

// The line edit of the id, or null.
QLineEdit *lineEdit(QWidget *dialog, int id);
// Gives the edit of the id the focus with its whole text selected.
void selectText(QWidget *dialog, int id);

// The user directory; without one of its own, the installation's "usr" folder.
std::string userDirectory();

// A file chosen in a file dialog that opens in the directory with the filter
// string of the id, put in the dialog's field between taking its controls and
// showing them again; nothing changes after Cancel.
void browseInto(ZODialog *dialog, std::string *field, const std::string &directory, UINT filter);

}  // namespace zoregistry
