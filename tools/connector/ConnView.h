#pragma once
// The form of one connection editor: the current vek in the middle, the
// parent slots it is connected to on the left ("To"), the children connected
// to the slot chosen in its slot list on the right ("From") and its shared
// copies below. Three entries a column (one for the shared copies), paged by
// scroll bars; the entry that holds the focus names the link and vek the
// frame's commands act on.
#include "dialogs/authoring/ZoAskerSupport.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

class CConnDoc;
class CConnFrame;
class CConnLinkTable;
class CConnView;
class ZoSimpleVek;

// A read-only text field of the form and the dialogs; the form's own fields
// (context flag 1) show the frame's context menu.
class CConnEdit : public QLineEdit {
 public:
  explicit CConnEdit(QWidget *parent);
  int context = 0;

 protected:
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
};

class CConnListBox : public zoasker::ZODLGListBox {
 public:
  explicit CConnListBox(QWidget *parent) : ZODLGListBox(parent) {}

 protected:
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
};

class CConnScrollBar : public QScrollBar {
 public:
  explicit CConnScrollBar(QWidget *parent);
  int page = 0;
  // Stores the range 0 .. max only when it differs.
  void SetRange(int max);

 protected:
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
};

class CConnStatic : public QLabel {
 public:
  explicit CConnStatic(QWidget *parent) : QLabel(parent) {}
};

class CConnView : public QWidget {
 public:
  // The entry a control belongs to.
  enum class Entry { None, Current, From0, From1, From2, To0, To1, To2, Shared };

  CConnView(CConnFrame *frame, CConnDoc *doc);
  ~CConnView() override;

  CConnDoc *GetDocument() const { return doc_; }
  // Page sizes, the first refresh and the focus on the label field.
  void OnInitialUpdate();
  void Refresh();
  void RefreshIfReady();
  void SetFocusControl(QWidget *control);
  int CheckFocus();
  CConnLinkTable *GetToLink(int i) const;
  CConnLinkTable *GetFromLink(int i) const;
  CConnLinkTable *GetSharedLink() const;
  ZoSimpleVek *GetFocusVek() const;
  Entry FocusEntry() const;
  bool IsScrollBarFocused() const;
  QWidget *FocusedControl() const { return focused_; }
  // The control of a form id, or null.
  QWidget *Control(int id) const;
  int SelectedSlot() const { return selectedSlot_; }
  // The form's size in pixels.
  static QSize FormSize();
  // The id of the control under a point of the view, -1 for none.
  int ToolHit(QPoint at) const;

  // Called by the controls.
  void FieldFocused(QWidget *control, bool in);
  void ShowContextMenu(QPoint global);

 protected:
  void mousePressEvent(QMouseEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;

 private:
  struct EntryControls {
    CConnStatic *frame;
    CConnStatic *icon;
    CConnEdit *label;
    CConnEdit *slot;
  };
  struct Column {
    QGroupBox *group;
    EntryControls entries[3];
    CConnScrollBar *bar;
  };
  void RefreshColumn(Column &column, CConnLinkTable *links, const int flags[3], int titleId, Entry first,
                     bool hasAny);
  void RefreshCurrent();
  void RefreshSlotList();
  void RefreshShared();
  void ShowEntry(EntryControls &e, const CConnLinkTable *link, bool focused, bool writeSlot);
  void HideEntry(EntryControls &e);
  void SetIcon(CConnStatic *icon, int plain, int focused, bool isFocused);
  void SlotChanged(int row);
  void BarMoved();
  CConnLinkTable *FilteredLink(CConnLinkTable *head, const int flags[3], int position) const;

  CConnFrame *frame_;
  CConnDoc *doc_;
  int focusFlag_ = 0;
  int fresh_ = 1;
  int selectedSlot_ = 0;
  int refreshing_ = 0;
  QWidget *focused_ = nullptr;
  Column to_{}, from_{};
  QGroupBox *currentGroup_ = nullptr, *sharedGroup_ = nullptr;
  CConnStatic *currentIcon_ = nullptr;
  CConnEdit *currentLabel_ = nullptr, *currentOutput_ = nullptr;
  CConnListBox *slotList_ = nullptr;
  EntryControls shared_{};
  CConnScrollBar *sharedBar_ = nullptr;
  // Whether an icon control shows the focused variant, by control.
};
