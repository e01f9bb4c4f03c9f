#pragma once
// The document generator. Plain C exports for the desktop's tools facade.
#include "platform/base/types.h"

class ZoVekList;

extern "C" {
void initDocumentor();
int openDocumentor(HWND window, ZoVekList *veks);
}
