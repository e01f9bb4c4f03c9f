#include "script/ole/ZoOleBridge.h"

namespace {

bool driverOpen = false;
OleValue lastResult;

constexpr const char *kNotAvailable = "OLE automation is not available on this system.";

}  // namespace

OleStatus ole_driver_open(const char *) {
  driverOpen = true;
  lastResult = OleValue{};
  return {};
}

OleStatus ole_driver_close() {
  driverOpen = false;
  lastResult = OleValue{};
  return {};
}

int ole_check_line(const char *) { return 0; }

void ole_statement_free() {}

int ole_preprocess(const char *, std::string *) { return 0; }

OleStatus ole_execute_statement(const char *text, void *, int mode, OleRewrite *out) {
  switch (mode) {
    case OLE_MODE_REGISTER:
    case OLE_MODE_RELEASE:
    case OLE_MODE_RUN_START: return {};
    case OLE_MODE_REWRITE:
      // Without objects there is nothing to resolve: the statement stands
      // as it is and fails when it runs.
      if (out) *out = OleRewrite{text ? text : "", "", 0, 0};
      return {};
    default: return {kOleRunFailure, kNotAvailable};
  }
}

void take_ole_result(OleValue *out) {
  if (!out) return;
  *out = lastResult;
  if (lastResult.vt != OLE_VT_ARRAY) lastResult = OleValue{};
}
