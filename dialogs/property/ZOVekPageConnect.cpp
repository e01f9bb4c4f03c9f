#include "dialogs/property/ZOVekPageConnect.h"

ZOVekPageConnect::ZOVekPageConnect(QWidget *parent) : ZOVekPropertyPage(3624, parent) {}

bool ZOVekPageConnect::OnInitDialog() {
  LoadPage(shown_);
  return true;
}

void ZOVekPageConnect::LoadPage(ZoSimpleVek *shown) {
  modified_ = 0;
  if (!shown) return;
  shown_ = shown;
}

void ZOVekPageConnect::ApplyPage() {
  UpdateData(true);
  modified_ = 0;
}
