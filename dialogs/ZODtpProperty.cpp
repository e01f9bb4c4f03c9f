/*
 * Edits the desk top's settings on a private copy. The constructor builds one labelled combo box
 * per row of kLists, then the colour row and the title edit. InitDtpValue copies the desk top into
 * the fields, DoDataExchange moves them to and from the controls, and SetDtpValue writes them
 * back. The colour stays outside the exchange: OnDesktopColor changes its field directly and the
 * sample repaints from it.
 */
#include "dialogs/ZODtpProperty.h"

#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "dialogs/ZOCommonDialogs.h"
#include "dialogs/ZOValueEditors.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <cstring>

namespace {

enum : int {
  IDC_COLOR = 36011,
  IDC_INPUT_MODE = 36047,
  IDC_PASTE_MODE = 36048,
  IDC_RAISE = 36049,
  IDC_SCROLL = 36050,
  IDC_UNCONNECT = 36051,
  IDC_TITLE = 36080,
  IDC_SAMPLE = 36116,
  IDC_COLOR_LABEL = 36117,
};
enum : UINT { IDS_TITLE_TOO_LONG = 36267 };
// The colour dialog opens on the colour it is given.
constexpr DWORD CC_RGBINIT = 0x1;

// IDC_COLOR_LABEL has no pair, so help asked on that label is looked up on its parents.
const DWORD kHelp[] = {IDC_PASTE_MODE, 36048, IDC_INPUT_MODE, 36047, IDC_SCROLL, 36050, IDC_UNCONNECT, 36051,
                       IDC_RAISE,      36049, IDC_SAMPLE,     36116, IDC_COLOR,  36011, IDC_TITLE,     36080,
                       0,              0};

// The lists in the order of the desk top's values.
struct ListSpec {
  int id;
  // Zeros fill the unused places, and OnInitDialog skips them.
  UINT items[4];
};
// An item's position is the stored value, because the combo's index is exchanged unchanged. A
// raise_ of 1 selects the second item, 36282 (IDS_YES), so reordering a row changes what the
// stored values mean.
const ListSpec kLists[] = {{IDC_PASTE_MODE, {36204, 36206, 36205, 36203}},
                           {IDC_INPUT_MODE, {36201, 36202}},
                           {IDC_SCROLL, {36208, 36207, 36281}},
                           {IDC_UNCONNECT, {36281, 36282}},
                           {IDC_RAISE, {36281, 36282}}};

QColor colourOf(pf::COLORREF c) { return QColor(int(pf::red(c)), int(pf::green(c)), int(pf::blue(c))); }

// The sample's face: a sunken frame around a field of the colour, painted
// on every paint of the control.
class ColourSample : public QFrame {
 public:
  ColourSample(const pf::COLORREF *colour, QWidget *parent) : QFrame(parent), colour_(colour) {
    setMinimumSize(60, 24);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const QRect r = rect();
    // QRect::right() is the last pixel inside, hence the added one: a sample 60 pixels wide gives
    // l = 0 and rt = 60.
    const int l = r.left(), t = r.top(), rt = r.right() + 1, b = r.bottom() + 1;
    // Each rectangle from its top left to its bottom right, exclusive.
    auto fill = [&](QColor c, int x0, int y0, int x1, int y1) {
      if (x1 > x0 && y1 > y0) p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), c);
    };
    // Each fill leaves a one-pixel line of the one before: white and light grey at the right and
    // bottom, dark grey and black at the left and top. At 60 by 24 the colour keeps 50 by 14
    // pixels.
    fill(Qt::white, l + 3, t + 3, rt - 3, b - 3);
    fill(QColor(128, 128, 128), l + 3, t + 3, rt - 4, b - 4);
    fill(QColor(192, 192, 192), l + 4, t + 4, rt - 4, b - 4);
    fill(Qt::black, l + 4, t + 4, rt - 5, b - 5);
    fill(colourOf(*colour_), l + 5, t + 5, rt - 5, b - 5);
  }

 private:
  // Points at the dialog's colour_ instead of copying it, so a changed colour needs only a
  // repaint.
  const pf::COLORREF *colour_;
};

}  // namespace

ZODtpProperty::ZODtpProperty(QWidget *parent) : ZODialog(3620, parent) {
  setWindowTitle(FormsText("dlg3620"));
  auto *content = new QWidget(this);
  auto *grid = new QGridLayout(content);
  int row = 0;
  for (const ListSpec &l : kLists) {
    auto *combo = new QComboBox(content);
    SetControlId(combo, l.id);
    auto *label = new QLabel(FormsText("dlg3620." + std::to_string(l.id)), content);
    label->setBuddy(combo);
    grid->addWidget(label, row, 0);
    grid->addWidget(combo, row, 1, 1, 2);
    ++row;
  }
  auto *colourLabel = new QLabel(FormsText("dlg3620.36117"), content);
  SetControlId(colourLabel, IDC_COLOR_LABEL);
  sample_ = new ColourSample(&colour_, content);
  SetControlId(sample_, IDC_SAMPLE);
  auto *colourButton = new QPushButton(FormsText("dlg3620.36011"), content);
  SetControlId(colourButton, IDC_COLOR);
  connect(colourButton, &QPushButton::clicked, this, [this] { OnDesktopColor(); });
  grid->addWidget(colourLabel, row, 0);
  grid->addWidget(sample_, row, 1);
  grid->addWidget(colourButton, row, 2);
  ++row;
  auto *title = new QLineEdit(content);
  SetControlId(title, IDC_TITLE);
  auto *titleLabel = new QLabel(FormsText("dlg3620.36080"), content);
  titleLabel->setBuddy(title);
  grid->addWidget(titleLabel, row, 0);
  grid->addWidget(title, row, 1, 1, 2);
  AddEditorButtons(this, content);
  // Gives PasteMode and Colour the desk top's values even before the dialog opens.
  InitDtpValue();
}

const DWORD *ZODtpProperty::GetHelpIDs() { return kHelp; }

void ZODtpProperty::InitDtpValue() {
  ZoDeskTop *desk = TheDeskTop();
  if (!desk) return;
  pasteMode_ = desk->PasteMode();
  inputMode_ = desk->InputMode();
  scrollMode_ = desk->ScrollMode();
  unconnectMsg_ = desk->UnconnectMsgMode();
  raise_ = desk->RaiseMode();
  title_ = desk->RuntimeTitle() ? desk->RuntimeTitle() : "";
  // White is used when the desk top has no background.
  unsigned short r = 255, g = 255, b = 255;
  if (NxColor *c = desk->GetBackground()) c->GetRGB(&r, &g, &b);
  colour_ = pf::rgb(r & 0xFF, g & 0xFF, b & 0xFF);
}

// The items must be in the lists before an index can select one. AddComboString appends, so a
// second run on the same dialog would double them.
bool ZODtpProperty::OnInitDialog() {
  for (const ListSpec &l : kLists)
    for (UINT item : l.items)
      if (item) AddComboString(this, l.id, item, nullptr);
  InitDtpValue();
  DrawSample();
  return ZODialog::OnInitDialog();
}

void ZODtpProperty::DoDataExchange(ZODataExchange *dx) {
  DDX_CBIndex(dx, IDC_PASTE_MODE, pasteMode_);
  DDX_CBIndex(dx, IDC_INPUT_MODE, inputMode_);
  DDX_CBIndex(dx, IDC_SCROLL, scrollMode_);
  DDX_CBIndex(dx, IDC_UNCONNECT, unconnectMsg_);
  DDX_CBIndex(dx, IDC_RAISE, raise_);
  DDX_Text(dx, IDC_TITLE, title_);
  std::string message;
  LoadDialogString(IDS_TITLE_TOO_LONG, message);
  // Must directly follow the title's exchange, since a failure returns the focus to the control
  // exchanged last. The limit counts bytes: 64 pass, 65 fail.
  DDV_MaxCharsMessage(dx, title_, 64, message);
}

void ZODtpProperty::DrawSample() {
  if (sample_) sample_->update();
}

void ZODtpProperty::OnDesktopColor() {
  ZOColorDialog dialog(colour_, CC_RGBINIT, nullptr);
  if (dialog.DoModal() != IDOK) return;
  colour_ = dialog.GetColor();
  DrawSample();
}

void ZODtpProperty::SetDtpValue() {
  CZOView *view = TheZOView();
  ZoDeskTop *desk = TheDeskTop();
  if (!view || !desk) return;
  desk->PasteMode() = pasteMode_;
  desk->InputMode() = inputMode_;
  desk->ScrollMode() = scrollMode_;
  // The index fits a char, as this list and the next have two items each.
  desk->UnconnectMsgMode() = char(unconnectMsg_);
  desk->RaiseMode() = char(raise_);
  SetRuntimeTitle(const_cast<char *>(title_.c_str()));
  NxColor colour(pf::red(colour_), pf::green(colour_), pf::blue(colour_));
  desk->SetBackground(&colour);
  NxSetFocusMode(inputMode_);
  view->SetScroll();
}
