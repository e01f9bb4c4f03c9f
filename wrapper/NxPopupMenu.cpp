#include "wrapper/NxPopupMenu.h"

#include "wrapper/NxError.h"

#include <cstring>

namespace {
char *copyText(const char *s) {
  if (!s) return nullptr;
  const std::size_t n = std::strlen(s) + 1;
  char *c = new char[n];
  std::memcpy(c, s, n);
  return c;
}
}  // namespace

NxPopup::~NxPopup() = default;
char NxPopup::Popup(int, int) { return 0; }
char NxPopup::Hide() { return 0; }

NxPopupMenu::NxPopupMenu(char **items, const char *title)
    : items_{}, count_(0), chosen_(-1), title_(copyText(title)), parentMenu_(nullptr), parentIndex_(-1) {
  if (!items) return;
  for (; count_ < kMaxItems && items[count_]; ++count_) {
    char *text = items[count_];
    Item &item = items_[count_];
    if (char *lf = std::strchr(text, '\n')) {
      if (lf > text && lf[-1] == '\r') lf[-1] = 0;
      *lf = 0;
      item.help = copyText(lf + 1);
    }
    item.label = copyText(text);
    item.enabled = 1;
  }
}

NxPopupMenu::~NxPopupMenu() {
  if (parentMenu_) parentMenu_->items_[parentIndex_].subMenu = nullptr;
  for (int i = 0; i < count_; ++i) {
    Item &item = items_[i];
    delete[] item.label;
    delete[] item.help;
    delete item.action;
    if (item.subMenu) {
      // Sub menus stay usable on their own.
      item.subMenu->parentMenu_ = nullptr;
      item.subMenu->parentIndex_ = -1;
    }
  }
  delete[] title_;
}

char NxPopupMenu::Popup(int x, int y) {
  if (x < 0 || y < 0) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::Popup");
    return 0;
  }
  return 0;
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
  items_[index].subMenu = menu;
  menu->parentMenu_ = this;
  menu->parentIndex_ = index;
  return 1;
}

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

NxAction *NxPopupMenu::DetachMenuAction(int index) {
  if (!validIndex(index) || !items_[index].action) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::DetachMenuAction");
    return nullptr;
  }
  NxAction *action = items_[index].action;
  items_[index].action = nullptr;
  return action;
}

#define NX_ITEM_STATE(function, field, value)                          \
  char NxPopupMenu::function(int index) {                              \
    if (!validIndex(index)) {                                          \
      NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::" #function); \
      return 0;                                                        \
    }                                                                  \
    items_[index].field = value;                                       \
    return 1;                                                          \
  }
NX_ITEM_STATE(EnableMenuItem, enabled, 1)
NX_ITEM_STATE(DisableMenuItem, enabled, 0)
NX_ITEM_STATE(CheckMenuItem, checked, 1)
NX_ITEM_STATE(UnCheckMenuItem, checked, 0)
#undef NX_ITEM_STATE

char NxPopupMenu::IsEnableMenuItem(int index) {
  if (!validIndex(index)) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::IsEnableMenuItem");
    return 0;
  }
  return items_[index].enabled;
}

char NxPopupMenu::IsCheckedMenuItem(int index) {
  if (!validIndex(index)) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxPopupMenu::IsCheckedMenuItem");
    return 0;
  }
  return items_[index].checked;
}
