/*
 * Runs Qt's font and colour dialogs inside the library's modal state and gives two widgets their
 * help tables. DoModal hands the dialog to ZORunModal; the first showing enters the modal state
 * through OnInitDialog, and hiding leaves it. After the run the getters turn Qt's selection into a
 * LOGFONT or a COLORREF.
 */
#include "dialogs/ZOCommonDialogs.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/qt/qtstring.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QShowEvent>

#include <cstring>

namespace {

const DWORD kImageButtonHelp[] = {36022, 36022, 36023, 36023, 36024, 36024, 36025, 36025, 0, 0};
const DWORD kCheckListHelp[] = {36092, 36092, 0, 0};

QFont fontOf(const LOGFONT *record) {
  QFont font;
  if (!record) return font;
  if (record->lfFaceName[0]) font.setFamily(pf::toQString(record->lfFaceName));
  // The sign is dropped: -16 and 16 both give 16 pixels, and 0 keeps Qt's default size.
  if (record->lfHeight) font.setPixelSize(record->lfHeight < 0 ? -record->lfHeight : record->lfHeight);
  font.setItalic(record->lfItalic != 0);
  font.setWeight(record->lfWeight >= 700 ? QFont::Bold : QFont::Normal);
  return font;
}

}  // namespace

// Qt's dialogs in the modal bracket.

template <class QtDialog>
int ZOSystemDialog<QtDialog>::DoModal() {
  // Qt's Rejected is 0, so whatever is not Accepted is mapped to IDCANCEL for the callers.
  return ZORunModal(this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

template <class QtDialog>
bool ZOSystemDialog<QtDialog>::OnInitDialog() {
  modal_.Enter(this);
  return true;
}

template <class QtDialog>
bool ZOSystemDialog<QtDialog>::event(QEvent *e) {
  // The system dialogs' own help, not the library's: the request is taken.
  if (e->type() == QEvent::WhatsThis || e->type() == QEvent::QueryWhatsThis) {
    e->accept();
    return true;
  }
  return QtDialog::event(e);
}

template <class QtDialog>
void ZOSystemDialog<QtDialog>::showEvent(QShowEvent *e) {
  // Spontaneous events come from the window system, for example on restoring a minimised window,
  // and must not enter the modal state.
  if (!e->spontaneous() && !modal_.IsOpen()) OnInitDialog();
  QtDialog::showEvent(e);
}

template <class QtDialog>
void ZOSystemDialog<QtDialog>::hideEvent(QHideEvent *e) {
  QtDialog::hideEvent(e);
  if (!e->spontaneous()) modal_.Leave();
}

// The template's bodies are in this source file and the header declares these two extern, so
// another Qt dialog type needs a line in both places.
template class ZOSystemDialog<QFontDialog>;
template class ZOSystemDialog<QColorDialog>;

// Font dialog.

ZOFontDialog::ZOFontDialog(LOGFONT *initialFont, DWORD, void *, QWidget *parent) : ZOSystemDialog(parent) {
  setOption(QFontDialog::DontUseNativeDialog, true);
  setCurrentFont(fontOf(initialFont));
}

ZOFontDialog::~ZOFontDialog() = default;

void ZOFontDialog::GetCurrentFont(LOGFONT *record) const {
  if (!record) return;
  const QFont font = selectedFont();
  *record = LOGFONT{};
  const QFontInfo info(font);
  // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() is -1.
  record->lfHeight = info.pixelSize();
  record->lfWeight = font.bold() ? 700 : 400;
  record->lfItalic = font.italic() ? 1 : 0;
  const std::string face = pf::fromQString(font.family());
  // At most 31 bytes are copied into the cleared record, so the last byte stays zero and ends a
  // longer name.
  std::strncpy(record->lfFaceName, face.c_str(), sizeof record->lfFaceName - 1);
}

std::string ZOFontDialog::GetFaceName() const { return pf::fromQString(selectedFont().family()); }
int ZOFontDialog::GetWeight() const { return selectedFont().bold() ? 700 : 400; }
BOOL ZOFontDialog::IsItalic() const { return selectedFont().italic() ? TRUE : FALSE; }

// Colour dialog.

ZOColorDialog::ZOColorDialog(pf::COLORREF initialColour, DWORD, QWidget *parent) : ZOSystemDialog(parent) {
  setOption(QColorDialog::DontUseNativeDialog, true);
  setCurrentColor(QColor(int(pf::red(initialColour)), int(pf::green(initialColour)), int(pf::blue(initialColour))));
}

ZOColorDialog::~ZOColorDialog() = default;

pf::COLORREF ZOColorDialog::GetColor() const {
  // selectedColor() is invalid until the dialog is accepted; until then the current colour stands
  // in.
  const QColor c = selectedColor().isValid() ? selectedColor() : currentColor();
  return pf::rgb(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}

// Image button.

const DWORD *ZOImageButton::GetHelpIDs() { return kImageButtonHelp; }

bool ZOImageButton::event(QEvent *e) {
  if (HandleHelpEvent(this, e, GetHelpIDs())) return true;
  return zoasker::ZOImageButton::event(e);
}

// Check list box.

ZOCheckListBox::ZOCheckListBox(QWidget *parent) : QListWidget(parent) {}

int ZOCheckListBox::AddString(const QString &text) {
  // Constructing the item with the list as parent appends it and gives the list ownership, so its
  // index is count() - 1.
  auto *item = new QListWidgetItem(text, this);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  return count() - 1;
}

void ZOCheckListBox::SetCheck(int index, int check) {
  // item() is null for an index out of range: setting then does nothing, and GetCheck gives 0.
  if (QListWidgetItem *i = item(index)) i->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

int ZOCheckListBox::GetCheck(int index) const {
  const QListWidgetItem *i = item(index);
  return i && i->checkState() == Qt::Checked ? 1 : 0;
}

const DWORD *ZOCheckListBox::GetHelpIDs() { return kCheckListHelp; }

bool ZOCheckListBox::event(QEvent *e) {
  if (HandleHelpEvent(this, e, GetHelpIDs())) return true;
  return QListWidget::event(e);
}
