#pragma once
// What the flow dialogs share: the library's string table in English and
// Japanese, the context help of their controls (topic 0x80000000 + dialog id
// x 65536 + control id in "zocourse.hlp"), their message boxes, bounded text
// copies and the helpers that build their controls with the ids the help
// and the tests know them by.
#include <QDialog>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QEvent;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace zocourse {

// A text of the library by its key ("40204", "dlg4203", "dlg4203.4243");
// empty when missing.
QString Text(const std::string &key);
QString Text(int id);
// The string of the id in the system's code page.
std::string String(int id);

// The help context of a control of a dialog.
constexpr unsigned HelpContext(unsigned dialogId, unsigned controlId) {
  return 0x80000000u + dialogId * 65536u + controlId;
}
// "<SysHelpPath>\zocourse.hlp", empty without the setting.
std::string HelpFilePath();
// The help requests a window gets (F1 on the focus control, the context
// menu's "What's This?" and a what's-this click), answered for the nearest
// control of the list; true when the event was one of them.
bool HandleHelpEvent(QWidget *window, QEvent *event, unsigned dialogId, const std::vector<int> &controls);

// Every control of the window (as it is now) answers the context menu and
// the what's-this click with the window's help before its own menu.
void InstallHelpFilter(QWidget *window, unsigned dialogId, const std::vector<int> *controls);

// A message box with the information icon and OK (or the given buttons),
// over the owner; the button pressed (QMessageBox::StandardButton). The
// condition dialogs pass tools = true: the authoring tools are inactive
// while it is open.
int MessageBox(QWidget *owner, const QString &text, const QString &caption, bool tools, int buttons = 0,
               bool question = false);

// The kernel string of the text (empty for null), the old one freed.
void Replace(char **place, const char *text);
void Replace(char **place, const std::string &text);

// Controls with their ids and texts from the table.
void SetId(QWidget *w, int id);
int IdOf(const QWidget *w);
QWidget *Control(QWidget *root, int id);
template <class T>
T *ControlOf(QWidget *root, int id) {
  return qobject_cast<T *>(Control(root, id));
}
QLabel *MakeLabel(QWidget *parent, int id, const QString &text);
QLineEdit *MakeEdit(QWidget *parent, int id, bool readOnly = false);
QPushButton *MakeButton(QWidget *parent, int id, const QString &text);
QRadioButton *MakeRadio(QWidget *parent, int id, const QString &text);
QCheckBox *MakeCheck(QWidget *parent, int id, const QString &text);
QGroupBox *MakeGroup(QWidget *parent, int id, const QString &text);
QComboBox *MakeList(QWidget *parent, int id);
QSpinBox *MakeSpin(QWidget *parent, int id);
// The text of a dialog's control from the table ("dlg<dialog>.<control>").
QString ControlText(int dialogId, int controlId);

// A modal dialog of the library: its id, its help controls, F1 and the
// context menu answered from them.
class CourseDialog : public QDialog {
 public:
  CourseDialog(int dialogId, QWidget *parent);
  int DialogId() const { return dialogId_; }
  // The controls that answer help requests.
  std::vector<int> helpControls;

 protected:
  bool event(QEvent *e) override;
  void showEvent(QShowEvent *e) override;

 private:
  int dialogId_;
  bool filtered_ = false;
};

// Text of an edit in the system's code page, and back.
std::string EditText(QLineEdit *edit);
void SetEditText(QLineEdit *edit, const char *text);

}  // namespace zocourse
