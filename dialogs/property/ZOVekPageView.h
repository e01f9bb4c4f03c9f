#pragma once
// The View page of the vek property sheet: it takes part in the sheet's
// page protocol; its controls come with its own work.
#include "dialogs/property/ZOVekPropertyPage.h"

class ZoVekList;

class ZOVekPageView : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageView(QWidget *parent = nullptr);
  void LoadPage(ZoVekList *shown);
  void ApplyPage() override;

 protected:
  bool OnInitDialog() override;

 private:
  ZoVekList *shown_ = nullptr;
};
