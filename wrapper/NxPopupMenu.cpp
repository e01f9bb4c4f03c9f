/*
 * Builds a platform pop-up menu from a list of texts and runs the action of the item the user
 * picks. An item's array index ties together its label, help, action and sub menu, its command
 * identifier and its platform position. SetSubMenu links menus into a tree. Popup tracks one menu
 * while a watcher records the last highlighted menu, which findMenu maps back to the object whose
 * action runs. A shared flag refuses a second menu while one is shown.
 */
#include "wrapper/NxPopupMenu.h"

#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxError.h"
#include "wrapper/NxMain.h"

#include <cstring>

NxPopup::~NxPopup() = default;
char NxPopup::Popup(int, int) { return 0; }
char NxPopup::Hide() { return 0; }

NxPopupMenu::NxPopupMenu(char **items, const char *title)
    : items_{}, count_(0), chosen_(-1), title_(NxCopyText(title)), parentMenu_(nullptr), parentIndex_(-1),
      menu_(nullptr) {
  if (!items) return;
  for (; count_ < kMaxItems && items[count_]; ++count_) {
    char *text = items[count_];
    Item &item = items_[count_];
    // The text is cut in place, so the caller's strings must be writable: "Open\r\nOpens a file"
    // becomes the label "Open" and the help "Opens a file".
    if (char *lf = std::strchr(text, '\n')) {
      if (lf > text && lf[-1] == '\r') lf[-1] = 0;
      *lf = 0;
      item.help = NxCopyText(lf + 1);
    }
    item.label = NxCopyText(text);
    item.enabled = 1;
  }
  menu_ = pf::createPopupMenu();
  if (!menu_) return;
  // The title takes two platform positions, its text and a separator. That is the 2 that
  // position() adds: under a title, item 3 sits at position 5.
  if (title_) {
    pf::appendMenuItem(menu_, kNxPopupTitleId, title_);
    pf::appendSeparator(menu_);
  }
  for (int i = 0; i < count_; ++i) {
    // An empty label shows as a separator but still uses up an index, so indexes and platform
    // positions stay in step.
    const bool ok = items_[i].label[0] ? pf::appendMenuItem(menu_, kNxPopupItemBase + unsigned(i), items_[i].label)
                                       : pf::appendSeparator(menu_);
    // Going on after a failed append would put the later items one position too early, and
    // position() would then address the wrong entries.
    if (!ok) break;
  }
}

NxPopupMenu::~NxPopupMenu() {
  if (parentMenu_) {
    // The parent's entry becomes a plain item again, so its other items keep
    // their positions.
    NxPopupMenu *p = parentMenu_;
    const int at = p->position(parentIndex_);
    p->items_[parentIndex_].subMenu = nullptr;
    if (p->menu_ && menu_ && pf::removeMenuItem(p->menu_, at))
      pf::insertMenuItem(p->menu_, at, kNxPopupItemBase + unsigned(parentIndex_), p->items_[parentIndex_].label);
  }
  // Sub-menu entries are taken out first: the platform would destroy the sub
  // menus with this one.
  for (int i = count_ - 1; i >= 0; --i)
    if (items_[i].subMenu && items_[i].subMenu->menu_ && menu_) pf::removeMenuItem(menu_, position(i));
  pf::destroyMenu(menu_);
  for (int i = 0; i < count_; ++i) {
    Item &item = items_[i];
    NxDelete(item.label);
    NxDelete(item.help);
    // Attached actions belong to the menu; one taken back with DetachMenuAction is no longer in
    // the item and survives.
    delete item.action;
    if (item.subMenu) {
      // Sub menus stay usable on their own.
      item.subMenu->parentMenu_ = nullptr;
      // With the links cleared, the sub menu's own destructor will not reach into this deleted
      // parent.
      item.subMenu->parentIndex_ = -1;
    }
  }
  NxDelete(title_);
}

// Follows the highlighted item while a menu is tracked.
class NxPopupWatcher : public pf::MenuWatcher {
 public:
  explicit NxPopupWatcher(NxPopupMenu *root) : root_(root) {}
  void selected(unsigned id, HMENU menu, bool subMenuEntry) override {
    lastId = int(id);
    lastMenu = menu;
    // An entry that opens a sub menu gets no owner, so its id is not read as an item index and the
    // status bar goes blank.
    NxPopupMenu *owner = subMenuEntry ? nullptr : root_->findMenu(menu);
    // The id and menu are already recorded at this point, so Popup can still see that the title
    // was highlighted last.
    if (id == kNxPopupTitleId && owner) return;
    const char *help = " ";
    if (owner && id >= kNxPopupItemBase && owner->validIndex(int(id - kNxPopupItemBase))) {
      const char *h = owner->items_[id - kNxPopupItemBase].help;
      if (h) help = h;
    }
    SetStatusBarText(help);
  }
  void closed() override {
    NxPopupMenuShown() = 0;
    SetStatusBarText("For Help, press F1");
  }
  int lastId = -1;
  HMENU lastMenu = nullptr;

 private:
  NxPopupMenu *root_;
};

// Menus nested more than 32 levels below the starting one are not found; the limit also ends the
// search if the links form a loop.
NxPopupMenu *NxPopupMenu::findMenu(HMENU handle, int depth) {
  if (!handle || depth > 32) return nullptr;
  if (menu_ == handle) return this;
  for (int i = 0; i < count_; ++i)
    if (items_[i].subMenu)
      if (NxPopupMenu *m = items_[i].subMenu->findMenu(handle, depth + 1)) return m;
  return nullptr;
}

char NxPopupMenu::Popup(int x, int y) {
  static const char kName[] = "NxPopupMenu::Popup";
  if (NxPopupMenuShown()) {
    NxReportError(33001, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  if (x < 0 || y < 0) {
    NxReportError(2, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  if (!menu_) {
    NxReportError(33002, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  NxPopupMenuShown() = 1;
  ResetButtonEvent();
  HWND base = GetBaseWindowHandle();
  unsigned sx = 0, sy = 0;
  if (NxBaseWindow *w = GetBaseWindow()) w->GetScrollPosition(&sx, &sy);
  // The point counts from the unscrolled origin: with a scroll position of (100, 40), the point
  // (150, 90) becomes (50, 50) in the window before it is converted to screen coordinates.
  pf::Point at{x - int(sx), y - int(sy)};
  if (base) at = pf::clientToScreen(base, at);

  NxPopupWatcher watcher(this);
  bool tracked = false;
  const unsigned chosen = pf::trackPopupMenu(menu_, at, base, &watcher, &tracked);
  if (base) pf::updateWindow(base);
  NxPopupMenuShown() = 0;
  if (!tracked) {
    NxReportError(33002, NXERRORLEVEL_3, this, kName);
    return 0;
  }
  // A result below the item base, such as 0, leaves the index at -1: no action runs, yet Popup
  // returns 1 because the tracking itself worked.
  int index = -1;
  if (chosen >= kNxPopupItemBase && chosen != kNxPopupTitleId && watcher.lastId != int(kNxPopupTitleId))
    index = int(chosen - kNxPopupItemBase);
  // Each menu numbers its items from the same base, so 0x7002 can be item 2 of any menu in the
  // tree. The menu highlighted last decides which one is meant.
  NxPopupMenu *menu = findMenu(watcher.lastMenu);
  if (menu && menu->validIndex(index) && menu->items_[index].action) {
    menu->chosen_ = index;
    // The shown flag is already cleared here, so the action can open another pop-up menu itself.
    menu->items_[index].action->Execute(menu);
  }
  return 1;
}

char NxPopupMenu::SetSubMenu(NxPopupMenu *menu, int index) {
  if (!menu) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxPopupMenu::SetSubMenu");
    return 0;
  }
  if (!validIndex(index) || items_[index].subMenu) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::SetSubMenu");
    return 0;
  }
  char label[129];
  // strncpy writes no terminator for labels of 128 characters or more, hence the zero set below.
  // The cut affects just the text handed to the platform; the item keeps its full label.
  std::strncpy(label, items_[index].label ? items_[index].label : "", 128);
  label[128] = 0;
  // An empty menu (made without items) has no platform menu to open: the
  // entry stays a plain item.
  if (menu->menu_ && (!menu_ || !pf::setSubMenuAt(menu_, position(index), menu->menu_, label))) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::SetSubMenu");
    return 0;
  }
  // The links are set after the platform has accepted the sub menu, so a refused call leaves both
  // objects unlinked. The parent does not own the sub menu and will not delete it.
  items_[index].subMenu = menu;
  menu->parentMenu_ = this;
  menu->parentIndex_ = index;
  return 1;
}

// On success the menu takes ownership of the action; on failure the caller keeps it. An item that
// already has an action refuses another until DetachMenuAction empties it.
char NxPopupMenu::AttachMenuAction(NxAction *action, int index) {
  if (!action) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxPopupMenu::AttachMenuAction");
    return 0;
  }
  if (!validIndex(index) || items_[index].action) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::AttachMenuAction");
    return 0;
  }
  items_[index].action = action;
  return 1;
}

// Ownership goes back to the caller, who must delete the action or attach it again.
NxAction *NxPopupMenu::DetachMenuAction(int index) {
  if (!validIndex(index) || !items_[index].action) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::DetachMenuAction");
    return nullptr;
  }
  NxAction *action = items_[index].action;
  items_[index].action = nullptr;
  return action;
}

// Shared by the four enable and check methods. A bad index, a menu without a platform menu and a
// negative platform result all end in error 2, reported under the caller's name; the item's own
// flags change only after the platform call succeeded.
char NxPopupMenu::setState(int index, bool check, unsigned flags, const char *name) {
  const int r = validIndex(index) && menu_
                    ? (check ? pf::checkMenuItem(menu_, unsigned(position(index)), flags | pf::mf::ByPosition)
                             : pf::enableMenuItem(menu_, unsigned(position(index)), flags | pf::mf::ByPosition))
                    : -1;
  if (r < 0) {
    NxReportError(2, NXERRORLEVEL_3, this, name);
    return 0;
  }
  if (check)
    items_[index].checked = (flags & pf::mf::Checked) ? 1 : 0;
  else
    items_[index].enabled = (flags & pf::mf::Grayed) ? 0 : 1;
  return 1;
}

char NxPopupMenu::EnableMenuItem(int index) { return setState(index, false, pf::mf::Enabled, "NxPopupMenu::EnableMenuItem"); }
char NxPopupMenu::DisableMenuItem(int index) { return setState(index, false, pf::mf::Grayed, "NxPopupMenu::DisableMenuItem"); }
char NxPopupMenu::CheckMenuItem(int index) { return setState(index, true, pf::mf::Checked, "NxPopupMenu::CheckMenuItem"); }
char NxPopupMenu::UnCheckMenuItem(int index) { return setState(index, true, 0, "NxPopupMenu::UnCheckMenuItem"); }

char NxPopupMenu::IsEnableMenuItem(int index) {
  // The answer comes from the platform menu, not from the item's enabled field.
  const int state = validIndex(index) && menu_ ? pf::menuState(menu_, unsigned(position(index)), pf::mf::ByPosition) : -1;
  if (state < 0) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::IsEnableMenuItem");
    return 0;
  }
  return (state & (pf::mf::Grayed | pf::mf::Disabled)) ? 0 : 1;
}

char NxPopupMenu::IsCheckedMenuItem(int index) {
  const int state = validIndex(index) && menu_ ? pf::menuState(menu_, unsigned(position(index)), pf::mf::ByPosition) : -1;
  if (state < 0) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::IsCheckedMenuItem");
    return 0;
  }
  return (state & pf::mf::Checked) ? 1 : 0;
}
