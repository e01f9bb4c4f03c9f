// Delete: the chosen veks one at a time or all at once, lower veks first,
// with their children (undoable) or without them (the children stay where
// they are on the screen, on the vek's parent, keeping their connections).
#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoVekList.h"
#include "platform/qt/qtstring.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"
#include "tools/inspector/Zoklens.h"
#include "wrapper/NxEvent.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

QString T(const char *key) { return InspectorText(std::string(key)); }

CInspectrView *viewOf(CMainFrame *f) { return f ? f->View() : nullptr; }

}  // namespace

ZoInspNode *ZoInspRemoveDialog::Lookup(ZoSimpleVek *vek) const {
  CInspectrView *v = viewOf(frame_);
  return v ? v->NodeOf(vek) : nullptr;
}

bool ZoInspRemoveDialog::Deletable(ZoSimpleVek *vek) const {
  // The row is looked up first, so a vek that has left the view is not touched. Grouped veks and
  // those with protection bit 16 are refused.
  ZoInspNode *n = Lookup(vek);
  return n && n->Plain() && vek->get_groupDepth() <= 0 && !(vek->get_protection() & 16);
}

bool ZoInspRemoveDialog::IsTop(ZoSimpleVek *vek) const {
  CInspectrView *v = viewOf(frame_);
  if (!v) return false;
  // In a tree frame only the vek of m_pTopCopy is the top. A search frame asks its source frame
  // first, and then takes any vek as the top when the found list holds one entry.
  if (!v->m_bSearch) return v->m_pTopCopy && v->m_pTopCopy->vek == vek;
  CInspectrView *source = viewOf(main_);
  if (source && source->m_pTopCopy && source->m_pTopCopy->vek == vek) return true;
  return v->m_pFound && v->m_pFound->Count() == 1;
}

// Entries at the front that no longer have a plain row are freed here, so a call can shrink work_.
// The node given back still belongs to work_.
ZoInspNode *ZoInspRemoveDialog::ChooseCurrent() {
  CInspectrView *tree = viewOf(main_);
  while (ZoInspNode *e = work_.first) {
    ZoInspNode *n = Lookup(e->vek);
    if (!n || !n->Plain()) {
      work_.Unlink(e);
      delete e;
      continue;
    }
    // An entry below the candidate is offered first. The tree's nodes answer
    // that: a vek that left it is never touched.
    ZoInspNode *candidate = e;
    // One pass is enough: a passed entry was not below the old candidate, so it cannot be below a
    // new one, which lies below the old. With A, B under A and C under B in the list, the
    // candidate goes from A to B to C.
    for (ZoInspNode *x = work_.first; x; x = x->next) {
      if (x == candidate) continue;
      ZoInspNode *xn = tree ? tree->NodeOf(x->vek) : nullptr;
      for (ZoInspNode *p = xn ? xn->parent : nullptr; p; p = p->parent)
        if (p->vek == candidate->vek) {
          candidate = x;
          break;
        }
    }
    return candidate;
  }
  return nullptr;
}

void ZoInspRemoveDialog::ShowCurrent(ZoInspDialogWindow *d) {
  vek_ = current_ ? current_->vek : nullptr;
  if (!vek_) return;
  static_cast<QLineEdit *>(d->Control(1000))->setText(pf::toQString(vek_->get_own_name() ? vek_->get_own_name() : ""));
  bool visibleChild = false;
  if (ZoVekList *kids = vek_->get_children())
    for (unsigned i = 0; i < kids->length() && !visibleChild; ++i) {
      ZoSimpleVek *c = kids->at(static_cast<int>(i));
      // Only a child with a real view that is not already hidden by a delete makes the choice
      // matter; without one the box stays checked and disabled.
      visibleChild = c && c->get_real_view() && !c->isDeleteHide();
    }
  auto *box = static_cast<QCheckBox *>(d->Control(1063));
  box->setChecked(true);
  withChildren_ = 1;
  box->setEnabled(visibleChild);
  // Control 1060 runs OnDeleteAll and 1062 runs OnNext; both need another entry besides the
  // current one.
  const bool more = work_.Count() > 1;
  d->EnableControl(1060, more);
  d->EnableControl(1062, more);
}

void ZoInspRemoveDialog::DeleteVek(ZoSimpleVek *v) {
  if (withChildren_) {
    v->delete_hide();
    NxSendSystemEvent(NXSYSEVENT_DELETE);
    return;
  }
  // Gathered first, since pasting a child onto another parent would change the list being walked.
  std::vector<ZoSimpleVek *> children;
  if (ZoVekList *kids = v->get_children())
    for (unsigned i = 0; i < kids->length(); ++i)
      if (ZoSimpleVek *c = kids->at(static_cast<int>(i)); c && c->get_real_view()) children.push_back(c);
  struct Link {
    ZoSimpleVek *vek, *ancestor;
    std::string slot;
  };
  // Veks linked to a slot of an ancestor of v are noted with that ancestor and the slot name,
  // before the moves below can change the link.
  std::vector<Link> links;
  for (ZoSimpleVek *a = v->get_parent(); a; a = a->get_parent()) {
    ZoSimpleModel *m = a->get_model();
    const unsigned n = m ? m->get_slotsize() : 0;
    for (unsigned i = 0; i < n; ++i) {
      ZoSlot *s = m->get_slot_at(i);
      if (!s || !s->get_name()) continue;
      ZoVekList *connected = a->get_datalink_children(s->get_name());
      for (unsigned k = 0; connected && k < connected->length(); ++k) {
        ZoSimpleVek *c = connected->at(static_cast<int>(k));
        if (c && c != v && c->get_real_view() && c->get_datalink_parent() == a) links.push_back({c, a, s->get_name()});
      }
    }
  }
  ZoSimpleVek *p = v->get_parent();
  // paste takes a place relative to the new parent: with the parent at 100,50 a child at 130,90
  // goes to 30,40 and stays where it is on the screen. Without a parent region the origin is 0,0.
  InspRect origin;
  if (!p || !VekRegion(p, origin)) origin = {};
  for (ZoSimpleVek *c : children) {
    // Ungrouped until its depth is 0; the limit of 256 ends the loop if the depth does not fall.
    for (int i = 0; c->get_groupDepth() > 0 && i < 256; ++i) c->ungroup();
    InspRect r;
    VekRegion(c, r);
    c->paste(p, r.x - origin.x, r.y - origin.y);
  }
  for (Link &l : links) {
    // Only links that the move changed are made again; a vek still on the same slot of the same
    // ancestor is left alone.
    const char *now = l.vek->get_slotname();
    if (!now || l.slot != now || l.vek->get_datalink_parent() != l.ancestor) l.vek->connect(l.ancestor, l.slot.data());
  }
  v->destroy();
}

void ZoInspRemoveDialog::DeleteOne() {
  if (vek_) DeleteVek(vek_);
}

void ZoInspRemoveDialog::OnDelete(ZoInspDialogWindow *d) {
  topDeleted_ = 0;
  withChildren_ = static_cast<QCheckBox *>(d->Control(1063))->isChecked() ? 1 : 0;
  if (!current_) return;
  ZoSimpleVek *v = current_->vek;
  if (Deletable(v)) {
    // The top vek is not deleted while the dialog is open: Run does it through DeleteOne after it
    // has put the update setting back. current_ and vek_ stay set for that.
    if (IsTop(v)) {
      topDeleted_ = 1;
      d->done(kDone);
      return;
    }
    work_.Unlink(current_);
    delete current_;
    current_ = nullptr;
    DeleteVek(v);
    SetScrollFromInspect();
    NxSendSystemEvent(NXSYSEVENT_DELETE);
  } else {
    // No longer deletable: it leaves the list, as Next would.
    work_.Unlink(current_);
    delete current_;
    current_ = nullptr;
  }
  current_ = ChooseCurrent();
  if (!current_) {
    d->done(kDone);
    return;
  }
  ShowCurrent(d);
}

void ZoInspRemoveDialog::OnDeleteAll(ZoInspDialogWindow *d) {
  if (InspectorMessage(d, 32657, InspBox::OkCancel)) {
    // One setting of the box holds for all veks that Run then deletes.
    withChildren_ = static_cast<QCheckBox *>(d->Control(1063))->isChecked() ? 1 : 0;
    d->done(kDeleteAll);
  }
}

void ZoInspRemoveDialog::OnNext(ZoInspDialogWindow *d) {
  if (current_) {
    work_.Unlink(current_);
    delete current_;
    current_ = nullptr;
  }
  current_ = ChooseCurrent();
  if (!current_) {
    d->done(kNext);
    return;
  }
  ShowCurrent(d);
}

void ZoInspRemoveDialog::Restore() {
  if (CInspectrView *m = viewOf(main_)) m->m_bAutoUpdate = mainAuto_;
  if (CInspectrView *c = viewOf(companion_)) c->m_bAutoUpdate = mainAuto_;
}

void ZoInspRemoveDialog::Run(ZoInspNodeList *chosen, CMainFrame *frame) {
  topDeleted_ = 0;
  frame_ = frame;
  CInspectrView *view = viewOf(frame);
  if (!chosen || !view) return;
  // main_ is the frame with the tree: started from a search frame it is the source frame,
  // otherwise the frame itself, whose search frame is then the companion.
  main_ = view->m_bSearch ? view->m_pSourceFrame : frame;
  companion_ = view->m_bSearch ? nullptr : view->m_pSearchFrame;
  CInspectrView *mainView = viewOf(main_);
  if (!mainView) return;
  mainAuto_ = mainView->m_bAutoUpdate;
  // From here on each way out has to go through Restore, or the views stay without automatic
  // update.
  mainView->m_bAutoUpdate = 0;
  if (CInspectrView *c = viewOf(companion_)) c->m_bAutoUpdate = 0;

  work_.Clear();
  bool refused = false;
  for (ZoInspNode *c = chosen->first; c; c = c->next) {
    if (c->desktop) continue;
    ZoInspNode *n = view->NodeOf(c->vek);
    if (!n || n->desktop) continue;
    // Stale, grouped or protected rows are left out and noted for message 32659; desktop rows and
    // veks without a row are dropped silently.
    if (n->stale || n->vek->get_groupDepth() > 0 || (n->vek->get_protection() & 16)) {
      refused = true;
      continue;
    }
    // A copy stays valid when the view frees its own rows.
    if (!work_.Member(n->vek)) work_.Append(n->Copy());
  }
  if (!work_.first) {
    Restore();
    return;
  }
  current_ = ChooseCurrent();
  if (!current_) {
    Restore();
    return;
  }
  if (refused) InspectorMessage(frame, 32659, InspBox::Ok);

  int result = 0;
  {
    ZoInspDialogWindow d(frame, T("dlg201"));
    d.setObjectName("ZoInspRemoveDialog");
    auto *all = new QVBoxLayout(&d);
    auto *line = new QHBoxLayout;
    auto *label = new QLabel(T("dlg201.1112"), &d);
    label->setObjectName("1112");
    auto *name = new QLineEdit(&d);
    name->setObjectName("1000");
    name->setReadOnly(true);
    line->addWidget(label);
    line->addWidget(name, 1);
    all->addLayout(line);
    auto *children = new QCheckBox(T("dlg201.1063"), &d);
    children->setObjectName("1063");
    all->addWidget(children);
    auto *buttons = new QHBoxLayout;
    struct B {
      int id;
      const char *key;
    };
    for (B b : {B{1122, "dlg201.1122"}, B{1060, "dlg201.1060"}, B{1062, "dlg201.1062"}, B{1123, "dlg.cancel"}}) {
      auto *p = new QPushButton(T(b.key), &d);
      p->setObjectName(QString::number(b.id));
      if (b.id == 1122) p->setDefault(true);
      buttons->addWidget(p);
    }
    all->addLayout(buttons);
    QObject::connect(static_cast<QPushButton *>(d.Control(1122)), &QPushButton::clicked, &d,
                     [this, &d] { OnDelete(&d); });
    QObject::connect(static_cast<QPushButton *>(d.Control(1060)), &QPushButton::clicked, &d,
                     [this, &d] { OnDeleteAll(&d); });
    QObject::connect(static_cast<QPushButton *>(d.Control(1062)), &QPushButton::clicked, &d,
                     [this, &d] { OnNext(&d); });
    QObject::connect(static_cast<QPushButton *>(d.Control(1123)), &QPushButton::clicked, &d, &QDialog::reject);
    ShowCurrent(&d);
    result = RunInspectorModal(&d);
  }
  ActivateInspector();

  if (topDeleted_) {
    // The setting comes back first in every frame: a vek deleted with its
    // children is only hidden, and the frame must follow that.
    Restore();
    DeleteOne();
    return;
  }
  auto finish = [this] {
    Restore();
    if (CInspectrView *m = viewOf(main_)) m->Rebuild();
  };
  if (result != kDeleteAll) {
    finish();
    return;
  }
  // Each round looks the veks up again, as a delete can take other entries out of the view.
  while ((current_ = ChooseCurrent())) {
    ZoSimpleVek *v = current_->vek;
    vek_ = v;
    if (!Deletable(v)) {
      work_.Unlink(current_);
      delete current_;
      continue;
    }
    if (view->m_bSearch ? view->m_pFound && view->m_pFound->Count() == 1 : IsTop(v)) {
      // This ends the run without Rebuild: the setting comes back first and the delete is the last
      // step. The entry stays in work_ until the next Run clears it.
      topDeleted_ = 1;
      Restore();
      DeleteVek(v);
      return;
    }
    work_.Unlink(current_);
    delete current_;
    current_ = nullptr;
    DeleteVek(v);
    SetScrollFromInspect();
    NxSendSystemEvent(NXSYSEVENT_DELETE);
  }
  finish();
}
