#pragma once
// The dictionary value editor: the entries of a dictionary as a tree,
// labelled by key or by value, each edited in a side panel and written back
// with Update; new entries come from the Add Data dialog. It works on a deep
// copy of the dictionary, which the caller takes over after IDOK.
#include "dialogs/ZODialog.h"

#include <QTreeWidget>

#include <string>

class ZoBasicObject;
class ZoDictionary;
class ZoDictionaryValue;

// The editor's tree control: a tree with context help.
class ZODictionaryTree : public QTreeWidget {
 public:
  explicit ZODictionaryTree(QWidget *parent);

 protected:
  bool event(QEvent *e) override;
};

// One flag for the whole library: set while Insert, Delete and Update change
// the tree, so that the selection changes they cause load no fields.
int &TreeEditBusy();

class ZOChangeDictAddData : public ZODialog {
 public:
  // The entry count is the largest index the new entry may take.
  ZOChangeDictAddData(int entryCount, QWidget *parent);
  ~ZOChangeDictAddData() override;
  const DWORD *GetHelpIDs() override;
  void accept() override;

  // After IDOK: where the entry goes and the entry, owned by the dialog.
  int m_index;
  ZoDictionaryValue *m_entry = nullptr;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  void ShowValueControls(const std::string &typeName);
  void OnChangeIndex();
  void OnChangeNumber();
  void OnMultiline();

  ZoDictionary *made_;
  int count_;
  int savedIndex_;
  std::string key_ = "new_key";
  std::string typeName_ = "STRING";
  std::string boolText_ = "true";
  std::string stringText_;
  double number_ = 0;
};

class ZOChangeDictionary : public ZODialog {
 public:
  ZOChangeDictionary(ZoDictionary *dictionary, const std::string &rootName, QWidget *parent);
  ~ZOChangeDictionary() override;
  const DWORD *GetHelpIDs() override;
  void accept() override;

  // The edited copy; the caller takes its content over after IDOK.
  ZoDictionary *GetDictionary() const { return dictionary_; }
  // The image an item shows unselected (the selected one is the next).
  static int ImageOf(QTreeWidgetItem *item);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  QTreeWidgetItem *Selected() const;
  ZoDictionaryValue *EntryOf(QTreeWidgetItem *item) const;
  // The dictionary the item stands for: the root's, or a dictionary entry's.
  ZoDictionary *DictionaryOf(QTreeWidgetItem *item) const;
  QTreeWidgetItem *AddItem(QTreeWidgetItem *parent, int position, ZoDictionaryValue *entry);
  void BuildSubtree(QTreeWidgetItem *item);
  void SetItemLook(QTreeWidgetItem *item);
  void LoadFields(QTreeWidgetItem *item);
  void SetControlStates(QTreeWidgetItem *item);
  void Show(int id, bool on);
  void Enable(int id, bool on);
  void OnSelectionChanged();
  void OnStyle();
  void OnInsert();
  void OnDelete();
  void OnUpdate();
  void OnChangeIndex();
  void OnChangeKey();
  void OnChangeBoolean();
  void OnChangeString();
  void OnMultiline();
  void OnChangeNumber();
  void OnEditObject();
  void DropPending();
  bool eventFilter(QObject *watched, QEvent *e) override;

  ZODictionaryTree *tree_ = nullptr;
  ZoDictionary *dictionary_;
  std::string rootName_;
  int style_ = 0;
  int index_ = 0, savedIndex_ = 0;
  std::string key_, savedKey_;
  std::string typeName_;
  std::string boolText_;
  std::string stringText_;
  ZoBasicObject *pending_ = nullptr;
  bool pendingOwned_ = false;
  double number_ = 0, savedNumber_ = 0;
  int keyChanged_ = 0, valueChanged_ = 0;
};
