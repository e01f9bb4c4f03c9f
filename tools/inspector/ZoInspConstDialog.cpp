// Customize: which column kinds the inspector shows, and in which order.
// "Label" always comes first and no kind is shown twice.
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return InspectorText(std::string(key)); }
QString kindName(int kind) { return InspectorText(static_cast<unsigned>(ColumnCaption(kind))); }

// The kind whose name the text is, -1 for none.
int kindOf(const QString &name) {
  // The lists hold only captions, so a kind is recovered by comparing texts; this needs the ten
  // captions to differ, as the first match wins.
  for (int k = 0; k < 10; ++k)
    if (kindName(k) == name) return k;
  return -1;
}

// The widths the list shows now, by kind; -1 for kinds not shown.
void noteWidths(CInspectrView *v, int (&widths)[10]) {
  for (int &w : widths) w = -1;
  for (int i = 0; i < v->m_nShownColumns && i < 10; ++i) {
    const int k = v->m_nColumnKind[i];
    if (k >= 0 && k < 10) widths[k] = v->header()->sectionSize(i);
  }
}

}  // namespace

// Edits a copy of the column choice in the right list and writes it to the view, then to its
// search-result frame, after OK. Cancel, a missing view or an empty right list gives false and
// leaves both views as they were.
bool ZoInspConstDialog::Run() {
  CInspectrView *view = owner_->View();
  if (!view) return false;
  ZoInspDialogWindow d(owner_, T("dlg124"));
  d.setObjectName("ZoInspConstDialog");
  auto *grid = new QGridLayout(&d);
  auto *leftBox = new QGroupBox(T("dlg124.1135"), &d);
  leftBox->setObjectName("1135");
  auto *rightBox = new QGroupBox(T("dlg124.1136"), &d);
  rightBox->setObjectName("1136");
  auto *left = new QListWidget(leftBox);
  left->setObjectName("1132");
  auto *right = new QListWidget(rightBox);
  right->setObjectName("1133");
  (new QVBoxLayout(leftBox))->addWidget(left);
  (new QVBoxLayout(rightBox))->addWidget(right);
  auto *buttons = new QVBoxLayout;
  // The object name is the id in decimal; ZoInspDialogWindow reads it back from there to find the
  // control's help topic.
  auto button = [&](int id, const char *key) {
    auto *b = new QPushButton(T(key), &d);
    b->setObjectName(QString::number(id));
    buttons->addWidget(b);
    return b;
  };
  QPushButton *add = button(1137, "dlg124.1137"), *del = button(1138, "dlg124.1138");
  QPushButton *up = button(1142, "dlg124.1142"), *down = button(1141, "dlg124.1141");
  QPushButton *clear = button(1139, "dlg124.1139"), *reset = button(1140, "dlg124.1140");
  buttons->addStretch(1);
  QPushButton *ok = button(1143, "dlg.ok"), *cancel = button(1144, "dlg.cancel");
  ok->setDefault(true);
  grid->addWidget(leftBox, 0, 0);
  grid->addLayout(buttons, 0, 1);
  grid->addWidget(rightBox, 0, 2);

  for (int k = 0; k < 10; ++k) left->addItem(kindName(k));
  for (int i = 0; i < view->m_nColumns; ++i) right->addItem(kindName(view->m_nColumnKind[i]));
  left->setCurrentRow(-1);
  right->setCurrentRow(-1);
  left->clearSelection();
  right->clearSelection();

  auto shown = [right](const QString &name) { return !right->findItems(name, Qt::MatchExactly).isEmpty(); };
  auto updateRight = [=] {
    // Qt keeps the current row apart from the selection, so a row counts only when it is both. Row
    // 0 is fixed: it can't be deleted, and row 1 can't move up into its place.
    const int r = right->currentItem() && right->currentItem()->isSelected() ? right->currentRow() : -1;
    const bool chosen = r > 0;
    del->setEnabled(chosen);
    up->setEnabled(chosen && r >= 2);
    down->setEnabled(chosen && r < right->count() - 1);
  };
  auto updateLeft = [=] {
    QListWidgetItem *it = left->currentItem();
    add->setEnabled(it && it->isSelected() && !shown(it->text()));
  };
  auto updateBoth = [=] {
    updateLeft();
    updateRight();
  };
  auto doAdd = [=] {
    // A double click gets here without passing the Add button, so its enabled state is no
    // protection and the conditions are tested again.
    QListWidgetItem *it = left->currentItem();
    if (it && left->currentRow() > 0 && !shown(it->text())) right->addItem(it->text());
    updateBoth();
  };
  auto doDelete = [=] {
    const int r = right->currentRow();
    // takeItem hands the item over to the caller, hence the delete.
    if (r > 0 && right->currentItem()->isSelected()) delete right->takeItem(r);
    right->clearSelection();
    right->setCurrentRow(-1);
    updateBoth();
  };
  // The target index counts after the removal, which suits both directions: row 2 moved down
  // leaves old row 3 at 2 and goes in at 3, below it.
  auto swap = [=](int r, int with) {
    QListWidgetItem *it = right->takeItem(r);
    right->insertItem(with, it);
    right->setCurrentRow(with);
    updateRight();
  };
  // Takes the first count kinds in their numeric order: Clear leaves kind 0 alone, Reset gives
  // kinds 0 to 4.
  auto refill = [=](int count) {
    right->clear();
    for (int k = 0; k < count; ++k) right->addItem(kindName(k));
    updateBoth();
  };
  QObject::connect(add, &QPushButton::clicked, &d, doAdd);
  QObject::connect(del, &QPushButton::clicked, &d, doDelete);
  QObject::connect(up, &QPushButton::clicked, &d, [=] {
    const int r = right->currentRow();
    if (r >= 2) swap(r, r - 1);
  });
  QObject::connect(down, &QPushButton::clicked, &d, [=] {
    const int r = right->currentRow();
    if (r >= 1 && r < right->count() - 1) swap(r, r + 1);
  });
  QObject::connect(clear, &QPushButton::clicked, &d, [=] { refill(1); });
  QObject::connect(reset, &QPushButton::clicked, &d, [=] { refill(5); });
  QObject::connect(left, &QListWidget::itemSelectionChanged, &d, updateLeft);
  QObject::connect(right, &QListWidget::itemSelectionChanged, &d, updateRight);
  QObject::connect(left, &QListWidget::itemDoubleClicked, &d, doAdd);
  QObject::connect(right, &QListWidget::itemDoubleClicked, &d, doDelete);
  QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  for (QPushButton *b : {add, del, up, down}) b->setEnabled(false);

  if (RunInspectorModal(&d) != QDialog::Accepted || right->count() == 0) return false;
  int widths[10];
  // Must run before the kinds are overwritten, because it matches the header's sections to the old
  // order.
  noteWidths(view, widths);
  int kinds[10], n = 0;
  for (int i = 0; i < right->count() && n < 10; ++i)
    if (const int k = kindOf(right->item(i)->text()); k >= 0) kinds[n++] = k;
  view->m_nColumns = n;
  // A width follows its kind to the new place, and a newly added kind gets -1. With kinds 0 and 1
  // shown at 120 and 80, choosing 0, 3, 1 stores 120, -1, 80.
  for (int i = 0; i < n; ++i) view->m_nColumnKind[i] = kinds[i], view->m_nColumnWidth[i] = widths[kinds[i]];
  view->ApplyColumns();
  if (CMainFrame *sf = view->m_pSearchFrame; sf && sf->View()) {
    CInspectrView *s = sf->View();
    noteWidths(s, widths);
    // The search list takes over the kinds but keeps its own widths. Its first section is measured
    // by position and put back after the loop, whatever width was noted for that kind.
    const int firstWidth = s->header()->sectionSize(0);
    s->m_nColumns = n;
    for (int i = 0; i < n; ++i) s->m_nColumnKind[i] = kinds[i], s->m_nColumnWidth[i] = widths[kinds[i]];
    s->m_nColumnWidth[0] = firstWidth;
    s->ApplySearchColumns();
  }
  return true;
}
