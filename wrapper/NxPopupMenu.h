#pragma once
// Pop-up menus whose items run actions.
//
// The items keep their labels, help texts, sub menus and actions; the
// platform menu shows them. While a menu is tracked the help text of the
// highlighted item is on the desktop's status bar.
#include "platform/menu/menu.h"
#include "wrapper/NxObject.h"

class NxPopup : public NxGWrap {
 public:
  ~NxPopup() override;
  virtual char Popup(int x, int y);
  virtual char Hide();
};

class NxPopupMenu : public NxPopup {
 public:
  // items: null-terminated array of texts, at most 32 used; the text after a
  // line feed is the item's help text (the split writes into the texts).
  NxPopupMenu(char **items, const char *title);
  ~NxPopupMenu() override;
  NxPopupMenu(const NxPopupMenu &) = delete;
  NxPopupMenu &operator=(const NxPopupMenu &) = delete;

  char Popup(int x, int y) override;
  char SetSubMenu(NxPopupMenu *menu, int index);
  char AttachMenuAction(NxAction *action, int index);
  NxAction *DetachMenuAction(int index);
  char EnableMenuItem(int index);
  char DisableMenuItem(int index);
  char CheckMenuItem(int index);
  char UnCheckMenuItem(int index);
  char IsEnableMenuItem(int index);
  char IsCheckedMenuItem(int index);
  int MenuSize() const { return count_; }

 private:
  struct Item {
    char *label;
    NxPopupMenu *subMenu;
    NxAction *action;
    char *help;
    char enabled;
    char checked;
  };
  static constexpr int kMaxItems = 32;

  friend class NxPopupWatcher;
  bool validIndex(int index) const { return index >= 0 && index < count_; }
  int position(int index) const { return index + (title_ ? 2 : 0); }
  char setState(int index, bool check, unsigned flags, const char *name);
  // This menu or one of its sub menus (depth first) with that platform menu.
  NxPopupMenu *findMenu(HMENU handle, int depth = 0);

  Item items_[kMaxItems];
  int count_;
  int chosen_;
  char *title_;
  NxPopupMenu *parentMenu_;
  int parentIndex_;
  HMENU menu_;
};

// Identifiers of the items of pop-up menus: item i is 0x7000 + i, the title 0x7FFF.
inline constexpr unsigned kNxPopupItemBase = 0x7000;
inline constexpr unsigned kNxPopupTitleId = 0x7FFF;

// The desktop frame's status-bar text.
char SetStatusBarText(const char *text);
