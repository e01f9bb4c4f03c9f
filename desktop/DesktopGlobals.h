#pragma once
// The desktop library's exported settings, which the host fills before the
// kernel starts, and the flat interface through which the kernel reaches
// the frame and the view without knowing their classes.
#include "desktop/PropertyLauncher.h"
#include "wrapper/NxBaseWindow.h"

class ZoDeskTop;
class NxRectangle;

int &AppIsRuntime();
int &AppIsNoMenu();
int &AppIsNoTitle();
int &AppNeedExitNotify();
char *&DefaultTitleName();
char *&DefaultDocumentName();
ZoDeskTop *&TheDeskTop();

char SetStatusBarText(const char *text);
char ShowProgress(char show, const char *text, int steps);
void SetProgress(int mode, int value);
void StepProgress();
// Ends the program: remembers whether the exit question is wanted and
// closes the main window. Nothing when there is none.
void OnFileAppExit(char ask);
// The ask-on-exit flag stored by the last OnFileAppExit.
char &AppAskOnExit();
// The modal nesting: 1 before a modal dialog, 0 after it. The first open
// deactivates the tools, the last close activates them and gives the focus
// back. Answers the new count.
int SetModalOpen(char open);
// The view's drag detector: the left press and its release, in view
// coordinates. IsDrag: 0 while the button is down; afterwards whether the
// pointer moved more than 3 pixels in either direction between them.
void StartDrag(int x, int y);
void EndDrag(int x, int y);
char IsDrag();

// The desktop window's attributes (a snapshot stores and restores them).
char IsToolBar();
char IsStatusBar();
// The view's scroll mode; 2 without a view.
int GetScrollMode();
// The desktop window's rectangle in out; answers the show state, -1 without
// a view.
int GetDesktopRegion(NxRectangle *out);
// Bars, placement, show state and scroll modes of a loaded desktop.
char ChangeDesktopAttributes(NxRectangle *rect, int showCmd, char toolbar, char statusbar, int scroll,
                             NXSCROLLBARMODE mode);
int GetInputMode();
char SetInputMode(int mode);
// A copy of the operational-mode title in the desk top; empty for null.
char SetRuntimeTitle(char *title);
