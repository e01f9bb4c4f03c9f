/*
 * Keeps one property window alive and points it at whatever selection it is given. ShowVekProperty
 * creates the object on first use, lets Create build the sheet under the main window, then hands
 * the selection to ShowPages. ShowPages copies the veks into the window's own list, derives a mode
 * from them, and passes mode and list to the caption and the sheet. Closing empties and hides the
 * window but keeps it for the next call; CloseVekProperty destroys it.
 */
#include "dialogs/property/ZOVekProperty.h"

#include "desktop/DialogHelpers.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekListWalk.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxObject.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <new>

ZOVekProperty *ZOVekProperty::pZOVekProp = nullptr;

namespace {

constexpr std::uint32_t kLocked = 1024;

// Fills the "%s" places of a table text in order; a missing argument leaves
// its place empty.
std::string format(const std::string &pattern, const std::string &first, const std::string &second = {}) {
  // With "%s of %s", "A" and "B" this gives "A of B". A third place would repeat the second
  // argument, and a "%" not followed by "s" is copied as it stands.
  std::string out;
  int used = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      out += used++ == 0 ? first : second;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string ownName(ZoSimpleVek *vek) {
  const char *name = vek ? vek->get_own_name() : nullptr;
  return name && *name ? name : DialogString(IDS_NO_LABEL);
}

// The window the desktop shows its veks in.
QWidget *mainWindow() {
  HWND base = NxGWrap::GetBaseWindowHandle();
  QWidget *w = base ? pf::widgetOf(base) : nullptr;
  return w ? w->window() : nullptr;
}

}  // namespace

ZOVekProperty::ZOVekProperty() : ZOVekProperty(nullptr) {}

ZOVekProperty::ZOVekProperty(ZoVekList *veks) : QWidget(nullptr), current_(veks) {}

ZOVekProperty::~ZOVekProperty() {
  // The sheet goes first, while veks_, which its list pointer may refer to, still exists. Clearing
  // the static pointer matters because the main window is the Qt parent and may delete this window
  // itself.
  delete sheet_;
  sheet_ = nullptr;
  if (pZOVekProp == this) pZOVekProp = nullptr;
}

UINT ZOVekProperty::PropertyMode(ZoVekList *veks) {
  ZoVekNode *first = ZoVekListWalk::first(veks);
  if (!first) return 0;
  ZoSimpleVek *vek = first->vek;
  // The lock is tested before the count, so several veks with a locked first one give 5, not 4.
  // Only the first vek's lock is looked at.
  if (vek->get_protection2() & kLocked) return 5;
  if (veks->length() >= 2) return 4;
  if (cmpvek(vek, "ZoIconVek") || cmpvek(vek, "ZoDynamicLoadVek")) return 1;
  if (cmpvek(vek, "ZoAnchorVek") || cmpvek(vek, "ZoSysAnchorVek")) return 2;
  return 3;
}

int ZOVekProperty::Create(QWidget *parent) {
  if (created_) return created_;
  setParent(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(pf::toQString(DialogString(IDS_PROPERTIES)));
  created_ = OnCreate() == 0 ? 1 : 0;
  if (created_) {
    // Centred on the parent, or on the screen without one.
    const QRect around = parent ? parent->frameGeometry()
                                : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                    : QRect(0, 0, 640, 480));
    // OnCreate has already fixed the size used here. In the 640 by 480 fallback the centre is 319,
    // 239, so a window 400 wide starts at x = 119.
    move(around.center() - QPoint(width() / 2, height() / 2));
  }
  return created_;
}

int ZOVekProperty::OnCreate() {
  try {
    sheet_ = new ZOVekPropertySheet(this, current_);
  } catch (const std::bad_alloc &) {
    sheet_ = nullptr;
    return -1;
  }
  sheet_->move(0, 0);
  sheet_->adjustSize();
  sheet_->show();
  setFixedSize(sheet_->size());
  return 0;
}

void ZOVekProperty::ShowPages(ZoVekList *veks, const char *title) {
  if (!created_ || !sheet_ || sheet_->IsPageBusy()) return;
  // The caller's list may be the window's own copy.
  std::vector<ZoSimpleVek *> given;
  // The pointers are gathered before veks_ is cleared; otherwise passing the window's own list
  // would leave nothing to show.
  for (ZoVekNode *n = ZoVekListWalk::first(veks); n; n = n->next) given.push_back(n->vek);
  veks_.clear();
  current_ = &veks_;
  if (title) {
    title_ = title;
    desktopTitle_ = FALSE;
  } else {
    title_ = DialogString(IDS_DESKTOP);
    desktopTitle_ = TRUE;
  }
  for (ZoSimpleVek *vek : given) veks_.append(vek);
  const UINT mode = PropertyMode(&veks_);
  ChangeCaption(mode);
  // While the pages are rebuilt CheckVekProperty answers FALSE. The mode must be set before
  // loading, since LoadPages fills just the pages that are in the sheet, from the list given with
  // the mode.
  shown_ = FALSE;
  sheet_->SetPropertyMode(mode, &veks_);
  sheet_->LoadPages();
  if (isHidden()) show();
  shown_ = TRUE;
}

void ZOVekProperty::ChangeCaption(UINT mode) {
  // The sheet passes its page-set modes, where 6 to 9 are 1 to 4 without the View page; 8 is
  // captioned like 3.
  if (mode > 5) mode -= 5;
  ZoVekNode *first = ZoVekListWalk::first(&veks_);
  ZoSimpleVek *vek = first ? first->vek : nullptr;
  std::string caption;
  switch (mode) {
    case 0:
    case 5: caption = format(DialogString(IDS_TITLE_CAPTION), title_); break;
    case 1: {
      auto *icon = dynamic_cast<ZoIconVek *>(vek);
      // The caption names the vek the icon stands for, not the icon. Without one the name's place
      // stays empty.
      ZoSimpleVek *stood = icon ? icon->get_vek() : nullptr;
      caption = format(DialogString(IDS_ICON_CAPTION), stood ? ownName(stood) : std::string(), title_);
      break;
    }
    case 2: caption = format(DialogString(IDS_ANCHOR_CAPTION), title_); break;
    case 3: caption = format(DialogString(IDS_VEK_CAPTION), ownName(vek), title_); break;
    case 4: caption = format(DialogString(IDS_MULTIPLE_CAPTION), title_); break;
    default: caption = DialogString(IDS_PROPERTIES); break;
  }
  setWindowTitle(pf::toQString(caption));
}

void ZOVekProperty::ActivatePage(UINT page) {
  if (sheet_) sheet_->SelectPage(page);
}

void ZOVekProperty::closeEvent(QCloseEvent *e) {
  e->ignore();
  const std::string title = title_;
  // An empty list brings up the placeholder; a null title keeps the desktop title flag set.
  // ShowPages may show the window and set shown_, so both are undone after it.
  ShowPages(nullptr, desktopTitle_ ? nullptr : title.c_str());
  shown_ = FALSE;
  hide();
}

// Exports.

int CheckVekProperty() {
  ZOVekProperty *w = ZOVekProperty::pZOVekProp;
  return w && w->IsCreated() && w->IsShown() ? TRUE : FALSE;
}

int ShowVekProperty(ZoVekList *veks, const char *title) {
  try {
    if (!ZOVekProperty::pZOVekProp) ZOVekProperty::pZOVekProp = new ZOVekProperty(veks);
  } catch (const std::bad_alloc &) {
    DialogMessageText(pf::fromQString(FormsText("memory")), MB_OK, 0);
    return FALSE;
  }
  ZOVekProperty *w = ZOVekProperty::pZOVekProp;
  if (!w) return FALSE;
  // Create returns at once when the window already exists, so repeated calls just refill it.
  // ShowPages does nothing while a page is busy, yet the result is still TRUE.
  if (!w->Create(mainWindow())) {
    delete w;
    ZOVekProperty::pZOVekProp = nullptr;
    return FALSE;
  }
  w->ShowPages(veks, title);
  return TRUE;
}

void CloseVekProperty() {
  delete ZOVekProperty::pZOVekProp;
  ZOVekProperty::pZOVekProp = nullptr;
}

ZoSimpleVek *ReturnPropertyVek() {
  ZOVekProperty *w = ZOVekProperty::pZOVekProp;
  // Yields a vek just for a desktop selection of exactly one; a window opened with a title of its
  // own gives nullptr.
  if (!w || !w->IsDesktopTitle() || w->Veks().length() != 1) return nullptr;
  return w->Veks().at(0);
}
