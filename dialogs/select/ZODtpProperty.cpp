/*
 * Shows the desk top's runtime title in a one-line form; OK and Cancel are wired to end the
 * dialog, and the edited title is stored when SetDtpValue is called.
 */
#include "dialogs/select/ZODtpProperty.h"

#include "desktop/DesktopGlobals.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxObject.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
// Null when the base window is missing or is no ZoDeskTop, so the result has to be tested.
ZoDeskTop *desk() { return dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow()); }
}  // namespace

ZODtpProperty::ZODtpProperty(QWidget *parent) : ZODialog(3645, parent) {
  auto *layout = new QFormLayout(this);
  title_ = new QLineEdit(this);
  // Without a desk top or a title the field starts empty.
  if (ZoDeskTop *d = desk())
    if (d->RuntimeTitle()) title_->setText(pf::toQString(d->RuntimeTitle()));
  layout->addRow(FormsText("dlg3645.title"), title_);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
}

void ZODtpProperty::SetDtpValue() {
  std::string title = pf::fromQString(title_->text());
  SetRuntimeTitle(title.data());
}
