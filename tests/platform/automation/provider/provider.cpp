// An in-process provider for the automation tests: classes whose ProgIDs
// begin "ZoTest.", with members of every kind the automation bridge
// converts, and counts of the objects alive.
#include "platform/automation/types.h"
#include "platform/automation/variant.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace pf;

namespace {

// Raised and lowered by the constructors and destructors of Object and Factory, and read through
// ZoTestLiveObjects. A reference leaked or dropped twice by a caller therefore shows up as a wrong
// count.
int liveObjects = 0;

// ZoGetClassObject accepts these four ids, and Factory::CreateInstance picks what to make by
// comparing against them. A new class needs its id in both places.
constexpr CLSID clsidThing{0x7A1C0001, 0x5E2B, 0x4C3D, {0x9F, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x01}};
constexpr CLSID clsidCollection{0x7A1C0002, 0x5E2B, 0x4C3D, {0x9F, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x02}};
constexpr CLSID clsidNullFactory{0x7A1C0003, 0x5E2B, 0x4C3D, {0x9F, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x03}};
constexpr CLSID clsidNoDispatch{0x7A1C0004, 0x5E2B, 0x4C3D, {0x9F, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x04}};

// Widens char by char with no decoding, which suits the ASCII member names it is given.
std::u16string wide(const char *s) { return std::u16string(s, s + std::strlen(s)); }
std::string narrow(const OLECHAR *s, UINT n) { return std::string(s, s + n); }

// A null target is ignored, so members can call this without checking whether the caller wants a
// result. The new string belongs to whoever receives the variant; nothing that v held before is
// freed.
void setText(VARIANT *v, const std::string &s) {
  if (!v) return;
  const std::u16string w(s.begin(), s.end());
  v->vt = VT_BSTR;
  v->bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// What a variant holds, as the reporting member tells it.
std::string describe(const VARIANT &v) {
  char buf[64];
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I2: std::snprintf(buf, sizeof buf, "I2:%d", v.iVal); return buf;
    case VT_I4: std::snprintf(buf, sizeof buf, "I4:%d", v.lVal); return buf;
    // Nine significant digits tell any two floats apart: 0.1f reads "R4:0.100000001". Doubles need
    // seventeen for the same guarantee.
    case VT_R4: std::snprintf(buf, sizeof buf, "R4:%.9g", double(v.fltVal)); return buf;
    case VT_R8: std::snprintf(buf, sizeof buf, "R8:%.17g", v.dblVal); return buf;
    // Prints the raw number, so a true VARIANT_BOOL reads "BOOL:-1", not 1.
    case VT_BOOL: std::snprintf(buf, sizeof buf, "BOOL:%d", v.boolVal); return buf;
    // The length comes from the BSTR itself and not from a terminator, so embedded nulls are kept.
    case VT_BSTR: return "BSTR:" + narrow(v.bstrVal, SysStringLen(v.bstrVal));
    case VT_DISPATCH: return v.pdispVal ? "DISPATCH" : "DISPATCH:null";
    case VT_ERROR: std::snprintf(buf, sizeof buf, "ERROR:%08X", unsigned(v.scode)); return buf;
    default: std::snprintf(buf, sizeof buf, "VT:%d", v.vt); return buf;
  }
}

// A counted object answering the interfaces it is made with.
class Object : public IDispatch, public IPersistFile {
 public:
  Object() { ++liveObjects; }
  virtual ~Object() { --liveObjects; }

  // The answer depends on dispatch_ and persist_, not on the C++ bases alone. IUnknown is reached
  // through both bases, so the cast must name one of them, and always the same one, for a client
  // to compare identities.
  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) *ppv = static_cast<IDispatch *>(this);
    else if (riid == IID_IDispatch && dispatch_) *ppv = static_cast<IDispatch *>(this);
    else if (riid == IID_IPersistFile && persist_) *ppv = static_cast<IPersistFile *>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied first because the member is gone once the object has deleted itself.
    const ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }

  // Matches names without regard to ASCII case by raising each to upper case and comparing it with
  // members(), whose names must therefore be upper case. For a Thing, "Text" becomes "TEXT" and
  // gives 5.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      std::u16string n(names[i]);
      for (auto &c : n)
        if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 'a' + 'A');
      for (const auto &m : members())
        if (wide(m.first) == n) ids[i] = m.second;
      // One unknown name fails the call as a whole, but the loop goes on, so the other names still
      // get their ids.
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  // Opens no file. The name and mode are just kept, for Thing's LoadedFile member to report.
  HRESULT Load(LPCOLESTR name, DWORD mode) override {
    loaded_ = std::u16string(name);
    loadMode_ = mode;
    return S_OK;
  }

 protected:
  // Upper-case member names and their DISPIDs.
  virtual std::vector<std::pair<const char *, DISPID>> members() const = 0;

  // Derived constructors set these two to choose which interfaces QueryInterface admits to.
  bool dispatch_ = true;
  bool persist_ = false;
  std::u16string loaded_;
  // Until Load is called, LoadedFile reports this value, as " mode=99" after an empty name.
  DWORD loadMode_ = 99;

 private:
  // Starts at one: whoever creates the object holds the first reference and must release it or
  // hand it on.
  ULONG refs_ = 1;
};

class Collection;

class Thing final : public Object {
 public:
  Thing() { persist_ = true; }
  ~Thing() override {
    SysFreeString(text_);
    if (child_) child_->Release();
  }

  // The numbers run on from 0 to 14 for NewThing, and Report prints them, so inserting a member
  // shifts what callers see. Zero is the id that automation uses for the default member.
  enum : DISPID {
    Value = 0, Short, Long, Single, Double, Text, Flag, Child, ReadOnly, Report, Result, Fail, Items, LoadedFile,
    NewThing
  };

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *p, VARIANT *result, EXCEPINFO *,
                 UINT *) override {
    // Done before any member runs, so a path that sets nothing leaves the result EMPTY; Result(1)
    // relies on this.
    if (result) VariantInit(result);
    const bool put = flags & DISPATCH_PROPERTYPUT;
    // Automation passes arguments in reverse, so element 0 is the last one. It is also where a
    // property put carries its new value.
    const VARIANT *arg = p && p->cArgs ? &p->rgvarg[0] : nullptr;
    // Serves both directions of a simple property. A put must carry exactly the type vt, with no
    // conversion: putting an I4 into Short gives DISP_E_TYPEMISMATCH and leaves the field alone.
    auto scalar = [&](auto &field, VARTYPE vt, auto get, auto set) -> HRESULT {
      if (put) {
        if (!arg || arg->vt != vt) return DISP_E_TYPEMISMATCH;
        field = get(*arg);
        return S_OK;
      }
      if (result) {
        result->vt = vt;
        set(*result, field);
      }
      return S_OK;
    };
    switch (id) {
      // Value shares storage with Long, so a put through either is read back through the other.
      case Value:
      case Long: return scalar(long_, VT_I4, [](const VARIANT &v) { return v.lVal; }, [](VARIANT &v, LONG x) { v.lVal = x; });
      case Short: return scalar(short_, VT_I2, [](const VARIANT &v) { return v.iVal; }, [](VARIANT &v, std::int16_t x) { v.iVal = x; });
      case Single: return scalar(single_, VT_R4, [](const VARIANT &v) { return v.fltVal; }, [](VARIANT &v, float x) { v.fltVal = x; });
      case Double: return scalar(double_, VT_R8, [](const VARIANT &v) { return v.dblVal; }, [](VARIANT &v, double x) { v.dblVal = x; });
      case Flag: return scalar(flag_, VT_BOOL, [](const VARIANT &v) { return v.boolVal; }, [](VARIANT &v, VARIANT_BOOL x) { v.boolVal = x; });
      case Text:
        if (put) {
          if (!arg || arg->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
          SysFreeString(text_);
          text_ = SysAllocStringLen(arg->bstrVal, SysStringLen(arg->bstrVal));
        } else if (result) {
          result->vt = VT_BSTR;
          // The caller gets its own copy to free, while text_ stays with this object.
          result->bstrVal = SysAllocStringLen(text_, SysStringLen(text_));
        }
        return S_OK;
      case ReadOnly:
        if (put) return DISP_E_MEMBERNOTFOUND;
        setText(result, "fixed");
        return S_OK;
      case Child:
        if (put) {
          if (!arg || arg->vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
          // The new child gains its reference before the old one is released. In the other order,
          // putting back the same object could destroy it. A null pointer is accepted and clears
          // the child.
          if (arg->pdispVal) arg->pdispVal->AddRef();
          if (child_) child_->Release();
          child_ = arg->pdispVal;
          return S_OK;
        }
        // A child is made on the first get and kept, so later gets return the same object, each
        // with a reference for the caller.
        if (!child_) child_ = new Thing;
        if (result) {
          child_->AddRef();
          result->vt = VT_DISPATCH;
          result->pdispVal = child_;
        }
        return S_OK;
      case NewThing:
        if (result) {
          result->vt = VT_DISPATCH;
          // The initial reference passes to the caller and nothing is kept here, so each get
          // yields a separate object.
          result->pdispVal = new Thing;
        }
        return S_OK;
      case Report: {
        char head[96];
        // Echoes the call as it arrived. A method call with one I2 of 5 gives "dispid=9 flags=1
        // args=1 [I2:5]"; arguments appear in array order, last one first.
        std::snprintf(head, sizeof head, "dispid=%d flags=%d args=%u", id, flags, p ? p->cArgs : 0);
        std::string s = head;
        for (UINT i = 0; p && i < p->cArgs; ++i) s += " [" + describe(p->rgvarg[i]) + "]";
        for (UINT i = 0; p && i < p->cNamedArgs; ++i) s += " named=" + std::to_string(p->rgdispidNamedArgs[i]);
        setText(result, s);
        return S_OK;
      }
      case Result: return makeResult(arg, result);
      case Fail:
        if (!arg || arg->vt != VT_I4) return DISP_E_TYPEMISMATCH;
        // The number is returned as the HRESULT itself, so the caller chooses the failure code.
        return arg->lVal;
      case Items: return makeItems(result);
      case LoadedFile: {
        char mode[16];
        std::snprintf(mode, sizeof mode, " mode=%u", unsigned(loadMode_));
        setText(result, std::string(loaded_.begin(), loaded_.end()) + mode);
        return S_OK;
      }
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

 protected:
  std::vector<std::pair<const char *, DISPID>> members() const override {
    return {{"VALUE", Value},   {"SHORT", Short},       {"LONG", Long},     {"SINGLE", Single},
            {"DOUBLE", Double}, {"TEXT", Text},         {"FLAG", Flag},     {"CHILD", Child},
            {"READONLY", ReadOnly}, {"REPORT", Report}, {"RESULT", Result}, {"FAIL", Fail},
            {"ITEMS", Items},   {"LOADEDFILE", LoadedFile}, {"NEWTHING", NewThing}};
  }

 private:
  // Result(kind): 1 EMPTY, 2 NULL, 3 a text holding quotes, 4 an array of
  // texts with bounds 3 to 5, 5 a 2 x 3 array of I4 with bounds (1..2, -1..1),
  // 6 a number where an object may be expected.
  static HRESULT makeResult(const VARIANT *arg, VARIANT *result) {
    // The kind must arrive as an I2; the same number as an I4 is refused.
    if (!arg || arg->vt != VT_I2 || !result) return DISP_E_TYPEMISMATCH;
    switch (arg->iVal) {
      case 1: return S_OK;
      case 2: result->vt = VT_NULL; return S_OK;
      case 3: setText(result, "say \"hi\""); return S_OK;
      case 4: {
        // Lower bound 3 with three elements gives indexes 3, 4 and 5, holding "item3" to "item5".
        SAFEARRAY *a = SafeArrayCreateVector(VT_BSTR, 3, 3);
        for (LONG i = 3; i <= 5; ++i) {
          const std::u16string w = u"item" + std::u16string(1, char16_t('0' + i));
          BSTR s = SysAllocString(w.c_str());
          SafeArrayPutElement(a, &i, &s);
          // The array stored its own copy of the string, so this one must be freed.
          SysFreeString(s);
        }
        result->vt = VT_ARRAY | VT_BSTR;
        result->parray = a;
        return S_OK;
      }
      case 5: {
        // Each bound is the element count and then the lower bound: two from 1, three from -1.
        const SAFEARRAYBOUND b[2] = {{2, 1}, {3, -1}};
        SAFEARRAY *a = SafeArrayCreate(VT_I4, 2, b);
        for (LONG i = 1; i <= 2; ++i)
          for (LONG j = -1; j <= 1; ++j) {
            const LONG at[2] = {i, j};
            // Each value tells its position: (1, -1) holds 9 and (2, 1) holds 21, so swapped
            // dimensions would show.
            const LONG v = i * 10 + j;
            SafeArrayPutElement(a, at, &v);
          }
        result->vt = VT_ARRAY | VT_I4;
        result->parray = a;
        return S_OK;
      }
      case 6: result->vt = VT_I4; result->lVal = 42; return S_OK;
      default: return DISP_E_BADINDEX;
    }
  }

  // Defined after Collection, which is still an incomplete type here.
  HRESULT makeItems(VARIANT *result);

  std::int16_t short_ = 0;
  LONG long_ = 0;
  float single_ = 0;
  double double_ = 0;
  VARIANT_BOOL flag_ = VARIANT_FALSE;
  // Owned; null until the first put, and freed by the destructor.
  BSTR text_ = nullptr;
  IDispatch *child_ = nullptr;
};

// Count and Item(i) (the default member); an item of the outer collection
// is itself a collection, so that coll(i)(j) reaches a Thing.
class Collection final : public Object {
 public:
  // depth counts the levels left, this one included; prefix is the index that led here. From
  // Collection(2), item 2 is Collection(1, 2), and item 3 of that is a Thing whose Long is 2 * 10
  // + 3 = 23.
  explicit Collection(int depth, int prefix = 0) : depth_(depth), prefix_(prefix) {}

  enum : DISPID { Item = 0, Count = 1 };

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *p, VARIANT *result, EXCEPINFO *,
                 UINT *) override {
    if (result) VariantInit(result);
    if (flags & DISPATCH_PROPERTYPUT) return DISP_E_MEMBERNOTFOUND;
    if (id == Count) {
      if (result) result->vt = VT_I4, result->lVal = 3;
      return S_OK;
    }
    if (id != Item) return DISP_E_MEMBERNOTFOUND;
    if (!p || p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    const VARIANT &a = p->rgvarg[0];
    // An index of another type becomes -1 and so falls to the range check below.
    const LONG i = a.vt == VT_I2 ? a.iVal : a.vt == VT_I4 ? a.lVal : -1;
    if (i < 1 || i > 3) return DISP_E_BADINDEX;
    // The index has already been checked, so a bad one fails even when no result is wanted.
    if (!result) return S_OK;
    result->vt = VT_DISPATCH;
    if (depth_ > 1) {
      result->pdispVal = new Collection(depth_ - 1, i);
    } else {
      auto *t = new Thing;
      VARIANT v;
      v.vt = VT_I4;
      v.lVal = prefix_ * 10 + i;
      // The value is set through Invoke as an outside caller would do it, with the put id as the
      // one named argument. The variant must be an I4 to pass Long's type check.
      DISPID put = DISPID_PROPERTYPUT;
      DISPPARAMS pp{&v, &put, 1, 1};
      t->Invoke(Thing::Long, IID_NULL, 0, DISPATCH_PROPERTYPUT, &pp, nullptr, nullptr, nullptr);
      result->pdispVal = t;
    }
    return S_OK;
  }

 protected:
  std::vector<std::pair<const char *, DISPID>> members() const override {
    return {{"ITEM", Item}, {"COUNT", Count}};
  }

 private:
  int depth_;
  int prefix_;
};

HRESULT Thing::makeItems(VARIANT *result) {
  if (result) {
    result->vt = VT_DISPATCH;
    result->pdispVal = new Collection(2);
  }
  return S_OK;
}

// An object without IDispatch.
class Plain final : public Object {
 public:
  // QueryInterface now refuses IDispatch, although the class still derives from it.
  Plain() { dispatch_ = false; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 protected:
  std::vector<std::pair<const char *, DISPID>> members() const override { return {}; }
};

class Factory final : public IClassFactory {
 public:
  explicit Factory(CLSID clsid) : clsid_(clsid) { ++liveObjects; }
  ~Factory() { --liveObjects; }

  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }

  // The object starts with one reference and QueryInterface adds the caller's; the Release then
  // drops the first. If the interface is refused, that Release destroys the object, so asking a
  // Plain for IDispatch leaves the live count unchanged.
  HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (clsid_ == clsidNullFactory) return S_OK;  // succeeds with no object
    Object *o = nullptr;
    if (clsid_ == clsidThing) o = new Thing;
    else if (clsid_ == clsidCollection) o = new Collection(2);
    else o = new Plain;
    const HRESULT hr = o->QueryInterface(riid, ppv);
    o->Release();
    return hr;
  }

 private:
  CLSID clsid_;
  ULONG refs_ = 1;
};

}  // namespace

extern "C" HRESULT ZoGetClassObject(const CLSID *clsid, const IID *riid, void **ppv) {
  if (!clsid || !riid || !ppv) return E_INVALIDARG;
  *ppv = nullptr;
  if (!(*clsid == clsidThing || *clsid == clsidCollection || *clsid == clsidNullFactory || *clsid == clsidNoDispatch))
    return CLASS_E_CLASSNOTAVAILABLE;
  // Same pattern as in CreateInstance: after the Release the caller holds the sole reference, or
  // the factory is already gone.
  auto *f = new Factory(*clsid);
  const HRESULT hr = f->QueryInterface(*riid, ppv);
  f->Release();
  return hr;
}

// Objects (and class objects) of this provider alive now.
extern "C" int ZoTestLiveObjects() { return liveObjects; }
