#include "desktop/ZoLaunchers.h"

#include "desktop/CZOView.h"
#include "dialogs/ZODtpProperty.h"

int SelectToolbox(CZOView *) { return 0; }
int SelectCompToolbox(CZOView *) { return 0; }
int SetVekRegister(CZOView *) { return 0; }
int SetCompVekRegister(CZOView *) { return 0; }
int SetDataRegister(CZOView *) { return 0; }
const char *DoModalSelectList(CZOView *, const char *) { return nullptr; }

void DoModalDtpProperty(CZOView *view) {
  ZODtpProperty dialog(view);
  if (dialog.DoModal() == IDOK) dialog.SetDtpValue();
}
