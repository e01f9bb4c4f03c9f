#pragma once
// The kernel's desktop: the one base window, holding every vek of the
// desktop, its class manager and its vek manager.
//
// Declarations only, of what the model calls; the desk top comes with its
// own work. Everything reaches it through NxGWrap::GetBaseWindow().
#include "platform/base/types.h"
#include "wrapper/NxBaseWindow.h"

class ZoClassManager;
class ZoVekManager;

class ZoDeskTop : public NxBaseWindow {
 public:
  ZoClassManager *get_classmanager();
  ZoVekManager *get_vekmanager();
  LONG &CurrentMode();
};
