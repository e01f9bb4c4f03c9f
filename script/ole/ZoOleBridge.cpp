#include "script/ole/ZoOleBridge.h"

namespace {

// The value of the last statement of the form x=expression.
OleValue lastResult;

}  // namespace

void take_ole_result(OleValue *out) {
  if (!out) return;
  *out = lastResult;
  if (lastResult.vt != OLE_VT_ARRAY) lastResult = OleValue{};
}
