#include "desktop/CommandEnable.h"

#include <cstdint>

namespace {
constexpr UINT kCommands = 200;
constexpr UINT kVekCommands = 100;
std::int32_t enableTable[kCommands] = {};
char vekMenuEnable[kVekCommands] = {};
char deskTopCall = 0;
}  // namespace

char IsEnableMenu(UINT code) { return code < kCommands ? static_cast<char>(enableTable[code]) : 0; }

char EnableMenu(UINT code, char value) {
  if (code >= kCommands || enableTable[code] == value) return 0;
  enableTable[code] = value;
  return 1;
}

// The vek half is recomputed from the desktop view's state; without the view
// the table stands as the menus last wrote it.
char *DefaultVekEnableMenu() {
  for (UINT i = 0; i < kVekCommands; ++i) vekMenuEnable[i] = static_cast<char>(enableTable[i] & 0xFF);
  return vekMenuEnable;
}

char *GetDefaultVekEnableMenu() { return vekMenuEnable; }
char &IsDeskTopCall() { return deskTopCall; }
