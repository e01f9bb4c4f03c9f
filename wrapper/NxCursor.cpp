#include "wrapper/NxCursor.h"
#include "wrapper/NxError.h"

#include "platform/window/window.h"

namespace {
// The same cursors the desktop library gives, for a process without it.
unsigned systemCursorOf(int kind) {
  using namespace pf::idc;
  static constexpr unsigned table[] = {0,        Arrow,    Cross,    IBeam,  Icon,   SizeAll, SizeNESW, SizeNESW, SizeNS,
                                       SizeNS,   SizeNWSE, SizeNWSE, SizeWE, SizeWE, UpArrow, Wait,     No};
  return (kind >= 1 && kind <= 16) ? table[kind] : 0;
}
}  // namespace

NxCursor::NxCursor(int number) : handle_(nullptr), number_(number) {
  handle_ = LoadMfcCursor ? LoadMfcCursor(number) : pf::loadCursor(systemCursorOf(number));
  if (!handle_) NxReportError(3, NXERRORLEVEL_3, this, "NxCursor::NxCursor");
}

NxCursor::NxCursor(HCURSOR handle, int number) : handle_(handle), number_(number) {}

NxCursor::~NxCursor() {
  if (number_ == 0) pf::destroyCursor(handle_);
}

NxObject *NxCursor::Copy() { return new NxCursor(number_ ? handle_ : pf::copyCursor(handle_), number_); }
