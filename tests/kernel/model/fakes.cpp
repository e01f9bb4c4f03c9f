// The desktop library's functions that the kernel calls, for a test
// executable that does not load that library.
#include "tests/kernel/model/support.h"

char zotest::DesktopTable::enable[200];
char zotest::DesktopTable::vekMenuDefaults[100];
char zotest::DesktopTable::deskTopCall;

extern "C" {
void TOOLSChangedSlotlist(ZoSimpleModel *) {}
void TOOLSChangedSlotValue(ZoSimpleModel *, int) {}
void TOOLSChangedConnect(ZoSimpleVek *) {}
}

char EnableMenu(UINT code, char value) {
  if (code >= 200 || zotest::DesktopTable::enable[code] == value) return 0;
  zotest::DesktopTable::enable[code] = value;
  return 1;
}
char *GetDefaultVekEnableMenu() { return zotest::DesktopTable::vekMenuDefaults; }
char &IsDeskTopCall() { return zotest::DesktopTable::deskTopCall; }
