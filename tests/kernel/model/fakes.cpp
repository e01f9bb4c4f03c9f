// The desktop library's functions that the kernel calls, for a test
// executable that does not load that library.
#include "tests/kernel/model/support.h"

#include "kernel/model/ZoDesktopCalls.h"
#include "platform/window/window.h"
#include "tests/support/tools_fakes.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxMessage.h"

// Stands in for desktop functions with link-time replacements that keep their state in static
// members of DesktopTable and FrameCalls. A test sets those members before running kernel code,
// and the getters here hand the values back; setters and event calls write values, counters or
// last arguments there for the test to check afterwards. Nothing in these functions resets the
// state between tests, so values carry over within one process unless a test clears them.
char zotest::DesktopTable::enable[200];
char zotest::DesktopTable::vekMenuDefaults[100];
char zotest::DesktopTable::deskTopCall;

char EnableMenu(UINT code, char value) {
  // The range test must come first, since it guards the index into the 200-entry table. The result
  // reports a change, not success: with entry 5 at 0, EnableMenu(5, 1) gives 1, and the same call
  // repeated gives 0.
  if (code >= 200 || zotest::DesktopTable::enable[code] == value) return 0;
  zotest::DesktopTable::enable[code] = value;
  return 1;
}
char *GetDefaultVekEnableMenu() { return zotest::DesktopTable::vekMenuDefaults; }
// The view's vek enabling is the desktop's: the defaults stay as the tests set them.
char *DefaultVekEnableMenu() { return zotest::DesktopTable::vekMenuDefaults; }
void SetStatusPoint(int, int) {}
void SetStatusSize(int, int, int, int) {}
char SetVekOperationMessage(OperateModeType) { return 0; }
// Kinds 1 to 16 all share the arrow, so a test can tell a valid kind from an invalid one but not
// one valid kind from another.
HCURSOR LoadMfcCursor(int kind) { return kind >= 1 && kind <= 16 ? pf::loadCursor(pf::idc::Arrow) : nullptr; }
// Returns a reference, so callers can assign the flag through the call as well as read it.
char &IsDeskTopCall() { return zotest::DesktopTable::deskTopCall; }

// The desktop library's settings and frame calls.
#include "desktop/DesktopGlobals.h"
#include "tests/kernel/services/support.h"

char zotest::FrameCalls::progressShown;
int zotest::FrameCalls::progressSteps;
int zotest::FrameCalls::progressStepped;
int zotest::FrameCalls::exitCalls;
char zotest::FrameCalls::exitAsked;

int &AppIsRuntime() {
  static int value = 0;
  return value;
}
char SetStatusBarText(const char *) { return 0; }
char ShowProgress(char show, const char *, int steps) {
  zotest::FrameCalls::progressShown = show;
  // Only showing restarts the count; hiding leaves both step numbers in place, so they can still
  // be compared after the progress display has closed.
  if (show) {
    zotest::FrameCalls::progressSteps = steps;
    zotest::FrameCalls::progressStepped = 0;
  }
  return 1;
}
void StepProgress() { ++zotest::FrameCalls::progressStepped; }
void ChangeVekProperty() {}
void OnFileAppExit(char ask) {
  ++zotest::FrameCalls::exitCalls;
  zotest::FrameCalls::exitAsked = ask;
}

// The product's ini section and the registered install directory, as the
// tests set them.
std::map<std::string, std::string> zotest::FrameCalls::ini;
std::string zotest::FrameCalls::installDirectory;

const char *GetINIOption(const char *section, const char *key) {
  // The result points into this one buffer, so the next successful lookup overwrites it; a caller
  // that needs two values must copy the first.
  static std::string buffer;
  auto it = zotest::FrameCalls::ini.find(std::string(section) + "/" + key);
  // An option set to an empty string is reported like an absent one, as null.
  if (it == zotest::FrameCalls::ini.end() || it->second.empty()) return nullptr;
  buffer = it->second;
  return buffer.c_str();
}
const char *GetZODirectory() { return zotest::FrameCalls::installDirectory.c_str(); }

// The desktop window's attributes, kept as a desktop view would keep them.
#include "kernel/services/NxFileSelect.h"
#include "wrapper/NxRectangle.h"

#include <cstring>

zotest::FrameCalls::Attributes zotest::FrameCalls::attributes;
int zotest::FrameCalls::fileDialogs;
int zotest::FrameCalls::modalLevel;
int zotest::FrameCalls::modalDeepest;
int zotest::FrameCalls::aboutBoxes;

int SetModalOpen(char open) {
  auto &level = zotest::FrameCalls::modalLevel;
  level += open ? 1 : -1;
  // Keeps the high-water mark, which closing never lowers: from zero, open, open, close returns 1,
  // 2, 1 and leaves modalDeepest at 2.
  if (level > zotest::FrameCalls::modalDeepest) zotest::FrameCalls::modalDeepest = level;
  return level;
}
void AboutDialog() { ++zotest::FrameCalls::aboutBoxes; }
std::string zotest::FrameCalls::fileChosen;

char IsToolBar() { return zotest::FrameCalls::attributes.toolbar; }
char IsStatusBar() { return zotest::FrameCalls::attributes.statusbar; }
int GetScrollMode() { return zotest::FrameCalls::attributes.viewScroll; }
int GetDesktopRegion(NxRectangle *out) {
  const auto &a = zotest::FrameCalls::attributes;
  // A null rectangle is allowed for callers that want only the show state.
  if (out) out->SetRectangle(a.x, a.y, a.width, a.height);
  return a.show;
}
char ChangeDesktopAttributes(NxRectangle *rect, int showCmd, char toolbar, char statusbar, int scroll,
                             NXSCROLLBARMODE) {
  // Without a rectangle the whole call is refused, so the bars, scroll and show state also stay
  // unchanged.
  if (!rect) return 0;
  auto &a = zotest::FrameCalls::attributes;
  a.x = rect->X(), a.y = rect->Y(), a.width = rect->Width(), a.height = rect->Height();
  a.show = showCmd, a.toolbar = toolbar, a.statusbar = statusbar, a.viewScroll = scroll;
  return 1;
}
int GetInputMode() { return zotest::FrameCalls::attributes.input; }
int SetInputMode(int mode) {
  zotest::FrameCalls::attributes.input = mode;
  return 1;
}
char SetRuntimeTitle(char *title) {
  zotest::FrameCalls::attributes.title = title ? title : "";
  return 1;
}
// The file dialog answers with the name a test sets, or is cancelled.
char GetSelectFileName(tagOPENFILENAME_INFO *info) {
  // Counted before the cancel check, so cancelled dialogs are included.
  ++zotest::FrameCalls::fileDialogs;
  if (zotest::FrameCalls::fileChosen.empty()) return 0;
  std::strncpy(info->file, zotest::FrameCalls::fileChosen.c_str(), sizeof info->file - 1);
  return 1;
}
