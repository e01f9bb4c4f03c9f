// The last result of an object statement: kept by value statements, taken
// by the BASIC instructions; an array stays for its bound instructions.
#include "script/ole/ZoOleStatement.h"

#include "platform/automation/variant.h"

#include <cstring>

using namespace pf;

namespace {

VARIANT lastResult{};

}  // namespace

void ole_clear_result() { VariantClear(&lastResult); }

void ole_keep_result(OleStatement *s) {
  if (!s || s->kind != OLE_KIND_GET_VALUE) return;
  ole_clear_result();
  const OleArg &t = s->target;
  // What went into "Set$_" is no value to take.
  if (s->text[0] != 'x' && t.start && std::strncmp(t.start, "Set$_", 5) == 0) return;
  lastResult = s->result;
  if (s->resultBorrowed && lastResult.vt == VT_DISPATCH && lastResult.pdispVal) lastResult.pdispVal->AddRef();
  s->resultBorrowed = false;
  VariantInit(&s->result);
}

void take_ole_result(OleValue *out) {
  if (!out) return;
  *out = OleValue{};
  const VARIANT &v = lastResult;
  out->vt = v.vt;
  if (v.vt & VT_ARRAY) {
    SAFEARRAY *a = v.parray;
    for (UINT d = 1; a && d <= SafeArrayGetDim(a); ++d) {
      LONG lo = 0, hi = -1;
      SafeArrayGetLBound(a, d, &lo);
      SafeArrayGetUBound(a, d, &hi);
      out->bounds.emplace_back(lo, hi);
    }
    return;  // stays for the next take
  }
  switch (v.vt) {
    case VT_I2: out->number = v.iVal; break;
    case VT_I4: out->number = v.lVal; break;
    case VT_R4: out->number = v.fltVal; break;
    case VT_R8: out->number = v.dblVal; break;
    case VT_UI1: out->vt = OLE_VT_I2, out->number = v.bVal; break;
    case VT_BOOL: out->boolean = v.boolVal; break;
    case VT_BSTR: out->text.assign(v.bstrVal ? v.bstrVal : u"", v.bstrVal ? SysStringLen(v.bstrVal) : 0); break;
    case VT_DISPATCH: {
      // An object reaches the script through "Set$_", which takes the
      // reference.
      static const char transfer[] = "Set$_";
      IDispatch *d = v.pdispVal;
      lastResult.vt = VT_EMPTY;
      SetOleObject(transfer, transfer + 4, d);
      return;
    }
    default: break;
  }
  ole_clear_result();
}
