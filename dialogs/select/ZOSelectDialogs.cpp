/*
 * Runs two choosers fed from name tables: one picks a single vek, the other ticks toolboxes on
 * tabbed pages. In the first, opening reads the table into a map and the list, and accepting
 * copies the controls into members before the look-ups and the file check use them. In the second,
 * the pages are added before the sheet runs; each fills its list from the table and a caller's
 * map, and OK has each write its ticks back to that map.
 */
#include "dialogs/select/ZOSelectDialogs.h"

#include "desktop/VekDictionary.h"
#include "dialogs/ZoFormsSupport.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"
#include "platform/qt/qtstring.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT kLoadManual = 3622, kSelectToolboxes = 3641;

// OK and Cancel at the right under the content.
void addOkCancel(QDialog *dialog, QBoxLayout *layout) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  AddOkCancel(dialog, row);
  layout->addLayout(row);
}

// A missing key leaves out as it was, while a key with an empty value empties it; both return an
// empty string, so the callers report 0 for either.
std::string lookup(const ZOStringMap &map, const std::string &key, std::string &out) {
  auto it = map.find(key);
  if (it == map.end()) return {};
  out = it->second;
  return out;
}

}  // namespace

// ---- vek selector ---------------------------------------------------------------------

namespace {

// These numbers also pair the controls with their entries in the help table and, for the group and
// the radio buttons, form the text keys, such as "dlg3622.36101".
enum : int { IDC_VEKLIST = 36091, IDC_TARGET = 36118, IDC_VEK = 36101, IDC_SAMPLE = 36102 };
// clang-format off
const DWORD kLoadManualHelp[] = {IDC_VEKLIST, 0x8D0B, IDC_TARGET, 0x8D16, IDC_VEK, 0x8D05, IDC_SAMPLE, 0x8D06, 0, 0};
// clang-format on

}  // namespace

ZOLoadManual::ZOLoadManual(const std::string &nameTableFile, const std::string &title, QWidget *parent)
    : ZODialog(kLoadManual, parent), nameTable_(nameTableFile), title_(title) {
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel(FormsText("dlg3622.label"), this);
  layout->addWidget(label);
  list_ = new QListWidget(this);
  list_->setSortingEnabled(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SetControlId(list_, IDC_VEKLIST);
  label->setBuddy(list_);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkVeklist(); });
  layout->addWidget(list_);
  auto *group = new QGroupBox(FormsText("dlg3622.36118"), this);
  SetControlId(group, IDC_TARGET);
  auto *radios = new QVBoxLayout(group);
  target_ = new QButtonGroup(this);
  const int ids[] = {IDC_VEK, IDC_SAMPLE};
  for (int i = 0; i < 2; ++i) {
    auto *radio = new QRadioButton(FormsText("dlg3622." + std::to_string(ids[i])), group);
    SetControlId(radio, ids[i]);
    // The button's index in the group is the value of m_nLoadTarget it stands for: 0 for the
    // first, 1 for the second.
    target_->addButton(radio, i);
    radios->addWidget(radio);
  }
  target_->button(0)->setChecked(true);
  group_ = group;
  layout->addWidget(group);
  addOkCancel(this, layout);
}

// The title alone decides the mode, and it is compared anew on each call; if the string cannot be
// loaded, the dialog acts as the ordinary chooser.
bool ZOLoadManual::IsManualUse() const {
  std::string manual;
  return LoadDialogString(36297, manual) && title_ == manual;
}

bool ZOLoadManual::OnInitDialog() {
  setWindowTitle(pf::toQString(title_));
  if (IsManualUse()) {
    group_->setEnabled(false);
    group_->hide();
    // Fixed at 1 with the choice hidden, so that accept goes through CheckLoadFile; DoDataExchange
    // leaves the value alone in this mode.
    m_nLoadTarget = 1;
  }
  ZODialog::OnInitDialog();
  CVekDictDll libraries;
  libraries.ReadNameTable(nameTable_);
  libraries_.clear();
  libraries_.insert(libraries.begin(), libraries.end());
  FillListBox();
  // The list is sorted, so row 0 is the first name in sort order, not the first in the table.
  if (list_->count()) list_->setCurrentRow(0);
  return true;
}

// The list keeps the names sorted and its horizontal scroll bar reaches the
// widest of them by itself.
void ZOLoadManual::FillListBox() {
  for (const auto &[nick, dll] : libraries_) list_->addItem(pf::toQString(nick));
}

void ZOLoadManual::DoDataExchange(ZODataExchange *dx) {
  if (dx->m_bSaveAndValidate) {
    // The only place that sets selected_; until a saving pass has run, the look-ups search for an
    // empty name.
    selected_ = SelectedNickName();
    if (!IsManualUse()) m_nLoadTarget = target_->checkedId() == 1 ? 1 : 0;
  } else if (!IsManualUse()) {
    target_->button(m_nLoadTarget == 1 ? 1 : 0)->setChecked(true);
  }
}

const DWORD *ZOLoadManual::GetHelpIDs() { return kLoadManualHelp; }

std::string ZOLoadManual::SelectedNickName() const {
  QListWidgetItem *item = list_->currentItem();
  return item ? pf::fromQString(item->text()) : std::string();
}

int ZOLoadManual::ClassNameFromNickName(const std::string &, std::string &out) {
  // The class table is read at the first request and kept, unlike the libraries, which
  // OnInitDialog reads for every opening.
  if (!classesRead_) {
    CVekDict classes;
    classes.ReadNameTable(nameTable_);
    classes_.insert(classes.begin(), classes.end());
    classesRead_ = true;
  }
  return lookup(classes_, selected_, out).empty() ? 0 : 1;
}

int ZOLoadManual::DllNameFromNickName(const std::string &, std::string &out) {
  return lookup(libraries_, selected_, out).empty() ? 0 : 1;
}

// Builds the file name from the library's, so "abc" becomes "abc.hlp" for a manual and "abc.spl"
// for a sample, and searches the environment's directories for it. A missing library name or
// search path gives 0 without a notice; only a failed search shows one.
int ZOLoadManual::CheckLoadFile() {
  std::string dll;
  if (!DllNameFromNickName(selected_, dll) || dll.empty()) return 0;
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  NxPath **directories = env ? env->GetZOMANPATH() : nullptr;
  if (!directories || !*directories) return 0;
  const bool manual = IsManualUse();
  char name[300];
  std::snprintf(name, sizeof name, manual ? "%s.hlp" : "%s.spl", dll.c_str());
  NxPath wanted(name);
  bool found = false;
  // The resolved path is freed here, and getting one is not enough: the file must also exist.
  if (NxPath *resolved = NxMakeSearchName(&wanted, directories)) {
    NxFile file(resolved);
    found = file.IsExist();
    delete resolved;
  }
  if (found) return 1;
  ZONotice("manual", manual ? 1 : 2);
  return 0;
}

void ZOLoadManual::accept() {
  // Comes first because the checks below read the selection and target taken from the controls.
  // Each early return keeps the dialog open; with target 0 no file is looked for.
  if (!UpdateData(true)) return;
  if (selected_.empty()) return;
  if (m_nLoadTarget != 0 && CheckLoadFile() != 1) return;
  done(IDOK);
}

void ZOLoadManual::OnDblclkVeklist() { accept(); }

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
    if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
  }
  // The order ignores case; names that differ only in case both stay, in table order.
  std::stable_sort(seen.begin(), seen.end(), [](const std::string &a, const std::string &b) {
    return QString::compare(pf::toQString(a), pf::toQString(b), Qt::CaseInsensitive) < 0;
  });
  for (const std::string &name : seen) {
    auto *item = new QListWidgetItem(pf::toQString(name), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    bool checked = false;
    if (selection_) {
      auto it = selection_->find(name);
      // Any other value, or no entry at all, leaves the box unticked.
      checked = it != selection_->end() && it->second == "CHECKED";
    }
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

// A tab widget shows a page only once its tab is current, so the flag tells visited pages from the
// rest.
void ZOSelectToolboxPage::showEvent(QShowEvent *e) {
  opened_ = true;
  QWidget::showEvent(e);
}

void ZOSelectToolboxPage::OnOK() {
  if (!selection_ || !opened_) return;
  // Cleared first, so names no longer listed drop out: a map with A and Old, on a page listing A
  // and B, ends with A and B.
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
  addOkCancel(this, layout);
}

// The page's place in pages_ matches its tab index as long as pages are added only here; the tab
// widget becomes its parent and deletes it.
void ZOSelectToolboxes::AddPage(ZOSelectToolboxPage *page) {
  pages_.push_back(page);
  tabs_->addTab(page, pf::toQString(page->Title()));
}

int ZOSelectToolboxes::DoModal() {
  // A first page beyond the last tab is ignored: with two tabs, 2 leaves the current one in front.
  if (first_ < UINT(tabs_->count())) tabs_->setCurrentIndex(int(first_));
  return ZODialog::DoModal();
}

void ZOSelectToolboxes::accept() {
  // The maps are written before the dialog ends, so the caller finds them filled; Cancel does not
  // come through here and leaves them unchanged.
  for (ZOSelectToolboxPage *page : pages_) page->OnOK();
  ZODialog::accept();
}
