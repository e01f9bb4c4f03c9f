/*
 * Shows modal message boxes, named dialogs and a file chooser with Qt widgets. Two registries
 * keyed by upper-cased name lead to a resource source or a factory, and dialogBoxParam tries the
 * resources first. A resource becomes a ResourceDialog, whose widgets' signals turn into
 * msg::Command calls to the dialog procedure until that calls endDialog. Meanwhile the procedure
 * works through the dialog's handle: the item and list functions look it up in the table of live
 * dialogs, so they find nothing once the dialog is destroyed, nor for a dialog a factory made.
 */
#include "platform/dialog/dialogtemplate.h"

#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <map>
#include <string>

namespace pf {

namespace {
// A function-local static is built on first use, so a registration from another file's static
// initialiser finds the map ready.
std::map<std::string, DialogFactory> &templates() {
  static std::map<std::string, DialogFactory> t;
  return t;
}
// Makes the registry key, so every lookup and registration must pass through here for names to
// match without regard to case. The cast to unsigned char is needed because toupper is undefined
// for negative char values, which bytes above 0x7F can be.
std::string upper(const char *s) {
  std::string u(s ? s : "");
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
std::map<std::string, DialogResourceSource> &resources() {
  static std::map<std::string, DialogResourceSource> r;
  return r;
}
// Takes the top-level window around the owner's widget, so the dialog is parented to the whole
// window; without a widget the dialog has no parent.
QWidget *ownerWidget(Window *owner) {
  WindowWidget *w = widgetOf(owner);
  return w ? w->window() : nullptr;
}

// Packs a command's wParam: id 5 with EditChange (0x300) gives 0x03000005. The mask keeps a
// negative id out of the notification's half, so -1 arrives as 0xFFFF.
constexpr WPARAM commandParam(int id, unsigned notification) {
  return static_cast<WPARAM>((static_cast<unsigned>(id) & 0xFFFF) | (notification << 16));
}

// A dialog built from a resource: its procedure sees it through a platform
// handle of its own, its controls by their ids.
class ResourceDialog : public QDialog {
 public:
  // Builds the widgets in the resource's order, buttons going to the bottom row wherever they
  // stand in the list. The signal handlers capture the id by value because the resource need not
  // outlive the constructor.
  ResourceDialog(QWidget *owner, const DialogResource &resource, DialogProc proc)
      : QDialog(owner), proc_(proc), handle_(newHandle()) {
    setWindowTitle(toQString(resource.caption.c_str()));
    auto *column = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The label just before an edit or list becomes its buddy, so the label's mnemonic moves the
    // focus there.
    QLabel *pendingLabel = nullptr;
    for (const DialogControl &c : resource.controls) {
      const int id = c.id;
      switch (c.kind) {
        case DialogControlKind::Label:
          pendingLabel = new QLabel(toQString(c.text.c_str()), this);
          column->addWidget(pendingLabel);
          add(id, pendingLabel);
          break;
        case DialogControlKind::Edit: {
          auto *edit = new QLineEdit(this);
          if (pendingLabel) pendingLabel->setBuddy(edit);
          column->addWidget(edit);
          connect(edit, &QLineEdit::textChanged, this, [this, id] { command(id, dn::EditChange); });
          add(id, edit);
          break;
        }
        case DialogControlKind::List: {
          auto *list = new QListWidget(this);
          if (pendingLabel) pendingLabel->setBuddy(list);
          column->addWidget(list);
          connect(list, &QListWidget::currentRowChanged, this, [this, id] { command(id, dn::ListSelChange); });
          connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { command(id, dn::ListDblClk); });
          add(id, list);
          break;
        }
        case DialogControlKind::Button:
        case DialogControlKind::DefaultButton: {
          auto *button = new QPushButton(toQString(c.text.c_str()), this);
          // Default and auto-default are set together: Qt makes push buttons in a dialog
          // auto-default, and a plain button would otherwise take over Enter when focused.
          button->setDefault(c.kind == DialogControlKind::DefaultButton);
          button->setAutoDefault(c.kind == DialogControlKind::DefaultButton);
          buttons->addWidget(button);
          connect(button, &QPushButton::clicked, this, [this, id] { command(id, dn::ButtonClicked); });
          add(id, button);
          break;
        }
      }
      // A label serves only the control directly after it; with Label, Edit, List the list gets no
      // buddy.
      if (c.kind != DialogControlKind::Label) pendingLabel = nullptr;
    }
    column->addLayout(buttons);
    // From here the handle resolves, which the InitDialog message relies on to reach the controls.
    live()[handle_] = this;
  }
  // The table entry goes first, so the handle no longer leads to a dialog that is being destroyed.
  ~ResourceDialog() override {
    live().erase(handle_);
    destroyWindow(handle_);
  }

  // Maps each handle to its dialog; several entries exist at once when a procedure opens a further
  // dialog.
  static std::map<Window *, ResourceDialog *> &live() {
    static std::map<Window *, ResourceDialog *> dialogs;
    return dialogs;
  }
  static ResourceDialog *of(Window *handle) {
    auto it = live().find(handle);
    return it == live().end() ? nullptr : it->second;
  }
  Window *handle() const { return handle_; }
  QWidget *item(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
  }
  // Null both for an unknown id and for a control of another kind, so callers need a single check.
  template <class T>
  T *itemAs(int id) const {
    return qobject_cast<T *>(item(id));
  }
  std::intptr_t send(unsigned message, WPARAM wParam, LPARAM lParam) {
    return proc_ ? proc_(handle_, message, wParam, lParam) : 0;
  }
  // Keeps the full result here because QDialog::done takes only an int. done hides the dialog
  // without deleting it, so the procedure can still read its controls after ending it.
  void finish(std::intptr_t result) {
    result_ = result;
    ended_ = true;
    QDialog::done(static_cast<int>(result));
  }
  std::intptr_t result() const { return result_; }
  bool ended() const { return ended_; }

  // Escape and the close box ask the procedure, as the Cancel button does.
  void reject() override { command(dlgid::Cancel, dn::ButtonClicked); }

 private:
  // Controls with id 0 are shown but cannot be looked up; of two controls with the same id the
  // later one is found.
  void add(int id, QWidget *w) {
    if (id) items_[id] = w;
  }
  // Drops notifications until InitDialog has returned, so filling in texts and lists there does
  // not call the procedure back. Escape and the close box come through here too and close nothing
  // themselves: the dialog stays open unless the procedure ends it.
  void command(int id, unsigned notification) {
    if (initialised_) send(msg::Command, commandParam(id, notification), 0);
  }

 public:
  // Set by runResourceDialog once InitDialog has returned; command sends nothing before that.
  bool initialised_ = false;

 private:
  DialogProc proc_;
  Window *handle_;
  std::map<int, QWidget *> items_;
  // Stays 0 if the dialog closes without finish.
  std::intptr_t result_ = 0;
  // Tells runResourceDialog that the dialog ended during InitDialog; calling exec then would show
  // it again.
  bool ended_ = false;
};

// Builds, initialises and runs one dialog, then deletes it. The order matters: InitDialog goes out
// before commands are let through and before the dialog shows.
std::intptr_t runResourceDialog(DialogResourceSource source, Window *owner, DialogProc proc, LPARAM init) {
  const DialogResource resource = source();
  auto *dialog = new ResourceDialog(ownerWidget(owner), resource, proc);
  // The dialog can be deleted along with its owner while exec runs its event loop; the guard then
  // turns null, the result is 0 and nothing is deleted twice.
  QPointer<ResourceDialog> guard(dialog);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->adjustSize();
  dialog->send(msg::InitDialog, 0, init);
  dialog->initialised_ = true;
  // The procedure may end the dialog while it starts.
  if (!dialog->ended()) dialog->exec();
  const std::intptr_t result = guard ? guard->result() : 0;
  if (guard) delete guard.data();
  return result;
}
}  // namespace

// Splits the style into its low hex digit for the buttons and the next for the icon: 0x24 gives
// YesNo (0x4) with IconQuestion (0x20). Bits outside both masks, such as TaskModal, change
// nothing, and an unknown button type gets a lone Ok. Without an application object the answer is
// 0, which is no button's value.
int messageBox(Window *owner, const char *text, const char *caption, unsigned style) {
  if (!qApp) return 0;
  QMessageBox box(ownerWidget(owner));
  box.setText(toQString(text));
  box.setWindowTitle(toQString(caption));
  box.setWindowModality(Qt::ApplicationModal);
  switch (style & mb::IconMask) {
    case mb::IconHand: box.setIcon(QMessageBox::Critical); break;
    case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
    case mb::IconExclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::IconAsterisk: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Pairs Qt's button with the answer value callers expect; the order in the list matters, as the
  // first becomes the default.
  struct Button {
    QMessageBox::StandardButton button;
    int answer;
  };
  std::vector<Button> buttons;
  switch (style & mb::TypeMask) {
    case mb::OkCancel: buttons = {{QMessageBox::Ok, answer::Ok}, {QMessageBox::Cancel, answer::Cancel}}; break;
    case mb::AbortRetryIgnore:
      buttons = {{QMessageBox::Abort, answer::Abort}, {QMessageBox::Retry, answer::Retry}, {QMessageBox::Ignore, answer::Ignore}};
      break;
    case mb::YesNoCancel:
      buttons = {{QMessageBox::Yes, answer::Yes}, {QMessageBox::No, answer::No}, {QMessageBox::Cancel, answer::Cancel}};
      break;
    case mb::YesNo: buttons = {{QMessageBox::Yes, answer::Yes}, {QMessageBox::No, answer::No}}; break;
    case mb::RetryCancel: buttons = {{QMessageBox::Retry, answer::Retry}, {QMessageBox::Cancel, answer::Cancel}}; break;
    default: buttons = {{QMessageBox::Ok, answer::Ok}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const Button &b : buttons) set |= b.button;
  box.setStandardButtons(set);
  box.setDefaultButton(buttons.front().button);
  // Closing the box means Cancel when there is one, else the only button.
  for (const Button &b : buttons)
    if (b.answer == answer::Cancel || buttons.size() == 1) box.setEscapeButton(b.button);
  box.exec();
  // Maps the clicked button back to its answer. If none matches, the result is Cancel, or the only
  // button's answer when there is just one.
  const auto chosen = box.standardButton(box.clickedButton());
  for (const Button &b : buttons)
    if (b.button == chosen) return b.answer;
  for (const Button &b : buttons)
    if (b.answer == answer::Cancel) return b.answer;
  return buttons.size() == 1 ? buttons.front().answer : answer::Cancel;
}

void messageBeep() { QApplication::beep(); }

// A second registration under the same name replaces the first, and a null factory removes it.
void registerDialogTemplate(const char *name, DialogFactory factory) {
  if (!name) return;
  if (factory)
    templates()[upper(name)] = factory;
  else
    templates().erase(upper(name));
}

bool dialogTemplateExists(const char *name) {
  return name && (templates().count(upper(name)) || resources().count(upper(name)));
}

// Kept apart from the templates: a resource hides a template of the same name, which comes back
// into use when the resource is removed.
void registerDialogResource(const char *name, DialogResourceSource source) {
  if (!name) return;
  if (source)
    resources()[upper(name)] = source;
  else
    resources().erase(upper(name));
}

std::intptr_t dialogBox(Instance *instance, const char *name, Window *owner, DialogProc proc) {
  return dialogBoxParam(instance, name, owner, proc, 0);
}

// Gives -1 without an application object, for a null or unknown name, and when the factory returns
// null. A procedure may also end its dialog with -1, which the caller cannot tell apart.
std::intptr_t dialogBoxParam(Instance *, const char *name, Window *owner, DialogProc proc, LPARAM init) {
  if (!qApp || !name) return -1;
  if (auto r = resources().find(upper(name)); r != resources().end())
    return runResourceDialog(r->second, owner, proc, init);
  auto it = templates().find(upper(name));
  if (it == templates().end()) return -1;
  // Guarded because the dialog may already be gone when exec returns, for instance with its owner.
  QPointer<QDialog> dialog = it->second(ownerWidget(owner), proc);
  if (!dialog) return -1;
  dialog->setWindowModality(Qt::ApplicationModal);
  const int result = dialog->exec();
  if (dialog) delete dialog.data();
  return result;
}

// Only records the result and hides the dialog; runResourceDialog deletes it after exec returns.
// False means the handle belongs to no live resource dialog.
bool endDialog(Window *dialog, std::intptr_t result) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  if (!d) return false;
  d->finish(result);
  return true;
}

void setDialogCaption(Window *dialog, const char *text) {
  if (ResourceDialog *d = ResourceDialog::of(dialog)) d->setWindowTitle(toQString(text ? text : ""));
}

std::string dialogCaption(Window *dialog) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  return d ? fromQString(d->windowTitle()) : std::string();
}

// Tries the kinds that carry a text in turn. An empty answer can also mean an unknown dialog or
// id, or a list.
std::string dialogItemText(Window *dialog, int id) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  if (!d) return {};
  if (auto *edit = d->itemAs<QLineEdit>(id)) return fromQString(edit->text());
  if (auto *label = d->itemAs<QLabel>(id)) return fromQString(label->text());
  if (auto *button = d->itemAs<QPushButton>(id)) return fromQString(button->text());
  return {};
}

// Changing an edit's text sends EditChange before this returns, once InitDialog is over, so a
// procedure that sets text in answer to EditChange is re-entered. A null text counts as empty.
bool setDialogItemText(Window *dialog, int id, const char *text) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  if (!d) return false;
  const QString t = toQString(text ? text : "");
  if (auto *edit = d->itemAs<QLineEdit>(id)) edit->setText(t);
  else if (auto *label = d->itemAs<QLabel>(id)) label->setText(t);
  else if (auto *button = d->itemAs<QPushButton>(id)) button->setText(t);
  else return false;
  return true;
}

// Zero or less restores 32767, QLineEdit's own default. Text already longer than the new limit is
// cut.
bool limitDialogItemText(Window *dialog, int id, int characters) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  auto *edit = d ? d->itemAs<QLineEdit>(id) : nullptr;
  if (!edit) return false;
  edit->setMaxLength(characters > 0 ? characters : 32767);
  return true;
}

bool selectDialogItemText(Window *dialog, int id) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  auto *edit = d ? d->itemAs<QLineEdit>(id) : nullptr;
  if (!edit) return false;
  edit->selectAll();
  edit->setFocus();
  return true;
}

// Works for a control of any kind, given a nonzero id.
bool focusDialogItem(Window *dialog, int id) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  QWidget *w = d ? d->item(id) : nullptr;
  if (!w) return false;
  w->setFocus();
  return true;
}

bool enableDialogItem(Window *dialog, int id, bool enable) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  QWidget *w = d ? d->item(id) : nullptr;
  if (!w) return false;
  w->setEnabled(enable);
  return true;
}

// False for a missing control as well as a disabled one.
bool isDialogItemEnabled(Window *dialog, int id) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  QWidget *w = d ? d->item(id) : nullptr;
  return w && w->isEnabled();
}

// Emptying a list that has a current row moves that row to -1, so ListSelChange can reach the
// procedure during the call.
bool listReset(Window *dialog, int id) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  auto *list = d ? d->itemAs<QListWidget>(id) : nullptr;
  if (!list) return false;
  list->clear();
  return true;
}

// Appends at the end, so the new line's index is the count before the call.
bool listAdd(Window *dialog, int id, const char *text) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  auto *list = d ? d->itemAs<QListWidget>(id) : nullptr;
  if (!list) return false;
  list->addItem(toQString(text ? text : ""));
  return true;
}

// 0 may mean an empty list or no such list.
int listCount(Window *dialog, int id) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  auto *list = d ? d->itemAs<QListWidget>(id) : nullptr;
  return list ? list->count() : 0;
}

int listCurrent(Window *dialog, int id) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  auto *list = d ? d->itemAs<QListWidget>(id) : nullptr;
  return list ? list->currentRow() : -1;
}

// An index out of range gives an empty string, so the -1 of listCurrent can be passed straight in.
std::string listText(Window *dialog, int id, int index) {
  ResourceDialog *d = ResourceDialog::of(dialog);
  auto *list = d ? d->itemAs<QListWidget>(id) : nullptr;
  QListWidgetItem *item = list ? list->item(index) : nullptr;
  return item ? fromQString(item->text()) : std::string();
}

// Walks the parts between bars, alternating description and pattern. "Text (*.txt)|*.txt|All
// (*.*)|*.*" yields "Text (*.txt)" and "All (*.*)". A description with no bar after it has no
// pattern and is dropped, so a plain "Text (*.txt)" yields no lines.
QStringList filterLines(const std::string &filter) {
  QStringList lines;
  std::size_t at = 0;
  bool description = true;
  // The equal case handles a filter ending in a bar: the last part is then empty and adds nothing.
  while (at <= filter.size()) {
    const std::size_t bar = filter.find('|', at);
    std::string part = filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) part.erase(0, 1);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.pop_back();
    // Only the descriptions are kept: each names its patterns in parentheses.
    if (description && !part.empty() && bar != std::string::npos) lines << toQString(part);
    description = !description;
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return lines;
}

// Maps the start path through browseDirectory, runs the dialog and maps the choice back with
// toSystemPath. Paths pass between QString and std::string as UTF-8 here.
std::string chooseFile(QWidget *parent, const QString &title, const std::string &start, const QStringList &filters,
                       ChooseFor use) {
  const QFileInfo startAt(QString::fromStdString(browseDirectory(start)));
  // A start that is not an existing folder opens its parent folder; its file name is selected
  // further down.
  QFileDialog dialog(parent, title, startAt.isDir() ? startAt.filePath() : startAt.path());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (use == ChooseFor::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt does not ask before an existing file is chosen for writing, so that question is left to
    // the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!start.empty() && !startAt.isDir()) dialog.selectFile(startAt.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return toSystemPath(dialog.selectedFiles().first().toUtf8().toStdString());
}

}  // namespace pf
