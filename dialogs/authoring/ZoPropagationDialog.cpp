/*
 * Lets the user switch groups of bits in a propagation flag byte with arrow buttons. The base
 * class turns the byte into one on/off state per arrow, flips state and bitmap on a click, and
 * builds the new byte when OK is pressed; the three subclasses supply the arrows with their bits
 * and arrange labels and buttons. ZoOpenPropagationDialog picks the subclass by kind, runs it
 * modally and writes the byte back only after OK. The base constructor creates the buttons first,
 * so that the subclass constructors can fetch them for their layouts.
 */
#include "dialogs/authoring/ZoPropagationDialog.h"

#include "platform/qt/qtstring.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zoasker;

namespace {

// The templates' sizes in dialog units, at 1.5 by 1.625 pixels a unit.
QSize dialogSize(int w, int h) { return QSize(w * 3 / 2, h * 13 / 8); }

}  // namespace

// Sets no layout, since only the subclass knows where the arrows go. result_ starts as the given
// flags, so GetResult answers them unchanged until OK.
ZoDlgPropagation::ZoDlgPropagation(QWidget *owner, const char *templateKey, char flags, int protectedBits,
                                   unsigned char keep, std::vector<Arrow> arrows, int okId, int cancelId)
    : ZoAskerDialog(owner, templateKey),
      flags_(flags),
      protected_(static_cast<unsigned char>(protectedBits & 0xff)),
      keep_(keep),
      arrows_(std::move(arrows)),
      result_(flags) {
  ok_ = new ZODLGButton(Text("dlg.ok"), this);
  SetControlId(ok_, okId);
  ok_->setDefault(true);
  cancel_ = new ZODLGButton(Text("dlg.cancel"), this);
  SetControlId(cancel_, cancelId);
  connect(ok_, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(2); });
  const auto given = static_cast<unsigned char>(flags_);
  for (const Arrow &a : arrows_) {
    // A group is on only when all its bits are set: 0x08 alone shows the 0x18 arrow as off.
    on_.push_back((given & a.bits) == a.bits);
    auto *button = new ZOImageButton(this);
    SetControlId(button, a.id);
    button->setFixedSize(button->sizeHint());
    // A group whose bits are all protected keeps its state.
    button->setEnabled((protected_ & a.bits) != a.bits);
    buttons_.push_back(button);
    // The lambda holds the index that arrows_, on_ and buttons_ share; the three vectors keep
    // their length once the constructor is done.
    const std::size_t i = buttons_.size() - 1;
    connect(button, &QAbstractButton::clicked, this, [this, i] { Toggle(i); });
    Show(i);
  }
}

// Goes by the position in arrows_, which is also the button's; null for an id that was not in the
// list given to the constructor.
ZOImageButton *ZoDlgPropagation::ArrowButton(int id) {
  for (std::size_t i = 0; i < arrows_.size(); ++i)
    if (arrows_[i].id == id) return buttons_[i];
  return nullptr;
}

ZODLGStatic *ZoDlgPropagation::AddLabel(int id, const char *text) {
  auto *label = new ZODLGStatic(pf::toQString(text), this);
  SetControlId(label, id);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Installs the dialog's own layout, so a subclass calls it once and sets no other.
void ZoDlgPropagation::SideBySide(QLayout *arrows) {
  auto *buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  auto *all = new QHBoxLayout(this);
  all->addLayout(arrows, 1);
  all->addLayout(buttons);
}

void ZoDlgPropagation::Toggle(std::size_t i) {
  on_[i] = !on_[i];
  Show(i);
}

void ZoDlgPropagation::Show(std::size_t i) { buttons_[i]->LoadBitmaps(on_[i] ? arrows_[i].on : arrows_[i].off); }

// Rebuilds the byte from the kept bits and the groups that are on. With keep 0xe6, flags 0x1b and
// only the 0x18 arrow on, 0x1b & 0xe6 gives 0x02, and 0x02 | 0x18 gives 0x1a: bit 0x01 is cleared.
void ZoDlgPropagation::Accept() {
  auto r = static_cast<unsigned char>(static_cast<unsigned char>(flags_) & keep_);
  for (std::size_t i = 0; i < arrows_.size(); ++i)
    if (on_[i]) r |= arrows_[i].bits;
  result_ = static_cast<char>(r);
  done(1);
}

// keep 0xe6 is the complement of the two groups, 0x18 | 0x01 = 0x19. A group changed here needs
// keep changed with it, or its bits could no longer be switched off.
ZoDlgPropagationConn::ZoDlgPropagationConn(QWidget *owner, char flags, int protectedBits, const char *text1,
                                           const char *text2)
    : ZoDlgPropagation(owner, "dlg193", flags, protectedBits, 0xe6,
                       {{1053, "UP_ON", "UP_OFF", 0x18}, {1054, "DOWN_ON", "DOWN_OFF", 0x01}}, 1031, 1032) {
  SetNoHelp({1125, 1126});
  auto *arrows = new QHBoxLayout;
  arrows->addStretch();
  arrows->addWidget(ArrowButton(1053));
  arrows->addWidget(ArrowButton(1054));
  arrows->addStretch();
  auto *left = new QVBoxLayout;
  left->addWidget(AddLabel(1126, text1));
  left->addLayout(arrows);
  left->addWidget(AddLabel(1125, text2));
  SideBySide(left);
  resize(dialogSize(131, 79));
}

// The same two groups and the same keep as in the paste dialog, but here the first arrow holds
// 0x01 and the second 0x18.
ZoDlgPropagationLine::ZoDlgPropagationLine(QWidget *owner, char flags, int protectedBits, const char *text1,
                                           const char *text2)
    : ZoDlgPropagation(owner, "dlg227", flags, protectedBits, 0xe6,
                       {{1128, "LEFT_ON", "LEFT_OFF", 0x01}, {1129, "RIGHT_ON", "RIGHT_OFF", 0x18}}, 1033, 1034) {
  SetNoHelp({1127, 1130});
  auto *arrows = new QVBoxLayout;
  arrows->addWidget(ArrowButton(1128));
  arrows->addWidget(ArrowButton(1129));
  auto *row = new QHBoxLayout;
  row->addWidget(AddLabel(1130, text2), 1);
  row->addLayout(arrows);
  row->addWidget(AddLabel(1127, text1), 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton());
  buttons->addWidget(CancelButton());
  auto *all = new QVBoxLayout(this);
  all->addLayout(row, 1);
  all->addLayout(buttons);
  resize(dialogSize(131, 67));
}

// The groups 0x24, 0x02, 0x18 and 0x01 together make 0x3f, and keep 0xc0 is the rest. Both rows of
// arrows use the same bitmaps, so only the ids tell them apart.
ZoDlgPropagationInfo::ZoDlgPropagationInfo(QWidget *owner, char flags, int protectedBits, const char *text1,
                                           const char *text2, const char *text3)
    : ZoDlgPropagation(owner, "dlg194", flags, protectedBits, 0xc0,
                       {{1060, "UP_ON", "UP_OFF", 0x24},
                        {1061, "DOWN_ON", "DOWN_OFF", 0x02},
                        {1062, "UP_ON", "UP_OFF", 0x18},
                        {1063, "DOWN_ON", "DOWN_OFF", 0x01}},
                       1037, 1038) {
  SetNoHelp({1122, 1123, 1124});
  auto pair = [this](int up, int down) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ArrowButton(up));
    row->addWidget(ArrowButton(down));
    row->addStretch();
    return row;
  };
  auto *left = new QVBoxLayout;
  left->addWidget(AddLabel(1122, text1));
  left->addLayout(pair(1060, 1061));
  left->addWidget(AddLabel(1123, text2));
  left->addLayout(pair(1062, 1063));
  left->addWidget(AddLabel(1124, text3));
  SideBySide(left);
  resize(dialogSize(131, 127));
}

extern "C" int ZoOpenPropagationDialog(int kind, char *flags, int protectedBits, char *text1, char *text2,
                                       char *text3) {
  if (kind < 0 || kind > 2) return 0;
  // A null flags pointer counts as 0; the dialog still runs, and its choice is dropped.
  const char given = flags ? *flags : 0;
  QWidget *owner = QApplication::activeWindow();
  ZoDlgPropagation *dialog;
  if (kind == 0)
    dialog = new ZoDlgPropagationInfo(owner, given, protectedBits, text1, text2, text3);
  else if (kind == 1)
    dialog = new ZoDlgPropagationLine(owner, given, protectedBits, text1, text2);
  else
    dialog = new ZoDlgPropagationConn(owner, given, protectedBits, text1, text2);
  const int result = RunModal(dialog, true);
  // Read before the dialog is deleted. With a result other than 1 the caller's byte stays as it
  // was.
  if (result == 1 && flags) *flags = dialog->GetResult();
  delete dialog;
  if (QWidget *active = QApplication::activeWindow()) active->repaint();
  return result;
}
