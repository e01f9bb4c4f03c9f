#pragma once
// The default font and the print-font switch, which belong with the
// environment services.
#include "wrapper/NxObject.h"

// The default font height (cell height) for fonts made without a face.
int NxGetDefaultFontSize();
// The default face: at most 31 characters, system code page.
const char *NxGetDefaultFontName();
// While on, font metrics measured on a printing device are scaled back to
// screen units.
void NxChangePrintFont(char on);
char NxGetPrintFontFlag();
