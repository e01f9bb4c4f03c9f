#pragma once
// The top-level window of one connection editor: menu bar, toolbar, a
// one-pane status bar and the form as its client. It keeps the seven
// display switches that filter the form's columns and carries out the
// editor's commands, most of them on the vek of the form's focused entry.
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

#include <map>
#include <memory>
#include <string>

class CConnDoc;
class CConnView;
class QAction;
class QMenu;
class ZoSimpleVek;

class CConnStatusBar : public QStatusBar {
 public:
  explicit CConnStatusBar(QWidget *parent) : QStatusBar(parent) {}
};

class CConnToolBar : public QToolBar {
 public:
  explicit CConnToolBar(QWidget *parent) : QToolBar(parent) {}
};

class CConnFrame : public QMainWindow {
 public:
  // The display switches, in their order.
  enum Flag { kConnectTo, kConnectFrom, kLineTo, kLineFrom, kIconTo, kIconFrom, kSharedCopy };
  enum : int { kFirstTool = 55001, kLastTool = 55009, kOtherWindows = 50029 };

  // The frame takes the document; the owner is the desktop's main window.
  CConnFrame(QWidget *owner, std::unique_ptr<CConnDoc> doc);
  ~CConnFrame() override;

  int State() const { return state_; }
  void SetState(int s) { state_ = s; }
  CConnView *GetView() const { return view_; }
  CConnDoc *GetDocument() const { return doc_.get(); }
  int Flag(int which) const { return flags_[which]; }

  // The title "<name> - Connection Editor"; nothing for a null name.
  void SetVekTitle(const char *name);
  QSize CalcNaturalRect() const;
  void TrackEntryMenu(QWidget *window, QPoint global);
  // The property window follows the vek (force 1 opens it).
  void SetPropertyVek(ZoSimpleVek *vek, int force);
  // Brings the menu, toolbar and check marks up to date.
  void UpdateCommands();
  // Runs a command as the menu would; false when it is not available now.
  bool OnCommand(int id);
  bool IsAvailable(int id) const;
  QAction *Action(int id) const;
  // Disabled while a modal dialog runs; its own dialogs stay usable.
  void EnableFrame(bool on);
  bool IsFrameEnabled() const { return enabled_; }
  bool InHelpMode() const { return helpMode_; }

 protected:
  void closeEvent(QCloseEvent *e) override;
  void changeEvent(QEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  QAction *MakeAction(int id, const char *menuKey = nullptr);
  void BuildMenus();
  void BuildToolBar();
  void FillWindowMenu();
  void Toggle(int id);
  void Run(int id);
  void SetHelpMode(bool on);
  // The id a help click at the point names, 0 for none.
  int HelpIdAt(QWidget *w, QPoint global) const;

  int state_ = 0;
  CConnView *view_ = nullptr;
  std::unique_ptr<CConnDoc> doc_;
  int flags_[7] = {1, 1, 1, 1, 1, 1, 1};
  CConnStatusBar *statusBar_ = nullptr;
  CConnToolBar *toolBar_ = nullptr;
  QMenu *windowMenu_ = nullptr;
  std::map<int, QAction *> actions_;
  bool enabled_ = true;
  bool helpMode_ = false;
  bool closed_ = false;
};
