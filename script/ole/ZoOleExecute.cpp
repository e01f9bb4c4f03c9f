// Executing an object statement: its argument texts become automation
// values, then CreateObject, GetObject or the walk of the object expression
// calls the objects through the automation layer.
#include "script/ole/ZoOleStatement.h"

#include "kernel/services/ZOMessage.h"
#include "platform/automation/classes.h"
#include "platform/automation/variant.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace pf;

namespace {

// The longest class or file text taken: 126 characters pass, 127 are refused. ExecuteGetObject
// applies the same limit to both.
constexpr std::size_t kMaxClassText = 126;
constexpr std::size_t kMaxMemberName = 39;

// Texts a status refers to that the statement does not hold; they stay
// valid until the next status that needs one.
std::string keptText;
// Holds the result name apart from keptText, because one failed status points at both texts at
// once.
std::string keptName;

OleStatus ok() { return {}; }
// Stores the pointer as given, so the text must outlive the status, as the statement's own text
// does. A local string has to go through keep instead.
OleStatus fail(int code, const char *at) { return {code, at, nullptr}; }
OleStatus keep(int code, const std::string &text) {
  keptText = text;
  return {code, keptText.c_str(), nullptr};
}
// A failed automation call: the text it refers to and its result's name.
OleStatus failed(HRESULT hr, const std::string &text) {
  OleStatus st = keep(146, text);
  const char *name = hresultName(hr);
  if (!name) {
    // A result without a known name falls back to the message file, and to the built-in text when
    // that entry is missing or empty.
    name = GetZOMessage("ZoBasicLanguage", 158);
    if (!name || !*name) name = ole_status_text(158);
  }
  keptName = name;
  st.scode = keptName.c_str();
  return st;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Both pointers are inclusive, hence the + 1: a one-character text has a == e. Null or reversed
// pointers give an empty string.
std::string textOf(const char *a, const char *e) {
  if (!a || !e || e < a) return std::string();
  return std::string(a, static_cast<std::size_t>(e - a) + 1);
}

// The text between the quotes of a literal, each doubled quote made one;
// false when it is no whole literal.
bool unquote(const char *a, const char *e, std::string *out) {
  out->clear();
  // A lone quote has a == e and is refused, while "" is a whole literal with empty text.
  if (!a || !e || e <= a || *a != '"' || *e != '"') return false;
  for (const char *p = a + 1; p < e; ++p) {
    if (*p == '"') {
      // A single quote before the closing one ends the literal too early. "a""b" yields a"b, but
      // "a"b" is refused.
      if (p + 1 >= e || p[1] != '"') return false;
      ++p;
    }
    *out += *p;
  }
  return true;
}

// The class or file argument of CreateObject and GetObject: absent when
// missing or the empty literal.
OleStatus classArgument(OleArg &arg, int refusal, std::string *text, bool *present) {
  *present = false;
  if (arg.kind == OLE_ARG_MISSING) {
    arg.start = arg.end = nullptr;
    return ok();
  }
  if (arg.kind != OLE_ARG_LITERAL) return fail(refusal, arg.start);
  if (!unquote(arg.start, arg.end, text)) return fail(142, arg.start);
  arg.kind = 1;
  *present = !text->empty();
  return ok();
}

// One shared argument block for every call: the values of a list, the
// last written first, and room for the value of a put.
std::array<VARIANT, kOleMaxArgs + 1> block;

// Builds the block from values that ConvertArgs has already stored. The result points into the
// shared block, so it is good only until the next call of this function. The entries are flat
// copies: the statement still owns the strings and objects, and the block must not be cleared. A
// list must not bring more than kOleMaxArgs values.
DISPPARAMS params(const OleStatement *s, const OleArgList *list, const VARIANT *put) {
  // Static because the returned structure keeps its address after this function ends.
  static DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS p{};
  UINT n = 0;
  // Named arguments come first in rgvarg, so the put value takes entry 0. For x(a, b) = v the
  // block reads v, b, a, with cArgs 3 and cNamedArgs 1.
  if (put) block[n++] = *put;
  const bool empty = !list || (list->items.size() == 1 && list->items[0].kind == OLE_ARG_EMPTY_BRACKETS);
  if (!empty) {
    for (auto a = list->items.rbegin(); a != list->items.rend(); ++a) {
      if (a->value < 0) continue;
      block[n++] = s->values[static_cast<std::size_t>(a->value)];
    }
  }
  p.rgvarg = n ? block.data() : nullptr;
  p.cArgs = n;
  if (put) {
    p.rgdispidNamedArgs = &putId;
    p.cNamedArgs = 1;
  }
  return p;
}

}  // namespace

// Tries the text as literal, boolean, known object and number, in that order. What it stores
// belongs to the caller, who must clear it.
OleStatus SetVariantFromArg(OleStatement *, const OleArg *arg, VARIANT *out) {
  VariantInit(out);
  const char *a = arg->start, *e = arg->end;
  if (!a || !e || e < a) return fail(125, a);
  if (*a == '"') {
    std::string text;
    if (!unquote(a, e, &text)) return fail(142, a);
    // The type is set after the allocation has succeeded; on failure the value stays VT_EMPTY and
    // can be cleared without harm.
    out->bstrVal = bstrFromMultiByte(text);
    if (!out->bstrVal) return fail(143, a);
    out->vt = VT_BSTR;
    return ok();
  }
  const std::size_t n = static_cast<std::size_t>(e - a) + 1;
  if ((n == 4 && std::memcmp(a, "True", 4) == 0) || (n == 5 && std::memcmp(a, "False", 5) == 0)) {
    // Automation servers read -1 as true.
    out->vt = VT_BOOL;
    out->boolVal = n == 4 ? VARIANT_TRUE : VARIANT_FALSE;
    return ok();
  }
  if (const int slot = GetOleObject(a, e, false); slot >= 0) {
    // A known name that holds no object succeeds too and leaves the value VT_EMPTY.
    if (IDispatch *d = ole_slot_object(slot)) {
      // The value needs a reference of its own, since clearing it later releases one.
      d->AddRef();
      out->vt = VT_DISPATCH;
      out->pdispVal = d;
    }
    return ok();
  }
  // A number: blanks and tabs left out; no hexadecimal or named values.
  char digits[512];
  std::size_t m = 0;
  for (const char *p = a; p <= e; ++p)
    if (!blank(*p)) {
      // Keeps one place for the closing zero, so 511 characters fit. Blanks do not count, and "1
      // 000" reads as 1000.
      if (m + 1 >= sizeof digits) return fail(148, a);
      digits[m++] = *p;
    }
  digits[m] = 0;
  // The whole text must consist of these characters, because strtod alone would also take "inf",
  // "nan" and hexadecimal.
  const bool plain = m > 0 && std::strspn(digits, "0123456789+-.eE") == m;
  char *end = nullptr;
  // strtoll reports overflow through errno and does not reset it on success, so an old value would
  // spoil the test below.
  errno = 0;
  const long long i = plain ? std::strtoll(digits, &end, 10) : 0;
  const bool wholeInteger = plain && end == digits + m && errno == 0;
  char *fend = nullptr;
  const double d = plain ? std::strtod(digits, &fend) : 0;
  const bool wholeFloat = plain && fend == digits + m && fend != digits;
  // A float text counts as an integer when its value equals the digits strtoll read. "5.0" gives 5
  // both ways and becomes VT_I2; "1e3" gives 1 against 1000 and goes on as a double.
  if (wholeInteger || (wholeFloat && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.3e18 &&
                       static_cast<long long>(d) == i)) {
    const long long v = wholeInteger ? i : static_cast<long long>(d);
    // The smallest fitting type is chosen: 32767 goes as VT_I2, 32768 as VT_I4, and 3000000000 is
    // refused with 126.
    if (v >= -32768 && v <= 32767) {
      out->vt = VT_I2;
      out->iVal = static_cast<std::int16_t>(v);
      return ok();
    }
    if (v >= -2147483646 && v <= 2147483646) {
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(v);
      return ok();
    }
    return fail(126, a);
  }
  if (wholeFloat) {
    // Every fraction goes whole, as a double.
    if (!std::isfinite(d)) return fail(126, a);
    out->vt = VT_R8;
    out->dblVal = d;
    return ok();
  }
  // The status shows the part that could not be read: for "1.2.3" strtod stops after 1.2 and ".3"
  // is reported. Text with other characters is reported whole.
  const std::size_t read = plain && fend ? static_cast<std::size_t>(fend - digits) : 0;
  return keep(148, std::string(digits + read));
}

// Has to run before the Execute functions, which read classText, fileText, putValue and values
// instead of the argument texts. It stops at the first argument it cannot convert; values stored
// before that stay in the statement.
OleStatus ConvertArgs(OleStatement *s) {
  const int k = s->kind;
  if (k == OLE_KIND_CREATE_OBJECT || k == OLE_KIND_GET_OBJECT) {
    bool present;
    if (OleStatus st = classArgument(s->class_arg, 108, &s->classText, &present); st.code) return st;
    // An absent argument leaves an empty text, which is how the Execute functions recognise it.
    if (!present) s->classText.clear(), s->class_arg.start = s->class_arg.end = nullptr;
    if (k == OLE_KIND_GET_OBJECT) {
      if (OleStatus st = classArgument(s->file_arg, 109, &s->fileText, &present); st.code) return st;
      if (!present) s->fileText.clear(), s->file_arg.start = s->file_arg.end = nullptr;
    }
    return ok();
  }
  if (k == OLE_KIND_SET_PROPERTY) {
    if (OleStatus st = SetVariantFromArg(s, &s->target, &s->putValue); st.code) return st;
  }
  if (k == OLE_KIND_GET_VALUE) {
    const OleArg &t = s->target;
    // ole_preprocess hoists the right side of a Set line into a name starting with Set$_. Such a
    // target may be classed as an object, yet it must be accepted here like a variable.
    const bool transfer = (t.kind == OLE_ARG_OBJECT || t.kind == OLE_ARG_EMPTY_OBJECT) && t.start &&
                          std::strncmp(t.start, "Set$_", 5) == 0;
    if (t.kind != OLE_ARG_VARIABLE && !transfer) return fail(124, t.start);
  }
  for (OleMember &m : s->members)
    for (OleArgList &l : m.lists)
      for (OleArg &a : l.items) {
        VARIANT v;
        VariantInit(&v);
        switch (a.kind) {
          case OLE_ARG_LITERAL:
          case OLE_ARG_BOOLEAN:
          case OLE_ARG_NUMBER:
          case OLE_ARG_OBJECT:
            if (OleStatus st = SetVariantFromArg(s, &a, &v); st.code) return st;
            break;
          case OLE_ARG_MISSING:
            // What servers take for an optional argument left out.
            v.vt = VT_ERROR;
            v.scode = DISP_E_PARAMNOTFOUND;
            break;
          // Gets no value; params recognises a list with just this item and passes no arguments.
          case OLE_ARG_EMPTY_BRACKETS: continue;
          // Other kinds, BASIC expressions among them, have no value here. The preprocessor moves
          // expressions into variables beforehand.
          default: return fail(125, a.start);
        }
        // An index rather than a pointer, because the vector may move its elements as it grows.
        a.value = static_cast<int>(s->values.size());
        s->values.push_back(v);
      }
  return ok();
}

namespace {

// A new object of the class by its ProgID, with IDispatch.
OleStatus createByProgId(const std::string &progId, IDispatch **out, bool runningFirst) {
  *out = nullptr;
  const std::u16string wide = toWide(progId);
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
  if (FAILED(hr)) return failed(hr, progId);
  if (clsid == CLSID_NULL) return keep(135, progId);
  IUnknown *unknown = nullptr;
  // Finding no running object is no error: the null pointer leads on to creating a new one.
  if (runningFirst) {
    hr = GetActiveObject(clsid, nullptr, &unknown);
    if (FAILED(hr)) unknown = nullptr;
  }
  if (!unknown) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                          reinterpret_cast<void **>(&unknown));
    if (FAILED(hr)) return failed(hr, progId);
    if (!unknown) return keep(136, progId);
  }
  IDispatch *d = nullptr;
  hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
  // The IDispatch pointer holds its own reference, so this one is given up whether or not the
  // query succeeded.
  unknown->Release();
  if (FAILED(hr)) return failed(hr, progId);
  if (!d) return keep(137, progId);
  *out = d;
  return ok();
}

// Takes over the caller's reference: it is released here when the target is no known object,
// otherwise handed to SetOleObject. Callers must not use d afterwards.
OleStatus store(OleStatement *s, IDispatch *d) {
  if (GetOleObject(s->expr_start, s->expr_end, false) < 0) {
    d->Release();
    return keep(132, textOf(s->expr_start, s->expr_end));
  }
  return SetOleObject(s->expr_start, s->expr_end, d);
}

}  // namespace

OleStatus ExecuteCreateObject(OleStatement *s) {
  if (s->classText.empty()) return fail(110, s->text);
  if (s->classText.size() > kMaxClassText) return fail(136, s->class_arg.start);
  IDispatch *d = nullptr;
  if (OleStatus st = createByProgId(s->classText, &d, false); st.code) return st;
  return store(s, d);
}

// A class alone attaches to a running object or creates one; a file alone is bound through its
// moniker; both together create an object that loads the file. With neither, the statement is
// refused.
OleStatus ExecuteGetObject(OleStatement *s) {
  const bool file = !s->fileText.empty(), cls = !s->classText.empty();
  if (file && s->fileText.size() > kMaxClassText) return fail(140, s->file_arg.start);
  if (cls && s->classText.size() > kMaxClassText) return fail(136, s->class_arg.start);
  if (!file && !cls) return fail(112, s->text);
  IDispatch *d = nullptr;
  if (!file) {
    if (OleStatus st = createByProgId(s->classText, &d, true); st.code) return st;
    return store(s, d);
  }
  const std::string &name = s->fileText;
  const std::u16string wide = toWide(name);
  if (!cls) {
    IBindCtx *ctx = nullptr;
    HRESULT hr = CreateBindCtx(0, &ctx);
    if (FAILED(hr)) return failed(hr, name);
    IMoniker *moniker = nullptr;
    ULONG eaten = 0;
    hr = MkParseDisplayName(ctx, wide.c_str(), &eaten, &moniker);
    if (FAILED(hr)) {
      ctx->Release();
      return failed(hr, name);
    }
    if (!moniker) {
      ctx->Release();
      return keep(140, name);
    }
    hr = BindMoniker(moniker, 0, IID_IDispatch, reinterpret_cast<void **>(&d));
    moniker->Release();
    // Moniker and context are released before the result is tested, so the error returns below
    // need no cleanup.
    ctx->Release();
    if (FAILED(hr)) return failed(hr, name);
    if (!d) return keep(139, name);
    return store(s, d);
  }
  // A new object of the class loads the file, read-only.
  const std::u16string progId = toWide(s->classText);
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
  if (FAILED(hr)) return failed(hr, s->classText);
  if (clsid == CLSID_NULL) return keep(135, s->classText);
  IUnknown *unknown = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                        reinterpret_cast<void **>(&unknown));
  if (FAILED(hr)) return failed(hr, s->classText);
  if (!unknown) return keep(136, s->classText);
  IPersistFile *persist = nullptr;
  // The result code is not needed: persist stays null when the interface is missing, and that is
  // tested below.
  unknown->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist));
  unknown->Release();
  if (!persist) return fail(137, s->text);
  hr = persist->Load(wide.c_str(), STGM_READ);
  if (FAILED(hr)) {
    persist->Release();
    return failed(hr, name);
  }
  // Asked for before persist is released, since that is the last reference held here to the loaded
  // object.
  hr = persist->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
  persist->Release();
  if (FAILED(hr)) return failed(hr, s->classText);
  if (!d) return keep(137, s->classText);
  return store(s, d);
}

// Walks from the named object through the members, each intermediate call replacing current, and
// leaves the last call for the end, where the statement kind decides its flags. In a.B(1).C(2) =
// v, B is called with (1), and the put goes to C with 2 and v.
OleStatus ExecuteInvokeObject(OleStatement *s) {
  if (s->members.empty()) return fail(104, s->text);
  const int slot = GetOleObject(s->expr_start, s->expr_end, false);
  IDispatch *current = ole_slot_object(slot);
  const std::string objectName = textOf(s->expr_start, s->expr_end);
  const int kind = s->kind;
  const bool put = kind == OLE_KIND_SET_PROPERTY;
  std::u16string member;
  DISPID id = DISPID_VALUE;
  const DISPPARAMS none{};

  // A call whose object result becomes the current object.
  const auto step = [&](DISPID which, WORD flags, const OleArgList *list, int refusal,
                        const std::string &errorText) -> OleStatus {
    if (!current) return keep(141, objectName);
    // Tested before the call, so that an object it returns can still be recorded for release.
    if (s->acquired.size() >= kOleMaxMembers) return fail(143, s->text);
    DISPPARAMS p = list ? params(s, list, nullptr) : none;
    VariantClear(&s->result);
    const HRESULT hr = current->Invoke(which, IID_NULL, s->lcid, flags, &p, &s->result, nullptr, nullptr);
    if (FAILED(hr)) return failed(hr, errorText);
    if (s->result.vt != VT_DISPATCH || !s->result.pdispVal) {
      VariantClear(&s->result);
      return keep(refusal, errorText);
    }
    // The reference moves from the result to the acquired list. VariantInit then forgets it;
    // VariantClear would release the object still in use.
    current = s->result.pdispVal;
    s->acquired.push_back(current);
    VariantInit(&s->result);
    return ok();
  };
  const auto lookUp = [&](const OleMember &m, std::string *name) -> OleStatus {
    *name = textOf(m.start, m.end);
    if (name->size() > kMaxMemberName) return keep(143, *name);
    if (!current) return keep(141, objectName);
    member = toWide(*name);
    LPOLESTR names[1] = {member.data()};
    const HRESULT hr = current->GetIDsOfNames(IID_NULL, names, 1, s->lcid, &id);
    if (FAILED(hr)) return failed(hr, *name);
    return ok();
  };

  const OleArgList *finalList = nullptr;
  for (std::size_t i = 0; i < s->members.size(); ++i) {
    const OleMember &m = s->members[i];
    const bool last = i + 1 == s->members.size();
    std::size_t from = 0;  // the first list left for default-member calls
    std::string name = "Item";
    if (!m.start) {
      id = DISPID_VALUE;
      if (m.lists.empty()) {
        // The object itself: its pointer, lent without a reference.
        VariantClear(&s->result);
        if (slot > 0) {
          s->result.vt = VT_DISPATCH;
          s->result.pdispVal = current;
          // Marks that the pointer carries no reference, so freeing the result must not release
          // the object.
          s->resultBorrowed = true;
        }
        return ok();
      }
    } else {
      if (OleStatus st = lookUp(m, &name); st.code) return st;
      // An inner member, or a last one with further lists, is called with
      // its first list; its object is what the rest applies to.
      if (!last || m.lists.size() >= 2) {
        const OleArgList *first = m.lists.empty() ? nullptr : &m.lists.front();
        // With a list, the name may be a method or an indexed property, so both are allowed;
        // without one it is read as a property.
        const WORD flags = first ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_PROPERTYGET;
        if (OleStatus st = step(id, flags, first, 144, name); st.code) return st;
        from = first ? 1 : 0;
        // The member has been called, so what follows addresses the default member of the object
        // it returned.
        id = DISPID_VALUE;
      }
    }
    // The remaining lists go to the default member, the last list of the
    // expression waiting for the final call.
    std::size_t to = m.lists.size();
    // For a.B(1)(2), B is called with (1) and (2) is held back. For a.B(1) nothing was called yet,
    // so (1) is held back and id still names B.
    if (last && to > from) {
      finalList = &m.lists.back();
      --to;
    }
    for (std::size_t l = from; l < to; ++l)
      if (OleStatus st = step(DISPID_VALUE, DISPATCH_METHOD, &m.lists[l], 145, objectName); st.code) return st;
    if (last && !m.start) id = DISPID_VALUE;
  }
  if (!current) return keep(141, objectName);
  DISPPARAMS p = params(s, finalList, put ? &s->putValue : nullptr);
  const WORD flags = put ? DISPATCH_PROPERTYPUT
                         : kind == OLE_KIND_PERFORM_METHOD ? DISPATCH_METHOD : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  // Puts and performed methods pass no place for a result, so nothing returned has to be freed.
  const bool wantsResult = kind == OLE_KIND_SET_OBJECT || kind == OLE_KIND_GET_VALUE;
  VariantClear(&s->result);
  const HRESULT hr = current->Invoke(id, IID_NULL, s->lcid, flags, &p, wantsResult ? &s->result : nullptr, nullptr,
                                     nullptr);
  if (FAILED(hr)) return failed(hr, objectName);
  // A Set needs an object; another type is cleared here and refused.
  if (kind == OLE_KIND_SET_OBJECT && s->result.vt != VT_DISPATCH) {
    VariantClear(&s->result);
    return keep(133, objectName);
  }
  return ok();
}
