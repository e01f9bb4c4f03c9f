#pragma once
// The desktop library's calls that the kernel makes while it loads and saves,
// for an executable that does not load that library: they do nothing.
#include "kernel/model/ZoDesktopCalls.h"
#include "desktop/DesktopGlobals.h"
#include "platform/base/types.h"

extern "C" {
void TOOLSChangedSlotlist(ZoSimpleModel *) {}
void TOOLSChangedSlotValue(ZoSimpleModel *, int) {}
void TOOLSChangedConnect(ZoSimpleVek *) {}
void TOOLSChangedPaste(ZoSimpleVek *) {}
void TOOLSChangedShow(ZoSimpleVek *) {}
void TOOLSChangedHide(ZoSimpleVek *) {}
void TOOLSChangedRaise(ZoSimpleVek *) {}
void TOOLSChangedLower(ZoSimpleVek *) {}
void TOOLSChangedSize(ZoSimpleVek *) {}
void TOOLSChangedPosition(ZoSimpleVek *) {}
void TOOLSChangedSelect(ZoSimpleVek *) {}
void TOOLSChangedDelete(ZoSimpleVek *) {}
void TOOLSChangedOwnname(ZoSimpleVek *) {}
}
char EnableMenu(UINT, char) { return 0; }
char *GetDefaultVekEnableMenu() {
  static char defaults[100];
  return defaults;
}
char &IsDeskTopCall() {
  static char call = 0;
  return call;
}
int &AppIsRuntime() {
  static int value = 0;
  return value;
}
char SetStatusBarText(const char *) { return 0; }
char ShowProgress(char, const char *, int) { return 1; }
void StepProgress() {}
void ChangeVekProperty() {}
void OnFileAppExit(char) {}
const char *GetINIOption(const char *, const char *) { return nullptr; }
const char *GetZODirectory() { return ""; }
