#pragma once
// The editor's dialogs: Disconnect, Change Output Slot and Change Current,
// and the launchers of the commands that change connections. Each change
// goes through the kernel, whose notifications then refresh every editor.
#include <QDialog>

class CConnDoc;
class CConnEdit;
class CConnFrame;
class CConnLinkTable;
class CConnListBox;
class CConnStatic;
class CConnView;
class QRadioButton;
class ZoSimpleVek;

// What the three dialogs share: the frame, its view and document, the
// caption's help button, "What's This?" and F1 for their controls.
class CConnDialog : public QDialog {
 public:
  CConnDialog(CConnFrame *frame, const char *templateKey);
  CConnFrame *Frame() const { return frame_; }

 protected:
  QString Caption(int id) const;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

  CConnFrame *frame_;
  CConnView *view_;
  CConnDoc *doc_;
  std::string key_;
  int helpId_ = -1;
};

class CConnReleaseDialog : public CConnDialog {
 public:
  explicit CConnReleaseDialog(CConnFrame *frame);
  void OnInitDialog();
  void accept() override;

 private:
  CConnLinkTable *link_ = nullptr;
  int entry_ = 0;
  CConnEdit *type_, *fromLabel_, *fromOutput_, *toLabel_, *toSlot_;
  CConnStatic *icon_;
};

class CConnOutputDialog : public CConnDialog {
 public:
  explicit CConnOutputDialog(CConnFrame *frame);
  void OnInitDialog();
  void accept() override;

 private:
  ZoSimpleVek *vek_ = nullptr;
  CConnEdit *label_, *output_;
  CConnListBox *list_;
};

class CConnTargetDialog : public CConnDialog {
 public:
  explicit CConnTargetDialog(CConnFrame *frame);
  void OnInitDialog();
  // 1 New Window, 2 Same Window, 3 Activate.
  int Way() const { return way_; }
  void SetWay(int way);
  ZoSimpleVek *Vek() const { return vek_; }

 private:
  ZoSimpleVek *vek_;
  int way_ = 0;
  CConnEdit *label_;
  QRadioButton *ways_[3];
};

void RunReleaseDialog(CConnFrame *frame);
void RunOutputDialog(CConnFrame *frame);
void RunTargetDialog(CConnFrame *frame);
void RunConnect(CConnFrame *frame);
void RunControlFlow(CConnFrame *frame);
// The vek's editor activated or a new one opened.
void OpenInNewWindow(CConnFrame *frame, ZoSimpleVek *vek);
// The vek shown in this editor, unless it has one of its own.
void ShowInSameWindow(CConnFrame *frame, ZoSimpleVek *vek);
