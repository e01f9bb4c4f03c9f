#include "dialogs/property/ZOVekPageIcon.h"

ZOVekPageIcon::ZOVekPageIcon(QWidget *parent) : ZOVekPropertyPage(3625, parent) {}

bool ZOVekPageIcon::OnInitDialog() {
  LoadPage(shown_);
  return true;
}

void ZOVekPageIcon::LoadPage(ZoSimpleVek *shown) {
  modified_ = 0;
  if (!shown) return;
  shown_ = shown;
}

void ZOVekPageIcon::ApplyPage() {
  UpdateData(true);
  modified_ = 0;
}
