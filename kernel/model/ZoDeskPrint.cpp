/*
 * Hands the desk top's print objects to the print code of the veks. Each getter asks zodesk::get()
 * afresh and gives null without a desk top, so callers must test what they get.
 */
#include "kernel/model/ZoDeskPrint.h"

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/outside/Zokpress/Zokpress.h"

namespace ZoDeskTopPrint {
ZoPrintInf *printInfo() { return zodesk::get() ? ZoDeskTop::get_printinfo() : nullptr; }

int printType(ZoPrintInf *info) { return info ? info->get_type() : 0; }

ZoPrintList *printList() {
  ZoDeskTop *d = zodesk::get();
  return d ? d->get_printlist() : nullptr;
}
ZoPrintControl *printControl() {
  ZoDeskTop *d = zodesk::get();
  return d ? d->get_printctrl() : nullptr;
}
ZoPSCanvas *psCanvas() {
  ZoDeskTop *d = zodesk::get();
  return d ? d->get_pscanvas() : nullptr;
}
}  // namespace ZoDeskTopPrint
