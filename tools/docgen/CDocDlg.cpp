/*
 * Runs the document generator's dialog: it gathers two file names and the options of four pages
 * into env_, starts GenerateDocument and shows its progress. Create builds the controls, loads the
 * pages and reads the recent file lists. After that values go from the controls to env_ through
 * DialogToSettings and back through SettingsToDialog. The choices on page 1 decide which tabs
 * exist and which page stands behind a tab. OnOK checks the output name, runs the generation and
 * restores the controls; result 157 closes the dialog through finish(), any other leaves it open.
 */
#include "tools/docgen/CDocDlg.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/dialog/dialog.h"
#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "platform/help/help.h"
#include "platform/outside/Zokledger/Zokledger.h"
#include "platform/qt/qtstring.h"
#include "platform/shell/shell.h"
#include "tools/docgen/DocPrintDialog.h"
#include "tools/docgen/DocResources.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/Zokscribe.h"
#include "wrapper/NxSystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWhatsThis>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Create reads the recent file lists under this key and writeLists stores them there, so both must
// use the same value names.
constexpr const char *kListKey = "Software\\Korvalt\\Vekmosaicworks\\4.1\\DocEnv";

// Looks up keys of the form "dlg131.1151"; the built-in text stands in when the resources have
// none.
QString dlgText(int dialog, int id, const char *fallback) {
  const QString t = DocText("dlg" + std::to_string(dialog) + "." + std::to_string(id));
  return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

template <class W>
W *made(QWidget *parent, int id, W *w) {
  // The id is what controlAt and the F1 handling later read back to find a help topic. The widget
  // is returned with its own type, so creation and layout can share a line.
  zoasker::SetControlId(w, id);
  (void)parent;
  return w;
}

// The whole path is tested, so the backslash and the drive's colon are not in the set.
bool badCharacters(const std::string &name) { return name.find_first_of("\";?<>|") != std::string::npos; }

// Removes spaces only, no tabs. For "  a b " the first kept index is 2 and the last 4, so 3
// characters remain: "a b". A name of nothing but spaces becomes empty.
std::string trimmed(const std::string &s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Ignores case, so ".TXT" and ".txt" are the same; the size test keeps the pointer from running
// before the start of a short name.
bool endsWith(const std::string &name, const char *tail) {
  const std::size_t t = std::strlen(tail);
  return name.size() >= t && strcasecmp(name.c_str() + name.size() - t, tail) == 0;
}

// The name with the extension the style writes.
std::string normalised(const std::string &name, ZoDocEnv *env) {
  // The first matching branch decides, so kinds 3 to 6 of the other style come before the list and
  // detail forms, and kinds 1 and 2 after them.
  const int kind = env->GetOtherStyleKind();
  const bool other = env->GetTypeOfOtherStyle() != 0;
  const char *append = nullptr;
  std::vector<const char *> keep, cut;
  if (other && (kind == 5 || kind == 6)) {
    append = ".rtf", keep = {".RTF"}, cut = {".TXT", ".HTM", ".HTML"};
  } else if (other && (kind == 3 || kind == 4)) {
    append = ".html", keep = {".HTML", ".HTM"}, cut = {".TXT", ".RTF"};
  } else if (env->GetTypeOfList() || env->GetTypeOfDetail()) {
    // The list and detail forms are written to each of the three kinds.
    append = ".txt", keep = {".TXT", ".RTF", ".HTM", ".HTML"};
  } else if (other && (kind == 1 || kind == 2)) {
    append = ".txt", keep = {".TXT"}, cut = {".RTF", ".HTM", ".HTML"};
  } else {
    return name;
  }
  for (const char *k : keep)
    if (endsWith(name, k)) return name;
  // A known extension of another kind is replaced, an unknown one is kept and added to. For kind
  // 5, "a.txt" becomes "a.rtf" and "a.doc" becomes "a.doc.rtf", while "a.RTF" has already been
  // returned unchanged.
  std::string base = name;
  for (const char *c : cut)
    if (endsWith(name, c)) {
      base = name.substr(0, name.rfind('.'));
      break;
    }
  return base + append;
}

}  // namespace

// ---- the dialog --------------------------------------------------------------

CDocDlg::CDocDlg(QWidget *parent) : QDialog(parent) {}

// Pairs with the filter Create installs on the application; removing one that was never installed
// does nothing.
CDocDlg::~CDocDlg() { qApp->removeEventFilter(this); }

void CDocDlg::buildControls() {
  setWindowTitle(DocText(91).isEmpty() ? QStringLiteral("Document Generator") : DocText(91));
  auto *grid = new QGridLayout(this);
  auto button = [this](int id, const char *text) {
    auto *b = made(this, id, new QPushButton(dlgText(131, id, text), this));
    // In a dialog Qt makes push buttons auto-default, so a focused one would take Enter. With this
    // off, OK stays the default button.
    b->setAutoDefault(false);
    return b;
  };
  auto edit = [this](int id, bool readOnly) {
    auto *e = made(this, id, new QLineEdit(this));
    e->setReadOnly(readOnly);
    return e;
  };
  // The labels' mnemonics take the focus to their fields.
  auto *outputLabel = new QLabel(dlgText(131, 1151, "O&utput"), this);
  grid->addWidget(outputLabel, 0, 0);
  output_ = made(this, 1145, new QComboBox(this));
  outputLabel->setBuddy(output_);
  output_->setEditable(true);
  output_->setMinimumWidth(300);
  grid->addWidget(output_, 0, 1, 1, 3);
  browseOutput_ = button(1087, "&Browse...");
  grid->addWidget(browseOutput_, 0, 4);
  auto *settingsLabel = new QLabel(dlgText(131, 1152, "&Environment"), this);
  grid->addWidget(settingsLabel, 1, 0);
  settings_ = made(this, 1146, new QComboBox(this));
  settingsLabel->setBuddy(settings_);
  settings_->setEditable(true);
  grid->addWidget(settings_, 1, 1, 1, 3);
  browseSettings_ = button(1086, "Bro&wse...");
  grid->addWidget(browseSettings_, 1, 4);
  read_ = button(1085, "&Read");
  save_ = button(1084, "&Save");
  grid->addWidget(read_, 2, 3);
  grid->addWidget(save_, 2, 4);
  tabs_ = made(this, 1000, new QTabBar(this));
  // The strip is filtered for its Left and Right keys, which have to go through the same page
  // check as a click.
  tabs_->installEventFilter(this);
  grid->addWidget(tabs_, 3, 0, 1, 5);
  pageArea_ = new QWidget(this);
  auto *pages = new QVBoxLayout(pageArea_);
  pages->setContentsMargins(0, 0, 0, 0);
  page1_ = new CPage1(this, pageArea_);
  page2_ = new CPage2(this, pageArea_);
  page3_ = new CPage3(this, pageArea_);
  page4_ = new CPage4(this, pageArea_);
  // All four pages share one area and start hidden; ShowSelectedPage shows one and HideCurrentPage
  // hides it again.
  for (CDocPage *p : {static_cast<CDocPage *>(page1_), static_cast<CDocPage *>(page2_),
                      static_cast<CDocPage *>(page3_), static_cast<CDocPage *>(page4_)}) {
    pages->addWidget(p);
    p->hide();
  }
  grid->addWidget(pageArea_, 4, 0, 1, 5);
  clearAll_ = button(1083, "Clearall");
  clearAll_->hide();
  outputMirror_ = edit(1080, false);
  settingsMirror_ = edit(1091, false);
  version_ = edit(1076, false);
  outputMirror_->hide(), settingsMirror_->hide(), version_->hide();
  status_ = edit(1088, true);
  grid->addWidget(status_, 5, 0, 1, 5);
  bar_ = made(this, 1141, new QProgressBar(this));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  grid->addWidget(bar_, 6, 0, 1, 2);
  position_ = edit(1139, true);
  total_ = edit(1137, true);
  grid->addWidget(position_, 6, 2);
  grid->addWidget(made(this, 1163, new QLabel(QStringLiteral("/"), this)), 6, 3);
  grid->addWidget(total_, 6, 4);
  abort_ = button(1082, "&Abort");
  ok_ = button(1, "OK");
  ok_->setDefault(true);
  cancel_ = button(2, "Cancel");
  help_ = button(57672, "&Help");
  auto *row = new QHBoxLayout;
  for (QPushButton *b : {ok_, cancel_, abort_, help_}) row->addWidget(b);
  grid->addLayout(row, 7, 0, 1, 5);

  connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(abort_, &QPushButton::clicked, this, [this] { OnAbort(); });
  connect(clearAll_, &QPushButton::clicked, this, [this] { OnClearAll(); });
  connect(read_, &QPushButton::clicked, this, [this] { OnReadSettings(); });
  connect(save_, &QPushButton::clicked, this, [this] { OnSaveSettings(); });
  connect(browseOutput_, &QPushButton::clicked, this, [this] { OnBrowseOutput(); });
  connect(browseSettings_, &QPushButton::clicked, this, [this] { OnBrowseSettings(); });
  connect(help_, &QPushButton::clicked, this, [this] { OnHelpButton(); });
  // Handles a tab chosen with the mouse. If the page refuses to be left, HideCurrentPage clears
  // tabChangeAllowed_ and ShowSelectedPage puts the strip back on the old tab. Code that moves the
  // strip itself blocks this signal and calls the two methods directly.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index < 0 || index == previousTab_) return;
    HideCurrentPage();
    ShowSelectedPage();
  });
}

// env_ must be set before this is called, as SettingsToDialog reads it. The pages are initialised
// before they are loaded, and the window is shown last, when everything is filled.
bool CDocDlg::Create() {
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  buildControls();
  tabs_->addTab(DocText(207).isEmpty() ? QStringLiteral("Main") : DocText(207));
  const char *help = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  helpPath_ = help && *help ? std::string(help) + "\\zokscribe.hlp" : std::string();
  page1_->OnInitDialog();
  page2_->OnInitDialog();
  page3_->OnInitDialog();
  page4_->OnInitDialog();
  tabChangeAllowed_ = true;
  previousTab_ = 0;
  ShowSelectedPage();
  abort_->setEnabled(false);
  SettingsToDialog();
  // Set after SettingsToDialog, which writes the version held in env_ into this field.
  version_->setText(QStringLiteral("V4.0"));
  // stop_ is 1 whenever no run is going on; OnOK sets it to 0 for the length of a run.
  stop_ = 1;
  CRegistryKey key(0);
  if (key.Open(HKEY_CURRENT_USER, kListKey) == 0) {
    // The stored names replace whatever SettingsToDialog put into the output list. If the key
    // cannot be opened, that list stays.
    output_->clear();
    settings_->clear();
    for (int i = 1; i <= 5; ++i) {
      std::string v;
      if (key.Read(("DocOutfile" + std::to_string(i)).c_str(), v) == 0 && !v.empty()) output_->addItem(pf::toQString(v));
      v.clear();
      if (key.Read(("DocEnvfile" + std::to_string(i)).c_str(), v) == 0 && !v.empty()) settings_->addItem(pf::toQString(v));
    }
    // Adding the first item to an empty combo box selects it, so the selection and the text are
    // cleared for both fields to start empty.
    output_->setCurrentIndex(-1);
    settings_->setCurrentIndex(-1);
    output_->setEditText(QString());
    settings_->setEditText(QString());
    key.Close();
  }
  modalHeld_ = true;
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Ctrl+Tab reaches the dialog before any of its controls takes the key.
  qApp->installEventFilter(this);
  show();
  page1_->list->setFocus();
  return true;
}

void CDocDlg::closeEvent(QCloseEvent *e) {
  // closing_ is set by finish() alone. Any other close request is refused here and goes through
  // OnCancel, which comes back with closing_ set.
  if (!closing_) {
    e->ignore();
    // The caption's close box is Cancel, and does nothing while a run goes on.
    if (cancel_->isEnabled()) OnCancel();
    return;
  }
  QDialog::closeEvent(e);
}

bool CDocDlg::eventFilter(QObject *watched, QEvent *event) {
  // The filter sits on the application and sees the keys of every window; the window() test limits
  // it to controls of this dialog, so message boxes keep theirs.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget *>(watched)->window() == this) {
    auto *k = static_cast<QKeyEvent *>(event);
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    if (ctrl && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
      // Ctrl+Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift, depending on the
      // platform, so both go back.
      if (k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier)) SelectPreviousTab();
      else SelectNextTab();
      return true;
    }
    // Enter and Escape inside a page are the page's, which does nothing.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
      for (QObject *o = watched; o && o != this; o = o->parent())
        if (o == page1_ || o == page2_ || o == page3_ || o == page4_) return true;
    if (watched == tabs_ && k->modifiers() == Qt::NoModifier) {
      if (k->key() == Qt::Key_Left) return SelectPreviousTab(), true;
      if (k->key() == Qt::Key_Right) return SelectNextTab(), true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Tab 1 is Select Data in the three-tab layout and Options in the two-tab one. The test has to
// match the layout choice in RebuildTabs: with the other style at index 3 there are two tabs, and
// tab 1 is page 3.
CDocPage *CDocDlg::pageOfTab(int tab) const {
  if (tab == 1) {
    const int s = page1_->otherFormat->currentIndex();
    return page1_->detail->isChecked() || (page1_->other->isChecked() && s != 0 && s != 3 && s != 4)
               ? static_cast<CDocPage *>(page2_)
               : static_cast<CDocPage *>(page3_);
  }
  if (tab == 2) return page3_;
  if (tab == 3) return page4_;
  return page1_;
}

// The answer is also kept in tabChangeAllowed_, where ShowSelectedPage looks for it. With no page
// shown, leaving is allowed.
bool CDocDlg::HideCurrentPage() {
  if (!current_) return tabChangeAllowed_ = true;
  // Only page 2 checks a value when it is left: its line number.
  if (current_ == page2_ && !page2_->TakeValues()) return tabChangeAllowed_ = false;
  current_->hide();
  current_ = nullptr;
  return tabChangeAllowed_ = true;
}

void CDocDlg::ShowSelectedPage() {
  if (!tabChangeAllowed_) {
    // Without the blocker, putting the strip back would raise currentChanged in the middle of this
    // call.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(previousTab_);
    return;
  }
  const int index = std::max(0, tabs_->currentIndex());
  previousTab_ = index;
  CDocPage *page = pageOfTab(index);
  page->show();
  current_ = page;
  // While the strip has the focus it keeps it, so that the arrow keys can walk on from tab to tab.
  if (!tabs_->hasFocus() && isVisible()) page->FirstControl()->setFocus();
}

// Goes round the tabs that exist: with three tabs 0, 1, 2 and back to 0. With only Main, tab 0
// leads to 1, which the range check turns back into 0.
void CDocDlg::SelectNextTab() {
  if (!HideCurrentPage()) return;
  const int n = tabs_->count(), i = tabs_->currentIndex();
  int next = 0;
  if (i == 0) next = 1;
  else if (i == 1) next = n == 2 ? 0 : 2;
  else if (i == 2) next = n == 3 ? 0 : 3;
  next = next < n ? next : 0;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(next);
  }
  ShowSelectedPage();
}

void CDocDlg::SelectPreviousTab() {
  if (!HideCurrentPage()) return;
  const int n = tabs_->count(), i = tabs_->currentIndex();
  // The first tab leads to the last: with three tabs, 0 goes to 2.
  const int previous = i == 0 ? n - 1 : i - 1;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(previous);
  }
  ShowSelectedPage();
}

// Main always stays and the tabs after it are built anew from page 1's choices. It must run after
// page 1 is loaded and whenever those choices change.
void CDocDlg::RebuildTabs() {
  const bool list = page1_->list->isChecked(), detail = page1_->detail->isChecked(), other = page1_->other->isChecked();
  const int s = page1_->otherFormat->currentIndex();
  const QString options = DocText(209).isEmpty() ? QStringLiteral("Options") : DocText(209);
  const QString select = DocText(208).isEmpty() ? QStringLiteral("Select Data") : DocText(208);
  int layout = 0;  // 0 [Main], 1 [Main, Options], 2 [Main, Select Data, Options]
  if (!list && !detail && !other) layout = 0;
  else if (detail) layout = 2;
  else if (!other) layout = 1;
  else if (s < 0) return;
  else layout = s == 0 || s == 3 || s == 4 ? 1 : 2;
  int index = tabs_->currentIndex();
  // Options moves from tab 1 to tab 2 when Select Data is put in before it, so the index follows
  // and the user stays on Options.
  if (layout == 2 && tabs_->count() == 2 && index == 1) index = 2;
  {
    // Removing and adding tabs changes the current index; unblocked, each change would swap pages
    // while the strip is half built.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 1) tabs_->removeTab(1);
    if (layout == 1) tabs_->addTab(options);
    if (layout == 2) tabs_->addTab(select), tabs_->addTab(options);
    tabChangeAllowed_ = true;
    if (layout == 0) index = 0;
    // Layout 1 sets no index: the removals above have left Main as the current tab, and it stays
    // so.
    if (layout != 1) tabs_->setCurrentIndex(std::clamp(index, 0, tabs_->count() - 1));
  }
  HideCurrentPage();
  ShowSelectedPage();
  update();
}

// Keeps a recent list without duplicates, newest first and at most five long. A name that differs
// only in case counts as the same and takes the new spelling: A, B, C with "b" becomes b, A, C.
// The mirror field receives the same text.
void CDocDlg::putOnTop(QComboBox *combo, QLineEdit *mirror, const QString &name) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
      combo->removeItem(i);
      combo->insertItem(0, name);
      combo->setCurrentIndex(0);
      mirror->setText(name);
      return;
    }
  combo->insertItem(0, name);
  combo->setCurrentIndex(0);
  while (combo->count() > 5) combo->removeItem(5);
  mirror->setText(name);
}

// A path typed or pasted in POSIX form enters the system in its own form.
std::string CDocDlg::outputText() const { return pf::typedPath(pf::fromQString(output_->currentText())); }
std::string CDocDlg::settingsText() const { return pf::typedPath(pf::fromQString(settings_->currentText())); }

// Returns 0 when a page refuses its values. The pages are stored in order and the first refusal
// ends the chain, so later pages are not stored, while the file names and the version already are.
int CDocDlg::DialogToSettings() {
  env_->SetSettingsFile(settingsText().c_str());
  env_->SetFilename(outputText().c_str());
  env_->SetVersion(pf::fromQString(version_->text()).c_str());
  // With an empty version the pages are skipped and env_ keeps what was read from the settings
  // file. OnReadSettings depends on this for its compatible run.
  if (!*env_->GetVersion()) return 1;
  return page1_->Store(env_) && page2_->Store(env_) && page3_->Store(env_) && page4_->Store(env_) ? 1 : 0;
}

int CDocDlg::SettingsToDialog() {
  if (*env_->GetFilename()) putOnTop(output_, outputMirror_, pf::toQString(env_->GetFilename()));
  version_->setText(pf::toQString(env_->GetVersion()));
  page1_->Load(env_);
  page2_->Load(env_);
  page3_->Load(env_);
  page4_->Load(env_);
  // Last, because the tabs depend on the buttons page 1 has just loaded.
  RebuildTabs();
  return 1;
}

// The three setters store the value and, while deferProgress_ is set, leave the drawing to a later
// ShowProgress.
void CDocDlg::SetProgressTotal(int n) {
  progressTotal_ = n;
  if (!deferProgress_) ShowProgress();
}
void CDocDlg::SetProgressPosition(int n) {
  progressPosition_ = n;
  if (!deferProgress_) ShowProgress();
}
void CDocDlg::SetProgressText(const char *text) {
  progressText_ = text ? text : "";
  progressTextDue_ = true;
  if (!deferProgress_) ShowProgress();
}
void CDocDlg::clearProgress() {
  position_->clear(), total_->clear(), status_->clear();
  bar_->setValue(0);
}
void CDocDlg::ShowRunState() {
  // Takes effect once per run: OnOK arms the flag, and the first call clears it. runStateShown_
  // then tells OnOK that there are disabled controls to restore.
  if (!runStatePending_) return;
  runStatePending_ = false;
  runStateShown_ = true;
  setRunning(true);
  DisablePageControls();
  tabs_->setEnabled(false);
  clearProgress();
}
void CDocDlg::ShowProgress() {
  // The bar repaints itself at once when its value changes: set only when
  // the window is served anyway.
  if (shownTotal_ != progressTotal_) {
    shownTotal_ = progressTotal_;
    total_->setText(QString::number(progressTotal_));
    bar_->setRange(0, 100);
  }
  if (shownPosition_ != progressPosition_) {
    shownPosition_ = progressPosition_;
    position_->setText(QString::number(progressPosition_));
    // The product is taken in 64 bits, as a position above 21474836 times 100 no longer fits an
    // int. Position 3 of 8 gives 37, and a total of 0 gives 0 instead of a division by zero.
    bar_->setValue(progressTotal_ ? static_cast<int>(static_cast<long long>(progressPosition_) * 100 / progressTotal_) : 0);
  }
  if (progressTextDue_) {
    progressTextDue_ = false;
    status_->setText(pf::toQString(progressText_));
  }
}

// Abort is enabled exactly when the other buttons and fields are not; the status field and the bar
// stay enabled in both states.
void CDocDlg::setRunning(bool running) {
  abort_->setEnabled(running);
  status_->setEnabled(true);
  bar_->setEnabled(true);
  for (QWidget *w : std::initializer_list<QWidget *>{ok_, cancel_, save_, read_, clearAll_, help_, browseOutput_,
                                                     browseSettings_, output_, settings_, tabs_})
    w->setEnabled(!running);
}

namespace {
// The page controls a run disables, page by page (page 4 and the hidden
// controls are not among them).
constexpr int kRunPage1[] = {1089, 1090, 1092, 1094, 1096, 1099, 1101, 1103, 1105, 1107, 1109, 1111};
constexpr int kRunPage2[] = {1116, 1118, 1120, 1122, 1124, 1126, 1148, 1149, 1021, 1164, 1023, 1025,
                             1027, 1029, 1031, 1033, 1131, 1158, 1035, 1147, 1037, 1038, 1039, 1040,
                             1042, 1044, 1045, 1047, 1049, 1150, 1055, 1057, 1059, 1061, 1133, 1135};
constexpr int kRunPage3[] = {1138, 1144, 1013, 1142};
}  // namespace

void CDocDlg::DisablePageControls() {
  // One flag for each id, in table order: page 1 has 0 to 11, page 2 has 12 to 47 and page 3 has
  // 48 to 51. The index advances for a missing control too, so that RestorePageControls meets the
  // same positions.
  runFlags_.assign(std::size(kRunPage1) + std::size(kRunPage2) + std::size(kRunPage3), 0);
  std::size_t k = 0;
  auto each = [&](CDocPage *page, const auto &ids) {
    for (int id : ids) {
      QWidget *w = page->Control(id);
      // A control that was already disabled gets no flag and so stays disabled after the run.
      if (w && w->isEnabled()) {
        w->setEnabled(false);
        runFlags_[k] = 1;
      }
      ++k;
    }
  };
  each(page1_, kRunPage1);
  each(page2_, kRunPage2);
  each(page3_, kRunPage3);
}

void CDocDlg::RestorePageControls() {
  // Empty before the first run has disabled anything. Each flag is cleared as it is used, so a
  // second call enables nothing.
  if (runFlags_.empty()) return;
  std::size_t k = 0;
  auto each = [&](CDocPage *page, const auto &ids) {
    for (int id : ids) {
      QWidget *w = page->Control(id);
      if (w && runFlags_[k] && !w->isEnabled()) w->setEnabled(true);
      runFlags_[k++] = 0;
    }
  };
  each(page1_, kRunPage1);
  each(page2_, kRunPage2);
  each(page3_, kRunPage3);
}

// Serves the Abort button and the end of a run that showed its state. OK has to be enabled before
// it can take the focus. The page controls are left to OnOK, which restores them once
// GenerateDocument has returned.
void CDocDlg::OnAbort() {
  stop_ = 1;
  setRunning(false);
  ok_->setFocus();
}

// Stores the dialog, checks and completes the name, then stores again so that env_ holds the
// completed name. Each refusal shows its box and puts the focus on the field concerned, with
// nothing generated.
void CDocDlg::OnOK() {
  if (!ok_->isEnabled()) return;
  if (!DialogToSettings()) return;
  auto refuse = [this](int id, QWidget *focus) {
    DocErrorBox(this, id);
    focus->setFocus();
  };
  std::string name = env_->GetFilename();
  if (name.empty()) return refuse(167, output_);
  if (!env_->GetTypeOfList() && !env_->GetTypeOfDetail() && !env_->GetTypeOfOtherStyle())
    return refuse(227, page1_->list);
  name = trimmed(name);
  if (name.empty()) return refuse(167, output_);
  if (badCharacters(name) || name.size() >= 256) return refuse(64, output_);
  name = normalised(name, env_);
  putOnTop(output_, outputMirror_, pf::toQString(name));
  // Tested again because the extension may have made the name too long: 253 characters pass the
  // first test, and with ".html" there are 258.
  if (name.size() > 255) return refuse(64, output_);
  if (!DialogToSettings()) return;
  name = env_->GetFilename();
  if (name.empty()) return refuse(167, output_);
  if (!DocFileTitleValid(name.c_str())) return refuse(64, output_);
  if (pf::pathExists(name)) {
    // Qt needs the path in the host's form. A directory is ruled out first, then a target that
    // cannot be written, then one that is no regular file; only then is the user asked about
    // overwriting.
    const QFileInfo info(QString::fromStdString(pf::mapPath(name)));
    if (info.isDir()) return refuse(64, output_);
    if (!info.isWritable()) return refuse(201, output_);
    if (!info.isFile()) return refuse(172, output_);
    if (!DocConfirmBox(this, 159)) return output_->setFocus();
  }
  stop_ = 0;
  // No count equals -1, so the next ShowProgress writes both figures even when they are 0.
  shownPosition_ = shownTotal_ = -1;
  progressPosition_ = progressTotal_ = 0;
  progressTextDue_ = false;
  // The window takes the run's state (controls disabled, Abort enabled,
  // fields cleared) when the generation first serves its messages or shows
  // a box: no input reaches it before, and a run shorter than that is not
  // painted at all.
  runStatePending_ = true;
  runStateShown_ = false;
  deferProgress_ = true;
  const int result = GenerateDocument(this, env_, veks_);
  // Cleared before the results are handled, so that ShowProgress and the status text for 232
  // appear at once.
  deferProgress_ = false;
  runStatePending_ = false;
  if (result != 157) {
    // Where a run that did not end well stopped.
    if (!runStateShown_) clearProgress();
    ShowProgress();
  }
  // A run that never showed its state has disabled nothing, so only stop_ and the focus are put
  // back.
  if (runStateShown_) {
    OnAbort();
    RestorePageControls();
  } else {
    stop_ = 1;
    ok_->setFocus();
  }
  if (result == 157) {
    hide();
    const std::string written = env_->GetFilename();
    // Only the document this run wrote, and only one of the kinds the
    // generator writes, is handed to the user's application for its type.
    if (env_->GetAfterCommand() && env_->GetToFile() && OutputKindOfFile(written.c_str()) != 0 &&
        !pf::openWithAssociation(written))
      DocErrorBox(parentWidget(), 231);
    writeLists(true);
    finish();
    return;
  }
  // Result 104 only moves the focus, 232 goes to the status field and 105 to 107 end quietly. Any
  // other number is itself the id of the message to show.
  if (result == 104) return output_->setFocus();
  if (result == 232) return SetProgressText(pf::fromQString(DocText(232)).c_str());
  if (result == 105 || result == 106 || result == 107) return;
  DocErrorBox(this, result);
}

void CDocDlg::writeLists(bool outputs) {
  CRegistryKey key(0);
  if (key.Open(HKEY_CURRENT_USER, kListKey) != 0) return;
  // Both lists go to the store in one change: a save of the store for each
  // of their ten values made closing the window wait on the disk.
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < 5; ++i) {
    auto put = [&](QComboBox *combo, const char *name) {
      // Names are numbered from 1, as Create reads them: item 0 of the output list goes to
      // DocOutfile1. A list with fewer than five items adds fewer values.
      if (i >= combo->count()) return;
      std::string v = pf::fromQString(combo->itemText(i));
      if (v.size() > 299) v.resize(299);
      values.emplace_back(name + std::to_string(i + 1), std::move(v));
    };
    if (outputs) put(output_, "DocOutfile");
    put(settings_, "DocEnvfile");
  }
  key.WriteStrings(values);
  key.Close();
}

void CDocDlg::finish() {
  // Must come before close(), or closeEvent would refuse and call OnCancel again.
  closing_ = true;
  close();
  CloseDocumentor();
}

void CDocDlg::OnCancel() {
  if (!cancel_->isEnabled()) return;
  // A cancelled dialog stores the settings list only if a settings file was saved in it; the
  // output list is stored only after a finished run.
  if (settingsSaved_) writeLists(false);
  hide();
  finish();
}

void CDocDlg::OnClearAll() {
  env_->Reset();
  SettingsToDialog();
}

void CDocDlg::OnReadSettings() {
  // The result is ignored on purpose of what follows: only the settings file name is needed, and
  // it is stored before any page can refuse.
  DialogToSettings();
  const std::string name = trimmed(env_->GetSettingsFile());
  if (name.empty()) {
    DocErrorBox(this, 228);
    settings_->setFocus();
    return;
  }
  if (badCharacters(name) || name.size() >= 260 || !pf::pathExists(name) || pf::isDirectory(name)) {
    DocErrorBox(this, 64);
    settings_->setFocus();
    return;
  }
  {
    // The file is read into a copy, so a failed read or a refused value leaves the current
    // settings as they were.
    ZoDocEnv copy;
    copy.SetOwner(this);
    copy.CopyFrom(*env_);
    if (copy.Read(name.c_str())) {
      if (copy.GetLimitStringLengthNumber() == 32767) {
        DocErrorBox(this, 229);
        return;
      }
      env_->CopyFrom(copy);
      env_->SetOtherStyle(copy.GetOtherStyle());
      SettingsToDialog();
    }
  }
  putOnTop(settings_, settingsMirror_, pf::toQString(name));
  // Settings with a version are done here. Without one the user chooses between a compatible run
  // and taking them into the current format.
  if (*env_->GetVersion()) return;
  if (!DocConfirmBox(this, 204, pf::fromQString(QString::fromUtf8("V3.0互換")).c_str())) {
    // The answer No takes the settings into the current format, as the
    // message says, so that the pages are read and the current layout used.
    DocErrorBox(this, 205);
    env_->SetVersion("V4.0");
    version_->setText(QStringLiteral("V4.0"));
    SettingsToDialog();
    return;
  }
  const std::string chosen =
      pf::chooseFile(this, QString::fromUtf8("出力ファイルの選択"), outputText(),
                     {QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ (*.txt)"), QString::fromUtf8("すべてのﾌｧｲﾙ (*)")}, pf::ChooseFor::Save);
  if (chosen.empty()) {
    DocErrorBox(this, 205);
    return;
  }
  // The version field is still empty here, so when OnOK stores the dialog it passes over the pages
  // and the run uses the settings as read.
  putOnTop(output_, outputMirror_, pf::toQString(chosen));
  OnOK();
}

void CDocDlg::OnSaveSettings() {
  if (!DialogToSettings()) return;
  std::string name = trimmed(env_->GetSettingsFile());
  if (name.empty()) {
    DocErrorBox(this, 228);
    settings_->setFocus();
    return;
  }
  if (badCharacters(name)) {
    DocErrorBox(this, 64);
    settings_->setFocus();
    return;
  }
  // The extension is added, never exchanged: "a.txt" becomes "a.txt.zodenv", while "A.ZODENV"
  // stays. The second DialogToSettings then stores the completed name.
  if (!endsWith(name, ".zodenv")) name += ".zodenv";
  putOnTop(settings_, settingsMirror_, pf::toQString(name));
  if (!DialogToSettings()) return;
  if (!DocFileTitleValid(name.c_str()) || name.size() > 255) {
    DocErrorBox(this, 64);
    return;
  }
  if (pf::pathExists(name)) {
    const QFileInfo info(QString::fromStdString(pf::mapPath(name)));
    if (info.isDir()) return DocErrorBox(this, 64);
    if (!info.isWritable()) return DocErrorBox(this, 201);
    if (!info.isFile()) return DocErrorBox(this, 172);
    if (!DocConfirmBox(this, 203)) return settings_->setFocus();
    // The old file is replaced in one step by the write itself, so that a
    // failed write keeps it.
  }
  // Only a successful write sets this; OnCancel then knows that the list of settings files has to
  // be stored.
  if (env_->Write(name.c_str())) settingsSaved_ = 1;
  putOnTop(settings_, settingsMirror_, pf::toQString(name));
}

void CDocDlg::OnBrowseOutput() {
  const std::string chosen =
      pf::chooseFile(this, DocText(224).isEmpty() ? QStringLiteral("Save Generated Document") : DocText(224),
                     outputText(), {"txt file(*.txt)", "rtf file(*.rtf)", "html file(*.htm *.html)"},
                     pf::ChooseFor::Save);
  // Only the text changes. The name enters the recent list when OnOK accepts it, and an empty
  // answer keeps the old text.
  if (!chosen.empty()) output_->setEditText(pf::toQString(chosen));
}

void CDocDlg::OnBrowseSettings() {
  const std::string chosen =
      pf::chooseFile(this, DocText(226).isEmpty() ? QStringLiteral("Save Environment File") : DocText(226),
                     settingsText(), {"Environment Files (*.zodenv)"}, pf::ChooseFor::Open);
  if (!chosen.empty()) settings_->setEditText(pf::toQString(chosen));
}

void CDocDlg::OnHelpButton() {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  // The button opens this file without a topic; the help for single controls uses helpPath_
  // instead.
  std::string path = dir && *dir ? std::string(dir) + "\\zohelp.hlp" : std::string();
  pf::helpShow(path.c_str(), nullptr);
}

// ---- help --------------------------------------------------------------------

bool CDocDlg::PopupHelp(int id) {
  // Returns false only when there is no help file. For the Help button's own id, 57672, it returns
  // true without opening a topic.
  if (helpPath_.empty()) return false;
  if (id != 57672) pf::helpShow(helpPath_.c_str(), std::to_string(id).c_str());
  return true;
}

// The control under a screen point: its id, or -1.
int CDocDlg::controlAt(const QPoint &global) const {
  const QPoint at = mapFromGlobal(global);
  if (!rect().contains(at)) return -1;
  // childAt gives the innermost widget, which may be a part without an id, such as the edit field
  // inside a combo box. The climb ends at the first ancestor with an id, or at the dialog with -1.
  for (QWidget *w = childAt(at); w && w != this; w = w->parentWidget())
    if (const int id = zoasker::ControlId(w)) return id;
  return -1;
}

bool CDocDlg::event(QEvent *e) {
  if (e->type() == QEvent::QueryWhatsThis) {
    // Accepting tells Qt that help can be had here; without a help file the request is refused.
    e->setAccepted(!helpPath_.empty());
    return true;
  }
  if (e->type() == QEvent::WhatsThis) {
    const int id = controlAt(static_cast<QHelpEvent *>(e)->globalPos());
    e->accept();
    // One click answers the help mode: the pointer leaves it, and the next
    // click acts again.
    QWhatsThis::leaveWhatsThisMode();
    // The tab strip takes the request without a topic.
    if (id > 0 && id != 1000) PopupHelp(id);
    return true;
  }
  return QDialog::event(e);
}

void CDocDlg::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    // The request concerns the focused control; a combo box answers for its
    // edit part.
    int id = 0;
    // Climbs from the focused widget until an id is found; 0 means that none was.
    for (QWidget *w = focusWidget(); w && w != this && !id; w = w->parentWidget()) id = zoasker::ControlId(w);
    if (id && id != 1000) PopupHelp(id);
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void CDocDlg::contextMenuEvent(QContextMenuEvent *e) {
  e->accept();
  // Kept for whatsThis(), which must answer for the control that was clicked, not for the place
  // where the pointer chose the menu item.
  menuPoint_ = e->globalPos();
  const int id = controlAt(menuPoint_);
  // No menu appears where there is no control with an id, nor on the Help button.
  if (id < 0 || id == 57672) return;
  QMenu menu(this);
  const QString text = DocText("menu125.40008");
  QAction *what = menu.addAction(text.isEmpty() ? QStringLiteral("&What's This?") : text);
  connect(what, &QAction::triggered, this, [this] { whatsThis(); });
  menu.exec(menuPoint_);
}

void CDocDlg::whatsThis() {
  if (helpPath_.empty()) return;
  const int id = controlAt(menuPoint_);
  if (id >= 0 && id != 57672) PopupHelp(id);
}
