#pragma once
// The desktop frame's calls that the kernel makes (command enabling, status,
// progress, settings), for an executable that does not load the desktop
// library: they do nothing. Include it in one source of the executable.
#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "platform/base/types.h"
#include "platform/window/window.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxMessage.h"

char EnableMenu(UINT, char) { return 0; }
char *GetDefaultVekEnableMenu() {
  static char defaults[100];
  return defaults;
}
char *DefaultVekEnableMenu() { return GetDefaultVekEnableMenu(); }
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
void SetStatusPoint(int, int) {}
void SetStatusSize(int, int, int, int) {}
char SetVekOperationMessage(OperateModeType) { return 0; }
int SetModalOpen(char) { return 0; }
void AboutDialog() {}
HCURSOR LoadMfcCursor(int kind) { return kind >= 1 && kind <= 16 ? pf::loadCursor(pf::idc::Arrow) : nullptr; }
void OnFileAppExit(char) {}
const char *GetINIOption(const char *, const char *) { return nullptr; }
const char *GetZODirectory() { return ""; }
char IsToolBar() { return 1; }
char IsStatusBar() { return 1; }
int GetScrollMode() { return 2; }
int GetDesktopRegion(NxRectangle *) { return -1; }
char ChangeDesktopAttributes(NxRectangle *, int, char, char, int, NXSCROLLBARMODE) { return 0; }
int GetInputMode() { return 0; }
int SetInputMode(int) { return 1; }
char SetRuntimeTitle(char *) { return 1; }
struct tagOPENFILENAME_INFO;
char GetSelectFileName(tagOPENFILENAME_INFO *) { return 0; }
