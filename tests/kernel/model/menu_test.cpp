#include "tests/kernel/model/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using zotest::DesktopTable;

struct ErrorCodes : NxAction {
  std::vector<unsigned> codes;
  char Execute(void *) override {
    codes.push_back(NxGetErrorInstance()->GetErrorCode());
    return 1;
  }
};

// Whether the item carries a sub menu: attaching another one is refused.
bool hasSubMenu(NxPopupMenu *menu, int index) {
  ErrorCodes errors;
  NxGetErrorInstance()->SetErrorHandle(&errors);
  NxPopupMenu probe(nullptr, nullptr);
  const bool attached = menu->SetSubMenu(&probe, index);
  NxGetErrorInstance()->ResetErrorHandle();
  // A probe that was attached leaves again with its own destruction.
  return !attached && errors.codes == std::vector<unsigned>{2};
}

// Whether the item carries an action; the action is put back.
bool hasAction(NxPopupMenu *menu, int index) {
  ErrorCodes errors;
  NxGetErrorInstance()->SetErrorHandle(&errors);
  NxAction *action = menu->DetachMenuAction(index);
  NxGetErrorInstance()->ResetErrorHandle();
  if (action) menu->AttachMenuAction(action, index);
  return action != nullptr;
}

TEST(ZoVekMenu, DefaultTableBuildsTheStandardMenu) {
  ZoVekMenu menu(nullptr, nullptr);
  NxPopupMenu *main = menu.GetMenu();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->MenuSize(), 19);
  // Sub menus hang on items 9, 11, 13, 15 and 17 (counting from 1); a probe
  // can be attached to none of them.
  std::vector<int> withSubMenu;
  for (int i = 0; i < main->MenuSize(); ++i)
    if (hasSubMenu(main, i)) withSubMenu.push_back(i + 1);
  EXPECT_EQ(withSubMenu, (std::vector<int>{9, 11, 13, 15, 17}));
  // Commands carry actions; separators and sub-menu items do not.
  const std::vector<int> actions = {0, 1, 3, 4, 5, 6, 18};
  for (int i = 0; i < main->MenuSize(); ++i) {
    const bool expected = std::find(actions.begin(), actions.end(), i) != actions.end();
    EXPECT_EQ(hasAction(main, i), expected) << "item " << i;
  }
}

TEST(ZoVekMenu, EnableByCommandIdReachesTheSharedTable) {
  std::memset(DesktopTable::enable, 1, sizeof DesktopTable::enable);
  ZoVekMenu menu(nullptr, nullptr);
  char enabled = 0;
  ASSERT_TRUE(menu.IsEnableMenuItem(35, enabled));
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(menu.EnableMenuItem(35, 0));  // delete, main level
  EXPECT_TRUE(menu.IsEnableMenuItem(35, enabled));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(DesktopTable::enable[35], 0);
  EXPECT_TRUE(menu.EnableMenuItem(79, 0));  // the connection editor, sub menu 4
  EXPECT_TRUE(menu.IsEnableMenuItem(79, enabled));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(DesktopTable::enable[79], 0);
  EXPECT_FALSE(menu.EnableMenuItem(55, 0));  // no item carries it
  EXPECT_EQ(DesktopTable::enable[55], 1);
  EXPECT_FALSE(menu.IsEnableMenuItem(55, enabled));
}

menu_struct ownTable[] = {
    {10, const_cast<char *>("Ten"), nullptr, 0},
    {150, const_cast<char *>("Own command"), nullptr, 0},
    {-2, const_cast<char *>("More"), nullptr, 0},
    {-9, const_cast<char *>("More"), nullptr, 0},
    {-9, nullptr, nullptr, 0},  // a run of ends counts as one
    {20, const_cast<char *>("Twenty"), nullptr, 0},
    {-99, nullptr, nullptr, 0},
};

TEST(ZoVekMenu, DefaultEnablingFollowsTheDesktopFlags) {
  ZoVekMenu menu(const_cast<char *>("Title"), ownTable);
  NxPopupMenu *main = menu.GetMenu();
  EXPECT_EQ(main->MenuSize(), 3);
  main->DisableMenuItem(1);  // id 150
  main->DisableMenuItem(2);  // the sub-menu item
  std::memset(DesktopTable::vekMenuDefaults, 1, sizeof DesktopTable::vekMenuDefaults);
  DesktopTable::vekMenuDefaults[10] = 0;

  DesktopTable::deskTopCall = 1;  // the desktop is computing its own menus: nothing happens
  menu.DefaultEnableMenuItem();
  EXPECT_TRUE(main->IsEnableMenuItem(0));

  DesktopTable::deskTopCall = 0;
  menu.DefaultEnableMenuItem();
  char enabled = 1;
  EXPECT_TRUE(menu.IsEnableMenuItem(10, enabled));
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(menu.IsEnableMenuItem(20, enabled));
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(main->IsEnableMenuItem(1));  // id 150 keeps its state
  EXPECT_TRUE(main->IsEnableMenuItem(2));   // sub-menu items are enabled
  EXPECT_TRUE(hasSubMenu(main, 2));
  EXPECT_TRUE(hasAction(main, 1));
}

}  // namespace
