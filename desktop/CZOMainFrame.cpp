/*
 * Runs the desktop's main window: toolbar, status bar, toolboxes and menu around one CZOView, with
 * window positions kept in the registry. LoadFrame comes first and builds the bars through
 * OnCreate; SetView then attaches the view and the menu, and the restoring methods need both steps
 * done. Menu items and buttons meet in routeCommand, which handles a few commands itself and sends
 * the rest to the view's window. Closing runs from closeEvent through OnClose to CloseDialog, and
 * closed_ is set only once the exit is settled. The flags askOnExit, closing and shutdownConsent
 * belong to the file, not to a frame, and are open to other code through accessors.
 */
#include "desktop/CZOMainFrame.h"

#include "desktop/CZOView.h"
#include "desktop/Generators.h"
#include "desktop/CZODoc.h"
#include "desktop/BitmapUtilities.h"
#include "desktop/CommandEnable.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/DesktopSettings.h"
#include "desktop/ToolsFacade.h"
#include "desktop/ZoBenchResource.h"
#include "desktop/ZoLaunchers.h"
#include "desktop/ZoToolBar.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoOptions.h"
#include "platform/dialog/dialog.h"
#include "platform/file/pathmap.h"
#include "platform/outside/Zokledger/CRegistryKey.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxTimer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zobench {
namespace {
std::string windowPosKey() { return std::string(kProductKey) + "WindowPos\\"; }
}  // namespace

// Reads ten numbers separated by commas, in the order WritePlacement stores them. On failure *out
// is untouched, so callers go on with their default Placement.
bool ReadPlacement(const char *valueName, Placement *out) {
  CRegistryKey key(0);
  if (key.Open(HKEY_CURRENT_USER, windowPosKey().c_str()) != 0) return false;
  std::string text;
  key.Read(valueName, text);
  key.Close();
  Placement p;
  int used = 0;
  const int n = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &p.flags, &p.showCmd, &p.minX, &p.minY,
                            &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom, &used);
  // used is where the scan stopped; text left over after the tenth number makes the record
  // invalid.
  if (n != 10 || text.c_str()[used] != '\0') return false;
  // A Placement's right and bottom lie one past the edge, while a QRect's lie on it. Left 10 and
  // right 110 become a QRect from 10 to 109 of width 100, and 10 + 100 gives 110 again below.
  QRect r(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
  ResetWindowRect(r);
  p.left = r.left();
  p.top = r.top();
  p.right = r.left() + r.width();
  p.bottom = r.top() + r.height();
  p.length = 44;
  *out = p;
  return true;
}

// Field order and separators must stay those ReadPlacement scans. If the key cannot be opened,
// nothing is stored and nobody is told.
void WritePlacement(const char *valueName, const Placement &p) {
  CRegistryKey key(0);
  if (key.Open(HKEY_CURRENT_USER, windowPosKey().c_str()) != 0) return;
  char text[160];
  std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.minX, p.minY, p.maxX,
                p.maxY, p.left, p.top, p.right, p.bottom);
  key.Write(valueName, text);
  key.Close();
}

}  // namespace zobench

using namespace zobench;

namespace {

constexpr UINT kExitCommand = 35321;
constexpr UINT kHelpIndex = 57667;
constexpr UINT kAboutCommand = 57664;
constexpr UINT kGenerateOcx = 35320;
constexpr UINT kGenerateExe = 35322;

// With 1, OnClose asks before leaving. Another value skips the question for one exit, after which
// OnClose sets it back to 1.
int askOnExit = 1;
// True while OnClose has its question open: a second close does nothing then, and the end of the
// session is refused.
bool closing = false;
// Cleared by OnQueryEndSession before it asks the document; if it is set during that call,
// CloseDialog is not asked as well.
bool shutdownConsent = false;

// Right and bottom are left plus width and top plus height, the convention rectOf reverses.
Placement placementOf(const QRect &r, std::uint32_t flags, std::uint32_t showCmd) {
  Placement p;
  p.flags = flags;
  p.showCmd = showCmd;
  p.left = r.left();
  p.top = r.top();
  p.right = r.left() + r.width();
  p.bottom = r.top() + r.height();
  return p;
}

QRect rectOf(const Placement &p) { return QRect(p.left, p.top, p.right - p.left, p.bottom - p.top); }

// Any value but left, right and bottom docks at the top. ToolBarDockBar maps the other way.
Qt::ToolBarArea areaOf(int dockBar) {
  switch (dockBar) {
    case kDockLeft: return Qt::LeftToolBarArea;
    case kDockRight: return Qt::RightToolBarArea;
    case kDockBottom: return Qt::BottomToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}

}  // namespace

int &CZOMainFrame::AskOnExit() { return askOnExit; }

// The product's help file, "<SysHelpPath>\zohelp.hlp", on its contents and
// index; without the setting the help window's own page.
void CZOMainFrame::ShowHelpIndex() {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  if (!dir) {
    NxPopupOnlineHelp(nullptr, nullptr);
    return;
  }
  std::string file = std::string(dir) + "\\zohelp.hlp";
  char index[1] = {0};
  NxPopupOnlineHelp(file.data(), index);
}

namespace {

// A topic of the product's help, "<SysHelpPath>\zohelp.hlp"; none without
// the setting.
void showHelpTopic(unsigned topic) {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  if (!dir) return;
  std::string file = std::string(dir) + "\\zohelp.hlp";
  std::string key = std::to_string(topic);
  NxPopupOnlineHelp(file.data(), key.data());
}

// The help mode: the help cursor over every window of the product until a
// press, whose release ends the mode and asks for the help of what lay under
// the press; Escape ends it without help. The click itself reaches nothing.
class ContextHelpMode : public QObject {
 public:
  explicit ContextHelpMode(CZOMainFrame *frame) : QObject(frame), frame_(frame) {
    // OnContextHelp looks for this name to tell that the mode is already on.
    setObjectName(QStringLiteral("contextHelpMode"));
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    qApp->installEventFilter(this);
  }
  // Gives back the cursor set in the constructor; the two calls must stay paired, since Qt stacks
  // override cursors. Removing the filter a second time after end() does no harm.
  ~ContextHelpMode() override {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }

 protected:
  bool eventFilter(QObject *target, QEvent *e) override {
    auto *widget = qobject_cast<QWidget *>(target);
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // An application-wide filter also sees the event on its way to the native window object.
        // It has to pass there, or it would not reach a widget at all.
        if (!widget) return false;
        // The first press fixes the place; further presses before the release are swallowed
        // without moving it.
        if (!pressed_) {
          pressed_ = true;
          at_ = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
          under_ = QApplication::widgetAt(at_);
          if (!under_) under_ = widget;
        }
        return true;
      case QEvent::MouseButtonRelease:
        if (!widget) return false;
        // A release without a press seen by this mode is swallowed and leaves the mode on.
        if (pressed_) end(true);
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) end(false);
        return widget != nullptr;
      default: return false;
    }
  }

 private:
  // Stops filtering at once but deletes itself later, because it runs inside its own eventFilter.
  // The help waits for the event loop, so the release is finished first. What it needs is copied
  // to locals, as this object may be gone by then, and the QPointers turn null if the frame or the
  // widget dies meanwhile.
  void end(bool help) {
    qApp->removeEventFilter(this);
    QPointer<CZOMainFrame> frame = frame_;
    QPointer<QWidget> under = under_;
    const QPoint at = at_;
    deleteLater();
    if (help)
      QTimer::singleShot(0, frame, [frame, under, at] {
        if (frame) frame->ContextHelpAt(under, at);
      });
  }

  CZOMainFrame *frame_;
  bool pressed_ = false;
  QPoint at_;
  QPointer<QWidget> under_;
};

}  // namespace

// Does nothing while the mode is already on. Armed toolbox buttons are released first, so that the
// coming click does not find one armed.
void CZOMainFrame::OnContextHelp() {
  if (findChild<QObject *>(QStringLiteral("contextHelpMode"), Qt::FindDirectChildrenOnly)) return;
  if (toolBox_) toolBox_->OnTBXCancel();
  if (compToolBox_) compToolBox_->OnTBXCancel();
  new ContextHelpMode(this);
}

// Chooses the help by the area under the press, in the order view, toolbar, toolboxes. A press
// elsewhere opens nothing.
void CZOMainFrame::ContextHelpAt(QWidget *under, QPoint global) {
  auto within = [under](QWidget *area) { return under && area && (under == area || area->isAncestorOf(under)); };
  if (view_ && within(view_)) {
    ZoDeskTop *desk = TheDeskTop();
    unsigned sx = 0, sy = 0;
    if (desk) desk->GetScrollPosition(&sx, &sy);
    const QPoint at = view_->mapFromGlobal(global);
    // Veks are found in desktop coordinates, so the scroll position is added: a press at x = 100
    // in a view scrolled by 250 looks for a vek at 350.
    if (ZoSimpleVek *vek = view_->GetVekFromPoint(at.x() + int(sx), at.y() + int(sy))) {
      if (!OpenVekManual(vek)) ZONotice("manual", 1);
    } else {
      showHelpTopic(387099);
    }
    return;
  }
  if (toolBar_ && within(toolBar_)) {
    // Only the floating toolbar has a topic; a docked one gives no help.
    if (toolBar_->isFloating()) showHelpTopic(387072);
    return;
  }
  for (ZoToolBox *box : {toolBox_, compToolBox_}) {
    if (!box || !within(box)) continue;
    const bool composite = box == compToolBox_;
    std::string item = box->GetItemClassName(box->mapFromGlobal(global));
    if (item.empty()) {
      showHelpTopic(composite ? 100916 : 100915);
      return;
    }
    std::string manual;
    if (composite) {
      // The composite vek's file, by its base name.
      manual = item.substr(item.find_last_of("\\/:") == std::string::npos ? 0 : item.find_last_of("\\/:") + 1);
      // From "dir\panel.ext" the step above leaves "panel.ext" and this one "panel". A name
      // without a dot stays whole.
      manual = manual.substr(0, manual.rfind('.'));
    } else if (const char *library = ZoExternalName(item.c_str())) {
      manual = library;
    }
    // An item with no external name leaves manual empty and gets the same notice as one whose
    // manual does not open.
    if (manual.empty() || !OpenManual(manual.data())) ZONotice("manual", 1);
    return;
  }
}

bool &CZOMainFrame::Closing() { return closing; }
bool &CZOMainFrame::ShutdownConsent() { return shutdownConsent; }

CZOMainFrame::CZOMainFrame() {
  // Closing only hides the frame; deleting it is left to its owner.
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetDeskTopResourceHandle();
}

CZOMainFrame::~CZOMainFrame() {
  pf::destroyMenu(menu_);
  // Another frame may have registered itself since, and its entry must stay.
  if (TheMainFrame() == this) TheMainFrame() = nullptr;
}

// Only the resource string's first line becomes the title. The no-menu setting is tested before
// the no-title one; both leave hasMenu_ false, so SetView loads no menu. False means the toolbar's
// resource did not load.
bool CZOMainFrame::LoadFrame(UINT resource, DWORD, QWidget *parent, void *) {
  resource_ = resource;
  std::string title = GetResourceString(resource);
  title = title.substr(0, title.find('\n'));
  setWindowTitle(pf::toQString(title));
  if (parent) setParent(parent, windowFlags());
  if (AppIsNoMenu() == 1) {
    hasMenu_ = false;
  } else if (AppIsNoTitle() == 1) {
    // A popup with a sizing border and no caption.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    hasMenu_ = false;
  } else {
    hasMenu_ = true;
  }
  TheMainFrame() = this;
  return OnCreate() == 0;
}

int CZOMainFrame::OnCreate() {
  toolBar_ = new ZoToolBar(this);
  toolBar_->setObjectName(QStringLiteral("toolbar"));
  if (!toolBar_->LoadToolBar(AppIsRuntime() ? kRuntimeResource : kMainResource)) return -1;
  toolBar_->setWindowTitle(pf::toQString(GetResourceString(35152)));
  addToolBar(Qt::TopToolBarArea, toolBar_);
  for (QAction *a : toolBar_->actions())
    if (!a->isSeparator()) connect(a, &QAction::triggered, this, [this, a] { routeCommand(a); });
  // The buttons follow the desktop's state while the user works, as an idle
  // update keeps them.
  auto *idle = new QTimer(this);
  connect(idle, &QTimer::timeout, this, [this] {
    // Every 200 ms, but not while the bar is hidden or input is disabled.
    if (toolBar_ && toolBar_->isVisible() && NxGetEnableInputEvent()) toolBar_->OnUpdateCmdUI();
  });
  idle->start(200);
  // This action carries no command id, so it does not go through routeCommand and must test for
  // disabled input itself.
  auto *contextHelp = new QAction(this);
  contextHelp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  contextHelp->setShortcutContext(Qt::WindowShortcut);
  addAction(contextHelp);
  connect(contextHelp, &QAction::triggered, this, [this] {
    if (NxGetEnableInputEvent()) OnContextHelp();
  });
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("statusbar"));
  setStatusBar(statusBar_);
  InitializeStatusBar();
  return 0;
}

// Call it after LoadFrame, which sets hasMenu_ and resource_. The main window takes ownership of
// the view as its central widget.
void CZOMainFrame::SetView(CZOView *view) {
  view_ = view;
  setCentralWidget(view);
  if (!hasMenu_) return;
  menu_ = zobench::LoadMenu(resource_);
  // The menu has to be on the window before the walk below, which connects the menu bar's actions.
  pf::setWindowMenu(view->Window(), menu_);
  // The accelerators: the shortcut written after the tab of each item.
  QMenuBar *bar = menuBar();
  for (QAction *top : bar->actions())
    if (QMenu *m = top->menu()) {
      routeMenu(m);
      connect(m, &QMenu::aboutToShow, this, [this, m] { OnInitMenuPopup(m); });
      // The Delete key deletes the selection, as the Edit menu's Delete does.
      for (QAction *a : m->actions())
        if (a->data().toUInt() == 35308 && a->shortcut().isEmpty()) {
          a->setShortcut(QKeySequence(Qt::Key_Delete));
          a->setShortcutContext(Qt::WindowShortcut);
        }
    }
  if (toolBar_) toolBar_->OnUpdateCmdUI();
}

// Does for every top menu what OnInitMenuPopup does for the one being opened. Qt does not fire the
// shortcut of a disabled action, so stale states would block or allow the wrong keys.
void CZOMainFrame::UpdateMenuBarEnabling() {
  if (!hasMenu_ || !view_) return;
  for (QAction *top : menuBar()->actions())
    if (QMenu *m = top->menu()) {
      MenuPopupEnabling(this, m);
      view_->UpdateMenuItems(m);
    }
}

namespace {
// A selected text entry (or an icon showing its caption) under the keyboard
// takes Delete as an editing key.
bool keyboardEditsText() {
  auto *view = dynamic_cast<ZoVekView *>(NxGetFocusView());
  auto *text = dynamic_cast<ZoInkeyVek *>(view ? view->GetVek() : nullptr);
  if (!text || !text->isSelected()) return false;
  auto *icon = dynamic_cast<ZoIconVek *>(text);
  return !icon || icon->get_display_mode() == 1;
}
}  // namespace

// Connects the items of a menu and its submenus to routeCommand and gives them the shortcuts
// written in their text. It runs again each time a menu opens, so it must bear repeating.
void CZOMainFrame::routeMenu(QMenu *menu) {
  static const char *const kRouted = "zoRouted";
  std::vector<QMenu *> menus{menu};
  // The list grows while it is walked: submenus are appended and visited later, at whatever depth.
  // An index stays valid when the vector moves its storage.
  for (std::size_t i = 0; i < menus.size(); ++i) {
    for (QAction *a : menus[i]->actions()) {
      if (a->menu()) menus.push_back(a->menu());
      if (a->menu() || a->isSeparator() || a->property(kRouted).toBool()) continue;
      // The mark keeps a later call from connecting the item again; with two connections one click
      // would run the command twice.
      a->setProperty(kRouted, true);
      connect(a, &QAction::triggered, this, [this, a] { routeCommand(a); });
      // In "Save\tCtrl+S" the tab is at 4 and the text from 5 on, "Ctrl+S", is the shortcut.
      const qsizetype tab = a->text().indexOf('\t');
      if (tab >= 0) {
        const QKeySequence keys = QKeySequence::fromString(a->text().mid(tab + 1));
        // "Enter" is both the main keyboard's key and the keypad's.
        if (keys.count() == 1 && keys[0].key() == Qt::Key_Enter)
          a->setShortcuts({keys, QKeySequence(QKeyCombination(keys[0].keyboardModifiers(), Qt::Key_Return))});
        else
          a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
      }
    }
  }
}

// The single entry for menu items and toolbar buttons. Submenus, separators and actions with id 0
// are ignored.
void CZOMainFrame::routeCommand(QAction *action) {
  if (!action || action->menu() || action->isSeparator()) return;
  const UINT id = action->data().toUInt();
  if (!id) return;
  // While wrapper input is disabled every command is swallowed.
  if (!NxGetEnableInputEvent()) return;
  // A button acts only when its command is enabled in the state of now.
  if (toolBar_ && action->parent() == toolBar_) {
    // The timer refreshes the buttons only five times a second, so the state is brought up to date
    // before it is trusted.
    toolBar_->OnUpdateCmdUI();
    if (!action->isEnabled()) return;
  }
  switch (id) {
    case kExitCommand: OnFileAppExit(); return;
    case kHelpIndex: ShowHelpIndex(); return;
    case kAboutCommand: AboutDialog(); return;
    case 32738:
    case 32739:
    case 32740: return;  // the toolboxes' own buttons
    default:
      // Sent and not posted, so the view has handled the command before the toolbar is updated
      // from the new state.
      if (view_) pf::sendMessage(view_->Window(), pf::msg::Command, id, 0);
      if (toolBar_) toolBar_->OnUpdateCmdUI();
  }
}

// ---- start-up ----------------------------------------------------------------

int CZOMainFrame::RestoreMainFrame(QWidget *) {
  Placement p;
  if (!ReadPlacement("MainFrame", &p)) return 0;
  // Bit 1 means the toolbar was shown and bit 2 the status bar, as RememberWindowPosition sets
  // them: 3 shows both, 1 hides the status bar.
  if (!(p.flags & 1) && toolBar_) toolBar_->hide();
  if (!(p.flags & 2) && statusBar_) statusBar_->hide();
  if (view_) view_->SetDesktopPlacement(static_cast<int>(p.showCmd), rectOf(p));
  return 1;
}

int CZOMainFrame::RestoreToolBar() {
  Placement p;
  if (!ReadPlacement("ToolBar", &p) || !toolBar_) return 0;
  // In the toolbar's record showCmd holds the dock side, not a show state.
  DockControlBar(toolBar_, static_cast<int>(p.showCmd), QPoint(p.left, p.top));
  if (p.showCmd == kDockFloating) toolBar_->resize(std::max(p.right - p.left, 1), toolBar_->sizeHint().height());
  return 1;
}

// To float, the bar leaves the layout and becomes a tool window of the frame. setParent hides a
// widget, so show() must follow it.
void CZOMainFrame::DockControlBar(QToolBar *bar, int dockBar, QPoint topLeft) {
  if (dockBar == kDockFloating) {
    removeToolBar(bar);
    bar->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
    bar->setOrientation(Qt::Horizontal);
    bar->move(topLeft);
    bar->show();
    return;
  }
  addToolBar(areaOf(dockBar), bar);
  bar->show();
}

int CZOMainFrame::ToolBarDockBar() const {
  if (!toolBar_) return kDockTop;
  // A bar floated by DockControlBar is a window of its own; this is tested first because it lies
  // in no toolbar area.
  if (toolBar_->isWindow()) return kDockFloating;
  switch (toolBarArea(toolBar_)) {
    case Qt::LeftToolBarArea: return kDockLeft;
    case Qt::RightToolBarArea: return kDockRight;
    case Qt::BottomToolBarArea: return kDockBottom;
    default: return kDockTop;
  }
}

// Kind 8 is the composite toolbox, any other kind the normal one. box is a reference to the
// member, so a new toolbox is stored in the frame at once. The three selections are read again on
// every call, even when the toolbox exists.
int CZOMainFrame::CreateToolBox(int kind) {
  ZoToolBox *&box = kind == 8 ? compToolBox_ : toolBox_;
  const std::string data = GetEnvString("ZODIR") + "system\\toolbox\\toolbox.dat";
  GetToolboxSelection(data, 2, &UserToolboxInfo());
  GetToolboxSelection(data, 1, &SysToolboxInfo());
  GetToolboxSelection(data, 4, &OptToolboxInfo());
  if (!box) {
    box = new ZoToolBox(this);
    box->setObjectName(kind == 8 ? QStringLiteral("comptoolbox") : QStringLiteral("toolbox"));
    box->setWindowTitle(pf::toQString(GetResourceString(kind == 8 ? 35111 : 35158)));
    box->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
  }
  Placement p;
  bool shown = true;
  QPoint at;
  const bool stored = ReadPlacement(kind == 8 ? "CompToolBox" : "ToolBox", &p);
  if (stored) {
    shown = p.showCmd != 0;
    at = QPoint(p.left, p.top);
  } else if (view_) {
    at = view_->mapToGlobal(QPoint(0, 0));
    // Before the frame is shown the view's screen position means nothing yet; the flag makes the
    // Show event place the toolbox again.
    if (!isVisible()) (kind == 8 ? placeCompToolBox_ : placeToolBox_) = true;
  }
  FloatToolBox(box, at);
  // Once floated the toolbox stays floating.
  box->setMovable(false);
  SetToolBox(kind, p.right - p.left);
  // Only after SetToolBox has laid out the buttons is the width known that the corner is reckoned
  // from.
  if (!stored && view_) box->move(toolBoxCorner(box));
  // Must come last, since SetToolBox ends by showing the toolbox.
  if (!shown) box->hide();
  return 1;
}

// A view 800 wide at screen x = 100 and a toolbox 115 wide give x = 100 + 685 = 785. A toolbox
// wider than the view starts at the view's left edge.
QPoint CZOMainFrame::toolBoxCorner(const QWidget *box) const {
  // The view's top right: its top left is where the desk top puts the veks
  // it makes itself (anchors, vek loaders).
  QRect r(view_->mapToGlobal(QPoint(std::max(0, view_->width() - box->width()), 0)), box->frameGeometry().size());
  // A view reaching beyond the screen: the screen's right edge.
  if (const QScreen *screen = view_->screen()) {
    const QRect area = screen->geometry();
    // The right edge is corrected before the left, so a toolbox wider than the screen keeps its
    // left edge in sight.
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.left() < area.left()) r.moveLeft(area.left());
  }
  return r.topLeft();
}

// Fills the toolbox, wraps its buttons and shows it. If it cannot be filled it is hidden and the
// answer is 0.
int CZOMainFrame::SetToolBox(int kind, int width) {
  ZoToolBox *box = kind == 8 ? compToolBox_ : toolBox_;
  if (!box) return 0;
  if (!box->SetToolBox(this, kind)) {
    box->hide();
    return 0;
  }
  Placement p;
  const bool stored = ReadPlacement(kind == 8 ? "CompToolBox" : "ToolBox", &p);
  // Without a width from the caller the stored one counts, else 115, which is also the least: a
  // stored 80 becomes 115, while 200 stays.
  if (width < 1) width = stored ? p.right - p.left : 115;
  width = std::max(width, 115);
  box->setOrientation(Qt::Horizontal);
  // The buttons wrap into rows of the width.
  box->LayoutForWidth(width);
  box->adjustSize();
  FloatToolBox(box, stored ? QPoint(p.left, p.top) : box->pos());
  box->show();
  return 1;
}

// Deletes the toolbox and builds a new one, carrying over its width and whether it was shown.
// Pointers to the old toolbox are invalid afterwards. Without a toolbox it answers 0.
int CZOMainFrame::ReplaceToolBox(int kind) {
  ZoToolBox *&box = kind == 8 ? compToolBox_ : toolBox_;
  if (!box) return 0;
  // A palette hidden for want of pages was not hidden by the user: it shows
  // again once a selection gives it pages.
  const bool visible = box->isVisible() || box->PageCount() == 0;
  // Stays -1 for a hidden toolbox, which makes SetToolBox choose the width.
  int width = -1;
  QPoint at = box->pos();
  if (box->isVisible()) {
    QRect r = box->frameGeometry();
    ResetWindowRect(r);
    at = r.topLeft();
    width = r.width();
  }
  // OnTBXSelect and GetMessageString call through target_, so it must not keep pointing at the
  // deleted toolbox.
  if (target_ == box) target_ = nullptr;
  delete box;
  box = new ZoToolBox(this);
  box->setObjectName(kind == 8 ? QStringLiteral("comptoolbox") : QStringLiteral("toolbox"));
  box->setWindowTitle(pf::toQString(GetResourceString(kind == 8 ? 35111 : 35158)));
  FloatToolBox(box, at);
  const int result = SetToolBox(kind, width);
  // SetToolBox has shown the toolbox when it succeeded; one that was hidden before is hidden again
  // here.
  box->setVisible(visible && result);
  return result;
}

void CZOMainFrame::FloatToolBox(QToolBar *bar, QPoint topLeft) { DockControlBar(bar, kDockFloating, topLeft); }

// Here the normal toolbox is kind -1 and no other number, unlike in the methods that take every
// kind but 8 for it. A toolbox without pages counts as none.
ZoToolBox *CZOMainFrame::GetToolBox(int kind) const {
  ZoToolBox *box = kind == 8 ? compToolBox_ : (kind == -1 ? toolBox_ : nullptr);
  return box && box->PageCount() > 0 ? box : nullptr;
}

LRESULT CZOMainFrame::OnTBXSelect(WPARAM item) {
  return target_ ? target_->OnTBXSelect(static_cast<UINT>(item), this) : 0;
}

// Mode 0 belongs to the normal toolbox and 20 to the composite one; in other modes nothing
// happens. The mode is reset before the toolbox is told, so a nested call finds nothing left to
// cancel.
LRESULT CZOMainFrame::OnTBXCancel() {
  if (OpMode() == 0) {
    OpMode() = -1;
    if (toolBox_ && toolBox_->isVisible()) toolBox_->OnTBXCancel();
  } else if (OpMode() == 20) {
    OpMode() = -1;
    if (compToolBox_) compToolBox_->OnTBXCancel();
  }
  return 0;
}

// A visible target toolbox is asked first, then the string resources. False means that neither had
// a text.
bool CZOMainFrame::GetMessageString(UINT id, std::string &text) {
  if (target_ && target_->isVisible() && target_->GetTBXMessageString(id, text)) return true;
  text = GetResourceString(id);
  return !text.empty();
}

int CZOMainFrame::InitMenuForConverter() {
  if (!view_) return 0;
  pf::Menu *menu = pf::windowMenu(view_->Window());
  if (!menu) return 0;
  QMenuBar *bar = menuBar();
  if (bar->actions().isEmpty() || !bar->actions().first()->menu()) return 1;
  QMenu *file = bar->actions().first()->menu();
  // actions() returns a copy of the list, so items can be removed from the menu during the loop.
  for (QAction *a : file->actions()) {
    const UINT id = a->data().toUInt();
    if ((id == kGenerateOcx && !GeneratorPresent("Zoaxforge.exe")) ||
        (id == kGenerateExe && !GeneratorPresent("Zoexeforge.exe")))
      file->removeAction(a);
  }
  // Removed items can leave separators side by side. The flag stays set after one is removed, so a
  // run of three also shrinks to one.
  bool lastSeparator = false;
  for (QAction *a : file->actions()) {
    if (a->isSeparator() && lastSeparator) file->removeAction(a);
    else lastSeparator = a->isSeparator();
  }
  return 1;
}

// ---- status bar and progress -----------------------------------------------------

void CZOMainFrame::InitializeStatusBar() {
  if (!statusBar_) return;
  // The label and panes are made once; a later call only puts the idle message back.
  if (!message_) {
    message_ = new QLabel(statusBar_);
    message_->setObjectName(QStringLiteral("message"));
    statusBar_->addWidget(message_, 1);
    for (int i = 0; i < 2; ++i) {
      panes_[i] = new QLabel(statusBar_);
      panes_[i]->setObjectName(QStringLiteral("pane%1").arg(i + 1));
      // The resource string serves as a sample text: its width in the pane's font is the least
      // width of the pane.
      const QString width = pf::toQString(GetResourceString(35335 + i));
      panes_[i]->setMinimumWidth(panes_[i]->fontMetrics().horizontalAdvance(width));
      panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      statusBar_->addPermanentWidget(panes_[i]);
    }
  }
  SetStatusBarText(std::string());
}

int CZOMainFrame::GetStatusBarText(std::string &text) const {
  text = message_ ? pf::fromQString(message_->text()) : std::string();
  return 1;
}

int CZOMainFrame::SetStatusBarText(const std::string &text) {
  if (!message_) return 0;
  // An empty text shows the idle message, which is how event() restores it when a prompt ends.
  message_->setText(pf::toQString(text.empty() ? GetResourceString(57345) : text));
  return 1;
}

void CZOMainFrame::SetPanel(int pane, const char *text) {
  if (pane < 1 || pane > 2 || !panes_[pane - 1]) return;
  panes_[pane - 1]->setText(pf::toQString(text ? text : "               "));
}

void CZOMainFrame::SetPanelPoint(int pane, int x, int y) {
  static char buffer[40];
  // Fixed widths keep the numbers from jumping while the pointer moves. Two full-length ints fit
  // the buffer with room to spare.
  std::snprintf(buffer, sizeof buffer, "  %5d ,%5d", x, y);
  SetPanel(pane, buffer);
}

std::string CZOMainFrame::PanelText(int pane) const {
  if (pane < 1 || pane > 2 || !panes_[pane - 1]) return {};
  return pf::fromQString(panes_[pane - 1]->text());
}

// Calls nest: only the outermost show makes the bar and only its matching hide deletes it, so
// every show needs one hide. Further hides do not take the count below zero.
int CZOMainFrame::ShowProgress(int show, int steps) {
  if (show) {
    if (++progressNesting_ > 1) return 1;
    progress_ = new QProgressBar(statusBar_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextVisible(false);
    const int h = statusBar_->height();
    const int left = statusBar_->width() / 2;
    // From the middle of the status bar, leaving four fifths of its height free at the right: 800
    // x 20 gives a bar at 400, 384 wide.
    progress_->setGeometry(left, 0, std::max(statusBar_->width() - h * 4 / 5 - left, 1), h);
    progressRange_ = steps > 0 ? steps : 35;
    // Long work moves the bar in about 35 jumps: 700 steps give a jump of 20, while up to 140
    // steps move it by 1.
    progressStep_ = steps > 140 ? steps / 35 : 1;
    progress_->setRange(0, progressRange_);
    progress_->setValue(0);
    progressPos_ = 0;
    progressCalls_ = 0;
    progress_->show();
    // The status bar paints with the bar in it as the work starts.
    progressPainted_.start();
    return 1;
  }
  if (progressNesting_ > 0) --progressNesting_;
  if (progressNesting_ > 0) return 1;
  if (!progress_) return 0;
  delete progress_;
  progress_ = nullptr;
  return 1;
}

// Mode 1 sets the position, 2 adds to it and 0 counts calls. Inside a nested ShowProgress, or once
// the end is reached, the position stays as it is, so inner work cannot disturb the outer bar.
int CZOMainFrame::SetProgress(int mode, int value) {
  if (progressNesting_ != 1 || !progress_ || progressPos_ >= progressRange_) return progressPos_;
  switch (mode) {
    case 1: progressPos_ = value; break;
    case 2: progressPos_ += value; break;
    case 0:
      // With a jump of 20, the first 19 calls change nothing, the 20th sets 20 and the 40th sets
      // 40.
      if (++progressCalls_ >= progressPos_ + progressStep_) progressPos_ = std::min(progressPos_ + progressStep_, progressRange_);
      break;
    default: break;
  }
  // A value shown paints the bar at once; painted that way on every step, a
  // load of a few thousand veks spent most of its time drawing the bar.
  constexpr qint64 kProgressPaintMs = 50;
  const int shown = std::clamp(progressPos_, 0, progressRange_);
  if (shown == progress_->value()) return progressPos_;
  const bool paint = progressPainted_.elapsed() >= kProgressPaintMs;
  // Qt's bar repaints at once when its value changes. With updates off it only takes the value,
  // and turning them on again asks for an ordinary repaint later.
  if (!paint) progress_->setUpdatesEnabled(false);
  progress_->setValue(shown);
  if (paint) progressPainted_.start();
  else progress_->setUpdatesEnabled(true);
  return progressPos_;
}

// ---- closing -----------------------------------------------------------------

void CZOMainFrame::closeEvent(QCloseEvent *e) {
  if (closed_) {
    e->accept();
    return;
  }
  // Refused until OnClose has settled the matter, so a cancelled question leaves the window open.
  e->ignore();
  OnClose();
  if (closed_) e->accept();
}

void CZOMainFrame::OnClose() {
  if (closing) return;
  if (askOnExit == 1) {
    closing = true;
    const int go = CloseDialog();
    closing = false;
    if (!go) return;
  } else {
    askOnExit = 1;
  }
  // Only now may the deletes kept for undoing go: a cancelled exit keeps them.
  if (ZoDeskTop *desk = TheDeskTop())
    if (ZoVekManager *manager = desk->get_vekmanager())
      if (UndoBuffer *undo = manager->getUndoBuffer()) undo->RealDeleteVek();
  // Before anything is hidden or destroyed, since the records depend on what is visible and where
  // it stands.
  RememberWindowPosition();
  TOOLSAllClose();
  EndVekProperty();
  // Set before the view is destroyed, so a close event arriving during that is accepted without
  // another question.
  closed_ = true;
  if (ZoDeskTop *desk = TheDeskTop()) desk->DestroyView();
  hide();
}

// Answers 1 to leave and 0 to stay. No leaves without saving, Yes leaves only if the save
// succeeds, and Cancel or a failed save stays.
int CZOMainFrame::CloseDialog() {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const char runtime = env ? env->IsRunTime() : 0;
  if (AppNeedExitNotify() == 1 && env) env->SetRunTimeMode(0);
  if (!ZOGetExitNotify()) return 1;
  // Timers and tools rest while the question is open; the earlier timer state is kept and put
  // back, since the timers may have been stopped already.
  const char stopped = NxSetTimerStop(1);
  TOOLSDeactivate();
  const std::string text = GetResourceString(35117), caption = GetResourceString(35118);
  SetModalOpen(1);
  const int answer = pf::messageBox(view_ ? view_->Window() : nullptr, text.c_str(), caption.c_str(),
                                    pf::mb::YesNoCancel | pf::mb::IconQuestion);
  SetModalOpen(0);
  TOOLSActivate();
  NxSetTimerStop(stopped);
  if (answer == pf::answer::No) return 1;
  if (answer == pf::answer::Yes && view_ && view_->FileSaveDesktopAs()) return 1;
  // Only a cancelled exit needs the run-time mode back that was switched off above.
  if (env) env->SetRunTimeMode(runtime);
  return 0;
}

// Goes through closeEvent, so the command asks the same question as the window's close button.
void CZOMainFrame::OnFileAppExit() { close(); }

// False refuses the end of the session. It only asks; nothing is closed or stored here.
bool CZOMainFrame::OnQueryEndSession() {
  if (closing) return false;
  shutdownConsent = false;
  if (view_ && view_->GetDocument() && !view_->GetDocument()->SaveModified()) return false;
  if (shutdownConsent) return true;
  return CloseDialog() != 0;
}

QRect CZOMainFrame::normalRect() const {
  QRect r = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
  return r;
}

void CZOMainFrame::RememberWindowPosition() {
  if (view_) {
    QRect r;
    const int show = view_->GetDesktopPlacement(&r);
    // A negative show state means the view has no placement to record, so the old record stays.
    if (show >= 0) {
      std::uint32_t flags = 0;
      // isHidden() tells whether the bar itself was hidden; isVisible() would also be false when
      // only the frame is not shown.
      if (toolBar_ && !toolBar_->isHidden()) flags |= 1;
      if (statusBar_ && !statusBar_->isHidden()) flags |= 2;
      WritePlacement("MainFrame", placementOf(r, flags, static_cast<std::uint32_t>(show)));
    }
  }
  for (ZoToolBox *box : {toolBox_, compToolBox_}) {
    // A palette without pages does not exist for the user: its record stays.
    if (!box || !box->isWindow() || box->PageCount() == 0) continue;
    WritePlacement(box == toolBox_ ? "ToolBox" : "CompToolBox",
                   placementOf(box->frameGeometry(), 0, box->isVisible() ? 1 : 0));
  }
  if (toolBar_) {
    // While the frame is minimized, the toolbar is recorded as docked at the top, at (0, 0),
    // whatever its real place.
    const int dock = minimized_ ? kDockTop : ToolBarDockBar();
    QRect r;
    if (dock == kDockFloating) r = toolBar_->frameGeometry();
    else if (!minimized_) r = QRect(toolBar_->mapToGlobal(QPoint(0, 0)), toolBar_->size());
    else r = QRect(QPoint(0, 0), toolBar_->size());
    WritePlacement("ToolBar", placementOf(r, 0, static_cast<std::uint32_t>(dock)));
  }
}

// ---- other messages -------------------------------------------------------------

void CZOMainFrame::OnInitMenuPopup(QMenu *popup) {
  if (!hasMenu_ || !view_) return;
  // Repeated for items added since the last opening; those already marked are skipped.
  routeMenu(popup);
  MenuPopupEnabling(this, popup);
  view_->UpdateMenuItems(popup);
  OnTBXCancel();
}

void CZOMainFrame::changeEvent(QEvent *e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) {
    if (isMinimized()) minimized_ = true;
    else if (minimized_) minimized_ = false;
  } else if (e->type() == QEvent::ActivationChange) {
    if (view_) NxCallback(view_->Window(), pf::msg::Activate, isActiveWindow() ? 1 : 0, 0);
    if (isMinimized()) return;
    // A click on a floating palette makes it the active window: the button
    // it has just armed stays armed.
    QWidget *now = QApplication::activeWindow();
    const bool palette = now && (now == toolBox_ || now == compToolBox_);
    // When the frame loses activation to anything but a toolbox, an armed button is released.
    if (!isActiveWindow() && !palette) OnTBXCancel();
    else if (isActiveWindow()) ChangeVekProperty();
  }
}

void CZOMainFrame::moveEvent(QMoveEvent *e) {
  QMainWindow::moveEvent(e);
  if (view_) NxCallback(view_->Window(), pf::msg::Move, 0, pf::makeLParam(x(), y()));
}

bool CZOMainFrame::event(QEvent *e) {
  // The prompt of the button or item under the pointer goes to the frame's
  // own message pane; none puts the idle message back.
  if (e->type() == QEvent::StatusTip) {
    SetStatusBarText(pf::fromQString(static_cast<QStatusTipEvent *>(e)->tip()));
    return true;
  }
  if (e->type() == QEvent::ShortcutOverride) {
    const auto *key = static_cast<QKeyEvent *>(e);
    // Accepting this event makes Qt deliver Delete as an ordinary key press, so the text entry
    // gets it and the menu's Delete does not fire.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && keyboardEditsText()) {
      e->accept();
      return true;
    }
    // Before a shortcut fires its item must be enabled as the state is now
    // (plain typing goes to the veks and needs none of it).
    const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || key->key() == Qt::Key_Delete ||
                         (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
    if (command) UpdateMenuBarEnabling();
  }
  if (e->type() == QEvent::Show && (placeToolBox_ || placeCompToolBox_)) {
    // A toolbox made before the frame first showed was floated at a view
    // that had no place on the screen yet: it goes to the view's corner
    // once the frame is laid out.
    const bool normal = std::exchange(placeToolBox_, false), composite = std::exchange(placeCompToolBox_, false);
    QTimer::singleShot(0, this, [this, normal, composite] {
      if (!view_) return;
      // The toolboxes are looked up when the timer fires, so one replaced in the meantime is still
      // the right one.
      for (ZoToolBox *box : {normal ? toolBox_ : nullptr, composite ? compToolBox_ : nullptr})
        if (box && box->isWindow()) box->move(toolBoxCorner(box));
    });
  }
  return QMainWindow::event(e);
}
