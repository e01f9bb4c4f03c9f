#include "kernel/model/ZoIconVek.h"

#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoVekDrag.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxRectangle.h"

ZoIconVek::ZoIconVek() : vek(nullptr) {}
ZoIconVek::~ZoIconVek() = default;
const char *ZoIconVek::get_class_name() { return "ZoIconVek"; }
const char *ZoIconVek::menuLabel() { return "Icon Operation"; }
ZoSimpleVek *ZoIconVek::get_vek() { return vek; }
ZoSimpleVek *ZoIconVek::basic_copy() { return new ZoIconVek; }
ZoSimpleController *ZoIconVek::default_controller() { return new ZoIconController; }
int ZoIconVek::get_cursor_type(int, int) { return 1; }

void ZoIconVek::iconify() { ZONotice(this, "ZoSimpleVek", 6); }

char ZoIconVek::open_vek() {
  if (!vek || !vek->get_view() || !get_view()) return 0;
  hide();
  NxRectangle *a = get_view()->GetRegion(), *b = vek->get_view()->GetRegion();
  ZoVekDrag::zoom(NxRectangle(a->X(), a->Y(), a->Width(), a->Height()),
                  NxRectangle(b->X(), b->Y(), b->Width(), b->Height()));
  vek->raise();
  vek->show();
  if (UndoBuffer *u = zodesk::undoBuffer()) u->SetUndoBuffer(ZO_UNDO_ICONIFY, vek);
  vek->children_userhooks(vek, const_cast<char *>("post"), 0, ZOOP_OPENEDWITH);
  return 1;
}

char ZoIconController::button_release(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  if (!icon || e->GetButton() != 1 || icon->isSelected()) return 1;
  if (icon->contains_point(e->GetRootX(), e->GetRootY())) icon->open_vek();
  return 1;
}

char ZoIconController::key_press(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  if (!icon) return 1;
  if (icon->isSelected()) return 1;
  unsigned code = 0;
  char ch = 0;
  if (!e->GetChar(&code, &ch)) return 1;
  if (code == 269 || code == 299 || ch == 10 || ch == 13) icon->open_vek();
  return 1;
}
