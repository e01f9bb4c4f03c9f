#pragma once
// The five dialogs an inspector frame owns: insert/replace, geometry,
// search, delete and columns. Each object lives as long as its frame; its
// window is made anew for every run and runs inside the modal bracket.
#include "tools/inspector/ZoInspNode.h"

#include <QDialog>

#include <string>

class CInspectrView;
class CMainFrame;
class QWidget;
class ZoSimpleVek;

// What every inspector dialog window shares: the title-bar help button, F1
// and "What's This?" showing the popup topic of the control's ID, Escape and
// the close box as Cancel.
class ZoInspDialogWindow : public QDialog {
 public:
  ZoInspDialogWindow(QWidget *owner, const QString &title);
  // The control of that ID (its object name), or null.
  QWidget *Control(int id) const;
  // Nothing when the dialog has no such control.
  void EnableControl(int id, bool on);
  // The ID of the control at a point of the dialog, 0 for none.
  int ControlAt(QPoint at) const;
  int MenuControl() const { return menuControl_; }

 protected:
  bool event(QEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void showEvent(QShowEvent *e) override;

 private:
  // The "&Dialog" menu with "&What's This?" for the control.
  void ShowHelpMenu(int id, QPoint global);
  int menuControl_ = 0;
};

// Popup help of a control: the topic numbered by its ID in the inspector's
// help file; false without a help file.
bool ShowInspectorPopupHelp(int id);

// The inspector's message boxes: string `id`, caption "Inspector", warning
// icon, inside the modal bracket. True on OK (or Yes).
enum class InspBox { Ok, OkCancel, YesNo };
bool InspectorMessage(QWidget *owner, unsigned id, InspBox kind);

// A rectangle in desktop coordinates.
struct InspRect {
  int x = 0, y = 0;
  int w = 0, h = 0;
};
// The region of the vek's view; false when it has none.
bool VekRegion(ZoSimpleVek *vek, InspRect &r);
// Keeps r inside the area of parent (or the explicit area) when the vek is
// protected against moving outside; true when r had to be clamped (r is).
bool ClampToArea(ZoSimpleVek *parent, ZoSimpleVek *vek, InspRect &r, const InspRect *area);

class ZoInspDragDialog {
 public:
  explicit ZoInspDragDialog(CMainFrame *owner) : owner_(owner) {}
  // Inserts From as the parent or a child of To, or replaces To by From, as
  // the user chooses; true when the inspected top vek was replaced.
  bool Run(ZoSimpleVek *from, ZoSimpleVek *to);

 private:
  enum Pos { kNotMove, kParentPos, kChildPos, kMoveTo };
  enum Size { kNotResize, kParentSize, kChildSize, kResizeTo };
  void Init(ZoInspDialogWindow *d);
  void OnMode(ZoInspDialogWindow *d, int mode);
  void OnPosition(ZoInspDialogWindow *d, int pos);
  void OnSize(ZoInspDialogWindow *d, int size);
  void TakeButtons(ZoInspDialogWindow *d);
  void ShowButtons(ZoInspDialogWindow *d);
  void EnableNumbers(ZoInspDialogWindow *d);
  // Display mode writes the fields; check mode keeps rectangles inside
  // their areas, asking first; false when the user refused.
  bool Compute(ZoInspDialogWindow *d, bool check);
  bool OnOk(ZoInspDialogWindow *d);

  CMainFrame *owner_;
  ZoSimpleVek *from_ = nullptr, *to_ = nullptr;
  int mode_ = 0;  // 0 insert as parent, 1 insert as child, 2 replace
  int pos_ = kParentPos, size_ = kParentSize;
  int asParent_ = 1;
  int x_ = 0, y_ = 0;
  unsigned w_ = 0, h_ = 0;
  int topReplaced_ = 0;
};

class ZoInspResizeReplaceDialog {
 public:
  explicit ZoInspResizeReplaceDialog(CMainFrame *owner) : owner_(owner) {}
  ~ZoInspResizeReplaceDialog();
  // Position and size of the chosen veks, absolute or relative.
  void Run(ZoInspNodeList *chosen);

 private:
  CInspectrView *Tree() const;
  bool Validate(ZoInspDialogWindow *d);
  bool Confirm(ZoInspDialogWindow *d);
  void EnableValues(ZoInspDialogWindow *d);
  void Apply(QWidget *messageOwner);
  void ApplyOne(ZoSimpleVek *vek, QWidget *messageOwner);
  bool Reflect(ZoInspDialogWindow *d);
  void WriteFields(ZoInspDialogWindow *d);
  void ParentOrigin(ZoSimpleVek *vek, int &px, int &py) const;

  CMainFrame *owner_;
  ZoInspNodeList list_;
  ZoSimpleVek *first_ = nullptr;
  int cannotSize_ = 0, cannotMove_ = 0, cannotEither_ = 0;
  int reflect_ = 0;
  int x_ = 0, y_ = 0;
  unsigned w_ = 0, h_ = 0;
  int absolute_ = 1;
  int arrangeW_ = 1, arrangeH_ = 1, arrangeX_ = 1, arrangeY_ = 1;
  int several_ = 0;
};

class ZoInspSearchDialog {
 public:
  explicit ZoInspSearchDialog(CMainFrame *owner) : owner_(owner) {}
  // Finds the veks that meet the conditions and shows them in the frame's
  // search-result frame.
  void Run(CMainFrame *frame);

  // The conditions, kept from one run to the next.
  struct SlotCondition {
    int on = 0;
    std::string name, type, value;
  };
  int labelOn = 0, nameOn = 0, idOn = 0, memoOn = 0;
  std::string label, vekName, vekId, memo;
  SlotCondition slotConds[3];

  bool Matches(const ZoInspNode *node) const;

 private:
  bool Valid() const;
  void Take(ZoInspDialogWindow *d);
  void Collect(ZoInspNode *node, ZoInspNodeList &found) const;
  CMainFrame *owner_;
};

class ZoInspRemoveDialog {
 public:
  explicit ZoInspRemoveDialog(CMainFrame *owner) : owner_(owner) {}
  // Deletes the chosen veks one at a time or all at once, with or without
  // their children.
  void Run(ZoInspNodeList *chosen, CMainFrame *frame);

 private:
  enum End { kCancel = 0, kDone = 1, kDeleteAll = 3, kNext = 4 };
  ZoInspNode *Lookup(ZoSimpleVek *vek) const;
  bool Deletable(ZoSimpleVek *vek) const;
  bool IsTop(ZoSimpleVek *vek) const;
  // The work list's entry offered next (lower veks first), or null.
  ZoInspNode *ChooseCurrent();
  void ShowCurrent(ZoInspDialogWindow *d);
  void DeleteVek(ZoSimpleVek *vek);
  void DeleteOne();
  void OnDelete(ZoInspDialogWindow *d);
  void OnDeleteAll(ZoInspDialogWindow *d);
  void OnNext(ZoInspDialogWindow *d);
  void Restore();

  CMainFrame *owner_;
  CMainFrame *frame_ = nullptr;
  CMainFrame *main_ = nullptr, *companion_ = nullptr;
  int mainAuto_ = 1;
  ZoInspNodeList work_;
  ZoInspNode *current_ = nullptr;
  ZoSimpleVek *vek_ = nullptr;
  int withChildren_ = 1;
  int topDeleted_ = 0;
};

class ZoInspConstDialog {
 public:
  explicit ZoInspConstDialog(CMainFrame *owner) : owner_(owner) {}
  // The columns shown and their order; true when it ended with OK.
  bool Run();

 private:
  CMainFrame *owner_;
};
