/*
 * Gives modal dialogs a common life cycle over Qt's show and hide events. The first showing calls
 * OnInitDialog, which fills the controls and enters the modal state; hiding calls OnDestroy, which
 * leaves it. Overrides of either must call the base version to keep this pairing.
 */
#include "dialogs/ZODialog.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/DialogHelpers.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxTimer.h"

#include <QShowEvent>

#include <new>

void ZOModalState::Enter(QWidget *dialog) {
  if (open_) return;
  open_ = true;
  SetModalOpen(1);
  AdjustTheDialogPosition(dialog, dialog->parentWidget());
}

void ZOModalState::Leave() {
  if (!open_) return;
  open_ = false;
  SetModalOpen(0);
}

int ZORunModal(QDialog *dialog) {
  // The old state is put back, not simply cleared, so a nested dialog leaves the timers stopped
  // for the outer one.
  const char stopped = NxSetTimerStop(1);
  int result;
  try {
    result = dialog->exec();
  } catch (const std::bad_alloc &) {
    DialogMessageText(pf::fromQString(FormsText("memory")), MB_OK, 0);
    result = IDCANCEL;
  }
  NxSetTimerStop(stopped);
  return result;
}

ZODialog::ZODialog(UINT templateId, QWidget *parent) : QDialog(parent), templateId_(templateId) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setWindowTitle(FormsText("dlg" + std::to_string(templateId)));
}

ZODialog::~ZODialog() = default;

int ZODialog::DoModal() { return ZORunModal(this); }

const DWORD *ZODialog::GetHelpIDs() { return nullptr; }

void ZODialog::DoDataExchange(ZODataExchange *) {}

bool ZODialog::UpdateData(bool save) {
  ZODataExchange dx(this, save);
  DoDataExchange(&dx);
  return !dx.Failed();
}

bool ZODialog::OnInitDialog() {
  UpdateData(false);
  modal_.Enter(this);
  return true;
}

void ZODialog::OnDestroy() { modal_.Leave(); }

void ZODialog::accept() {
  // A failed validator keeps the dialog open.
  if (!UpdateData(true)) return;
  done(IDOK);
}

void ZODialog::reject() { done(IDCANCEL); }

bool ZODialog::event(QEvent *e) {
  if (HandleHelpEvent(this, e, GetHelpIDs())) return true;
  return QDialog::event(e);
}

void ZODialog::showEvent(QShowEvent *e) {
  if (!initialised_ && !e->spontaneous()) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(e);
}

void ZODialog::hideEvent(QHideEvent *e) {
  QDialog::hideEvent(e);
  if (!e->spontaneous() && initialised_) {
    // Cleared so that a later showing runs OnInitDialog again.
    initialised_ = false;
    OnDestroy();
  }
}
