// The connect dialog and the tools' line and output notices, answered by the
// tests instead of the dialogs and the desktop library.
#include "tests/kernel/propagation/support.h"

zoprop::DialogScript &zoprop::dialog() {
  static DialogScript script;
  return script;
}

std::vector<ZoSimpleVek *> *&zoprop::copies() {
  static std::vector<ZoSimpleVek *> *list = nullptr;
  return list;
}

char ZoCommonDialogConnect::Popup(HWND) {
  zoprop::DialogScript &d = zoprop::dialog();
  ++d.calls;
  d.offeredNotConnect = canNotConnect_;
  if (!from_) return 0;
  isNotConnect_ = d.notConnect;
  if (!d.ok) return 0;
  toVek_ = d.partner;
  toSlot_ = d.partner && d.slot ? d.partner->get_model()->get_slot(zoprop::N(d.slot)) : nullptr;
  propagationFlag_ = d.flags;
  return 1;
}

extern "C" {
void TOOLSChangedOutput(ZoSimpleVek *) {}
void TOOLSChangedLine(ZoSimpleVek *) {}
}
