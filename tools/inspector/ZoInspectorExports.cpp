/*
 * Keeps the list of open inspector frames and passes each reported change of a vek or slot on to
 * them. A report looks up the vek's node in every frame's view and updates, adds or removes rows
 * there; new nodes go only into views with automatic update on. Reports that may take frames off
 * the list walk a copy and ask viewOf again before touching a frame, while the others walk the
 * live list. A frame that is to go is marked unlisted and removed from the list before it closes
 * or is deleted.
 */
#include "tools/inspector/Zoklens.h"

#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "platform/qt/windowwidget.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"

#include <QApplication>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <vector>

void ResetInspectorCascade();

namespace {

// The limit is tested before a frame is made: with ten open, the eleventh request gets a warning
// and 0.
constexpr std::size_t kMostFrames = 10;

// The open inspector frames, newest first; none while no frame is open.
std::unique_ptr<std::vector<CMainFrame *>> frames;
// The list-drawing mode every view takes: 0 until the first frame opened.
int listMode = 0;

// The frames oldest first, copied, for the walks during which frames may
// leave the list.
std::vector<CMainFrame *> oldestFirst() {
  std::vector<CMainFrame *> copy;
  if (frames) copy.assign(frames->rbegin(), frames->rend());
  return copy;
}

// Compares addresses without reading the frame, so it can also be asked about a frame that has
// been deleted since the list was copied.
bool listed(CMainFrame *f) { return frames && std::find(frames->begin(), frames->end(), f) != frames->end(); }

// The listing test has to come before f is used: a frame may have left the list, and been
// destroyed, earlier in the same walk. Null tells the caller to skip it.
CInspectrView *viewOf(CMainFrame *f) { return listed(f) ? f->View() : nullptr; }

bool hasRealView(ZoSimpleVek *v) { return v && v->get_real_view(); }

// A frame shows the whole desk top.
bool showsDesktop(CInspectrView *v) { return v->m_pTopCopy && v->m_pTopCopy->desktop; }

void finish(CInspectrView *v) {
  v->KeepFocusVisible();
  v->WriteCounter();
}

}  // namespace

bool IsInspectorFrameListed(const CMainFrame *f) { return listed(const_cast<CMainFrame *>(f)); }

// Inserting at the front makes index 0 the newest frame, which inspectorGetInspector relies on.
// Duplicates are not looked for, so a frame must be added once.
void AddInspectorFrame(CMainFrame *frame) {
  if (!frames) frames = std::make_unique<std::vector<CMainFrame *>>();
  frames->insert(frames->begin(), frame);
}

// Harmless for a frame that is not listed or was removed before. With the last frame the list
// itself goes, so a null test on frames is enough for the reports to return early.
void RemoveInspectorFrame(CMainFrame *frame) {
  if (!frames) return;
  auto it = std::find(frames->begin(), frames->end(), frame);
  if (it == frames->end()) return;
  frames->erase(it);
  if (frames->empty()) frames.reset();
}

extern "C" {

// Forgets the frames without closing them and starts the cascade and the help paths afresh.
void initInspector() {
  frames.reset();
  ResetInspectorCascade();
  ResetInspectorHelpPaths();
}

// Returns 1 when a frame stays open and 0 after a warning. The window is required; the vek is
// handed on as it is, null included.
int openInspector(HWND window, ZoSimpleVek *vek) {
  pf::WindowWidget *top = window ? pf::widgetOf(pf::topLevelWindow(window)) : nullptr;
  QWidget *owner = top ? top->window() : nullptr;
  if (!window) {
    ShowInspectorWarning(nullptr, 32741);
    return 0;
  }
  if (frames && frames->size() >= kMostFrames) {
    ShowInspectorWarning(owner, 32741);
    return 0;
  }
  auto *frame = new CMainFrame;
  const int owned = frame->CreateInspector(window, vek);
  // Success is judged by whether the frame has entered the list, not by the return value. That
  // value tells who frees the frame: it is deleted here only when nobody else owns it.
  if (!listed(frame)) {
    ShowInspectorWarning(owner, 32741);
    if (!owned) delete frame;
    return 0;
  }
  // A frame whose bars did not come up is closed again rather than kept
  // hidden in the list, where it would count toward the ten.
  if (!frame->ToolBar() || !frame->statusBar() || frame->ToolBar()->sizeHint().isEmpty() ||
      frame->statusBar()->sizeHint().isEmpty()) {
    RemoveInspectorFrame(frame);
    frame->View()->m_bUnlisted = 1;
    delete frame;
    ShowInspectorWarning(owner, 32741);
    return 0;
  }
  frame->showNormal();
  frame->View()->setFocus();
  frame->activateWindow();
  CInspectrView *v = frame->View();
  SetVekProperty(v->m_pSelectedVeks, v->m_strTitle.c_str(), 0);
  frame->repaint();
  // There are no common controls to ask for a version: every list draws
  // in the newer mode, with the context menu on the right button.
  if (listMode == 0) listMode = 2;
  v->m_nListMode = listMode;
  return 1;
}

// Two passes over the same copy. The first takes the vek out of its former place in every frame,
// even those without automatic update; the second builds it under its present parent. Doing both
// in one pass per frame would mix removal with a parent already changed.
void inspectorChangedPaste(ZoSimpleVek *vek) {
  if (!frames || !hasRealView(vek)) return;
  const std::vector<CMainFrame *> walk = oldestFirst();
  for (CMainFrame *f : walk) {
    CInspectrView *v = viewOf(f);
    if (!v || !v->m_pRoot) continue;
    if (ZoInspNode *n = v->m_pRoot->FindVekOrDescendant(vek)) v->UpdateGeometryBelow(n);
    // A root node has no parent and stays, since removing it would empty the frame.
    if (ZoInspNode *n = v->NodeOf(vek); n && n->parent) {
      v->RemoveNode(n, 0);
      if (v->m_bAutoUpdate) finish(v);
    }
  }
  for (CMainFrame *f : walk) {
    CInspectrView *v = viewOf(f);
    if (!v || !v->m_pRoot || !v->m_bAutoUpdate) continue;
    ZoSimpleVek *parent = vek->get_parent();
    ZoInspNode *under = nullptr;
    // A vek without a parent lies directly on the desk top, so its row belongs only in frames that
    // show the whole desk top.
    if (!parent) {
      if (!showsDesktop(v)) continue;
      under = v->m_pRoot;
    } else {
      under = v->NodeOf(parent);
    }
    // Skips frames in which the parent has no row, and those where the vek still has one, so that
    // no vek is listed twice.
    if (!under || v->NodeOf(vek)) continue;
    if (ZoInspNode *built = v->BuildVekNode(vek, under)) {
      v->InsertRows(built);
      finish(v);
    }
    v->WriteCounter();
  }
}

// A vek whose view is missing or not visible is ignored. Frames with a tree get the vek added
// under its parent; a frame whose tree was emptied is filled again.
void inspectorChangedShow(ZoSimpleVek *vek) {
  if (!frames || !vek || !vek->get_view() || !vek->get_view()->IsVisible()) return;
  for (CMainFrame *f : oldestFirst()) {
    CInspectrView *v = viewOf(f);
    if (!v || !v->m_bAutoUpdate) continue;
    if (v->m_pRoot) {
      v->RecheckConnections(vek, 1);
      ZoSimpleVek *parent = vek->get_parent();
      ZoInspNode *under = nullptr;
      if (!parent) {
        if (!showsDesktop(v) || v->NodeOf(vek)) continue;
        under = v->m_pRoot;
      } else {
        under = v->NodeOf(parent);
        if (!under || v->NodeOf(vek)) continue;
      }
      if (ZoInspNode *built = v->BuildVekNode(vek, under)) v->InsertRows(built);
      finish(v);
    } else if (v->m_pTopCopy && v->m_pTopCopy->IsWithin(vek)) {
      v->m_pRoot = v->BuildVekNode(v->m_pTopCopy->vek, nullptr);
      v->ShowTree(v->m_pRoot, 0);
      v->m_pSelected->Clear();
      v->m_pCurrent = v->m_pRoot;
      v->WriteCounter();
      v->KeepFocusVisible();
    }
  }
}

void inspectorChangedHide(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : oldestFirst()) {
    CInspectrView *v = viewOf(f);
    if (!v || !v->m_pRoot) continue;
    // Also finds a row below the vek, for a frame whose top lies inside what is being hidden. The
    // row goes in any case; automatic update decides only about focus and counter.
    ZoInspNode *n = v->m_pRoot->FindVekOrDescendant(vek);
    if (!n) continue;
    v->RemoveNode(n, 0);
    if (v->m_bAutoUpdate) finish(v);
  }
}

void inspectorChangedRaise(ZoSimpleVek *) {}
void inspectorChangedLower(ZoSimpleVek *) {}
void inspectorChangedLine(ZoSimpleVek *) {}

// Only the vek's own row changes here, whereas a new position is carried down to the rows below
// it, because what lies inside moves along.
void inspectorChangedSize(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : oldestFirst())
    if (CInspectrView *v = viewOf(f); v && v->m_pRoot)
      if (ZoInspNode *n = v->NodeOf(vek)) v->UpdateGeometry(n);
}

void inspectorChangedPosition(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : oldestFirst())
    if (CInspectrView *v = viewOf(f); v && v->m_pRoot)
      if (ZoInspNode *n = v->m_pRoot->FindVekOrDescendant(vek)) v->UpdateGeometryBelow(n);
}

void inspectorChangedConnect(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : oldestFirst())
    if (CInspectrView *v = viewOf(f); v && v->m_pRoot)
      if (ZoInspNode *n = v->NodeOf(vek)) v->UpdateConnection(n);
}

void inspectorChangedSelect(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : oldestFirst())
    if (CInspectrView *v = viewOf(f)) {
      if (vek->isSelected())
        v->OnVekSelected(vek);
      else
        v->OnVekDeselected(vek);
    }
}

void inspectorChangedDelete(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : oldestFirst()) {
    CInspectrView *v = viewOf(f);
    if (!v) continue;
    // The frame has lost its subject. It leaves the list at once, so that reports arriving before
    // it closes pass it by.
    if (v->m_pTopCopy && v->m_pTopCopy->vek == vek) {
      v->m_bUnlisted = 1;
      RemoveInspectorFrame(f);
      // The frame closes from the message loop, after the kernel's work; its
      // rows name the vek no longer.
      v->RemoveNode(v->m_pRoot, 0);
      QTimer::singleShot(0, f, [f] { f->close(); });
      continue;
    }
    if (!v->m_pRoot) continue;
    if (ZoInspNode *n = v->NodeOf(vek)) {
      v->RemoveNode(n, 0);
      if (v->m_bAutoUpdate) finish(v);
    }
    v->RecheckConnections(vek, 0);
  }
}

// Walks the live list, so nothing called from here may open or close a frame; the iterators would
// no longer hold. The same goes for the slot value, own name and group reports.
void inspectorChangedOutput(ZoSimpleVek *vek) {
  if (!frames || !hasRealView(vek)) return;
  for (CMainFrame *f : *frames)
    if (CInspectrView *v = f->View(); v && v->m_pRoot)
      if (ZoInspNode *n = v->NodeOf(vek)) v->UpdateOutput(n);
}

// A slot has no row of its own: the veks depending on the model are searched for those whose
// output is this very slot, and their icons are tested likewise.
void inspectorChangedSlotValue(ZoSimpleModel *model, int index) {
  if (!frames || !model) return;
  ZoVekList *deps = model->get_dependents();
  if (!deps) return;
  ZoSlot *slot = model->get_slot_at(static_cast<unsigned>(index));
  for (CMainFrame *f : *frames) {
    CInspectrView *v = f->View();
    if (!v || !v->m_pRoot) continue;
    for (unsigned i = 0; i < deps->length(); ++i) {
      ZoSimpleVek *d = deps->at(static_cast<int>(i));
      if (!d) continue;
      if (d->get_output() == slot)
        if (ZoInspNode *n = v->NodeOf(d); n && hasRealView(d)) v->UpdateOutput(n);
      if (ZoSimpleVek *icon = d->get_icon(); icon && hasRealView(d))
        if (ZoInspNode *n = v->NodeOf(icon); n && icon->get_output() == slot) v->UpdateOutput(n);
    }
  }
}

void inspectorChangedOwnname(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : *frames) {
    CInspectrView *v = f->View();
    if (!v || !v->m_pRoot) continue;
    ZoInspNode *n = v->NodeOf(vek);
    if (!n && vek->get_icon()) n = v->NodeOf(vek->get_icon());
    if (n) {
      v->UpdateLabel(n);
      // An icon's label names the vek it stands for.
      if (ZoSimpleVek *icon = vek->get_icon())
        if (ZoInspNode *in = v->NodeOf(icon); in && in != n) v->UpdateLabel(in);
      continue;
    }
    // The vek has no row here but may enclose the frame's top vek. If it is among the ancestors,
    // the labels are refreshed from the root down.
    for (ZoSimpleVek *p = v->m_pTopCopy ? v->m_pTopCopy->vek : nullptr; p; p = p->get_parent())
      if (p == vek) v->RefreshLabels(v->m_pRoot);
  }
}

void inspectorChangedGroup(ZoSimpleVek *vek) {
  if (!frames || !vek) return;
  for (CMainFrame *f : *frames) {
    CInspectrView *v = f->View();
    if (!v || !v->m_pRoot) continue;
    if (ZoInspNode *n = v->NodeOf(vek)) {
      v->UpdateGroupDepth(n);
      continue;
    }
    for (ZoSimpleVek *p = v->m_pTopCopy ? v->m_pTopCopy->vek : nullptr; p; p = p->get_parent())
      if (p == vek) v->UpdateGroupDepth(v->m_pRoot);
  }
}

// Works on a copy because each round shortens the list. Frames without a view are left alone.
void AlldeleteInspector() {
  for (CMainFrame *f : oldestFirst()) {
    if (!f->View()) continue;
    f->View()->m_bUnlisted = 1;
    RemoveInspectorFrame(f);
    f->close();
  }
}

void ActivateInspector() {
  if (frames)
    for (CMainFrame *f : *frames) {
      f->EnableInput(true);
      // A search frame is reached through the view it came from, so that it is switched together
      // with its source.
      if (CMainFrame *s = f->View() ? f->View()->m_pSearchFrame : nullptr) s->EnableInput(true);
    }
}

void DeactivateInspector() {
  if (frames)
    for (CMainFrame *f : *frames) {
      f->EnableInput(false);
      if (CMainFrame *s = f->View() ? f->View()->m_pSearchFrame : nullptr) s->EnableInput(false);
    }
}

void inspectorUpdateWindow() {
  // Copied because repaint draws at once, and code run by that drawing could change the list.
  if (frames)
    for (CMainFrame *f : std::vector<CMainFrame *>(*frames)) f->repaint();
}

int inspectorGetInspectorCount() { return frames ? static_cast<int>(frames->size()) : 0; }

// Index 0 is the newest frame; an index outside the list, or no open frame, gives null.
QWidget *inspectorGetInspector(int index) {
  if (!frames || index < 0 || index >= static_cast<int>(frames->size())) return nullptr;
  return (*frames)[static_cast<std::size_t>(index)];
}
}
