#include "kernel/model/ZoDeskAccess.h"

#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"

namespace zodesk {
ZoDeskTop *get() { return dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow()); }

ZoVekManager *vekManager() {
  ZoDeskTop *d = get();
  return d ? d->get_vekmanager() : nullptr;
}

UndoBuffer *undoBuffer() {
  ZoVekManager *m = vekManager();
  return m ? m->getUndoBuffer() : nullptr;
}

int pasteMode() {
  ZoDeskTop *d = get();
  return d ? d->PasteMode() : 1;
}
char raiseMode() {
  ZoDeskTop *d = get();
  return d ? d->RaiseMode() : 1;
}
char unconnectMsgMode() {
  ZoDeskTop *d = get();
  return d ? d->UnconnectMsgMode() : 1;
}
char isRuntime() {
  ZoDeskTop *d = get();
  return d ? d->IsRuntime() : 0;
}
LONG currentMode() {
  ZoDeskTop *d = get();
  return d ? static_cast<LONG>(d->CurrentMode()) : 0;
}
void clearCurrentModeBits(LONG bits) {
  if (ZoDeskTop *d = get()) d->CurrentMode() &= ~bits;
}
char printMode() {
  ZoDeskTop *d = get();
  return d ? d->print_mode() : 0;
}
bool veksOperate(int operation, unsigned modifier) {
  ZoDeskTop *d = get();
  return d ? d->IsVeksOperate(operation, modifier) != 0 : false;
}
char selectMode() { return '0'; }
}  // namespace zodesk
