/*
 * Builds the two connection dialogs in code and moves their settings between the caller and the
 * controls. The auto-connect dialog copies the caller's record into its fields, exchanges them
 * with the controls through DoDataExchange and writes them back when the window closes. The
 * propagation dialog splits a flag byte into four on/off buttons when it opens, flips them on
 * clicks and puts the byte together again on request. Its button tables and state arrays share one
 * index, so they must keep the same order.
 */
#include "dialogs/ZOConnectDialogs.h"

#include "dialogs/ZOValueEditors.h"
#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/qt/qtstring.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

enum : int {
  IDC_PROTECT = 36027,
  IDC_LABEL_NAME = 36066,
  IDC_VEK_NAME = 36067,
  IDC_SLOT_NAME = 36068,
  IDC_UPPER_LEFT = 36024,
  IDC_UPPER_RIGHT = 36022,
  IDC_LOWER_LEFT = 36023,
  IDC_LOWER_RIGHT = 36025,
  IDC_PARENT_TEXT = 36130,
  IDC_SELF_TEXT = 36131,
  IDC_CHILDREN_TEXT = 36132,
};

const DWORD kAutoHelp[] = {IDC_VEK_NAME,  IDC_VEK_NAME,  IDC_LABEL_NAME, IDC_LABEL_NAME, IDC_SLOT_NAME,
                           IDC_SLOT_NAME, IDC_PROTECT,   IDC_PROTECT,    0,              0};

const int kButtonIds[4] = {IDC_UPPER_LEFT, IDC_UPPER_RIGHT, IDC_LOWER_LEFT, IDC_LOWER_RIGHT};
// Buttons 0 and 2 each stand for a pair of bits, which are tested and set together. The masks do
// not overlap; together they cover 0x3F.
const BYTE kButtonBits[4] = {0x04 | 0x20, 0x02, 0x08 | 0x10, 0x01};
const bool kButtonUp[4] = {true, false, true, false};

// The "off" face: an empty button with a grey bar where the arrow would be.
QImage offBitmap(bool focused, bool locked) {
  QImage image(24, 32, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  p.fillRect(10, 4, 4, 24, locked ? QColor(160, 160, 160) : QColor(255, 255, 255));
  p.setPen(locked ? QColor(160, 160, 160) : QColor(128, 128, 128));
  // Qt's one-pixel outline reaches one pixel beyond the given width and height, so 3 by 23 frames
  // the 4 by 24 bar exactly.
  p.drawRect(10, 4, 3, 23);
  if (focused) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(1, 1, 21, 29);
  }
  return image;
}

// The library's pictures: "UP_ON", "DW_ON" and "V_OFF", with "_T" focused
// and "_M" locked.
QImage bitmap(const std::string &name) {
  // The length test keeps size() - 2 from wrapping below zero. The suffixes differ from
  // ArrowBitmap's: "DW_ON_T" becomes "DOWN_ON_F", while "_M" stays as it is. An unknown base gives
  // a null image.
  const bool focused = name.size() > 2 && name.compare(name.size() - 2, 2, "_T") == 0;
  const bool locked = name.size() > 2 && name.compare(name.size() - 2, 2, "_M") == 0;
  const std::string base = focused || locked ? name.substr(0, name.size() - 2) : name;
  const std::string suffix = focused ? "_F" : locked ? "_M" : "";
  if (base == "UP_ON") return zoasker::ArrowBitmap("UP_ON" + suffix);
  if (base == "DW_ON") return zoasker::ArrowBitmap("DOWN_ON" + suffix);
  if (base == "V_OFF") return offBitmap(focused, locked);
  return {};
}

}  // namespace

// Auto connect.

ZOAutoConnectDialog::ZOAutoConnectDialog(ZOAutoConnectInfo *settings, QWidget *parent)
    : ZODialog(3613, parent),
      protect_(settings ? settings->protect : 0),
      vekName_(settings ? settings->vekName : std::string()),
      labelName_(settings ? settings->labelName : std::string()),
      slotName_(settings ? settings->slotName : std::string()),
      settings_(settings) {
  auto *content = new QWidget(this);
  auto *grid = new QGridLayout(content);
  int row = 0;
  // Each id serves both as the control's id for the data exchange and as the key of its label
  // text, such as "dlg3613.36067".
  for (int id : {IDC_VEK_NAME, IDC_LABEL_NAME, IDC_SLOT_NAME}) {
    auto *edit = new QLineEdit(content);
    SetControlId(edit, id);
    auto *text = new QLabel(FormsText("dlg3613." + std::to_string(id)), content);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  auto *protect = new QCheckBox(FormsText("dlg3613.36027"), content);
  SetControlId(protect, IDC_PROTECT);
  grid->addWidget(protect, row, 0, 1, 2);
  // UpdateData must come first, since ReadOnlyByProtect reads protect_ and not the check box. It
  // also takes the three names as typed so far.
  connect(protect, &QCheckBox::clicked, this, [this] {
    UpdateData(true);
    ReadOnlyByProtect();
  });
  AddEditorButtons(this, content);
}

const DWORD *ZOAutoConnectDialog::GetHelpIDs() { return kAutoHelp; }

void ZOAutoConnectDialog::DoDataExchange(ZODataExchange *dx) {
  DDX_Check(dx, IDC_PROTECT, protect_);
  DDX_Text(dx, IDC_VEK_NAME, vekName_);
  DDX_Text(dx, IDC_LABEL_NAME, labelName_);
  DDX_Text(dx, IDC_SLOT_NAME, slotName_);
}

void ZOAutoConnectDialog::ReadOnlyByProtect() {
  for (int id : {IDC_VEK_NAME, IDC_LABEL_NAME, IDC_SLOT_NAME})
    if (auto *edit = qobject_cast<QLineEdit *>(GetDlgItem(this, id))) edit->setReadOnly(protect_ == 1);
}

bool ZOAutoConnectDialog::OnInitDialog() {
  ZODialog::OnInitDialog();
  ReadOnlyByProtect();
  return true;
}

void ZOAutoConnectDialog::OnDestroy() {
  ZODialog::OnDestroy();
  // The fields hold what the last UpdateData(true) took, either from OK or from an earlier click
  // on the protect box. Closing hides the window before exec() returns, so the caller finds the
  // record filled after DoModal.
  if (!settings_) return;
  settings_->protect = protect_;
  settings_->vekName = vekName_;
  settings_->labelName = labelName_;
  settings_->slotName = slotName_;
}

// Control Update Propagation.

ZOPropagationInfo::ZOPropagationInfo(BYTE flags, BYTE locked, const std::string &childrenLabel,
                                     const std::string &selfLabel, const std::string &parentLabel, QWidget *parent)
    : ZODialog(3633, parent),
      children_(childrenLabel),
      self_(selfLabel),
      parent_(parentLabel),
      flags_(flags),
      locked_(locked) {
  auto *content = new QWidget(this);
  auto *grid = new QGridLayout(content);
  // The labels need ids because DoDataExchange replaces their form texts with the labels given to
  // the constructor.
  auto text = [content](int id) {
    auto *l = new QLabel(FormsText("dlg3633." + std::to_string(id)), content);
    SetControlId(l, id);
    l->setAlignment(Qt::AlignCenter);
    return l;
  };
  grid->addWidget(text(IDC_CHILDREN_TEXT), 0, 0, 1, 2);
  grid->addWidget(text(IDC_SELF_TEXT), 2, 0, 1, 2);
  grid->addWidget(text(IDC_PARENT_TEXT), 4, 0, 1, 2);
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new ZOImageButton(content);
    ::SetControlId(buttons_[i], kButtonIds[i]);
    buttons_[i]->setFixedSize(30, 40);
    // The texts take rows 0, 2 and 4 and the buttons the rows between: button 3 goes to row 3,
    // column 1.
    grid->addWidget(buttons_[i], i < 2 ? 1 : 3, i % 2, Qt::AlignCenter);
    // A click changes on_ alone; flags_ keeps the opening value, from which a new showing starts
    // again.
    connect(buttons_[i], &QAbstractButton::clicked, this, [this, i] {
      on_[i] = !on_[i];
      LoadButton(i);
    });
  }
  AddEditorButtons(this, content);
}

const DWORD *ZOPropagationInfo::GetHelpIDs() { return ZOImageButton::GetHelpIDs(); }

void ZOPropagationInfo::DoDataExchange(ZODataExchange *dx) {
  DDX_Text(dx, IDC_CHILDREN_TEXT, children_);
  DDX_Text(dx, IDC_SELF_TEXT, self_);
  DDX_Text(dx, IDC_PARENT_TEXT, parent_);
}

void ZOPropagationInfo::LoadButton(int i) {
  const std::string arrow = kButtonUp[i] ? "UP_ON" : "DW_ON";
  // A locked button is disabled, so it gets a single picture and no focused one.
  if (on_[i] && !lockedButton_[i])
    buttons_[i]->LoadBitmaps(bitmap(arrow), {}, bitmap(arrow + "_T"));
  else if (on_[i])
    buttons_[i]->LoadBitmaps(bitmap(arrow + "_M"));
  else if (!lockedButton_[i])
    buttons_[i]->LoadBitmaps(bitmap("V_OFF"), {}, bitmap("V_OFF_T"));
  else
    buttons_[i]->LoadBitmaps(bitmap("V_OFF_M"));
}

bool ZOPropagationInfo::OnInitDialog() {
  ZODialog::OnInitDialog();
  for (int i = 0; i < 4; ++i) {
    // A button is on when its whole mask is set. With flags 0x26, button 0 (0x24) and button 1
    // (0x02) are on; with 0x04 alone button 0 is off.
    on_[i] = (flags_ & kButtonBits[i]) == kButtonBits[i];
    lockedButton_[i] = (locked_ & kButtonBits[i]) == kButtonBits[i];
    LoadButton(i);
    // Disabling stops the clicks, so a locked button keeps its opening state.
    buttons_[i]->setEnabled(!lockedButton_[i]);
  }
  return true;
}

// Buttons 0 and 1 on give 0x24 | 0x02 = 0x26. Cancel does not undo the clicks, so the caller has
// to look at DoModal's result before using the flags.
BYTE ZOPropagationInfo::GetPropagationFlag() const {
  BYTE flags = 0;
  for (int i = 0; i < 4; ++i)
    if (on_[i]) flags |= kButtonBits[i];
  return flags;
}
