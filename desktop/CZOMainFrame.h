#pragma once
// The product's main window: menu bar, toolbar, status bar with two
// coordinate panes and the progress control, and the two vek palettes. It
// restores and stores their placement and decides how the application ends.
#include "platform/base/types.h"
#include "platform/menu/menu.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <string>

class CZOView;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class ZoToolBar;
class ZoToolBox;

// Dock bars of a docked control bar, as the placement records name them.
namespace zobench {
inline constexpr int kDockFloating = 0, kDockTop = 59419, kDockLeft = 59420, kDockRight = 59421,
                     kDockBottom = 59422;
inline constexpr UINT kToolBarId = 59392, kStatusBarId = 59393, kProgressId = 35353;

// One stored window placement: ten 32-bit fields after the length.
struct Placement {
  std::uint32_t length = 44;
  std::uint32_t flags = 0;
  std::uint32_t showCmd = 0;
  std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" in the user's "WindowPos" key.
bool ReadPlacement(const char *valueName, Placement *out);
void WritePlacement(const char *valueName, const Placement &p);
}  // namespace zobench

class CZOMainFrame : public QMainWindow {
 public:
  CZOMainFrame();
  ~CZOMainFrame() override;

  // Creates the frame with the menu and accelerators of the resource id (the
  // title is the first line of its string); false when creation fails.
  bool LoadFrame(UINT resource, DWORD style = 0, QWidget *parent = nullptr, void *context = nullptr);
  int OnCreate();
  // The view that fills the frame.
  void SetView(CZOView *view);
  CZOView *GetView() const { return view_; }

  // Start-up, in this order.
  int RestoreMainFrame(QWidget *frame);
  int RestoreToolBar();
  int CreateToolBox(int kind);
  int InitMenuForConverter();

  // Toolboxes: kind -1 the normal one, 8 the composite one.
  int SetToolBox(int kind, int width);
  int ReplaceToolBox(int kind);
  void FloatToolBox(QToolBar *bar, QPoint topLeft);
  ZoToolBox *GetToolBox(int kind) const;
  ZoToolBar *GetToolBar() const { return toolBar_; }
  void SetTargetTBX(ZoToolBox *toolbox) { target_ = toolbox; }
  ZoToolBox *GetTargetTBX() const { return target_; }
  LRESULT OnTBXSelect(WPARAM item);
  LRESULT OnTBXCancel();
  bool GetMessageString(UINT id, std::string &text);

  // Status bar and progress.
  QStatusBar *GetStatusBar() const { return statusBar_; }
  void InitializeStatusBar();
  int GetStatusBarText(std::string &text) const;
  int SetStatusBarText(const std::string &text);
  void SetPanel(int pane, const char *text);
  void SetPanelPoint(int pane, int x, int y);
  std::string PanelText(int pane) const;
  int ShowProgress(int show, int steps);
  int SetProgress(int mode, int value);
  QProgressBar *Progress() const { return progress_; }

  // Closing and ending.
  virtual void OnClose();
  int CloseDialog();
  void OnFileAppExit();
  bool OnQueryEndSession();
  void RememberWindowPosition();

  bool HasMenu() const { return hasMenu_; }
  // Menu pop-up handling for the frame's menus.
  void OnInitMenuPopup(QMenu *popup);
  // Help > Help Topics: the product's help on its contents and index.
  void ShowHelpIndex();
  // Shift+F1: the context help mode. The help cursor stays until the next
  // click, which shows the help of what lies under it; Escape ends the mode.
  void OnContextHelp();
  // The help of what a click in help mode hit at the screen point: the
  // manual of a vek or of a palette button's class, else a topic of the
  // product's help; nothing for the rest.
  void ContextHelpAt(QWidget *under, QPoint global);
  // Ask-on-exit, closing and shutdown-consent flags.
  static int &AskOnExit();
  static bool &Closing();
  static bool &ShutdownConsent();

  // Control bars placed by their dock bar; the toolbar floats for 0.
  void DockControlBar(QToolBar *bar, int dockBar, QPoint topLeft);
  // The dock bar of the toolbar by the nearest edge of the frame.
  int ToolBarDockBar() const;

 protected:
  void closeEvent(QCloseEvent *e) override;
  void changeEvent(QEvent *e) override;
  void moveEvent(QMoveEvent *e) override;
  bool event(QEvent *e) override;

 private:
  // Where a toolbox without a stored place floats.
  QPoint toolBoxCorner(const QWidget *box) const;
  void routeCommand(QAction *action);
  // Routes the commands of the menu and its sub menus, those the kernel
  // added after the frame was made included.
  void routeMenu(QMenu *menu);
  // Brings the enabling of every menu-bar item up to date, as opening its
  // menu does, so that a shortcut or a toolbar button acts on current state.
  void UpdateMenuBarEnabling();
  QRect normalRect() const;

  CZOView *view_ = nullptr;
  ZoToolBar *toolBar_ = nullptr;
  QStatusBar *statusBar_ = nullptr;
  QLabel *message_ = nullptr;
  QLabel *panes_[2] = {nullptr, nullptr};
  ZoToolBox *toolBox_ = nullptr;
  ZoToolBox *compToolBox_ = nullptr;
  ZoToolBox *target_ = nullptr;
  UINT resource_ = 0;
  pf::Menu *menu_ = nullptr;
  bool hasMenu_ = false;
  bool minimized_ = false;
  bool closed_ = false;
  // Toolboxes without a stored place wait for the frame's first showing.
  bool placeToolBox_ = false, placeCompToolBox_ = false;
  // Progress: nesting, range, step, position and count of step calls.
  QProgressBar *progress_ = nullptr;
  int progressNesting_ = 0;
  int progressRange_ = 35;
  int progressStep_ = 1;
  int progressPos_ = 0;
  int progressCalls_ = 0;
  // When the bar last painted at once: during a long operation it paints at
  // most every kProgressPaintMs, and between those only when the loop runs.
  QElapsedTimer progressPainted_;
};
