#pragma once
// Menus: pop-up menus tracked at a screen point and menu bars of windows.
// Items carry the system's command identifiers; positions count separators.
#include "platform/window/window.h"

namespace pf {

struct Menu;

// Item flags and states, valued as the system values them.
namespace mf {
inline constexpr unsigned Enabled = 0x0000, Grayed = 0x0001, Disabled = 0x0002, Checked = 0x0008,
                          Popup = 0x0010, Separator = 0x0800, ByCommand = 0x0000, ByPosition = 0x0400;
}

Menu *createPopupMenu();
Menu *createMenu();  // a menu bar's list of items
// Destroys the menu and the sub menus it still holds.
void destroyMenu(Menu *m);
bool isMenu(Menu *m);

// Texts in the system code page; "&" marks the mnemonic.
bool appendMenuItem(Menu *m, unsigned id, const char *text);
bool appendSeparator(Menu *m);
bool appendSubMenu(Menu *m, Menu *sub, const char *text);
// Turns the item at the position into an entry that opens the sub menu.
bool setSubMenuAt(Menu *m, int position, Menu *sub, const char *text);
// A text item put in before the position (at the end for the item count).
bool insertMenuItem(Menu *m, int position, unsigned id, const char *text);
// A sub-menu entry or a separator put in before the position.
bool insertSubMenu(Menu *m, int position, Menu *sub, const char *text);
bool insertSeparator(Menu *m, int position);
// The sub menu opened by the item at the position, null when it opens none.
Menu *subMenuAt(Menu *m, int position);
// The position of the item with the command in the menu itself, -1 for none.
int menuItemPosition(Menu *m, unsigned id);
// Takes the item out; a sub menu it opened is left alive.
bool removeMenuItem(Menu *m, int position);
int menuItemCount(Menu *m);

// By command identifier, or by position with mf::ByPosition. The previous
// state (mf::Enabled/Grayed or 0/mf::Checked), -1 for no such item.
int enableMenuItem(Menu *m, unsigned item, unsigned flags);
int checkMenuItem(Menu *m, unsigned item, unsigned flags);
// The item's state flags (Grayed, Checked, Popup, Separator); -1 for none.
int menuState(Menu *m, unsigned item, unsigned flags);

// Told what the user highlights while a pop-up menu is tracked.
class MenuWatcher {
 public:
  virtual ~MenuWatcher() = default;
  // An item was highlighted: its identifier (0 for a sub-menu entry) and the
  // menu that holds it (null when the item is in no menu made here).
  virtual void selected(unsigned id, Menu *menu, bool subMenuEntry) = 0;
  virtual void closed() = 0;
};
// Shows the menu at the screen point and runs until an item is chosen or the
// menu is dismissed; the chosen identifier, 0 for none. False in *ok when the
// menu could not be shown.
unsigned trackPopupMenu(Menu *m, Point screen, Window *owner, MenuWatcher *watcher, bool *ok);
// The menu being tracked, null when none.
Menu *trackedMenu();

// The window's menu bar (null removes it); the previous menu, not destroyed.
Menu *setWindowMenu(Window *w, Menu *m);
Menu *windowMenu(Window *w);
void drawMenuBar(Window *w);

// The stand-in for menu resources: menus built by name.
using MenuFactory = Menu *(*)();
void registerMenuResource(const char *name, MenuFactory factory);
Menu *loadMenuResource(const char *name);  // null when none is registered

}  // namespace pf

using HMENU = pf::Menu *;
