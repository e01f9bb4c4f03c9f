/*
 * Runs the connection editor's modal dialogs for cutting a link, changing a vek's output slot and
 * choosing the vek to edit, together with the connect and control-flow commands. Each dialog
 * builds numbered controls in its constructor, then fills them from the view's focused entry and,
 * for links, from the document's table. The disconnect and output dialogs change the kernel in
 * accept, while for the target dialog the launcher acts on the choice after it closes. A control's
 * number selects both its caption and its help.
 */
#include "tools/connector/ConnDialogs.h"

#include "desktop/ToolsFacade.h"
#include "dialogs/authoring/ZoCommonDialogConnect.h"
#include "dialogs/authoring/ZoPropagationDialog.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/qtstring.h"
#include "tools/connector/ConnEditors.h"
#include "tools/connector/ConnFrame.h"
#include "tools/connector/ConnResources.h"
#include "tools/connector/ConnTable.h"
#include "tools/connector/ConnView.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

void setField(CConnEdit *field, const std::string &text) {
  field->setText(pf::toQString(text.c_str()));
  // Puts the cursor at the start, so a text longer than the field shows its beginning and not its
  // end.
  field->setCursorPosition(0);
}

// Destroys for good the veks the undo buffer keeps after a delete.
void dropUndoneDeletes() {
  // The undo buffer is reached through the base window, and the call does nothing if that window
  // is no desktop or has no manager or buffer. Callers come here only after their last check,
  // because these deletes can no longer be undone afterwards.
  auto *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoVekManager *manager = desk ? desk->get_vekmanager() : nullptr;
  if (UndoBuffer *undo = manager ? manager->getUndoBuffer() : nullptr) undo->RealDeleteVek();
}

template <class W>
W *withId(W *w, int id) {
  // Returns the widget with its own type, so a control can be created, numbered and stored in one
  // expression.
  zoasker::SetControlId(w, id);
  return w;
}

// The connection of a vek goes above its parent.
bool aboveParent(ZoSimpleVek *v) { return v && v->get_datalink_parent() != v->get_parent(); }

int run(CConnDialog *dialog) {
  const int result = zoasker::RunModal(dialog, true);
  // A negative result is taken as a failure to run the dialog and is reported, then still passed
  // on. RunTargetDialog treats it like a cancel, since it accepts nothing but Accepted.
  if (result < 0) zokwire::ErrorBox(dialog->Frame(), 61210);
  return result;
}

}  // namespace

// Common behaviour.

CConnDialog::CConnDialog(CConnFrame *frame, const char *templateKey)
    : QDialog(frame), frame_(frame), view_(frame->GetView()), doc_(frame->GetDocument()), key_(templateKey) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setWindowTitle(zokwire::Text(key_));
}

// Joins the dialog's key and the control number: "dlg106" and 1138 give the text key
// "dlg106.1138".
QString CConnDialog::Caption(int id) const { return zokwire::Text(key_ + "." + std::to_string(id)); }

void CConnDialog::contextMenuEvent(QContextMenuEvent *e) {
  int id = -1;
  QPoint at = e->globalPos();
  // From the keyboard there is no clicked control, so the focused one is used and the menu opens
  // at the mouse pointer. A number of 0 means the control has none, and no menu appears.
  if (e->reason() == QContextMenuEvent::Keyboard) {
    id = zoasker::ControlId(QApplication::focusWidget());
    if (id == 0) return;
    at = QCursor::pos();
  } else {
    // Climbs from the clicked child to the nearest numbered ancestor and stops at the dialog
    // itself. A click on an unnumbered child of group box 1140 thus gives 1140, while the bare
    // dialog background leaves id at -1.
    for (QWidget *w = childAt(e->pos()); w && w != this && id < 0; w = w->parentWidget())
      if (const int found = zoasker::ControlId(w)) id = found;
    if (id < 0) return;
  }
  helpId_ = id;
  QMenu menu(this);
  QAction *what = menu.addAction(zokwire::Text("m50051"));
  what->setData(50051);
  if (menu.exec(at) == what && helpId_ != -1) zokwire::ShowPopupHelp(helpId_);
}

void CConnDialog::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    if (const int id = zoasker::ControlId(QApplication::focusWidget())) zokwire::ShowPopupHelp(id);
    // F1 ends here even when the focused control has no number. Other keys must reach QDialog,
    // which handles Enter and Escape.
    return;
  }
  QDialog::keyPressEvent(e);
}

// Disconnect.

CConnReleaseDialog::CConnReleaseDialog(CConnFrame *frame) : CConnDialog(frame, "dlg106") {
  auto *layout = new QVBoxLayout(this);
  auto *note = withId(new CConnStatic(this), 1138);
  note->setText(Caption(1138));
  // The English template keeps the sentence hidden.
  note->setVisible(zokwire::Text(61209) != QStringLiteral("Connection Editor"));
  layout->addWidget(note);
  auto *typeRow = new QHBoxLayout;
  auto *typeLabel = withId(new CConnStatic(this), 1139);
  typeLabel->setText(Caption(1139));
  typeRow->addWidget(typeLabel);
  type_ = withId(new CConnEdit(this), 1129);
  typeRow->addWidget(type_);
  icon_ = withId(new CConnStatic(this), 1130);
  icon_->setFixedSize(18, 20);
  typeRow->addWidget(icon_);
  layout->addLayout(typeRow);
  // Builds one group box with two captioned fields and stores the fields through the given
  // addresses. The group is appended to the outer layout, so the order of the two calls below is
  // the order on screen.
  auto side = [this, layout](int group, int l1, CConnEdit **f1, int id1, int l2, CConnEdit **f2, int id2) {
    auto *box = withId(new QGroupBox(Caption(group), this), group);
    auto *grid = new QGridLayout(box);
    auto *a = withId(new CConnStatic(box), l1);
    a->setText(Caption(l1));
    *f1 = withId(new CConnEdit(box), id1);
    auto *b = withId(new CConnStatic(box), l2);
    b->setText(Caption(l2));
    *f2 = withId(new CConnEdit(box), id2);
    grid->addWidget(a, 0, 0);
    grid->addWidget(*f1, 0, 1);
    grid->addWidget(b, 1, 0);
    grid->addWidget(*f2, 1, 1);
    layout->addWidget(box);
  };
  side(1140, 1141, &fromLabel_, 1131, 1142, &fromOutput_, 1132);
  side(1143, 1144, &toLabel_, 1133, 1145, &toSlot_, 1134);
  auto *buttons = new QHBoxLayout;
  auto *ok = withId(new QPushButton(Caption(1150), this), 1150);
  auto *cancel = withId(new QPushButton(Caption(1151), this), 1151);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Comes after all the building, because it writes straight into the fields created above.
  OnInitDialog();
  ok->setFocus();
}

void CConnReleaseDialog::OnInitDialog() {
  ZoSimpleVek *current = doc_ ? doc_->GetVek() : nullptr;
  if (!current || !doc_->GetName() || !view_) return;
  using E = CConnView::Entry;
  // The focused entry decides which end of the link the current vek is on. On the To side its own
  // output fills the from fields, and on the From side the selected slot fills the to fields.
  // Without a link the fields stay empty.
  const E e = view_->FocusEntry();
  int kind = 0;
  if (e == E::To0 || e == E::To1 || e == E::To2) {
    // Relies on To0, To1 and To2 being consecutive. To1 gives index 1 and entry_ -2, while From2
    // below gives index 2 and entry_ 3. The offset of one keeps index 0 signed, and accept reads
    // the side from that sign.
    const int i = int(e) - int(E::To0);
    entry_ = -(i + 1);
    link_ = view_->GetToLink(i);
    if (!link_) return;
    setField(fromLabel_, doc_->GetName());
    setField(fromOutput_, FormatSlotText(doc_->GetOutputName(), doc_->GetOutputType(), doc_->GetOutputValue()));
    setField(toLabel_, link_->label() ? link_->label() : "");
    setField(toSlot_, FormatSlotText(link_->slotName(), link_->slotType, link_->slotValue));
    // Kind 5 exists for display alone: a pasting whose data link parent is not its structural
    // parent. Here the current vek is the attached one, on the From side it is the link's shown
    // vek. The link keeps its own kind, which accept uses.
    kind = link_->kind == kConnPasting && aboveParent(current) ? 5 : link_->kind;
  } else if (e == E::From0 || e == E::From1 || e == E::From2) {
    const int i = int(e) - int(E::From0);
    const int row = view_->SelectedSlot();
    CConnSlotTable *slot = doc_->GetSlot(row);
    if (!slot) return;
    entry_ = i + 1;
    link_ = view_->GetFromLink(i);
    if (!link_) return;
    setField(fromLabel_, link_->label() ? link_->label() : "");
    setField(fromOutput_, FormatSlotText(link_->slotName(), link_->slotType, link_->slotValue));
    setField(toLabel_, doc_->GetName());
    // The model's slot is preferred because the table holds a copy taken when it was built. The
    // copy serves when there is no model or no slot at that row.
    ZoSlot *live = current->get_model() ? current->get_model()->get_slot_at(static_cast<unsigned>(row)) : nullptr;
    setField(toSlot_, live ? FormatSlotText(live->get_name(), live->get_type(), live->get_value())
                           : FormatSlotText(slot->name(), slot->type, slot->value));
    kind = link_->kind == kConnPasting && aboveParent(link_->shownVek) ? 5 : link_->kind;
  } else {
    return;
  }
  int text = 0, icon = 0;
  switch (kind) {
    case 1: text = 61204; icon = zokwire::kIconPasting; break;
    case 5: text = 62114; icon = zokwire::kIconPasting; break;
    case 2: text = 61205; icon = zokwire::kIconLine; break;
    case 3: text = 61206; icon = zokwire::kIconIconic; break;
    default: return;
  }
  type_->setText(zokwire::Text(text));
  icon_->setPixmap(zokwire::LoadIcon(icon).pixmap(18, 20));
}

void CConnReleaseDialog::accept() {
  ZoSimpleVek *current = doc_ ? doc_->GetVek() : nullptr;
  if (!current) return;
  // With no link found there is nothing to cut, so the dialog just closes.
  if (!link_) return QDialog::accept();
  // Read everything before the kernel's notifications rebuild the table.
  const int kind = link_->kind;
  ZoSimpleVek *origin = link_->originVek, *shown = link_->shownVek;
  const bool fromTo = entry_ < 0;
  switch (kind) {
    // A pasting is cut at the attached vek: the current one when the link leads to another vek,
    // the shown one when it comes from there.
    case kConnPasting:
      if (fromTo)
        current->disconnect();
      else if (shown)
        shown->disconnect();
      break;
    case kConnLine:
      // A line link is removed by destroying its origin vek, whereas an iconic link keeps that vek
      // and only disconnects it.
      if (origin) origin->destroy();
      break;
    case kConnIconic:
      if (origin) origin->disconnect();
      break;
    default: break;
  }
  NxSendSystemEvent(NXSYSEVENT_DELETE);
  QDialog::accept();
}

// Change Output Slot.

CConnOutputDialog::CConnOutputDialog(CConnFrame *frame) : CConnDialog(frame, "dlg115") {
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  auto *l1 = withId(new CConnStatic(this), 1135);
  l1->setText(Caption(1135));
  label_ = withId(new CConnEdit(this), 1126);
  auto *l2 = withId(new CConnStatic(this), 1136);
  l2->setText(Caption(1136));
  output_ = withId(new CConnEdit(this), 1127);
  grid->addWidget(l1, 0, 0);
  grid->addWidget(label_, 0, 1);
  grid->addWidget(l2, 1, 0);
  grid->addWidget(output_, 1, 1);
  layout->addLayout(grid);
  auto *l3 = withId(new CConnStatic(this), 1137);
  l3->setText(Caption(1137));
  layout->addWidget(l3);
  list_ = withId(new CConnListBox(this), 1128);
  l3->setBuddy(list_);
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  auto *buttons = new QHBoxLayout;
  auto *ok = withId(new QPushButton(Caption(1148), this), 1148);
  auto *cancel = withId(new QPushButton(Caption(1149), this), 1149);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  OnInitDialog();
}

void CConnOutputDialog::OnInitDialog() {
  // Without a focused vek the list stays empty, and accept then finds no row to act on.
  vek_ = view_ ? view_->GetFocusVek() : nullptr;
  if (!vek_) return;
  setField(label_, vek_->get_own_name() ? vek_->get_own_name() : "");
  ZoSlot *out = vek_->get_output();
  if (out) setField(output_, FormatSlotText(out->get_name(), out->get_type(), out->get_value()));
  ZoSimpleModel *model = vek_->get_model();
  int selected = -1;
  const unsigned n = model ? model->get_slotsize() : 0;
  for (unsigned i = 0; i < n; ++i) {
    ZoSlot *s = model->get_slot_at(i);
    if (!s) continue;
    // Records the list row, not the slot index, as null slots get no row. With slots A, null, C
    // and C as the output, the row is 1 although the index is 2.
    if (s == out) selected = list_->count();
    list_->addItem(pf::toQString(FormatSlotText(s->get_name(), s->get_type(), s->get_value()).c_str()));
  }
  zokwire::SetListExtent(list_);
  list_->SetCurSel(selected);
  list_->ScrollCurrentToTop();
  list_->setFocus();
}

void CConnOutputDialog::accept() {
  const int row = list_->currentRow();
  ZoSimpleModel *model = vek_ ? vek_->get_model() : nullptr;
  // With nothing selected the dialog stays open, so the user can still pick a slot or cancel.
  if (row < 0 || !model) return;
  // The list skips null slots: find the slot of the row.
  ZoSlot *chosen = nullptr;
  // Counts non-null slots in k until it meets the row. For slots A, null, C and row 1, A has k 0,
  // the null is passed over and C matches at k 1. The skipping must stay the same as in
  // OnInitDialog, or the wrong slot is chosen.
  for (unsigned i = 0, k = 0; i < model->get_slotsize() && !chosen; ++i)
    if (ZoSlot *s = model->get_slot_at(i)) {
      if (static_cast<int>(k) == row) chosen = s;
      ++k;
    }
  if (!chosen) return;
  // Picking the present output again closes the dialog without giving up the undoable deletes.
  if (chosen != vek_->get_output()) {
    dropUndoneDeletes();
    // A disabled dialog takes no mouse or keyboard input, so a second accept cannot start if
    // events are handled while the kernel changes the output.
    setEnabled(false);
    vek_->set_output(chosen->get_name());
    setEnabled(true);
  }
  QDialog::accept();
}

// Change Current.

CConnTargetDialog::CConnTargetDialog(CConnFrame *frame)
    : CConnDialog(frame, "dlg107"), vek_(frame->GetView() ? frame->GetView()->GetFocusVek() : nullptr) {
  auto *layout = new QVBoxLayout(this);
  auto *row = new QHBoxLayout;
  auto *l = withId(new CConnStatic(this), 1146);
  l->setText(Caption(1146));
  label_ = withId(new CConnEdit(this), 1082);
  row->addWidget(l);
  row->addWidget(label_);
  layout->addLayout(row);
  auto *box = withId(new QGroupBox(Caption(1147), this), 1147);
  auto *boxLayout = new QVBoxLayout(box);
  const int ids[3] = {1083, 1084, 1085};
  for (int i = 0; i < 3; ++i) {
    ways_[i] = withId(new QRadioButton(Caption(ids[i]), box), ids[i]);
    // Qt does not let code uncheck the checked button of an exclusive group, so SetWay keeps the
    // three exclusive itself. A click on the checked button would now turn it off, and SetWay
    // turns it back on.
    ways_[i]->setAutoExclusive(false);
    boxLayout->addWidget(ways_[i]);
    connect(ways_[i], &QRadioButton::clicked, this, [this, i] { SetWay(i + 1); });
  }
  layout->addWidget(box);
  auto *buttons = new QHBoxLayout;
  auto *ok = withId(new QPushButton(Caption(1152), this), 1152);
  auto *cancel = withId(new QPushButton(Caption(1153), this), 1153);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  OnInitDialog();
  ok->setFocus();
}

void CConnTargetDialog::SetWay(int way) {
  way_ = way;
  // Sets all three buttons, so exactly one is checked for a way from 1 to 3.
  for (int i = 0; i < 3; ++i) ways_[i]->setChecked(i + 1 == way);
}

void CConnTargetDialog::OnInitDialog() {
  setField(label_, vek_ && vek_->get_own_name() ? vek_->get_own_name() : "");
  // A vek that already has an editor leaves only way 3. Otherwise ways 1 and 2 are offered, with 1
  // preset, so the preset way is one the user could have chosen.
  const bool open = vek_ && FindEditor(vek_);
  SetWay(open ? 3 : 1);
  ways_[0]->setEnabled(!open);
  ways_[1]->setEnabled(!open);
  ways_[2]->setEnabled(open);
}

// Launchers.

void RunReleaseDialog(CConnFrame *frame) {
  CConnReleaseDialog dialog(frame);
  run(&dialog);
}

void RunOutputDialog(CConnFrame *frame) {
  CConnOutputDialog dialog(frame);
  run(&dialog);
}

void RunTargetDialog(CConnFrame *frame) {
  CConnTargetDialog dialog(frame);
  if (run(&dialog) != QDialog::Accepted) return;
  // Way 2 reuses this frame. Ways 1 and 3 share the other path, which hands the vek to the
  // connector tool. The dialog object outlives its run, so its choice can still be read here.
  if (dialog.Way() == 2)
    ShowInSameWindow(frame, dialog.Vek());
  else
    OpenInNewWindow(frame, dialog.Vek());
}

void OpenInNewWindow(CConnFrame *, ZoSimpleVek *vek) {
  if (vek) TOOLSOpenConnector(NxGWrap::GetBaseWindowHandle(), vek);
}

void ShowInSameWindow(CConnFrame *frame, ZoSimpleVek *vek) {
  if (!vek) return;
  // Keeps this frame from becoming a second editor for a vek that already has one.
  if (FindEditor(vek)) return OpenInNewWindow(frame, vek);
  CConnDoc *doc = frame->GetDocument();
  // The table is rebuilt before the view is refreshed, since the view shows its contents. If that
  // fails, neither the refresh nor the new title follows.
  if (!doc || !doc->BuildTable(vek)) return;
  if (CConnView *view = frame->GetView()) view->RefreshIfReady();
  frame->SetVekTitle(vek->get_own_name());
}

void RunConnect(CConnFrame *frame) {
  CConnView *view = frame->GetView();
  ZoSimpleVek *vek = view ? view->GetFocusVek() : nullptr;
  if (!vek) return;
  ZoCommonDialogConnect dialog(vek, 0);
  if (!dialog.Popup(nullptr)) return;
  ZoSimpleVek *partner = dialog.GetConnectToVek();
  ZoSlot *slot = dialog.GetConnectToSlot();
  if (!partner || !slot) return;
  const char *name = slot->get_name();
  const char *present = vek->get_slotname();
  // The same partner and slot name means no change, so the connection and the undoable deletes are
  // left alone. If either name is null they cannot be compared, and the vek is connected anew.
  if (partner == vek->get_datalink_parent() && name && present && std::strcmp(name, present) == 0) return;
  dropUndoneDeletes();
  // The old connection is cut before the new one is made, and only once the dialog has supplied
  // both a partner and a slot.
  vek->disconnect();
  vek->connect(partner, const_cast<char *>(name));
  // A protected vek gets the new connection but keeps its stored autoconnect names.
  if (vek->get_protect_autoconnect()) return;
  char *kind = NewString(partner->get_vek_name());
  char *own = NewString(partner->get_own_name());
  // Read again after connect, so the stored name is the slot the vek now reports and not the one
  // picked in the dialog.
  const char *now = vek->get_slotname();
  if (now && !CompareStringA(now, "NOTCONNECT")) {
    char *slotName = NewString(now);
    vek->set_autoconnect(kind, own, slotName);
    FreeString(&slotName);
  }
  FreeString(&kind);
  FreeString(&own);
}

void RunControlFlow(CConnFrame *frame) {
  CConnView *view = frame->GetView();
  if (!view) return;
  using E = CConnView::Entry;
  const E e = view->FocusEntry();
  CConnLinkTable *link = nullptr;
  bool to = false;
  if (e == E::From0 || e == E::From1 || e == E::From2) {
    link = view->GetFromLink(int(e) - int(E::From0));
  } else if (e == E::To0 || e == E::To1 || e == E::To2) {
    link = view->GetToLink(int(e) - int(E::To0));
    to = true;
  }
  // Control flow belongs to the link's origin vek. If the focus is on neither a From nor a To
  // entry there is no link, and the command ends.
  ZoSimpleVek *vek = link ? link->originVek : nullptr;
  if (!vek) return;
  const int kind = vek->get_real_view() ? 2 : 1;
  std::string first, second;
  zokwire::LoadString(to ? 61213 : 61215, &first);
  zokwire::LoadString(to ? 61212 : 61214, &second);
  // The dialog edits this local copy. It is written back only on a nonzero result, so otherwise
  // the vek's flags stay as they were.
  char flags = vek->get_propagation_control();
  if (ZoOpenPropagationDialog(kind, &flags, static_cast<unsigned char>(vek->get_protect_propagation_control()),
                              first.data(), second.data(), nullptr) != 0)
    vek->set_propagation_control(flags);
}
