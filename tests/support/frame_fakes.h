#pragma once
// The desktop frame's calls that the kernel makes (command enabling, status,
// progress, settings), for an executable that does not load the desktop
// library: they do nothing. Include it in one source of the executable.
#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "platform/base/types.h"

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
