/*
 * Shows a tree of veks as a flat list of rows, with its selection, keys, mouse and dragging. The
 * build methods make nodes and index them by vek; Flatten lays the shown nodes into rows_, and
 * each node keeps its own row number, which must match. Vek changes are stored in the node, then
 * DirtyRow queues the row and a timer repaints it. A selection lives in the node's flag, in copies
 * in m_pSelected and in the property window's list, so SelectNode and DeselectNode change them
 * together. A search-result view runs the same code on m_pFound instead of the index.
 */
#include "tools/inspector/CInspectrView.h"

#include "desktop/PropertyLauncher.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "platform/outside/Zokledger/CRegistryKey.h"
#include "platform/qt/qtstring.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxTimer.h"
#include "wrapper/NxViewList.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace {

const char *const kSettingsKey = "Software\\Korvalt\\Vekmosaicworks\\4.1\\InspEnv\\";

// Pads to five places so that the columns line up: 12 and 340 give "(   12,  340)". Two of the
// longest ints need 26 bytes with the end mark, so 32 is enough.
std::string pair(int a, int b) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "(%5d,%5d)", a, b);
  return buffer;
}

bool excludedClass(ZoSimpleVek *vek) {
  const char *c = vek->get_class_name();
  return c && (!std::strcmp(c, "ZoIconVek") || !std::strcmp(c, "ZoAnchorVek") || !std::strcmp(c, "ZoSysAnchorVek") ||
               !std::strcmp(c, "ZoDynamicLoadVek"));
}

// The icons are loaded on first use and then kept. The index must be 0 to 5, as IconIndex gives
// it.
const QIcon &rowIcon(int index) {
  static const QIcon icons[6] = {LoadInspectorIcon(106), LoadInspectorIcon(107), LoadInspectorIcon(108),
                                 LoadInspectorIcon(109), LoadInspectorIcon(110), LoadInspectorIcon(111)};
  return icons[index];
}

}  // namespace

// A row that drag and drop, insertion and replacement may work on.
bool DragTarget(const ZoInspNode *node) {
  // The null and Plain tests come first because the later ones read through node->vek.
  return node && node->Plain() && !node->vek->isProtected2(0x10000) && !excludedClass(node->vek);
}

// ---------------------------------------------------------------- index

std::size_t ZoInspVekIndex::Home(const ZoSimpleVek *vek) const {
  // The low bits of an address hardly vary, so they are dropped before the multiplication spreads
  // the rest. The mask works only for a power of two, which Grow keeps, and the table must not be
  // empty here.
  const auto key = reinterpret_cast<std::uintptr_t>(vek);
  return static_cast<std::size_t>((key >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (slots_.size() - 1);
}

ZoInspNode *ZoInspVekIndex::Find(const ZoSimpleVek *vek) const {
  if (slots_.empty() || !vek) return nullptr;
  // Probes onward from the home slot, wrapping at the end. It stops because Put keeps at least
  // half of the slots empty.
  for (std::size_t i = Home(vek);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot &s = slots_[i];
    if (s.vek == vek) return s.node;
    if (!s.vek) return nullptr;
  }
}

void ZoInspVekIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  // Sizes run 64, 128, 256 and so on. used_ restarts at zero because Put counts each entry again
  // while moving it.
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  used_ = 0;
  for (const Slot &s : old)
    if (s.vek) Put(const_cast<ZoSimpleVek *>(s.vek), s.node);
}

void ZoInspVekIndex::Put(ZoSimpleVek *vek, ZoInspNode *node) {
  if (!vek) return;
  // Keeps the table at most half full: with 64 slots, 32 entries fit and the next one doubles it.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  for (std::size_t i = Home(vek);; i = (i + 1) & (slots_.size() - 1)) {
    Slot &s = slots_[i];
    // A vek put in twice keeps one slot, and the newer node replaces the older.
    if (s.vek == vek) {
      s.node = node;
      return;
    }
    if (!s.vek) {
      s = {vek, node};
      ++used_;
      return;
    }
  }
}

void ZoInspVekIndex::Erase(const ZoSimpleVek *vek) {
  if (slots_.empty() || !vek) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Home(vek);
  while (slots_[i].vek != vek) {
    if (!slots_[i].vek) return;
    i = (i + 1) & mask;
  }
  // Moves back the entries of the run after the hole that may fill it.
  for (std::size_t j = (i + 1) & mask; slots_[j].vek; j = (j + 1) & mask) {
    const std::size_t home = Home(slots_[j].vek);
    // An entry may fill the hole only if its home is not after the hole. With the hole at 5 and an
    // entry at 7, home 4 gives 3 >= 2 and moves; home 6 gives 1 and stays, since at 5 a search
    // from 6 would miss it. The mask makes the distances wrap.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  // Only the last hole becomes empty, so runs stay unbroken and Find may stop at the first empty
  // slot.
  slots_[i] = Slot{};
  --used_;
}

void ZoInspVekIndex::clear() {
  slots_.clear();
  used_ = 0;
}

// ---------------------------------------------------------------- model

int ZoInspListModel::rowCount(const QModelIndex &parent) const {
  // The list is flat for Qt: only the invisible root has rows, and the tree shape shows in the
  // label text alone.
  return parent.isValid() ? 0 : static_cast<int>(view_->rows_.size());
}

int ZoInspListModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : view_->m_nShownColumns;
}

QVariant ZoInspListModel::data(const QModelIndex &index, int role) const {
  ZoInspNode *node = view_->RowNode(index.row());
  if (!node || index.column() >= view_->m_nShownColumns) return {};
  const int kind = view_->m_nColumnKind[index.column()];
  switch (role) {
    case Qt::DisplayRole:
      // The desktop row has no vek, so it fills just the label column. Column 0 shows the label
      // whatever its stored kind.
      if (node->desktop && index.column() > 0) return {};
      return pf::toQString(view_->CellText(node, index.column() == 0 ? 0 : kind));
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(rowIcon(CInspectrView::IconIndex(node))) : QVariant();
    case Qt::BackgroundRole:
      // The drop mark is tested first, so it shows on a selected row too.
      if (index.row() == view_->m_nDropHilite) return view_->palette().brush(QPalette::Mid);
      if (node->selected) return view_->palette().brush(QPalette::Highlight);
      return {};
    case Qt::ForegroundRole:
      if (node->selected) return view_->palette().brush(QPalette::HighlightedText);
      return {};
    default: return {};
  }
}

QVariant ZoInspListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= view_->m_nShownColumns) return {};
  return InspectorText(static_cast<unsigned>(ColumnCaption(view_->m_nColumnKind[section])));
}

// ---------------------------------------------------------------- view

CInspectrView::CInspectrView(QWidget *parent) : QTreeView(parent), model_(this) {
  setModel(&model_);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  // Qt's own selection is off because the nodes carry the selected flag and data() paints it.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Scrolling by item makes the scroll bar's value a row number, which FirstVisibleRow and
  // ScrollRows rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  setSortingEnabled(false);
  setFocusPolicy(Qt::StrongFocus);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  setMouseTracking(true);
  flush_.setSingleShot(true);
  // Changed rows are drawn again at most 25 times a second: a storm of
  // value changes costs one repaint per page, not one per change.
  flush_.setInterval(40);
  QObject::connect(&flush_, &QTimer::timeout, this, [this] { Flush(); });
  scroll_.setInterval(100);
  QObject::connect(&scroll_, &QTimer::timeout, this, [this] { OnScrollTimer(); });
}

CInspectrView::~CInspectrView() {
  // A view destroyed in the middle of a drag still has to give back the timer state that the drag
  // replaced.
  if (m_bDragging) {
    NxSetTimerStop(m_bOldTimerStop);
    m_bDragging = 0;
  }
  // The model is detached before the nodes go, so that Qt asks for no more rows.
  setModel(nullptr);
  // A search-result view only borrows m_pRoot from the view that searched, so it must not free the
  // tree.
  if (!m_bSearch) FreeTree();
  delete m_pFound;
  delete m_pTopCopy;
  delete m_pAnchor;
  delete m_pSelected;
  delete m_pSavedSelection;
  // The property window keeps copies of the veks it was given.
  delete m_pSelectedVeks;
  delete m_pSearchDialog;
  delete m_pRemoveDialog;
  delete m_pGeometryDialog;
  delete m_pDragDialog;
  delete m_pConstDialog;
  if (!m_bUnlisted && m_pFrame) RemoveInspectorFrame(m_pFrame);
}

void CInspectrView::FreeTree() {
  // The search view's borrowed root is cleared before the tree is deleted. The index, the rows and
  // the dirty list hold bare pointers into the tree, so they are emptied first as well.
  if (m_pSearchFrame && m_pSearchFrame->View()) m_pSearchFrame->View()->m_pRoot = nullptr;
  index_.clear();
  rows_.clear();
  dirty_.clear();
  selectedRows_ = 0;
  delete m_pRoot;
  m_pRoot = nullptr;
  m_pCurrent = nullptr;
}

// ---------------------------------------------------------------- building

std::string CInspectrView::LabelOf(ZoSimpleVek *vek) const {
  // An icon named "a" that stands for a vek named "b" is labelled "a(b)". Missing names count as
  // empty.
  const char *own = vek->get_own_name();
  std::string label = own ? own : "";
  const char *c = vek->get_class_name();
  if (c && (!std::strcmp(c, "ZoIconVek") || !std::strcmp(c, "ZoDynamicLoadVek")))
    if (ZoSimpleVek *target = static_cast<ZoIconVek *>(vek)->get_vek()) {
      const char *name = target->get_own_name();
      label += "(" + std::string(name ? name : "") + ")";
    }
  return label;
}

// A vek counts as connected if it has no model, is linked to a slot of its parent, has a viewless
// dependent whose horizon vek it is, or has an icon linked in the same way. excluded is left out
// as if it were already gone; recheck also counts dependents hidden as deleted.
int CInspectrView::Connected(ZoSimpleVek *vek, bool recheck, ZoSimpleVek *excluded) {
  ZoSimpleModel *model = vek->get_model();
  if (!model) return 1;
  if (vek->get_parent() && vek->get_slotname() && vek->get_datalink_parent()) return 1;
  if (ZoVekList *deps = model->get_dependents())
    for (unsigned i = 0; i < deps->length(); ++i) {
      ZoSimpleVek *d = deps->at(static_cast<int>(i));
      if (!d || d == vek || d == excluded || d->get_real_view() || d->get_horizon_vek() != vek) continue;
      if (recheck || !d->isDeleteHide()) return 1;
    }
  if (ZoSimpleVek *icon = static_cast<ZoSimpleVek *>(vek->get_icon()))
    if (icon != excluded && icon->get_parent() && icon->get_datalink_parent() && icon->get_slotname()) return 1;
  return 0;
}

void CInspectrView::FillGeometry(ZoInspNode *node) {
  ZoSimpleVek *vek = node->vek;
  NxRectangle *r = vek->get_view() ? vek->get_view()->GetRegion() : nullptr;
  if (r) {
    node->x = r->X(), node->y = r->Y();
    node->width = static_cast<int>(r->Width()), node->height = static_cast<int>(r->Height());
  }
  // Relative coordinates start as the absolute ones and stay so without a parent view. A child at
  // 130 in a parent at 100 gets 30.
  node->relX = node->x, node->relY = node->y;
  if (ZoSimpleVek *p = vek->get_parent())
    if (NxRectangle *pr = p->get_view() ? p->get_view()->GetRegion() : nullptr) {
      node->relX = node->x - pr->X();
      node->relY = node->y - pr->Y();
    }
}

// Sets only what is read from the vek. Tree links, row and selection stay as they are, so a listed
// node can be filled again.
void CInspectrView::FillNode(ZoInspNode *node, ZoSimpleVek *vek) {
  node->vek = vek;
  node->label = LabelOf(vek);
  FillGeometry(node);
  node->deskSelected = vek->isSelected() ? 1 : 0;
  node->SetOutput(vek->get_output());
  const char *name = vek->get_vek_name();
  node->vekName = name ? name : "";
  node->connected = Connected(vek, false, nullptr);
  node->groupDepth = vek->get_groupDepth();
  node->vekId = vek->GetCreateVekID();
}

ZoInspNode *CInspectrView::BuildVekNode(ZoSimpleVek *vek, ZoInspNode *parent) {
  // A vek without a visible view gives no node, and everything below it is left out too.
  if (!vek || !vek->get_real_view() || !vek->get_view() || !vek->get_view()->IsVisible()) return nullptr;
  if (parent) {
    ++m_nNodes;
    m_nDepth = parent->depth + 1;
  } else {
    m_nNodes = 1;
    m_nDepth = 0;
  }
  auto *node = new ZoInspNode;
  FillNode(node, vek);
  // Taken before the children are built, because each of them overwrites m_nDepth.
  node->depth = m_nDepth;
  if (parent) {
    // A new child takes over the shown state of its first sibling, so a vek added under a
    // collapsed node stays hidden.
    if (ZoInspNode *first = parent->FirstChild()) node->shown = first->shown;
    if (!parent->children) parent->children = new ZoInspNodeList;
    // The children of one vek are distinct: linked without a search.
    ZoInspNodeList *list = parent->children;
    node->prev = list->last;
    (list->last ? list->last->next : list->first) = node;
    list->last = node;
    node->parent = parent;
  }
  index_.Put(vek, node);
  if (ZoVekList *kids = vek->get_children())
    for (unsigned i = 0; i < kids->length(); ++i) BuildVekNode(kids->at(static_cast<int>(i)), node);
  return node;
}

ZoInspNode *CInspectrView::BuildDesktopNode(ZoSimpleVek *vek, ZoInspNode *parent) {
  if (vek) return nullptr;
  if (parent) {
    ++m_nNodes;
    m_nDepth = parent->depth + 1;
  } else {
    // Starts at 0 because the desktop row is not a vek; a tree rooted at a vek starts at 1.
    m_nNodes = 0;
    m_nDepth = 0;
  }
  auto *node = new ZoInspNode;
  LoadInspectorString(node->label, 6);
  node->desktop = 1;
  node->depth = m_nDepth;
  NxView *base = NxGWrap::GetBaseWindow();
  NxViewList *views = base ? base->GetSubViews() : nullptr;
  if (views) {
    // The views are gathered before any node is built, so the backward walk over them is finished
    // first. The last view comes first in the tree.
    ZoVekList veks;
    views->SetEnd();
    for (unsigned i = 0; i < views->Length(); ++i)
      if (auto *v = dynamic_cast<ZoVekView *>(views->BeforeView()))
        if (v->GetVek()) veks.append(v->GetVek());
    for (unsigned i = 0; i < veks.length(); ++i) BuildVekNode(veks.at(static_cast<int>(i)), node);
  }
  return node;
}

// ---------------------------------------------------------------- columns

void CInspectrView::ReadColumnSettings() {
  CRegistryKey key(0);
  std::string text;
  if (key.Open(HKEY_CURRENT_USER, kSettingsKey) == 0) {
    if (key.Read("InspArg", text) != 0) text.clear();
    key.Close();
  }
  if (text.size() > 255) text.resize(255);
  // The text is a count followed by pairs of kind and width: "3,0,120,1,90,6,-1" means three
  // columns of kinds 0, 1 and 6, the last with its default width. Empty parts between commas are
  // skipped.
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t comma = text.find(',', i);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    if (end > i) tokens.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  auto number = [](const std::string &t, int &out) {
    const char *b = t.data(), *e = t.data() + t.size();
    auto [p, ec] = std::from_chars(b, e, out);
    // The whole part must be a number: "12a" is refused.
    return ec == std::errc() && p == e;
  };
  int n = 0;
  if (!tokens.empty() && number(tokens[0], n) && n >= 1 && n <= 10) {
    int kinds[10], widths[10], accepted = 0;
    for (int i = 0; i < n; ++i) {
      const std::size_t k = 1 + 2 * static_cast<std::size_t>(i);
      int kind = 0, width = 0;
      if (k + 1 >= tokens.size() + 1 || k >= tokens.size() || !number(tokens[k], kind)) break;
      // The first column must be kind 0, the label; the others must be 1 to 9.
      if (i == 0 ? kind != 0 : (kind < 1 || kind > 9)) break;
      if (k + 1 >= tokens.size() || !number(tokens[k + 1], width)) break;
      kinds[i] = kind, widths[i] = width, ++accepted;
    }
    // All or nothing: one bad pair leaves the columns as they were.
    if (accepted == n) {
      m_nColumns = n;
      for (int i = 0; i < n; ++i) m_nColumnKind[i] = kinds[i], m_nColumnWidth[i] = widths[i];
    }
  }
  SetColumns(false);
}

void CInspectrView::SetColumns(bool replace) {
  (void)replace;
  model_.beginResetModel();
  // Changed inside the reset because columnCount answers from it.
  m_nShownColumns = m_nColumns;
  model_.endResetModel();
  const QFontMetrics metrics(header()->font());
  for (int i = 0; i < m_nColumns; ++i) {
    int w = m_nColumnWidth[i];
    // A negative width means a default, measured from the caption plus 100 for the second column
    // and 70 for the others.
    if (w < 0)
      w = metrics.horizontalAdvance(InspectorText(static_cast<unsigned>(ColumnCaption(m_nColumnKind[i])))) +
          (i == 1 ? 100 : 70);
    header()->resizeSection(i, w);
  }
  // The reset drops Qt's current index, so it is set again from the row number.
  if (m_nCurrentRow >= 0 && m_nCurrentRow < RowCount())
    setCurrentIndex(model_.index(m_nCurrentRow, 0));
}

void CInspectrView::ApplyColumns() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // SaveSelection also clears the selection, so the rebuild starts without one, and
  // RestoreSelection chooses again the rows that still exist.
  SaveSelection();
  SetColumns(true);
  ShowTree(m_pRoot, 0);
  RestoreSelection();
  KeepFocusVisible();
  WriteCounter();
  viewport()->update();
  QApplication::restoreOverrideCursor();
}

int CInspectrView::ColumnOfKind(int kind) const {
  for (int i = 0; i < m_nShownColumns; ++i)
    if (m_nColumnKind[i] == kind) return i;
  // An unknown kind answers 0, the same as the label column.
  return 0;
}

void CInspectrView::BuildColumnSettings(std::string &text) const {
  text = std::to_string(m_nColumns);
  // Writes the format ReadColumnSettings reads, with the widths on screen, so a default width
  // becomes a fixed one.
  for (int i = 0; i < m_nColumns; ++i)
    text += "," + std::to_string(m_nColumnKind[i]) + "," + std::to_string(header()->sectionSize(i));
}

int CInspectrView::LabelColumnsWidth() const {
  int w = 0;
  for (int i = 0; i < 3 && i < m_nShownColumns; ++i) w += header()->sectionSize(i);
  return w;
}

void CInspectrView::MeasureRowHeight() {
  // 0 means that there was no row to measure; PageRows and OnDragMove then count with 16.
  m_nRowHeight = rows_.empty() ? 0 : std::max(1, rowHeight(model_.index(0, 0)));
  if (m_nRowHeight == 0 && !rows_.empty()) m_nRowHeight = sizeHintForRow(0);
}

// ---------------------------------------------------------------- rows

ZoInspNode *CInspectrView::RowNode(int row) const {
  // Any row out of range gives null, so callers may pass -1.
  return row >= 0 && row < RowCount() ? rows_[static_cast<std::size_t>(row)] : nullptr;
}

// Checks both directions: a row number left over from earlier fails once another node holds that
// row. The node itself must still exist.
bool CInspectrView::HasRow(const ZoInspNode *node) const { return node && RowNode(node->row) == node; }

ZoInspNode *CInspectrView::NodeOf(ZoSimpleVek *vek) const {
  if (!vek) return nullptr;
  // A search-result view has no index and looks through its found list instead.
  if (m_bSearch) return m_pFound ? m_pFound->Member(vek) : nullptr;
  return index_.Find(vek);
}

ZoInspNode *CInspectrView::FindRowVek(ZoSimpleVek *vek) const {
  ZoInspNode *n = NodeOf(vek);
  return HasRow(n) ? n : nullptr;
}

ZoInspNode *CInspectrView::FindRow(const ZoInspNode *node) const {
  if (!node) return nullptr;
  // Callers pass copies from the selection or the anchor, and the live node is found by its vek.
  // The desktop has no vek, so its flag is matched instead.
  if (node->desktop) return m_pRoot && m_pRoot->desktop && HasRow(m_pRoot) ? m_pRoot : nullptr;
  return FindRowVek(node->vek);
}

bool CInspectrView::RowSelected(int row) const {
  ZoInspNode *n = RowNode(row);
  return n && n->selected;
}

int CInspectrView::IconIndex(const ZoInspNode *node) {
  // 0 has no children, 1 is expanded, 2 collapsed; a vek selected on the desk top adds 3.
  // Collapsed and selected gives 5.
  const int base = !node->HasChildren() ? 0 : (node->Expanded() ? 1 : 2);
  return base + (node->deskSelected ? 3 : 0);
}

std::string CInspectrView::LabelText(const ZoInspNode *node) const {
  if (node->desktop) return node->label;
  std::string prefix;
  if (!m_bNestedLabel) {
    if (node->depth > 0) {
      // Three spaces for each level below the first, then the mark: a collapsed node at depth 2
      // gets three spaces and "  +" before its label.
      for (int i = 1; i < node->depth; ++i) prefix += "   ";
      prefix += node->HasChildren() && !node->Expanded() ? "  +" : "  -";
    }
    return prefix + node->label;
  }
  // Builds the path from the inside out and goes on through the vek's parents above the tree's
  // root. For C in B in the root A, whose vek lies in W, the text is "W\A\B\C".
  const ZoInspNode *top = node;
  for (const ZoInspNode *p = node->parent; p && !p->desktop; p = p->parent) {
    prefix = p->label + "\\" + prefix;
    top = p;
  }
  if (top->vek)
    for (ZoSimpleVek *v = top->vek->get_parent(); v; v = v->get_parent()) {
      const char *own = v->get_own_name();
      prefix = std::string(own ? own : "") + "\\" + prefix;
    }
  return prefix + node->label;
}

// Output text is read late: UpdateOutput only marks it, and the first cell that needs it fetches
// it here. A stale node's vek is not asked.
std::string CInspectrView::CellText(ZoInspNode *node, int kind) const {
  if (node->outputPending && !node->stale && (kind == 3 || kind == 4) && node->vek)
    node->SetOutput(node->vek->get_output());
  switch (kind) {
    case 0: return LabelText(node);
    case 1: return pair(node->x, node->y);
    case 2: return pair(node->width, node->height);
    case 3: return node->outputSlot;
    case 4: return node->outputValue;
    case 5: return pair(node->relX, node->relY);
    case 6: return node->vekName;
    case 7: {
      std::string t;
      LoadInspectorString(t, node->connected ? 8 : 7);
      return t;
    }
    case 8: {
      char b[16];
      std::snprintf(b, sizeof b, "%3d", node->groupDepth);
      return b;
    }
    case 9: {
      char b[24];
      // Fills up with zeros to ten digits: 42 shows as 0000000042.
      std::snprintf(b, sizeof b, "%.10u", static_cast<unsigned>(node->vekId));
      return b;
    }
    default: return {};
  }
}

// Clears the whole subtree, so that no node below keeps an old row number.
void CInspectrView::Rowless(ZoInspNode *node) {
  node->row = -1;
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) Rowless(c);
}

void CInspectrView::Flatten(ZoInspNode *node, std::vector<ZoInspNode *> &out) {
  // A hidden node hides all below it, whatever their own flags say.
  if (node->shown != 1) {
    Rowless(node);
    return;
  }
  // A parent comes directly before its children. Numbers count from the start of out, so they are
  // final only when out is the full row list.
  node->row = static_cast<int>(out.size());
  out.push_back(node);
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) Flatten(c, out);
}

void CInspectrView::ShowTree(ZoInspNode *root, int) {
  if (m_bSearch) {
    ShowFoundNodes(m_pFound, 0);
    return;
  }
  m_bTrimming = 1;
  model_.beginResetModel();
  rows_.clear();
  for (ZoInspNode *n : dirty_) n->rowDirty = false;
  dirty_.clear();
  if (root) Flatten(root, rows_);
  model_.endResetModel();
  m_nRows = RowCount();
  m_bTrimming = 0;
  // A chosen row that is no longer listed is no longer chosen.
  if (m_pSelected) {
    // Gathered first, because DeselectNode takes entries out of the list being walked. Where no
    // live node is left, the copy itself is passed.
    std::vector<ZoInspNode *> gone;
    for (ZoInspNode *c = m_pSelected->first; c; c = c->next) {
      ZoInspNode *n = c->desktop ? m_pRoot : NodeOf(c->vek);
      if (!HasRow(n)) gone.push_back(n ? n : c);
    }
    for (ZoInspNode *n : gone) DeselectNode(n, 0);
  }
  // Counted afresh, since SetRowSelected adjusts the count only for nodes that have a row.
  selectedRows_ = 0;
  for (ZoInspNode *n : rows_) selectedRows_ += n->selected ? 1 : 0;
  if (RowNode(m_nCurrentRow) && m_pCurrent && HasRow(m_pCurrent))
    setCurrentIndex(model_.index(m_pCurrent->row, 0));
}

void CInspectrView::Renumber(int from) {
  for (int i = std::max(0, from); i < RowCount(); ++i) rows_[static_cast<std::size_t>(i)]->row = i;
}

int CInspectrView::LastRowOf(ZoInspNode *node) const {
  // Follows the last child of each expanded node down. A node and its shown descendants fill
  // consecutive rows, so this is where its block ends.
  ZoInspNode *n = node;
  while (n->Expanded()) n = n->children->last;
  return n->row;
}

void CInspectrView::InsertRows(ZoInspNode *node) {
  ZoInspNode *p = node->parent;
  // A node that is not shown takes no row, but its parent is redrawn because its icon and mark may
  // change with a first child.
  if (!p || node->shown != 1 || !HasRow(p)) {
    Rowless(node);
    if (p && HasRow(p)) DirtyRow(p->row);
    return;
  }
  // The new rows go behind the previous sibling's whole block, or right below the parent. A
  // sibling at row 4 with two shown children puts them at 7.
  const int at = node->prev && HasRow(node->prev) ? LastRowOf(node->prev) + 1 : p->row + 1;
  std::vector<ZoInspNode *> rows;
  Flatten(node, rows);
  model_.beginInsertRows({}, at, at + static_cast<int>(rows.size()) - 1);
  rows_.insert(rows_.begin() + at, rows.begin(), rows.end());
  // Flatten numbered the new nodes from 0 and the rows behind them moved down, so all from here on
  // are numbered again before Qt is told.
  Renumber(at);
  model_.endInsertRows();
  m_nRows = RowCount();
  DirtyRow(p->row);
  if (m_nCurrentRow >= at && m_pCurrent) m_nCurrentRow = m_pCurrent->row;
}

void CInspectrView::RemoveRows(ZoInspNode *node) {
  if (!HasRow(node)) return;
  // The end of the block is found while the row numbers still hold; the loop below clears them.
  // The node stays in the tree and its removal is the caller's task.
  const int from = node->row, to = LastRowOf(node);
  model_.beginRemoveRows({}, from, to);
  for (int i = from; i <= to; ++i) rows_[static_cast<std::size_t>(i)]->row = -1;
  rows_.erase(rows_.begin() + from, rows_.begin() + to + 1);
  Renumber(from);
  model_.endRemoveRows();
  m_nRows = RowCount();
  if (m_pCurrent && HasRow(m_pCurrent)) m_nCurrentRow = m_pCurrent->row;
}

void CInspectrView::DirtyRow(int row) {
  ZoInspNode *n = RowNode(row);
  // A node is queued once, however often it changes.
  if (!n || n->rowDirty) return;
  n->rowDirty = true;
  dirty_.push_back(n);
  // A running timer is not restarted, so a steady stream of changes cannot put the repaint off.
  if (!flush_.isActive()) flush_.start();
}

void CInspectrView::Flush() {
  // Only rows on the page are drawn again; the others show their new cells
  // when they come into view.
  const int first = FirstVisibleRow(), last = LastVisibleRow();
  QRegion changed;
  for (ZoInspNode *n : dirty_) {
    n->rowDirty = false;
    // A queued node may have lost its row or left the page since it was marked.
    if (HasRow(n) && n->row >= first && n->row <= last) {
      const QRect r = visualRect(model_.index(n->row, 0));
      changed += QRect(0, r.top(), viewport()->width(), r.height());
    }
  }
  dirty_.clear();
  if (!changed.isEmpty()) viewport()->update(changed);
}

void CInspectrView::UpdateCells(ZoInspNode *node, int change) {
  if (!node || node->stale || node->desktop || !HasRow(node)) return;
  // The kind of change is only checked for its range; the whole row is redrawn in any case.
  if (change < 0 || change > 10) return;
  DirtyRow(node->row);
}

void CInspectrView::WriteCounter() {
  m_nSelected = GetSelectedVekCount();
  if (m_pFrame) m_pFrame->SetCounterText(m_nSelected, m_nNodes);
}

// ---------------------------------------------------------------- selection

void CInspectrView::SetRowSelected(ZoInspNode *node, bool on) {
  // Returning when nothing changes keeps selectedRows_ right, as each real change counts exactly
  // once.
  if (!node || (node->selected != 0) == on) return;
  node->selected = on ? 1 : 0;
  if (HasRow(node)) {
    selectedRows_ += on ? 1 : -1;
    DirtyRow(node->row);
  }
}

void CInspectrView::SelectNode(ZoInspNode *node, int) {
  ZoInspNode *n = FindRow(node);
  if (!n || n->shown != 1 || n->selected) return;
  // The copy lets the selection outlive a rebuild of the tree. Protected veks are selected here
  // too but are kept from the property window.
  m_pSelected->Append(n->Copy());
  SetRowSelected(n, true);
  if (n->Plain() && !n->vek->isProtected2(0x40)) SyncVekProperty(1, n->vek);
  WriteCounter();
}

void CInspectrView::DeselectNode(ZoInspNode *node, int) {
  if (!node || !m_pSelected) return;
  // The live node, the vek and plain are read before anything is deleted, because node may itself
  // be the copy that goes.
  ZoInspNode *n = node->desktop ? m_pRoot : NodeOf(node->vek);
  ZoSimpleVek *vek = node->vek;
  const bool plain = node->Plain() && !vek->isProtected2(0x40);
  if (ZoInspNode *member = node->desktop ? nullptr : m_pSelected->Member(vek)) {
    m_pSelected->Unlink(member);
    delete member;
  } else if (node->desktop) {
    for (ZoInspNode *c = m_pSelected->first; c; c = c->next)
      if (c->desktop) {
        m_pSelected->Unlink(c);
        delete c;
        break;
      }
  }
  if (plain) SyncVekProperty(0, vek);
  if (n) SetRowSelected(n, false);
  WriteCounter();
}

void CInspectrView::DeselectAll() {
  if (!m_pSelected) return;
  // Each turn must take the first entry out or the loop would not end. DeselectNode does so for a
  // live selected node; the other branch handles copies whose node is gone or not marked.
  while (ZoInspNode *first = m_pSelected->first) {
    ZoInspNode *n = first->desktop ? m_pRoot : NodeOf(first->vek);
    if (n && n->selected)
      DeselectNode(n, 0);
    else {
      if (first->Plain() && !first->vek->isProtected2(0x40)) SyncVekProperty(0, first->vek);
      m_pSelected->Unlink(first);
      delete first;
    }
  }
  if (selectedRows_ > 0)
    for (ZoInspNode *n : rows_) SetRowSelected(n, false);
  WriteCounter();
}

void CInspectrView::SetAnchor(const ZoInspNode *node) {
  // The anchor is a copy, so it survives a rebuild. The old one goes before the new one is copied,
  // so node must not be the anchor itself.
  delete m_pAnchor;
  m_pAnchor = node ? node->Copy() : nullptr;
}

void CInspectrView::SelectRange(int row, int clear) {
  ZoInspNode *anchor = FindRow(m_pAnchor);
  // An anchor without a row falls back to the top node, and after that to row 0.
  if (!anchor) {
    SetAnchor(m_pTopCopy);
    anchor = FindRow(m_pAnchor);
  }
  if (clear) DeselectAll();
  const int a = anchor ? anchor->row : 0;
  // The range may run either way: anchor 7 and row 3 select 3 to 7. The anchor stays, so the next
  // range starts from the same end.
  const int lo = std::min(a, row), hi = std::max(a, row);
  for (int r = std::max(0, lo); r <= hi && r < RowCount(); ++r) SelectNode(RowNode(r), 0);
}

void CInspectrView::SelectAll(int clear) {
  if (clear) DeselectAll();
  for (int r = 0; r < RowCount(); ++r) SelectNode(RowNode(r), 0);
}

void CInspectrView::SetCurrentRow(int row) {
  ZoInspNode *n = RowNode(row);
  if (!n) return;
  // Sets only this view's own current row. MoveFocus also moves Qt's current index.
  if (m_pFrame) m_pFrame->SetMessageText(n->label);
  m_nCurrentRow = row;
  m_pCurrent = n;
}

void CInspectrView::TrackNode(ZoInspNode *node) {
  if (ZoInspNode *n = FindRow(node)) SetCurrentRow(n->row);
}

void CInspectrView::MoveFocus(ZoInspNode *node) {
  ZoInspNode *n = FindRow(node);
  if (!n) return;
  setCurrentIndex(model_.index(n->row, 0));
  SetCurrentRow(n->row);
}

void CInspectrView::MoveSelection(ZoInspNode *node, int clear) {
  ZoInspNode *n = FindRow(node);
  if (!n) return;
  // The live node is found before the selection is cleared, because node may be a copy that the
  // clearing deletes.
  if (clear) DeselectAll();
  setCurrentIndex(model_.index(n->row, 0));
  SetCurrentRow(n->row);
  if (clear) SetAnchor(n);
  SelectNode(n, 0);
}

void CInspectrView::SetCurrentNode(ZoInspNode *node) {
  MoveFocus(node);
  if (ZoInspNode *n = FindRow(node)) m_pCurrent = n;
}

void CInspectrView::SaveSelection() {
  if (!m_pSavedSelection || !m_pSelected) return;
  // Moves the selection into the saved list and leaves nothing selected, so RestoreSelection has
  // to follow.
  m_pSavedSelection->Clear();
  CopySelection(m_pSavedSelection);
  DeselectAll();
  viewport()->update();
}

void CInspectrView::RestoreSelection() {
  if (!m_pSavedSelection || !m_pSelected) return;
  m_pSelected->Clear();
  // Saved nodes that no longer have a row give null, which SelectNode ignores.
  for (ZoInspNode *s = m_pSavedSelection->first; s; s = s->next) SelectNode(FindRow(s), 0);
  m_pSavedSelection->Clear();
}

void CInspectrView::CopySelection(ZoInspNodeList *list) {
  if (!m_pSelected || !list) return;
  for (ZoInspNode *c = m_pSelected->first; c; c = c->next) list->Append(c->Copy());
}

void CInspectrView::SelectNodes(ZoInspNodeList *list) {
  DeselectAll();
  viewport()->update();
  if (!list) return;
  for (ZoInspNode *s = list->first; s; s = s->next) SelectNode(FindRow(s), 0);
}

int CInspectrView::FirstVisibleRow() const { return std::max(0, verticalScrollBar()->value()); }

int CInspectrView::PageRows() const {
  const int h = m_nRowHeight > 0 ? m_nRowHeight : 16;
  // Counts whole rows: 205 pixels at 20 a row give 10. At least 1, so that paging still has a
  // size.
  return std::max(1, viewport()->height() / h);
}

int CInspectrView::LastVisibleRow() const {
  return std::min(RowCount() - 1, FirstVisibleRow() + PageRows() - 1);
}

void CInspectrView::ScrollRows(int rows) { verticalScrollBar()->setValue(verticalScrollBar()->value() + rows); }

void CInspectrView::KeepFocusVisible() {
  if (rows_.empty()) return;
  int focused = currentIndex().isValid() ? currentIndex().row() : -1;
  const int first = FirstVisibleRow(), last = LastVisibleRow();
  int row = focused;
  // Without a current index the row is -1 and becomes the first visible one. The anchor moves
  // along only if the current node really changed.
  if (row < first) row = first;
  if (row > last) row = last;
  ZoInspNode *n = RowNode(row);
  if (!n) return;
  const bool same = m_pCurrent == n;
  MoveFocus(n);
  if (!same) SetAnchor(n);
}

void CInspectrView::ScrollToCurrent() {
  if (m_nCurrentRow < 0 || m_nCurrentRow >= RowCount()) return;
  const int first = FirstVisibleRow(), last = LastVisibleRow();
  // Scrolls just far enough: with rows 10 to 19 on the page and 25 current, it moves by 6 and
  // shows 16 to 25.
  if (m_nCurrentRow < first) ScrollRows(m_nCurrentRow - first);
  else if (m_nCurrentRow > last) ScrollRows(m_nCurrentRow - last);
  viewport()->update();
}

int CInspectrView::GetSelectedVekCount() const {
  int n = selectedRows_;
  // The desktop row can be selected but is not a vek, so it does not count.
  if (m_pRoot && m_pRoot->desktop && m_pRoot->selected && HasRow(m_pRoot)) --n;
  return n;
}

std::vector<ZoInspNode *> CInspectrView::SelectedInRowOrder() const {
  std::vector<ZoInspNode *> out;
  if (!m_pSelected) return out;
  for (ZoInspNode *c = m_pSelected->first; c; c = c->next) {
    ZoInspNode *n = c->desktop ? m_pRoot : NodeOf(c->vek);
    if (HasRow(n) && n->selected) out.push_back(n);
  }
  // The list is in the order of choosing, so it is sorted into the order on screen.
  std::sort(out.begin(), out.end(), [](ZoInspNode *a, ZoInspNode *b) { return a->row < b->row; });
  return out;
}

// ---------------------------------------------------------------- property window

void CInspectrView::SyncVekProperty(int op, ZoSimpleVek *vek) {
  // A null vek changes nothing in the list and just sends it again, which ResumePropertySync uses.
  if (vek && m_pSelectedVeks) {
    if (op == 1)
      m_pSelectedVeks->append(vek);
    else
      m_pSelectedVeks->remove(vek);
  }
  // While syncing is held back, the list still follows each change but nothing is sent. Resuming
  // with a refresh then sends the result once, and only for the active view.
  if (m_bSyncProperty && m_bActive) SetVekProperty(m_pSelectedVeks, m_strTitle.c_str(), 0);
}

void CInspectrView::ResumePropertySync(int refresh) {
  m_bSyncProperty = 1;
  if (refresh) SyncVekProperty(0, nullptr);
}

// ---------------------------------------------------------------- notifications

void CInspectrView::OnVekSelected(ZoSimpleVek *vek) {
  // The search view is told first, since it keeps nodes of its own for the same veks.
  if (CInspectrView *s = m_pSearchFrame ? m_pSearchFrame->View() : nullptr) s->OnVekSelected(vek);
  ZoInspNode *n = NodeOf(vek);
  if (!n || !n->Plain()) return;
  const int now = vek->isSelected() ? 1 : 0;
  if (n->deskSelected == now) return;
  n->deskSelected = now;
  UpdateCells(n, 0);
}

void CInspectrView::OnVekDeselected(ZoSimpleVek *vek) { OnVekSelected(vek); }

void CInspectrView::UpdateGeometry(ZoInspNode *node) {
  if (!m_bAutoUpdate || !node || !node->vek || node->stale) return;
  FillGeometry(node);
  UpdateCells(node, 4);
  if (CInspectrView *s = m_pSearchFrame ? m_pSearchFrame->View() : nullptr)
    if (ZoInspNode *found = s->NodeOf(node->vek); found && !found->stale) {
      // A found node is separate from the tree's node, so its geometry is filled and redrawn on
      // its own.
      FillGeometry(found);
      s->UpdateCells(found, 4);
    }
}

void CInspectrView::UpdateGeometryBelow(ZoInspNode *node) {
  UpdateGeometry(node);
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) UpdateGeometryBelow(c);
}

void CInspectrView::UpdateOutput(ZoInspNode *node) {
  if (!m_bAutoUpdate || !node || node->stale) return;
  // Read again when the cell is next shown: a storm of changes costs one
  // formatting per row shown.
  node->outputPending = true;
  UpdateCells(node, 5);
  if (CInspectrView *s = m_pSearchFrame && node->vek ? m_pSearchFrame->View() : nullptr)
    if (ZoInspNode *found = s->NodeOf(node->vek); found && !found->stale) {
      found->outputPending = true;
      s->UpdateCells(found, 5);
    }
}

void CInspectrView::UpdateLabel(ZoInspNode *node) {
  if (!m_bAutoUpdate || !node || node->stale || !node->vek) return;
  node->label = LabelOf(node->vek);
  // Only the root's name is in the window title. The name is cut before the fixed part is added,
  // so that part stays whole.
  if (node == m_pRoot && m_pFrame) {
    std::string own = node->vek->get_own_name() ? node->vek->get_own_name() : "";
    CutMultibyteString(own, 67);
    m_pFrame->setWindowTitle(pf::toQString(own + " - " + m_strTitle));
  }
  UpdateCells(node, 2);
  if (CInspectrView *s = m_pSearchFrame ? m_pSearchFrame->View() : nullptr)
    if (ZoInspNode *found = s->NodeOf(node->vek); found && !found->stale) {
      found->label = node->label;
      s->UpdateCells(found, 2);
    }
  // Nested labels contain the names of the parents, so the rows below are refreshed too. Children
  // without a node are skipped.
  if (ZoVekList *kids = node->vek->get_children())
    for (unsigned i = 0; i < kids->length(); ++i)
      if (ZoInspNode *c = NodeOf(kids->at(static_cast<int>(i)))) UpdateLabel(c);
}

void CInspectrView::RefreshLabels(ZoInspNode *node) {
  if (!node) return;
  if (HasRow(node)) DirtyRow(node->row);
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) RefreshLabels(c);
}

void CInspectrView::UpdateConnection(ZoInspNode *node) {
  if (!m_bAutoUpdate || !node || node->stale || !node->vek) return;
  node->connected = Connected(node->vek, false, nullptr);
  UpdateCells(node, 8);
}

void CInspectrView::RecheckConnections(ZoSimpleVek *vek, int includeVek) {
  if (!m_bAutoUpdate) return;
  // Only the veks that the vek could count for: its horizon vek, its icon's
  // target and itself.
  std::vector<ZoSimpleVek *> concerned;
  if (vek) {
    concerned.push_back(vek);
    if (ZoSimpleVek *h = vek->get_horizon_vek()) concerned.push_back(h);
    const char *c = vek->get_class_name();
    if (c && (!std::strcmp(c, "ZoIconVek") || !std::strcmp(c, "ZoDynamicLoadVek")))
      if (ZoSimpleVek *t = static_cast<ZoIconVek *>(vek)->get_vek()) concerned.push_back(t);
    if (ZoSimpleModel *m = vek->get_model())
      if (ZoVekList *deps = m->get_dependents())
        for (unsigned i = 0; i < deps->length() && i < 64; ++i) concerned.push_back(deps->at(static_cast<int>(i)));
  }
  for (ZoSimpleVek *v : concerned) {
    ZoInspNode *n = NodeOf(v);
    if (!n || !n->Plain() || (!includeVek && v == vek)) continue;
    // Without includeVek the others are judged as if the vek were already gone, and the vek itself
    // is skipped above.
    const int now = Connected(v, true, includeVek ? nullptr : vek);
    if (now != n->connected) {
      n->connected = now;
      UpdateCells(n, 8);
    }
  }
}

void CInspectrView::UpdateGroupDepth(ZoInspNode *node) {
  if (!m_bAutoUpdate || !node) return;
  if (node->vek && !node->stale) {
    node->groupDepth = node->vek->get_groupDepth();
    UpdateCells(node, 9);
  }
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) UpdateGroupDepth(c);
}

int CInspectrView::CountNodes(const ZoInspNode *node) {
  // The node itself counts, so a leaf gives 1.
  int n = 1;
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) n += CountNodes(c);
  return n;
}

void CInspectrView::Forget(ZoInspNode *node) {
  // Takes the subtree out of the dirty list and the index before it is deleted. The index entry
  // goes only if it still points to this node, because Put may have given it to a newer one.
  if (node->rowDirty) dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), node), dirty_.end());
  if (node->vek && index_.Find(node->vek) == node) index_.Erase(node->vek);
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) Forget(c);
}

void CInspectrView::DeselectSubtree(ZoInspNode *node) {
  if (node->selected) DeselectNode(node, 0);
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) DeselectSubtree(c);
}

void CInspectrView::StaleSubtree(ZoInspNode *node) {
  node->stale = 1;
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) StaleSubtree(c);
}

void CInspectrView::RemoveNode(ZoInspNode *node, int) {
  if (!node) return;
  // The search view is told while the subtree still exists, because it gathers the veks from it.
  if (!m_bSearch && m_pSearchFrame && m_pSearchFrame->View())
    m_pSearchFrame->View()->RemoveFoundNode(node, m_bAutoUpdate);
  ZoSimpleVek *vek = node->vek;
  if (m_pAnchor && m_pAnchor->vek == vek) SetAnchor(m_pTopCopy && m_pTopCopy->vek != vek ? m_pTopCopy : nullptr);
  DeselectSubtree(node);
  // Without automatic update the nodes stay in the list, marked stale, until a rebuild.
  if (!m_bAutoUpdate) {
    StaleSubtree(node);
    RefreshLabels(node);
    return;
  }
  bool currentGone = false;
  // Climbs from the current node to see whether it lies in the subtree, which must happen before
  // the delete.
  for (ZoInspNode *c = m_pCurrent; c; c = c->parent)
    if (c == node) currentGone = true;
  if (node->parent) {
    // The order matters: counting, removing rows and Forget all read the node's links, so Unlink
    // and delete come last.
    m_nNodes -= CountNodes(node);
    RemoveRows(node);
    Forget(node);
    ZoInspNode *p = node->parent;
    p->children->Unlink(node);
    delete node;
    DirtyRow(p->row);
    if (currentGone) m_pCurrent = m_pRoot;
    if (m_pCurrent && HasRow(m_pCurrent)) m_nCurrentRow = m_pCurrent->row;
    WriteCounter();
  } else {
    // With the root gone nothing is left, so the model is reset instead of removing rows.
    model_.beginResetModel();
    FreeTree();
    model_.endResetModel();
    m_nNodes = 0;
    m_nRows = 0;
    m_nCurrentRow = -1;
    if (m_pFrame) m_pFrame->SetCounterText(0, 0);
  }
}

void CInspectrView::Rebuild() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SaveSelection();
  model_.beginResetModel();
  FreeTree();
  model_.endResetModel();
  // The tree is built again from m_pTopCopy, which FreeTree leaves alone.
  if (m_pTopCopy) m_pRoot = m_pTopCopy->desktop ? BuildDesktopNode(nullptr, nullptr) : BuildVekNode(m_pTopCopy->vek, nullptr);
  if (!m_pRoot) m_nNodes = 0;
  ShowTree(m_pRoot, 0);
  RestoreSelection();
  if (CInspectrView *s = m_pSearchFrame ? m_pSearchFrame->View() : nullptr) {
    // FreeTree cleared the search view's root, so it gets the new one before its found nodes are
    // matched against the new tree.
    s->m_pRoot = m_pRoot;
    s->RefreshFoundNodes(this);
  }
  m_pCurrent = m_pRoot;
  KeepFocusVisible();
  WriteCounter();
  viewport()->update();
  QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- expanding

void CInspectrView::Expand(ZoInspNode *node) {
  if (!node || !node->HasChildren() || node->Expanded()) return;
  // The shown flag sits in the children, and only one level changes. Deeper nodes keep theirs, so
  // their branches come back as they were.
  for (ZoInspNode *c = node->children->first; c; c = c->next) c->shown = 1;
  ShowTree(m_pRoot, 0);
}

void CInspectrView::Collapse(ZoInspNode *node) {
  if (!node || !node->Expanded()) return;
  for (ZoInspNode *c = node->children->first; c; c = c->next) {
    c->shown = 0;
    // An anchor on a child that loses its row moves to the top node. ShowTree then deselects
    // whatever has become hidden.
    if (m_pAnchor && m_pAnchor->vek == c->vek) SetAnchor(m_pTopCopy);
  }
  ShowTree(m_pRoot, 0);
}

void CInspectrView::ToggleExpand(ZoInspNode *node) {
  if (!node) return;
  if (node->Expanded())
    Collapse(node);
  else
    Expand(node);
}

// ---------------------------------------------------------------- keyboard

int CInspectrView::ClampRow(int row) const { return std::max(0, std::min(row, RowCount() - 1)); }

void CInspectrView::SelectOnly(int row) {
  // Held back so that the property window gets one list instead of one for each row deselected and
  // selected.
  SuspendPropertySync();
  MoveSelection(RowNode(row), 1);
  ResumePropertySync(1);
}

void CInspectrView::ExtendTo(int row) {
  SuspendPropertySync();
  ZoInspNode *n = RowNode(row);
  if (n) {
    setCurrentIndex(model_.index(row, 0));
    SetCurrentRow(row);
    // Replaces the selection by the range from the anchor, which stays where it was.
    SelectRange(row, 1);
  }
  ResumePropertySync(1);
}

void CInspectrView::FocusRow(int row) { MoveFocus(RowNode(row)); }

void CInspectrView::OnKeyCommand(int id) {
  // A search-result frame that is the active window would take the command
  // in its own list; this inspector has none.
  if (m_bDragging || !m_pRoot || rows_.empty()) return;
  if (id == 32789) return;
  const int rows = RowCount();
  // Guards against a row number that the list has outgrown. Without a current row, cur is -1 and
  // several keys start at row 0.
  const bool hasCurrent = m_nCurrentRow >= 0 && m_nCurrentRow < rows && m_pCurrent;
  const int cur = hasCurrent ? m_nCurrentRow : -1;
  const int page = PageRows();
  auto pageDownTarget = [&] {
    const int last = LastVisibleRow();
    // The first press goes to the page's last row and the next goes a page on. With rows 10 to 19
    // shown, 12 goes to 19, and 19 goes to 28, leaving one row in common.
    int t = cur > last ? cur + page - 1 : (last == cur ? cur + page - 1 : last);
    return ClampRow(t);
  };
  auto pageUpTarget = [&] {
    const int first = FirstVisibleRow();
    // The mirror of paging down: with rows 10 to 19 shown, 15 goes to 10, and 10 goes to 1.
    int t = cur < first ? cur - page + 1 : (first == cur ? cur - page + 1 : first);
    return ClampRow(t);
  };
  auto scrollDownTo = [&](int target) {
    const int last = LastVisibleRow();
    if (target > last) ScrollRows(target - last);
  };
  auto scrollUpTo = [&](int target) {
    const int first = FirstVisibleRow();
    if (target < first) ScrollRows(target - first);
  };
  switch (id) {
    case 32780:  // Down
      // Already on the last row: the selection stays as it is.
      if (cur == rows - 1) break;
      SelectOnly(cur < 0 ? 0 : cur + 1);
      break;
    case 32792:  // Shift+Down
      ExtendTo(cur < 0 ? 0 : ClampRow(cur + 1));
      break;
    case 32800:  // Ctrl+Down
      FocusRow(cur < 0 ? 0 : ClampRow(cur + 1));
      break;
    case 32781:  // Up
      if (cur == 0) break;
      SelectOnly(cur < 0 ? 0 : cur - 1);
      break;
    case 32793:  // Shift+Up
      if (cur < 0) {
        SetCurrentRow(0);
        return;
      }
      ExtendTo(ClampRow(cur - 1));
      break;
    case 32801:  // Ctrl+Up
      FocusRow(cur < 0 ? 0 : ClampRow(cur - 1));
      break;
    case 32787:  // Home
      SelectOnly(0);
      verticalScrollBar()->setValue(0);
      break;
    case 32796: ExtendTo(0); break;
    case 32802: FocusRow(0); break;
    case 32788:  // End
      if (rows < 2) return;
      SelectOnly(rows - 1);
      break;
    case 32797: ExtendTo(rows - 1); break;
    case 32803: FocusRow(rows - 1); break;
    case 32790: {  // PgDn
      // The target is fixed before the selection moves, since setting Qt's current index may
      // scroll the page it is measured from.
      const int t = pageDownTarget();
      SelectOnly(t);
      scrollDownTo(t);
      break;
    }
    case 32798: {
      const int t = pageDownTarget();
      ExtendTo(t);
      scrollDownTo(t);
      break;
    }
    case 32804: {
      const int t = pageDownTarget();
      FocusRow(t);
      scrollDownTo(t);
      break;
    }
    case 32791: {  // PgUp
      const int t = pageUpTarget();
      SelectOnly(t);
      scrollUpTo(t);
      break;
    }
    case 32799: {
      const int t = pageUpTarget();
      ExtendTo(t);
      scrollUpTo(t);
      break;
    }
    case 32805: {
      const int t = pageUpTarget();
      FocusRow(t);
      scrollUpTo(t);
      break;
    }
    case 32783:  // Left
    case 32794:
      if (!hasCurrent) return;
      // The first press collapses, the next goes to the parent.
      if (m_pCurrent->Expanded()) {
        ZoInspNode *n = m_pCurrent;
        Collapse(n);
        SelectOnly(n->row);
      } else if (m_pCurrent->parent) {
        SelectOnly(m_pCurrent->parent->row);
      }
      break;
    case 32777:  // Ctrl+Left
      if (!hasCurrent) return;
      if (m_pCurrent->Expanded()) {
        ZoInspNode *n = m_pCurrent;
        SetAnchor(n);
        // Collapsing rebuilds the rows, so the selection is put aside and restored. Rows now
        // hidden are not chosen again, and only the focus moves.
        SaveSelection();
        Collapse(n);
        RestoreSelection();
        MoveFocus(n);
      } else if (m_pCurrent->parent) {
        FocusRow(m_pCurrent->parent->row);
      }
      break;
    case 32784:  // Right
    case 32795:
      if (!hasCurrent) return;
      if (m_pCurrent->HasChildren() && !m_pCurrent->Expanded()) {
        ZoInspNode *n = m_pCurrent;
        Expand(n);
        SelectOnly(n->row);
      } else if (m_pCurrent->Expanded()) {
        // The row below an expanded node is its first child.
        SelectOnly(ClampRow(cur + 1));
      }
      break;
    case 32778:  // Ctrl+Right
      if (!hasCurrent) return;
      if (m_pCurrent->HasChildren() && !m_pCurrent->Expanded()) {
        ZoInspNode *n = m_pCurrent;
        SetAnchor(n);
        SaveSelection();
        Expand(n);
        RestoreSelection();
        MoveFocus(n);
      } else if (m_pCurrent->Expanded()) {
        FocusRow(ClampRow(cur + 1));
      }
      break;
    case 32782: {  // Enter
      if (!hasCurrent) return;
      ZoInspNode *n = m_pCurrent;
      SelectOnly(n->row);
      ToggleExpand(n);
      // Selected once more after the toggle, because that rebuilt the row list.
      MoveSelection(n, 1);
      break;
    }
    case 32785:  // Space
      if (hasCurrent) SelectNode(m_pCurrent, 0);
      break;
    case 32806:  // Shift+Space
      if (hasCurrent) ExtendTo(cur);
      break;
    case 32786:  // Ctrl+Space
      if (!hasCurrent) return;
      if (m_pCurrent->selected)
        DeselectNode(m_pCurrent, 0);
      else
        SelectNode(m_pCurrent, 0);
      SetAnchor(m_pCurrent);
      break;
    case 32830:  // Ctrl+A
      SuspendPropertySync();
      SelectAll(0);
      ResumePropertySync(1);
      break;
    default: return;
  }
  ScrollToCurrent();
}

void CInspectrView::keyPressEvent(QKeyEvent *e) {
  if (m_pFrame && m_pFrame->Accelerate(e)) {
    e->accept();
    return;
  }
  // Goes past QTreeView, so its own arrow and search keys do not move the current index beside
  // OnKeyCommand.
  QWidget::keyPressEvent(e);
}

bool CInspectrView::event(QEvent *e) {
  // The accelerators come before the list's own keys.
  if (e->type() == QEvent::ShortcutOverride && m_pFrame && m_pFrame->HasAccelerator(static_cast<QKeyEvent *>(e))) {
    e->accept();
    return true;
  }
  return QTreeView::event(e);
}

// ---------------------------------------------------------------- mouse

int CInspectrView::RowAt(QPoint at) const {
  const QModelIndex i = indexAt(at);
  return i.isValid() ? i.row() : -1;
}

void CInspectrView::OnLButtonDown(QMouseEvent *e) {
  // A second button pressed during a drag calls it off and does nothing else.
  if (m_bDragging) {
    CancelDrag();
    return;
  }
  const int row = RowAt(e->pos());
  const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
  SuspendPropertySync();
  ZoInspNode *n = RowNode(row);
  if (n) {
    // Shift replaces the selection by the range, and Shift with Ctrl adds the range to it. A plain
    // press on one of several selected rows waits in pendingOnly_ until the button is released.
    if (shift)
      SelectRange(row, ctrl ? 0 : 1);
    else if (ctrl)
      n->selected ? DeselectNode(n, 0) : SelectNode(n, 0);
    else if (n->selected && selectedRows_ > 1)
      pendingOnly_ = n->vek;
    else if (!n->selected) {
      DeselectAll();
      SelectNode(n, 0);
    }
    setCurrentIndex(model_.index(row, 0));
  } else if (!ctrl) {
    DeselectAll();
  }
  ResumePropertySync(1);
  if (n) {
    TrackNode(n);
    if (!shift && !ctrl) SetAnchor(n);
  }
  viewport()->update();
}

void CInspectrView::OnRButtonDown(QMouseEvent *e) {
  if (m_bDragging) {
    CancelDrag();
    return;
  }
  const int row = RowAt(e->pos());
  const bool mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  if (ZoInspNode *n = RowNode(row)) {
    SetCurrentRow(row);
    SuspendPropertySync();
    if (!mods) {
      // A selected row keeps the whole selection, so the menu can apply to all of it; any other
      // row becomes the only one.
      if (n->selected)
        MoveSelection(n, 0);
      else
        MoveSelection(n, 1);
    }
    ResumePropertySync(1);
  } else {
    SuspendPropertySync();
    DeselectAll();
    ResumePropertySync(1);
  }
  if (m_nListMode == 2) ContextMenu(e->globalPosition().toPoint());
}

void CInspectrView::ContextMenu(QPoint global) {
  if (!m_pFrame) return;
  // The menu belongs to this call and is freed after exec returns, which is when it has closed.
  std::unique_ptr<QMenu> menu(m_pFrame->ContextMenu());
  menu->exec(global);
}

void CInspectrView::contextMenuEvent(QContextMenuEvent *e) {
  // The right press opens the menu itself; the keyboard's menu key opens it
  // at the list's top left.
  if (e->reason() == QContextMenuEvent::Keyboard) ContextMenu(viewport()->mapToGlobal(QPoint(4, 4)));
  e->accept();
}

void CInspectrView::mousePressEvent(QMouseEvent *e) {
  setFocus(Qt::MouseFocusReason);
  pendingOnly_ = nullptr;
  pressAt_ = e->pos();
  pressButton_ = e->button();
  pressOnRow_ = RowAt(e->pos()) >= 0;
  if (e->button() == Qt::LeftButton)
    OnLButtonDown(e);
  else if (e->button() == Qt::RightButton)
    OnRButtonDown(e);
  e->accept();
}

void CInspectrView::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  const int row = RowAt(e->pos());
  ZoInspNode *n = RowNode(row);
  SuspendPropertySync();
  if (n && m_pRoot) {
    SetCurrentRow(row);
    DeselectAll();
    SelectNode(n, 0);
    ResumePropertySync(1);
    if (n->HasChildren()) {
      // Toggling rebuilds the rows, so the focus is set afterwards from the node and not from the
      // old row number.
      ToggleExpand(n);
      MoveFocus(n);
    }
  } else {
    DeselectAll();
    ResumePropertySync(1);
  }
  e->accept();
}

void CInspectrView::mouseMoveEvent(QMouseEvent *e) {
  if (m_bDragging) {
    OnDragMove(e->pos());
    e->accept();
    return;
  }
  const bool held = e->buttons() & (Qt::LeftButton | Qt::RightButton);
  if (held && pressOnRow_ && (e->pos() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared so that one press tries a drag only once. The row is the one pressed, not the one
    // now under the mouse.
    pressOnRow_ = false;
    OnBeginDrag(RowAt(pressAt_));
  }
  e->accept();
}

void CInspectrView::mouseReleaseEvent(QMouseEvent *e) {
  // Read before EndDrag, which clears the flag. A finished drag must not also reduce the selection
  // to one row.
  const bool dragged = m_bDragging;
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) EndDrag(e->pos());
  if (pendingOnly_ && !dragged) {
    SuspendPropertySync();
    DeselectAll();
    SelectNode(NodeOf(pendingOnly_), 0);
    ResumePropertySync(1);
  }
  pendingOnly_ = nullptr;
  pressOnRow_ = false;
  e->accept();
}

// ---------------------------------------------------------------- drag

bool CInspectrView::ValidDragRow(int row) const { return DragTarget(RowNode(row)); }

void CInspectrView::OnBeginDrag(int row) {
  // Only a single row of the tree itself can be dragged.
  if (m_bSearch || selectedRows_ > 1 || !ValidDragRow(row)) return;
  // Timers stand still during a drag. CancelDrag, EndDrag or the destructor puts the old state
  // back, and each tests m_bDragging so that it happens once.
  m_bOldTimerStop = NxSetTimerStop(1);
  m_bDragging = 1;
  m_nDropRow = -1;
  m_nDragRow = row;
  viewport()->setCursor(Qt::DragMoveCursor);
  // With the mouse grabbed, moves and the release arrive even outside the list.
  viewport()->grabMouse();
}

void CInspectrView::SetDropHilite(int row) {
  if (row == m_nDropHilite) return;
  const int old = m_nDropHilite;
  m_nDropHilite = row;
  // Both the old and the new row are redrawn; -1 for none is ignored by DirtyRow.
  DirtyRow(old);
  DirtyRow(row);
}

void CInspectrView::OnDragMove(QPoint at) {
  const int first = FirstVisibleRow(), last = LastVisibleRow();
  const int h = m_nRowHeight > 0 ? m_nRowHeight : 16;
  const QRect firstRect = visualRect(model_.index(first, 0));
  const QRect lastRect = visualRect(model_.index(last, 0));
  // Near the first or last visible row the list scrolls by itself while there are rows beyond.
  // Direction 1 is up and -1 is down.
  const bool upper = at.y() > firstRect.top() - h && at.y() < firstRect.bottom();
  const bool lower = at.y() > lastRect.top() && at.y() < viewport()->height() + firstRect.top() - h + lastRect.height();
  if (upper && first > 0) {
    m_nScrollDir = 1;
    if (!scroll_.isActive()) scroll_.start();
  } else if (lower && last < RowCount() - 1) {
    m_nScrollDir = -1;
    if (!scroll_.isActive()) scroll_.start();
  } else {
    scroll_.stop();
    m_nScrollDir = 0;
  }
  const int row = RowAt(at);
  // Each row under the mouse is remembered, but only a row that can take the drop is marked.
  m_nDropRow = row;
  SetDropHilite(row >= 0 && ValidDragRow(row) ? row : -1);
}

void CInspectrView::OnScrollTimer() {
  if (!m_bDragging || m_nScrollDir == 0) return;
  const int before = FirstVisibleRow();
  ScrollRows(m_nScrollDir == 1 ? -1 : 1);
  // When the list moves under a resting mouse no move event comes, so the row under it is worked
  // out again here.
  if (FirstVisibleRow() != before) {
    const int row = RowAt(viewport()->mapFromGlobal(QCursor::pos()));
    if (row >= 0) m_nDropRow = row;
    SetDropHilite(row >= 0 && ValidDragRow(row) ? row : -1);
  }
  viewport()->update();
}

void CInspectrView::CancelDrag() {
  if (!m_bDragging) return;
  m_bDragging = 0;
  viewport()->releaseMouse();
  viewport()->unsetCursor();
  SetDropHilite(-1);
  scroll_.stop();
  m_nScrollDir = 0;
  NxSetTimerStop(m_bOldTimerStop);
}

void CInspectrView::EndDrag(QPoint at) {
  // Called on each left or right release, so most calls find no drag.
  if (!m_bDragging) {
    scroll_.stop();
    return;
  }
  m_bDragging = 0;
  NxSetTimerStop(m_bOldTimerStop);
  viewport()->releaseMouse();
  viewport()->unsetCursor();
  const int row = RowAt(at);
  // A drop outside the rows or on the dragged row does nothing.
  if (row >= 0 && m_nDropRow >= 0 && m_nDropRow != m_nDragRow) {
    scroll_.stop();
    ZoInspNode *from = RowNode(m_nDragRow), *to = RowNode(m_nDropRow);
    if (DragTarget(from) && DragTarget(to) && m_pDragDialog) {
      // The veks are kept instead of the nodes, because the dialog may change the tree. Afterwards
      // the node is looked up again by its vek.
      ZoSimpleVek *fromVek = from->vek, *toVek = to->vek;
      SetDropHilite(-1);
      if (!m_pDragDialog->Run(fromVek, toVek)) {
        SuspendPropertySync();
        DeselectAll();
        SelectNode(NodeOf(fromVek), 0);
        if (ZoInspNode *n = FindRowVek(fromVek)) MoveFocus(n);
        ResumePropertySync(1);
      }
    }
  }
  SetDropHilite(-1);
  scroll_.stop();
  m_nScrollDir = 0;
}
