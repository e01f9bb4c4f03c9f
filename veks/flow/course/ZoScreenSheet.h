#pragma once
// The Screen Definition sheet: which vek file a screen shows, under which
// label, where and how large, and what becomes of it after the transition.
// It edits a working copy of the caller's record and writes it back on OK.
#include "veks/flow/course/ZoCourseSupport.h"
#include "veks/flow/course/ZoFlowRecords.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// Edits the record in the sheet; true with the change bits in changed after
// OK, else false with changed 0. A vek file given is loaded into the sheet's
// copy first, and the sheet shows only when that succeeds.
char DoModalScreenDefinition(ScreenInformation *info, int &changed, char *vekFile);
// Copies what differs from one record to the other: 0x100 the label, 0x10
// the file, 0x1000 a mode or a rectangle; the OR of them.
int SetScreenInformation(ScreenInformation *from, ScreenInformation *to);

class CScreenPropertySheet;

// The numeric edits of a page, each with its spin: tested as they change,
// stored when they lose the focus.
class CScreenNumberPage : public QWidget {
 public:
  CScreenNumberPage(CScreenPropertySheet *sheet, int pageId);
  int PageId() const { return pageId_; }
  std::vector<int> helpControls;

 protected:
  struct Number {
    QLineEdit *edit;
    QSpinBox *spin;
    bool position;  // x or y; else width or height
    std::int32_t ZoFlowRect::*field;
  };
  void addNumber(QLineEdit *edit, QSpinBox *spin, bool position, std::int32_t ZoFlowRect::*field);
  void showRect(const ZoFlowRect &r);
  virtual ZoFlowRect &target() = 0;
  bool eventFilter(QObject *o, QEvent *e) override;
  bool event(QEvent *e) override;
  CScreenPropertySheet *sheet_;
  std::vector<Number> numbers_;

 private:
  void changed(const Number &n);
  int pageId_;
  int remembered_ = 0;
  QString rememberedText_;
  bool restoring_ = false;
};

class CScreenLabelPropertyPage : public QWidget {
 public:
  explicit CScreenLabelPropertyPage(CScreenPropertySheet *sheet);
  void Show();
  std::vector<int> helpControls;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;
  bool event(QEvent *e) override;

 private:
  void browse();
  CScreenPropertySheet *sheet_;
  QLineEdit *label_, *file_;
  QPushButton *browse_;
};

class CScreenPosPropertyPage : public CScreenNumberPage {
 public:
  explicit CScreenPosPropertyPage(CScreenPropertySheet *sheet);
  void Show();

 protected:
  ZoFlowRect &target() override;

 private:
  QRadioButton *modes_[3];
  QCheckBox *relative_;
};

class CScreenCtrlPropertyPage : public CScreenNumberPage {
 public:
  explicit CScreenCtrlPropertyPage(CScreenPropertySheet *sheet);
  void Show();

 protected:
  ZoFlowRect &target() override;

 private:
  void enableIcon();
  QComboBox *list_;
  QCheckBox *relative_;
};

class CScreenPropertySheet : public QDialog {
 public:
  explicit CScreenPropertySheet(ScreenInformation *info, QWidget *parent = nullptr);
  ~CScreenPropertySheet() override;
  // Loads the vek file into the working copy (the owner holds the question).
  bool LoadVekFile(const char *file, QWidget *owner);
  ScreenInformation &Working() { return working_; }
  int &Flags() { return flags_; }
  int ChangeBits() const { return changeBits_; }
  QTabWidget *Tabs() const { return tabs_; }
  QPushButton *OkButton() const { return ok_; }

 protected:
  bool event(QEvent *e) override;

 private:
  void pageShown(int index);
  ScreenInformation *caller_;
  ScreenInformation working_;
  int flags_ = 0;
  int changeBits_ = 0;
  QTabWidget *tabs_ = nullptr;
  QPushButton *ok_, *cancel_;
  CScreenLabelPropertyPage *label_ = nullptr;
  CScreenPosPropertyPage *pos_;
  CScreenCtrlPropertyPage *ctrl_;
};
