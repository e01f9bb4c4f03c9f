/*
 * Holds the desktop's process-wide pointers and settings and forwards flat calls to the view and
 * frame. The accessors return references, so callers assign through them as well as read. Most
 * calls depend on theView, and frame() takes the frame from the view, so they have no effect until
 * the view is set even if theFrame already is; the About box and program exit use theFrame
 * directly. Dialogs bracket their run with SetModalOpen(1) and SetModalOpen(0).
 */
#include "desktop/DesktopGlobals.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/ToolsFacade.h"
#include "desktop/ZoBenchResource.h"
#include "desktop/ZoToolBar.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/qtstring.h"
#include "platform/window/window.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxView.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>

namespace {
QApplication *theApp = nullptr;
CZOView *theView = nullptr;
CZOMainFrame *theFrame = nullptr;
ZoDeskTop *deskTop = nullptr;
int runtimeSetting = 0;
int noMenuSetting = 0;
int noTitleSetting = 0;
int exitNotifySetting = 0;
char *titleName = nullptr;
char *documentName = nullptr;

// Stands for the library's module: its strings, menus and dialogs.
char benchModule;
HINSTANCE currentResource = nullptr;

// Status bar, progress and toolbox calls come through here, so a null view disables them all.
CZOMainFrame *frame() { return theView ? theView->Frame() : nullptr; }

QRect screenRect() {
  QScreen *s = QGuiApplication::primaryScreen();
  // With no screen attached, 1024 by 768 is assumed, so callers still get a usable size.
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

QApplication *&TheZOApp() { return theApp; }
CZOView *&TheZOView() { return theView; }
CZOMainFrame *&TheMainFrame() { return theFrame; }
ZoDeskTop *&TheDeskTop() { return deskTop; }
int &AppIsRuntime() { return runtimeSetting; }
int &AppIsNoMenu() { return noMenuSetting; }
int &AppIsNoTitle() { return noTitleSetting; }
int &AppNeedExitNotify() { return exitNotifySetting; }
char *&DefaultTitleName() { return titleName; }
char *&DefaultDocumentName() { return documentName; }

// ---- resources ---------------------------------------------------------------

HINSTANCE GetDeskTopResourceHandle() { return reinterpret_cast<HINSTANCE>(&benchModule); }
// Returns the handle it replaces. Passing that to ResetDeskTopResourceHandle afterwards lets such
// pairs nest.
HINSTANCE SetDeskTopResourceHandle() {
  HINSTANCE previous = currentResource;
  currentResource = GetDeskTopResourceHandle();
  return previous;
}
void ResetDeskTopResourceHandle(HINSTANCE previous) { currentResource = previous; }

void AboutDialog() {
  // The dialog lives on the stack and owns the labels, layout and buttons through Qt parenthood,
  // so they go when it does.
  QDialog box(theFrame);
  box.setObjectName(QStringLiteral("3510"));
  box.setWindowTitle(zobench::Text("about"));
  auto *layout = new QVBoxLayout(&box);
  layout->addWidget(new QLabel(QStringLiteral("Vekmosaicworks"), &box));
  struct sysinfo info {};
  unsigned long kb = 0;
  // freeram counts units of mem_unit bytes; with a unit of 1, 2097152 becomes 2048 KB. If the
  // query fails, 0 is shown.
  if (sysinfo(&info) == 0) kb = static_cast<unsigned long>(info.freeram / 1024 * info.mem_unit);
  char text[64];
  // The format is the resource string, which must take exactly one unsigned long; the result is
  // cut to 63 characters.
  std::snprintf(text, sizeof text, GetResourceString(35136).c_str(), kb);
  auto *memory = new QLabel(zobench::Text("about.memory") + ' ' + pf::toQString(text), &box);
  memory->setObjectName(QStringLiteral("35000"));
  layout->addWidget(memory);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  SetModalOpen(1);
  box.exec();
  SetModalOpen(0);
}

// ---- dialogs and rectangles -----------------------------------------------------

void ResetWindowRect(QRect &r) {
  // Only a rectangle lying wholly outside is moved. On a screen 1024 wide, left 1100 with width
  // 300 moves to 724, while left 900 stays although it runs over the edge. Left -400 with width
  // 300 ends at -100 and moves to 0. Height follows the same rule.
  const QRect screen = screenRect();
  const int right = r.left() + r.width(), bottom = r.top() + r.height();
  if (right < 0) r.moveLeft(0);
  else if (r.left() > screen.width()) r.moveLeft(screen.width() - r.width());
  if (bottom < 0) r.moveTop(0);
  else if (r.top() > screen.height()) r.moveTop(screen.height() - r.height());
}

// ---- status bar ----------------------------------------------------------------------

char SetStatusBarText(const char *text) {
  CZOMainFrame *f = frame();
  return f ? static_cast<char>(f->SetStatusBarText(text ? text : "")) : 0;
}

char GetStatusBarText(char *buffer, std::size_t size) {
  CZOMainFrame *f = frame();
  if (!f || !buffer || size == 0) return 0;
  std::string text;
  f->GetStatusBarText(text);
  // One byte is kept for the terminator: a buffer of 8 receives at most 7 characters.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return 1;
}

char ShowProgress(char show, const char *text, int steps) {
  CZOMainFrame *f = frame();
  if (!f) return 0;
  const char result = static_cast<char>(f->ShowProgress(show, steps));
  // Hiding the bar also clears the status text. When showing, a null text leaves the present one.
  if (!show) {
    f->SetStatusBarText(std::string());
  } else if (text) {
    f->SetStatusBarText(text);
    // Paints at once, so the text appears even if the caller works on without returning to the
    // event loop.
    f->repaint();
  }
  return result;
}

void SetProgress(int mode, int value) {
  if (CZOMainFrame *f = frame()) f->SetProgress(mode, value);
}

void StepProgress() { SetProgress(0, 0); }

// ---- frame and view --------------------------------------------------------------------

char IsToolBar() { return theView ? static_cast<char>(theView->IsToolBar()) : 0; }
char IsStatusBar() { return theView ? static_cast<char>(theView->IsStatusBar()) : 0; }

int GetDesktopRegion(NxRectangle *out) {
  // Without a view the answer is -1 and the caller's rectangle is left untouched.
  if (!theView) return -1;
  QRect r;
  const int show = theView->GetDesktopPlacement(&r);
  if (out) out->SetRectangle(r.x(), r.y(), static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
  return show;
}

char ChangeDesktopAttributes(NxRectangle *rect, int showCmd, char toolbar, char statusbar, int scroll,
                             NXSCROLLBARMODE mode) {
  if (!rect || !theView) return 0;
  theView->SetToolBar(toolbar ? 1 : 0);
  theView->SetStatusBar(statusbar ? 1 : 0);
  theView->SetScrollMode(scroll);
  // The show command travels with the rectangle, so an empty rectangle skips both.
  if (rect->Width() > 0 && rect->Height() > 0)
    theView->SetDesktopPlacement(showCmd, QRect(rect->X(), rect->Y(), static_cast<int>(rect->Width()),
                                                static_cast<int>(rect->Height())));
  // The two scroll settings have different targets: scroll goes to the view, mode to the base
  // window.
  if (NxBaseWindow *desk = NxGWrap::GetBaseWindow()) desk->SetScrollMode(mode);
  return 1;
}

void ShowDesktop() {
  if (theView) theView->ShowDesktop();
}

int GetScrollMode() { return theView ? theView->GetScrollMode() : 2; }

// Each 1 must be matched by a 0, or the modal count never returns to zero.
int SetModalOpen(char open) { return theView ? theView->SetModalOpen(open) : -1; }

void SetScrollFromInspect() {
  if (theView) theView->SetScroll();
}

void OpenSaveVekDialog(ZoSimpleVek *vek) {
  if (theView && vek) theView->FileSaveVekAs(vek);
}

int GetInputMode() { return theView ? theView->GetInputMode() : 0; }
int SetInputMode(int mode) { return theView ? theView->SetInputMode(mode) : 0; }

void ReplaceToolBox() {
  if (CZOMainFrame *f = frame()) f->ReplaceToolBox(-1);
}

char SetRuntimeTitle(char *title) {
  ZoDeskTop *desk = TheDeskTop();
  // Answers 1 even without a desk top, in which case the title is dropped.
  if (!desk) return 1;
  SetNewString(&desk->RuntimeTitle(), title ? title : "");
  return 1;
}

void OnFileAppExit(char ask) {
  if (!theFrame) return;
  // Must be stored before close(), which delivers the close event before it returns.
  CZOMainFrame::AskOnExit() = ask;
  theFrame->close();
}

// ---- vek functions --------------------------------------------------------------------

void CaseSelect(ZoSimpleVek *vek, pf::Message *m) {
  // Climbs from a grouped vek to the outermost vek of its group, so a click on a member acts on
  // the whole group.
  if (!vek) return;
  while (vek->get_groupDepth() > 0 && vek->get_parent()) vek = vek->get_parent();
  // Control toggles the selection. Without it, or with a null message, the selection is left
  // alone.
  if (m && (m->wParam & pf::mk::Control)) {
    if (vek->isSelected()) vek->deselect();
    else vek->select(0);
  }
}
