/*
 * Gives the course dialogs their texts, help, message boxes and control factories. Texts come from
 * one string table keyed by name or number, and controls carry numeric ids that serve for lookup
 * and for choosing a help topic. CourseDialog joins the parts: its own events go to
 * HandleHelpEvent, and on first show a filter is put on its child widgets to send their help
 * clicks the same way.
 */
#include "veks/flow/course/ZoCourseSupport.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "kernel/model/ZoString.h"
#include "platform/help/help.h"
#include "platform/qt/qtstring.h"
#include "veks/flow/course/ZoFlowServices.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstring>

namespace zocourse {

namespace {
// Built on first use instead of at program start, then shared by every text lookup.
const zoasker::StringTable &table() {
  static const zoasker::StringTable tables(":/Zocourse/Zocourse.enu", ":/Zocourse/Zocourse.jpn");
  return tables;
}

// The help context of the control or of the nearest enclosing listed one.
unsigned contextOf(QWidget *control, QWidget *window, unsigned dialogId, const std::vector<int> &controls) {
  for (QWidget *w = control; w; w = w->parentWidget()) {
    const int id = IdOf(w);
    if (id && std::find(controls.begin(), controls.end(), id) != controls.end()) return HelpContext(dialogId, unsigned(id));
    if (w == window) break;
  }
  return 0;
}

// Without a help path or context nothing appears, not even the menu. With menu set, help opens
// only if the user picks the one entry; closing the menu returns null, which does not match it.
void showHelp(unsigned context, bool menu) {
  const std::string file = HelpFilePath();
  if (file.empty() || !context) return;
  const std::string topic = std::to_string(context);
  if (!menu) {
    pf::helpShow(file.c_str(), topic.c_str());
    return;
  }
  QMenu popup;
  QAction *what = popup.addAction(Text("menu.whatsthis"));
  if (popup.exec(QCursor::pos()) == what) pf::helpShow(file.c_str(), topic.c_str());
}
}  // namespace

QString Text(const std::string &key) { return table().Text(key); }
QString Text(int id) { return Text(std::to_string(id)); }
std::string String(int id) { return pf::fromQString(Text(id)); }

std::string HelpFilePath() {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  if (!dir || !*dir) return {};
  // The separator is added only when missing, so the setting may be written with or without a
  // trailing backslash.
  std::string path(dir);
  if (path.back() != '\\') path += '\\';
  return path + "zocourse.hlp";
}

// Returns true once the event has been dealt with, even if no help topic was found, so the caller
// must not pass it on. Other events, and F1 with a modifier, return false.
bool HandleHelpEvent(QWidget *window, QEvent *event, unsigned dialogId, const std::vector<int> &controls) {
  switch (event->type()) {
    case QEvent::QueryWhatsThis:
      // Qt asks this first to learn whether the spot has help; accepting lets the what's-this
      // click follow.
      event->accept();
      return true;
    case QEvent::WhatsThis: {
      auto *help = static_cast<QHelpEvent *>(event);
      QWidget *at = window->childAt(window->mapFromGlobal(help->globalPos()));
      showHelp(contextOf(at ? at : window, window, dialogId, controls), false);
      event->accept();
      return true;
    }
    case QEvent::KeyPress: {
      auto *key = static_cast<QKeyEvent *>(event);
      if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
      // Focus may lie in another window, in which case this window's own help is used.
      QWidget *focus = QApplication::focusWidget();
      showHelp(contextOf(focus && window->isAncestorOf(focus) ? focus : window, window, dialogId, controls), false);
      event->accept();
      return true;
    }
    case QEvent::ContextMenu: {
      auto *menu = static_cast<QContextMenuEvent *>(event);
      // A menu opened from the keyboard says nothing about the mouse, so the focused control is
      // used instead of the one under the pointer.
      QWidget *at = menu->reason() == QContextMenuEvent::Keyboard ? QApplication::focusWidget()
                                                                   : window->childAt(window->mapFromGlobal(menu->globalPos()));
      showHelp(contextOf(at ? at : window, window, dialogId, controls), true);
      event->accept();
      return true;
    }
    default: return false;
  }
}

int MessageBox(QWidget *owner, const QString &text, const QString &caption, bool tools, int buttons, bool question) {
  if (tools) KToolsChanged(FLOW_TOOLS_DEACTIVATE, nullptr);
  // The former timer state is kept and put back after the box closes, so a box opened while timers
  // were already stopped does not start them again.
  const char timers = NxSetTimerStop(1);
  QMessageBox box(question ? QMessageBox::Question : QMessageBox::Information, caption, text,
                  buttons ? QMessageBox::StandardButtons(buttons) : QMessageBox::Ok, owner);
  const int answer = box.exec();
  NxSetTimerStop(timers);
  if (tools) KToolsChanged(FLOW_TOOLS_ACTIVATE, nullptr);
  return answer;
}

void Replace(char **place, const char *text) {
  // The copy is made before the old text is freed, so text may point into the string being
  // replaced. Null is stored as an empty string.
  char *copy = NewString(text ? text : "");
  FreeString(place);
  *place = copy;
}
void Replace(char **place, const std::string &text) { Replace(place, text.c_str()); }

void SetId(QWidget *w, int id) { zoasker::SetControlId(w, id); }
int IdOf(const QWidget *w) { return zoasker::ControlId(w); }
QWidget *Control(QWidget *root, int id) { return zoasker::FindControl(root, id); }

QString ControlText(int dialogId, int controlId) {
  // Dialog 12 and control 7 give the key "dlg12.7"; the dialog's title uses "dlg12".
  return Text("dlg" + std::to_string(dialogId) + "." + std::to_string(controlId));
}

template <class T>
static T *made(T *w, int id) {
  // An id of 0 leaves the control unmarked, so help lookup passes over it to its parent.
  if (id) SetId(w, id);
  return w;
}
QLabel *MakeLabel(QWidget *parent, int id, const QString &text) { return made(new QLabel(text, parent), id); }
QLineEdit *MakeEdit(QWidget *parent, int id, bool readOnly) {
  auto *e = made(new QLineEdit(parent), id);
  e->setReadOnly(readOnly);
  return e;
}
QPushButton *MakeButton(QWidget *parent, int id, const QString &text) {
  auto *b = made(new QPushButton(text, parent), id);
  // In a dialog Qt makes push buttons auto-default, and Enter would then press one of them.
  b->setAutoDefault(false);
  return b;
}
QRadioButton *MakeRadio(QWidget *parent, int id, const QString &text) { return made(new QRadioButton(text, parent), id); }
QCheckBox *MakeCheck(QWidget *parent, int id, const QString &text) { return made(new QCheckBox(text, parent), id); }
QGroupBox *MakeGroup(QWidget *parent, int id, const QString &text) { return made(new QGroupBox(text, parent), id); }
QComboBox *MakeList(QWidget *parent, int id) { return made(new QComboBox(parent), id); }
QSpinBox *MakeSpin(QWidget *parent, int id) {
  // Only the arrows: the number lives in the edit beside it, as a buddy.
  auto *s = made(new QSpinBox(parent), id);
  s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // As wide as it is high, which leaves room for little more than the arrows.
  s->setFixedWidth(s->sizeHint().height());
  return s;
}

namespace {
// Takes the context menu and the what's-this click of every control of a
// window before the control's own menu, for the window's help.
class HelpFilter : public QObject {
 public:
  // The window is the filter's parent, so Qt deletes the filter with it. The control list is held
  // by pointer: ids added later count too, but the list must last as long as the filter is in use.
  HelpFilter(QWidget *window, unsigned dialogId, const std::vector<int> *controls)
      : QObject(window), window_(window), dialogId_(dialogId), controls_(controls) {}
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::ContextMenu && e->type() != QEvent::WhatsThis) return false;
    return HandleHelpEvent(window_, e, dialogId_, *controls_);
  }

 private:
  QWidget *window_;
  unsigned dialogId_;
  const std::vector<int> *controls_;
};
}  // namespace

void InstallHelpFilter(QWidget *window, unsigned dialogId, const std::vector<int> *controls) {
  auto *filter = new HelpFilter(window, dialogId, controls);
  // Reaches only the children that exist now; a control added later has no filter.
  for (QWidget *w : window->findChildren<QWidget *>()) w->installEventFilter(filter);
}

CourseDialog::CourseDialog(int dialogId, QWidget *parent) : QDialog(parent), dialogId_(dialogId) {
  SetId(this, dialogId);
  setWindowTitle(Text("dlg" + std::to_string(dialogId)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
}

void CourseDialog::showEvent(QShowEvent *e) {
  // Done at first show, not in the constructor, because derived dialogs create their controls
  // after this base is built. The flag keeps a second show from installing another filter.
  if (!filtered_) InstallHelpFilter(this, unsigned(dialogId_), &helpControls);
  filtered_ = true;
  QDialog::showEvent(e);
}

bool CourseDialog::event(QEvent *e) {
  // Help is tried before QDialog sees the event, so F1 and what's-this requests do not get its
  // default handling.
  if (HandleHelpEvent(this, e, unsigned(dialogId_), helpControls)) return true;
  return QDialog::event(e);
}

std::string EditText(QLineEdit *edit) { return edit ? pf::fromQString(edit->text()) : std::string(); }
void SetEditText(QLineEdit *edit, const char *text) {
  if (edit) edit->setText(text ? pf::toQString(text) : QString());
}

}  // namespace zocourse
