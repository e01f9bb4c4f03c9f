#pragma once
// Message boxes and modal dialogs. Dialog templates are named: the name maps
// to a factory that builds the dialog (dialogtemplate.h registers them).
#include "platform/window/window.h"

#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace pf {

// Message-box styles and answers, valued as the system values them.
namespace mb {
inline constexpr unsigned Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                          RetryCancel = 0x5, TypeMask = 0xF, IconHand = 0x10, IconQuestion = 0x20,
                          IconExclamation = 0x30, IconAsterisk = 0x40, IconMask = 0xF0, TaskModal = 0x2000;
}
namespace answer {
inline constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}

// Shows a modal box (texts in the system code page) and answers the button
// chosen; closing the box answers Cancel where it has one.
int messageBox(Window *owner, const char *text, const char *caption, unsigned style);
void messageBeep();

// A dialog procedure gets the dialog's messages; its init message comes
// before the dialog shows.
using DialogProc = std::intptr_t (*)(Window *dialog, unsigned message, WPARAM wParam, LPARAM lParam);
// Runs the named dialog modally over the owner; the dialog's result, -1 when
// no template of that name exists.
std::intptr_t dialogBox(Instance *instance, const char *templateName, Window *owner, DialogProc proc);
bool dialogTemplateExists(const char *templateName);
// As dialogBox; the init message carries the parameter in its lParam.
std::intptr_t dialogBoxParam(Instance *instance, const char *templateName, Window *owner, DialogProc proc,
                             LPARAM init);

// Dialog resources given as data: a caption and controls laid out in a
// column, the buttons in a row at the bottom. A dialog made from one sends
// its procedure msg::InitDialog before it shows, and msg::Command with the
// control id in the low word of wParam and the notification in the high
// word; closing it (Escape, the close box) sends the command of id 2. The
// procedure ends the dialog with endDialog.
enum class DialogControlKind { Label, Edit, List, Button, DefaultButton };
struct DialogControl {
  DialogControlKind kind;
  int id;
  std::string text;  // system code page
};
struct DialogResource {
  std::string caption;
  std::vector<DialogControl> controls;
};
// Built when the dialog is made, so that its texts follow the language.
using DialogResourceSource = DialogResource (*)();
// Names match without regard to case; a null source removes the name.
void registerDialogResource(const char *name, DialogResourceSource source);

namespace dn {  // notifications
inline constexpr unsigned ButtonClicked = 0, ListSelChange = 1, ListDblClk = 2, EditChange = 0x300;
}
namespace dlgid {
inline constexpr int Ok = 1, Cancel = 2;
}

// The dialog of a procedure (made from a resource) and its controls.
bool endDialog(Window *dialog, std::intptr_t result);
void setDialogCaption(Window *dialog, const char *text);
std::string dialogCaption(Window *dialog);
std::string dialogItemText(Window *dialog, int id);
bool setDialogItemText(Window *dialog, int id, const char *text);
// Limits an edit control to that many characters.
bool limitDialogItemText(Window *dialog, int id, int characters);
// Selects the whole text of an edit control and gives it the focus.
bool selectDialogItemText(Window *dialog, int id);
bool focusDialogItem(Window *dialog, int id);
bool enableDialogItem(Window *dialog, int id, bool enable);
bool isDialogItemEnabled(Window *dialog, int id);
// List controls.
bool listReset(Window *dialog, int id);
bool listAdd(Window *dialog, int id, const char *text);
int listCount(Window *dialog, int id);
int listCurrent(Window *dialog, int id);  // -1 for none
std::string listText(Window *dialog, int id, int index);

// The file dialog a Browse button opens, to pick an existing file or to name
// one to write: it starts at the system path (a folder, or a file it
// selects; the user's copy of an installation folder first) and offers the
// filter lines ("Text files (*.txt)"). The chosen file's system path, empty
// when cancelled.
enum class ChooseFor { Open, Save };
std::string chooseFile(QWidget *parent, const QString &title, const std::string &start, const QStringList &filters,
                       ChooseFor use);
// The filter lines of a filter in the system's form, "Text (*.x)|*.x|...".
QStringList filterLines(const std::string &filter);

}  // namespace pf
