/*
 * Builds the base window's menu bar from a table or a named resource and forwards item states to
 * it. Both CreateMenu forms hand the finished bar to install, which replaces and destroys the
 * previous one.
 */
#include "wrapper/NxPulldownMenu.h"

#include "wrapper/NxMain.h"
#include "wrapper/NxSystem.h"

#include <cstring>

NxPulldownMenu::NxPulldownMenu() = default;

NxPulldownMenu::~NxPulldownMenu() {
  if (!menu_) return;
  HWND base = GetBaseWindowHandle();
  // The bar is taken off the window before it is destroyed, but only if the window still shows
  // this one.
  if (base && pf::windowMenu(base) == menu_) pf::setWindowMenu(base, nullptr);
  pf::destroyMenu(menu_);
}

void NxPulldownMenu::install(HMENU menu) {
  if (menu_ && menu_ != menu) pf::destroyMenu(menu_);
  menu_ = menu;
  // menu_ is already set, so the state methods work even when the bar is not put on the window.
  if (NxWrapperOption() != 0) return;  // no menu, no title
  HWND base = GetBaseWindowHandle();
  if (!base) return;
  HMENU old = pf::setWindowMenu(base, menu);
  // The window may still have held the bar destroyed above; isMenu keeps that handle from being
  // destroyed twice.
  if (old && old != menu && pf::isMenu(old)) pf::destroyMenu(old);
  pf::drawMenuBar(base);
}

char NxPulldownMenu::CreateMenu(menuTag *table, int count) {
  HMENU bar = pf::createMenu();
  if (!bar) return 0;
  HMENU sub = nullptr;
  for (int i = 0; table && i < count; ++i) {
    const menuTag &e = table[i];
    // Entries 32765 "File", 10 "Open", 32766, 11 "Help" give a File menu holding Open, with Help
    // directly on the bar.
    HMENU into = sub ? sub : bar;
    bool ok = true;
    if (e.id == 32765) {
      sub = pf::createPopupMenu();
      ok = sub && pf::appendSubMenu(bar, sub, e.text ? e.text : "");
    } else if (e.id == 32766) {
      sub = nullptr;
    } else if (!e.text) {
      ok = pf::appendSeparator(into);
    } else {
      ok = pf::appendMenuItem(into, unsigned(e.id), e.text);
    }
    // The first failure ends the build, but the part made so far is still installed and the call
    // returns 1.
    if (!ok) break;
  }
  install(bar);
  return 1;
}

char NxPulldownMenu::CreateMenu(const char *resourceName) {
  HMENU bar = pf::loadMenuResource(resourceName);
  if (!bar) return 0;
  install(bar);
  if (std::strcmp(resourceName, "RunTimeMenu") != 0) NxStartProfile();
  return 1;
}

unsigned NxPulldownMenu::SetMenuState(unsigned id, unsigned checkFlags, unsigned flags) {
  return unsigned(pf::checkMenuItem(menu_, id, (checkFlags & pf::mf::Checked) | (flags & pf::mf::ByPosition)));
}

unsigned NxPulldownMenu::EnableMenu(unsigned id, unsigned enableFlags, unsigned flags) {
  return unsigned(pf::enableMenuItem(menu_, id,
                                     (enableFlags & (pf::mf::Grayed | pf::mf::Disabled)) | (flags & pf::mf::ByPosition)));
}

unsigned NxPulldownMenu::GetMenuState(unsigned id, unsigned flags) {
  return unsigned(pf::menuState(menu_, id, flags & pf::mf::ByPosition));
}

void NxPulldownMenu::DrawMenuBar() {
  if (HWND base = GetBaseWindowHandle()) pf::drawMenuBar(base);
}

void *NxPulldownMenu::LoadAcceleratorsA(const char *) { return accelerators_; }
