#include "kernel/model/ZoDeskAccess.h"

#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"

namespace {
// The desk top's accessors, where its class offers them; otherwise the
// values a new desk top starts with.
template <class D>
int pasteModeOf(D *d) {
  if constexpr (requires { d->PasteMode(); }) return d->PasteMode();
  return 1;
}
template <class D>
char raiseModeOf(D *d) {
  if constexpr (requires { d->RaiseMode(); }) return d->RaiseMode();
  return 1;
}
template <class D>
char unconnectOf(D *d) {
  if constexpr (requires { d->UnconnectMsgMode(); }) return d->UnconnectMsgMode();
  return 1;
}
template <class D>
char runtimeOf(D *d) {
  if constexpr (requires { d->IsRuntime(); }) return d->IsRuntime();
  return 0;
}
template <class D>
char printModeOf(D *d) {
  if constexpr (requires { d->print_mode(); }) return d->print_mode();
  return 0;
}
template <class D>
bool veksOperateOf(D *d, int operation, unsigned modifier) {
  if constexpr (requires { d->IsVeksOperate(operation, modifier); })
    return d->IsVeksOperate(operation, modifier);
  return false;
}
}  // namespace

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
  return d ? pasteModeOf(d) : 1;
}
char raiseMode() {
  ZoDeskTop *d = get();
  return d ? raiseModeOf(d) : 1;
}
char unconnectMsgMode() {
  ZoDeskTop *d = get();
  return d ? unconnectOf(d) : 1;
}
char isRuntime() {
  ZoDeskTop *d = get();
  return d ? runtimeOf(d) : 0;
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
  return d ? printModeOf(d) : 0;
}
bool veksOperate(int operation, unsigned modifier) {
  ZoDeskTop *d = get();
  return d ? veksOperateOf(d, operation, modifier) : false;
}
char selectMode() { return '0'; }
}  // namespace zodesk
