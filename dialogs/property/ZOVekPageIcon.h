#pragma once
// The Icon page of the vek property sheet: it takes part in the sheet's
// page protocol; its controls come with its own work.
#include "dialogs/property/ZOVekPropertyPage.h"

class ZoSimpleVek;

class ZOVekPageIcon : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageIcon(QWidget *parent = nullptr);
  void LoadPage(ZoSimpleVek *shown);
  void ApplyPage() override;

 protected:
  bool OnInitDialog() override;

 private:
  ZoSimpleVek *shown_ = nullptr;
};
