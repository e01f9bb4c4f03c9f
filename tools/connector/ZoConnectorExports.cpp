/*
 * Keeps the set of open connection editors and carries the desktop's change notifications into
 * them. openConnector builds a frame and its document for one vek and puts the frame at the front
 * of the set; a vek that already has an editor only has it raised. The notifications that change
 * tables walk a copy of the set through eachEditor, update the documents and then refresh their
 * views, in that order, because a view shows what its document holds. The set holds plain pointers
 * and owns no frame, so a closing frame has to leave it through RemoveEditor.
 */
#include "tools/connector/Zokwire.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/ZoToolFrames.h"
#include "kernel/model/ZoSimpleVek.h"
#include "platform/qt/windowwidget.h"
#include "tools/connector/ConnEditors.h"
#include "tools/connector/ConnFrame.h"
#include "tools/connector/ConnResources.h"
#include "tools/connector/ConnTable.h"
#include "tools/connector/ConnView.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The open editors, most recently opened first; no set before the first
// open and after the last close.
std::unique_ptr<std::vector<CConnFrame *>> editors;
// Cascade steps for the next new frame.
int cascade = 0;

// A sizing frame and a caption button: one cascade step.
constexpr int kStepX = 4 + 18, kStepY = 4 + 18;

// The set as the notifications walk it: a copy, oldest first, since
// handling an editor may close it.
std::vector<CConnFrame *> oldestFirst() {
  if (!editors) return {};
  return std::vector<CConnFrame *>(editors->rbegin(), editors->rend());
}

// Compares the pointer without reading through it, so it can also be asked about a frame that has
// since been destroyed.
bool stillOpen(CConnFrame *f) {
  return editors && std::find(editors->begin(), editors->end(), f) != editors->end();
}

// Every editor with a view and a document, in the walk's order.
template <class Act>
void eachEditor(Act act) {
  for (CConnFrame *f : oldestFirst()) {
    // An earlier step of this walk may have closed f; the copy still lists it, so the live set
    // decides before f is used.
    if (!stillOpen(f)) continue;
    CConnView *view = f->GetView();
    CConnDoc *doc = view ? view->GetDocument() : nullptr;
    if (doc) act(f, view, doc);
  }
}

// Each new frame moves 22 pixels right and down until an edge is reached. With a 1024 x 768 work
// area and a 600 x 500 frame, step 13 gives dy = 286, which is too low, so dy is held at 268 while
// dx goes on growing. At step 20 dx = 440 is too far right as well: the frame goes into the bottom
// right corner at (424, 268) and the cascade restarts at 0.
QPoint cascadePlace(QSize size, QWidget *owner) {
  QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  int dx = kStepX * cascade, dy = kStepY * cascade;
  const bool right = dx + size.width() > work.width(), down = dy + size.height() > work.height();
  if (right && down) {
    cascade = 0;
    return QPoint(work.left() + work.width() - size.width(), work.top() + work.height() - size.height());
  }
  if (right)
    dx = work.width() - size.width();
  else if (down)
    dy = work.height() - size.height();
  ++cascade;
  return QPoint(work.left() + dx, work.top() + dy);
}

void openError(QWidget *owner) {
  SetModalOpen(1);
  zokwire::ErrorBox(owner, 61208);
  SetModalOpen(0);
}

void activate(QWidget *frame) {
  if (frame->isMinimized()) frame->showNormal();
  frame->raise();
  frame->activateWindow();
}

}  // namespace

// Linear search by the document's vek; null when the vek is null, no editor is open or none shows
// it.
CConnFrame *FindEditor(ZoSimpleVek *vek) {
  if (!editors || !vek) return nullptr;
  for (CConnFrame *f : *editors) {
    CConnView *view = f->GetView();
    CConnDoc *doc = view ? view->GetDocument() : nullptr;
    if (doc && doc->GetVek() == vek) return f;
  }
  return nullptr;
}

void RemoveEditor(CConnFrame *frame) {
  if (!editors) return;
  editors->erase(std::remove(editors->begin(), editors->end(), frame), editors->end());
  // Dropping the empty set keeps the rule that a set exists only while an editor is open.
  if (editors->empty()) editors.reset();
}

extern "C" {

int initConnector() {
  editors.reset();
  cascade = 0;
  return 0;
}

int openConnector(HWND window, ZoSimpleVek *vek) {
  if (!qApp || !window || !vek) return 0;
  // One editor per vek: this comes before the limit test, so an open editor can still be raised
  // when the limit is reached.
  if (CConnFrame *open = FindEditor(vek)) {
    activate(open);
    return 1;
  }
  pf::WindowWidget *top = pf::widgetOf(pf::topLevelWindow(window));
  QWidget *owner = top ? top->window() : nullptr;
  if (editors && editors->size() >= ZoToolFrames::kMost) {
    openError(owner);
    return 0;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto *frame = new CConnFrame(owner, std::make_unique<CConnDoc>(vek));
  const QSize natural = frame->CalcNaturalRect();
  frame->resize(natural);
  // Tracking may add a scroll bar's width and height, no more.
  frame->setMaximumSize(natural + QSize(16, 16));
  frame->move(cascadePlace(natural, owner));
  frame->GetView()->OnInitialUpdate();
  frame->showNormal();
  QWidget *toolBar = frame->findChild<CConnToolBar *>();
  // The bars have their real geometry only after the frame is shown, so this test cannot come
  // earlier. The frame is not in the set yet, so deleting it here leaves no entry behind.
  if (!toolBar || toolBar->geometry().isEmpty() || frame->statusBar()->geometry().isEmpty()) {
    QApplication::restoreOverrideCursor();
    delete frame;
    openError(owner);
    return 0;
  }
  frame->SetVekTitle(vek->get_own_name());
  if (!editors) editors = std::make_unique<std::vector<CConnFrame *>>();
  if (std::find(editors->begin(), editors->end(), frame) == editors->end()) editors->insert(editors->begin(), frame);
  QApplication::restoreOverrideCursor();
  frame->SetState(2);
  frame->activateWindow();
  return 1;
}

void connectorChangedConnect(ZoSimpleVek *vek) {
  if (!vek) return;
  // The vek is only tested for null: a connection has two ends, so every editor rebuilds its slot
  // and parent tables.
  eachEditor([](CConnFrame *, CConnView *view, CConnDoc *doc) {
    doc->BuildSlotTable(doc->GetVek());
    doc->BuildToTable();
    view->RefreshIfReady();
  });
}

void connectorChangedLine(ZoSimpleVek *) {}

void connectorChangedDelete(ZoSimpleVek *vek) {
  if (!vek) return;
  eachEditor([vek](CConnFrame *f, CConnView *view, CConnDoc *doc) {
    // The deleted vek's own editor closes, and the return keeps doc and view from being used after
    // that. The other editors only drop their links to the vek.
    if (doc->GetVek() == vek) {
      f->close();
      return;
    }
    doc->RemoveToLinks(vek);
    for (int i = 0; CConnSlotTable *slot = doc->GetSlot(i); ++i) doc->RemoveFromLinks(slot, vek);
    doc->RemoveSharedLinks(vek);
    view->RefreshIfReady();
  });
}

void connectorChangedOutput(ZoSimpleVek *vek) {
  if (!vek || !vek->get_model()) return;
  // The vek's own editor shows the output slot as its current entry; the walk below then updates
  // the editors that list the vek as a shared copy.
  if (CConnFrame *own = FindEditor(vek)) {
    CConnDoc *doc = own->GetDocument();
    doc->GetTable()->SetOutputSlot(vek->get_output());
    doc->BuildTable(vek);
    own->GetView()->RefreshIfReady();
  }
  eachEditor([vek](CConnFrame *, CConnView *view, CConnDoc *doc) {
    for (int i = 0; CConnLinkTable *r = doc->GetShared(i); ++i)
      if (r->shownVek == vek) r->SetSlot(vek->get_output());
    view->RefreshIfReady();
  });
}

void connectorChangedOwnname(ZoSimpleVek *vek) {
  if (!vek) return;
  if (CConnFrame *own = FindEditor(vek)) {
    CConnDoc *doc = own->GetDocument();
    doc->GetTable()->SetName(vek->get_own_name());
    doc->BuildTable(vek);
    own->GetView()->RefreshIfReady();
    own->SetVekTitle(vek->get_own_name());
  }
  eachEditor([vek](CConnFrame *, CConnView *view, CConnDoc *doc) {
    // Walks one chain of links to its end, as a vek may occur in it more than once. It is used for
    // the parent, child and shared chains alike.
    auto rename = [&](CConnLinkTable *r) {
      for (; r; r = r->next)
        if (r->shownVek == vek) {
          r->SetLabel(vek->get_own_name());
          view->RefreshIfReady();
        }
    };
    CConnTable *t = doc->GetTable();
    if (!t) return;
    rename(t->toLinks);
    for (CConnSlotTable *s = t->slotRecords; s; s = s->next) rename(s->fromLinks);
    rename(t->sharedLinks);
  });
}

void connectorChangedSharedcopy(ZoSimpleVek *vek) {
  if (!vek || !vek->get_model()) return;
  ZoSimpleModel *model = vek->get_model();
  // Shared copies belong to the model, so the editors of all veks with this model rebuild their
  // shared table, not just the editor of this vek.
  eachEditor([model](CConnFrame *, CConnView *view, CConnDoc *doc) {
    if (!doc->GetVek() || doc->GetVek()->get_model() != model) return;
    doc->BuildSharedTable();
    view->RefreshIfReady();
  });
}

void connectorChangedSlotlist(ZoSimpleModel *model) {
  if (!model) return;
  eachEditor([model](CConnFrame *, CConnView *view, CConnDoc *doc) {
    if (!doc->GetVek() || doc->GetVek()->get_model() != model) return;
    doc->BuildSlotTable(doc->GetVek());
    view->RefreshIfReady();
  });
}

void connectorChangedShow(ZoSimpleVek *vek) {
  if (!vek) return;
  eachEditor([](CConnFrame *, CConnView *view, CConnDoc *doc) {
    doc->BuildSlotTable(doc->GetVek());
    doc->BuildToTable();
    doc->BuildSharedTable();
    view->RefreshIfReady();
  });
}

namespace {
// Only the focus check: the tables stay as they are.
void focusCheck(ZoSimpleVek *vek) {
  if (!vek) return;
  eachEditor([](CConnFrame *f, CConnView *view, CConnDoc *) {
    view->CheckFocus();
    f->UpdateCommands();
  });
}
}  // namespace

void connectorChangedSelect(ZoSimpleVek *vek) { focusCheck(vek); }
void connectorChangedHide(ZoSimpleVek *vek) { focusCheck(vek); }
void connectorChangedGroup(ZoSimpleVek *vek) { focusCheck(vek); }
void connectorChangedPaste(ZoSimpleVek *vek) { focusCheck(vek); }

void AllCloseConnector() {
  // Closing may take frames out of the set and free it with the last one, so the loop runs over a
  // copy.
  for (CConnFrame *f : oldestFirst())
    if (stillOpen(f)) f->close();
}

void ActivateConnector() {
  // This walks the live set, so EnableFrame must not open or close an editor.
  if (editors)
    for (CConnFrame *f : *editors) f->EnableFrame(true);
}

void DeactivateConnector() {
  if (editors)
    for (CConnFrame *f : *editors) f->EnableFrame(false);
}

void connectorUpdateWindow() {
  if (editors)
    for (CConnFrame *f : *editors) f->repaint();
}

int connectorGetConnectorCount() { return editors ? static_cast<int>(editors->size()) : 0; }

// Index 0 is the editor opened last, so an index is valid only until the next open or close.
// Outside the range the answer is null.
QWidget *connectorGetConnector(int index) {
  if (!editors || index < 0 || index >= static_cast<int>(editors->size())) return nullptr;
  return (*editors)[static_cast<std::size_t>(index)];
}
}
