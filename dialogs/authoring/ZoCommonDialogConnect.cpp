/*
 * Lets the user choose which ancestor's slot a vek's output connects to. ZoCommonDialogConnect
 * holds the source, the current partner and the result; ZoDlgConnect reads its starting state from
 * there and writes the choice back. In the dialog, picking an ancestor refills the slot list, and
 * either selection updates which controls are enabled. Connect checks the pair for loops before it
 * stores it and ends with 1, the one result that makes Popup return true.
 */
#include "dialogs/authoring/ZoCommonDialogConnect.h"

#include "dialogs/authoring/ZoDlgConnect.h"
#include "dialogs/authoring/ZoPropagationDialog.h"
#include "dialogs/authoring/toolhelp/ZoToolHelp.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zoasker;

ZoCommonDialogConnect::ZoCommonDialogConnect(ZoSimpleVek *from, char canNotConnect) : canNotConnect_(canNotConnect) {
  SetConnectFromVek(from);
}

ZoCommonDialogConnect::ZoCommonDialogConnect(char canNotConnect) : canNotConnect_(canNotConnect) {}

ZoCommonDialogConnect::~ZoCommonDialogConnect() = default;

// Clears the old source and partner first, so a null vek leaves the object empty and Popup then
// returns 0 at once.
void ZoCommonDialogConnect::SetConnectFromVek(ZoSimpleVek *vek) {
  from_ = nullptr;
  fromSlot_ = nullptr;
  toVek_ = nullptr;
  toSlot_ = nullptr;
  propagationFlag_ = 0;
  if (!vek) return;
  from_ = vek;
  fromSlot_ = vek->get_output();
  propagationFlag_ = vek->get_propagation_control();
  protectPropagation_ = vek->get_protect_propagation_control();
  if (ZoSimpleVek *partner = vek->get_datalink_parent()) {
    ZoSlot *slot = partner->get_model() ? partner->get_model()->get_slot(vek->get_slotname()) : nullptr;
    // The partner and its slot are taken together or not at all. If the name finds no slot, both
    // stay null and the dialog opens as for an unconnected vek.
    if (slot) {
      toVek_ = partner;
      toSlot_ = slot;
    }
  }
}

char ZoCommonDialogConnect::Popup(HWND parent) {
  if (!from_) return 0;
  parent_ = parent;
  ZoDlgConnect dialog(this, parent ? pf::widgetOf(parent) : nullptr);
  // Result 2 stands for both Cancel and Not Connect; the caller tells them apart with
  // GetIsNotConnect.
  return RunModal(&dialog, true) == 1;
}

void ZoInitCommonDialog() {}

// The dialog.

namespace {

// Gives "name(type)", or "name()" when the type has no name.
QString slotText(ZoSlot *slot) {
  if (!slot) return {};
  const char *type = TypeName(slot->get_type(), slot->get_value());
  return pf::toQString(slot->get_name()) + "(" + pf::toQString(type ? type : "") + ")";
}

}  // namespace

ZoDlgConnect::ZoDlgConnect(ZoCommonDialogConnect *facade, QWidget *owner)
    : ZoAskerDialog(owner, "dlg101"), connect_(facade) {
  SetNoHelp({1016, 1021});
  auto label = [this](int id) {
    auto *l = new ZODLGStatic(Text("dlg101." + std::to_string(id)), this);
    SetControlId(l, id);
    return l;
  };
  auto button = [this](int id) {
    auto *b = new ZODLGButton(Text("dlg101." + std::to_string(id)), this);
    SetControlId(b, id);
    // Without this, Enter would press whichever button has the focus instead of the default
    // Connect button.
    b->setAutoDefault(false);
    return b;
  };

  auto *fromBox = new ZODLGGroupBox(Text("dlg101.1016"), this);
  SetControlId(fromBox, 1016);
  ownName_ = new ZODLGEdit(fromBox);
  SetControlId(ownName_, 1019);
  ownName_->setReadOnly(true);
  output_ = new ZODLGEdit(fromBox);
  SetControlId(output_, 1020);
  output_->setReadOnly(true);
  auto *fromGrid = new QGridLayout(fromBox);
  fromGrid->addWidget(label(1017), 0, 0);
  fromGrid->addWidget(ownName_, 0, 1);
  fromGrid->addWidget(label(1018), 1, 0);
  fromGrid->addWidget(output_, 1, 1);

  auto *toBox = new ZODLGGroupBox(Text("dlg101.1021"), this);
  SetControlId(toBox, 1021);
  ancestorLabel_ = label(1022);
  ancestors_ = new ZODLGListBox(toBox);
  SetControlId(ancestors_, 1023);
  slotLabel_ = label(1024);
  slots_ = new ZODLGListBox(toBox);
  SetControlId(slots_, 1025);
  ancestorLabel_->setBuddy(ancestors_);
  slotLabel_->setBuddy(slots_);
  auto *toGrid = new QVBoxLayout(toBox);
  toGrid->addWidget(ancestorLabel_);
  toGrid->addWidget(ancestors_);
  toGrid->addWidget(slotLabel_);
  toGrid->addWidget(slots_);

  connectButton_ = button(1029);
  connectButton_->setDefault(true);
  notConnectButton_ = button(1026);
  cancelButton_ = button(1030);
  controlFlow_ = button(1027);
  auto *buttons = new QVBoxLayout;
  buttons->addWidget(connectButton_);
  buttons->addWidget(notConnectButton_);
  buttons->addWidget(cancelButton_);
  buttons->addSpacing(12);
  buttons->addWidget(controlFlow_);
  buttons->addStretch();

  auto *left = new QVBoxLayout;
  left->addWidget(fromBox);
  left->addWidget(toBox, 1);
  auto *all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(buttons);
  resize(340, 330);

  connect(ancestors_, &QListWidget::currentRowChanged, this, [this](int) { AncestorChanged(); });
  connect(slots_, &QListWidget::currentRowChanged, this, [this](int row) {
    slotIndex_ = row;
    UpdateStates();
  });
  connect(slots_, &QListWidget::itemDoubleClicked, this, [this] { Connect(); });
  connect(connectButton_, &QPushButton::clicked, this, [this] { Connect(); });
  connect(notConnectButton_, &QPushButton::clicked, this, [this] {
    // Ends with done(2) rather than reject(), because reject() would clear the flag just set.
    connect_->SetIsNotConnect(1);
    done(2);
  });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
  connect(controlFlow_, &QPushButton::clicked, this, [this] { ControlFlow(); });

  // Comes last because it fills and enables the controls created above.
  Initialize();
}

void ZoDlgConnect::reject() {
  // Cancel, Escape and the close box all come through here, so a flag left from an earlier run
  // cannot pass for Not Connect.
  connect_->SetIsNotConnect(0);
  ZoAskerDialog::reject();
}

// Starts with everything switched off and enables step by step what the source allows. The
// ancestor list opens just for a vek with a real view; otherwise the preselected ancestor stays
// fixed. Without a source, Connect and both lists stay off.
void ZoDlgConnect::Initialize() {
  QWidget *const off[] = {connectButton_, slots_, slotLabel_, ancestors_, ancestorLabel_, controlFlow_,
                          notConnectButton_};
  for (QWidget *w : off) w->setEnabled(false);
  ZoSimpleVek *from = connect_->GetConnectFromVek();
  if (from) {
    ownName_->setText(pf::toQString(from->get_own_name()));
    output_->setText(slotText(connect_->GetConnectFromSlot()));
    FillAncestors();
    controlFlow_->setEnabled(!from->isProtected2(0x20000000));
  }
  UpdateStates();
  if (connect_->GetCanNotConnect()) notConnectButton_->setEnabled(true);
  if (from && from->get_real_view()) {
    ancestors_->setEnabled(true);
    ancestorLabel_->setEnabled(true);
  }
  slots_->setFocus();
}

void ZoDlgConnect::FillAncestors() {
  ZoSimpleVek *from = connect_->GetConnectFromVek();
  // Signals are blocked so that a half-filled list does not start AncestorChanged; it is called by
  // hand at the end instead.
  ancestors_->blockSignals(true);
  ancestors_->clear();
  int selected = -1, i = 0;
  for (ZoSimpleVek *a = from ? from->get_parent() : nullptr; a; a = a->get_parent(), ++i) {
    ancestors_->addItem(pf::toQString(a->get_own_name()));
    if (a == connect_->GetConnectToVek()) selected = i;
  }
  // Without a current partner among the ancestors, the direct parent in row 0 is preselected.
  if (selected < 0 && ancestors_->count() > 0) selected = 0;
  ancestors_->SetCurSel(selected);
  ancestors_->blockSignals(false);
  SetListWidth(ancestors_);
  ancestors_->ScrollCurrentToTop();
  AncestorChanged();
}

// Walks up from the source's parent: index 0 is the parent, index 2 its grandparent. Gives null
// for a negative index or one beyond the top.
ZoSimpleVek *ZoDlgConnect::Ancestor(int index) const {
  if (index < 0) return nullptr;
  ZoSimpleVek *a = connect_->GetConnectFromVek() ? connect_->GetConnectFromVek()->get_parent() : nullptr;
  for (int i = 0; a && i < index; ++i) a = a->get_parent();
  return a;
}

void ZoDlgConnect::AncestorChanged() {
  const int row = ancestors_->currentRow();
  // Keeps the slot list and its selection when the row is unchanged. ancestorIndex_ starts at -1,
  // so the first real row does fill the slots.
  if (row == ancestorIndex_) {
    UpdateStates();
    return;
  }
  ancestorIndex_ = row;
  FillSlots();
  UpdateStates();
}

// Keeps listed_ in step with the rows of slots_, so that Connect can turn a row back into its
// slot. Signals are blocked here, so the caller must run UpdateStates afterwards.
void ZoDlgConnect::FillSlots() {
  slots_->blockSignals(true);
  slots_->clear();
  listed_.clear();
  slotIndex_ = -1;
  ZoSimpleVek *from = connect_->GetConnectFromVek();
  ZoSlot *output = connect_->GetConnectFromSlot();
  ZoSimpleVek *ancestor = Ancestor(ancestorIndex_);
  ZoSimpleModel *model = ancestor ? ancestor->get_model() : nullptr;
  if (from && output && model) {
    const unsigned n = model->get_slotsize();
    for (unsigned k = 0; k < n; ++k) {
      ZoSlot *slot = model->get_slot_at(k);
      if (!slot) continue;
      const int type = slot->get_type();
      // A command slot fits whatever the output's type is; any other slot needs the same type, and
      // two object slots must also pass type_check on their values.
      bool fits = type == ZO_COMMAND || type == output->get_type();
      if (fits && type == ZO_OBJECT) fits = ZoToolHelp::type_check(slot->get_value(), output->get_value()) != 0;
      if (!fits) continue;
      listed_.push_back(slot);
      slots_->addItem(slotText(slot));
      // This is the row among the fitting slots, not k: if slots 0 and 1 do not fit and slot 2
      // does, slot 2 gets row 0.
      if (slot == connect_->GetConnectToSlot()) slotIndex_ = static_cast<int>(listed_.size()) - 1;
    }
  }
  slots_->SetCurSel(slotIndex_);
  slots_->blockSignals(false);
  slots_->ScrollCurrentToTop();
}

void ZoDlgConnect::UpdateStates() {
  ZoSimpleVek *target = Ancestor(ancestors_->currentRow());
  // It is the chosen ancestor's protection that counts here, not the source's, so another ancestor
  // may open the slots again.
  if (!target || target->isProtected(128)) {
    connectButton_->setEnabled(false);
    slots_->setEnabled(false);
    slotLabel_->setEnabled(false);
    return;
  }
  slots_->setEnabled(true);
  slotLabel_->setEnabled(true);
  connectButton_->setEnabled(slots_->currentRow() >= 0);
}

void ZoDlgConnect::Connect() {
  ZoSimpleVek *from = connect_->GetConnectFromVek();
  ZoSimpleVek *ancestor = Ancestor(ancestors_->currentRow());
  const int row = slots_->currentRow();
  // A double-click arrives here without going through the button, so the selection and the
  // button's state are checked again.
  if (!from || !ancestor || row < 0 || row >= static_cast<int>(listed_.size())) return;
  if (!connectButton_->isEnabled()) return;
  ZoSlot *slot = listed_[static_cast<std::size_t>(row)];
  // Confirming the existing connection skips this test; it is needed just for a new pair.
  if (ancestor != connect_->GetConnectToVek() || slot != connect_->GetConnectToSlot()) {
    if (from->check_connect_loop(ancestor, slot->get_name(), 0)) {
      MessageBox(this, kSameConnection);
      return;
    }
  }
  // An icon stands for another vek, which must not end up in a loop either. This test runs even
  // when the pair is unchanged.
  if (ZoToolHelp::isIcon(from, 0)) {
    ZoSimpleVek *stood = static_cast<ZoIconVek *>(from)->get_vek();
    if (stood && stood->check_connect_loop(ancestor, slot->get_name(), 0)) {
      MessageBox(this, kSameConnection);
      return;
    }
  }
  // Written after all checks have passed, so a refused choice leaves the earlier partner in place
  // and the dialog open.
  connect_->SetConnectToVek(ancestor);
  connect_->SetConnectToSlot(slot);
  connect_->SetIsNotConnect(0);
  done(1);
}

void ZoDlgConnect::ControlFlow() {
  ZoSimpleVek *from = connect_->GetConnectFromVek();
  if (!from) return;
  // The propagation dialog edits this copy, which is stored just when that dialog returns true.
  char flags = connect_->GetPropagationFlag();
  std::string text1, text2;
  const bool paste = from->get_real_view() != nullptr;
  LoadString(paste ? kMySelf : kLineFrom, &text1);
  LoadString(paste ? kMyParent : kLineTo, &text2);
  // The cast keeps a flag byte with its top bit set positive: 0x80 is passed as 128, not as -128
  // where char is signed.
  if (ZoOpenPropagationDialog(paste ? 2 : 1, &flags, static_cast<unsigned char>(connect_->GetProtectPropagation()),
                              text1.data(), text2.data(), nullptr))
    connect_->SetPropagationFlag(flags);
}
