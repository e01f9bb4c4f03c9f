#pragma once
// The vek registry and the composite-vek registry: a tree of page kinds,
// toolboxes and their entries, edited in a list that OK writes back to the
// name table, with the toolbox file changed through a work copy. And the
// small dialogs that edit one entry or one toolbox name.
#include "dialogs/ZODialog.h"

#include <QTreeWidget>

#include <functional>
#include <list>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

// One toolbox or one entry of a registry's list.
class ZOTreeItem {
 public:
  ZOTreeItem(int isToolbox, std::string toolboxType, std::string vekName, std::string nickName, std::string dllPath)
      : isToolbox_(isToolbox), toolboxType_(std::move(toolboxType)), vekName_(std::move(vekName)),
        nickName_(std::move(nickName)), dllPath_(std::move(dllPath)) {}
  virtual ~ZOTreeItem() = default;
  int IsToolbox() const { return isToolbox_; }
  void SetToolbox(int v) { isToolbox_ = v; }
  std::string ToolboxType() const { return toolboxType_; }
  void SetToolboxType(const std::string &v) { toolboxType_ = v; }
  std::string VekName() const { return vekName_; }
  void SetVekName(const std::string &v) { vekName_ = v; }
  std::string NickName() const { return nickName_; }
  void SetNickName(const std::string &v) { nickName_ = v; }
  std::string DLLPath() const { return dllPath_; }
  void SetDLLPath(const std::string &v) { dllPath_ = v; }

 private:
  int isToolbox_;
  std::string toolboxType_, vekName_, nickName_, dllPath_;
};

// In name-table order: each toolbox followed by its entries.
using ZOItemList = std::list<ZOTreeItem>;

// The element of a ";"-separated list that contains the text, up to the
// text's end; empty when none does.
std::string FindPathEntry(const std::string &pathList, const std::string &text);
// The text after the last backslash up to the last dot.
std::string FileBaseName(const std::string &path);

// The registry's tree: roots for the page kinds, toolboxes under them and
// entries under the toolboxes. Toolboxes are dragged to another root and
// entries to another toolbox with either mouse button; a drop changes the
// tree and the item list at once.
class ZOTreeCtrl : public QTreeWidget {
 public:
  explicit ZOTreeCtrl(QWidget *parent);
  void SetItemList(ZOItemList *items) { items_ = items; }
  virtual const DWORD *GetHelpIDs();

  // The root of each page kind, with its list type.
  int RootCount() const { return static_cast<int>(captions_.size()); }
  const std::string &RootCaption(int i) const { return captions_[static_cast<std::size_t>(i)]; }
  bool IsRoot(QTreeWidgetItem *node) const;
  bool IsToolboxNode(QTreeWidgetItem *node) const;
  // A new node under the parent (top level for null) at its place in the
  // sorted order of its siblings.
  QTreeWidgetItem *InsertSorted(QTreeWidgetItem *parent, const QString &text, const QIcon &icon);
  int TransferItem(QTreeWidgetItem *item, QTreeWidgetItem *newParent);
  bool IsChildNodeOf(QTreeWidgetItem *item, QTreeWidgetItem *ancestor) const;
  bool Dragging() const { return dragging_ != 0; }

 protected:
  ZOTreeCtrl(QWidget *parent, std::vector<std::string> captions, std::vector<std::string> types, bool byVekName);
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  bool event(QEvent *e) override;

  void OnBeginDrag(QPoint at);
  void OnMouseMove(QPoint at);
  void OnButtonUp(QPoint at);

 private:
  bool dropAllowed(QTreeWidgetItem *target) const;
  void setDropHighlight(QTreeWidgetItem *node);
  void showNoDrop(bool on);

  std::vector<std::string> captions_, types_;
  bool byVekName_;
  int dragging_ = 0, draggingEntry_ = 0, draggingToolbox_ = 0;
  QTreeWidgetItem *dragged_ = nullptr, *dropTarget_ = nullptr, *highlighted_ = nullptr;
  bool noDropShown_ = false, outside_ = false, pressed_ = false;
  QPoint pressAt_;
  ZOItemList *items_ = nullptr;
};

class ZOCompTreeCtrl : public ZOTreeCtrl {
 public:
  explicit ZOCompTreeCtrl(QWidget *parent);
};

// The vek registry (template 3632).
class ZOVekRegistry : public ZODialog {
 public:
  ZOVekRegistry(const std::string &nameTableFile, QWidget *parent);
  explicit ZOVekRegistry(QWidget *parent);
  ~ZOVekRegistry() override;

  const DWORD *GetHelpIDs() override;
  ZOTreeCtrl *Tree() const { return tree_; }
  const ZOItemList &Items() const { return items_; }
  const std::string &ToolboxFile() const { return toolboxFile_; }
  const std::string &WorkCopy() const { return workCopy_; }

  void GetTreeItems();
  void OnNewToolbox();
  virtual void OnNew();
  virtual void OnEdit();
  void OnDelete();
  void OnSelchangedTreelist();
  void accept() override;  // OnOK
  void reject() override;  // OnCancel

 protected:
  ZOVekRegistry(const std::string &nameTableFile, QWidget *parent, bool composite);
  bool OnInitDialog() override;
  void keyPressEvent(QKeyEvent *e) override;

  // The list item of a node: a toolbox by its name, an entry by the text its
  // node shows (nick name, or the name in the composite registry).
  ZOItemList::iterator findByVekName(const std::string &name);
  ZOItemList::iterator findByNodeText(const std::string &text);
  // The profile section of the root the node stands under (a root itself,
  // a toolbox or an entry).
  std::string sectionOf(QTreeWidgetItem *node) const;
  int rootIndexOf(QTreeWidgetItem *node) const;
  void editToolbox(QTreeWidgetItem *node);
  // The list item of the node chosen to edit, as chosenNode finds it; end()
  // when there is none, or when it was a toolbox, edited here already.
  ZOItemList::iterator chosenEntry(QTreeWidgetItem **node);
  // The current node, or null after the refusal's notice when there is none
  // or it is a root.
  QTreeWidgetItem *chosenNode(UINT refusal);
  // A new entry shown as the text under the toolbox of the chosen node, and
  // listed after that node's item.
  void insertEntry(QTreeWidgetItem *node, const std::string &text, const ZOTreeItem &item);
  // The work copy changed as the system's profile functions change it.
  void profileWrite(const std::string &section, const std::string &key, const std::string &value);
  void profileDelete(const std::string &section, const std::string &key);
  std::string profileRead(const std::string &section, const std::string &key);

  bool composite_;
  std::vector<std::string> types_, sections_;
  std::string toolboxFile_, workCopy_;
  bool workCopyMade_ = false;
  // Grows with the list: a table of any size is shown whole.
  std::vector<QTreeWidgetItem *> nodes_;
  ZOItemList items_;
  std::vector<std::string> kept_;
  std::string nameTable_;
  ZOTreeCtrl *tree_ = nullptr;
  QPushButton *newToolbox_ = nullptr, *newVek_ = nullptr, *edit_ = nullptr, *delete_ = nullptr;
};

// The composite-vek registry: one root, composite veks shown by name.
class ZOCompVekRegistry : public ZOVekRegistry {
 public:
  ZOCompVekRegistry(const std::string &nameTableFile, QWidget *parent);
  explicit ZOCompVekRegistry(QWidget *parent);
  void OnNew() override;
  void OnEdit() override;
};

// The vek details (template 3623): class, nick name and library of one entry.
class ZONewEditVek : public ZODialog {
 public:
  ZONewEditVek(ZOItemList *items, int isNew, int systemLibrary, QWidget *parent);
  explicit ZONewEditVek(QWidget *parent);
  const DWORD *GetHelpIDs() override;
  void accept() override;  // OnOK
  void OnBrowse();
  const std::string &LibraryDirectory() const { return libraryDir_; }

  std::string m_strDLLPath, m_strNickName, m_strVekName;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  ZOItemList *items_ = nullptr;
  int isNew_ = 1, systemLibrary_ = 0;
  std::string initialVek_, initialNick_, initialDll_, libraryDir_;
};

// The toolbox name (template 3621).
class ZOEditToolbox : public ZODialog {
 public:
  ZOEditToolbox(ZOItemList *items, int isNew, QWidget *parent);
  explicit ZOEditToolbox(QWidget *parent);
  const DWORD *GetHelpIDs() override;
  void accept() override;

  std::string m_strName;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  ZOItemList *items_ = nullptr;
  int isNew_ = 1;
  std::string initial_;
};

// One composite vek (template 3610): name, placement file and image file.
class ZOCompDialog : public ZODialog {
 public:
  ZOCompDialog(const std::string &mode, const std::string &caption, const std::string &name,
               const std::string &placement, const std::string &image, QWidget *parent);
  void GetValues(std::string &name, std::string &placement, std::string &image) const;
  const DWORD *GetHelpIDs() override;
  void accept() override;
  void OnBrowsePlacement();
  void OnBrowseImage();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  std::string mode_, caption_, name_, placement_, image_;
};

// The library a vek or data-type dialog was given, checked and put where
// libraries of its kind belong (shared by both dialogs).
struct ZOLibraryCheck {
  int openFailedMessage, usedMessage;
  // Compares the base name with the registered ones.
  std::function<bool(const std::string &)> used;
  // Selects the library text in its control.
  std::function<void()> selectText;
};
// 1 with the base name in *base, 0 after a refusal (its message shown).
int ZOPlaceLibrary(const std::string &text, const std::string &libraryDir, const ZOLibraryCheck &check,
                   std::string *base);
// A file chosen in a file dialog: the system path, empty after Cancel.
std::string ZOChooseFile(QWidget *parent, const std::string &directory, const std::string &filter);
