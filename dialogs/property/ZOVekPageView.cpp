#include "dialogs/property/ZOVekPageView.h"

ZOVekPageView::ZOVekPageView(QWidget *parent) : ZOVekPropertyPage(3631, parent) {}

bool ZOVekPageView::OnInitDialog() {
  LoadPage(shown_);
  return true;
}

void ZOVekPageView::LoadPage(ZoVekList *shown) {
  modified_ = 0;
  if (!shown) return;
  shown_ = shown;
}

void ZOVekPageView::ApplyPage() {
  UpdateData(true);
  modified_ = 0;
}
