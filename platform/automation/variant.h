#pragma once
// Strings, variants and arrays of automation, the system's multibyte text
// in UTF-16 and back, and the names of the result codes.
#include "platform/automation/types.h"

#include <string>
#include <string_view>

namespace pf {

// BSTR: null stands for the empty string.
BSTR SysAllocString(LPCOLESTR s);
BSTR SysAllocStringLen(LPCOLESTR s, UINT length);  // s may be null: length characters of 0
void SysFreeString(BSTR s);
UINT SysStringLen(BSTR s);
UINT SysStringByteLen(BSTR s);

void VariantInit(VARIANT *v);
// Frees what the variant owns (its string, its array, its reference) and
// leaves it VT_EMPTY. A by-reference variant owns nothing.
HRESULT VariantClear(VARIANT *v);
// dest is cleared, then receives a deep copy of src (a string or an array
// copied, an object with a reference of its own).
HRESULT VariantCopy(VARIANT *dest, const VARIANT *src);

SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND *bounds);
SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY *a);
UINT SafeArrayGetDim(SAFEARRAY *a);
UINT SafeArrayGetElemsize(SAFEARRAY *a);
HRESULT SafeArrayGetVartype(SAFEARRAY *a, VARTYPE *vt);
// dim counts from 1, the leftmost dimension.
HRESULT SafeArrayGetLBound(SAFEARRAY *a, UINT dim, LONG *bound);
HRESULT SafeArrayGetUBound(SAFEARRAY *a, UINT dim, LONG *bound);
// indices: one per dimension, the leftmost first. Strings, variants and
// objects are copied in and out (the caller frees what it gets).
HRESULT SafeArrayGetElement(SAFEARRAY *a, const LONG *indices, void *value);
HRESULT SafeArrayPutElement(SAFEARRAY *a, const LONG *indices, const void *value);
HRESULT SafeArrayLock(SAFEARRAY *a);
HRESULT SafeArrayUnlock(SAFEARRAY *a);
HRESULT SafeArrayAccessData(SAFEARRAY *a, void **data);
HRESULT SafeArrayUnaccessData(SAFEARRAY *a);
HRESULT SafeArrayCopy(SAFEARRAY *a, SAFEARRAY **out);

// The system's multibyte text and UTF-16. Code page CP_ACP (0) is the
// system code page (932 or 1252); 932, 1252 and CP_UTF8 are known.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
// As the Windows functions: a length of -1 takes the text to its NUL and
// counts the NUL; an output length of 0 asks for the length needed; 0 on
// failure (the output too small, an unknown code page).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char *mb, int mbLength, OLECHAR *wide, int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCOLESTR wide, int wideLength, char *mb, int mbLength,
                        const char *defaultChar = nullptr, BOOL *usedDefault = nullptr);
// The same for whole strings, in the system code page.
std::u16string toWide(std::string_view mb);
std::string fromWide(std::u16string_view wide);
BSTR bstrFromMultiByte(std::string_view mb);

// 0x0411 when the system language is Japanese, else 0x0409.
LCID GetSystemDefaultLCID();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and back; the braces are optional
// when reading.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID *clsid);
int StringFromGUID2(REFGUID guid, LPOLESTR out, int outLength);
std::string guidText(const GUID &guid);
bool guidFromText(std::string_view text, GUID *guid);

// The symbolic name of a result code (S_OK, E_FAIL, DISP_E_UNKNOWNNAME, ...)
// among the names the automation bridge reports, or null.
const char *hresultName(HRESULT hr);

}  // namespace pf
