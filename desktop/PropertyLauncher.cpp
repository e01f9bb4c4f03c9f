/*
 * Hands the vek property window its contents: a forced call shows the veks at once, while an
 * unforced one first asks CheckVekProperty and gives up when it fails.
 */
#include "desktop/PropertyLauncher.h"

#include "dialogs/property/ZOVekProperty.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxObject.h"

namespace {

// Null without a desktop or manager; the callers pass that null on.
ZoVekList *selection() {
  auto *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoVekManager *manager = desk ? desk->get_vekmanager() : nullptr;
  return manager ? manager->getSelectionVeks() : nullptr;
}

}  // namespace

int SetVekProperty(ZoVekList *veks, const char *title, int force) {
  if (!force && !CheckVekProperty()) return 0;
  return ShowVekProperty(veks, title) ? 1 : 0;
}

void VekPropertySheet() { SetVekProperty(selection(), nullptr, 1); }

void EndVekProperty() { CloseVekProperty(); }

// A refresh never opens a closed window.
void ChangeVekProperty() { SetVekProperty(selection(), nullptr, 0); }
