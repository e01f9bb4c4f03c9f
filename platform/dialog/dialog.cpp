#include "platform/dialog/dialogtemplate.h"

#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cctype>
#include <map>
#include <string>

namespace pf {

namespace {
std::map<std::string, DialogFactory> &templates() {
  static std::map<std::string, DialogFactory> t;
  return t;
}
std::string upper(const char *s) {
  std::string u(s ? s : "");
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
QWidget *ownerWidget(Window *owner) {
  WindowWidget *w = widgetOf(owner);
  return w ? w->window() : nullptr;
}
}  // namespace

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
  const auto chosen = box.standardButton(box.clickedButton());
  for (const Button &b : buttons)
    if (b.button == chosen) return b.answer;
  for (const Button &b : buttons)
    if (b.answer == answer::Cancel) return b.answer;
  return buttons.size() == 1 ? buttons.front().answer : answer::Cancel;
}

void messageBeep() { QApplication::beep(); }

void registerDialogTemplate(const char *name, DialogFactory factory) {
  if (!name) return;
  if (factory)
    templates()[upper(name)] = factory;
  else
    templates().erase(upper(name));
}

bool dialogTemplateExists(const char *name) { return name && templates().count(upper(name)); }

std::intptr_t dialogBox(Instance *, const char *name, Window *owner, DialogProc proc) {
  if (!qApp || !name) return -1;
  auto it = templates().find(upper(name));
  if (it == templates().end()) return -1;
  QPointer<QDialog> dialog = it->second(ownerWidget(owner), proc);
  if (!dialog) return -1;
  dialog->setWindowModality(Qt::ApplicationModal);
  const int result = dialog->exec();
  if (dialog) delete dialog.data();
  return result;
}

}  // namespace pf
