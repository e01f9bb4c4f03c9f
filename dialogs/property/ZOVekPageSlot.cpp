#include "dialogs/property/ZOVekPageSlot.h"

ZOVekPageSlot::ZOVekPageSlot(QWidget *parent) : ZOVekPropertyPage(3630, parent) {}

bool ZOVekPageSlot::OnInitDialog() {
  LoadPage(shown_);
  return true;
}

void ZOVekPageSlot::LoadPage(ZoSimpleVek *shown) {
  modified_ = 0;
  if (!shown) return;
  shown_ = shown;
}

void ZOVekPageSlot::ApplyPage() {
  UpdateData(true);
  modified_ = 0;
}
