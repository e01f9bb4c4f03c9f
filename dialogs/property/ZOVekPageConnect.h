#pragma once
// The Connect page of the vek property sheet: it takes part in the sheet's
// page protocol; its controls come with its own work.
#include "dialogs/property/ZOVekPropertyPage.h"

class ZoSimpleVek;

class ZOVekPageConnect : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageConnect(QWidget *parent = nullptr);
  void LoadPage(ZoSimpleVek *shown);
  void ApplyPage() override;

 protected:
  bool OnInitDialog() override;

 private:
  ZoSimpleVek *shown_ = nullptr;
};
