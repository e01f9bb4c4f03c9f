#pragma once
// Pop-up menus whose items run actions.
//
// The items with their labels, help texts, sub menus, actions and enable and
// check states are kept here; showing and tracking the menu on the screen
// comes with the wrapper's menu work.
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

  bool validIndex(int index) const { return index >= 0 && index < count_; }

  Item items_[kMaxItems];
  int count_;
  int chosen_;
  char *title_;
  NxPopupMenu *parentMenu_;
  int parentIndex_;
};
