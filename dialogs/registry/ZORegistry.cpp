/*
 * Edits toolboxes and their entries in a tree that mirrors the flat list items_, where a toolbox
 * item is followed by the entries it holds. The registry fills both from the name table when it
 * opens; its buttons and the tree's drag and drop then change node and list item together. Toolbox
 * selections are edited in a work copy of their file. OK turns the list back into name table rows
 * and replaces both files as a set, while Cancel just drops the work copy. The detail dialogs
 * check names against the same list, and ZOPlaceLibrary brings a chosen library into its
 * directory. The composite registry runs on the same code with one root and its own detail dialog.
 */
#include "dialogs/registry/ZORegistry.h"

#include "desktop/BitmapUtilities.h"
#include "desktop/ToolboxData.h"
#include "desktop/VekDictionary.h"
#include "dialogs/registry/ZODataTypes.h"
#include "dialogs/registry/ZORegistryControls.h"
#include "dialogs/registry/ZORegistryFiles.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/dialog/dialog.h"
#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace zoregistry;

namespace {

constexpr UINT kVekRegistryTemplate = 3632, kVekDetailsTemplate = 3623, kEditToolboxTemplate = 3621,
               kCompDialogTemplate = 3610;
constexpr int kTree = 36135, kNewToolbox = 36094, kNewVek = 36093, kEdit = 36078, kDelete = 36060;
constexpr int kClassEdit = 36096, kNickEdit = 36095, kDllEdit = 36061, kBrowse = 36000, kToolboxName = 36134;
constexpr int kCompName = 36058, kCompPlacement = 36059, kCompImage = 36057, kBrowseImage = 36056,
              kBrowsePlacement = 36055;
// Limits in bytes, the limit itself being allowed: a vek name of 511 passes and one of 512 is
// refused. The short limit is for nicknames and toolbox names.
constexpr std::size_t kLongName = 511, kShortName = 64;

// OK and Cancel side by side.
void okCancelRow(QDialog *dialog, QBoxLayout *layout) {
  auto *row = new QHBoxLayout;
  okCancel(dialog, row);
  layout->addLayout(row);
}

// 0 is a root, 1 a toolbox and anything else an entry.
QIcon nodeIcon(int kind) {
  QStyle *style = QApplication::style();
  switch (kind) {
    case 0: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case 1: return style->standardIcon(QStyle::SP_DirIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
  }
}

std::string nodeText(QTreeWidgetItem *node) { return node ? pf::fromQString(node->text(0)) : std::string(); }

// Whether an item of the list has the name in the field, whatever its case.
bool listed(const ZOItemList *items, std::string (ZOTreeItem::*field)() const, const std::string &name) {
  // A null list holds no names, so a dialog opened without one finds no duplicates. Toolbox items
  // are compared along with the entries; field chooses which of the names is looked at.
  if (items)
    for (const ZOTreeItem &i : *items)
      if (equalNoCase((i.*field)(), name)) return true;
  return false;
}

// The edit fields in a column beside a column of OK, Cancel and the
// buttons the caller adds; that column is answered.
QVBoxLayout *fieldsBesideButtons(QDialog *dialog, std::initializer_list<std::pair<int, const char *>> fields) {
  auto *layout = new QHBoxLayout(dialog);
  auto *column = new QVBoxLayout;
  for (const auto &[id, label] : fields) edit(dialog, id, label, column);
  layout->addLayout(column, 1);
  auto *buttons = new QVBoxLayout;
  okCancelRow(dialog, buttons);
  layout->addLayout(buttons);
  return buttons;
}

}  // namespace

// Formats a string of the table: each "%s" (or "%.f") takes the next argument.
std::string ZOFormat(UINT id, std::initializer_list<std::string> args) {
  // "%s in %s" with "a" and "b" gives "a in b". A placeholder without an argument vanishes and
  // surplus arguments are ignored. Inserted text is not scanned again, so a file name containing
  // "%s" comes out as it is.
  const std::string pattern = S(id);
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      if (arg != args.end()) out += *arg++;
      // Steps over the 's'; the loop itself steps over the '%'. The longer placeholder below needs
      // two steps for the same reason.
      ++i;
    } else if (pattern.compare(i, 3, "%.f") == 0) {
      if (arg != args.end()) out += *arg++;
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Answers the entry of a ';' list that contains the text, cut off right after it. In
// "C:\a;D:\zo\system\veklib;E:\b" the text "system\veklib" is found, the last ';' before it is at
// 4, and the result is "D:\zo\system\veklib". The first match wins, case counts, and no match
// gives an empty string.
std::string FindPathEntry(const std::string &pathList, const std::string &text) {
  if (text.empty()) return {};
  const std::size_t at = pathList.find(text);
  if (at == std::string::npos) return {};
  const std::size_t semicolon = pathList.rfind(';', at);
  const std::size_t start = semicolon == std::string::npos ? 0 : semicolon + 1;
  return pathList.substr(start, at + text.size() - start);
}

std::string FileBaseName(const std::string &path) {
  const std::size_t slash = path.rfind('\\');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot before the last backslash belongs to a directory: "C:\v1.2\abc" gives "abc", as
  // "C:\v1.2\abc.dll" does. Only the last extension goes, so "a.b.dll" gives "a.b".
  const std::size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
  return path.substr(start, end - start);
}

std::string ZOChooseFile(QWidget *parent, const std::string &directory, const std::string &filter) {
  return pf::chooseFile(parent, QString(), directory, pf::filterLines(filter), pf::ChooseFor::Open);
}

// ---- the tree ------------------------------------------------------------------------

ZOTreeCtrl::ZOTreeCtrl(QWidget *parent)
    : ZOTreeCtrl(parent, {S(36325), S(36330), S(36318)}, {"[system]", "[user]", "[option]"}, false) {}

// captions and types are parallel: the index of a root's caption is also the index of the type its
// toolboxes get. byVekName says which name the entries show, and so by which name a dropped entry
// is found in the list.
ZOTreeCtrl::ZOTreeCtrl(QWidget *parent, std::vector<std::string> captions, std::vector<std::string> types,
                       bool byVekName)
    : QTreeWidget(parent), captions_(std::move(captions)), types_(std::move(types)), byVekName_(byVekName) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  // Qt's own dragging is off because the mouse handlers below carry out the drag themselves.
  setDragEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setExpandsOnDoubleClick(true);
  SetControlId(this, kTree);
}

ZOCompTreeCtrl::ZOCompTreeCtrl(QWidget *parent) : ZOTreeCtrl(parent, {S(36223)}, {"[compvek]"}, true) {}

const DWORD *ZOTreeCtrl::GetHelpIDs() {
  static const DWORD ids[] = {kTree, 0x8d0f0000u + kTree, 0, 0};
  return ids;
}

bool ZOTreeCtrl::event(QEvent *e) {
  if (HandleHelpEvent(this, e, GetHelpIDs())) return true;
  return QTreeWidget::event(e);
}

// Goes by the text and not by the depth of the node, so the root nodes must carry the captions
// exactly as given.
bool ZOTreeCtrl::IsRoot(QTreeWidgetItem *node) const {
  if (!node) return false;
  const std::string text = nodeText(node);
  return std::find(captions_.begin(), captions_.end(), text) != captions_.end();
}

// A root has no parent, and IsRoot answers false for null, so a root is not taken for a toolbox.
bool ZOTreeCtrl::IsToolboxNode(QTreeWidgetItem *node) const { return node && IsRoot(node->parent()); }

// Puts a new node among siblings that are already sorted, ignoring case; a null parent means the
// top level. "beta" among "Alpha", "Beta" and "Gamma" stops at "Gamma" and gets index 2, so equal
// texts keep their order of arrival. The tree owns the node afterwards.
QTreeWidgetItem *ZOTreeCtrl::InsertSorted(QTreeWidgetItem *parent, const QString &text, const QIcon &icon) {
  auto *node = new QTreeWidgetItem(QStringList{text});
  node->setIcon(0, icon);
  const int count = parent ? parent->childCount() : topLevelItemCount();
  int at = 0;
  while (at < count) {
    QTreeWidgetItem *sibling = parent ? parent->child(at) : topLevelItem(at);
    if (QString::compare(text, sibling->text(0), Qt::CaseInsensitive) < 0) break;
    ++at;
  }
  if (parent)
    parent->insertChild(at, node);
  else
    insertTopLevelItem(at, node);
  return node;
}

// Copies the item and its whole subtree under the new parent. The children are deleted on the way,
// but the item itself is left for the caller to delete.
int ZOTreeCtrl::TransferItem(QTreeWidgetItem *item, QTreeWidgetItem *newParent) {
  QTreeWidgetItem *copy = InsertSorted(newParent, item->text(0), item->icon(0));
  while (item->childCount() > 0) {
    // Always the first child, since deleting it moves the next one up. The loop ends when none is
    // left.
    QTreeWidgetItem *child = item->child(0);
    TransferItem(child, copy);
    delete child;
  }
  if (item->isExpanded()) copy->setExpanded(true);
  return 1;
}

// An item counts as a child of itself here. Drops use this to keep a node from being moved into
// its own subtree.
bool ZOTreeCtrl::IsChildNodeOf(QTreeWidgetItem *item, QTreeWidgetItem *ancestor) const {
  if (!item || !ancestor) return false;
  for (QTreeWidgetItem *n = item; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

// A toolbox may land on a root and an entry on a toolbox. Nothing may land outside the viewport,
// even though dropTarget_ still holds the last node passed.
bool ZOTreeCtrl::dropAllowed(QTreeWidgetItem *target) const {
  if (!target || outside_) return false;
  return (IsRoot(target) && draggingToolbox_) || (IsToolboxNode(target) && draggingEntry_);
}

void ZOTreeCtrl::setDropHighlight(QTreeWidgetItem *node) {
  if (highlighted_ == node) return;
  // The old node gets its plain background back first, so at most one node is marked.
  if (highlighted_) highlighted_->setBackground(0, QBrush());
  highlighted_ = node;
  if (node) node->setBackground(0, palette().highlight());
}

void ZOTreeCtrl::showNoDrop(bool on) {
  // The cursor is set only when the state changes, not on each mouse move.
  if (on == noDropShown_) return;
  noDropShown_ = on;
  viewport()->setCursor(on ? Qt::ForbiddenCursor : Qt::ArrowCursor);
}

void ZOTreeCtrl::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
    pressed_ = true;
    // A press is only noted here. It becomes a drag once the mouse has moved far enough from this
    // point.
    pressAt_ = e->position().toPoint();
  }
  QTreeWidget::mousePressEvent(e);
}

// A quick second press may start a drag as well as the first.
void ZOTreeCtrl::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
    pressed_ = true;
    pressAt_ = e->position().toPoint();
  }
  QTreeWidget::mouseDoubleClickEvent(e);
}

void ZOTreeCtrl::mouseMoveEvent(QMouseEvent *e) {
  const QPoint at = e->position().toPoint();
  if (!dragging_ && pressed_ && (e->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
      (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before the drag starts, so that a refused one, on a root or on blank space, is not
    // tried again with each further move.
    pressed_ = false;
    // Starts from the point of the press, because the mouse may have reached another node by now.
    OnBeginDrag(pressAt_);
  }
  // During a drag the base class does not see the moves, so it cannot change the selection
  // meanwhile.
  if (dragging_) {
    OnMouseMove(at);
    return;
  }
  QTreeWidget::mouseMoveEvent(e);
}

void ZOTreeCtrl::mouseReleaseEvent(QMouseEvent *e) {
  pressed_ = false;
  if (dragging_) {
    OnButtonUp(e->position().toPoint());
    return;
  }
  QTreeWidget::mouseReleaseEvent(e);
}

void ZOTreeCtrl::OnBeginDrag(QPoint at) {
  // Looks two pixels below the press first and takes the exact point only if nothing is there.
  dragged_ = itemAt(at + QPoint(0, 2));
  if (!dragged_) dragged_ = itemAt(at);
  dragging_ = 1;
  draggingEntry_ = draggingToolbox_ = 0;
  // Roots stay where they are, and blank space has nothing to drag. Both reset the state as if no
  // drag had begun.
  if (!dragged_ || IsRoot(dragged_)) {
    dragging_ = 0;
    dragged_ = nullptr;
    return;
  }
  if (IsToolboxNode(dragged_))
    draggingToolbox_ = 1;
  else
    draggingEntry_ = 1;
  dropTarget_ = nullptr;
  outside_ = false;
  // With the mouse grabbed, moves and the release still arrive when the pointer is outside the
  // viewport. OnButtonUp lets it go again.
  viewport()->grabMouse();
}

void ZOTreeCtrl::OnMouseMove(QPoint at) {
  outside_ = !viewport()->rect().contains(at);
  if (outside_) {
    showNoDrop(true);
    return;
  }
  // Over blank space inside the viewport the last node stays both marked and the drop target, so a
  // release there drops onto the marked node.
  if (QTreeWidgetItem *node = itemAt(at)) {
    setDropHighlight(node);
    dropTarget_ = node;
    showNoDrop(!dropAllowed(node));
  }
}

void ZOTreeCtrl::OnButtonUp(QPoint at) {
  // Tested again at the point of release, which can differ from the last move seen.
  outside_ = !viewport()->rect().contains(at);
  const bool allowed = dropAllowed(dropTarget_);
  QTreeWidgetItem *target = dropTarget_;
  // Besides the kinds having to fit, a node is not dropped on itself, into its own subtree, or on
  // the parent it already has.
  if (allowed && dragged_ != target && !IsChildNodeOf(target, dragged_) && dragged_->parent() != target) {
    // Name and kind are read before the node is deleted, because the list below is searched by
    // them.
    const std::string name = nodeText(dragged_);
    const bool toolbox = draggingToolbox_ != 0;
    TransferItem(dragged_, target);
    delete dragged_;
    dragged_ = nullptr;
    target->setExpanded(true);
    if (items_ && toolbox) {
      // dropAllowed has made sure that the target is a root, so its caption is found and root is a
      // valid index into types_.
      const auto root = std::find(captions_.begin(), captions_.end(), nodeText(target));
      for (ZOTreeItem &item : *items_)
        if (item.VekName() == name) {
          // A moved toolbox keeps its place in the list, and its entries stay behind it. Only the
          // type changes, from which accept builds the page heading.
          item.SetToolboxType(types_[static_cast<std::size_t>(root - captions_.begin())]);
          break;
        }
    } else if (items_) {
      auto it = std::find_if(items_->begin(), items_->end(), [&](const ZOTreeItem &i) {
        return (byVekName_ ? i.VekName() : i.NickName()) == name;
      });
      if (it != items_->end()) {
        // Position decides which toolbox an entry belongs to, so the item is taken out and put
        // back right behind the target's toolbox item. The copy is needed because erasing destroys
        // the original.
        const ZOTreeItem kept = *it;
        items_->erase(it);
        const std::string box = nodeText(target);
        auto to = std::find_if(items_->begin(), items_->end(),
                               [&](const ZOTreeItem &i) { return i.VekName() == box; });
        if (to != items_->end())
          items_->insert(std::next(to), ZOTreeItem(0, "", kept.VekName(), kept.NickName(), kept.DLLPath()));
      }
    }
  }
  // Runs for refused drops as well, so that no grab, mark or pointer to a node is left over from
  // the drag.
  viewport()->releaseMouse();
  setDropHighlight(nullptr);
  dragging_ = draggingEntry_ = draggingToolbox_ = 0;
  dragged_ = dropTarget_ = nullptr;
  // Clears the flag also. If it stayed set, the next drag would not show the forbidden cursor.
  showNoDrop(false);
  viewport()->unsetCursor();
}

// ---- the registry ----------------------------------------------------------------------

ZOVekRegistry::ZOVekRegistry(const std::string &nameTableFile, QWidget *parent)
    : ZOVekRegistry(nameTableFile, parent, false) {}

ZOVekRegistry::ZOVekRegistry(QWidget *parent) : ZOVekRegistry(std::string(), parent, false) {}

ZOVekRegistry::ZOVekRegistry(const std::string &nameTableFile, QWidget *parent, bool composite)
    : ZODialog(kVekRegistryTemplate, parent), composite_(composite), nameTable_(nameTableFile) {
  // types_, sections_ and the captions of the tree share one index, that of the root. types_ holds
  // the prefixes of the page headings, sections_ the matching section names of the toolbox file.
  if (composite) {
    types_ = {"[compvek]"};
    sections_ = {"compvek"};
  } else {
    types_ = {"[system]", "[user]", "[option]"};
    sections_ = {"system", "user", "option"};
  }
  auto *layout = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  auto *label = new QLabel(FormsText("dlg3632.label"), this);
  tree_ = composite ? new ZOCompTreeCtrl(this) : new ZOTreeCtrl(this);
  label->setBuddy(tree_);
  left->addWidget(label);
  left->addWidget(tree_);
  layout->addLayout(left, 1);
  auto *right = new QVBoxLayout;
  okCancelRow(this, right);
  newToolbox_ = button(this, kNewToolbox, "dlg3632.36094", right);
  newVek_ = button(this, kNewVek, "dlg3632.36093", right);
  edit_ = button(this, kEdit, "dlg3632.36078", right);
  delete_ = button(this, kDelete, "dlg3632.36060", right);
  right->addStretch(1);
  layout->addLayout(right);
  connect(newToolbox_, &QPushButton::clicked, this, [this] { OnNewToolbox(); });
  connect(newVek_, &QPushButton::clicked, this, [this] { OnNew(); });
  connect(edit_, &QPushButton::clicked, this, [this] { OnEdit(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  // Connected after the buttons exist, because the handler enables and disables them.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelchangedTreelist(); });
  resize(460, 360);
}

ZOVekRegistry::~ZOVekRegistry() = default;

const DWORD *ZOVekRegistry::GetHelpIDs() {
  static const DWORD ids[] = {kTree,   0x8d0f0000u + kTree,   kNewToolbox, 0x8d0f0000u + kNewToolbox,
                              kNewVek, 0x8d0f0000u + kNewVek, kEdit,       0x8d0f0000u + kEdit,
                              kDelete, 0x8d0f0000u + kDelete, 0,           0};
  return ids;
}

// Turns the rows of the table into the flat list. A row whose page differs from that of the row
// before starts a toolbox: with A and B on "[system]Math" and C on "[user]Mine" the list becomes
// Math, A, B, Mine, C.
void ZOVekRegistry::GetTreeItems() {
  items_.clear();
  kept_.clear();
  CVekDictAll vekDict;
  CCompVekDict compDict;
  CVekDictAll &dict = composite_ ? compDict : vekDict;
  if (nameTable_.empty() || !dict.ReadNameTable(nameTable_)) {
    if (!dict.FirstNames().empty() || !dict.Extra().empty()) {
      // A table read up to a line it refused: the rest is kept as read.
    }
  }
  // Handed back to the dictionary by accept, so that saving does not lose it.
  kept_ = dict.Extra();
  std::string previous;
  bool compSeen = false;
  for (std::size_t i = 0; i < dict.FirstNames().size(); ++i) {
    std::string first = dict.FirstNames()[i];
    const std::string &second = dict.SecondNames()[i];
    const std::string &third = i < dict.ThirdNames().size() ? dict.ThirdNames()[i] : std::string();
    auto page = dict.find(first);
    // A name without a page starts no toolbox and joins the one before it.
    if (page != dict.end() && page->second != previous) {
      previous = page->second;
      int kind = 0;
      const std::string name = GetPagename(previous, &kind);
      std::string type;
      if (composite_) {
        // Once a page with a nonzero kind has been met, all later toolboxes get "[compvek]". Those
        // before it get an empty type.
        if (kind) compSeen = true;
        type = compSeen ? "[compvek]" : "";
      } else {
        type = kind == kPageSystem ? "[system]" : kind == kPageOption ? "[option]" : "[user]";
      }
      items_.emplace_back(1, type, name, "", "");
    }
    // The composite reader keeps the name's closing ';', which OK writes again.
    if (composite_ && !first.empty() && first.back() == ';') first.pop_back();
    // The second column holds the library and the third the nickname, so they change places here.
    // For composite veks the same two fields hold the image and the placement.
    items_.emplace_back(0, "", first, third, second);
  }
}

bool ZOVekRegistry::OnInitDialog() {
  ZODialog::OnInitDialog();
  if (!composite_) setWindowTitle(FormsText("dlg3632"));
  else setWindowTitle(pf::toQString(S(36224)));
  GetTreeItems();
  tree_->clear();
  nodes_.clear();
  // nodes_ starts with the roots in the order of types_, so an index into types_ also finds the
  // root node.
  nodes_.reserve(items_.size() + types_.size());
  for (int i = 0; i < tree_->RootCount(); ++i) {
    auto *root = new QTreeWidgetItem(tree_, QStringList{pf::toQString(tree_->RootCaption(i))});
    root->setIcon(0, nodeIcon(0));
    nodes_.push_back(root);
  }
  // Both carry over from item to item: a toolbox goes under the root of its type, and entries go
  // under the last toolbox seen. Entries before any toolbox go under the first root.
  QTreeWidgetItem *toolboxParent = nullptr, *toolbox = nullptr;
  for (const ZOTreeItem &item : items_) {
    QTreeWidgetItem *node;
    if (item.IsToolbox()) {
      const auto type = std::find(types_.begin(), types_.end(), item.ToolboxType());
      if (type != types_.end()) toolboxParent = nodes_[static_cast<std::size_t>(type - types_.begin())];
      node = tree_->InsertSorted(toolboxParent, pf::toQString(item.VekName()), nodeIcon(1));
      toolbox = node;
    } else {
      node = tree_->InsertSorted(toolbox ? toolbox : nodes_[0],
                                 pf::toQString(composite_ ? item.VekName() : item.NickName()), nodeIcon(2));
    }
    nodes_.push_back(node);
  }
  tree_->setCurrentItem(nodes_[0]);
  // The tree works on the registry's own list from here on, so a drop changes what accept will
  // write.
  tree_->SetItemList(&items_);
  // Called directly so that the buttons suit the first selection in any case.
  OnSelchangedTreelist();

  const std::string dir = GetEnvString("ZODIR");
  toolboxFile_ = dir + (composite_ ? "system\\toolbox\\compvek.dat" : "system\\toolbox\\toolbox.dat");
  workCopy_ = dir + (composite_ ? "system\\toolbox\\compvek.bak" : "system\\toolbox\\toolbox.bak");
  std::string text;
  // Changes to the toolbox file go into this copy until OK. If there is no toolbox file, that
  // counts as success too. The flag is false when the file exists but could not be read or copied,
  // and accept then refuses to save.
  if (ZOReadWholeFile(toolboxFile_, &text))
    workCopyMade_ = ZOWriteWholeFile(workCopy_, text);
  else
    workCopyMade_ = !pf::pathExists(toolboxFile_);
  return true;
}

// A root allows a new toolbox, a toolbox allows a new entry, and both toolboxes and entries can be
// edited or deleted. With nothing selected, all four buttons are off.
void ZOVekRegistry::OnSelchangedTreelist() {
  QTreeWidgetItem *node = tree_->currentItem();
  const bool root = tree_->IsRoot(node), toolbox = tree_->IsToolboxNode(node), entry = node && !root && !toolbox;
  newToolbox_->setEnabled(root);
  newVek_->setEnabled(toolbox);
  edit_->setEnabled(toolbox || entry);
  delete_->setEnabled(toolbox || entry);
}

void ZOVekRegistry::keyPressEvent(QKeyEvent *e) {
  // The key works even when the Delete button is disabled, so OnDelete checks the selection
  // itself.
  if (e->key() == Qt::Key_Delete && tree_->hasFocus()) {
    OnDelete();
    return;
  }
  ZODialog::keyPressEvent(e);
}

ZOItemList::iterator ZOVekRegistry::findByVekName(const std::string &name) {
  return std::find_if(items_.begin(), items_.end(), [&](const ZOTreeItem &i) { return i.VekName() == name; });
}

// Finds an entry by the text its node shows, which is the vek name for composites and the nickname
// otherwise. Toolboxes are passed over, even one with the same text.
ZOItemList::iterator ZOVekRegistry::findByNodeText(const std::string &text) {
  return std::find_if(items_.begin(), items_.end(), [&](const ZOTreeItem &i) {
    return !i.IsToolbox() && (composite_ ? i.VekName() : i.NickName()) == text;
  });
}

// Climbs to the topmost node and looks up its caption. A null node or an unknown caption gives -1,
// which callers must not use as an index.
int ZOVekRegistry::rootIndexOf(QTreeWidgetItem *node) const {
  while (node && node->parent()) node = node->parent();
  for (int i = 0; i < tree_->RootCount(); ++i)
    if (node && nodeText(node) == tree_->RootCaption(i)) return i;
  return -1;
}

std::string ZOVekRegistry::sectionOf(QTreeWidgetItem *node) const {
  const int i = rootIndexOf(node);
  return i < 0 ? std::string() : sections_[static_cast<std::size_t>(i)];
}

// Like the delete and the read below, this touches only the work copy, so Cancel can drop the
// change.
void ZOVekRegistry::profileWrite(const std::string &section, const std::string &key, const std::string &value) {
  AccessDATInfo(workCopy_, "insert", section, key, value);
}

void ZOVekRegistry::profileDelete(const std::string &section, const std::string &key) {
  AccessDATInfo(workCopy_, "delete", section, key, "");
}

std::string ZOVekRegistry::profileRead(const std::string &section, const std::string &key) {
  ToolboxSelection map;
  // Reading takes the section name in brackets, while writing and deleting take it bare. A missing
  // key reads as an empty string.
  GetDATInfo(workCopy_, "[" + section + "]", map);
  auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}

// Gives the selected toolbox or entry. For a root or no selection it shows the refusal and answers
// null, so callers simply return.
QTreeWidgetItem *ZOVekRegistry::chosenNode(UINT refusal) {
  QTreeWidgetItem *node = tree_->currentItem();
  if (node && !tree_->IsRoot(node)) return node;
  info(refusal);
  return nullptr;
}

void ZOVekRegistry::insertEntry(QTreeWidgetItem *node, const std::string &text, const ZOTreeItem &item) {
  QTreeWidgetItem *parent = tree_->IsToolboxNode(node) ? node : node->parent();
  tree_->InsertSorted(parent, pf::toQString(text), nodeIcon(2));
  node->setExpanded(true);
  auto box = findByVekName(nodeText(node));
  if (box == items_.end()) {
    info(36313);
    return;
  }
  // Right behind the toolbox item, so the new entry is counted as one of that toolbox. In the tree
  // it is sorted in by its text instead.
  items_.insert(std::next(box), item);
}

void ZOVekRegistry::OnNewToolbox() {
  QTreeWidgetItem *node = tree_->currentItem();
  if (!tree_->IsRoot(node)) {
    info(36329);
    return;
  }
  ZOEditToolbox dialog(&items_, 1, this);
  if (dialog.DoModal() != IDOK || dialog.m_strName.empty()) return;
  tree_->InsertSorted(node, pf::toQString(dialog.m_strName), nodeIcon(1));
  node->setExpanded(true);
  const int root = rootIndexOf(node);
  // Appended at the end, where it takes no entries from another toolbox. Put in the middle, it
  // would claim the entries standing behind it.
  items_.emplace_back(1, types_[static_cast<std::size_t>(root)], dialog.m_strName, "", "");
  profileWrite(sections_[static_cast<std::size_t>(root)], dialog.m_strName, "CHECKED");
}

void ZOVekRegistry::OnNew() {
  QTreeWidgetItem *node = chosenNode(36323);
  if (!node) return;
  // Root 0 is the system one. Its veks have their libraries placed in the system directory, those
  // of the other roots in the user's.
  const int systemLibrary = rootIndexOf(node) == 0 ? 1 : 0;
  ZONewEditVek dialog(&items_, 1, systemLibrary, this);
  if (dialog.DoModal() != IDOK) return;
  insertEntry(node, dialog.m_strNickName,
              ZOTreeItem(0, "", dialog.m_strVekName, dialog.m_strNickName, dialog.m_strDLLPath));
}

// Renames the toolbox in the node, in the list and in the work copy. The old name is kept because
// the list item and the key in the file are still found by it.
void ZOVekRegistry::editToolbox(QTreeWidgetItem *node) {
  const std::string old = nodeText(node);
  ZOEditToolbox dialog(&items_, 0, this);
  dialog.m_strName = old;
  if (dialog.DoModal() != IDOK) return;
  node->setText(0, pf::toQString(dialog.m_strName));
  auto it = findByVekName(old);
  if (it != items_.end()) it->SetVekName(dialog.m_strName);
  // An unchanged name leaves the file alone.
  if (dialog.m_strName == old) return;
  const std::string section = sectionOf(node);
  // A key is renamed by reading its value, deleting it and writing the value under the new name.
  // If nothing was stored under the old name, nothing is written.
  const std::string value = profileRead(section, old);
  profileDelete(section, old);
  if (!value.empty()) profileWrite(section, dialog.m_strName, value);
}

// Answers end() when nothing suitable is selected, when no item matches, and also when a toolbox
// was selected, which has then been edited here already. In each case the caller has nothing left
// to do.
ZOItemList::iterator ZOVekRegistry::chosenEntry(QTreeWidgetItem **node) {
  *node = chosenNode(36314);
  if (!*node) return items_.end();
  if (tree_->IsToolboxNode(*node)) {
    editToolbox(*node);
    return items_.end();
  }
  return findByNodeText(nodeText(*node));
}

void ZOVekRegistry::OnEdit() {
  QTreeWidgetItem *node = nullptr;
  auto entry = chosenEntry(&node);
  if (entry == items_.end()) return;
  ZONewEditVek dialog(&items_, 0, rootIndexOf(node) == 0 ? 1 : 0, this);
  dialog.m_strDLLPath = entry->DLLPath();
  // The node's text is the nickname, by which the entry was just found.
  dialog.m_strNickName = nodeText(node);
  dialog.m_strVekName = entry->VekName();
  if (dialog.DoModal() != IDOK) return;
  entry->SetVekName(dialog.m_strVekName);
  entry->SetNickName(dialog.m_strNickName);
  entry->SetDLLPath(dialog.m_strDLLPath);
  node->setText(0, pf::toQString(dialog.m_strNickName));
}

void ZOVekRegistry::OnDelete() {
  QTreeWidgetItem *node = chosenNode(36315);
  if (!node) return;
  if (!tree_->IsToolboxNode(node)) {
    if (DialogMessageBox(36305, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    auto entry = findByNodeText(nodeText(node));
    if (entry != items_.end()) items_.erase(entry);
    delete node;
    return;
  }
  const std::string name = nodeText(node);
  const bool withEntries = node->childCount() > 0;
  // The question differs when the toolbox has entries, since these are deleted with it.
  if (DialogMessageBox(withEntries ? 36320 : 36306, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
  auto it = findByVekName(name);
  if (it != items_.end()) {
    it = items_.erase(it);
    // After the erase, it points at the first entry. The loop removes items up to the next
    // toolbox: deleting Math from Math, a, b, Mine, c leaves Mine, c.
    if (withEntries)
      while (it != items_.end() && !(it->IsToolbox() && it->VekName() != name)) it = items_.erase(it);
  }
  // Must come before the node is deleted, because the section is found by climbing to its root.
  profileDelete(sectionOf(node), name);
  delete node;
}

void ZOVekRegistry::accept() {
  CVekDictAll vekDict;
  CCompVekDict compDict;
  CVekDictAll &dict = composite_ ? compDict : vekDict;
  dict.Extra() = kept_;
  std::string heading;
  // Runs the reverse of GetTreeItems: a toolbox sets the heading, such as "[user]Mine", and the
  // entries after it are put on that page. A toolbox without entries adds no row to the table.
  for (const ZOTreeItem &item : items_) {
    if (item.IsToolbox()) {
      heading = item.ToolboxType() + item.VekName();
      continue;
    }
    const std::string first = composite_ ? item.VekName() + ";" : item.VekName();
    // The three lists are parallel and get one element each. The page is stored under the very
    // same string as the first name, including the ';' of the composite table.
    dict.FirstNames().push_back(first);
    dict.SecondNames().push_back(item.DLLPath());
    dict.ThirdNames().push_back(item.NickName());
    dict[first] = heading;
  }
  // Both files are written beside themselves first and replaced together,
  // so that a failed write leaves the table and the selections in step.
  ZOFileSet files;
  std::string work;
  // There may be no work copy if no toolbox file existed. Then the name table is written alone.
  const bool haveWork = ZOReadWholeFile(workCopy_, &work);
  bool staged = files.Stage(nameTable_, [&](const std::string &path) { return dict.WriteNameTable(path) == 1; });
  // An incomplete work copy must not replace the toolbox file, so the save is refused. The file
  // set knows of no failure in this case, and the toolbox file is named in the message.
  if (staged && !workCopyMade_) staged = false, work.clear();
  if (staged && haveWork) staged = files.StageText(toolboxFile_, work);
  std::string failed = staged ? std::string() : (files.Failed().empty() ? toolboxFile_ : files.Failed());
  if (staged && !files.Commit(&failed)) staged = false;
  if (!staged) {
    DialogMessageText(ZOFormat(36333, {failed}), MB_OK | MB_ICONEXCLAMATION, 0);
    return;
  }
  // Removed only after the commit. When saving fails, the copy stays, and the user can press OK
  // again without losing changes.
  pf::removeFile(workCopy_);
  done(IDOK);
}

// The table and the toolbox file have not been touched so far, so dropping the work copy undoes
// everything done in the tree.
void ZOVekRegistry::reject() {
  pf::removeFile(workCopy_);
  done(IDCANCEL);
}

// ---- the composite-vek registry ----------------------------------------------------------

ZOCompVekRegistry::ZOCompVekRegistry(const std::string &nameTableFile, QWidget *parent)
    : ZOVekRegistry(nameTableFile, parent, true) {}

ZOCompVekRegistry::ZOCompVekRegistry(QWidget *parent) : ZOVekRegistry(std::string(), parent, true) {}

void ZOCompVekRegistry::OnNew() {
  QTreeWidgetItem *node = chosenNode(36323);
  if (!node) return;
  ZOCompDialog dialog("insert", S(36222), "", "", "", this);
  if (dialog.DoModal() != IDOK) return;
  std::string name, placement, image;
  dialog.GetValues(name, placement, image);
  // Composite veks use the common item: the placement goes where a nickname would be and the image
  // where a library would be. accept relies on this when it fills the columns.
  insertEntry(node, name, ZOTreeItem(0, "", name, placement, image));
}

void ZOCompVekRegistry::OnEdit() {
  QTreeWidgetItem *node = nullptr;
  auto entry = chosenEntry(&node);
  if (entry == items_.end()) return;
  ZOCompDialog dialog("edit", S(36221), nodeText(node), entry->NickName(), entry->DLLPath(), this);
  if (dialog.DoModal() != IDOK) return;
  std::string name, placement, image;
  dialog.GetValues(name, placement, image);
  entry->SetVekName(name);
  entry->SetNickName(placement);
  entry->SetDLLPath(image);
  node->setText(0, pf::toQString(name));
}

// ---- libraries ----------------------------------------------------------------------------

int ZOPlaceLibrary(const std::string &text, const std::string &libraryDir, const ZOLibraryCheck &check,
                   std::string *base) {
  // The text is a file, or a library named as the system names libraries
  // ("dir\name.dll" for "dir/libname.so").
  std::string posix = pf::mapPath(text);
  if (text.empty() || !QFileInfo(QString::fromStdString(posix)).isFile()) posix = pf::libraryFile(text);
  QFile probe(QString::fromStdString(posix));
  // Opened just to see that it can be read, so an unreadable library is refused before anything
  // else is asked or copied.
  if (posix.empty() || !probe.open(QIODevice::ReadOnly)) {
    info(static_cast<UINT>(check.openFailedMessage));
    return 0;
  }
  probe.close();
  // Made absolute and written with backslashes, because the split below looks for those.
  // "D:\lib\abc.dll" gives the directory "D:\lib", the file "abc.dll" and the name "abc".
  const std::string full = pf::toSystemPath(pf::fromQString(QFileInfo(QString::fromStdString(posix)).absoluteFilePath()));
  const std::size_t slash = full.rfind('\\');
  const std::string fileName = slash == std::string::npos ? full : full.substr(slash + 1);
  const std::string directory = slash == std::string::npos ? std::string() : full.substr(0, slash);
  std::string name = FileBaseName(fileName);
  // "libname.so" is the library the name table calls "name".
  if (fileName.size() > 3 && equalNoCase(fileName.substr(fileName.size() - 3), ".so") && name.rfind("lib", 0) == 0)
    name = name.substr(3);
  // Asked before any copying, so a name already taken leaves no file behind. check.used must be
  // set, while selectText may be empty.
  if (check.used(name)) {
    info(static_cast<UINT>(check.usedMessage));
    if (check.selectText) check.selectText();
    return 0;
  }
  std::string project, batch;
  if (directory.find(S(36252)) != std::string::npos) {
    // The length test guards the subtraction, which would wrap round for a shorter directory.
    project = directory.size() >= 8 ? directory.substr(0, directory.size() - 8) : std::string();
    batch = project + "\\" + S(36253);
  } else if (directory.find(S(36238)) != std::string::npos) {
    project = directory.size() >= 6 ? directory.substr(0, directory.size() - 6) : std::string();
    batch = project + "\\" + S(36239);
  }
  // A batch file beside a library the user browsed to is never run: it is
  // named, and the library is copied into place as any other.
  if (!batch.empty() && pf::pathExists(batch))
    DialogMessageText(ZOFormat(36332, {batch}), MB_OK | MB_ICONINFORMATION, 0);
  // A library already in the directory needs no copy. When the copy is cancelled or fails, *base
  // is not set and the caller's dialog stays open.
  if (!equalNoCase(directory, libraryDir) && !CopyToDataDirectory(full, libraryDir, fileName)) return 0;
  *base = name;
  return 1;
}

// ---- vek details ----------------------------------------------------------------------------

ZONewEditVek::ZONewEditVek(ZOItemList *items, int isNew, int systemLibrary, QWidget *parent)
    : ZODialog(kVekDetailsTemplate, parent), items_(items), isNew_(isNew), systemLibrary_(systemLibrary) {
  QVBoxLayout *buttons = fieldsBesideButtons(
      this, {{kNickEdit, "dlg3623.36095"}, {kClassEdit, "dlg3623.36096"}, {kDllEdit, "dlg3623.36061"}});
  QPushButton *browse = button(this, kBrowse, "dlg3623.36000", buttons);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  buttons->addStretch(1);
}

ZONewEditVek::ZONewEditVek(QWidget *parent) : ZONewEditVek(nullptr, 1, 0, parent) {}

const DWORD *ZONewEditVek::GetHelpIDs() {
  static const DWORD ids[] = {kClassEdit, 0x8d0f0000u + kClassEdit, kNickEdit, 0x8d0f0000u + kNickEdit,
                              kDllEdit,   0x8d0f0000u + kDllEdit,   kBrowse,   0x8d0f0000u + kBrowse,
                              0,          0};
  return ids;
}

void ZONewEditVek::DoDataExchange(ZODataExchange *dx) {
  DDX_Text(dx, kDllEdit, m_strDLLPath);
  DDX_Text(dx, kNickEdit, m_strNickName);
  DDX_Text(dx, kClassEdit, m_strVekName);
}

bool ZONewEditVek::OnInitDialog() {
  ZODialog::OnInitDialog();
  UpdateData(true);
  // accept looks up only names that differ from these, and places the library only if its text
  // does.
  initialVek_ = m_strVekName;
  initialNick_ = m_strNickName;
  initialDll_ = m_strDLLPath;
  // The configured list first; without one, the list the kernel itself uses.
  std::string paths;
  if (const char *configured = NxGetEnvironment("Vekmosaicworks", "ZOVEKLIBPATH")) paths = configured;
  if (paths.empty())
    if (ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr)
      if (NxPath **dirs = env->GetZOVEKLIBPATH())
        for (NxPath **d = dirs; *d; ++d)
          if (const char *n = (*d)->GetNamestring()) paths += std::string(paths.empty() ? "" : ";") + n;
  std::string systemDir = FindPathEntry(paths, "system\\veklib");
  if (systemDir.empty()) info(36319);
  // A system vek uses the system directory found in the list. Others use "veklib" under the user's
  // directory, or the system directory when no user directory is set.
  if (systemLibrary_) {
    libraryDir_ = systemDir;
  } else {
    const char *user = NxGetEnvironment("Vekmosaicworks", "ZOUSRDIR");
    libraryDir_ = user && *user ? std::string(user) + "\\veklib" : systemDir;
  }
  while (libraryDir_.size() > 1 && libraryDir_.back() == '\\') libraryDir_.pop_back();
  setWindowTitle(pf::toQString(S(isNew_ ? 36322 : 36321)));
  if (!isNew_)
    if (QLineEdit *e = lineEdit(this, kClassEdit)) e->setReadOnly(true);
  return true;
}

namespace {

// The name table separates its fields with ';' and quotes with '"': a name
// holding either would be read back as other names.
bool tableCanHold(const std::string &name) { return name.find_first_of(";\"") == std::string::npos; }

}  // namespace

// Each refusal shows its message and returns without done(), so the user can correct the input.
// The order matters at the end: placing the library can copy a file, so it waits until all names
// have passed.
void ZONewEditVek::accept() {
  UpdateData(true);
  m_strDLLPath = pf::typedPath(trimmed(m_strDLLPath));
  m_strNickName = trimmed(m_strNickName);
  m_strVekName = trimmed(m_strVekName);
  // Puts the trimmed texts back into the fields, so the user sees what is being checked.
  UpdateData(false);
  if (m_strDLLPath.empty() || m_strNickName.empty() || m_strVekName.empty()) {
    info(36302);
    return;
  }
  if (m_strVekName.size() > kLongName) return void(info(36265));
  if (m_strNickName.size() > kShortName) return void(info(36263));
  if (m_strDLLPath.size() > kLongName) return void(info(36260));
  if (m_strVekName.find(' ') != std::string::npos) {
    info(36324);
    return;
  }
  if (!tableCanHold(m_strVekName) || !tableCanHold(m_strNickName)) return void(info(36335));
  // The entry being edited is itself in the list, so an unchanged name is not looked up and cannot
  // collide with itself. The nickname is treated the same way below.
  if ((isNew_ || m_strVekName != initialVek_) && listed(items_, &ZOTreeItem::VekName, m_strVekName)) {
    info(36316);
    selectText(this, kClassEdit);
    return;
  }
  if ((isNew_ || m_strNickName != initialNick_) && listed(items_, &ZOTreeItem::NickName, m_strNickName)) {
    info(36317);
    selectText(this, kNickEdit);
    return;
  }
  // An unchanged library is already in the list under this very entry, and the used test below
  // would refuse it.
  if (!isNew_ && m_strDLLPath == initialDll_) {
    done(IDOK);
    return;
  }
  ZOLibraryCheck check{36312, 36309,
                       [this](const std::string &name) { return listed(items_, &ZOTreeItem::DLLPath, name); },
                       [this] { selectText(this, kDllEdit); }};
  std::string base;
  if (!ZOPlaceLibrary(m_strDLLPath, libraryDir_, check, &base)) return;
  // The table gets the bare library name, without directory or extension, and not the path that
  // was typed.
  m_strDLLPath = base;
  UpdateData(false);
  done(IDOK);
}

void ZONewEditVek::OnBrowse() {
  browseInto(this, &m_strDLLPath, libraryDir_, 36308);
}

// ---- toolbox name -----------------------------------------------------------------------------

ZOEditToolbox::ZOEditToolbox(ZOItemList *items, int isNew, QWidget *parent)
    : ZODialog(kEditToolboxTemplate, parent), items_(items), isNew_(isNew) {
  auto *layout = new QVBoxLayout(this);
  edit(this, kToolboxName, "dlg3621.36134", layout);
  okCancelRow(this, layout);
}

ZOEditToolbox::ZOEditToolbox(QWidget *parent) : ZOEditToolbox(nullptr, 1, parent) {}

const DWORD *ZOEditToolbox::GetHelpIDs() {
  static const DWORD ids[] = {kToolboxName, 0x8d0f0000u + kToolboxName, 0, 0};
  return ids;
}

void ZOEditToolbox::DoDataExchange(ZODataExchange *dx) { DDX_Text(dx, kToolboxName, m_strName); }

bool ZOEditToolbox::OnInitDialog() {
  ZODialog::OnInitDialog();
  UpdateData(true);
  initial_ = m_strName;
  setWindowTitle(pf::toQString(S(isNew_ ? 36327 : 36326)));
  return true;
}

void ZOEditToolbox::accept() {
  UpdateData(true);
  m_strName = trimmed(m_strName);
  UpdateData(false);
  if (m_strName.empty()) return void(info(36310));
  if (m_strName.size() > kShortName) return void(info(36268));
  if (!tableCanHold(m_strName)) return void(info(36335));
  // Comes before the duplicate test, which would find the toolbox's own item.
  if (!isNew_ && m_strName == initial_) {
    done(IDOK);
    return;
  }
  // Toolboxes and veks share this name space, because the registry finds a toolbox in the list by
  // its name alone.
  if (listed(items_, &ZOTreeItem::VekName, m_strName)) {
    info(36328);
    selectText(this, kToolboxName);
    return;
  }
  done(IDOK);
}

// ---- composite vek ------------------------------------------------------------------------------

ZOCompDialog::ZOCompDialog(const std::string &mode, const std::string &caption, const std::string &name,
                           const std::string &placement, const std::string &image, QWidget *parent)
    : ZODialog(kCompDialogTemplate, parent), mode_(mode), caption_(caption), name_(name), placement_(placement),
      image_(image) {
  QVBoxLayout *buttons = fieldsBesideButtons(
      this, {{kCompName, "dlg3610.36058"}, {kCompImage, "dlg3610.36057"}, {kCompPlacement, "dlg3610.36059"}});
  QPushButton *image_b = button(this, kBrowseImage, "dlg3610.36056", buttons);
  QPushButton *place_b = button(this, kBrowsePlacement, "dlg3610.36055", buttons);
  connect(image_b, &QPushButton::clicked, this, [this] { OnBrowseImage(); });
  connect(place_b, &QPushButton::clicked, this, [this] { OnBrowsePlacement(); });
  buttons->addStretch(1);
}

const DWORD *ZOCompDialog::GetHelpIDs() {
  static const DWORD ids[] = {kCompName,        0x8d0f0000u + kCompName,  kCompImage,
                              0x8d0f0000u + kCompImage, kCompPlacement, 0x8d0f0000u + kCompPlacement,
                              kBrowseImage,     0x8d0f0000u + kBrowseImage, kBrowsePlacement,
                              0x8d0f0000u + kBrowsePlacement, 0, 0};
  return ids;
}

void ZOCompDialog::DoDataExchange(ZODataExchange *dx) {
  DDX_Text(dx, kCompName, name_);
  DDX_Text(dx, kCompPlacement, placement_);
  DDX_Text(dx, kCompImage, image_);
}

bool ZOCompDialog::OnInitDialog() {
  ZODialog::OnInitDialog();
  setWindowTitle(pf::toQString(caption_));
  // Only "edit" locks the name. Any other mode leaves it open for typing.
  if (mode_ == "edit")
    if (QLineEdit *e = lineEdit(this, kCompName)) e->setReadOnly(true);
  return true;
}

// Gives the values as accept left them, trimmed, so it is to be called after DoModal has answered
// IDOK.
void ZOCompDialog::GetValues(std::string &name, std::string &placement, std::string &image) const {
  name = name_;
  placement = placement_;
  image = image_;
}

// Checks the three texts only: unlike the dialog for plain veks, it copies no file and has no list
// to look for duplicates in. Placement and image therefore stay paths.
void ZOCompDialog::accept() {
  UpdateData(true);
  name_ = trimmed(name_);
  placement_ = pf::typedPath(trimmed(placement_));
  image_ = pf::typedPath(trimmed(image_));
  UpdateData(false);
  if (name_.empty() || placement_.empty() || image_.empty()) return void(info(36302));
  if (name_.size() > kLongName || placement_.size() > kLongName || image_.size() > kLongName)
    return void(info(36334));
  if (!tableCanHold(name_)) return void(info(36335));
  done(IDOK);
}

void ZOCompDialog::OnBrowsePlacement() {
  browseInto(this, &placement_, userDirectory() + "saveveks", 36280);
}

void ZOCompDialog::OnBrowseImage() {
  browseInto(this, &image_, userDirectory() + "icon", 36257);
}
