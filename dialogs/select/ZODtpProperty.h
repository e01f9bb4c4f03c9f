#pragma once
// The Desktop Properties dialog. It holds the desktop's title in operational
// mode; the desktop's modes are kept as they are.
#include "dialogs/ZODialog.h"

#include <string>

class QLineEdit;

class ZODtpProperty : public ZODialog {
 public:
  explicit ZODtpProperty(QWidget *parent);
  // Writes the dialog's values back to the desk top.
  void SetDtpValue();
  QLineEdit *TitleEdit() const { return title_; }

 private:
  QLineEdit *title_ = nullptr;
};
