#include "kernel/model/ZoDeskAccess.h"

#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"

namespace zodesk {
namespace {
// The desk top made last and still alive: the kernel asks for the desk top
// several times a vek, and a dynamic_cast each time shows in a load.
ZoDeskTop *lastMade = nullptr;
}  // namespace

void made(ZoDeskTop *desk) { lastMade = desk; }
void gone(ZoDeskTop *desk) {
  if (lastMade == desk) lastMade = nullptr;
}

ZoDeskTop *get() {
  NxBaseWindow *base = NxGWrap::GetBaseWindow();
  if (base && lastMade && base == static_cast<NxBaseWindow *>(lastMade)) return lastMade;
  return dynamic_cast<ZoDeskTop *>(base);
}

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
