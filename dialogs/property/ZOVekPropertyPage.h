#pragma once
// What every page of the vek property sheet shares: its caption from its
// template, the modified flag that enables the sheet's Apply button, the busy
// flag that keeps the window from refilling it, data exchange and help.
#include "dialogs/ZoFormsSupport.h"

#include <QWidget>

class ZOVekPropertySheet;

class ZOVekPropertyPage : public QWidget {
 public:
  explicit ZOVekPropertyPage(UINT templateId, QWidget *parent = nullptr);
  ~ZOVekPropertyPage() override;

  // Writes the controls to the vek or veks.
  virtual void ApplyPage() = 0;
  virtual const DWORD *GetHelpIDs();

  UINT TemplateId() const { return templateId_; }
  QString Caption() const;
  int IsModified() const { return modified_; }
  int IsBusy() const { return busy_; }
  // The page's state as the sheet's Apply button shows it.
  void SetModified(BOOL changed);
  BOOL IsChanged() const { return changed_; }
  // The page window exists once the sheet first made the page active.
  bool HasWindow() const { return created_; }
  // Called by the sheet when it first makes the page active.
  void CreatePageWindow();
  bool UpdateData(bool save = true);
  void SetSheet(ZOVekPropertySheet *sheet) { sheet_ = sheet; }

 protected:
  virtual void DoDataExchange(ZODataExchange *dx);
  // Once, when the page window comes to exist: loads what it holds.
  virtual bool OnInitDialog();
  // A control changed: the page is modified and Apply is enabled.
  void Changed();
  bool event(QEvent *e) override;

  int modified_ = 0;
  int busy_ = 0;

 private:
  UINT templateId_;
  BOOL changed_ = FALSE;
  bool created_ = false;
  ZOVekPropertySheet *sheet_ = nullptr;
};
