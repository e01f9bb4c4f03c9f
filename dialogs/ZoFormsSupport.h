#pragma once
// What every dialog, page and sheet of the dialog library shares: its string
// table, message boxes, value texts, line-end conversions, the two data
// exchange validators, context help, combo filling and two vek predicates.
#include "platform/base/types.h"

#include <QString>

#include <string>

class QBoxLayout;
class QComboBox;
class QDialog;
class QPushButton;
class QEvent;
class QWidget;
class ZoSimpleVek;

// The system's boolean results.
inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// The string table's ids the code refers to.
enum : UINT {
  IDS_LABEL_TOO_LONG = 36263,
  IDS_MEMO_TOO_LONG = 36264,
  IDS_NO_VEK = 36269,
  IDS_VEK_LOCKED = 36270,
  IDS_MOVING_OUTSIDE = 36274,
  IDS_NO = 36281,
  IDS_YES = 36282,
  IDS_ANCHOR_CAPTION = 36283,
  IDS_PROPERTIES = 36284,
  IDS_DESKTOP = 36285,
  IDS_ICON_CAPTION = 36286,
  IDS_MULTIPLE_CAPTION = 36288,
  IDS_TITLE_CAPTION = 36289,
  IDS_NO_LABEL = 36290,
  IDS_VEK_CAPTION = 36291,
  IDS_UNPRINTABLE = 36331,
};

// Message-box types and answers, valued as the system values them.
enum : UINT { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONINFORMATION = 0x40, MB_ICONEXCLAMATION = 0x30 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Help commands and the help ids of the two validators' messages.
enum : UINT {
  HELP_CONTEXTMENU = 10,
  HELP_WM_HELP = 12,
  AFX_IDP_PARSE_REAL_RANGE = 61715,
  AFX_IDP_PARSE_STRING_SIZE = 61716,
};

// A text of the library by its key: a string id ("36284"), a template's
// caption ("dlg3626") or a control's text ("dlg3626.36123"). Empty when missing.
QString FormsText(const std::string &key);

// The string of the id in the system's code page; false when missing.
BOOL LoadDialogString(UINT id, std::string &out);
// The string of the id, empty when missing.
std::string DialogString(UINT id);

// OK, the default button, and Cancel with their control ids, added to the
// layout in that order; they accept and reject the dialog.
struct OkCancelButtons {
  QPushButton *ok, *cancel;
};
OkCancelButtons AddOkCancel(QDialog *dialog, QBoxLayout *layout, const QString &ok, const QString &cancel);
OkCancelButtons AddOkCancel(QDialog *dialog, QBoxLayout *layout);
// Shows the string of the id over the active window; the button pressed.
int DialogMessageBox(UINT id, UINT type);
// Shows a text with the library's caption (help id given for the record).
int DialogMessageText(const std::string &text, UINT type, UINT helpId);

BOOL IsPrintableLength(const char *text);
void QuoteString(std::string &text);
void UnquoteString(std::string &text);
// The display text of a slot value by its type code; the holder may be null.
std::string SlotValueText(int type, void *holder);
void ConvertLFToCRLF(std::string &text);
void ConvertCRLFToLF(std::string &text);

// A data exchange between a dialog's fields and its controls. The control of
// the last exchange is the one the focus returns to when a validator fails.
class ZODataExchange {
 public:
  ZODataExchange(QWidget *dialog, bool save) : m_bSaveAndValidate(save), m_pDlgWnd(dialog) {}
  // The control of the id becomes the one being exchanged; null when missing.
  QWidget *PrepareCtrl(int id);
  // Gives the focus back to the control and marks the exchange failed.
  void Fail();
  bool Failed() const { return failed_; }

  const bool m_bSaveAndValidate;
  QWidget *const m_pDlgWnd;

 private:
  QWidget *control_ = nullptr;
  bool failed_ = false;
};

// Exchanges of text edits (line or multi-line), check boxes and combo boxes.
void DDX_Text(ZODataExchange *dx, int id, std::string &value);
void DDX_Check(ZODataExchange *dx, int id, int &value);
void DDX_CBIndex(ZODataExchange *dx, int id, int &index);

void DDV_MaxCharsMessage(ZODataExchange *dx, const std::string &value, int maximum, const std::string &message);
void DDV_DoubleRangeMessage(ZODataExchange *dx, double value, double minimum, double maximum,
                            const std::string &message);

// Opens the context help file on the control: the control's help context
// from the table (pairs of control id and context ended by two zeros). For
// the context menu command the "What's This?" menu comes first.
void ShowContextHelp(QWidget *control, UINT command, const DWORD *helpIds);
// The help requests a window gets (F1, the title bar's "?" and the context
// menu), answered from the table; true when the event was one of them.
bool HandleHelpEvent(QWidget *window, QEvent *event, const DWORD *helpIds);

void AddComboString(QWidget *dialog, int comboId, UINT stringId, const char *text);

BOOL HasGroupedChildren(ZoSimpleVek *vek);
BOOL HasSharedCopy(ZoSimpleVek *vek);

// Control ids stand in the object names; the control of an id in a window.
void SetControlId(QWidget *control, int id);
QWidget *GetDlgItem(QWidget *window, int id);
