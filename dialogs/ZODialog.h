#pragma once
// Base of every modal dialog of the library: the timers stop while it runs,
// the desktop is modal from its first showing to its closing, it is centred
// on its owner and its controls answer help requests from its help table.
#include "dialogs/ZoFormsSupport.h"

#include <QDialog>

// The desktop's modal state over one dialog window's life: entered when the
// window first shows, left exactly once when it closes or goes.
class ZOModalState {
 public:
  ZOModalState() = default;
  ZOModalState(const ZOModalState &) = delete;
  ZOModalState &operator=(const ZOModalState &) = delete;
  ~ZOModalState() { Leave(); }
  void Enter(QWidget *dialog);
  void Leave();
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
};

// Runs the dialog with the timers stopped and gives their old state back;
// a memory failure is reported and ends the run as cancelled.
int ZORunModal(QDialog *dialog);

class ZODialog : public QDialog {
 public:
  ZODialog(UINT templateId, QWidget *parent);
  ~ZODialog() override;

  virtual int DoModal();
  // Pairs of control id and help context, ended by two zeros; null: none.
  virtual const DWORD *GetHelpIDs();
  UINT TemplateId() const { return templateId_; }

  // Moves the fields into the controls (false) or back, validating (true);
  // false when a validator failed.
  bool UpdateData(bool save = true);

  // OK takes the controls, Cancel and the close box end as cancelled.
  void accept() override;
  void reject() override;

 protected:
  virtual void DoDataExchange(ZODataExchange *dx);
  // Once, before the dialog first shows: the controls are filled.
  virtual bool OnInitDialog();
  // Once, when the dialog window closes.
  virtual void OnDestroy();
  bool event(QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  UINT templateId_;
  ZOModalState modal_;
  bool initialised_ = false;
};
