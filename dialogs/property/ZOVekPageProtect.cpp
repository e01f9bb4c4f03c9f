/*
 * Shows the protection word of the first vek in a list as eleven check boxes and writes the boxes
 * back to all veks of the list. The table kBits links a bit, its box and its place in checks_, and
 * loading, data exchange and applying all walk it by the same index. Each vek has its own word of
 * locked bits, so ApplyPage builds a separate result per vek.
 */
#include "dialogs/property/ZOVekPageProtect.h"

#include "desktop/DialogHelpers.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"

#include <QCheckBox>
#include <QGridLayout>

namespace {

// Ties one protection bit to the id of its check box; the entry's index in kBits is also its index
// in checks_.
struct Bit {
  std::uint32_t bit;
  int control;
};
// The fields' order.
const Bit kBits[11] = {{1, 36032},   {32, 36036}, {128, 36028}, {512, 36034}, {16, 36030},  {4, 36029},
                       {8, 36037},   {2, 36035},  {256, 36031}, {64, 36038},  {1024, 36033}};
constexpr std::uint32_t kMovingOutside = 1024;
// The template's three columns.
const int kColumns[3][4] = {{36034, 36032, 36035, 36029}, {36037, 36036, 36030, 36028}, {36038, 36031, 36033, 0}};

const DWORD kHelp[] = {36028, 36028, 36029, 36029, 36030, 36030, 36031, 36031, 36032, 36032, 36033, 36033,
                       36034, 36034, 36035, 36035, 36036, 36036, 36037, 36037, 36038, 36038, 0,     0};

}  // namespace

ZOVekPageProtect::ZOVekPageProtect(QWidget *parent) : ZOVekPropertyPage(3629, parent) {
  auto *grid = new QGridLayout(this);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r) {
      const int id = kColumns[c][r];
      // The twelfth cell of the grid holds 0 and stays empty.
      if (!id) continue;
      auto *box = new QCheckBox(FormsText("dlg3629." + std::to_string(id)), this);
      SetControlId(box, id);
      grid->addWidget(box, r, c);
      connect(box, &QCheckBox::clicked, this, [this] { Changed(); });
    }
  grid->setRowStretch(4, 1);
}

const DWORD *ZOVekPageProtect::GetHelpIDs() { return kHelp; }

bool ZOVekPageProtect::OnInitDialog() {
  LoadPage(veks_);
  return true;
}

void ZOVekPageProtect::DoDataExchange(ZODataExchange *dx) {
  for (int i = 0; i < 11; ++i) DDX_Check(dx, kBits[i].control, checks_[i]);
}

void ZOVekPageProtect::LoadPage(ZoVekList *veks) {
  modified_ = 0;
  if (!veks) return;
  veks_ = veks;
  if (!HasWindow()) return;
  ZoVekNode *first = ZoVekListWalk::first(veks);
  if (first) {
    const std::uint32_t protection = first->vek->get_protection();
    const std::uint32_t locked = first->vek->protect_protection();
    for (int i = 0; i < 11; ++i) {
      checks_[i] = (protection & kBits[i].bit) ? 1 : 0;
      // A locked bit still shows its state, but its box is disabled.
      if (QWidget *box = GetDlgItem(this, kBits[i].control)) box->setEnabled(!(locked & kBits[i].bit));
    }
  }
  UpdateData(false);
}

void ZOVekPageProtect::ApplyPage() {
  UpdateData(true);
  busy_ = 1;
  refused_ = 0;
  for (ZoVekNode *n = ZoVekListWalk::first(veks_); n; n = n->next) {
    ZoSimpleVek *vek = n->vek;
    const std::uint32_t own = vek->get_protection();
    const std::uint32_t locked = vek->protect_protection();
    // The word is rebuilt from zero: locked bits come from the vek, free ones from the boxes. With
    // own 5, locked 4 and just the box of bit 32 ticked, bit 4 is kept, bit 1 is dropped and 32 is
    // added, giving 36.
    std::uint32_t word = 0;
    for (int i = 0; i < 11; ++i) {
      const std::uint32_t bit = kBits[i].bit;
      if (locked & bit)
        word |= own & bit;
      else if (bit == kMovingOutside && !IsParentWrap(vek))
        refused_ = 1;
      else if (checks_[i])
        word |= bit;
    }
    newProtection_ = LONG(word);
    vek->set_protection(newProtection_);
  }
  // Index 10 is the entry of bit 1024. The message waits until the loop is over, so it appears
  // once however many veks refused the bit, and not at all if its box was clear.
  if (refused_ && checks_[10]) DialogMessageBox(IDS_MOVING_OUTSIDE, MB_ICONINFORMATION);
  refused_ = 0;
  modified_ = 0;
  busy_ = 0;
}
