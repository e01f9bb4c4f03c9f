// The rows of a search-result view: the found nodes, kept in step with the
// tree of the inspector that searched.
#include "tools/inspector/CInspectrView.h"

#include "kernel/model/ZoSimpleVek.h"
#include "tools/inspector/CMainFrame.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>
#include <vector>

// Makes one row per shown node in list order. Hidden nodes get row -1, so HasRow turns them down.
void CInspectrView::ShowFoundNodes(ZoInspNodeList *list, int) {
  m_bTrimming = 1;
  // rows_ may change only inside the reset, since the model answers its row count from it.
  model_.beginResetModel();
  rows_.clear();
  // The marks must go with the list: DirtyRow ignores a node already marked, so one left over
  // would never be redrawn.
  for (ZoInspNode *n : dirty_) n->rowDirty = false;
  dirty_.clear();
  for (ZoInspNode *n = list ? list->first : nullptr; n; n = n->next) {
    if (n->shown != 1) {
      n->row = -1;
      continue;
    }
    n->row = static_cast<int>(rows_.size());
    rows_.push_back(n);
  }
  model_.endResetModel();
  m_nRows = RowCount();
  m_bTrimming = 0;
  selectedRows_ = 0;
  for (ZoInspNode *n : rows_) selectedRows_ += n->selected ? 1 : 0;
  if (m_pCurrent && HasRow(m_pCurrent)) {
    m_nCurrentRow = m_pCurrent->row;
    setCurrentIndex(model_.index(m_pCurrent->row, 0));
  }
}

void CInspectrView::ApplySearchColumns() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SaveSelection();
  SetColumns(true);
  ShowFoundNodes(m_pFound, 0);
  RestoreSelection();
  KeepFocusVisible();
  m_nNodes = RowCount();
  WriteCounter();
  viewport()->update();
  QApplication::restoreOverrideCursor();
}

namespace {

// Gathers the node's own vek and all those below it, so that removing a parent also covers its
// descendants among the found nodes.
void collectVeks(const ZoInspNode *node, std::vector<ZoSimpleVek *> &out) {
  if (node->vek) out.push_back(node->vek);
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) collectVeks(c, out);
}

// Asks the search-result frame to close and its source to forget it.
void closeSearchFrame(CInspectrView *view) {
  // The source drops its pointer first. The close waits for the event loop because the view's own
  // code is still running, and a frame destroyed earlier cancels it.
  CMainFrame *frame = view->m_pFrame;
  if (view->m_pSourceFrame && view->m_pSourceFrame->View() && view->m_pSourceFrame->View()->m_pSearchFrame == frame)
    view->m_pSourceFrame->View()->m_pSearchFrame = nullptr;
  if (frame) QTimer::singleShot(0, frame, [frame] { frame->close(); });
}

}  // namespace

void CInspectrView::RemoveFoundNode(ZoInspNode *sourceNode, int sourceAutoUpdate) {
  if (!m_pFound || !sourceNode) return;
  std::vector<ZoSimpleVek *> veks;
  collectVeks(sourceNode, veks);
  bool changed = false;
  for (ZoSimpleVek *v : veks) {
    ZoInspNode *found = m_pFound->Member(v);
    if (!found) continue;
    // Without automatic update the rows stay listed and are only marked stale.
    if (!sourceAutoUpdate) {
      found->stale = 1;
      changed = true;
      continue;
    }
    // Deselecting comes first because it looks the node up in m_pFound. After the delete, rows_
    // still holds the old pointer until ShowFoundNodes rebuilds it, so nothing in between may read
    // through the rows.
    if (found->selected) DeselectNode(found, 0);
    if (m_pAnchor && m_pAnchor->vek == v) SetAnchor(nullptr);
    if (found->rowDirty) dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), found), dirty_.end());
    const bool wasCurrent = m_pCurrent == found;
    m_pFound->Unlink(found);
    delete found;
    if (wasCurrent) m_pCurrent = m_pFound->first;
    changed = true;
  }
  if (!changed) return;
  if (!m_pFound->first) {
    ShowFoundNodes(m_pFound, 0);
    closeSearchFrame(this);
    return;
  }
  if (sourceAutoUpdate) {
    ShowFoundNodes(m_pFound, 0);
    m_nNodes = RowCount();
    WriteCounter();
  }
  viewport()->update();
}

void CInspectrView::RefreshFoundNodes(CInspectrView *source) {
  if (!m_pFound || !source) return;
  for (ZoInspNode *n = m_pFound->first; n;) {
    // Read before the body, which may delete n.
    ZoInspNode *next = n->next;
    // A stale node is dropped without looking up its vek.
    ZoInspNode *inTree = n->stale ? nullptr : source->NodeOf(n->vek);
    if (!inTree || !inTree->Plain()) {
      if (m_pSelected)
        if (ZoInspNode *member = m_pSelected->Member(n->vek)) {
          m_pSelected->Unlink(member);
          delete member;
        }
      const bool wasCurrent = m_pCurrent == n;
      m_pFound->Unlink(n);
      delete n;
      if (wasCurrent) m_pCurrent = m_pFound->first;
    } else {
      // The source's selection wins: the node's flag and its copy in m_pSelected are both brought
      // into line with it.
      const bool chosen = source->m_pSelected && source->m_pSelected->Member(n->vek);
      const int selected = n->selected;
      FillNode(n, n->vek);
      n->selected = selected;
      if (chosen && !n->selected) {
        if (m_pSelected && !m_pSelected->Member(n->vek)) m_pSelected->Append(n->Copy());
        n->selected = 1;
      } else if (!chosen && n->selected) {
        if (ZoInspNode *member = m_pSelected ? m_pSelected->Member(n->vek) : nullptr) {
          m_pSelected->Unlink(member);
          delete member;
        }
        n->selected = 0;
      }
    }
    n = next;
  }
  ShowFoundNodes(m_pFound, 0);
  // An empty result closes its frame instead of showing an empty list.
  if (!m_pFound->first) {
    closeSearchFrame(this);
    return;
  }
  m_nNodes = RowCount();
  WriteCounter();
  viewport()->update();
}
