/*
 * Runs a modal dialog of three tabs over one screen record. The sheet copies the record into its
 * working copy, the pages read that copy in their Show() methods, and controls write back to it
 * when used or when they lose the focus. OK moves the focus first, so that a pending edit is
 * stored, and then copies the differences to the caller's record. Loading a vek file changes the
 * working copy only, and the numeric pages pick that up through the sheet's flag bits when their
 * tab is next opened.
 */
#include "veks/flow/course/ZoScreenSheet.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/FileDialogs.h"
#include "desktop/ZoBenchResource.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/qt/qtstring.h"
#include "veks/flow/course/ZoFlowServices.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>
#include <string>

using namespace zocourse;

namespace {

// The page ids also serve as the widget ids of the pages and as the numbers given to the help
// calls. The 402xx values are text numbers for Text().
enum : int {
  kPageLabel = 4200,
  kPagePos = 4201,
  kPageCtrl = 4202,
  kSheetCaption = 40209,
  kPositionRange = 40204,
  kSizeRange = 40205,
  kConfirmCaption = 40206,
  kOverwrite = 40207,
  kAlreadyThere = 40208,
};

bool empty(const char *s) { return !s || !*s; }
// Lets the generic copy step in SetScreenInformation compare rectangles with the same operator as
// plain integers. A change in relative alone counts as a difference.
bool operator!=(const ZoFlowRect &a, const ZoFlowRect &b) {
  return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height || a.relative != b.relative;
}
// LoadVekFile uses this to notice geometry that would be lost. Position 10, 10 with size 20 by 20
// counts as untouched, and relative is not looked at.
bool differsFromDefault(const ZoFlowRect &r) { return r.x != 10 || r.y != 10 || r.width != 20 || r.height != 20; }

// After the last backslash, up to the last dot.
std::string baseName(const char *path) {
  // A null path is treated as an empty one. "C:\shows\intro.v2.vek" gives "intro.v2".
  std::string p = path ? path : "";
  if (const std::size_t slash = p.find_last_of('\\'); slash != std::string::npos) p = p.substr(slash + 1);
  // The folder must be gone by now, or a dot in a folder name would be taken for the start of the
  // extension.
  if (const std::size_t dot = p.find_last_of('.'); dot != std::string::npos) p.resize(dot);
  return p;
}

// Without a backslash the result is empty, which makes the next browse() start from the load path
// again.
std::string folderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folder last chosen in the process.
std::string &lastFolder() {
  // Built on first use and shared by every sheet, so the folder outlives the dialog that chose it.
  static std::string folder;
  return folder;
}

// The source must not be null. The relative field keeps its value, so callers reset it themselves
// where it matters.
void setRect(ZoFlowRect &r, NxRectangle *from) {
  r.x = from->X();
  r.y = from->Y();
  r.width = std::int32_t(from->Width());
  r.height = std::int32_t(from->Height());
}

// Runs on every change while the user types, so unfinished input has to pass: an empty text and a
// lone "-" are both accepted. "-16383" passes and "16384" fails.
bool positionTextPasses(const QString &t) {
  QString digits = t.startsWith('-') ? t.mid(1) : t;
  // At most five digits reach toInt() below, so the conversion can't overflow.
  if (digits.size() > 5) return false;
  for (QChar c : digits)
    if (c < '0' || c > '9') return false;
  return digits.isEmpty() || digits.toInt() < 16384;
}

// Accepts 1 to 8192 without a sign. Unlike a position, an empty text fails, so deleting the last
// digit of a size is refused at once.
bool sizeTextPasses(const QString &t) {
  if (t.isEmpty() || t.size() > 4) return false;
  for (QChar c : t)
    if (c < '0' || c > '9') return false;
  const int v = t.toInt();
  return v >= 1 && v <= 8192;
}

}  // namespace

// ---- the record ----------------------------------------------------------------------

int SetScreenInformation(ScreenInformation *from, ScreenInformation *to) {
  // With a null record nothing is copied and the result is 0, the same as for two equal records.
  if (!from || !to) return 0;
  int bits = 0;
  // A null string on either side counts as a difference, even when both are null. The destination
  // is then given an empty text and the bit is set.
  if (!from->label || !to->label || std::strcmp(from->label, to->label) != 0) {
    SetNewString(&to->label, from->label ? from->label : "");
    bits |= 0x100;
  }
  if (!from->file || !to->file || std::strcmp(from->file, to->file) != 0) {
    SetNewString(&to->file, from->file ? from->file : "");
    bits |= 0x10;
  }
  // The five remaining fields share one bit, so the caller learns that a mode or a rectangle
  // changed but not which one.
  auto copy = [&bits](auto &a, const auto &b) {
    if (a != b) {
      a = b;
      bits |= 0x1000;
    }
  };
  copy(to->display_mode, from->display_mode);
  copy(to->operation, from->operation);
  copy(to->display_rect, from->display_rect);
  copy(to->vek_rect, from->vek_rect);
  copy(to->icon_rect, from->icon_rect);
  return bits;
}

char DoModalScreenDefinition(ScreenInformation *info, int &changed, char *vekFile) {
  changed = 0;
  if (!info) return 0;
  QWidget *owner = QApplication::activeWindow();
  CScreenPropertySheet sheet(info, owner);
  // The returned value goes back into NxSetTimerStop once the sheet is closed, instead of a fixed
  // 0, so a stop already in force is kept.
  const char timers = NxSetTimerStop(1);
  SetModalOpen(1);
  bool ok = false;
  // LoadVekFile may ask a question of its own, so it too runs inside the timer stop and the modal
  // state. If it fails or is cancelled, exec() is skipped and ok stays false.
  if (!vekFile || sheet.LoadVekFile(vekFile, owner)) ok = sheet.exec() == QDialog::Accepted;
  SetModalOpen(0);
  NxSetTimerStop(timers);
  if (!ok) return 0;
  // OK without an edit still returns 1, and changed may then be 0. Callers need both values to
  // tell confirmed from modified.
  changed = sheet.ChangeBits();
  return 1;
}

// ---- the sheet -------------------------------------------------------------------------

CScreenPropertySheet::CScreenPropertySheet(ScreenInformation *info, QWidget *parent)
    : QDialog(parent), caller_(info) {
  setWindowTitle(Text(kSheetCaption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  // Has to come before the Show() calls below, since the pages fill their controls from the
  // working copy.
  SetScreenInformation(caller_, &working_);
  auto *layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setUsesScrollButtons(false);
  label_ = new CScreenLabelPropertyPage(this);
  pos_ = new CScreenPosPropertyPage(this);
  ctrl_ = new CScreenCtrlPropertyPage(this);
  tabs_->addTab(label_, Text("dlg4200"));
  tabs_->addTab(pos_, Text("dlg4201"));
  tabs_->addTab(ctrl_, Text("dlg4202"));
  layout->addWidget(tabs_);
  // Cancel at the right edge, OK to its left; no Apply and no Help.
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = MakeButton(this, 1, Text("ok"));
  cancel_ = MakeButton(this, 2, Text("cancel"));
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // Pressing Enter triggers the default button without moving the focus. Taking the focus here
    // sends FocusOut to the active edit, whose filter stores its value. Without this step the last
    // number or label typed would miss the copy on the next line.
    ok_->setFocus(Qt::OtherFocusReason);
    changeBits_ = SetScreenInformation(&working_, caller_);
    done(1);
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the tabs are added, so the change signal sent for the first tab doesn't reach
  // pageShown.
  connect(tabs_, &QTabWidget::currentChanged, this, &CScreenPropertySheet::pageShown);
  label_->Show();
  pos_->Show();
  ctrl_->Show();
  // The filters receive the address of each page's list, so the list must stay a member that lives
  // as long as its page.
  InstallHelpFilter(label_, kPageLabel, &label_->helpControls);
  InstallHelpFilter(pos_, kPagePos, &pos_->helpControls);
  InstallHelpFilter(ctrl_, kPageCtrl, &ctrl_->helpControls);
}

// Frees what the working copy holds. The caller's record isn't touched here, so after Cancel it is
// as it was.
CScreenPropertySheet::~CScreenPropertySheet() { FreeScreenInformation(&working_); }

// Refreshes a numeric page only when it is opened after a file was loaded. Bit 1 marks the
// position page as stale and bit 0x10 the control page, and each bit is cleared after its refresh.
void CScreenPropertySheet::pageShown(int index) {
  if (index == 1 && (flags_ & 1)) {
    pos_->Show();
    flags_ &= ~1;
  } else if (index == 2 && (flags_ & 0x10)) {
    ctrl_->Show();
    flags_ &= ~0x10;
  }
}

// Help requests at the sheet go to the page shown.
bool CScreenPropertySheet::event(QEvent *e) {
  // Events such as the title change in the constructor arrive before tabs_ exists, hence the null
  // test. A current page is either a numeric page or the label page, so one of the two casts
  // succeeds.
  if (QWidget *page = tabs_ ? tabs_->currentWidget() : nullptr) {
    const int id = IdOf(page);
    const auto *numbers = dynamic_cast<CScreenNumberPage *>(page);
    const auto *label = dynamic_cast<CScreenLabelPropertyPage *>(page);
    const std::vector<int> &controls = numbers ? numbers->helpControls : label->helpControls;
    if (HandleHelpEvent(page, e, unsigned(id), controls)) return true;
  }
  return QDialog::event(e);
}

// Returns false when the file can't be loaded or the user cancels, and the working copy is then
// unchanged. Yes takes the file, the geometry and, if there was none, a label; No takes the file
// name only.
bool CScreenPropertySheet::LoadVekFile(const char *file, QWidget *owner) {
  char resolved[300];
  ZoSimpleVek *vek = LoadVek(file, resolved, sizeof resolved);
  if (!vek) return false;
  ScreenInformation &w = working_;
  // A record with a file always leads to a question. Without one, it is asked only if label and
  // modes are unset but a rectangle was moved from its default. In other cases the answer counts
  // as Yes, so a fresh record is filled without asking.
  int question = 0;
  if (!empty(w.file))
    question = kAlreadyThere;
  else if (empty(w.label) && w.display_mode == 0 && w.operation == 0 &&
           (differsFromDefault(w.display_rect) || differsFromDefault(w.icon_rect)))
    question = kOverwrite;
  int answer = QMessageBox::Yes;
  if (question)
    answer = MessageBox(owner, Text(question), Text(kConfirmCaption), false,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, true);
  bool taken = answer != QMessageBox::Cancel;
  if (taken) {
    // Stores the name as it was passed in, not the buffer given to LoadVek.
    SetNewString(&w.file, file);
    if (answer == QMessageBox::Yes) {
      // A label the user already has is kept. Otherwise "C:\shows\intro.vek" yields the label
      // "intro".
      if (empty(w.label)) {
        const std::string base = baseName(file);
        if (!base.empty()) SetNewString(&w.label, base.c_str());
      }
      ZoVekView *view = vek->get_view();
      if (view) {
        // Both rectangles start out equal: vek_rect keeps the vek's own region, which mode 0
        // displays, while display_rect is the one the position page edits.
        setRect(w.vek_rect, view->GetRegion());
        setRect(w.display_rect, view->GetRegion());
      }
      w.display_rect.relative = 0;
      ZoIconVek *icon = vek->get_icon();
      if (icon && icon->get_view()) {
        setRect(w.icon_rect, icon->get_view()->GetRegion());
      } else {
        // Without an icon view, the icon rectangle is 32 by 32 at the corner of vek_rect. This has
        // to follow the view step above, which may just have set that corner.
        w.icon_rect.x = w.vek_rect.x;
        w.icon_rect.y = w.vek_rect.y;
        w.icon_rect.width = 32;
        w.icon_rect.height = 32;
      }
      w.icon_rect.relative = 0;
      // Back to the modes in which neither the position edits nor the icon edits are enabled.
      w.display_mode = 0;
      w.operation = 0;
    }
  }
  // The sheet reads the geometry only; the composition shows where the
  // screen puts it when the flow runs.
  vek->destroy();
  // The rectangles were copied as plain numbers, so nothing in the record depends on the destroyed
  // vek.
  return taken;
}

// ---- page 4200 ---------------------------------------------------------------------------

CScreenLabelPropertyPage::CScreenLabelPropertyPage(CScreenPropertySheet *sheet) : sheet_(sheet) {
  SetId(this, kPageLabel);
  auto *layout = new QVBoxLayout(this);
  auto *row = new QHBoxLayout;
  row->addWidget(MakeLabel(this, 4335, ControlText(kPageLabel, 4335)));
  label_ = MakeEdit(this, 4210);
  row->addWidget(label_);
  layout->addLayout(row);
  QGroupBox *group = MakeGroup(this, 4336, ControlText(kPageLabel, 4336));
  auto *g = new QHBoxLayout(group);
  file_ = MakeEdit(group, 4211, true);
  browse_ = MakeButton(group, 4212, ControlText(kPageLabel, 4212));
  g->addWidget(file_);
  g->addWidget(browse_);
  layout->addWidget(group);
  layout->addStretch();
  // Without this filter nothing typed into the label would reach the working copy, because it is
  // stored on focus loss and not on each key.
  label_->installEventFilter(this);
  connect(browse_, &QPushButton::clicked, this, &CScreenLabelPropertyPage::browse);
  // Must name the ids of the controls created above. A control added to the page needs its id here
  // too.
  helpControls = {4335, 4210, 4336, 4211, 4212};
}

void CScreenLabelPropertyPage::Show() {
  SetEditText(label_, sheet_->Working().label);
  SetEditText(file_, sheet_->Working().file);
}

bool CScreenLabelPropertyPage::eventFilter(QObject *o, QEvent *e) {
  if (o == label_ && e->type() == QEvent::FocusOut) SetNewString(&sheet_->Working().label, EditText(label_).c_str());
  // The event is passed on after storing, so the edit still does its own focus handling.
  return QWidget::eventFilter(o, e);
}

bool CScreenLabelPropertyPage::event(QEvent *e) {
  if (HandleHelpEvent(this, e, kPageLabel, helpControls)) return true;
  return QWidget::event(e);
}

void CScreenLabelPropertyPage::browse() {
  // The load path is only a first suggestion. Once a file has been loaded, its folder takes over,
  // and without an environment the folder stays empty.
  if (lastFolder().empty()) {
    ZoCommon *common = GetCommon();
    ZoEnvironment *env = common ? common->GetEnv() : nullptr;
    if (env) lastFolder() = MakeDirectoryList(env->GetZOLOADPATH());
  }
  const std::string filter = GetResourceString(35131);
  CSaveOpenDialog dialog(1, "vek", nullptr,
                         CSaveOpenDialog::kHideReadOnly | CSaveOpenDialog::kPathMustExist | CSaveOpenDialog::kFileMustExist,
                         filter.c_str(), this);
  dialog.SetTitle(GetResourceString(35129));
  dialog.SetInitialDir(lastFolder());
  if (dialog.DoModal() != QDialog::Accepted) return;
  update();
  const std::string path = dialog.GetPathName();
  // Has to be read before the load, because LoadVekFile may fill in the label and the difference
  // would then be lost.
  const bool hadLabel = !empty(sheet_->Working().label);
  if (!sheet_->LoadVekFile(path.c_str(), this)) return;
  if (!hadLabel) SetEditText(label_, sheet_->Working().label);
  // 17 is 0x10 + 1, so both numeric pages become stale together. Neither is visible while the
  // label page is browsing, so pageShown can refresh them later.
  sheet_->Flags() = 17;
  SetEditText(file_, sheet_->Working().file);
  // Reached only after a successful load, so a cancelled or failed attempt keeps the earlier
  // folder.
  lastFolder() = folderOf(path);
}

// ---- numeric pages ---------------------------------------------------------------------------

CScreenNumberPage::CScreenNumberPage(CScreenPropertySheet *sheet, int pageId) : sheet_(sheet), pageId_(pageId) {
  // The sheet's event() reads this id back from the current tab to pick the help page.
  SetId(this, pageId);
}

void CScreenNumberPage::addNumber(QLineEdit *edit, QSpinBox *spin, bool position, std::int32_t ZoFlowRect::*field) {
  numbers_.push_back({edit, spin, position, field});
  // The limits match positionTextPasses and sizeTextPasses. The range is set before valueChanged
  // is connected, since raising a fresh spin from 0 to 1 would otherwise write into the record.
  if (position)
    spin->setRange(-16383, 16383);
  else
    spin->setRange(1, 8192);
  edit->installEventFilter(this);
  // The handlers capture a copy. A reference into numbers_ would dangle as soon as a later
  // push_back moves the vector.
  const Number n = numbers_.back();
  connect(edit, &QLineEdit::textChanged, this, [this, n] { changed(n); });
  // The arrows step the number in the edit, as the edit's buddy.
  connect(spin, &QSpinBox::valueChanged, this, [this, n](int v) {
    if (n.edit->text() == QString::number(v)) return;
    // Marks this edit as the active one, so changed() tests the new text and remembers it even
    // though the edit may never have had the focus.
    remembered_ = IdOf(n.edit);
    n.edit->setText(QString::number(v));
    // A step is stored at once, because no focus loss of the edit follows to do it.
    target().*n.field = v;
  });
}

void CScreenNumberPage::showRect(const ZoFlowRect &r) {
  for (const Number &n : numbers_) {
    // An unblocked setValue would write through target(). On the position page in mode 0 that
    // would put vek_rect, which is only being shown, into display_rect.
    const QSignalBlocker block(n.spin);
    const int v = r.*n.field;
    n.spin->setValue(v);
    const int saved = remembered_;
    // No numeric edit has the id 0, so changed() ignores the text set here. The old id is put back
    // for an edit that is still in use.
    remembered_ = 0;
    n.edit->setText(QString::number(v));
    remembered_ = saved;
  }
}

void CScreenNumberPage::changed(const Number &n) {
  // Reacts only to the edit that last took the focus or was stepped, and not to text this class
  // writes itself.
  if (restoring_ || remembered_ != IdOf(n.edit)) return;
  const QString text = n.edit->text().left(10);
  if (n.position ? positionTextPasses(text) : sizeTextPasses(text)) {
    // Accepted text becomes the one to go back to on a later refusal.
    rememberedText_ = text;
    return;
  }
  MessageBox(this, Text(n.position ? kPositionRange : kSizeRange), Text(kSheetCaption), false);
  // setText sends textChanged again, and the flag stops changed() from calling itself.
  restoring_ = true;
  n.edit->setText(rememberedText_);
  restoring_ = false;
  n.edit->setFocus(Qt::OtherFocusReason);
  n.edit->selectAll();
}

bool CScreenNumberPage::eventFilter(QObject *o, QEvent *e) {
  for (const Number &n : numbers_) {
    if (o != n.edit) continue;
    if (e->type() == QEvent::FocusIn) {
      remembered_ = IdOf(n.edit);
      rememberedText_ = n.edit->text();
    } else if (e->type() == QEvent::FocusOut && n.edit->isEnabled()) {
      const int v = n.edit->text().toInt();
      target().*n.field = v;
      // An empty text or a lone "-" converts to 0. The edit is made to show "0" so that it agrees
      // with the record, and the flag keeps changed() out of it.
      if (v == 0) {
        restoring_ = true;
        n.edit->setText("0");
        restoring_ = false;
      }
      // The spin only takes over its starting point for the next step. The record was already
      // written above.
      const QSignalBlocker block(n.spin);
      n.spin->setValue(v);
    }
  }
  return QWidget::eventFilter(o, e);
}

bool CScreenNumberPage::event(QEvent *e) {
  if (HandleHelpEvent(this, e, unsigned(pageId_), helpControls)) return true;
  return QWidget::event(e);
}

namespace {
// "X:" edit spin, "Y:" edit spin in a group; the labels carry no id.
void numberRow(QGridLayout *g, int row, QWidget *parent, const char *label, QLineEdit *&edit, int editId,
               QSpinBox *&spin, int spinId) {
  g->addWidget(MakeLabel(parent, 0, Text(label)), row, 0);
  edit = MakeEdit(parent, editId);
  spin = MakeSpin(parent, spinId);
  g->addWidget(edit, row, 1);
  g->addWidget(spin, row, 2);
}
}  // namespace

CScreenPosPropertyPage::CScreenPosPropertyPage(CScreenPropertySheet *sheet) : CScreenNumberPage(sheet, kPagePos) {
  auto *layout = new QVBoxLayout(this);
  QGroupBox *apply = MakeGroup(this, 4305, ControlText(kPagePos, 4305));
  auto *a = new QHBoxLayout(apply);
  for (int i = 0; i < 3; ++i) {
    modes_[i] = MakeRadio(apply, 4213 + i, ControlText(kPagePos, 4213 + i));
    a->addWidget(modes_[i]);
    // Show() runs again after a choice because the mode decides both which rectangle is displayed
    // and which edits are enabled.
    connect(modes_[i], &QRadioButton::clicked, this, [this, i] {
      sheet_->Working().display_mode = i;
      Show();
    });
  }
  layout->addWidget(apply);
  QGroupBox *pos = MakeGroup(this, 4306, ControlText(kPagePos, 4306));
  auto *p = new QGridLayout(pos);
  QLineEdit *x, *y, *w, *h;
  QSpinBox *sx, *sy, *sw, *sh;
  numberRow(p, 0, pos, "dlg.x", x, 4216, sx, 4221);
  numberRow(p, 1, pos, "dlg.y", y, 4217, sy, 4222);
  relative_ = MakeCheck(pos, 4220, ControlText(kPagePos, 4220));
  p->addWidget(relative_, 2, 0, 1, 3);
  layout->addWidget(pos);
  QGroupBox *size = MakeGroup(this, 4307, ControlText(kPagePos, 4307));
  auto *s = new QGridLayout(size);
  numberRow(s, 0, size, "dlg.width", w, 4218, sw, 4223);
  numberRow(s, 1, size, "dlg.height", h, 4219, sh, 4224);
  layout->addWidget(size);
  layout->addStretch();
  // The order matters: Show() enables the first two entries in mode 1, so x and y have to be added
  // before the sizes.
  addNumber(x, sx, true, &ZoFlowRect::x);
  addNumber(y, sy, true, &ZoFlowRect::y);
  addNumber(w, sw, false, &ZoFlowRect::width);
  addNumber(h, sh, false, &ZoFlowRect::height);
  // Only the low byte holds the check mark and the other bits survive: 0x1200 becomes 0x1201 when
  // checked. The clicked signal comes from the user alone, so setChecked in Show() doesn't write
  // here.
  connect(relative_, &QCheckBox::clicked, this, [this](bool on) {
    sheet_->Working().display_rect.relative = (sheet_->Working().display_rect.relative & ~0xff) | (on ? 1 : 0);
  });
  helpControls = {4305, 4213, 4214, 4215, 4306, 4216, 4221, 4217, 4222, 4220, 4307, 4218, 4223, 4219, 4224};
}

// Edits go to display_rect in every mode, even though mode 0 displays vek_rect.
ZoFlowRect &CScreenPosPropertyPage::target() { return sheet_->Working().display_rect; }

void CScreenPosPropertyPage::Show() {
  ScreenInformation &w = sheet_->Working();
  // An invalid mode is corrected in the working copy itself, so OK carries the 0 back to the
  // caller.
  if (w.display_mode < 0 || w.display_mode > 2) w.display_mode = 0;
  const int mode = w.display_mode;
  for (int i = 0; i < 3; ++i) modes_[i]->setChecked(i == mode);
  const ZoFlowRect &r = mode == 0 ? w.vek_rect : w.display_rect;
  showRect(r);
  relative_->setChecked((r.relative & 0xff) != 0);
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    // Mode 0 enables no number, mode 1 only x and y, mode 2 all four.
    const bool on = mode == 2 || (mode == 1 && i < 2);
    numbers_[i].edit->setEnabled(on);
    numbers_[i].spin->setEnabled(on);
  }
  relative_->setEnabled(mode != 0);
}

CScreenCtrlPropertyPage::CScreenCtrlPropertyPage(CScreenPropertySheet *sheet) : CScreenNumberPage(sheet, kPageCtrl) {
  auto *layout = new QVBoxLayout(this);
  QGroupBox *op = MakeGroup(this, 4308, ControlText(kPageCtrl, 4308));
  auto *o = new QHBoxLayout(op);
  list_ = MakeList(op, 4225);
  // The position in the list is the stored operation, so these four texts must stay in the order
  // of the values 0 to 3.
  for (int id = 40200; id <= 40203; ++id) list_->addItem(Text(id));
  o->addWidget(list_);
  layout->addWidget(op);
  QGroupBox *pos = MakeGroup(this, 4309, ControlText(kPageCtrl, 4309));
  auto *p = new QGridLayout(pos);
  QLineEdit *x, *y, *w, *h;
  QSpinBox *sx, *sy, *sw, *sh;
  numberRow(p, 0, pos, "dlg.x", x, 4226, sx, 4231);
  numberRow(p, 1, pos, "dlg.y", y, 4227, sy, 4232);
  relative_ = MakeCheck(pos, 4230, ControlText(kPageCtrl, 4230));
  p->addWidget(relative_, 2, 0, 1, 3);
  layout->addWidget(pos);
  QGroupBox *size = MakeGroup(this, 4310, ControlText(kPageCtrl, 4310));
  auto *s = new QGridLayout(size);
  numberRow(s, 0, size, "dlg.width", w, 4228, sw, 4233);
  numberRow(s, 1, size, "dlg.height", h, 4229, sh, 4234);
  layout->addWidget(size);
  layout->addStretch();
  addNumber(x, sx, true, &ZoFlowRect::x);
  addNumber(y, sy, true, &ZoFlowRect::y);
  addNumber(w, sw, false, &ZoFlowRect::width);
  addNumber(h, sh, false, &ZoFlowRect::height);
  // The activated signal is sent for a user's choice only, so filling the list in Show() leaves
  // the record alone.
  connect(list_, &QComboBox::activated, this, [this](int index) {
    sheet_->Working().operation = index >= 0 && index <= 3 ? index : 0;
    enableIcon();
  });
  connect(relative_, &QCheckBox::clicked, this, [this](bool on) {
    sheet_->Working().icon_rect.relative = (sheet_->Working().icon_rect.relative & ~0xff) | (on ? 1 : 0);
  });
  helpControls = {4308, 4225, 4309, 4226, 4231, 4227, 4232, 4230, 4310, 4228, 4233, 4229, 4234};
}

ZoFlowRect &CScreenCtrlPropertyPage::target() { return sheet_->Working().icon_rect; }

// The icon rectangle can be edited for operation 2 only. Its values remain in the record while the
// controls are disabled.
void CScreenCtrlPropertyPage::enableIcon() {
  const bool on = sheet_->Working().operation == 2;
  for (const Number &n : numbers_) {
    n.edit->setEnabled(on);
    n.spin->setEnabled(on);
  }
  relative_->setEnabled(on);
}

void CScreenCtrlPropertyPage::Show() {
  ScreenInformation &w = sheet_->Working();
  // An operation outside 0 to 3 is displayed as the first entry, but the record keeps it until the
  // user picks another.
  list_->setCurrentIndex(w.operation >= 0 && w.operation <= 3 ? w.operation : 0);
  showRect(w.icon_rect);
  relative_->setChecked((w.icon_rect.relative & 0xff) != 0);
  enableIcon();
}
