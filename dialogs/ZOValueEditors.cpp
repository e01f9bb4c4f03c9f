/*
 * Four small dialogs, each editing a copy of one value in its m_value. A constructor stores the
 * value and builds the controls; DoDataExchange fills them from m_value and, on saving, reads them
 * back, with a check where the value has limits. The string editor can hand its text to the
 * multi-line editor and take the result back. AddEditorButtons gives all four the same frame, and
 * DDX_Number does the number parsing.
 */
#include "dialogs/ZOValueEditors.h"

#include "platform/qt/qtstring.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

enum : int {
  IDC_MULTILINE = 36010,
  IDC_MULTI_EDIT = 36074,
  IDC_NUMBER_EDIT = 36075,
  IDC_STRING_EDIT = 36076,
  IDC_FALSE = 36097,
  IDC_TRUE = 36098,
  IDC_BOOLEAN_GROUP = 36109,
  IDS_NUMBER_RANGE = 36261,
  IDS_STRING_LENGTH = 36266,
  AFX_IDP_PARSE_REAL = 61714,
};

// In these tables each control's help context equals its own id.
const DWORD kBooleanHelp[] = {IDC_BOOLEAN_GROUP, IDC_BOOLEAN_GROUP, IDC_TRUE, IDC_TRUE, IDC_FALSE, IDC_FALSE, 0, 0};
const DWORD kNumberHelp[] = {IDC_NUMBER_EDIT, IDC_NUMBER_EDIT, 0, 0};
const DWORD kStringHelp[] = {IDC_STRING_EDIT, IDC_STRING_EDIT, IDC_MULTILINE, IDC_MULTILINE, 0, 0};
const DWORD kMultiHelp[] = {IDC_MULTI_EDIT, IDC_MULTI_EDIT, 0, 0};

// The key joins template id and name: template 3618 with "number" looks up "dlg3618.number".
QLabel *label(ZODialog *d, const char *key) {
  return new QLabel(FormsText("dlg" + std::to_string(d->TemplateId()) + "." + key), d);
}

// The wait cursor around a long conversion.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each set needs one restore; the destructor guarantees
  // it on every way out of the scope.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Installs the dialog's top-level layout, so it is called once, on a dialog that has none yet. The
// content takes the spare width, and an extra button lands below Cancel.
void AddEditorButtons(ZODialog *dialog, QWidget *content, QWidget *extra) {
  auto *row = new QHBoxLayout(dialog);
  row->addWidget(content, 1);
  auto *buttons = new QVBoxLayout;
  AddOkCancel(dialog, buttons);
  if (extra) buttons->addWidget(extra);
  buttons->addStretch(1);
  row->addLayout(buttons);
}

void DDX_Number(ZODataExchange *dx, int id, double &value) {
  auto *edit = qobject_cast<QLineEdit *>(dx->PrepareCtrl(id));
  if (!edit) return;
  if (!dx->m_bSaveAndValidate) {
    char text[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. The longest
    // results, such as -1.23456789012345e-308, take 22 characters.
    std::snprintf(text, sizeof text, "%.*g", 15, value);
    edit->setText(QString::fromLatin1(text));
    return;
  }
  const std::string text = edit->text().trimmed().toStdString();
  double parsed = 0;
  const char *begin = text.data(), *end = text.data() + text.size();
  // from_chars does not accept a leading plus sign.
  if (begin != end && *begin == '+') ++begin;
  // Parsing ignores the locale and must use up the whole text: "1,5" stops at the comma, so stop
  // differs from end and the text is refused.
  auto [stop, ec] = std::from_chars(begin, end, parsed);
  // Out of range parses as infinity, which the range check then refuses.
  if (ec == std::errc::result_out_of_range && stop == end) {
    // The infinity counts as a parsed number here, so a caller needs a range check afterwards.
    // "1e400" then brings the range message instead of the parse message.
    parsed = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    ec = std::errc();
  }
  if (text.empty() || ec != std::errc() || stop != end) {
    // The caller's value is still unchanged on this path.
    DialogMessageText(DialogString(AFX_IDP_PARSE_REAL), MB_ICONEXCLAMATION, AFX_IDP_PARSE_REAL);
    dx->Fail();
    return;
  }
  value = parsed;
}

// Boolean.

ZOChangeBoolean::ZOChangeBoolean(int value, QWidget *parent) : ZODialog(3614, parent), m_value(value) {
  auto *group = new QGroupBox(FormsText("dlg3614.36109"), this);
  SetControlId(group, IDC_BOOLEAN_GROUP);
  auto *box = new QVBoxLayout(group);
  // Radio buttons under one parent exclude each other, so both belong to the group box.
  for (int id : {IDC_TRUE, IDC_FALSE}) {
    auto *radio = new QRadioButton(FormsText("dlg3614." + std::to_string(id)), group);
    SetControlId(radio, id);
    box->addWidget(radio);
  }
  AddEditorButtons(this, group);
}

const DWORD *ZOChangeBoolean::GetHelpIDs() { return kBooleanHelp; }

void ZOChangeBoolean::DoDataExchange(ZODataExchange *dx) {
  // Only the "true" button goes through PrepareCtrl; the other is just looked up. Saving gives 0
  // for true, 1 for false and -1 when neither is checked, while loading checks "false" for every
  // value but 0.
  auto *t = qobject_cast<QRadioButton *>(dx->PrepareCtrl(IDC_TRUE));
  auto *f = qobject_cast<QRadioButton *>(GetDlgItem(this, IDC_FALSE));
  if (!t || !f) return;
  if (dx->m_bSaveAndValidate)
    m_value = t->isChecked() ? 0 : f->isChecked() ? 1 : -1;
  else
    (m_value == 0 ? t : f)->setChecked(true);
}

// Number.

ZOChangeNumber::ZOChangeNumber(double value, QWidget *parent) : ZODialog(3618, parent), m_value(value) {
  auto *content = new QWidget(this);
  auto *box = new QVBoxLayout(content);
  auto *edit = new QLineEdit(content);
  SetControlId(edit, IDC_NUMBER_EDIT);
  QLabel *text = label(this, "number");
  text->setBuddy(edit);
  box->addWidget(text);
  box->addWidget(edit);
  box->addStretch(1);
  AddEditorButtons(this, content);
}

const DWORD *ZOChangeNumber::GetHelpIDs() { return kNumberHelp; }

void ZOChangeNumber::DoDataExchange(ZODataExchange *dx) {
  DDX_Number(dx, IDC_NUMBER_EDIT, m_value);
  // The parse message has been shown already; going on would check the old m_value.
  if (dx->Failed()) return;
  // Refuses infinities and NaN, and also the finite values just beyond the limits, such as
  // 1.75e308.
  DDV_DoubleRangeMessage(dx, m_value, -1.7e308, 1.7e308, DialogString(IDS_NUMBER_RANGE));
}

// String.

ZOChangeString::ZOChangeString(const std::string &value, QWidget *parent) : ZODialog(3619, parent), m_value(value) {
  auto *content = new QWidget(this);
  auto *box = new QVBoxLayout(content);
  auto *edit = new QLineEdit(content);
  SetControlId(edit, IDC_STRING_EDIT);
  QLabel *text = label(this, "string");
  text->setBuddy(edit);
  box->addWidget(text);
  box->addWidget(edit);
  box->addStretch(1);
  auto *multi = new QPushButton(FormsText("dlg3619.36010"), this);
  SetControlId(multi, IDC_MULTILINE);
  // Otherwise this button would become the default while it has the focus, and Enter would press
  // it instead of OK.
  multi->setAutoDefault(false);
  connect(multi, &QPushButton::clicked, this, [this] { OnMultiline(); });
  AddEditorButtons(this, content, multi);
}

const DWORD *ZOChangeString::GetHelpIDs() { return kStringHelp; }

void ZOChangeString::DoDataExchange(ZODataExchange *dx) {
  DDX_Text(dx, IDC_STRING_EDIT, m_value);
  DDV_MaxCharsMessage(dx, m_value, 2147483647, DialogString(IDS_STRING_LENGTH));
}

void ZOChangeString::OnMultiline() {
  auto *edit = static_cast<QLineEdit *>(GetDlgItem(this, IDC_STRING_EDIT));
  // Starts from the text as typed so far, which the last exchange has not seen. Cancelling the
  // second dialog leaves the edit as it is.
  m_value = pf::fromQString(edit->text());
  ZOChangeMultiString multi(m_value, QApplication::activeWindow());
  if (multi.DoModal() != IDOK) return;
  m_value = multi.m_value;
  edit->setText(pf::toQString(m_value));
}

// Multi-line text.

ZOChangeMultiString::ZOChangeMultiString(const std::string &value, QWidget *parent)
    : ZODialog(3617, parent), m_value(value) {
  {
    // The inner scope ends the wait cursor before the controls are built.
    WaitCursor wait;
    ConvertLFToCRLF(m_value);
  }
  auto *content = new QWidget(this);
  auto *box = new QVBoxLayout(content);
  auto *edit = new QPlainTextEdit(content);
  SetControlId(edit, IDC_MULTI_EDIT);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves to the next control, so it cannot type a tab character.
  edit->setTabChangesFocus(true);
  QLabel *text = label(this, "string");
  text->setBuddy(edit);
  box->addWidget(text);
  box->addWidget(edit, 1);
  AddEditorButtons(this, content);
  resize(420, 260);
}

const DWORD *ZOChangeMultiString::GetHelpIDs() { return kMultiHelp; }

// The edit widget itself holds bare line feeds: the CR LF form is the text
// the dialog keeps while open.
void ZOChangeMultiString::DoDataExchange(ZODataExchange *dx) {
  if (!dx->m_bSaveAndValidate) {
    std::string shown = m_value;
    ConvertCRLFToLF(shown);
    DDX_Text(dx, IDC_MULTI_EDIT, shown);
    // Read back from the edit instead of copied from shown, because the edit may alter line
    // breaks; the comparison on saving needs the edit's own form.
    if (auto *edit = qobject_cast<QPlainTextEdit *>(GetDlgItem(this, IDC_MULTI_EDIT))) shownText_ = edit->toPlainText();
    return;
  }
  // The edit shows a carriage return without a line feed as a line break:
  // an untouched text keeps the value's own line ends.
  auto *edit = qobject_cast<QPlainTextEdit *>(GetDlgItem(this, IDC_MULTI_EDIT));
  if (edit && edit->toPlainText() == shownText_) return;
  std::string typed;
  DDX_Text(dx, IDC_MULTI_EDIT, typed);
  // Restores the CR LF form that m_value has while the dialog is open: "a" LF "b" typed here is
  // stored as "a" CR LF "b", and accept turns it back.
  ConvertLFToCRLF(typed);
  m_value = typed;
  DDV_MaxCharsMessage(dx, m_value, 2147483647, DialogString(IDS_STRING_LENGTH));
}

void ZOChangeMultiString::accept() {
  // A failed check keeps the dialog open, with m_value still in CR LF form.
  if (!UpdateData(true)) return;
  done(IDOK);
  WaitCursor wait;
  // Runs before DoModal returns, as accept is called from inside the modal loop, so the caller
  // sees bare line feeds.
  ConvertCRLFToLF(m_value);
}
