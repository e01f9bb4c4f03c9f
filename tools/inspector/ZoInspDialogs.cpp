/*
 * Runs the modal windows of an inspector frame for inserting or replacing a vek, setting geometry,
 * searching labels, deleting veks and choosing columns. A Run returns early when it has nothing to
 * work on, then builds its window on the stack, blocks in RunInspectorModal and changes the model
 * or the view only after the user has accepted. Chosen nodes come in as a linked list and are
 * looked up again through the view's NodeOf before use. Four of the windows take their buttons and
 * their accept or reject result from okCancel; deletion uses a message box instead.
 */
#include "tools/inspector/ZoInspDialogs.h"

#include "dialogs/authoring/toolhelp/ZoToolHelp.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "platform/qt/qtstring.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// The box belongs to d, and its two roles end d through accept or reject, so a caller need only
// compare the modal result with QDialog::Accepted.
QDialogButtonBox *okCancel(QDialog *d) {
  auto *box = new QDialogButtonBox(d);
  box->addButton(InspectorText(std::string("dlg.ok")), QDialogButtonBox::AcceptRole)->setDefault(true);
  box->addButton(InspectorText(std::string("dlg.cancel")), QDialogButtonBox::RejectRole);
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

QString ownName(ZoSimpleVek *v) { return pf::toQString(v->get_own_name() ? v->get_own_name() : ""); }

// The walk starts at vek itself, so below(v, v) is true and dropping a vek on itself is refused
// like a drop on an ancestor.
bool below(ZoSimpleVek *vek, ZoSimpleVek *ancestor) {
  for (ZoSimpleVek *p = vek; p; p = p->get_parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace

bool ZoInspDragDialog::Run(ZoSimpleVek *from, ZoSimpleVek *to) {
  if (!from || !to) return false;
  QDialog d(owner_);
  d.setObjectName("ZoInspDragDialog");
  d.setWindowTitle(InspectorText(std::string("dlg102")));
  auto *asParent = new QRadioButton(InspectorText(std::string("dlg102.1070")), &d);
  auto *asChild = new QRadioButton(InspectorText(std::string("dlg102.1071")), &d);
  auto *replace = new QRadioButton(InspectorText(std::string("dlg102.1072")), &d);
  asParent->setObjectName("1070");
  asChild->setObjectName("1071");
  replace->setObjectName("1072");
  asParent->setChecked(true);
  auto *fromName = new QLineEdit(ownName(from), &d);
  auto *toName = new QLineEdit(ownName(to), &d);
  fromName->setReadOnly(true);
  toName->setReadOnly(true);
  auto *form = new QFormLayout;
  form->addRow(InspectorText(std::string("dlg102.1113")), fromName);
  form->addRow(InspectorText(std::string("dlg102.1114")), toName);
  auto *all = new QVBoxLayout(&d);
  all->addWidget(asParent);
  all->addWidget(asChild);
  all->addWidget(replace);
  all->addLayout(form);
  all->addWidget(okCancel(&d));
  if (RunInspectorModal(&d) != QDialog::Accepted) return false;
  CInspectrView *view = owner_->View();
  ZoSimpleVek *top = view && view->m_pTopCopy ? view->m_pTopCopy->vek : nullptr;
  if (replace->isChecked()) {
    // Compared before the call, so the answer does not depend on what replace does to the view.
    const bool wasTop = to == top;
    ZoToolHelp::replace(to, from, nullptr, 0);
    return wasTop;
  }
  // A vek cannot be put between its own ancestor and that one's neighbours.
  if (below(to, from) || below(from, to)) {
    ShowInspectorWarning(owner_, 32667);
    return false;
  }
  // An insert passes on From's present rectangle, so a From without a view or a region ends the
  // run with nothing changed.
  NxRectangle *r = from->get_view() ? from->get_view()->GetRegion() : nullptr;
  if (!r) return false;
  ZoToolHelp::insert(to, from, asParent->isChecked() ? 1 : 0, r->X(), r->Y(), r->Width(), r->Height());
  return false;
}

void ZoInspResizeReplaceDialog::Run(ZoInspNodeList *chosen) {
  CInspectrView *view = owner_->View();
  if (!chosen || !view) return;
  std::vector<ZoSimpleVek *> veks;
  // Entries whose vek has no node in this view, or whose node is not Plain, drop out here.
  for (ZoInspNode *c = chosen->first; c; c = c->next)
    if (ZoInspNode *n = view->NodeOf(c->vek); n && n->Plain()) veks.push_back(n->vek);
  if (veks.empty()) return;
  // Not null, since a vek was collected above only when NodeOf found its node.
  ZoInspNode *first = view->NodeOf(veks.front());
  QDialog d(owner_);
  d.setObjectName("ZoInspResizeReplaceDialog");
  d.setWindowTitle(InspectorText(std::string("dlg.geometry")));
  auto spin = [&](int lo, int hi, int value) {
    auto *s = new QSpinBox(&d);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
  };
  // The fields start from the first vek only, and setValue clamps to the range: a width of 9000
  // shows as 8192, which OK would then write.
  QSpinBox *x = spin(-16383, 16383, first->relX), *y = spin(-16383, 16383, first->relY);
  QSpinBox *w = spin(1, 8192, first->width), *h = spin(1, 8192, first->height);
  auto *form = new QFormLayout(&d);
  form->addRow("&X:", x);
  form->addRow("&Y:", y);
  form->addRow("&Width:", w);
  form->addRow("&Height:", h);
  form->addRow(okCancel(&d));
  if (RunInspectorModal(&d) != QDialog::Accepted) return;
  // The same four values go to each collected vek, so several veks end up with one position and
  // size.
  for (ZoSimpleVek *v : veks) {
    v->move(x->value(), y->value(), 0);
    v->resize(static_cast<unsigned>(w->value()), static_cast<unsigned>(h->value()));
  }
}

void ZoInspSearchDialog::Run(CMainFrame *frame) {
  CInspectrView *view = frame ? frame->View() : nullptr;
  if (!view || !view->m_pRoot) return;
  QDialog d(owner_);
  d.setObjectName("ZoInspSearchDialog");
  d.setWindowTitle(InspectorText(std::string("dlg.search")));
  auto *text = new QLineEdit(&d);
  auto *form = new QFormLayout(&d);
  form->addRow(InspectorText(std::string("dlg.search.label")), text);
  form->addRow(okCancel(&d));
  // Leaving on empty text comes before DeselectAll, so the old selection survives. An empty string
  // would also be found in every label.
  if (RunInspectorModal(&d) != QDialog::Accepted || text->text().isEmpty()) return;
  const std::string wanted = pf::fromQString(text->text());
  // Nothing returns between here and ResumePropertySync, so the pair stays balanced even when no
  // row matches.
  view->SuspendPropertySync();
  view->DeselectAll();
  ZoInspNode *firstFound = nullptr;
  // Goes through the view's rows only and matches a case-sensitive part of the label: "Vek" finds
  // "MyVek" but not "myvek".
  for (int r = 0; r < view->RowCount(); ++r) {
    ZoInspNode *n = view->RowNode(r);
    if (n->Plain() && n->label.find(wanted) != std::string::npos) {
      view->SelectNode(n, 0);
      if (!firstFound) firstFound = n;
    }
  }
  if (firstFound) view->MoveFocus(firstFound);
  view->ResumePropertySync(1);
  view->ScrollToCurrent();
}

void ZoInspRemoveDialog::Run(ZoInspNodeList *chosen, CMainFrame *frame) {
  CInspectrView *view = frame ? frame->View() : nullptr;
  if (!chosen || !view) return;
  std::vector<ZoSimpleVek *> veks;
  // Veks with a group depth above zero or protection bit 16 set are left out without a message; if
  // none remains, the question is not asked.
  for (ZoInspNode *c = chosen->first; c; c = c->next)
    if (ZoInspNode *n = view->NodeOf(c->vek);
        n && n->Plain() && n->vek->get_groupDepth() <= 0 && !(n->vek->get_protection() & 16))
      veks.push_back(n->vek);
  if (veks.empty()) return;
  QMessageBox box(QMessageBox::Question, InspectorText(std::string("dlg.delete")),
                  InspectorText(std::string("dlg.delete.text")), QMessageBox::Ok | QMessageBox::Cancel, owner_);
  if (RunInspectorModal(&box) != QMessageBox::Ok) return;
  // A vek below another chosen one goes with that one.
  const std::set<ZoSimpleVek *> all(veks.begin(), veks.end());
  // With A, its grandchild B and an unrelated C chosen, B's parent walk meets A, so tops holds A
  // and C. Destroying B as well would use a pointer that A's destruction had already taken along.
  std::vector<ZoSimpleVek *> tops;
  for (ZoSimpleVek *v : veks) {
    bool inner = false;
    for (ZoSimpleVek *p = v->get_parent(); p && !inner; p = p->get_parent()) inner = all.count(p) > 0;
    if (!inner) tops.push_back(v);
  }
  for (ZoSimpleVek *v : tops) v->Destroy();
  if (frame->View()) frame->View()->Rebuild();
}

void ZoInspConstDialog::Run() {
  CInspectrView *view = owner_->View();
  if (!view) return;
  QDialog d(owner_);
  d.setObjectName("ZoInspConstDialog");
  d.setWindowTitle(InspectorText(std::string("dlg.columns")));
  auto *all = new QVBoxLayout(&d);
  // Indexed directly by column kind, so slot 0 stays null. Column 0 has no check box and is always
  // kept.
  QCheckBox *boxes[10] = {};
  for (int kind = 1; kind <= 9; ++kind) {
    boxes[kind] = new QCheckBox(InspectorText(static_cast<unsigned>(ColumnCaption(kind))), &d);
    boxes[kind]->setObjectName(QString::number(kind));
    for (int i = 1; i < view->m_nColumns; ++i)
      if (view->m_nColumnKind[i] == kind) boxes[kind]->setChecked(true);
    all->addWidget(boxes[kind]);
  }
  all->addWidget(okCancel(&d));
  if (RunInspectorModal(&d) != QDialog::Accepted) return;
  // Kept columns keep their place and width; new ones follow.
  int kinds[10] = {0}, widths[10] = {view->m_nColumnWidth[0]};
  // Slot 0 counts as filled. If the columns after it are of kinds 3, 1, 5 and the user clears 3
  // and ticks 2, this loop keeps 1, 5 and the next one appends 2.
  int n = 1;
  for (int i = 1; i < view->m_nColumns; ++i)
    if (boxes[view->m_nColumnKind[i]]->isChecked()) {
      kinds[n] = view->m_nColumnKind[i];
      widths[n++] = view->header()->sectionSize(i);
    }
  for (int kind = 1; kind <= 9; ++kind) {
    if (!boxes[kind]->isChecked()) continue;
    if (std::find(kinds + 1, kinds + n, kind) != kinds + n) continue;
    kinds[n] = kind;
    widths[n++] = -1;
  }
  // Section sizes are read by the old column order, so the view's arrays may be overwritten and
  // ApplyColumns called only after this.
  widths[0] = view->header()->sectionSize(0);
  view->m_nColumns = n;
  for (int i = 0; i < n; ++i) view->m_nColumnKind[i] = kinds[i], view->m_nColumnWidth[i] = widths[i];
  view->ApplyColumns();
}
