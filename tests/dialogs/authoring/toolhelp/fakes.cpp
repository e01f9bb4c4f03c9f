// The desktop library's functions that the kernel and the tool help call, for
// a test executable that does not load that library. The tools facade's
// notices are recorded.
#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "tests/dialogs/authoring/toolhelp/support.h"

#include <map>
#include <string>

std::vector<std::pair<std::string, const void *>> &zoguide::Tools::events() {
  static std::vector<std::pair<std::string, const void *>> list;
  return list;
}

namespace {
void record(const char *name, const void *about) { zoguide::Tools::events().emplace_back(name, about); }
}  // namespace

extern "C" {
void TOOLSChangedSlotlist(ZoSimpleModel *model) { record("Slotlist", model); }
void TOOLSChangedSlotValue(ZoSimpleModel *model, int) { record("SlotValue", model); }
void TOOLSChangedConnect(ZoSimpleVek *vek) { record("Connect", vek); }
void TOOLSChangedPaste(ZoSimpleVek *vek) { record("Paste", vek); }
void TOOLSChangedShow(ZoSimpleVek *vek) { record("Show", vek); }
void TOOLSChangedHide(ZoSimpleVek *vek) { record("Hide", vek); }
void TOOLSChangedRaise(ZoSimpleVek *vek) { record("Raise", vek); }
void TOOLSChangedLower(ZoSimpleVek *vek) { record("Lower", vek); }
void TOOLSChangedSize(ZoSimpleVek *vek) { record("Size", vek); }
void TOOLSChangedPosition(ZoSimpleVek *vek) { record("Position", vek); }
void TOOLSChangedSelect(ZoSimpleVek *vek) { record("Select", vek); }
void TOOLSChangedDelete(ZoSimpleVek *vek) { record("Delete", vek); }
void TOOLSChangedOwnname(ZoSimpleVek *vek) { record("Ownname", vek); }
void TOOLSChangedOutput(ZoSimpleVek *vek) { record("Output", vek); }
void TOOLSChangedLine(ZoSimpleVek *vek) { record("Line", vek); }
void TOOLSChangedGroup(ZoSimpleVek *vek) { record("Group", vek); }
}

char EnableMenu(UINT, char) { return 0; }
char *GetDefaultVekEnableMenu() {
  static char table[100];
  return table;
}
char &IsDeskTopCall() {
  static char flag = 0;
  return flag;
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
