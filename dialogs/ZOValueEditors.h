#pragma once
// The editors of one value each: a boolean, a number, a one-line string and
// a multi-line text. The caller reads the value field after IDOK.
#include "dialogs/ZODialog.h"

#include <string>

class ZOChangeBoolean : public ZODialog {
 public:
  // 0 selects "true", 1 "false".
  ZOChangeBoolean(int value, QWidget *parent);
  const DWORD *GetHelpIDs() override;
  int m_value;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
};

class ZOChangeNumber : public ZODialog {
 public:
  ZOChangeNumber(double value, QWidget *parent);
  const DWORD *GetHelpIDs() override;
  double m_value;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
};

class ZOChangeString : public ZODialog {
 public:
  ZOChangeString(const std::string &value, QWidget *parent);
  const DWORD *GetHelpIDs() override;
  std::string m_value;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  void OnMultiline();
};

// The edit shows the lines with CR LF; the value comes back with LF.
class ZOChangeMultiString : public ZODialog {
 public:
  ZOChangeMultiString(const std::string &value, QWidget *parent);
  const DWORD *GetHelpIDs() override;
  std::string m_value;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;

 public:
  void accept() override;

 private:
  QString shownText_;
};

// The OK and Cancel buttons on the right of an editor's content.
void AddEditorButtons(ZODialog *dialog, QWidget *content, QWidget *extra = nullptr);
// The exchange of a number edit: a text that is no number fails with the
// standard message.
void DDX_Number(ZODataExchange *dx, int id, double &value);
