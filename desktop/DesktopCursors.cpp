/*
 * Turns a cursor kind from 1 to 16 into a platform cursor and answers null for others; slot 0 only
 * lets kinds index directly.
 */
#include "platform/window/window.h"
#include "wrapper/NxCursor.h"

HCURSOR LoadMfcCursor(int kind) {
  using namespace pf::idc;
  static constexpr unsigned table[] = {0,        Arrow,    Cross,    IBeam,  Icon,   SizeAll, SizeNESW, SizeNESW, SizeNS,
                                       SizeNS,   SizeNWSE, SizeNWSE, SizeWE, SizeWE, UpArrow, Wait,     No};
  if (kind < 1 || kind > 16) return nullptr;
  return pf::loadCursor(table[kind]);
}
