/*
 * Shared services for the library's dialogs. Texts come from one string table through FormsText,
 * which the string, button and message functions build on. In a data exchange, PrepareCtrl finds a
 * control by its id and remembers it, a DDX function moves the value, and a DDV function may then
 * show a message and call Fail, which goes back to the remembered control. Context help finds its
 * topic by climbing from a widget through its parents until an id is in the dialog's table. The
 * rest converts text and answers two questions about veks.
 */
#include "dialogs/ZoFormsSupport.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoString.h"
#include "platform/help/help.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The tables are built at the first call and shared by later ones.
const zoasker::StringTable &table() {
  static const zoasker::StringTable tables(":/Zoforms/Zoforms.enu", ":/Zoforms/Zoforms.jpn");
  return tables;
}

QString q(const std::string &s) { return pf::toQString(s); }

}  // namespace

QString FormsText(const std::string &key) { return table().Text(key); }

BOOL LoadDialogString(UINT id, std::string &out) {
  const QString text = FormsText(std::to_string(id));
  // An empty text counts as missing, and out then keeps its old content.
  if (text.isEmpty()) return FALSE;
  out = pf::fromQString(text);
  return TRUE;
}

std::string DialogString(UINT id) {
  std::string text;
  LoadDialogString(id, text);
  return text;
}

OkCancelButtons AddOkCancel(QDialog *dialog, QBoxLayout *layout, const QString &ok, const QString &cancel) {
  OkCancelButtons b{new QPushButton(ok, dialog), new QPushButton(cancel, dialog)};
  SetControlId(b.ok, IDOK);
  SetControlId(b.cancel, IDCANCEL);
  b.ok->setDefault(true);
  // Goes through the virtual accept, so an override such as ZOChangeMultiString::accept runs when
  // OK is clicked.
  QObject::connect(b.ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
  QObject::connect(b.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
  layout->addWidget(b.ok);
  layout->addWidget(b.cancel);
  return b;
}

OkCancelButtons AddOkCancel(QDialog *dialog, QBoxLayout *layout) {
  return AddOkCancel(dialog, layout, FormsText("dlg.ok"), FormsText("dlg.cancel"));
}

int DialogMessageText(const std::string &text, UINT type, UINT) {
  QMessageBox box(QApplication::activeWindow());
  box.setText(q(text));
  box.setWindowTitle(FormsText("caption"));
  box.setWindowModality(Qt::ApplicationModal);
  // The second hex digit of the type selects the icon and the lowest one the buttons: MB_YESNO
  // with MB_ICONEXCLAMATION is 0x34, which gives the warning icon with Yes and No.
  switch (type & 0xF0) {
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x40: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Button {
    QMessageBox::StandardButton button;
    int answer;
  };
  std::vector<Button> buttons;
  switch (type & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    // Any other button code falls back to a single OK.
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  for (const Button &b : buttons) box.addButton(b.button);
  // The first button listed, OK or Yes, answers Enter.
  box.setDefaultButton(buttons.front().button);
  box.exec();
  QAbstractButton *pressed = box.clickedButton();
  for (const Button &b : buttons)
    if (pressed == box.button(b.button)) return b.answer;
  // Reached when none of the listed buttons was pressed. A Yes/No box can therefore also answer
  // IDCANCEL, so callers should test for IDYES rather than for IDNO.
  return buttons.size() > 1 ? IDCANCEL : IDOK;
}

int DialogMessageBox(UINT id, UINT type) { return DialogMessageText(DialogString(id), type, UINT(-1)); }

BOOL IsPrintableLength(const char *text) {
  // Null counts as printable, so a caller must still test for it before using the text.
  if (!text) return TRUE;
  return std::strlen(text) < 2147483648u ? TRUE : FALSE;
}

void QuoteString(std::string &text) {
  // With both quotes the longest result has 2147483623 characters, still below the limit of
  // IsPrintableLength. A longer text is cut without notice.
  constexpr std::size_t kLimit = 2147483621u;
  if (text.size() > kLimit) text.resize(kLimit);
  // Quotes inside the text are not escaped. UnquoteString removes only the outer pair, so the two
  // still undo each other for texts that were not cut.
  text.insert(text.begin(), '"');
  text.push_back('"');
}

void UnquoteString(std::string &text) {
  // A text without a quote at both ends stays as it is.
  if (text.empty() || text.front() != '"' || text.back() != '"') return;
  // A lone quote is both ends at once.
  if (text.size() == 1) {
    text.clear();
    return;
  }
  text = text.substr(1, text.size() - 2);
}

// The holder is the address of the slot's storage, not the value: a char * for a boolean, a double
// * for a number, a char ** for a string and a ZoBasicObject ** for an object. A null holder and a
// null pointer inside the slot give the same text, an empty pair of quotes for strings and NULL
// for objects.
std::string SlotValueText(int type, void *holder) {
  std::string fallback;
  if (!LoadDialogString(IDS_UNPRINTABLE, fallback)) fallback = "Unprintable";
  if (!holder) return type == ZO_STRING ? "\"\"" : "NULL";
  switch (type) {
    case ZO_BOOLEAN: return *static_cast<char *>(holder) ? "true" : "false";
    case ZO_NUMBER: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%-.*g", 15, *static_cast<double *>(holder));
      return buffer;
    }
    case ZO_STRING: {
      const char *s = *static_cast<char **>(holder);
      // A null string passes this test and is caught by the next line.
      if (!IsPrintableLength(s)) return fallback;
      if (!s) return "\"\"";
      std::string text(s);
      QuoteString(text);
      return text;
    }
    case ZO_OBJECT: {
      ZoBasicObject *object = *static_cast<ZoBasicObject **>(holder);
      if (!object) return "NULL";
      char *printed = object->print();
      // Copied first, because the printed text is released before the return.
      std::string text = printed ? printed : "";
      FreeString(&printed);
      return text;
    }
    default: return fallback;
  }
}

// Goes from line feed to line feed, copying the piece before each and adding a carriage return
// only where that piece does not already end in one. "a" LF "b" CR LF thus becomes "a" CR LF "b"
// CR LF, and a second run changes nothing. A carriage return without a line feed stays as it is.
void ConvertLFToCRLF(std::string &text) {
  std::string out;
  // Room for one added character in every 16; a text with shorter lines just makes the string
  // grow.
  out.reserve(text.size() + text.size() / 16);
  std::size_t from = 0;
  for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
    out.append(text, from, lf - from);
    if (lf == from || out.empty() || out.back() != '\r') out.push_back('\r');
    out.push_back('\n');
  }
  // The rest after the last line feed, or the whole text when it has none.
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

void ConvertCRLFToLF(std::string &text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
    std::size_t end = lf;
    // Drops one carriage return at most, so CR CR LF becomes CR LF. The test against from keeps
    // the index from running below zero when the text starts with a line feed.
    if (end > from && text[end - 1] == '\r') --end;
    out.append(text, from, end - from);
    out.push_back('\n');
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

// Data exchange.

void SetControlId(QWidget *control, int id) { zoasker::SetControlId(control, id); }

QWidget *GetDlgItem(QWidget *window, int id) { return zoasker::FindControl(window, id); }

QWidget *ZODataExchange::PrepareCtrl(int id) {
  // Stored even when null, so a later Fail does not send the focus to the control of an earlier
  // exchange.
  control_ = GetDlgItem(m_pDlgWnd, id);
  return control_;
}

void ZODataExchange::Fail() {
  failed_ = true;
  if (!control_) return;
  control_->setFocus();
  // The refused text is selected, so typing replaces it; other kinds of control only get the
  // focus.
  if (auto *edit = qobject_cast<QLineEdit *>(control_)) edit->selectAll();
}

// The widget's class decides how the text is moved. A missing control or one of another kind
// leaves the value untouched.
void DDX_Text(ZODataExchange *dx, int id, std::string &value) {
  QWidget *w = dx->PrepareCtrl(id);
  if (auto *edit = qobject_cast<QLineEdit *>(w)) {
    if (dx->m_bSaveAndValidate)
      value = pf::fromQString(edit->text());
    else
      edit->setText(q(value));
  } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
    if (dx->m_bSaveAndValidate)
      value = pf::fromQString(text->toPlainText());
    else
      text->setPlainText(q(value));
  } else if (auto *label = qobject_cast<QLabel *>(w)) {
    // A static text only shows its field.
    if (!dx->m_bSaveAndValidate) label->setText(q(value));
  } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
    if (dx->m_bSaveAndValidate)
      value = pf::fromQString(combo->currentText());
    else
      combo->setCurrentText(q(value));
  }
}

void DDX_Check(ZODataExchange *dx, int id, int &value) {
  // Radio buttons are accepted as well as check boxes. Any nonzero value loads as checked and is
  // saved as 1.
  auto *box = qobject_cast<QAbstractButton *>(dx->PrepareCtrl(id));
  if (!box) return;
  if (dx->m_bSaveAndValidate)
    value = box->isChecked() ? 1 : 0;
  else
    box->setChecked(value != 0);
}

// With nothing selected the saved index is -1. The list must be filled before loading, or the
// index has no item to select.
void DDX_CBIndex(ZODataExchange *dx, int id, int &index) {
  auto *combo = qobject_cast<QComboBox *>(dx->PrepareCtrl(id));
  if (!combo) return;
  if (dx->m_bSaveAndValidate)
    index = combo->currentIndex();
  else
    combo->setCurrentIndex(index);
}

void DDV_MaxCharsMessage(ZODataExchange *dx, const std::string &value, int maximum, const std::string &message) {
  if (!dx->m_bSaveAndValidate) return;
  // The size is widened to a signed type for the comparison. It counts bytes of the converted
  // string, so a character of two bytes counts twice.
  if (static_cast<long long>(value.size()) <= maximum) return;
  DialogMessageText(message, MB_ICONINFORMATION, AFX_IDP_PARSE_STRING_SIZE);
  dx->Fail();
}

void DDV_DoubleRangeMessage(ZODataExchange *dx, double value, double minimum, double maximum,
                            const std::string &message) {
  if (!dx->m_bSaveAndValidate) return;
  // Both limits belong to the range.
  if (minimum <= value && value <= maximum) return;  // false for NaN as well
  DialogMessageText(message, MB_ICONINFORMATION, AFX_IDP_PARSE_REAL_RANGE);
  dx->Fail();
}

// Context help.

namespace {

std::string helpFile() {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  // Without the setting the path is empty, and ShowContextHelp then does nothing.
  if (!dir || !*dir) return {};
  std::string path(dir);
  // A directory given with or without its final backslash yields the same path.
  if (path.back() == '\\') path.pop_back();
  return path + "\\zocontxt.hlp";
}

// The context of the control or of the nearest enclosing control in the table.
DWORD contextOf(QWidget *control, const DWORD *helpIds, QWidget *stop) {
  if (!helpIds) return 0;
  // With a null stop the climb goes on past the window into its parent windows; otherwise stop is
  // the last widget looked at.
  for (QWidget *w = control; w; w = w->parentWidget()) {
    bool ok = false;
    const DWORD id = w->objectName().toUInt(&ok);
    // Names that are not numbers are passed over, as is id 0, which the table uses for its end.
    if (ok && id)
      for (const DWORD *p = helpIds; p[0] || p[1]; p += 2)
        if (p[0] == id) return p[1];
    if (w == stop) break;
  }
  return 0;
}

}  // namespace

void ShowContextHelp(QWidget *control, UINT command, const DWORD *helpIds) {
  const std::string file = helpFile();
  if (file.empty()) return;
  const DWORD context = contextOf(control, helpIds, nullptr);
  // A control without a context gets no help and no menu.
  if (!context) return;
  const std::string topic = std::to_string(context);
  if (command == HELP_CONTEXTMENU) {
    QMenu menu(control);
    QAction *what = menu.addAction(FormsText("menu.whatsthis"));
    // The strings are captured by value, so the handler does not depend on this function's locals.
    QObject::connect(what, &QAction::triggered, [file, topic] { pf::helpShow(file.c_str(), topic.c_str()); });
    menu.exec(QCursor::pos());
    return;
  }
  pf::helpShow(file.c_str(), topic.c_str());
}

bool HandleHelpEvent(QWidget *window, QEvent *event, const DWORD *helpIds) {
  switch (event->type()) {
    case QEvent::QueryWhatsThis:
      // Accepting tells Qt that help exists here, so that the "?" mode can be used on this window.
      event->accept();
      return true;
    case QEvent::WhatsThis: {
      auto *help = static_cast<QHelpEvent *>(event);
      // childAt gives null where no child lies, and the window itself is then asked.
      QWidget *at = window->childAt(window->mapFromGlobal(help->globalPos()));
      ShowContextHelp(at ? at : window, HELP_WM_HELP, helpIds);
      event->accept();
      return true;
    }
    case QEvent::KeyPress:
      // Other keys are reported as unhandled, so the caller can process them as usual.
      if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1) return false;
      ShowContextHelp(QApplication::focusWidget() ? QApplication::focusWidget() : window, HELP_WM_HELP, helpIds);
      event->accept();
      return true;
    case QEvent::ContextMenu: {
      auto *menu = static_cast<QContextMenuEvent *>(event);
      // A menu opened from the keyboard belongs to the control with the focus, not to the one at
      // the event's position.
      QWidget *at = menu->reason() == QContextMenuEvent::Keyboard ? QApplication::focusWidget()
                                                                   : window->childAt(menu->pos());
      ShowContextHelp(at ? at : window, HELP_CONTEXTMENU, helpIds);
      event->accept();
      return true;
    }
    default: return false;
  }
}

void AddComboString(QWidget *dialog, int comboId, UINT stringId, const char *text) {
  if (!dialog) return;
  auto *combo = qobject_cast<QComboBox *>(GetDlgItem(dialog, comboId));
  if (!combo) return;
  // A given text takes precedence over the string id.
  if (text) {
    combo->addItem(pf::toQString(text));
    return;
  }
  // A missing string still adds an empty item, which keeps the following items at the index that
  // DDX_CBIndex exchanges.
  combo->addItem(q(DialogString(stringId)));
}

// Vek predicates.

BOOL HasGroupedChildren(ZoSimpleVek *vek) {
  // Looks at the direct children only and stops at the first with a group depth above zero.
  if (!vek) return FALSE;
  for (ZoVekNode *n = ZoVekListWalk::first(vek->get_children()); n; n = n->next)
    if (n->vek->get_groupDepth() > 0) return TRUE;
  return FALSE;
}

BOOL HasSharedCopy(ZoSimpleVek *vek) {
  if (!vek || !vek->get_model()) return FALSE;
  // Counts the dependents of the model, leaving out the vek itself and those whose horizon vek it
  // is. With the vek and one such dependent the count is 0 and the answer FALSE; one further
  // dependent makes it TRUE.
  int count = 0;
  for (ZoVekNode *n = ZoVekListWalk::first(vek->get_model()->get_dependents()); n; n = n->next)
    if (n->vek != vek && n->vek->get_horizon_vek() != vek) ++count;
  return count > 0 ? TRUE : FALSE;
}
