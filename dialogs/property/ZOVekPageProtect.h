#pragma once
// The Prevent page: the eleven operation-prevention bits of the selected
// veks; bits their author locked cannot be changed.
#include "dialogs/property/ZOVekPropertyPage.h"

class ZoVekList;

class ZOVekPageProtect : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageProtect(QWidget *parent = nullptr);
  void LoadPage(ZoVekList *veks);
  void ApplyPage() override;
  const DWORD *GetHelpIDs() override;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;

 private:
  ZoVekList *veks_ = nullptr;
  // In the order Move, Save, Connect, Paste, Delete, Copy, Shared Copy,
  // Resize, Popup Menu, Changing View, Moving Outside.
  int checks_[11] = {};
  LONG newProtection_ = 0;
  int refused_ = 0;
};
