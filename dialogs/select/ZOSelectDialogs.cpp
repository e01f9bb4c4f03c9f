#include "dialogs/select/ZOSelectDialogs.h"

#include "desktop/VekDictionary.h"
#include "platform/qt/qtstring.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr UINT kLoadManual = 3640, kSelectToolboxes = 3641;

QDialogButtonBox *okCancel(QDialog *dialog) {
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

std::string lookup(const ZOStringMap &map, const std::string &key, std::string &out) {
  auto it = map.find(key);
  if (it == map.end()) return {};
  out = it->second;
  return out;
}

}  // namespace

// ---- vek selector ---------------------------------------------------------------------

ZOLoadManual::ZOLoadManual(const std::string &nameTableFile, const std::string &title, QWidget *parent)
    : ZODialog(kLoadManual, parent) {
  setWindowTitle(pf::toQString(title));
  CVekDict classes;
  classes.ReadNameTable(nameTableFile);
  CVekDictDll libraries;
  libraries.ReadNameTable(nameTableFile);
  classes_.insert(classes.begin(), classes.end());
  libraries_.insert(libraries.begin(), libraries.end());
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(FormsText("dlg3640.list"), this));
  list_ = new QListWidget(this);
  for (const auto &[nick, cls] : classes_) list_->addItem(pf::toQString(nick));
  if (list_->count()) list_->setCurrentRow(0);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  layout->addWidget(list_);
  target_ = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    auto *radio = new QRadioButton(FormsText("dlg3640.target" + std::to_string(i)), this);
    target_->addButton(radio, i);
    layout->addWidget(radio);
  }
  target_->button(0)->setChecked(true);
  layout->addWidget(okCancel(this));
}

std::string ZOLoadManual::SelectedNickName() const {
  QListWidgetItem *item = list_->currentItem();
  return item ? pf::fromQString(item->text()) : std::string();
}

int ZOLoadManual::ClassNameFromNickName(const std::string &nick, std::string &out) const {
  return lookup(classes_, nick, out).empty() ? 0 : 1;
}

int ZOLoadManual::DllNameFromNickName(const std::string &nick, std::string &out) const {
  return lookup(libraries_, nick, out).empty() ? 0 : 1;
}

void ZOLoadManual::accept() {
  if (SelectedNickName().empty()) return;
  m_nLoadTarget = target_->checkedId() == 1 ? 1 : 0;
  ZODialog::accept();
}

// ---- toolbox selection ----------------------------------------------------------------

ZOSelectToolboxPage::ZOSelectToolboxPage(const std::string &nameTableFile, int pageKind, const std::string &title,
                                         const std::string &label, ZOStringMap *selection)
    : kind_(pageKind), title_(title), selection_(selection) {
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(pf::toQString(label), this));
  list_ = new QListWidget(this);
  layout->addWidget(list_);
  CVekDictPage pages;
  pages.ReadNameTable(nameTableFile);
  std::vector<std::string> seen;
  for (const std::string &name : pages.GetPageList(pageKind)) {
    // A toolbox whose entries are split over the table has several headings.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    auto *item = new QListWidgetItem(pf::toQString(name), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    bool checked = false;
    if (selection_) {
      auto it = selection_->find(name);
      checked = it != selection_->end() && it->second != "UNCHECKED";
    }
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

void ZOSelectToolboxPage::OnOK() {
  if (!selection_) return;
  selection_->clear();
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem *item = list_->item(i);
    (*selection_)[pf::fromQString(item->text())] = item->checkState() == Qt::Checked ? "CHECKED" : "UNCHECKED";
  }
}

ZOSelectToolboxes::ZOSelectToolboxes(const char *caption, QWidget *parent, UINT firstPage)
    : ZODialog(kSelectToolboxes, parent), first_(firstPage) {
  setWindowTitle(pf::toQString(caption));
  auto *layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  layout->addWidget(okCancel(this));
}

void ZOSelectToolboxes::AddPage(ZOSelectToolboxPage *page) {
  pages_.push_back(page);
  tabs_->addTab(page, pf::toQString(page->Title()));
}

int ZOSelectToolboxes::DoModal() {
  if (first_ < UINT(tabs_->count())) tabs_->setCurrentIndex(int(first_));
  return ZODialog::DoModal();
}

void ZOSelectToolboxes::accept() {
  for (ZOSelectToolboxPage *page : pages_) page->OnOK();
  ZODialog::accept();
}
