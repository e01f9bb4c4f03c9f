#pragma once
// The document generator. Plain C exports for the desktop's tools facade,
// and the generation driver its window calls.
#include "platform/base/types.h"

class ZoVekList;
class CDocDlg;
class ZoDocEnv;
class ZoDocOutput;
class ZoDocData;

extern "C" {
void initDocumentor();
int openDocumentor(HWND window, ZoVekList *veks);
}

// The generation: the message id of its result (157 no error).
int GenerateDocument(CDocDlg *dialog, ZoDocEnv *env, ZoVekList *veks);
int RunDocumentForm(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, ZoVekList *veks, int selector, int count,
                    int pass);
// 1 text, 2 RTF, 3 HTML, 0 anything else.
int OutputKindOfFile(const char *name);
// Called when the generator's window goes.
void CloseDocumentor();
void BeginDocumentorModal();
void EndDocumentorModal();
// The open generator window, or null.
CDocDlg *DocumentorDialog();
