/*
 * Builds a pop-up menu and its sub menus from a flat table of rows, then finds items again by
 * command id to enable, disable or query them. Create reads the table once, level by level, and
 * notes where each level starts and how many rows it holds. The later calls rely on those notes: a
 * row's offset within its level is also its position in the menu. The table is not copied, so it
 * must outlive the menu and keep its ids.
 */
#include "kernel/model/ZoVekMenu.h"

#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoMenuAction.h"
#include "kernel/model/ZoString.h"
#include "kernel/services/ZOMessage.h"
#include "wrapper/NxPopupMenu.h"

namespace {
char *M(const char *s) { return const_cast<char *>(s); }
}  // namespace

// Order matters: each -2 row of the first level opens the next unused level below it. The first
// one opens 41 to 44, the fifth opens 86 and 88.
menu_struct ZoDefaultVekMenu[] = {
    {91, nullptr, M("menu"), 1},  {92, nullptr, M("menu"), 2},  {-1, nullptr, nullptr, 0},
    {33, nullptr, M("menu"), 3},  {34, nullptr, M("menu"), 4},  {61, nullptr, M("menu"), 5},
    {35, nullptr, M("menu"), 6},  {-1, nullptr, nullptr, 0},    {-2, nullptr, M("menu"), 7},
    {-1, nullptr, nullptr, 0},    {-2, nullptr, M("menu"), 8},  {-1, nullptr, nullptr, 0},
    {-2, nullptr, M("menu"), 9},  {-1, nullptr, nullptr, 0},    {-2, nullptr, M("menu"), 10},
    {-1, nullptr, nullptr, 0},    {-2, nullptr, M("menu"), 11}, {-1, nullptr, nullptr, 0},
    {89, nullptr, M("menu"), 12}, {-9, nullptr, M("menu"), 0},  {41, nullptr, M("menu"), 21},
    {42, nullptr, M("menu"), 22}, {-1, nullptr, nullptr, 0},    {43, nullptr, M("menu"), 23},
    {44, nullptr, M("menu"), 24}, {-9, nullptr, M("menu"), 0},  {47, nullptr, M("menu"), 31},
    {48, nullptr, M("menu"), 32}, {-1, nullptr, nullptr, 0},    {63, nullptr, M("menu"), 33},
    {64, nullptr, M("menu"), 34}, {-1, nullptr, nullptr, 0},    {46, nullptr, M("menu"), 35},
    {-9, nullptr, M("menu"), 0},  {24, nullptr, M("menu"), 41}, {25, nullptr, M("menu"), 42},
    {-1, nullptr, nullptr, 0},    {27, nullptr, M("menu"), 43}, {-9, nullptr, M("menu"), 0},
    {78, nullptr, M("menu"), 51}, {79, nullptr, M("menu"), 52}, {80, nullptr, M("menu"), 53},
    {-9, nullptr, M("menu"), 0},  {86, nullptr, M("menu"), 61}, {88, nullptr, M("menu"), 62},
    {-99, nullptr, nullptr, 0},
};

namespace {
constexpr int kSeparator = -1;
constexpr int kSubMenu = -2;
constexpr int kLevelEnd = -9;
constexpr int kTableEnd = -99;
constexpr int kMaxLevelItems = 32;
// Must agree with the arrays in the class: subMenus_ has this many entries, and the level arrays
// have one more for the main menu.
constexpr int kMaxSubMenus = 10;

// A new copy of the row's label: its own text or its catalogue message.
char *rowLabel(const menu_struct &row) {
  if (row.id == kSeparator) return NewString("");
  if (row.label) return NewString(row.label);
  // The caller frees the copy with FreeString. A message that is not found gives an empty label
  // rather than a null one, since a null would end the label array early.
  const char *text = GetZOMessage(row.messageClass ? row.messageClass : "menu", row.messageNumber);
  return NewString(text ? text : "");
}

bool endsLevel(int id) { return id == kLevelEnd || id == kTableEnd; }
}  // namespace

ZoVekMenu::ZoVekMenu(char *title, menu_struct *table)
    : title_(title), table_(table ? table : ZoDefaultVekMenu), menu_(nullptr), subCount_(0), subMenus_{} {
  Create();
}

ZoVekMenu::~ZoVekMenu() { Destroy(); }

// Reads one level from row and leaves row at the start of the next. In the default table the main
// menu gives first 0 and size 19, and row moves on to 20, past the end mark at 19.
NxPopupMenu *ZoVekMenu::CreateMenu(int &row, int &first, int &size) {
  char *labels[kMaxLevelItems + 1] = {};
  first = row;
  size = 0;
  while (!endsLevel(table_[row].id)) {
    // Rows beyond the limit are dropped but still stepped over, so the next level starts in the
    // right place. The spare last slot of labels stays null.
    if (size < kMaxLevelItems) labels[size++] = rowLabel(table_[row]);
    ++row;
  }
  auto *menu = new NxPopupMenu(labels, title_);
  for (int i = 0; i < size; ++i) FreeString(&labels[i]);
  FreeString(&title_);
  // title_ carries the title from one level to the next: the end row just reached names the sub
  // menu that the next call builds.
  if (table_[row].id == kLevelEnd) title_ = rowLabel(table_[row]);
  for (int i = 0; i < size; ++i) {
    const int id = table_[first + i].id;
    if (id != kSeparator && id != kSubMenu) menu->AttachMenuAction(new ZoMenuAction(static_cast<unsigned>(id)), i);
  }
  while (table_[row].id == kLevelEnd) ++row;
  return menu;
}

void ZoVekMenu::Create() {
  // The caller's title is only read; the titles kept from here on are ours.
  title_ = NewString(title_);
  int row = 0;
  menu_ = CreateMenu(row, levelFirst_[0], levelSize_[0]);
  // Levels after the tenth sub menu are not built.
  while (table_[row].id != kTableEnd && subCount_ < kMaxSubMenus) {
    subMenus_[subCount_] = CreateMenu(row, levelFirst_[subCount_ + 1], levelSize_[subCount_ + 1]);
    ++subCount_;
  }
  FreeString(&title_);
  // Sub menus are matched to -2 rows by order alone. If there are more such rows than sub menus,
  // the remaining rows open nothing.
  int next = 0;
  for (int i = 0; i < levelSize_[0] && next < subCount_; ++i)
    if (table_[levelFirst_[0] + i].id == kSubMenu) menu_->SetSubMenu(subMenus_[next++], i);
}

void ZoVekMenu::Destroy() {
  // Deleting a menu deletes its actions; sub menus are detached first.
  for (int i = subCount_ - 1; i >= 0; --i) {
    delete subMenus_[i];
    subMenus_[i] = nullptr;
  }
  delete menu_;
  menu_ = nullptr;
  subCount_ = 0;
}

// Level 0 is the main menu and level n is subMenus_[n - 1]. The first match wins when an id occurs
// twice, and menu and position are set only on success.
bool ZoVekMenu::find(unsigned id, NxPopupMenu *&menu, int &position) {
  for (int level = 0; level <= subCount_; ++level) {
    for (int i = 0; i < levelSize_[level]; ++i) {
      if (table_[levelFirst_[level] + i].id == static_cast<int>(id)) {
        menu = level == 0 ? menu_ : subMenus_[level - 1];
        position = i;
        return true;
      }
    }
  }
  return false;
}

char ZoVekMenu::EnableMenuItem(unsigned id, char enable) {
  NxPopupMenu *menu;
  int position;
  if (!find(id, menu, position)) return 0;
  if (enable) menu->EnableMenuItem(position);
  else menu->DisableMenuItem(position);
  if (id < 100) EnableMenu(id, enable);
  return 1;
}

char ZoVekMenu::IsEnableMenuItem(unsigned id, char &enabled) {
  NxPopupMenu *menu;
  int position;
  if (!find(id, menu, position)) return 0;
  enabled = menu->IsEnableMenuItem(position);
  return 1;
}

void ZoVekMenu::DefaultEnableMenuItem() {
  // A desk top call, or a missing flag array, leaves every item as it is.
  if (IsDeskTopCall()) return;
  const char *flags = GetDefaultVekEnableMenu();
  if (!flags) return;
  for (int level = 0; level <= subCount_; ++level) {
    NxPopupMenu *menu = level == 0 ? menu_ : subMenus_[level - 1];
    for (int i = 0; i < levelSize_[level]; ++i) {
      const int id = table_[levelFirst_[level] + i].id;
      // Flags are indexed by command id, so only ids 0 to 99 may look one up. Larger ids and
      // separators keep their state, and items that open a sub menu are always enabled.
      if (id == kSubMenu) menu->EnableMenuItem(i);
      else if (id >= 0 && id < 100) {
        if (flags[id]) menu->EnableMenuItem(i);
        else menu->DisableMenuItem(i);
      }
    }
  }
}
