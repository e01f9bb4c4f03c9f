/*
 * Two property sheet pages: one shows text facts about a single vek and edits its label, the other
 * edits one memo for a list of veks. LoadPage copies model state into members, and
 * UpdateData(false) carries them to the controls through DoDataExchange; ApplyPage runs the same
 * exchange backwards and then writes to the model. User edits go through Changed(). A LoadPage
 * that comes before the window exists just remembers its argument, and OnInitDialog loads it
 * again.
 */
#include "dialogs/property/ZOVekPageLabel.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "platform/qt/qtstring.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

enum : int {
  IDC_FILE = 36082,
  IDC_GROUPED = 36083,
  IDC_LABEL = 36084,
  IDC_VEKNAME = 36085,
  IDC_SHAREDCOPY = 36086,
  IDC_MEMO = 36087,
  IDC_FILE_TEXT = 36121,
  IDC_GROUPED_TEXT = 36122,
  IDC_LABEL_TEXT = 36123,
  IDC_VEKNAME_TEXT = 36124,
  IDC_SHAREDCOPY_TEXT = 36125,
};

constexpr int kLabelLimit = 64;
constexpr int kMemoLimit = 1024;
constexpr std::uint32_t kLabelLocked = 0x100000, kMemoLocked = 0x200000;

// Pairs of control id and help id, ended by 0, 0. A caption carries the help id of the edit beside
// it.
const DWORD kLabelHelp[] = {IDC_VEKNAME,    IDC_VEKNAME,      IDC_VEKNAME_TEXT,    IDC_VEKNAME,    IDC_LABEL,
                            IDC_LABEL,      IDC_LABEL_TEXT,   IDC_LABEL,           IDC_FILE,       IDC_FILE,
                            IDC_FILE_TEXT,  IDC_FILE,         IDC_SHAREDCOPY,      IDC_SHAREDCOPY, IDC_SHAREDCOPY_TEXT,
                            IDC_SHAREDCOPY, IDC_GROUPED,      IDC_GROUPED,         IDC_GROUPED_TEXT, IDC_GROUPED,
                            0,              0};
const DWORD kMemoHelp[] = {IDC_MEMO, IDC_MEMO, 0, 0};

// A static text of the page's template; an id of 0 has no help.
QLabel *label(QWidget *page, int id, const char *key = nullptr) {
  // A page named 3626 and id 36123 give the key "dlg3626.36123"; a text without an id passes its
  // own key instead.
  const std::string name = key ? key : std::to_string(id);
  auto *l = new QLabel(FormsText("dlg" + page->objectName().toStdString() + "." + name), page);
  if (id) SetControlId(l, id);
  return l;
}

QLineEdit *edit(QWidget *page, int id, bool readOnly) {
  auto *e = new QLineEdit(page);
  SetControlId(e, id);
  e->setReadOnly(readOnly);
  return e;
}

std::string yesNo(BOOL yes) {
  std::string text;
  LoadDialogString(yes ? IDS_YES : IDS_NO, text);
  return text;
}

}  // namespace

// Label page.

ZOVekPageLabel::ZOVekPageLabel(QWidget *parent) : ZOVekPropertyPage(3626, parent) {
  auto *grid = new QGridLayout(this);
  const struct {
    int text, control;
  } rows[] = {{IDC_VEKNAME_TEXT, IDC_VEKNAME},
              {IDC_LABEL_TEXT, IDC_LABEL},
              {IDC_FILE_TEXT, IDC_FILE},
              {IDC_SHAREDCOPY_TEXT, IDC_SHAREDCOPY},
              {IDC_GROUPED_TEXT, IDC_GROUPED}};
  int row = 0;
  for (const auto &r : rows) {
    QLabel *text = label(this, r.text);
    // The label is the one row the user can type in; the others are read-only views of the vek.
    QLineEdit *e = edit(this, r.control, r.control != IDC_LABEL);
    text->setBuddy(e);
    grid->addWidget(text, row, 0);
    grid->addWidget(e, row, 1);
    ++row;
  }
  grid->setRowStretch(row, 1);
  labelEdit_ = static_cast<QLineEdit *>(GetDlgItem(this, IDC_LABEL));
  labelEdit_->setMaxLength(kLabelLimit);
  // textEdited fires for typing but not for setText, so filling the page from LoadPage does not
  // mark it as changed.
  connect(labelEdit_, &QLineEdit::textEdited, this, [this] { Changed(); });
  connect(labelEdit_, &QLineEdit::inputRejected, this, [] { DialogMessageBox(IDS_LABEL_TOO_LONG, MB_ICONINFORMATION); });
}

const DWORD *ZOVekPageLabel::GetHelpIDs() { return kLabelHelp; }

bool ZOVekPageLabel::OnInitDialog() {
  LoadPage(vek_);
  return true;
}

void ZOVekPageLabel::DoDataExchange(ZODataExchange *dx) {
  DDX_Text(dx, IDC_VEKNAME, vekName_);
  DDX_Text(dx, IDC_LABEL, label_);
  DDX_Text(dx, IDC_FILE, file_);
  DDX_Text(dx, IDC_SHAREDCOPY, sharedCopy_);
  DDX_Text(dx, IDC_GROUPED, grouped_);
}

// A null vek resets modified_ but keeps the vek shown before.
void ZOVekPageLabel::LoadPage(ZoSimpleVek *vek) {
  modified_ = 0;
  if (!vek) return;
  vek_ = vek;
  if (!HasWindow()) return;
  labelEdit_->setMaxLength(kLabelLimit);
  labelEdit_->setReadOnly(vek->isProtected2(std::int32_t(kLabelLocked)) != 0);
  // The getters may return null, and building a std::string from null is undefined, so null
  // becomes an empty text.
  const char *name = vek->get_vek_name();
  vekName_ = name ? name : "";
  const char *own = vek->get_own_name();
  label_ = own ? own : "";
  const char *path = vek->get_load_path();
  file_ = path ? path : "";
  sharedCopy_ = yesNo(HasSharedCopy(vek));
  grouped_ = yesNo(HasGroupedChildren(vek));
  UpdateData(false);
}

void ZOVekPageLabel::ApplyPage() {
  UpdateData(true);
  busy_ = 1;
  if (vek_) vek_->set_own_name(const_cast<char *>(label_.c_str()));
  modified_ = 0;
  busy_ = 0;
}

// Memo page.

ZOVekPageMemo::ZOVekPageMemo(QWidget *parent) : ZOVekPropertyPage(3627, parent) {
  auto *box = new QVBoxLayout(this);
  QLabel *text = label(this, 0, "memo");
  memoEdit_ = new QPlainTextEdit(this);
  SetControlId(memoEdit_, IDC_MEMO);
  memoEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoEdit_->setTabChangesFocus(true);
  text->setBuddy(memoEdit_);
  box->addWidget(text);
  box->addWidget(memoEdit_, 1);
  // Unlike textEdited on the Label page, textChanged also fires when the program sets the text.
  // TextChanged therefore relies on loading_ to tell the two apart.
  connect(memoEdit_, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
}

const DWORD *ZOVekPageMemo::GetHelpIDs() { return kMemoHelp; }

bool ZOVekPageMemo::OnInitDialog() {
  LoadPage(veks_);
  return true;
}

// The edit holds line feeds; the vek keeps carriage return and line feed.
void ZOVekPageMemo::DoDataExchange(ZODataExchange *dx) {
  if (!dx->m_bSaveAndValidate) {
    // The conversion works on a copy so that memo_ keeps its carriage returns.
    std::string shown = memo_;
    ConvertCRLFToLF(shown);
    loading_ = true;
    DDX_Text(dx, IDC_MEMO, shown);
    loading_ = false;
    return;
  }
  DDX_Text(dx, IDC_MEMO, memo_);
  ConvertLFToCRLF(memo_);
}

void ZOVekPageMemo::TextChanged() {
  if (loading_) return;
  const QString text = memoEdit_->toPlainText();
  // The size counts UTF-16 units with one line feed per line break, so a break counts once here
  // although the stored memo uses two characters for it.
  if (text.size() > kMemoLimit) {
    // The limit keeps the text as it was before the overflowing input.
    loading_ = true;
    QTextCursor cursor = memoEdit_->textCursor();
    const int at = std::min<int>(cursor.position(), kMemoLimit);
    const qsizetype over = text.size() - kMemoLimit;
    QString kept = text;
    kept.remove(std::max<qsizetype>(0, at - over), over);
    memoEdit_->setPlainText(kept);
    cursor = memoEdit_->textCursor();
    cursor.setPosition(int(std::max<qsizetype>(0, at - over)));
    memoEdit_->setTextCursor(cursor);
    loading_ = false;
    DialogMessageBox(IDS_MEMO_TOO_LONG, MB_ICONINFORMATION);
    return;
  }
  if (memoEdit_->isReadOnly()) return;
  Changed();
}

void ZOVekPageMemo::LoadPage(ZoVekList *veks) {
  modified_ = 0;
  if (!veks) return;
  veks_ = veks;
  if (!HasWindow()) return;
  // The first vek stands for the whole list: its memo is shown and its lock decides whether the
  // edit is read-only. An empty list gives an empty, editable memo.
  ZoVekNode *first = ZoVekListWalk::first(veks);
  if (!first) {
    memo_.clear();
    memoEdit_->setReadOnly(false);
    UpdateData(false);
    return;
  }
  const char *memo = first->vek->get_vek_memo();
  memo_ = memo ? memo : "";
  memoEdit_->setReadOnly(first->vek->isProtected2(std::int32_t(kMemoLocked)) != 0);
  UpdateData(false);
}

void ZOVekPageMemo::ApplyPage() {
  UpdateData(true);
  busy_ = 1;
  // The one text goes to each vek in the list, replacing memos that differed from the first one's.
  // The lock is tested again per vek, because LoadPage looked at the first vek alone.
  for (ZoVekNode *n = ZoVekListWalk::first(veks_); n; n = n->next)
    if (!n->vek->isProtected2(std::int32_t(kMemoLocked))) n->vek->set_vek_memo(const_cast<char *>(memo_.c_str()));
  modified_ = 0;
  busy_ = 0;
}
