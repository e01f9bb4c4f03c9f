/*
 * Implements automation strings, arrays and variants on the C heap, and converts text and GUIDs
 * between multibyte and UTF-16 forms. A string carries its byte length in front of its text, and
 * an array holds raw elements whose type tag decides how they are copied and released. copyElement
 * and releaseElement keep the ownership rules for arrays, VariantCopy and VariantClear keep them
 * for variants, and the two pairs call each other, so a variant holding an array of variants is
 * handled by recursion. The text functions pass through QString, with the system code page taken
 * from the text module.
 */
#include "platform/automation/variant.h"

#include "platform/base/text.h"
#include "platform/qt/qtstring.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pf {

// ---- BSTR ----

BSTR SysAllocStringLen(LPCOLESTR s, UINT length) {
  // One block holds a 4-byte length, the text and a closing 0, and the caller gets a pointer just
  // past the length. Three characters of 2 bytes take 4 + 4 * 2 = 12 bytes, with 6 stored as the
  // length.
  auto *block = static_cast<std::uint32_t *>(std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  *block = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
  auto *text = reinterpret_cast<OLECHAR *>(block + 1);
  if (s)
    std::memcpy(text, s, length * sizeof(OLECHAR));
  else
    std::memset(text, 0, length * sizeof(OLECHAR));
  // The stored length leaves this 0 out. The text may hold zeros of its own, so the length and not
  // the first 0 marks its end.
  text[length] = 0;
  return text;
}

BSTR SysAllocString(LPCOLESTR s) {
  if (!s) return nullptr;
  UINT n = 0;
  while (s[n]) ++n;
  return SysAllocStringLen(s, n);
}

void SysFreeString(BSTR s) {
  // The block starts at the length word, so the pointer steps back by one before it is freed. Only
  // pointers from the two allocators above may come here.
  if (s) std::free(reinterpret_cast<std::uint32_t *>(s) - 1);
}

UINT SysStringByteLen(BSTR s) { return s ? reinterpret_cast<std::uint32_t *>(s)[-1] : 0; }
// Null counts as 0 bytes, so a null and an empty string measure alike.
UINT SysStringLen(BSTR s) { return SysStringByteLen(s) / sizeof(OLECHAR); }

// ---- SAFEARRAY ----

namespace {

// Also serves as the list of element types an array may have: on 0, SafeArrayCreate refuses the
// type.
UINT elementSize(VARTYPE vt) {
  switch (vt) {
    case VT_UI1: return 1;
    case VT_I2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_DISPATCH:
    case VT_UNKNOWN: return sizeof(IUnknown *);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

std::size_t elementCount(const SAFEARRAY *a) {
  std::size_t n = 1;
  for (UINT i = 0; i < a->cDims; ++i) n *= a->rgsabound[i].cElements;
  // One empty dimension makes the product 0; a record without dimensions also counts 0 instead of
  // the starting 1.
  return a->cDims ? n : 0;
}

// dim counts from 1 at the left while the record stores the rightmost dimension first: of three,
// dim 1 is rgsabound[2] and dim 3 is rgsabound[0].
const SAFEARRAYBOUND &boundOf(const SAFEARRAY *a, UINT dim) { return a->rgsabound[a->cDims - dim]; }

// The element's offset, the leftmost index varying fastest; false out of bounds.
bool elementOffset(const SAFEARRAY *a, const LONG *indices, std::size_t *offset) {
  // With extents 3 and 4 and lower bounds of 1, the indices (2, 3) give 1 * 1 + 2 * 3 = 7, so the
  // element is the eighth in storage.
  std::size_t at = 0, stride = 1;
  for (UINT d = 1; d <= a->cDims; ++d) {
    const SAFEARRAYBOUND &b = boundOf(a, d);
    // Widened to 64 bits, since a large index minus a negative lower bound can overflow 32.
    const std::int64_t i = std::int64_t(indices[d - 1]) - b.lLbound;
    if (i < 0 || i >= std::int64_t(b.cElements)) return false;
    at += std::size_t(i) * stride;
    stride *= b.cElements;
  }
  *offset = at * a->cbElements;
  return true;
}

// A string or object slot keeps its stale pointer afterwards, so the caller must overwrite the
// slot or free the storage.
void releaseElement(VARTYPE vt, void *e) {
  switch (vt) {
    case VT_BSTR: SysFreeString(*static_cast<BSTR *>(e)); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (auto *u = *static_cast<IUnknown **>(e)) u->Release();
      break;
    case VT_VARIANT: VariantClear(static_cast<VARIANT *>(e)); break;
    default: break;
  }
}

void clearElements(SAFEARRAY *a) {
  if (!a->pvData) return;
  const std::size_t n = elementCount(a);
  for (std::size_t i = 0; i < n; ++i) releaseElement(a->vt, static_cast<char *>(a->pvData) + i * a->cbElements);
}

// Copies one element of type vt from src to dst (dst holds nothing).
HRESULT copyElement(VARTYPE vt, void *dst, const void *src, UINT size) {
  switch (vt) {
    case VT_BSTR: {
      BSTR s = *static_cast<const BSTR *>(src);
      // Copied by the stored length, which keeps embedded zeros; null stays null.
      BSTR c = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
      if (s && !c) return E_OUTOFMEMORY;
      *static_cast<BSTR *>(dst) = c;
      return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown *u = *static_cast<IUnknown *const *>(src);
      if (u) u->AddRef();
      *static_cast<IUnknown **>(dst) = u;
      return S_OK;
    }
    case VT_VARIANT:
      // dst is raw memory here and VariantCopy clears its destination first, so without this it
      // would release whatever the bytes happen to spell.
      VariantInit(static_cast<VARIANT *>(dst));
      return VariantCopy(static_cast<VARIANT *>(dst), static_cast<const VARIANT *>(src));
    default: std::memcpy(dst, src, size); return S_OK;
  }
}

}  // namespace

SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND *bounds) {
  const UINT size = elementSize(vt);
  if (!size || dims == 0 || !bounds || dims > 0xFFFF) return nullptr;
  // The record itself has room for one bound, so dims - 1 more are added.
  void *mem = std::calloc(1, sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND));
  if (!mem) return nullptr;
  auto *a = new (mem) SAFEARRAY;
  a->cDims = static_cast<std::uint16_t>(dims);
  a->cbElements = size;
  a->vt = vt;
  // bounds are given leftmost first; the record keeps them rightmost first.
  for (UINT d = 0; d < dims; ++d) a->rgsabound[dims - 1 - d] = bounds[d];
  const std::size_t n = elementCount(a);
  if (n) {
    // Zeroed elements are valid empty values: null strings, null objects, VT_EMPTY variants.
    // Elements never set can thus be read, replaced and released like the rest.
    a->pvData = std::calloc(n, size);
    if (!a->pvData) {
      std::free(mem);
      return nullptr;
    }
  }
  return a;
}

SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  const SAFEARRAYBOUND b{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY *a) {
  if (!a) return S_OK;
  // A caller of SafeArrayAccessData may still hold the data pointer, so a locked array is left
  // whole.
  if (a->cLocks) return DISP_E_ARRAYISLOCKED;
  clearElements(a);
  std::free(a->pvData);
  std::free(a);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY *a) { return a ? a->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY *a) { return a ? a->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY *a, VARTYPE *vt) {
  if (!a || !vt) return E_INVALIDARG;
  *vt = a->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *a, UINT dim, LONG *bound) {
  if (!a || !bound) return E_INVALIDARG;
  if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
  *bound = boundOf(a, dim).lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *a, UINT dim, LONG *bound) {
  if (!a || !bound) return E_INVALIDARG;
  if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
  // An empty dimension reports one less than its lower bound: no elements from 0 give -1.
  const SAFEARRAYBOUND &b = boundOf(a, dim);
  *bound = static_cast<LONG>(std::int64_t(b.lLbound) + std::int64_t(b.cElements) - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY *a, const LONG *indices, void *value) {
  if (!a || !indices || !value) return E_INVALIDARG;
  std::size_t at = 0;
  // An empty dimension admits no index, so this also returns before a null pvData is used.
  if (!elementOffset(a, indices, &at)) return DISP_E_BADINDEX;
  return copyElement(a->vt, value, static_cast<char *>(a->pvData) + at, a->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY *a, const LONG *indices, const void *value) {
  if (!a || !indices || !value) return E_INVALIDARG;
  std::size_t at = 0;
  if (!elementOffset(a, indices, &at)) return DISP_E_BADINDEX;
  void *e = static_cast<char *>(a->pvData) + at;
  // Copy first, so that putting an element's own value back stays sound.
  alignas(VARIANT) char fresh[sizeof(VARIANT)];
  if (HRESULT hr = copyElement(a->vt, fresh, value, a->cbElements); FAILED(hr)) return hr;
  // The old value goes only once the new one is in hand; a failed copy leaves the element as it
  // was.
  releaseElement(a->vt, e);
  // Ownership moves with the bytes, so fresh must not be released as well.
  std::memcpy(e, fresh, a->cbElements);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY *a) {
  if (!a) return E_INVALIDARG;
  ++a->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY *a) {
  if (!a) return E_INVALIDARG;
  // An unlock without a lock is refused, as the unsigned count would wrap.
  if (!a->cLocks) return E_UNEXPECTED;
  --a->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY *a, void **data) {
  if (!a || !data) return E_INVALIDARG;
  // Counts as a lock: each successful call needs its SafeArrayUnaccessData before the array can be
  // destroyed.
  ++a->cLocks;
  *data = a->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY *a) { return SafeArrayUnlock(a); }

HRESULT SafeArrayCopy(SAFEARRAY *a, SAFEARRAY **out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!a) return S_OK;
  SAFEARRAYBOUND bounds[64];
  if (a->cDims > 64) return E_INVALIDARG;
  // Puts the bounds back in leftmost-first order, the order SafeArrayCreate takes.
  for (UINT d = 1; d <= a->cDims; ++d) bounds[d - 1] = boundOf(a, d);
  SAFEARRAY *c = SafeArrayCreate(a->vt, a->cDims, bounds);
  if (!c) return E_OUTOFMEMORY;
  const std::size_t n = elementCount(a);
  // Both arrays have the same layout, so elements are copied in storage order without working out
  // indices.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = i * a->cbElements;
    if (HRESULT hr = copyElement(a->vt, static_cast<char *>(c->pvData) + at, static_cast<char *>(a->pvData) + at,
                                 a->cbElements);
        FAILED(hr)) {
      // Elements not reached yet are still zero, so destroying the partial copy releases just what
      // was copied.
      SafeArrayDestroy(c);
      return hr;
    }
  }
  *out = c;
  return S_OK;
}

// ---- VARIANT ----

void VariantInit(VARIANT *v) {
  if (!v) return;
  std::memset(v, 0, sizeof(VARIANT));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT *v) {
  if (!v) return E_INVALIDARG;
  if (!(v->vt & VT_BYREF)) {
    if (v->vt & VT_ARRAY) {
      // A locked array fails here, and the variant stays as it was, still owning the array.
      if (HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr)) return hr;
    } else {
      switch (v->vt) {
        case VT_BSTR: SysFreeString(v->bstrVal); break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
          if (v->punkVal) v->punkVal->Release();
          break;
        default: break;
      }
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src) {
  if (!dest || !src) return E_INVALIDARG;
  // Clearing dest first would destroy the source when both are the same variant.
  if (dest == src) return S_OK;
  // From here on the old value is gone: if a later step fails, dest stays VT_EMPTY.
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
  // The plain copy is enough for numbers and by-reference values; the branches below duplicate or
  // count what is owned. It reaches dest only after they succeed.
  VARIANT c = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt & VT_ARRAY) {
      if (HRESULT hr = SafeArrayCopy(src->parray, &c.parray); FAILED(hr)) return hr;
    } else if (src->vt == VT_BSTR) {
      c.bstrVal = src->bstrVal ? SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal)) : nullptr;
      if (src->bstrVal && !c.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  *dest = c;
  return S_OK;
}

// ---- Text ----

namespace {

bool decode(UINT codePage, const char *mb, int length, QString *out) {
  const std::string_view text(mb, static_cast<std::size_t>(length));
  if (codePage == CP_UTF8) {
    *out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return true;
  }
  // Of the two system code pages the current one is accepted: in Japanese 932 converts and 1252
  // returns false.
  if (codePage == CP_ACP || codePage == systemCodePage()) {
    *out = toQString(text);
    return true;
  }
  return false;
}

bool encode(UINT codePage, const QString &text, std::string *out) {
  if (codePage == CP_UTF8) {
    *out = text.toStdString();
    return true;
  }
  if (codePage == CP_ACP || codePage == systemCodePage()) {
    *out = fromQString(text);
    return true;
  }
  return false;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char *mb, int mbLength, OLECHAR *wide, int wideLength) {
  if (!mb || wideLength < 0) return 0;
  // The NUL is counted only for a negative input length: "abc" needs 4 units with -1 and 3 units
  // with 3.
  const bool withNul = mbLength < 0;
  const int length = withNul ? static_cast<int>(std::strlen(mb)) : mbLength;
  QString text;
  if (!decode(codePage, mb, length, &text)) return 0;
  const int need = static_cast<int>(text.size()) + (withNul ? 1 : 0);
  if (wideLength == 0) return need;
  // A short buffer gets nothing at all, not a truncated text.
  if (!wide || wideLength < need) return 0;
  std::memcpy(wide, text.utf16(), text.size() * sizeof(OLECHAR));
  if (withNul) wide[text.size()] = 0;
  return need;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCOLESTR wide, int wideLength, char *mb, int mbLength, const char *,
                        BOOL *usedDefault) {
  if (!wide || mbLength < 0) return 0;
  const bool withNul = wideLength < 0;
  int length = wideLength;
  if (withNul)
    for (length = 0; wide[length]; ++length) {
    }
  std::string text;
  if (!encode(codePage, QString::fromUtf16(wide, length), &text)) return 0;
  if (usedDefault) *usedDefault = 0;
  const int need = static_cast<int>(text.size()) + (withNul ? 1 : 0);
  if (mbLength == 0) return need;
  if (!mb || mbLength < need) return 0;
  std::memcpy(mb, text.data(), text.size());
  if (withNul) mb[text.size()] = 0;
  return need;
}

std::u16string toWide(std::string_view mb) {
  // Both code pages keep ASCII as it is: names and numbers, most of what
  // crosses here, need no converter.
  bool ascii = true;
  for (char c : mb)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  // The constructor widens byte by byte, which is right only because no byte is 0x80 or above.
  if (ascii) return std::u16string(mb.begin(), mb.end());
  const QString q = toQString(mb);
  return std::u16string(reinterpret_cast<const char16_t *>(q.utf16()), static_cast<std::size_t>(q.size()));
}

std::string fromWide(std::u16string_view wide) {
  return fromQString(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
}

BSTR bstrFromMultiByte(std::string_view mb) {
  const std::u16string w = toWide(mb);
  // Empty input gives an allocated string of length 0, not null. The caller frees the result with
  // SysFreeString.
  return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

LCID GetSystemDefaultLCID() { return isJapanese() ? 0x0411 : 0x0409; }

// ---- GUID text ----

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller must make sure that at + digits lies inside s. out is written only when all the
// digits are valid.
bool readHex(std::string_view s, std::size_t at, int digits, std::uint32_t *out) {
  std::uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = hexValue(s[at + i]);
    if (h < 0) return false;
    v = v * 16 + static_cast<std::uint32_t>(h);
  }
  *out = v;
  return true;
}

}  // namespace

bool guidFromText(std::string_view s, GUID *guid) {
  // The 38 characters with braces shrink to the 36 between them, so the offsets below fit both
  // forms.
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  // Filled apart, so that a bad digit late in the text leaves the caller's GUID unchanged.
  GUID g;
  std::uint32_t v = 0;
  if (!readHex(s, 0, 8, &g.Data1)) return false;
  if (!readHex(s, 9, 4, &v)) return false;
  g.Data2 = static_cast<std::uint16_t>(v);
  if (!readHex(s, 14, 4, &v)) return false;
  g.Data3 = static_cast<std::uint16_t>(v);
  // Where the last eight bytes start, two digits each; the step from 21 to 24 passes over the dash
  // at 23.
  static constexpr std::size_t at[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!readHex(s, at[i], 2, &v)) return false;
    g.Data4[i] = static_cast<std::uint8_t>(v);
  }
  *guid = g;
  return true;
}

std::string guidText(const GUID &g) {
  // The text has 38 characters and a NUL, 39 in all.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID *clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text) {
    *clsid = CLSID_NULL;
    return S_OK;
  }
  std::string ascii;
  for (; *text; ++text) {
    // Tested before the cast to char, which could fold a wider character onto a valid digit.
    if (*text > 0x7F) return CO_E_CLASSSTRING;
    ascii += static_cast<char>(*text);
  }
  return guidFromText(ascii, clsid) ? S_OK : CO_E_CLASSSTRING;
}

int StringFromGUID2(REFGUID guid, LPOLESTR out, int outLength) {
  const std::string t = guidText(guid);
  const int need = static_cast<int>(t.size()) + 1;
  if (!out || outLength < need) return 0;
  for (std::size_t i = 0; i < t.size(); ++i) out[i] = static_cast<OLECHAR>(t[i]);
  out[t.size()] = 0;
  return need;
}

}  // namespace pf
