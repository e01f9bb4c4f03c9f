#pragma once
// The Label page (the vek's class name, label, file, shared copy and group)
// and the Memo page of the vek property sheet.
#include "dialogs/property/ZOVekPropertyPage.h"

#include <string>

class QLineEdit;
class QPlainTextEdit;
class ZoSimpleVek;
class ZoVekList;

class ZOVekPageLabel : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageLabel(QWidget *parent = nullptr);
  void LoadPage(ZoSimpleVek *vek);
  void ApplyPage() override;
  const DWORD *GetHelpIDs() override;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;

 private:
  ZoSimpleVek *vek_ = nullptr;
  std::string vekName_, label_, file_, sharedCopy_, grouped_;
  QLineEdit *labelEdit_;
};

class ZOVekPageMemo : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageMemo(QWidget *parent = nullptr);
  void LoadPage(ZoVekList *veks);
  void ApplyPage() override;
  const DWORD *GetHelpIDs() override;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;

 private:
  void TextChanged();
  ZoVekList *veks_ = nullptr;
  std::string memo_;
  QPlainTextEdit *memoEdit_;
  bool loading_ = false;
};
