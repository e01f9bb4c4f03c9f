#include "desktop/ZoLaunchers.h"

int SelectToolbox(CZOView *) { return 0; }
int SelectCompToolbox(CZOView *) { return 0; }
int SetVekRegister(CZOView *) { return 0; }
int SetCompVekRegister(CZOView *) { return 0; }
int SetDataRegister(CZOView *) { return 0; }
int DoModalDtpProperty(CZOView *) { return 0; }
const char *DoModalSelectList(CZOView *, const char *) { return nullptr; }

