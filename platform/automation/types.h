#pragma once
// The value and object types of automation, with the numbers the system's
// callers and stored data rely on: result codes, variant type codes, class
// and interface identifiers, and the interfaces the callers use.
//
// Text in automation is UTF-16 (OLECHAR). A BSTR points at the first
// character of a NUL-terminated string whose byte length is kept in the
// 32-bit word before it.
#include "platform/base/types.h"

#include <cstdint>

namespace pf {

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR *;
using LPCOLESTR = const OLECHAR *;
using BSTR = OLECHAR *;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
inline constexpr HRESULT hresult(std::uint32_t v) { return static_cast<HRESULT>(v); }

// Result codes (their numbers are those of the published COM codes).
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
inline constexpr HRESULT E_POINTER = hresult(0x80004003);
inline constexpr HRESULT E_ABORT = hresult(0x80004004);
inline constexpr HRESULT E_FAIL = hresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = hresult(0x80070005);
inline constexpr HRESULT E_HANDLE = hresult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
inline constexpr HRESULT MK_E_UNAVAILABLE = hresult(0x800401E3);
inline constexpr HRESULT MK_E_SYNTAX = hresult(0x800401E4);
inline constexpr HRESULT MK_E_NOOBJECT = hresult(0x800401E5);
inline constexpr HRESULT MK_E_INVALIDEXTENSION = hresult(0x800401E6);
inline constexpr HRESULT MK_E_CANTOPENFILE = hresult(0x800401EA);
inline constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = hresult(0x000401E7);
inline constexpr HRESULT CO_E_NOTINITIALIZED = hresult(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = hresult(0x800401F3);
inline constexpr HRESULT CO_E_IIDSTRING = hresult(0x800401F4);
inline constexpr HRESULT CO_E_APPNOTFOUND = hresult(0x800401F5);
inline constexpr HRESULT CO_E_DLLNOTFOUND = hresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = hresult(0x800401F9);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = hresult(0x800401FD);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = hresult(0x80080005);
inline constexpr HRESULT RPC_E_CALL_CANCELED = hresult(0x80010002);
inline constexpr HRESULT RPC_E_SERVER_DIED = hresult(0x80010007);
inline constexpr HRESULT RPC_E_INVALID_DATA = hresult(0x8001000F);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = hresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hresult(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = hresult(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = hresult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = hresult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = hresult(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = hresult(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hresult(0x8002000F);
inline constexpr HRESULT STG_E_FILENOTFOUND = hresult(0x80030002);

// Variant type codes.
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Invoke flags and the reserved dispatch identifiers.
enum : WORD {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

// Creation contexts and storage modes.
enum : DWORD { CLSCTX_INPROC_SERVER = 1, CLSCTX_INPROC_HANDLER = 2, CLSCTX_LOCAL_SERVER = 4 };
enum : DWORD { STGM_READ = 0, STGM_WRITE = 1, STGM_READWRITE = 2 };
enum : DWORD { ACTIVEOBJECT_STRONG = 0, ACTIVEOBJECT_WEAK = 1 };

// A 128-bit class or interface identifier.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
  friend bool operator==(const GUID &, const GUID &) = default;
};
using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID &;
using REFIID = const IID &;
using REFGUID = const GUID &;

inline constexpr GUID GUID_NULL{};
inline constexpr CLSID CLSID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IBindCtx{0x0000000E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IMoniker{0x0000000F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistFile{0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown;
class IDispatch;

struct SAFEARRAYBOUND {
  ULONG cElements = 0;
  LONG lLbound = 0;
};

// A multi-dimensional array of one element type. As in COM, rgsabound holds
// the bounds with the rightmost dimension first; dimension 1 of the
// SafeArray functions is the leftmost, the last of rgsabound. The element
// type is kept in the record itself.
struct SAFEARRAY {
  std::uint16_t cDims = 0;
  std::uint16_t fFeatures = 0;
  ULONG cbElements = 0;
  ULONG cLocks = 0;
  void *pvData = nullptr;
  VARTYPE vt = VT_EMPTY;
  SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    std::uint8_t bVal;
    std::int16_t iVal;
    LONG lVal;
    float fltVal;
    double dblVal;
    double date;
    std::int64_t cyVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown *punkVal;
    IDispatch *pdispVal;
    SAFEARRAY *parray;
    std::uint8_t *pbVal;
    std::int16_t *piVal;
    LONG *plVal;
    float *pfltVal;
    double *pdblVal;
    VARIANT_BOOL *pboolVal;
    SCODE *pscode;
    BSTR *pbstrVal;
    IUnknown **ppunkVal;
    IDispatch **ppdispVal;
    SAFEARRAY **pparray;
    VARIANT *pvarVal;
    void *byref;
  };
};
using VARIANTARG = VARIANT;

struct DISPPARAMS {
  VARIANTARG *rgvarg = nullptr;  // the arguments, the last written first
  DISPID *rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

// What a failing call tells beyond its code: for an object served over the
// bus, the error's name (source) and message (description).
struct EXCEPINFO {
  WORD wCode = 0;
  WORD wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  DWORD dwHelpContext = 0;
  void *pvReserved = nullptr;
  void *pfnDeferredFillIn = nullptr;
  SCODE scode = 0;
};

// The interfaces. Objects count their references; Release answers the count
// left and frees the object at 0.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID riid, void **ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                         EXCEPINFO *excep, UINT *argErr) = 0;

 protected:
  ~IDispatch() = default;
};

class IPersistFile : public IUnknown {
 public:
  virtual HRESULT Load(LPCOLESTR fileName, DWORD mode) = 0;

 protected:
  ~IPersistFile() = default;
};

// What an in-process provider hands back for each of its classes.
class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **ppv) = 0;

 protected:
  ~IClassFactory() = default;
};

class IBindCtx : public IUnknown {
 protected:
  ~IBindCtx() = default;
};

class IMoniker : public IUnknown {
 public:
  virtual HRESULT BindToObject(IBindCtx *ctx, IMoniker *left, REFIID riid, void **ppv) = 0;

 protected:
  ~IMoniker() = default;
};

}  // namespace pf

// The single C entry point of an in-process provider library: the class
// object (an IClassFactory, or what riid names) of the class.
// A provider defines it as
//   extern "C" pf::HRESULT ZoGetClassObject(const pf::CLSID *, const pf::IID *, void **);
namespace pf {
using GetClassObjectFunc = HRESULT (*)(const CLSID *clsid, const IID *riid, void **ppv);
inline constexpr const char *getClassObjectSymbol = "ZoGetClassObject";
}  // namespace pf
