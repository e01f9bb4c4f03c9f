/*
 * Confirms a printer, pumps waiting messages and checks file titles, in separate helpers that
 * share no state. The print dialog offers no choice of printer: it names the default one and lets
 * the user accept or cancel.
 */
#include "tools/docgen/DocPrintDialog.h"

#include "platform/print/printer.h"
#include "platform/qt/qtstring.h"
#include "platform/window/window.h"
#include "tools/docgen/DocResources.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

bool DocPrintDialog(QWidget *owner, std::string *device, std::string *driver, std::string *port) {
  const std::string profile = pf::defaultPrinterProfile();
  const std::size_t a = profile.find(',');
  // Two commas are needed: for "Laser,drv,LPT1:" a is 5 and b is 9, so the driver is the 3
  // characters from 6. With fewer commas b is npos and OK stays disabled.
  const std::size_t b = a == std::string::npos ? a : profile.find(',', a + 1);
  QDialog dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Print"));
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(b == std::string::npos ? QStringLiteral("No printer is set up.")
                                                      : QStringLiteral("Printer: %1").arg(pf::toQString(profile.substr(0, a))),
                               &dialog));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setEnabled(b != std::string::npos);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // On false the three outputs are left untouched.
  if (dialog.exec() != QDialog::Accepted || b == std::string::npos) return false;
  *device = profile.substr(0, a);
  *driver = profile.substr(a + 1, b - a - 1);
  *port = profile.substr(b + 1);
  return true;
}

void DocPumpMessages() { pf::processPendingMessages(); }

bool DocFileTitleValid(const char *name) {
  if (!name || !*name) return false;
  const std::size_t n = std::strlen(name);
  // The length counts bytes, and 260 is the longest accepted.
  if (n >= 261) return false;
  if (name[n - 1] == '\\' || name[n - 1] == '/' || name[n - 1] == ':') return false;
  for (const char *p = name; *p; ++p) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative and fail the
    // test against 0x20.
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || std::strchr("*?\"<>|", c)) return false;
  }
  return true;
}
