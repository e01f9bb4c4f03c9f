#pragma once
// The Transition Condition dialogs: the kind of condition with its program
// and timer and the data transfer (ZoFlowCondDlg), the tested slot with up
// to four test terms (ZoSetConSpecDlg), the slot chooser over a vek file's
// tree (ZoFlowCondTreeDlg) and its name search (CFindNodeDlg). All edit
// the caller's ConditionControl in place and give it back as it was on
// Cancel.
#include "veks/flow/course/ZoCourseSupport.h"
#include "veks/flow/course/ZoFlowRecords.h"

#include <QObject>

#include <list>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class ZoSimpleVek;

// Runs the Transition Condition dialog on the record; true after OK.
char DoModalFlowCondDlg(ConditionControl *control);

// One node of the slot tree: a vek (type 99, slot index -99) or a slot.
struct CVekNode {
  int slot = -99;
  std::string name;
  std::string className;
  int type = 99;
  int number = 0;
  CVekNode *parent = nullptr;
  QTreeWidgetItem *item = nullptr;
  std::string icon;
};

// The nodes in the order they were made, and the running vek number.
class CVekTree {
 public:
  std::list<CVekNode> nodes;
  int number = 0;
  void Clear() {
    nodes.clear();
    number = 0;
  }
  // False when a vek with a view has no model.
  bool Build(ZoSimpleVek *vek, CVekNode *parent);
};

// The label a node shows: the vek's name, or the slot's with its type.
std::string NodeLabel(const CVekNode &node);
// The name shown for a slot type code.
std::string SlotTypeName(int type);

class CFindNodeDlg : public zocourse::CourseDialog {
 public:
  CFindNodeDlg(QWidget *parent, const std::string &text, int direction, bool complete);
  std::string text;
  int direction;  // 0 up, 1 down
  bool complete;

 private:
  QLineEdit *edit_;
  QPushButton *next_;
};

class ZoFlowCondTreeDlg : public zocourse::CourseDialog {
 public:
  ZoFlowCondTreeDlg(QWidget *parent, const char *file, int restrict, int requiredType, const char *requiredClass);
  ~ZoFlowCondTreeDlg() override;
  // Loads the file and runs the dialog: QDialog::Accepted after a choice,
  // Rejected for Cancel, -1 when the file gave no tree.
  int Run();
  // The choice: null names for none.
  bool chosen = false;
  std::string vekName, slotName, className;
  int type = 0;
  int number = -1;
  QTreeWidget *Tree() const { return tree_; }
  // Finds the next node from the selected one (tests use the dialog).
  void Search();

 protected:
  void accept() override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  bool load();
  void find();
  std::string file_;
  int restrict_, requiredType_;
  std::string requiredClass_;
  bool hasRequiredClass_;
  CVekTree tree;
  QTreeWidget *tree_;
  QLineEdit *path_;
  std::string findText_;
  int findDirection_ = 1;
  bool findComplete_ = false;
};

class ZoSetConSpecDlg : public zocourse::CourseDialog {
 public:
  ZoSetConSpecDlg(ConditionControl *control, QWidget *parent);
  ~ZoSetConSpecDlg() override;
  QComboBox *List(int row) const { return lists_[row]; }
  QLineEdit *Item(int row) const { return items_[row]; }

 protected:
  void accept() override;
  void reject() override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  void fillLists(bool fromTerms);
  void applyRows();
  void chooseSlot();
  void disableAll();
  void restore();
  bool numberSlot() const;
  ConditionControl *record_;
  // Offsets "always" to the terms as they were, strings copied.
  ConditionControl saved_;
  QLineEdit *vek_, *slot_, *typeName_;
  QRadioButton *always_, *onCondition_;
  QComboBox *lists_[4];
  QLineEdit *items_[4];
  QCheckBox *and1_, *or_, *and2_;
  bool done_ = false;
};

class ZoFlowCondDlg : public zocourse::CourseDialog {
 public:
  ZoFlowCondDlg(ConditionControl *control, QWidget *parent);
  ~ZoFlowCondDlg() override;

 protected:
  void accept() override;
  void reject() override;

 private:
  void showKind(int kind);
  void chooseTransfer(bool previous);
  void chooseProgram();
  void restore();
  ConditionControl *record_;
  // Offsets 0 to 155 as they were, strings copied.
  ConditionControl saved_;
  bool done_ = false;
};

// The keyboard filter of the numeric test items: one in the process.
class ZoNumberKeyFilter : public QObject {
 public:
  static void Install(ZoSetConSpecDlg *dialog, QLineEdit *const items[4]);
  static void Remove();
  static bool Active();

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  QLineEdit *items_[4] = {};
};
