#include "kernel/model/ZoDeskPrint.h"

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/services/ZoDeskTop.h"

#if __has_include("platform/outside/Zokpress/Zokpress.h")
#include "platform/outside/Zokpress/Zokpress.h"
#define ZO_HAVE_PRINT_SETTINGS 1
#endif

namespace {
template <class D>
ZoPrintInf *infoOf() {
  if constexpr (requires { D::get_printinfo(); }) return D::get_printinfo();
  return nullptr;
}
template <class D>
ZoPrintList *listOf(D *d) {
  if constexpr (requires { d->get_printlist(); }) return d->get_printlist();
  return nullptr;
}
template <class D>
ZoPrintControl *controlOf(D *d) {
  if constexpr (requires { d->get_printctrl(); }) return d->get_printctrl();
  return nullptr;
}
template <class D>
ZoPSCanvas *canvasOf(D *d) {
  if constexpr (requires { d->get_pscanvas(); }) return d->get_pscanvas();
  return nullptr;
}
}  // namespace

namespace ZoDeskTopPrint {
ZoPrintInf *printInfo() { return zodesk::get() ? infoOf<ZoDeskTop>() : nullptr; }

int printType(ZoPrintInf *info) {
#ifdef ZO_HAVE_PRINT_SETTINGS
  return info ? info->get_type() : 0;
#else
  (void)info;
  return 0;
#endif
}

ZoPrintList *printList() {
  ZoDeskTop *d = zodesk::get();
  return d ? listOf(d) : nullptr;
}
ZoPrintControl *printControl() {
  ZoDeskTop *d = zodesk::get();
  return d ? controlOf(d) : nullptr;
}
ZoPSCanvas *psCanvas() {
  ZoDeskTop *d = zodesk::get();
  return d ? canvasOf(d) : nullptr;
}
}  // namespace ZoDeskTopPrint
