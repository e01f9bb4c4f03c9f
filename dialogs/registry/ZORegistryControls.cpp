/*
 * Shared helpers for the registry dialogs: they look up dialog text, build labelled controls that
 * carry ids, find those controls again by id, and carry a chosen file into a dialog's field. No
 * state is kept here; the dialog passed in owns the widgets.
 */
#include "dialogs/registry/ZORegistryControls.h"

#include "desktop/BitmapUtilities.h"
#include "platform/library/library.h"
#include "dialogs/ZODialog.h"
#include "dialogs/ZoFormsSupport.h"
#include "dialogs/registry/ZORegistry.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <strings.h>

namespace zoregistry {

std::string S(UINT id) {
  std::string s;
  LoadDialogString(id, s);
  return s;
}

int info(UINT id) { return DialogMessageBox(id, MB_OK | MB_ICONINFORMATION); }

bool equalNoCase(const std::string &a, const std::string &b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Strips spaces only, so tabs stay; "  ab " gives first = 2, last = 3 and substr(2, 2) = "ab".
std::string trimmed(const std::string &s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

QPushButton *button(QWidget *dialog, int id, const std::string &key, QLayout *layout) {
  auto *b = new QPushButton(FormsText(key), dialog);
  SetControlId(b, id);
  // Otherwise Enter in a line edit could press this button.
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

QLineEdit *edit(QWidget *dialog, int id, const std::string &label, QVBoxLayout *layout) {
  auto *text = new QLabel(FormsText(label), dialog);
  auto *e = new QLineEdit(dialog);
  SetControlId(e, id);
  text->setBuddy(e);
  layout->addWidget(text);
  layout->addWidget(e);
  return e;
}

void okCancel(QDialog *dialog, QBoxLayout *layout) {
  const OkCancelButtons b = AddOkCancel(dialog, layout, FormsText("ok"), FormsText("cancel"));
  b.ok->setAutoDefault(false);
  b.cancel->setAutoDefault(false);
}

// Null when the id has no control or the control is not a line edit.
QLineEdit *lineEdit(QWidget *dialog, int id) { return qobject_cast<QLineEdit *>(GetDlgItem(dialog, id)); }

void selectText(QWidget *dialog, int id) {
  if (QLineEdit *e = lineEdit(dialog, id)) {
    e->setFocus();
    e->selectAll();
  }
}

std::string userDirectory() {
  std::string dir = GetEnvString("ZOUSRDIR");
  // A lone backslash selects the usr directory under ZODIR, which must end in a separator since
  // none is added.
  if (dir == "\\") dir = GetEnvString("ZODIR") + "usr\\";
  return dir;
}

void browseInto(ZODialog *dialog, std::string *field, const std::string &directory, UINT filter) {
  const std::string chosen = ZOChooseFile(dialog, directory, S(filter));
  if (chosen.empty()) return;
  // Saves what the user has typed into the members first; the later UpdateData(false) would
  // otherwise overwrite it with old values.
  dialog->UpdateData(true);
  // Libraries are listed as their installed files and named as the system names them.
  *field = filter == 36244 || filter == 36308 ? pf::systemLibraryName(chosen) : chosen;
  dialog->UpdateData(false);
}

}  // namespace zoregistry
