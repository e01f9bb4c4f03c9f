/*
 * Arranges seven member pages in a tab widget according to the selection's mode, or shows a
 * placeholder when nothing can be edited. SetPropertyMode chooses the tabs and stores the list,
 * after which LoadPages fills the pages from it. Edits enable the Apply button through
 * PageChanged, and OnApplyNow asks the veks' hooks, writes the modified pages, reloads them and
 * notifies the veks. The list is not owned here, so it must outlive its use by the sheet.
 */
#include "dialogs/property/ZOVekPropertySheet.h"

#include "dialogs/property/ZOVekProperty.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekView.h"

#include "platform/qt/qtstring.h"

#include <QGridLayout>
#include <QTabBar>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr ZOOPERATIONTYPE kPropertyOperation = static_cast<ZOOPERATIONTYPE>(8);
// Protection bit that takes the View page out of the set; SetPropertyMode tests it on the first
// vek.
constexpr std::int32_t kViewPrevented = 64;
const DWORD kSheetHelp[] = {ZOVekPropertySheet::ID_APPLY_NOW, ZOVekPropertySheet::ID_APPLY_NOW, 0, 0};

// Which of Label, Memo, View, Prevent, Slot, Connection Information and
// Option each page-set mode shows; modes 0 and 5 show none.
constexpr bool kRows[10][7] = {
    {},
    {false, true, true, true, false, false, true},
    {false, true, true, true, false, false, true},
    {true, true, true, true, true, true, false},
    {false, true, true, true, false, false, false},
    {},
    {false, true, false, true, false, false, true},
    {false, true, false, true, false, false, true},
    {true, true, false, true, true, true, false},
    {false, true, false, true, false, false, false},
};

}  // namespace

// Placeholder.

ZOVekPageNothing::ZOVekPageNothing(QWidget *parent) : QWidget(parent) {
  SetControlId(this, 3628);
  auto *box = new QVBoxLayout(this);
  text_ = new QLabel(FormsText("dlg3628.36126"), this);
  SetControlId(text_, 36126);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  box->addWidget(text_);
}

void ZOVekPageNothing::SetLocked(int locked) {
  // The flag starts as FALSE with the template's text in the label, so a first call with 0 leaves
  // that text in place.
  if (locked == locked_) return;
  locked_ = locked;
  std::string text;
  LoadDialogString(locked ? IDS_VEK_LOCKED : IDS_NO_VEK, text);
  text_->setText(pf::toQString(text));
}

QString ZOVekPageNothing::Text() const { return text_->text(); }

// Sheet.

ZOVekPropertySheet::ZOVekPropertySheet(QWidget *parent, ZoVekList *veks)
    : QWidget(parent),
      tabs_(new QTabWidget(this)),
      apply_(new QPushButton(FormsText("sheet.apply"), this)),
      nothing_(this),
      table_{&label_, &memo_, &view_, &protect_, &slot_, &connect_, &icon_},
      saved_(&label_),
      list_(veks) {
  setWindowTitle(FormsText(std::to_string(IDS_PROPERTIES)));
  SetControlId(apply_, ID_APPLY_NOW);
  tabs_->setUsesScrollButtons(true);
  tabs_->setDocumentMode(false);
  // One scrolling row of tabs with the Apply button at its right end.
  tabs_->setCornerWidget(apply_, Qt::TopRightCorner);
  apply_->setEnabled(false);
  connect(apply_, &QPushButton::clicked, this, [this] { OnApplyNow(); });

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(tabs_, 0, 0);
  grid->addWidget(&nothing_, 0, 0);
  nothing_.hide();
  for (ZOVekPropertyPage *page : table_) {
    page->SetSheet(this);
    page->setParent(this);
    page->hide();
  }
  // The pages' own size decides the sheet's.
  int w = 360, h = 260;
  // All seven pages are measured, shown or not, because the window fixes its size once from this
  // sheet. A widest page of 300 still gives 360, plus 16 for the tab widget's frame.
  for (ZOVekPropertyPage *page : table_) {
    w = std::max(w, page->sizeHint().width());
    h = std::max(h, page->sizeHint().height());
  }
  tabs_->setMinimumSize(w + 16, h + tabs_->tabBar()->sizeHint().height() + 16);
}

ZOVekPropertySheet::~ZOVekPropertySheet() {
  // The member pages leave the tab widget before it deletes its children.
  while (tabs_->count()) tabs_->removeTab(0);
  // The pages are members, not heap objects, so no Qt parent may delete them. Removing a tab
  // leaves the page a child of the tab widget's inner stack, hence the explicit detaching.
  for (ZOVekPropertyPage *page : table_) page->setParent(nullptr);
  nothing_.setParent(nullptr);
}

const DWORD *ZOVekPropertySheet::GetHelpIDs() { return kSheetHelp; }

bool ZOVekPropertySheet::event(QEvent *e) {
  if (HandleHelpEvent(this, e, GetHelpIDs())) return true;
  return QWidget::event(e);
}

ZOVekProperty *ZOVekPropertySheet::Frame() const { return dynamic_cast<ZOVekProperty *>(parentWidget()); }

bool ZOVekPropertySheet::InSheet(ZOVekPropertyPage *page) const { return tabs_->indexOf(page) >= 0; }

std::vector<ZOVekPropertyPage *> ZOVekPropertySheet::ShownPages() const {
  std::vector<ZOVekPropertyPage *> out;
  for (int i = 0; i < tabs_->count(); ++i) out.push_back(static_cast<ZOVekPropertyPage *>(tabs_->widget(i)));
  return out;
}

ZOVekPropertyPage *ZOVekPropertySheet::ActivePage() const {
  return tabs_->count() ? static_cast<ZOVekPropertyPage *>(tabs_->currentWidget()) : nullptr;
}

void ZOVekPropertySheet::PageChanged() {
  bool any = false;
  // A page outside the sheet may still carry its changed flag; it must not enable a button that
  // would not write it.
  for (ZOVekPropertyPage *page : table_) any = any || (InSheet(page) && page->IsChanged());
  apply_->setEnabled(any);
}

int ZOVekPropertySheet::IsPageBusy() const {
  for (ZOVekPropertyPage *page : table_)
    if (page->IsBusy()) return TRUE;
  return FALSE;
}

void ZOVekPropertySheet::SelectPage(UINT page) {
  if (page < 1 || page > 7) return;
  ZOVekPropertyPage *p = table_[page - 1];
  // Remembered even if the page has no tab now. With the placeholder up, the next page set opens
  // on it if it contains it; with pages shown, SetPropertyMode replaces it by the active page.
  saved_ = p;
  if (InSheet(p)) tabs_->setCurrentWidget(p);
}

void ZOVekPropertySheet::SetPropertyMode(UINT mode, ZoVekList *veks) {
  list_ = veks;
  // Modes 6 to 9 are reduced to 1 to 4 and the View bit is tested afresh below. OnApplyNow relies
  // on this when it passes mode_ back: 8 becomes 3, then 8 again or 3 if View is now allowed.
  if (mode > 5) mode -= 5;
  if (mode == 0 || mode == 5) {
    if (mode == mode_) return;
    nothing_.SetLocked(mode == 5);
    if (mode_ != 0 && mode_ != 5 && mode_ != UINT(-1)) {
      for (ZOVekPropertyPage *page : table_) page->SetModified(FALSE);
      hide();
      mode_ = mode;
      // Must be read before the tabs are removed, as there is no active page afterwards.
      if (ZOVekPropertyPage *active = ActivePage()) saved_ = active;
      pagesShown_ = FALSE;
      tabs_->hide();
      nothing_.show();
      while (tabs_->count()) tabs_->removeTab(0);
      show();
    } else {
      mode_ = mode;
      pagesShown_ = FALSE;
      tabs_->hide();
      nothing_.show();
    }
    return;
  }
  if (mode < 1 || mode > 4) {
    mode_ = 0;
    return;
  }
  ZoVekNode *first = ZoVekListWalk::first(veks);
  if (first && first->vek->isProtected(kViewPrevented)) mode += 5;
  if (!pagesShown_) {
    pagesShown_ = TRUE;
    nothing_.hide();
    tabs_->show();
  } else if (ZOVekPropertyPage *active = ActivePage()) {
    // Taken before the loop below, which makes each added page current in turn and so loses the
    // user's choice.
    saved_ = active;
  }
  // The same set keeps its tabs and active page; new contents come from LoadPages.
  if (mode == mode_) return;
  mode_ = mode;
  hide();
  // Row 3 shows six pages, all but Option; row 8 is the same without View.
  const bool *row = kRows[mode];
  for (int i = 0; i < 7; ++i) {
    ZOVekPropertyPage *page = table_[i];
    // A page already present is taken out and added again at the end, so the tabs finish in table
    // order whatever set was there before.
    if (InSheet(page)) tabs_->removeTab(tabs_->indexOf(page));
    if (row[i]) {
      tabs_->addTab(page, page->Caption());
      tabs_->setCurrentWidget(page);
      page->CreatePageWindow();
    }
  }
  if (InSheet(saved_))
    tabs_->setCurrentWidget(saved_);
  else if (tabs_->count())
    tabs_->setCurrentIndex(0);
  // Pages that left the set no longer count, so the button is worked out again.
  PageChanged();
  show();
}

void ZOVekPropertySheet::LoadPage(ZOVekPropertyPage *page) {
  // Label, Slot, Connection Information and Option edit one vek and get the first, or nullptr for
  // an empty list. The other pages get the whole list.
  ZoVekNode *first = ZoVekListWalk::first(list_);
  ZoSimpleVek *vek = first ? first->vek : nullptr;
  if (page == &label_) label_.LoadPage(vek);
  else if (page == &memo_) memo_.LoadPage(list_);
  else if (page == &view_) view_.LoadPage(list_);
  else if (page == &protect_) protect_.LoadPage(list_);
  else if (page == &slot_) slot_.LoadPage(vek);
  else if (page == &connect_) connect_.LoadPage(vek);
  else if (page == &icon_) icon_.LoadPage(vek);
}

void ZOVekPropertySheet::LoadPages() {
  if (mode_ == 0 || mode_ == 5 || mode_ == UINT(-1) || IsPageBusy()) return;
  for (ZOVekPropertyPage *page : table_) {
    if (!InSheet(page) || page->IsBusy()) continue;
    LoadPage(page);
    page->SetModified(FALSE);
  }
}

void ZOVekPropertySheet::OnApplyNow() {
  if (!list_ || !list_->length()) {
    if (ZOVekProperty *frame = Frame()) frame->ChangeCaption(0);
    SetPropertyMode(0, list_);
    return;
  }
  // Every vek is asked before anything is written, so one refusal ends Apply with all pages
  // unwritten and their edits kept.
  for (ZoVekNode *n = ZoVekListWalk::first(list_); n; n = n->next)
    if (!n->vek->pre_userhooks(kPropertyOperation, nullptr)) return;
  for (ZOVekPropertyPage *page : table_) {
    if (!InSheet(page) || !page->IsModified()) continue;
    ZoSimpleVek *before = page == &icon_ ? icon_.Shown() : nullptr;
    page->ApplyPage();
    // A load-timing change destroyed the icon: its successor takes its place
    // in the window's list, which must hold no freed vek.
    if (before && icon_.Shown() != before && list_->index(before) >= 0) {
      // The old vek marks the position, so the successor goes in before it is removed: A, B, D
      // with B replaced by C becomes A, C, D. Without a successor the old one is just removed.
      if (icon_.Shown()) list_->insert(icon_.Shown(), before);
      list_->remove(before);
    }
    LoadPage(page);
    if (page == &label_) {
      if (ZOVekProperty *frame = Frame()) frame->ChangeCaption(mode_);
    } else if (page == &icon_) {
      // The Option page can change which vek is shown, so View is refilled. View comes earlier in
      // the table and has already written its own edits by now.
      LoadPage(&view_);
    }
  }
  for (ZOVekPropertyPage *page : table_)
    if (InSheet(page)) page->SetModified(FALSE);

  // A copy is walked so that a hook changing the list cannot upset the loop. It is made after the
  // pages are applied and therefore holds a replaced icon's successor.
  std::vector<ZoSimpleVek *> veks;
  for (ZoVekNode *n = ZoVekListWalk::first(list_); n; n = n->next) veks.push_back(n->vek);
  for (ZoSimpleVek *vek : veks) {
    vek->post_userhooks(kPropertyOperation, nullptr);
    if (ZoVekView *view = vek->get_view()) view->Redraw();
    if (ZoSimpleVek *parent = vek->get_parent()) parent->operation_notification(vek, kPropertyOperation);
  }

  const bool viewBefore = InSheet(&view_);
  // Applying the pages may have changed the View protection bit, so the set is chosen again. A
  // View tab that appears here has not been loaded by the loop above, hence the separate load.
  SetPropertyMode(mode_, list_);
  if (!viewBefore && InSheet(&view_)) {
    LoadPage(&view_);
    view_.SetModified(FALSE);
  }
}
