/*
 * Holds the behaviour shared by the pages: the sheet creates a page's window on first use, and
 * edits reported through Changed reach the sheet's Apply button.
 */
#include "dialogs/property/ZOVekPropertyPage.h"

#include "dialogs/property/ZOVekPropertySheet.h"

ZOVekPropertyPage::ZOVekPropertyPage(UINT templateId, QWidget *parent) : QWidget(parent), templateId_(templateId) {
  SetControlId(this, int(templateId));
}

ZOVekPropertyPage::~ZOVekPropertyPage() = default;

const DWORD *ZOVekPropertyPage::GetHelpIDs() { return nullptr; }

QString ZOVekPropertyPage::Caption() const { return FormsText("dlg" + std::to_string(templateId_)); }

void ZOVekPropertyPage::SetModified(BOOL changed) {
  // Touches changed_ alone, which drives the button; modified_, which decides whether Apply writes
  // the page, stays as it is.
  changed_ = changed;
  if (sheet_) sheet_->PageChanged();
}

void ZOVekPropertyPage::CreatePageWindow() {
  if (created_) return;
  // Set before OnInitDialog, so a nested call cannot initialise twice.
  created_ = true;
  OnInitDialog();
}

bool ZOVekPropertyPage::UpdateData(bool save) {
  ZODataExchange dx(this, save);
  DoDataExchange(&dx);
  return !dx.Failed();
}

void ZOVekPropertyPage::DoDataExchange(ZODataExchange *) {}

bool ZOVekPropertyPage::OnInitDialog() { return true; }

void ZOVekPropertyPage::Changed() {
  modified_ = 1;
  SetModified(TRUE);
}

bool ZOVekPropertyPage::event(QEvent *e) {
  if (HandleHelpEvent(this, e, GetHelpIDs())) return true;
  return QWidget::event(e);
}
