#include "kernel/services/ZoMain.h"

namespace {
ZOMessage *theCatalogue = nullptr;
}

void SetErrMsg(ZOMessage *catalogue) { theCatalogue = catalogue; }
ZOMessage *GetDesktopErrMsg() { return theCatalogue; }
ZOMessage *Get_ErrMsg() { return theCatalogue; }
