#include "desktop/DesktopGlobals.h"

#include "desktop/ToolsFacade.h"

#include "kernel/services/ZoDeskTop.h"
#include "platform/window/window.h"
#include "wrapper/NxObject.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
int runtimeSetting = 0;
int noMenuSetting = 0;
int noTitleSetting = 0;
int exitNotifySetting = 0;
char *titleName = nullptr;
char *documentName = nullptr;
ZoDeskTop *deskTop = nullptr;
char askOnExit = 1;
int modalCount = 0;
QPointer<QWidget> modalFocus;
}  // namespace

int &AppIsRuntime() { return runtimeSetting; }
int &AppIsNoMenu() { return noMenuSetting; }
int &AppIsNoTitle() { return noTitleSetting; }
int &AppNeedExitNotify() { return exitNotifySetting; }
char *&DefaultTitleName() { return titleName; }
char *&DefaultDocumentName() { return documentName; }
ZoDeskTop *&TheDeskTop() { return deskTop; }
char &AppAskOnExit() { return askOnExit; }

// The frame's status bar and progress control come with the main frame;
// until then there is nothing to show them in.
char SetStatusBarText(const char *) { return 0; }
char ShowProgress(char, const char *, int) { return 0; }
void SetProgress(int, int) {}
void StepProgress() { SetProgress(0, 0); }

// Until the main frame exists the desktop view's window is the main window,
// and closing it is the frame's close: the desk top destroys its view and
// every vek, and the window goes with it.
void OnFileAppExit(char ask) {
  HWND main = NxGWrap::GetBaseWindowHandle();
  if (!main || !pf::isWindow(main)) return;
  askOnExit = ask;
  if (ZoDeskTop *desk = TheDeskTop())
    desk->DestroyView();
  else
    pf::destroyWindow(main);
}

// The count is not clamped: a close too many leaves it below zero, and the
// next open then changes nothing. Qt's modal dialogs already keep input from
// the desktop window, which therefore is not disabled as well: disabling it
// would disable the dialogs it owns.
int SetModalOpen(char open) {
  if (open) {
    if (modalCount == 0) {
      TOOLSDeactivate();
      modalFocus = QApplication::focusWidget();
    }
    return ++modalCount;
  }
  if (modalCount-- == 1) {
    TOOLSActivate();
    if (modalFocus) modalFocus->setFocus();
    modalFocus = nullptr;
  }
  return modalCount;
}
