/*
 * Edits border, colours, transparency and font for a list of veks, with a painted sample of the
 * result. LoadPage fills the members from the first vek and disables what is locked or absent. A
 * change made by the user updates the members, repaints the sample and ticks the matching target
 * box. ApplyPage writes to all veks just the properties whose target is ticked, testing the locks
 * of each vek again; transparency has its own changed flag instead.
 */
#include "dialogs/property/ZOVekPageView.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekView.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxObject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include <algorithm>

namespace {

enum : int {
  IDC_BACKGROUND = 36019,
  IDC_FONT = 36020,
  IDC_FOREGROUND = 36021,
  IDC_BACK_TARGET = 36039,
  IDC_LINE_TARGET = 36040,
  IDC_FONT_TARGET = 36041,
  IDC_FORE_TARGET = 36042,
  IDC_TRANSPARENT = 36043,
  IDC_STYLE = 36053,
  IDC_WIDTH = 36054,
  IDC_SAMPLE = 36127,
  IDC_SAMPLE_GROUP = 36128,
  IDC_TARGET_GROUP = 36129,
};

constexpr std::int32_t kBorderLocked = 0x400000 | 0x800000, kForegroundLocked = 0x1000000,
                       kBackgroundLocked = 0x2000000, kFontLocked = 0x4000000;
// Tested against protect_protection(), whereas the locks above go through isProtected2.
constexpr std::uint32_t kTransparencyLocked = 0x800;

const DWORD kHelp[] = {IDC_SAMPLE_GROUP, IDC_SAMPLE_GROUP, IDC_SAMPLE,      IDC_SAMPLE,      IDC_STYLE,
                       IDC_STYLE,        IDC_WIDTH,        IDC_WIDTH,       IDC_FOREGROUND,  IDC_FOREGROUND,
                       IDC_BACKGROUND,   IDC_BACKGROUND,   IDC_TRANSPARENT, IDC_TRANSPARENT, IDC_FONT,
                       IDC_FONT,         IDC_TARGET_GROUP, IDC_TARGET_GROUP, IDC_LINE_TARGET, IDC_LINE_TARGET,
                       IDC_FORE_TARGET,  IDC_FORE_TARGET,  IDC_BACK_TARGET, IDC_BACK_TARGET, IDC_FONT_TARGET,
                       IDC_FONT_TARGET,  0,                0};

// Border type of the vek for each style index: Convex, Flat, Concave.
const NXBORDERTYPE kTypeOfStyle[3] = {NXBORDER_RAISED, NXBORDER_SOLID, NXBORDER_SUNKEN};

// The reverse of kTypeOfStyle. A border type that is neither raised nor sunken counts as Flat, so
// applying the line target turns it into a solid border.
int styleOfType(NXBORDERTYPE type) {
  switch (type) {
    case NXBORDER_RAISED: return 0;
    case NXBORDER_SUNKEN: return 2;
    default: return 1;
  }
}

QColor q(pf::COLORREF c) { return QColor(int(pf::red(c)), int(pf::green(c)), int(pf::blue(c))); }

pf::COLORREF refOf(NxColor *colour) {
  unsigned short r = 0, g = 0, b = 0;
  colour->GetRGB(&r, &g, &b);
  return pf::rgb(r, g, b);
}

QString text(const char *key) { return FormsText(std::string("dlg3631.") + key); }

// The sample frame paints through the page.
class Sample : public QWidget {
 public:
  explicit Sample(ZOVekPageView *page) : QWidget(page), page_(page) {
    setMinimumSize(140, 80);
    SetControlId(this, IDC_SAMPLE);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    page_->DrawSample(p, rect());
  }

 private:
  // Held separately because the page moves this widget into a group box, after which the parent is
  // no longer the page.
  ZOVekPageView *page_;
};

QWidget *owner() {
  HWND base = NxGWrap::GetBaseWindowHandle();
  QWidget *w = base ? pf::widgetOf(base) : nullptr;
  return w ? w->window() : QApplication::activeWindow();
}

}  // namespace

ZOVekPageView::ZOVekPageView(QWidget *parent) : ZOVekPropertyPage(3631, parent) {
  auto *grid = new QGridLayout(this);
  auto *sampleGroup = new QGroupBox(text("36128"), this);
  SetControlId(sampleGroup, IDC_SAMPLE_GROUP);
  auto *sampleBox = new QVBoxLayout(sampleGroup);
  sample_ = new Sample(this);
  sample_->setParent(sampleGroup);
  sampleBox->addWidget(sample_);
  grid->addWidget(sampleGroup, 0, 0, 4, 1);

  auto combo = [this](int id) {
    auto *c = new QComboBox(this);
    SetControlId(c, id);
    return c;
  };
  auto *style = combo(IDC_STYLE);
  auto *width = combo(IDC_WIDTH);
  auto *styleLabel = new QLabel(text("style"), this);
  auto *widthLabel = new QLabel(text("width"), this);
  styleLabel->setBuddy(style);
  widthLabel->setBuddy(width);
  auto *lines = new QGridLayout;
  lines->addWidget(styleLabel, 0, 0);
  lines->addWidget(style, 0, 1);
  lines->addWidget(widthLabel, 1, 0);
  lines->addWidget(width, 1, 1);
  grid->addLayout(lines, 0, 1);
  // activated fires for a choice by the user and not when UpdateData(false) sets the index, so
  // loading the page does not tick the line target.
  connect(style, &QComboBox::activated, this, [this] { OnStyleOrWidth(); });
  connect(width, &QComboBox::activated, this, [this] { OnStyleOrWidth(); });

  auto button = [this](int id) {
    auto *b = new QPushButton(text(std::to_string(id).c_str()), this);
    SetControlId(b, id);
    b->setAutoDefault(false);
    return b;
  };
  QPushButton *fore = button(IDC_FOREGROUND), *back = button(IDC_BACKGROUND), *font = button(IDC_FONT);
  auto *transparent = new QCheckBox(text("36043"), this);
  SetControlId(transparent, IDC_TRANSPARENT);
  auto *props = new QVBoxLayout;
  props->addWidget(fore);
  props->addWidget(back);
  props->addWidget(transparent);
  props->addWidget(font);
  grid->addLayout(props, 1, 1);
  connect(fore, &QPushButton::clicked, this, [this] { OnForeground(); });
  connect(back, &QPushButton::clicked, this, [this] { OnBackground(); });
  connect(font, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(transparent, &QCheckBox::clicked, this, [this] { OnTransparent(); });

  auto *targets = new QGroupBox(text("36129"), this);
  SetControlId(targets, IDC_TARGET_GROUP);
  auto *targetBox = new QGridLayout(targets);
  int at = 0;
  for (int id : {IDC_LINE_TARGET, IDC_FORE_TARGET, IDC_BACK_TARGET, IDC_FONT_TARGET}) {
    auto *box = new QCheckBox(text(std::to_string(id).c_str()), targets);
    SetControlId(box, id);
    // Fills two rows of two: line and foreground, then background and font.
    targetBox->addWidget(box, at / 2, at % 2);
    ++at;
    // Ticking a target by hand is a change of its own: it spreads the shown property to the whole
    // list without altering it.
    connect(box, &QCheckBox::clicked, this, [this] { Changed(); });
  }
  grid->addWidget(targets, 2, 1);
  grid->setRowStretch(3, 1);
}

const DWORD *ZOVekPageView::GetHelpIDs() { return kHelp; }

bool ZOVekPageView::OnInitDialog() {
  // The lists are filled before LoadPage, which selects by index. Style entries follow
  // kTypeOfStyle, and the six width entries stand for 0 to 5, so an index is used directly as the
  // width.
  for (UINT id : {36212u, 36213u, 36211u}) AddComboString(this, IDC_STYLE, id, nullptr);
  for (UINT id : {36281u, 36214u, 36215u, 36216u, 36217u, 36218u}) AddComboString(this, IDC_WIDTH, id, nullptr);
  LoadPage(veks_);
  return true;
}

void ZOVekPageView::DoDataExchange(ZODataExchange *dx) {
  DDX_CBIndex(dx, IDC_STYLE, style_);
  DDX_CBIndex(dx, IDC_WIDTH, width_);
  DDX_Check(dx, IDC_TRANSPARENT, transparent_);
  DDX_Check(dx, IDC_LINE_TARGET, lineTarget_);
  DDX_Check(dx, IDC_FORE_TARGET, foregroundTarget_);
  DDX_Check(dx, IDC_BACK_TARGET, backgroundTarget_);
  DDX_Check(dx, IDC_FONT_TARGET, fontTarget_);
}

void ZOVekPageView::Enable(int id, bool on) {
  if (QWidget *w = GetDlgItem(this, id)) w->setEnabled(on);
}

void ZOVekPageView::LoadPage(ZoVekList *veks) {
  modified_ = 0;
  if (!veks) return;
  veks_ = veks;
  if (!HasWindow()) return;
  // The first vek supplies all the values shown. An empty list leaves the members as they were.
  if (ZoVekNode *first = ZoVekListWalk::first(veks)) {
    ZoSimpleVek *vek = first->vek;
    const bool borderFree = !vek->isProtected2(kBorderLocked);
    for (int id : {IDC_STYLE, IDC_WIDTH, IDC_LINE_TARGET}) Enable(id, borderFree);
    const bool foreFree = !vek->isProtected2(kForegroundLocked);
    const bool backFree = !vek->isProtected2(kBackgroundLocked);
    const bool fontFree = !vek->isProtected2(kFontLocked);
    Enable(IDC_FOREGROUND, foreFree);
    Enable(IDC_FORE_TARGET, foreFree);
    for (int id : {IDC_BACKGROUND, IDC_TRANSPARENT, IDC_BACK_TARGET}) Enable(id, backFree);
    Enable(IDC_FONT, fontFree);
    Enable(IDC_FONT_TARGET, fontFree);

    unsigned w = 0;
    NXBORDERTYPE type = NXBORDER_SOLID;
    vek->get_border(&w, &type);
    // The list ends at 5, so a border of 8 shows as 5, and applying the line target then writes 5.
    width_ = int(std::min(w, 5u));
    style_ = styleOfType(type);

    NxDrawableObject *desk = NxGWrap::GetBaseWindow();
    NxColor *deskColour = desk ? desk->GetBackground() : nullptr;
    // Light grey stands in when there is no base window or it has no background colour.
    desktop_ = deskColour ? refOf(deskColour) : 0xC0C0C0;

    if (NxColor *fore = vek->get_foreground()) {
      if (foreFree) Enable(IDC_FOREGROUND, true);
      foreground_ = refOf(fore);
      foregroundPresent_ = TRUE;
    } else {
      Enable(IDC_FOREGROUND, false);
      Enable(IDC_FORE_TARGET, false);
      // Without a foreground there is nothing to edit: the controls go off whatever the lock says,
      // and the flag keeps ApplyPage from setting one.
      foreground_ = 0;
      foregroundPresent_ = FALSE;
    }
    NxColor *back = vek->get_background();
    background_ = back ? refOf(back) : 0xC0C0C0;

    // Transparency needs both permissions: its own lock and the background's must be open.
    if (vek->protect_protection() & kTransparencyLocked)
      Enable(IDC_TRANSPARENT, false);
    else
      Enable(IDC_TRANSPARENT, backFree);
    transparent_ = vek->get_view() && vek->get_view()->GetTransparentMode() ? TRUE : FALSE;

    if (NxFont *font = vek->get_font()) {
      if (fontFree) {
        Enable(IDC_FONT, true);
        Enable(IDC_FONT_TARGET, true);
      }
      fontName_ = font->GetFontName();
      fontSize_ = font->GetFontSize();
      fontStyle_ = font->GetStyle();
      fontPresent_ = TRUE;
    } else {
      Enable(IDC_FONT, false);
      Enable(IDC_FONT_TARGET, false);
      fontName_.clear();
      fontSize_ = fontStyle_ = fontPresent_ = 0;
    }
    // Targets start clear, so after a load Apply writes only what the user changes or ticks.
    lineTarget_ = foregroundTarget_ = backgroundTarget_ = fontTarget_ = FALSE;
  }
  UpdateData(false);
  sample_->update();
}

// Paints from the outside in: desktop colour, an 8 pixel margin, background, border, then the
// text. It reads the members directly, so a handler has to update them before it asks for a
// repaint.
void ZOVekPageView::DrawSample(QPainter &p, QRect r) {
  p.fillRect(r, q(desktop_));
  r.adjust(8, 8, -8, -8);
  if (!transparent_) p.fillRect(r, q(background_));
  const int w = width_;
  if (w > 0) {
    if (style_ == 1) {
      // The Flat border is a black rectangle with its inside painted over. At width 3 a frame of 3
      // pixels remains, and a transparent vek needs the desktop colour put back inside.
      p.fillRect(r, Qt::black);
      p.fillRect(r.adjusted(w, w, -w, -w), q(transparent_ ? desktop_ : background_));
    } else {
      const QColor light = style_ == 0 ? Qt::white : Qt::black;
      const QColor dark = style_ == 0 ? Qt::black : Qt::white;
      // Nested one-pixel outlines build the bevel. Convex has white on the top and left and black
      // on the bottom and right; Concave swaps them.
      for (int i = 0; i < w; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        p.setPen(light);
        p.drawLine(e.left(), e.top(), e.right(), e.top());
        p.drawLine(e.left(), e.top(), e.left(), e.bottom());
        p.setPen(dark);
        p.drawLine(e.left(), e.bottom(), e.right(), e.bottom());
        p.drawLine(e.right(), e.top(), e.right(), e.bottom());
      }
    }
  }
  r.adjust(w, w, -w, -w);
  QFont font(pf::toQString(fontName_));
  // Qt accepts only a positive pixel size, so with a size of 0 the font keeps its default.
  if (fontSize_ > 0) font.setPixelSize(fontSize_);
  // The style number works like two flags: 1 is bold, 2 is italic, 3 is both and 0 is plain.
  font.setBold(fontStyle_ == 1 || fontStyle_ == 3);
  font.setItalic(fontStyle_ == 2 || fontStyle_ == 3);
  p.setFont(font);
  p.setPen(q(foreground_));
  p.setBackgroundMode(Qt::TransparentMode);
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Color"));
}

void ZOVekPageView::OnStyleOrWidth() {
  // The old values are saved because UpdateData(true) overwrites the members, and the sample is
  // repainted only on a real difference.
  const int style = style_, width = width_;
  UpdateData(true);
  if (style != style_ || width != width_) sample_->update();
  // Set after the controls are read, or the unticked box would reset it. UpdateData(false) then
  // shows the tick.
  lineTarget_ = TRUE;
  UpdateData(false);
  Changed();
}

// Edits the colour in place through the reference, so the member is already new when the sample
// repaints. The result tells OK from Cancel, not whether the colour differs: confirming the same
// colour still ticks the target.
bool ZOVekPageView::PickColour(pf::COLORREF &colour) {
  busy_ = 1;
  ZOColorDialog dialog(colour, 0, owner());
  const bool ok = dialog.DoModal() == IDOK;
  busy_ = 0;
  if (!ok) return false;
  const pf::COLORREF chosen = dialog.GetColor();
  if (chosen != colour) {
    colour = chosen;
    sample_->update();
  }
  return true;
}

void ZOVekPageView::OnForeground() {
  // Reads the controls first, so that the later UpdateData(false) does not undo boxes the user has
  // ticked meanwhile.
  UpdateData(true);
  if (!PickColour(foreground_)) return;
  foregroundTarget_ = TRUE;
  UpdateData(false);
  Changed();
}

void ZOVekPageView::OnBackground() {
  UpdateData(true);
  if (!PickColour(background_)) return;
  backgroundTarget_ = TRUE;
  UpdateData(false);
  Changed();
}

void ZOVekPageView::OnTransparent() {
  const int before = transparent_;
  UpdateData(true);
  if (before != transparent_) sample_->update();
  backgroundTarget_ = TRUE;
  // Kept apart from the background target, so that a new background colour alone leaves the
  // transparency of the veks as it is.
  transparencyChanged_ = TRUE;
  UpdateData(false);
  Changed();
}

void ZOVekPageView::OnFont() {
  UpdateData(true);
  // Zeroing the record also ends the face name: strncpy stops one character short of the array,
  // and the last one stays null.
  record_ = LOGFONT{};
  record_.lfHeight = fontSize_;
  record_.lfItalic = fontStyle_ == 2 || fontStyle_ == 3 ? 1 : 0;
  record_.lfWeight = fontStyle_ == 1 || fontStyle_ == 3 ? 700 : 0;
  std::strncpy(record_.lfFaceName, fontName_.c_str(), sizeof record_.lfFaceName - 1);
  busy_ = 1;
  ZOFontDialog dialog(&record_, 0, nullptr, owner());
  const bool ok = dialog.DoModal() == IDOK;
  busy_ = 0;
  if (!ok) return;
  dialog.GetCurrentFont(&record_);
  fontName_ = record_.lfFaceName;
  // Bold means a weight of exactly 700; a weight of 600 or 900 is stored as not bold.
  const bool italic = record_.lfItalic != 0, bold = record_.lfWeight == 700;
  fontStyle_ = italic && bold ? 3 : italic ? 2 : bold ? 1 : 0;
  // The character height on the screen: the cell height less the leading.
  QFont chosen(pf::toQString(fontName_));
  // A height of zero or below cannot be a pixel size, so 12 is used for measuring.
  chosen.setPixelSize(record_.lfHeight > 0 ? record_.lfHeight : 12);
  chosen.setBold(bold);
  chosen.setItalic(italic);
  const QFontMetrics metrics(chosen, this);
  fontSize_ = metrics.height() - metrics.leading();
  sample_->update();
  fontTarget_ = TRUE;
  UpdateData(false);
  Changed();
}

void ZOVekPageView::ApplyPage() {
  UpdateData(true);
  busy_ = 1;
  // A combo box without a selection gives index -1; the clamp keeps it inside the table, and the
  // width gets a similar floor of 0 below.
  const NXBORDERTYPE type = kTypeOfStyle[std::clamp(style_, 0, 2)];
  // The colours are created only for a ticked target, so a null pointer also means that the target
  // is off. The font is always created, which is why its use below tests fontTarget_.
  NxColor *fore = foregroundTarget_ ? new NxColor(pf::red(foreground_), pf::green(foreground_), pf::blue(foreground_))
                                    : nullptr;
  NxColor *back = backgroundTarget_ ? new NxColor(pf::red(background_), pf::green(background_), pf::blue(background_))
                                    : nullptr;
  NxFont *font = new NxFont(fontName_.c_str(), fontSize_, fontStyle_);
  for (ZoVekNode *n = ZoVekListWalk::first(veks_); n; n = n->next) {
    ZoSimpleVek *vek = n->vek;
    if (lineTarget_ && !vek->isProtected2(kBorderLocked)) vek->set_border(unsigned(std::max(width_, 0)), type);
    // A vek that has no foreground of its own is passed over, as is the whole list when the first
    // vek had none at load.
    if (fore && !vek->isProtected2(kForegroundLocked) && vek->get_foreground() && foregroundPresent_)
      vek->set_foreground(fore);
    if (back && !vek->isProtected2(kBackgroundLocked)) vek->set_background(back);
    if (fontTarget_ && !vek->isProtected2(kFontLocked) && vek->get_font() && fontPresent_) vek->set_font(font);
    if (transparencyChanged_ && !vek->isProtected2(kBackgroundLocked) &&
        !(vek->protect_protection() & kTransparencyLocked) && vek->get_view())
      vek->get_view()->SetTransparentMode(transparent_ ? 1 : 0);
  }
  // The same colour and font objects were handed to all veks and are freed here by the page, so
  // the setters must not keep the pointers.
  delete fore;
  delete back;
  delete font;
  lineTarget_ = foregroundTarget_ = backgroundTarget_ = fontTarget_ = transparencyChanged_ = FALSE;
  modified_ = 0;
  busy_ = 0;
}
