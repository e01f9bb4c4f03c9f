#pragma once
// The desktop library's exported settings, which the host fills before the
// kernel starts, and the flat interface through which the kernel, the
// wrapper and the tools reach the frame and the view without knowing their
// classes. Without a view or frame these do nothing and answer 0 (or as
// noted).
#include "desktop/DialogHelpers.h"
#include "desktop/PropertyLauncher.h"
#include "wrapper/NxBaseWindow.h"
#include "desktop/StatusBar.h"
#include "platform/base/types.h"

#include <string>

class CZOMainFrame;
class CZOView;
class NxRectangle;
class QApplication;
class QRect;
class ZoDeskTop;
class NxRectangle;
class ZoSimpleVek;
namespace pf {
struct Cursor;
struct Message;
}  // namespace pf

QApplication *&TheZOApp();
CZOView *&TheZOView();
ZoDeskTop *&TheDeskTop();
// The frame that holds the view.
CZOMainFrame *&TheMainFrame();
int &AppIsRuntime();
int &AppIsNoMenu();
int &AppIsNoTitle();
int &AppNeedExitNotify();
char *&DefaultTitleName();
char *&DefaultDocumentName();

// Resources.
HINSTANCE GetDeskTopResourceHandle();
HINSTANCE SetDeskTopResourceHandle();
void ResetDeskTopResourceHandle(HINSTANCE previous);
void AboutDialog();

// Dialogs and rectangles.
void ResetWindowRect(QRect &r);

// Status bar.
char SetStatusBarText(const char *text);
// Copies the status text into the caller's buffer of the given size (cut to
// fit, always terminated); false without a frame.
char GetStatusBarText(char *buffer, std::size_t size);
char ShowProgress(char show, const char *text, int steps);
void SetProgress(int mode, int value);
void StepProgress();

// Frame and view.
char IsToolBar();
char IsStatusBar();
int GetDesktopRegion(NxRectangle *out);
void ShowDesktop();
int GetScrollMode();
// The modal nesting: 1 before a modal dialog, 0 after it. The first open
// deactivates the tools and keeps input from the frame, the last close gives
// both back with the focus. Answers the new count, -1 without a view.
int SetModalOpen(char open);
void SetScrollFromInspect();
// Save Vek As for the vek; nothing for null.
void OpenSaveVekDialog(ZoSimpleVek *vek);
int GetInputMode();
int SetInputMode(int mode);
void ReplaceToolBox();
char IsDrag();
char SetRuntimeTitle(char *title);
// Ends the program: remembers whether the exit question is wanted and
// closes the main window. Nothing when there is none.
void OnFileAppExit(char ask);
// The view's drag detector: the left press and its release, in view
// coordinates. IsDrag: 0 while the button is down; afterwards whether the
// pointer moved more than 3 pixels in either direction between them.
void StartDrag(int x, int y);
void EndDrag(int x, int y);
// Bars, placement, show state and scroll modes of a loaded desktop.
char ChangeDesktopAttributes(NxRectangle *rect, int showCmd, char toolbar, char statusbar, int scroll,
                             NXSCROLLBARMODE mode);

// Vek functions.
void CaseSelect(ZoSimpleVek *vek, pf::Message *m);
