// The desktop window's attributes that a snapshot stores and restores. Until
// the main frame and its view exist, the desk top's own window stands for
// the view: the bars' states are kept here so that they survive a snapshot.
#include "desktop/DesktopGlobals.h"

#include "kernel/model/ZoString.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/window/window.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxRectangle.h"

namespace {
// These values outlive the window, but the getters report them only while a live base window
// exists.
char toolbarShown = 1;
char statusbarShown = 1;
int viewScrollMode = 2;

// A handle whose window has been destroyed counts as no window, like a null one.
HWND deskWindow() {
  HWND w = NxGWrap::GetBaseWindowHandle();
  return w && pf::isWindow(w) ? w : nullptr;
}
}  // namespace

char IsToolBar() { return deskWindow() ? toolbarShown : 0; }
char IsStatusBar() { return deskWindow() ? statusbarShown : 0; }
int GetScrollMode() { return deskWindow() ? viewScrollMode : 2; }

// Returns -1 without a window. Otherwise only shown or hidden is told apart, so a maximized window
// also reports ShowNormal.
int GetDesktopRegion(NxRectangle *out) {
  HWND w = deskWindow();
  if (!w) return -1;
  const pf::Rect r = pf::windowRect(w);
  if (out) out->SetRectangle(r.left, r.top, static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
  return pf::isWindowVisible(w) ? pf::sw::ShowNormal : pf::sw::Hide;
}

char ChangeDesktopAttributes(NxRectangle *rect, int showCmd, char toolbar, char statusbar, int scroll,
                             NXSCROLLBARMODE mode) {
  HWND w = deskWindow();
  // Tested before anything is stored, so a refused call leaves the kept states unchanged.
  if (!rect || !w) return 0;
  toolbarShown = toolbar ? 1 : 0;
  statusbarShown = statusbar ? 1 : 0;
  viewScrollMode = scroll;
  // An empty rectangle leaves the window where it is, yet the bars and scroll modes still take
  // effect.
  if (rect->Width() > 0 && rect->Height() > 0)
    pf::moveWindow(w, rect->X(), rect->Y(), static_cast<int>(rect->Width()), static_cast<int>(rect->Height()));
  // Other show commands, Hide among them, are ignored.
  if (showCmd == pf::sw::ShowMaximized || showCmd == pf::sw::ShowMinimized) pf::showWindow(w, showCmd);
  if (NxBaseWindow *desk = NxGWrap::GetBaseWindow()) desk->SetScrollMode(mode);
  return 1;
}

int GetInputMode() {
  // The registered desk top comes first; otherwise the base window serves if it really is a
  // ZoDeskTop, since the cast gives null for another class.
  ZoDeskTop *desk = TheDeskTop() ? TheDeskTop() : dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  return desk ? desk->InputMode() : 0;
}

// Answers 1 even when there is no desk top to take the mode.
char SetInputMode(int mode) {
  ZoDeskTop *desk = TheDeskTop() ? TheDeskTop() : dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  if (desk) desk->InputMode() = mode;
  return 1;
}

char SetRuntimeTitle(char *title) {
  ZoDeskTop *desk = TheDeskTop() ? TheDeskTop() : dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  // A null title is stored as an empty string.
  if (desk) SetNewString(&desk->RuntimeTitle(), title ? title : "");
  return 1;
}
