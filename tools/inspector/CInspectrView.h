#pragma once
// The client of an inspector frame: a report list of the rows of a vek tree,
// one column per chosen column kind. It owns the tree, keeps rows, selection,
// focus and current row in step with it, hands its selection to the property
// window, turns the tools' change notifications into updates of single rows,
// and keeps the column set in the registry value "InspArg".
#include "platform/base/types.h"
#include "tools/inspector/ZoInspNode.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <QTreeView>

#include <string>
#include <unordered_map>
#include <vector>

class CMainFrame;
class CInspectrView;
class ZoInspConstDialog;
class ZoInspDragDialog;
class ZoInspRemoveDialog;
class ZoInspResizeReplaceDialog;
class ZoInspSearchDialog;
class ZoSimpleVek;
class ZoVekList;

// The tree's node of each vek: open addressing with linear probing, so
// that a notification finds its row in a few instructions at any size.
class ZoInspVekIndex {
 public:
  ZoInspNode *Find(const ZoSimpleVek *vek) const;
  void Put(ZoSimpleVek *vek, ZoInspNode *node);
  void Erase(const ZoSimpleVek *vek);
  void clear();

 private:
  struct Slot {
    const ZoSimpleVek *vek = nullptr;
    ZoInspNode *node = nullptr;
  };
  std::size_t Home(const ZoSimpleVek *vek) const;
  void Grow();
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// The rows of the view as the list shows them: texts made from the nodes
// when they are drawn.
class ZoInspListModel : public QAbstractTableModel {
 public:
  explicit ZoInspListModel(CInspectrView *view) : view_(view) {}
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  friend class CInspectrView;
  CInspectrView *view_;
};

class CInspectrView : public QTreeView {
 public:
  explicit CInspectrView(QWidget *parent);
  ~CInspectrView() override;

  // The fields the frame and the library set and read.
  int m_nRows = 0;
  int m_bUnlisted = 0;
  int m_bActive = 0;
  int m_bSyncProperty = 1;
  int m_nDepth = 0;
  int m_nCurrentRow = 0;
  int m_nScrollDir = 0;
  int m_nDropHilite = -1;
  int m_bTrimming = 0;
  int m_bNestedLabel = 0;
  int m_bSearch = 0;
  int m_nListMode = 0;
  char m_bOldTimerStop = 0;
  int m_nColumnKind[10] = {0, 1, 2, 3, 4};
  int m_nColumnWidth[10] = {-1, -1, -1, -1, -1};
  int m_nColumns = 5;
  int m_nShownColumns = 0;
  int m_nNodes = 0;
  int m_nSelected = 0;
  ZoInspNode *m_pTopCopy = nullptr;
  ZoInspNode *m_pRoot = nullptr;
  ZoInspNode *m_pCurrent = nullptr;
  ZoInspNodeList *m_pSelected = nullptr;
  ZoInspNodeList *m_pSavedSelection = nullptr;
  ZoVekList *m_pSelectedVeks = nullptr;
  ZoInspNode *m_pAnchor = nullptr;
  HWND m_hDesktop = nullptr;
  int m_nRowHeight = 0;
  CMainFrame *m_pSearchFrame = nullptr;
  ZoInspSearchDialog *m_pSearchDialog = nullptr;
  ZoInspRemoveDialog *m_pRemoveDialog = nullptr;
  ZoInspResizeReplaceDialog *m_pGeometryDialog = nullptr;
  ZoInspDragDialog *m_pDragDialog = nullptr;
  ZoInspConstDialog *m_pConstDialog = nullptr;
  int m_bAutoUpdate = 1;
  CMainFrame *m_pFrame = nullptr;
  std::string m_strTitle;
  int m_bDragging = 0;
  int m_nDragRow = -1;
  // A search-result view: the found nodes (copies, in search order) and the
  // frame that searched; its m_pRoot is that frame's, never freed here.
  ZoInspNodeList *m_pFound = nullptr;
  CMainFrame *m_pSourceFrame = nullptr;
  int m_nDropRow = -1;

  // Tree building.
  ZoInspNode *BuildVekNode(ZoSimpleVek *vek, ZoInspNode *parent);
  ZoInspNode *BuildDesktopNode(ZoSimpleVek *vek, ZoInspNode *parent);
  void FreeTree();

  // Columns.
  void ReadColumnSettings();
  void SetColumns(bool replace);
  void ApplyColumns();
  int ColumnOfKind(int kind) const;
  void BuildColumnSettings(std::string &text) const;
  int LabelColumnsWidth() const;
  void MeasureRowHeight();

  // Rows.
  void ShowTree(ZoInspNode *root, int level);
  // The rows of a search-result view: the found nodes, in order.
  void ShowFoundNodes(ZoInspNodeList *list, int level);
  void ApplySearchColumns();
  // In a search-result view: the found nodes of the source's node and
  // every node below it leave (or turn stale while the source does not
  // follow the changes); the frame closes when none is left.
  void RemoveFoundNode(ZoInspNode *sourceNode, int sourceAutoUpdate);
  // After the source rebuilt its tree: found veks no longer in it leave,
  // the others are read again.
  void RefreshFoundNodes(CInspectrView *source);
  void UpdateCells(ZoInspNode *node, int change);
  ZoInspNode *FindRow(const ZoInspNode *node) const;
  ZoInspNode *FindRowVek(ZoSimpleVek *vek) const;
  // The tree's node of the vek (not a copy), or null.
  ZoInspNode *NodeOf(ZoSimpleVek *vek) const;
  bool HasRow(const ZoInspNode *node) const;
  ZoInspNode *RowNode(int row) const;
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The cell texts as the list shows them.
  std::string CellText(ZoInspNode *node, int kind) const;
  std::string LabelText(const ZoInspNode *node) const;
  static int IconIndex(const ZoInspNode *node);
  bool RowSelected(int row) const;

  // Selection and focus.
  void SelectNode(ZoInspNode *node, int flag);
  void DeselectNode(ZoInspNode *node, int flag);
  void DeselectAll();
  void SelectRange(int row, int clear);
  void SelectAll(int clear);
  void SetCurrentRow(int row);
  void TrackNode(ZoInspNode *node);
  void MoveFocus(ZoInspNode *node);
  void MoveSelection(ZoInspNode *node, int clear);
  void SetCurrentNode(ZoInspNode *node);
  void SaveSelection();
  void RestoreSelection();
  void CopySelection(ZoInspNodeList *list);
  void SelectNodes(ZoInspNodeList *list);
  void KeepFocusVisible();
  void ScrollToCurrent();
  int GetSelectedVekCount() const;
  // The tree nodes of the chosen rows, in row order.
  std::vector<ZoInspNode *> SelectedInRowOrder() const;
  void SetAnchor(const ZoInspNode *node);

  // The property window.
  void SyncVekProperty(int op, ZoSimpleVek *vek);
  void SuspendPropertySync() { m_bSyncProperty = 0; }
  void ResumePropertySync(int refresh);

  // Work for the change notifications.
  void OnVekSelected(ZoSimpleVek *vek);
  void OnVekDeselected(ZoSimpleVek *vek);
  void UpdateGeometry(ZoInspNode *node);
  void UpdateGeometryBelow(ZoInspNode *node);
  void UpdateOutput(ZoInspNode *node);
  void UpdateLabel(ZoInspNode *node);
  void RefreshLabels(ZoInspNode *node);
  void UpdateConnection(ZoInspNode *node);
  void RecheckConnections(ZoSimpleVek *vek, int includeVek);
  void UpdateGroupDepth(ZoInspNode *node);
  void RemoveNode(ZoInspNode *node, int flag);
  static int CountNodes(const ZoInspNode *node);
  void Rebuild();
  // Lists a subtree just built under a node that has a row, at its place.
  void InsertRows(ZoInspNode *node);
  void WriteCounter();

  // Expanding and collapsing.
  void Expand(ZoInspNode *node);
  void Collapse(ZoInspNode *node);
  void ToggleExpand(ZoInspNode *node);

  // The keyboard commands 32777 to 32806 and 32830.
  void OnKeyCommand(int id);
  // Visible rows: the first, the last, rows per page (at least 1).
  int FirstVisibleRow() const;
  int LastVisibleRow() const;
  int PageRows() const;
  void ScrollRows(int rows);

  // Drag of one row onto another.
  bool ValidDragRow(int row) const;
  void OnBeginDrag(int row);
  void EndDrag(QPoint at);
  void CancelDrag();

  // The vek that a drop would work on, for tests of the list: -1 for none.
  int RowAt(QPoint at) const;

 protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  bool event(QEvent *e) override;

 private:
  friend class ZoInspListModel;
  void FillNode(ZoInspNode *node, ZoSimpleVek *vek);
  void FillGeometry(ZoInspNode *node);
  std::string LabelOf(ZoSimpleVek *vek) const;
  static int Connected(ZoSimpleVek *vek, bool recheck, ZoSimpleVek *excluded);
  void Flatten(ZoInspNode *node, std::vector<ZoInspNode *> &out);
  void Rowless(ZoInspNode *node);
  void Renumber(int from);
  int LastRowOf(ZoInspNode *node) const;
  void RemoveRows(ZoInspNode *node);
  void Forget(ZoInspNode *node);
  void DeselectSubtree(ZoInspNode *node);
  void StaleSubtree(ZoInspNode *node);
  void SetRowSelected(ZoInspNode *node, bool on);
  void DirtyRow(int row);
  void Flush();
  void OnLButtonDown(QMouseEvent *e);
  void OnRButtonDown(QMouseEvent *e);
  void ContextMenu(QPoint global);
  void OnDragMove(QPoint at);
  void OnScrollTimer();
  void SetDropHilite(int row);
  int ClampRow(int row) const;
  void ExtendTo(int row);
  void SelectOnly(int row);
  void FocusRow(int row);
  ZoInspListModel model_;
  std::vector<ZoInspNode *> rows_;
  ZoInspVekIndex index_;
  int selectedRows_ = 0;
  // Nodes whose cells changed since the list was last told.
  std::vector<ZoInspNode *> dirty_;
  QTimer flush_;
  QTimer scroll_;
  QPoint pressAt_;
  Qt::MouseButton pressButton_ = Qt::NoButton;
  bool pressOnRow_ = false;
  // A plain press on a row of a larger selection: that row alone is chosen
  // at the release, unless a drag began.
  ZoSimpleVek *pendingOnly_ = nullptr;
};
