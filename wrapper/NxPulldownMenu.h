#pragma once
// The base window's menu bar, built from a table or a named menu.
#include "platform/menu/menu.h"
#include "wrapper/NxObject.h"

// One entry of a menu-bar table: 32765 opens a sub menu titled by the text,
// filled up to an entry of 32766; a null text is a separator.
struct menuTag {
  const char *text;
  std::int32_t id;
};

class NxPulldownMenu : public NxGWrap {
 public:
  NxPulldownMenu();
  ~NxPulldownMenu() override;
  char CreateMenu(menuTag *table, int count);
  char CreateMenu(const char *resourceName);
  // Check or enable an item by identifier (by position with flag 0x400); the previous state.
  unsigned SetMenuState(unsigned id, unsigned checkFlags, unsigned flags);
  unsigned EnableMenu(unsigned id, unsigned enableFlags, unsigned flags);
  unsigned GetMenuState(unsigned id, unsigned flags);
  void DrawMenuBar();
  // Accelerator tables are not among the platform's named resources: none loads.
  void *LoadAcceleratorsA(const char *tableName);
  HMENU GetMenuHandle() const { return menu_; }

 private:
  NxPulldownMenu(const NxPulldownMenu &) = delete;
  NxPulldownMenu &operator=(const NxPulldownMenu &) = delete;
  void install(HMENU menu);
  HMENU menu_ = nullptr;
  void *accelerators_ = nullptr;
};
