/*
 * Offers menus as handles around QMenu, with item ids kept in each action's data. newMenu enters a
 * handle in the live set and destroyMenu takes it out; the operations test that set first, so a
 * null or destroyed handle yields a failure value. Sub menus are recorded in their parent's map,
 * and destroying the parent destroys them as well. A menu reaches the screen either through
 * setWindowMenu, which fills a window's bar with its actions, or through trackPopupMenu, which
 * runs a nested event loop until the menu hides.
 */
#include "platform/menu/menu.h"

#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"

#include <QAction>
#include <QEventLoop>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace pf {

// Owns its QMenu. The keys of subs are the sub menus' own menuAction objects, so they belong to
// those QMenus and must not be deleted through the parent.
struct Menu {
  QMenu *q = nullptr;
  std::map<QAction *, Menu *> subs;  // entries that open a sub menu
};

namespace {
std::set<Menu *> &liveMenus() {
  static std::set<Menu *> menus;
  return menus;
}
// Set only while trackPopupMenu runs its loop; a second popup is refused meanwhile.
Menu *tracked = nullptr;
std::map<Window *, Menu *> &windowMenus() {
  static std::map<Window *, Menu *> menus;
  return menus;
}
std::map<std::string, MenuFactory> &menuResources() {
  static std::map<std::string, MenuFactory> r;
  return r;
}
std::string upper(const char *s) {
  std::string u(s ? s : "");
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A position counts in this menu alone, while an id is searched depth first through the sub menus.
QAction *itemAt(Menu *m, unsigned item, unsigned flags) {
  if (!isMenu(m)) return nullptr;
  const QList<QAction *> actions = m->q->actions();
  if (flags & mf::ByPosition) return item < unsigned(actions.size()) ? actions[int(item)] : nullptr;
  for (QAction *a : actions) {
    // Separators carry no data, which reads as 0; without the test one would be taken for an item
    // with id 0.
    if (!a->isSeparator() && !a->menu() && a->data().toUInt() == item) return a;
    if (a->menu())
      if (QAction *inner = itemAt(m->subs.count(a) ? m->subs[a] : nullptr, item, flags)) return inner;
  }
  return nullptr;
}

// For an entry that opens a sub menu this gives the menu containing the entry, not the one it
// opens.
Menu *menuOf(QAction *a) {
  for (Menu *m : liveMenus())
    if (m->q->actions().contains(a)) return m;
  return nullptr;
}

Menu *newMenu() {
  // A QMenu is a widget and cannot be made before the application object exists.
  if (!qApp) return nullptr;
  auto *m = new Menu;
  m->q = new QMenu;
  liveMenus().insert(m);
  return m;
}
}  // namespace

// Both kinds are alike here; only the later use, as a popup or in a window's bar, tells them
// apart.
Menu *createPopupMenu() { return newMenu(); }
Menu *createMenu() { return newMenu(); }
bool isMenu(Menu *m) { return m && liveMenus().count(m); }

void destroyMenu(Menu *m) {
  if (!isMenu(m)) return;
  // Sub menus go first, while the map that names them still exists. The live test passes over one
  // that was already destroyed on its own.
  for (auto &[action, sub] : m->subs)
    if (isMenu(sub)) destroyMenu(sub);
  // No window may keep the handle; windowMenu would otherwise go on holding an entry for a dead
  // menu.
  for (auto it = windowMenus().begin(); it != windowMenus().end();)
    it = it->second == m ? windowMenus().erase(it) : std::next(it);
  liveMenus().erase(m);
  delete m->q;
  delete m;
}

bool appendMenuItem(Menu *m, unsigned id, const char *text) {
  if (!isMenu(m)) return false;
  QAction *a = m->q->addAction(toQString(text));
  a->setData(id);
  return true;
}

bool appendSeparator(Menu *m) {
  if (!isMenu(m)) return false;
  m->q->addSeparator();
  return true;
}

// Hands sub over to m: destroying m destroys it too. The entry is the sub menu's own action, so
// the text becomes the title of sub itself.
bool appendSubMenu(Menu *m, Menu *sub, const char *text) {
  if (!isMenu(m) || !isMenu(sub) || sub == m) return false;
  sub->q->setTitle(toQString(text));
  QAction *a = m->q->addMenu(sub->q);
  m->subs[a] = sub;
  return true;
}

bool setSubMenuAt(Menu *m, int position, Menu *sub, const char *text) {
  if (!isMenu(m) || !isMenu(sub) || sub == m) return false;
  const QList<QAction *> actions = m->q->actions();
  if (position < 0 || position >= actions.size()) return false;
  QAction *old = actions[position];
  sub->q->setTitle(toQString(text));
  QAction *entry = sub->q->menuAction();
  // The new entry goes in before the old one leaves, since the old action marks the place.
  m->q->insertAction(old, entry);
  m->q->removeAction(old);
  m->subs.erase(old);
  // A plain item is deleted. A replaced sub menu's action belongs to its QMenu, and that menu
  // stays alive, no longer tied to m.
  if (!old->menu()) delete old;
  m->subs[entry] = sub;
  return true;
}

// Positions run from 0 to the item count; the count itself appends, because insertAction adds at
// the end when given null.
bool insertMenuItem(Menu *m, int position, unsigned id, const char *text) {
  if (!isMenu(m)) return false;
  const QList<QAction *> actions = m->q->actions();
  if (position < 0 || position > actions.size()) return false;
  auto *a = new QAction(toQString(text), m->q);
  a->setData(id);
  m->q->insertAction(position < actions.size() ? actions[position] : nullptr, a);
  return true;
}

bool insertSubMenu(Menu *m, int position, Menu *sub, const char *text) {
  if (!isMenu(m) || !isMenu(sub) || sub == m) return false;
  const QList<QAction *> actions = m->q->actions();
  if (position < 0 || position > actions.size()) return false;
  sub->q->setTitle(toQString(text));
  QAction *entry = sub->q->menuAction();
  m->q->insertAction(position < actions.size() ? actions[position] : nullptr, entry);
  m->subs[entry] = sub;
  return true;
}

bool insertSeparator(Menu *m, int position) {
  if (!isMenu(m)) return false;
  const QList<QAction *> actions = m->q->actions();
  if (position < 0 || position > actions.size()) return false;
  m->q->insertSeparator(position < actions.size() ? actions[position] : nullptr);
  return true;
}

// Null for a plain item, a separator, or a sub menu destroyed in the meantime.
Menu *subMenuAt(Menu *m, int position) {
  if (!isMenu(m)) return nullptr;
  const QList<QAction *> actions = m->q->actions();
  if (position < 0 || position >= actions.size()) return nullptr;
  auto it = m->subs.find(actions[position]);
  return it != m->subs.end() && isMenu(it->second) ? it->second : nullptr;
}

// Looks in this menu only, unlike the search by id in itemAt. Separators count towards the
// position, so the result fits the functions that take one.
int menuItemPosition(Menu *m, unsigned id) {
  if (!isMenu(m)) return -1;
  const QList<QAction *> actions = m->q->actions();
  for (qsizetype i = 0; i < actions.size(); ++i)
    if (!actions[i]->isSeparator() && !actions[i]->menu() && actions[i]->data().toUInt() == id) return int(i);
  return -1;
}

bool removeMenuItem(Menu *m, int position) {
  if (!isMenu(m)) return false;
  const QList<QAction *> actions = m->q->actions();
  if (position < 0 || position >= actions.size()) return false;
  QAction *a = actions[position];
  m->q->removeAction(a);
  // Removing a sub menu's entry only detaches it: the handle stays live, and destroying it is the
  // caller's part from then on.
  if (m->subs.erase(a) == 0 && !a->menu()) delete a;
  return true;
}

int menuItemCount(Menu *m) { return isMenu(m) ? int(m->q->actions().size()) : -1; }

// Returns the state before the change, or -1 when there is no such item. Grayed and Disabled have
// the same effect.
int enableMenuItem(Menu *m, unsigned item, unsigned flags) {
  QAction *a = itemAt(m, item, flags);
  if (!a) return -1;
  const int previous = a->isEnabled() ? int(mf::Enabled) : int(mf::Grayed);
  a->setEnabled(!(flags & (mf::Grayed | mf::Disabled)));
  return previous;
}

int checkMenuItem(Menu *m, unsigned item, unsigned flags) {
  QAction *a = itemAt(m, item, flags);
  if (!a) return -1;
  const int previous = a->isChecked() ? int(mf::Checked) : 0;
  // An action that is not checkable ignores setChecked, so this must come first.
  a->setCheckable(true);
  a->setChecked(flags & mf::Checked);
  return previous;
}

// The bits add up: a disabled, checked item gives Grayed | Checked, and a plain enabled one 0,
// distinct from the -1 for a missing item.
int menuState(Menu *m, unsigned item, unsigned flags) {
  QAction *a = itemAt(m, item, flags);
  if (!a) return -1;
  int s = 0;
  if (!a->isEnabled()) s |= int(mf::Grayed);
  if (a->isChecked()) s |= int(mf::Checked);
  if (a->menu()) s |= int(mf::Popup);
  if (a->isSeparator()) s |= int(mf::Separator);
  return s;
}

Menu *trackedMenu() { return tracked; }

// Blocks until the menu hides and returns the chosen id, or 0. *ok separates the zeros: false when
// the popup was refused or the menu was destroyed while open, true when it was closed without a
// choice.
unsigned trackPopupMenu(Menu *m, Point screen, Window *owner, MenuWatcher *watcher, bool *ok) {
  if (ok) *ok = false;
  if (!isMenu(m) || tracked) return 0;
  (void)owner;
  // Every menu reached from this one reports its highlighted items.
  std::vector<QMetaObject::Connection> links;
  std::vector<QMenu *> reached{m->q};
  // The list grows while it is walked, so it is read by index; push_back may move the storage
  // under an iterator.
  for (std::size_t i = 0; i < reached.size(); ++i)
    for (QAction *a : reached[i]->actions())
      if (a->menu()) reached.push_back(a->menu());
  if (watcher) {
    for (QMenu *q : reached)
      links.push_back(QObject::connect(q, &QMenu::hovered, q, [watcher, q](QAction *a) {
        // An entry that opens a sub menu has no id of its own, so 0 is reported with the menu
        // containing it.
        if (a->menu() != nullptr) {
          watcher->selected(0, menuOf(a), true);
          return;
        }
        if (!q->actions().contains(a)) return;  // reported again by a parent menu
        watcher->selected(a->data().toUInt(), menuOf(a), false);
      }));
    links.push_back(QObject::connect(m->q, &QMenu::aboutToHide, m->q, [watcher] { watcher->closed(); }));
  }
  tracked = m;
  // A slot may destroy the menu while the loop runs; the guard then turns null, whereas m itself
  // could no longer be asked.
  QPointer<QMenu> guard = m->q;
  // Our own loop rather than exec(): it ends when the menu hides, however.
  QAction *chosen = nullptr;
  QEventLoop loop;
  links.push_back(QObject::connect(m->q, &QMenu::triggered, m->q, [&chosen](QAction *a) { chosen = a; }));
  // The menu may announce its hiding before it reports the choice. A queued quit lets the
  // triggered signal arrive first, so that chosen is set when the loop ends.
  links.push_back(QObject::connect(m->q, &QMenu::aboutToHide, &loop, [&loop] {
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  }));
  m->q->popup(QPoint(screen.x, screen.y));
  // A menu that did not appear will not hide either, and the loop would wait for a quit that never
  // comes.
  if (m->q->isVisible()) loop.exec();
  tracked = nullptr;
  // The lambdas refer to chosen, loop and the watcher, so none may stay connected once this call
  // returns.
  for (auto &l : links) QObject::disconnect(l);
  if (ok) *ok = !guard.isNull();
  if (!chosen || chosen->menu() || chosen->isSeparator()) return 0;
  return chosen->data().toUInt();
}

namespace {
QMenuBar *barOf(Window *w, bool create) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return nullptr;
  if (auto *main = qobject_cast<QMainWindow *>(ww->window())) return create ? main->menuBar() : main->menuBar();
  // In a window that is no QMainWindow the bar is a direct child, made only on request, so that
  // taking a menu away does not create one.
  auto *bar = ww->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar && create) {
    bar = new QMenuBar(ww);
    bar->move(0, 0);
  }
  return bar;
}
}  // namespace

// Null takes the menu away; a dead handle changes nothing. The previous menu is returned and not
// destroyed, so it remains the caller's.
Menu *setWindowMenu(Window *w, Menu *m) {
  if (!widgetOf(w)) return nullptr;
  Menu *previous = windowMenu(w);
  if (m && !isMenu(m)) return previous;
  if (m)
    windowMenus()[w] = m;
  else
    windowMenus().erase(w);
  // Must follow the change of the map, from which drawMenuBar reads the menu to show.
  drawMenuBar(w);
  return previous;
}

Menu *windowMenu(Window *w) {
  auto it = windowMenus().find(w);
  return (it != windowMenus().end() && isMenu(it->second)) ? it->second : nullptr;
}

void drawMenuBar(Window *w) {
  Menu *m = windowMenu(w);
  QMenuBar *bar = barOf(w, m != nullptr);
  if (!bar) return;
  bar->clear();
  if (m) {
    // The bar shows the menu's own actions, not copies: enabling or checking an item appears by
    // itself, while items added or removed later need another call.
    bar->addActions(m->q->actions());
    bar->adjustSize();
    bar->show();
  } else if (!qobject_cast<QMainWindow *>(bar->parentWidget())) {
    // Only a bar standing directly in a plain window is hidden; a main window keeps its emptied
    // bar.
    bar->hide();
  }
}

// A null factory removes the name; a later registration replaces an earlier one.
void registerMenuResource(const char *name, MenuFactory factory) {
  if (!name) return;
  if (factory)
    menuResources()[upper(name)] = factory;
  else
    menuResources().erase(upper(name));
}

Menu *loadMenuResource(const char *name) {
  if (!name) return nullptr;
  auto it = menuResources().find(upper(name));
  // The factory runs at each load, and its result is passed on as it is.
  return it == menuResources().end() ? nullptr : it->second();
}

}  // namespace pf

#include "platform/qt/menuqt.h"

namespace pf {
// The QMenu stays owned by the handle, so the pointer is good only until destroyMenu.
QMenu *qmenuOf(Menu *m) { return isMenu(m) ? m->q : nullptr; }
}  // namespace pf
