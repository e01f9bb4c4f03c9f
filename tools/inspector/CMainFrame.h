#pragma once
// The top-level window of one inspector: menu bar, toolbar, status bar with
// the message and counter panes, and its list view. The library keeps the
// open frames in a list of at most ten, newest first.
#include "platform/base/types.h"

#include <QIcon>
#include <QMainWindow>

#include <map>
#include <string>

class CInspectrView;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolBar;
class ZoInspNodeList;
class ZoSimpleVek;

// The inspector's empty document: nothing is read, written or modified.
class CInspectrDoc {
 public:
  explicit CInspectrDoc(ZoSimpleVek *) {}
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool on) { modified_ = on; }
  bool OnNewDocument() { return true; }

 private:
  bool modified_ = false;
};

class CMainFrame : public QMainWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Builds a frame just constructed: 1 when its window owns the object from
  // now on (built, or built and destroyed again), 0 when no window was made
  // and the caller deletes it.
  int CreateInspector(HWND desktop, ZoSimpleVek *vek);

  // Builds a frame just constructed as the search-result frame of owner,
  // showing the found nodes (it takes the list): 1 built, 0 not (the list
  // is the caller's again).
  int CreateSearchFrame(CMainFrame *owner, ZoInspNodeList *found);
  // Shows a new list of found nodes (taken) in this search-result frame.
  void ReplaceSearchResults(CMainFrame *owner, ZoInspNodeList *found);
  bool IsSearchResult() const { return m_bSearchResult != 0; }
  CMainFrame *OwnerFrame() const { return m_pOwnerFrame; }

  CInspectrView *View() const { return m_pView; }
  QToolBar *ToolBar() const { return toolBar_; }
  QLabel *CounterPane() const { return counter_; }
  QLabel *MessagePane() const { return message_; }
  void SetCounterText(long a, long b);
  void SetMessageText(const std::string &text);

  // Carries out a command of the frame's table (the keyboard commands go to
  // the view); in help mode a menu command shows its help instead.
  void OnCommand(int id);
  // Whether the command is enabled now, by the table's rules.
  bool CommandEnabled(int id) const;
  // Enables, disables and checks the menu items and buttons.
  void UpdateCommandUI();
  // The accelerator table: the key's command, run; false for a key without one.
  bool Accelerate(QKeyEvent *e);
  bool HasAccelerator(QKeyEvent *e) const;
  static int AcceleratorOf(int key, Qt::KeyboardModifiers mods);
  // The view's context menu (the caller deletes it).
  QMenu *ContextMenu();
  QAction *Action(int id) const;
  // Takes input away from the frame's bars and list, or gives it back; the
  // dialogs and boxes the frame owns stay usable.
  void EnableInput(bool on);
  bool HelpMode() const { return helpMode_; }

 protected:
  void closeEvent(QCloseEvent *e) override;
  void changeEvent(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void CreateBars();
  void CreateSearchBars();
  QAction *MakeAction(int id, const char *menuKey);
  QAction *MakeHelpAction();
  void FillWindowMenu();
  void Update();
  void InsertOrReplace();
  void SaveColumnSettings();
  void ShowHelpTopic(const char *file, unsigned topic);

  CInspectrView *m_pView = nullptr;
  CInspectrDoc *doc_ = nullptr;
  QToolBar *toolBar_ = nullptr;
  QLabel *message_ = nullptr;
  QLabel *counter_ = nullptr;
  QMenu *windowMenu_ = nullptr;
  QIcon m_hIcon;
  int m_bSearchResult = 0;
  CMainFrame *m_pOwnerFrame = nullptr;
  bool helpMode_ = false;
  std::map<int, QAction *> actions_;
};

// The library's frame list and placement.
void RemoveInspectorFrame(CMainFrame *frame);
void AddInspectorFrame(CMainFrame *frame);
bool IsInspectorFrameListed(const CMainFrame *frame);
void PlaceInspectorFrame(CMainFrame *frame, int width, int height, bool repaint);
