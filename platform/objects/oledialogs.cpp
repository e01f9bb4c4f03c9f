/*
 * Two modal dialogs that let the user pick an object to insert or a form in which to paste. Each
 * one stores its settings first and creates its widgets only on the first DoModal, so flags,
 * exclusions, the file name and the link permission have to be set before that call. The widgets'
 * signals keep the OK button in step with what can be chosen, and accepting copies the choice into
 * plain members. The caller reads these through the getters once DoModal has returned 1.
 */
#include "platform/objects/oledialogs.h"

#include "platform/dialog/dialog.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pf {

OleInsertDialog::OleInsertDialog(unsigned flags, QWidget *parent) : QDialog(parent), flags_(flags) {
  setWindowTitle(QStringLiteral("Insert Object"));
  setObjectName(QStringLiteral("InsertObject"));
}

void OleInsertDialog::build() {
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  auto *choices = new QVBoxLayout;
  newButton_ = new QRadioButton(QStringLiteral("Create &New"), this);
  fileButton_ = new QRadioButton(QStringLiteral("Create from &File"), this);
  choices->addWidget(newButton_);
  choices->addWidget(fileButton_);
  choices->addStretch();
  top->addLayout(choices);

  auto *right = new QVBoxLayout;
  classList_ = new QListWidget(this);
  classList_->setObjectName(QStringLiteral("ObjectType"));
  for (const InsertableClass &c : insertableClasses()) {
    bool hidden = false;
    for (const CLSID &x : excluded_) hidden |= x == c.clsid;
    if (hidden) continue;
    // listed_ grows in step with the list's rows, because choose() uses the row as an index into
    // it: with the second of three classes excluded, row 1 is the third class.
    listed_.push_back(c);
    classList_->addItem(c.name);
  }
  // With no class to list the row stays -1, and refresh then keeps OK disabled for Create New.
  if (classList_->count()) classList_->setCurrentRow(0);
  // The labels' mnemonics lead to their fields; without a buddy the
  // ampersand would show.
  auto *typeLabel = new QLabel(QStringLiteral("Object &Type:"), this);
  typeLabel->setBuddy(classList_);
  right->addWidget(typeLabel);
  right->addWidget(classList_);
  auto *fileRow = new QHBoxLayout;
  fileEdit_ = new QLineEdit(toQString(fileName_), this);
  fileEdit_->setObjectName(QStringLiteral("File"));
  browse_ = new QPushButton(QStringLiteral("&Browse..."), this);
  fileRow->addWidget(fileEdit_);
  fileRow->addWidget(browse_);
  auto *fileLabel = new QLabel(QStringLiteral("Fi&le:"), this);
  fileLabel->setBuddy(fileEdit_);
  right->addWidget(fileLabel);
  right->addLayout(fileRow);
  link_ = new QCheckBox(QStringLiteral("&Link"), this);
  link_->setChecked(flags_ & kCheckLink);
  right->addWidget(link_);
  top->addLayout(right);
  layout->addLayout(top);
  iconBox_ = new QCheckBox(QStringLiteral("&Display As Icon"), this);
  iconBox_->setChecked(flags_ & kDisplayAsIcon);
  layout->addWidget(iconBox_);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  if (flags_ & kShowHelp) buttons->addButton(QDialogButtonBox::Help);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  // Shows the fields of the chosen way and hides the other's. OK needs a non-empty file name in
  // one case and a selected row in the other.
  auto refresh = [this] {
    const bool fromFile = fileButton_->isChecked();
    classList_->setVisible(!fromFile);
    fileEdit_->setVisible(fromFile);
    browse_->setVisible(fromFile);
    link_->setVisible(fromFile);
    ok_->setEnabled(fromFile ? !fileEdit_->text().isEmpty() : classList_->currentRow() >= 0);
  };
  // The two radio buttons share a parent and so exclude each other: either change toggles
  // newButton_, and one connection serves both.
  connect(newButton_, &QRadioButton::toggled, this, refresh);
  connect(fileEdit_, &QLineEdit::textChanged, this, refresh);
  connect(classList_, &QListWidget::currentRowChanged, this, refresh);
  connect(classList_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
  connect(browse_, &QPushButton::clicked, this, [this] {
    const std::string file = chooseFile(this, QStringLiteral("Browse"), {}, {}, ChooseFor::Open);
    if (!file.empty()) fileEdit_->setText(toQString(file));
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  (flags_ & kSelectCreateFromFile ? fileButton_ : newButton_)->setChecked(true);
  // Called directly because preselecting fileButton_ does not toggle newButton_, which was not
  // checked before, and so sends no signal to refresh.
  refresh();
}

// Double click and OK both end here. The choice is tested again, and a return without accept()
// leaves the dialog open; selection_, and chosen_ or fileName_, are set just before accepting.
void OleInsertDialog::choose() {
  icon_ = iconBox_->isChecked();
  if (fileButton_->isChecked()) {
    if (fileEdit_->text().isEmpty()) return;
    // A path typed or pasted in POSIX form enters the system in its own form.
    fileName_ = typedPath(fromQString(fileEdit_->text().trimmed()));
    // The Link box counts only here; its tick, which a flag may have set, has no effect on Create
    // New.
    selection_ = link_->isChecked() ? Selection::LinkToFile : Selection::CreateFromFile;
  } else {
    const int row = classList_->currentRow();
    if (row < 0 || row >= int(listed_.size())) return;
    chosen_ = listed_[std::size_t(row)];
    selection_ = Selection::CreateNew;
  }
  accept();
}

int OleInsertDialog::DoModal() {
  if (!layout()) build();
  return exec() == QDialog::Accepted ? 1 : 2;
}

OlePasteSpecialDialog::OlePasteSpecialDialog(unsigned flags, const QMimeData *data, QWidget *parent)
    : QDialog(parent), flags_(flags), data_(data) {
  setWindowTitle(QStringLiteral("Paste Special"));
  setObjectName(QStringLiteral("PasteSpecial"));
}

// The data given is borrowed, not owned. Without it the clipboard is asked again on each call, so
// the pointer should not be kept.
const QMimeData *OlePasteSpecialDialog::Data() const {
  return data_ ? data_ : QApplication::clipboard()->mimeData();
}

void OlePasteSpecialDialog::build() {
  formats_ = pasteFormats(Data());
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  auto *choices = new QVBoxLayout;
  auto *paste = new QRadioButton(QStringLiteral("&Paste"), this);
  auto *pasteLink = new QRadioButton(QStringLiteral("Paste &Link"), this);
  choices->addWidget(paste);
  choices->addWidget(pasteLink);
  choices->addStretch();
  top->addLayout(choices);
  auto *right = new QVBoxLayout;
  auto *asLabel = new QLabel(QStringLiteral("&As:"), this);
  auto *list = new QListWidget(this);
  list->setObjectName(QStringLiteral("Formats"));
  asLabel->setBuddy(list);
  right->addWidget(asLabel);
  right->addWidget(list);
  top->addLayout(right);
  layout->addLayout(top);
  auto *iconBox = new QCheckBox(QStringLiteral("&Display As Icon"), this);
  layout->addWidget(iconBox);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  if (flags_ & kShowHelp) buttons->addButton(QDialogButtonBox::Help);
  QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  // The list shows what the chosen way can take: every format to paste,
  // the ones with a link source to link.
  auto fill = [this, list, pasteLink, ok] {
    // shown_ maps rows to formats: if only the third of three formats can link, linking gives
    // shown_ = {2}, and row 0 stands for formats_[2].
    shown_.clear();
    list->clear();
    const bool linking = pasteLink->isChecked();
    for (std::size_t i = 0; i < formats_.size(); ++i) {
      if (linking && !formats_[i].canLink) continue;
      shown_.push_back(i);
      list->addItem(formats_[i].name);
    }
    if (list->count()) list->setCurrentRow(0);
    ok->setEnabled(list->count() > 0);
  };
  bool anyLink = false;
  for (const PasteFormat &f : formats_) anyLink |= f.canLink;
  // linkAllowed_ starts false, so Paste Link stays disabled until AddStandardFormats allows it and
  // some format can link. This comes before the preselection below, which asks whether the button
  // is enabled.
  pasteLink->setEnabled(linkAllowed_ && anyLink);
  connect(pasteLink, &QRadioButton::toggled, this, fill);
  auto take = [this, list, pasteLink, iconBox] {
    const int row = list->currentRow();
    if (row < 0 || row >= int(shown_.size())) return;
    chosen_ = formats_[shown_[std::size_t(row)]];
    link_ = pasteLink->isChecked();
    icon_ = iconBox->isChecked();
    accept();
  };
  connect(buttons, &QDialogButtonBox::accepted, this, take);
  connect(list, &QListWidget::itemDoubleClicked, this, take);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  ((flags_ & kSelectPasteLink) && pasteLink->isEnabled() ? pasteLink : paste)->setChecked(true);
  // Needed when Paste is preselected, as pasteLink then sends no toggled signal. After a
  // preselected Paste Link it fills the list a second time with the same rows.
  fill();
}

int OlePasteSpecialDialog::DoModal() {
  if (!layout()) build();
  return exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace pf
