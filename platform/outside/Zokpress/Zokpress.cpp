#include "platform/outside/Zokpress/Zokpress.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <cstring>

namespace {

char *copyText(const char *text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char *copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

QDialogButtonBox *okCancel(QDialog *dialog) {
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

ZoPrintInf::ZoPrintInf(char *name) : name_(copyText(name)) {}
ZoPrintInf::~ZoPrintInf() { delete[] name_; }

ZoPrintList::ZoPrintList(ZoSimpleVek *vek) : vek_(vek) {}
ZoPrintList::~ZoPrintList() = default;

NxPrintSetWindow::NxPrintSetWindow(ZoPrintInf *info, ZoPrintList *list) : info_(info), list_(list) {}
NxPrintSetWindow::~NxPrintSetWindow() = default;

char NxPrintSetWindow::Open() {
  if (!info_ || !list_) return 0;
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Print"));
  auto *form = new QFormLayout(&dialog);
  auto *type = new QComboBox(&dialog);
  type->addItem(QStringLiteral("Printer"), 1);
  type->addItem(QStringLiteral("PostScript"), 0);
  type->setCurrentIndex(info_->get_type() == 1 ? 0 : 1);
  auto *copies = new QSpinBox(&dialog);
  copies->setRange(1, 999);
  copies->setValue(info_->Copies());
  form->addRow(QStringLiteral("Output:"), type);
  form->addRow(QStringLiteral("Copies:"), copies);
  form->addRow(okCancel(&dialog));
  if (dialog.exec() != QDialog::Accepted) return 0;
  info_->set_type(static_cast<char>(type->currentData().toInt()));
  info_->Copies() = copies->value();
  return 1;
}

ZoPrintExec::ZoPrintExec(ZoPrintInf *info, ZoPrintList *list) : info_(info), list_(list) {}
ZoPrintExec::~ZoPrintExec() = default;

// The pages themselves are drawn by the printing back ends; the run only
// checks that it has something to run over.
char ZoPrintExec::print_execute() { return info_ && list_ ? 1 : 0; }

NxPageSetWindow::NxPageSetWindow(ZoPrintInf *info) : info_(info) {}
NxPageSetWindow::~NxPageSetWindow() = default;

char NxPageSetWindow::Open(HWND) {
  if (!info_) return 0;
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Page Setup"));
  auto *form = new QFormLayout(&dialog);
  auto *orientation = new QComboBox(&dialog);
  orientation->addItem(QStringLiteral("Portrait"));
  orientation->addItem(QStringLiteral("Landscape"));
  orientation->setCurrentIndex(info_->Orientation() == 1 ? 1 : 0);
  form->addRow(QStringLiteral("Orientation:"), orientation);
  static const char *const sides[4] = {"Left (mm):", "Top (mm):", "Right (mm):", "Bottom (mm):"};
  QSpinBox *margins[4];
  for (int i = 0; i < 4; ++i) {
    margins[i] = new QSpinBox(&dialog);
    margins[i]->setRange(0, 100);
    margins[i]->setValue(info_->Margin(i));
    form->addRow(QString::fromLatin1(sides[i]), margins[i]);
  }
  form->addRow(okCancel(&dialog));
  if (dialog.exec() != QDialog::Accepted) return 0;
  info_->Orientation() = orientation->currentIndex();
  for (int i = 0; i < 4; ++i) info_->Margin(i) = margins[i]->value();
  return 1;
}
