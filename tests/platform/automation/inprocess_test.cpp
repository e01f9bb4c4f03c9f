// Automation values, class registrations, in-process objects, running
// objects and file monikers.
#include "tests/platform/automation/automation_support.h"

#include "platform/base/text.h"
#include "platform/file/pathmap.h"

#include <QElapsedTimer>

#include <cstring>

using namespace zotest;

namespace {

TEST(AutomationValues, StringsKeepTheirLengthAndCopiesAreDeep) {
  // The zero in the middle counts as text: three characters, six bytes. The terminator at s[3]
  // lies outside the counted length.
  const char16_t withNul[] = {u'a', 0, u'b'};
  BSTR s = SysAllocStringLen(withNul, 3);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 6u);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[3], 0);
  EXPECT_EQ(SysStringLen(nullptr), 0u);

  Var a, b;
  // The variant takes over the string, so s is not freed separately; VariantClear does that.
  a.vt = VT_BSTR;
  a.bstrVal = s;
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_NE(b.bstrVal, a.bstrVal);
  EXPECT_EQ(b.text(), a.text());
  ASSERT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(a.vt, VT_EMPTY);
  // The text is compared with an explicit length, because a plain C string would end after the
  // first letter. It is read after a was cleared, which would fail if the two shared one string.
  EXPECT_EQ(b.text(), std::u16string(withNul, 3));
}

TEST(AutomationValues, ArraysKeepBoundsPerDimensionAndOwnTheirElements) {
  // Each pair is the number of elements followed by the lower bound, so {3, -1} covers -1, 0 and
  // 1.
  const SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, -1}};  // (1 to 2, -1 to 1)
  SAFEARRAY *a = SafeArrayCreate(VT_VARIANT, 2, bounds);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SafeArrayGetDim(a), 2u);
  LONG lo = 0, hi = 0;
  EXPECT_EQ(SafeArrayGetLBound(a, 1, &lo), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(a, 1, &hi), S_OK);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 2);
  EXPECT_EQ(SafeArrayGetLBound(a, 2, &lo), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(a, 2, &hi), S_OK);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 1);
  // Dimensions are numbered from 1, so for two dimensions both 0 and 3 are out of range.
  EXPECT_EQ(SafeArrayGetLBound(a, 3, &lo), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(a, 0, &lo), DISP_E_BADINDEX);

  // Fills all six cells, with the text depending on the first index only. The array keeps its own
  // copy of each value, so v is cleared in every pass.
  for (LONG i = 1; i <= 2; ++i)
    for (LONG j = -1; j <= 1; ++j) {
      const LONG at[2] = {i, j};
      VARIANT v = vText(i == 1 ? u"one" : u"two");
      ASSERT_EQ(SafeArrayPutElement(a, at, &v), S_OK);
      VariantClear(&v);
    }
  // {2, 1} is the upper corner of both dimensions. {3, 0} goes one past the first dimension while
  // the second index is valid, so one bad index is enough for a refusal.
  const LONG at[2] = {2, 1}, outside[2] = {3, 0};
  Var got;
  ASSERT_EQ(SafeArrayGetElement(a, at, &got), S_OK);
  EXPECT_EQ(got.text(), u"two");
  EXPECT_EQ(SafeArrayGetElement(a, outside, &got), DISP_E_BADINDEX);

  SAFEARRAY *copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(a, &copy), S_OK);
  // A locked array refuses to be destroyed and stays intact; once the lock is given back, the same
  // call succeeds.
  ASSERT_EQ(SafeArrayLock(a), S_OK);
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(a), S_OK);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  Var fromCopy;
  // Read after the original is gone, so the copy must have its own strings and not share those of
  // the source.
  ASSERT_EQ(SafeArrayGetElement(copy, at, &fromCopy), S_OK);
  EXPECT_EQ(fromCopy.text(), u"two");

  Var holder;
  holder.vt = VT_ARRAY | VT_VARIANT;
  holder.parray = copy;  // freed with the variant
}

TEST(AutomationValues, SystemTextAndUtf16InBothCodePages) {
  // In the Japanese row two bytes make one character, so eight bytes become five characters. In
  // the English row each byte becomes one. Both directions are checked against the same row.
  struct Case {
    const char *language;
    const char *mb;
    std::u16string wide;
  } cases[] = {
      {"jpn", "\x93\xfa\x96\x7b\x8c\xea A", u"\u65e5\u672c\u8a9e A"},
      {"enu", "caf\xe9 \x80", u"caf\u00e9 \u20ac"},
  };
  for (const Case &c : cases) {
    // The language is changed through the environment, and resetLanguage follows so that the
    // conversions below go by the new value.
    setenv("ZO_LANGUAGE", c.language, 1);
    resetLanguage();
    // With no buffer the call only reports the size needed. A length of -1 includes the
    // terminator, so the five characters of the Japanese row need 6.
    const int need = MultiByteToWideChar(CP_ACP, 0, c.mb, -1, nullptr, 0);
    EXPECT_EQ(need, static_cast<int>(c.wide.size()) + 1) << c.language;
    std::vector<OLECHAR> buf(static_cast<std::size_t>(need));
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, c.mb, -1, buf.data(), need), need);
    EXPECT_EQ(std::u16string(buf.data()), c.wide) << c.language;
    // One element short gives 0 and not a cut-off text. The conversion back reads buf after this
    // call, so the text and its terminator must still be there.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.mb, -1, buf.data(), need - 1), 0) << "a buffer too small";
    char back[64];
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, buf.data(), -1, back, sizeof back), 0);
    EXPECT_STREQ(back, c.mb);
    EXPECT_EQ(GetSystemDefaultLCID(), std::strcmp(c.language, "jpn") == 0 ? 0x0411u : 0x0409u);
  }
  // Leaves the process in a fixed language for the tests that follow, whichever row comes last in
  // the table.
  setenv("ZO_LANGUAGE", "enu", 1);
  resetLanguage();
}

TEST(AutomationValues, ResultCodesHaveTheirPublishedNames) {
  struct Case {
    HRESULT hr;
    const char *name;
  } cases[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
      {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
      {RPC_E_SERVER_DIED, "RPC_E_SERVER_DIED"},
      {RPC_E_CALL_CANCELED, "RPC_E_CALL_CANCELED"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {hresult(0x80040064), "DATA_E_FORMATETC"},
      {hresult(0x00030200), "STG_S_CONVERTED"},
      {hresult(0x800288BD), "TYPE_E_BADMODULEKIND"},
      {hresult(0x80029C4A), "TYPE_E_CANTLOADLIBRARY"},
  };
  for (const Case &c : cases) EXPECT_STREQ(hresultName(c.hr), c.name);
  // A code without a known name gives null, not a made-up text, so callers must check before
  // printing. That also holds for CO_E_SERVER_EXEC_FAILURE, although it has a constant.
  EXPECT_EQ(hresultName(hresult(0x80001234)), nullptr);
  EXPECT_EQ(hresultName(CO_E_SERVER_EXEC_FAILURE), nullptr);
}

TEST(AutomationValues, ClassIdentifiersAsText) {
  CLSID c;
  ASSERT_EQ(CLSIDFromString(u"{7A1C0001-5E2B-4C3D-9F10-203040506001}", &c), S_OK);
  EXPECT_EQ(c.Data1, 0x7A1C0001u);
  // The last two digits of the text are the last byte of Data4.
  EXPECT_EQ(c.Data4[7], 0x01);
  OLECHAR text[39];
  // The text has 38 characters with its braces, and the terminator makes 39. The result counts the
  // terminator too; a buffer of 38 is refused with 0.
  ASSERT_EQ(StringFromGUID2(c, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{7A1C0001-5E2B-4C3D-9F10-203040506001}");
  EXPECT_EQ(StringFromGUID2(c, text, 38), 0);
  // The last group is one digit short, and an incomplete identifier is rejected rather than
  // padded.
  EXPECT_EQ(CLSIDFromString(u"{7A1C0001-5E2B-4C3D-9F10-20304050600}", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(guidText(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
}

// Restores the default registrations before each test, so a test may replace them freely. TearDown
// runs after the locals of the test are destroyed but before ole is, so the count includes what
// the variants have already given back, and OLE is still initialised.
class InProcess : public ::testing::Test {
 protected:
  void SetUp() override { TestHome::get().setUserClasses(); }
  void TearDown() override { EXPECT_EQ(TestHome::get().liveObjects(), 0) << "objects left alive"; }
  OleScope ole;
};

TEST_F(InProcess, ProgIdsResolveAsRegistered) {
  CLSID c;
  EXPECT_EQ(CLSIDFromProgID(u"ZoTest.NoSuchClass", &c), CO_E_CLASSSTRING);
  // ProgIDs are matched without regard to case.
  ASSERT_EQ(CLSIDFromProgID(u"zotest.THING", &c), S_OK);
  EXPECT_EQ(c.Data1, 0x7A1C0001u);
  // The all-zero identifier is a valid result here. Success must be judged by the returned code
  // and not by comparing with CLSID_NULL.
  ASSERT_EQ(CLSIDFromProgID(u"ZoTest.Zero", &c), S_OK);
  EXPECT_EQ(c, CLSID_NULL);
  // A library named with a directory, or a section naming two providers, is no class.
  EXPECT_EQ(CLSIDFromProgID(u"ZoTest.Escape", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(u"ZoTest.Both", &c), CO_E_CLASSSTRING);
  IUnknown *u = nullptr;
  // Resolving a ProgID needs only the registration. That the library is absent shows on creation,
  // with a different code from the one for an unregistered class.
  ASSERT_EQ(CLSIDFromProgID(u"ZoTest.Absent", &c), S_OK);
  EXPECT_EQ(CoCreateInstance(c, nullptr, 5, IID_IUnknown, reinterpret_cast<void **>(&u)), CO_E_DLLNOTFOUND);
  const CLSID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, 5, IID_IUnknown, reinterpret_cast<void **>(&u)), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(u, nullptr);
}

TEST_F(InProcess, TheUserRegistrationStandsInFrontOfTheInstallations) {
  CLSID shipped, mine;
  ASSERT_EQ(CLSIDFromProgID(u"Desktop.Notifications", &shipped), S_OK);
  EXPECT_EQ(guidText(shipped), "{B00FB39B-C035-417D-AC26-21DDEFFB4290}");
  // The section name differs in case from the installed one and still replaces it. The new
  // registrations count at once, within the same process.
  TestHome::get().setUserClasses(
      "[desktop.notifications]\nCLSID={7A1C0001-5E2B-4C3D-9F10-203040506001}\nLibrary=ZoTestProvider\n");
  ASSERT_EQ(CLSIDFromProgID(u"Desktop.Notifications", &mine), S_OK);
  EXPECT_EQ(mine.Data1, 0x7A1C0001u);
  IDispatch *d = nullptr;
  // The object now comes from the test library, so creating it needs no session bus.
  ASSERT_EQ(create(u"Desktop.Notifications", &d), S_OK);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(InProcess, CreationNeedsOleInitialised) {
  // Takes back the initialisation done by the fixture's ole member. The S_OK further down shows
  // that the count had reached zero. The S_FALSE is a nested initialisation, still counted and so
  // paired with its own uninitialise, which leaves the one that ole began with.
  OleUninitialize();
  IDispatch *d = nullptr;
  EXPECT_EQ(create(u"ZoTest.Thing", &d), CO_E_NOTINITIALIZED);
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
}

TEST_F(InProcess, FactoriesAndInterfacesAnswerAsCom) {
  CLSID c;
  // Starts as a non-null pointer that is never followed, so the check for null proves that the
  // call wrote it. A factory may succeed without giving an object, so S_OK alone does not make the
  // pointer usable.
  IUnknown *u = reinterpret_cast<IUnknown *>(&c);
  ASSERT_EQ(CLSIDFromProgID(u"ZoTest.NullFactory", &c), S_OK);
  EXPECT_EQ(CoCreateInstance(c, nullptr, 5, IID_IUnknown, reinterpret_cast<void **>(&u)), S_OK);
  EXPECT_EQ(u, nullptr);

  ASSERT_EQ(CLSIDFromProgID(u"ZoTest.NoDispatch", &c), S_OK);
  ASSERT_EQ(CoCreateInstance(c, nullptr, 5, IID_IUnknown, reinterpret_cast<void **>(&u)), S_OK);
  ASSERT_NE(u, nullptr);
  // Filled beforehand for the same reason: a refused QueryInterface must set the result to null.
  // It must not add a reference either, which the Release to 0 confirms.
  void *d = &c;
  EXPECT_EQ(u->QueryInterface(IID_IDispatch, &d), E_NOINTERFACE);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(TestHome::get().liveObjects(), 1);
  EXPECT_EQ(u->Release(), 0u);
}

TEST_F(InProcess, PropertiesOfEveryKindAreWrittenAndRead) {
  IDispatch *d = nullptr;
  ASSERT_EQ(create(u"ZoTest.Thing", &d), S_OK);
  EXPECT_EQ(TestHome::get().liveObjects(), 1) << "the class object is released after creation";
  // The values sit near the limits of their types: -32768 is the lowest I2, 2147483646 is one
  // below the highest I4, and 1e300 does not fit into a single, so a detour through a narrower
  // type would show.
  struct Case {
    const char16_t *name;
    VARIANT value;
    VARTYPE vt;
  } cases[] = {
      {u"Short", vI2(-32768), VT_I2}, {u"Long", vI4(2147483646), VT_I4}, {u"Single", vR4(3.1415927f), VT_R4},
      {u"Double", vR8(1e300), VT_R8}, {u"Text", vText(u"say \"hi\""), VT_BSTR}, {u"Flag", vBool(true), VT_BOOL},
  };
  for (Case &c : cases) {
    // The expected value is copied before the put, so the comparison does not depend on what
    // happens to the argument.
    Var copy;
    VariantCopy(&copy, &c.value);
    ASSERT_EQ(put(d, c.name, c.value), S_OK) << utf8(c.name);
    Var got;
    ASSERT_EQ(get(d, c.name, &got), S_OK) << utf8(c.name);
    EXPECT_EQ(got.vt, c.vt) << utf8(c.name);
    // Numbers are compared as raw bytes from the start of the union: eight for R8, four for I4 and
    // R4, two for I2 and BOOL. No conversion can then hide a difference.
    if (c.vt == VT_BSTR)
      EXPECT_EQ(got.text(), copy.text());
    else
      EXPECT_EQ(std::memcmp(&got.iVal, &copy.iVal, c.vt == VT_R8 ? 8 : c.vt == VT_I4 || c.vt == VT_R4 ? 4 : 2), 0)
          << utf8(c.name);
  }
  // A read-only property refuses a put; an unknown name has no DISPID.
  EXPECT_EQ(put(d, u"ReadOnly", vText(u"x")), DISP_E_MEMBERNOTFOUND);
  // A failed lookup must overwrite the 5 with DISPID_UNKNOWN, so that no stale id is used.
  DISPID id = 5;
  EXPECT_EQ(idOf(d, u"NoSuchMember", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  // The default member has DISPID 0 and reads the same as Long.
  ASSERT_EQ(idOf(d, u"value", &id), S_OK);
  EXPECT_EQ(id, DISPID_VALUE);
  Var dflt;
  // The flags allow a method call or a property read, and the result is the value the Long row
  // wrote above.
  ASSERT_EQ(call(d, nullptr, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &dflt), S_OK);
  EXPECT_EQ(dflt.vt, VT_I4);
  EXPECT_EQ(dflt.lVal, 2147483646);

  // Objects: a nested one read, and one put in its place, each counted.
  Var child;
  ASSERT_EQ(get(d, u"Child", &child), S_OK);
  ASSERT_EQ(child.vt, VT_DISPATCH);
  EXPECT_EQ(TestHome::get().liveObjects(), 2);
  ASSERT_EQ(put(child.pdispVal, u"Text", vText(u"inner")), S_OK);
  Var other;
  ASSERT_EQ(get(d, u"NewThing", &other), S_OK);
  EXPECT_EQ(TestHome::get().liveObjects(), 3);
  ASSERT_EQ(put(d, u"Child", vObject(other.pdispVal)), S_OK);
  // Clearing other leaves its object alive, because d now holds it as the child. Clearing child
  // drops the last reference to the old one. That takes the count from 3 to 2: d and its new
  // child, which goes when d is released.
  VariantClear(&other);
  VariantClear(&child);
  EXPECT_EQ(TestHome::get().liveObjects(), 2) << "the replaced child went with its last reference";
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(InProcess, TheReportingMemberSeesArgumentsLastFirstAndNamedIds) {
  IDispatch *d = nullptr;
  ASSERT_EQ(create(u"ZoTest.Thing", &d), S_OK);
  Var r;
  ASSERT_EQ(call(d, u"Report", DISPATCH_METHOD, {vI2(1), vText(u"two"), vR8(3.5), vBool(false)}, &r), S_OK);
  EXPECT_EQ(utf8(r.text()), "dispid=9 flags=1 args=4 [BOOL:0] [R8:3.5] [BSTR:two] [I2:1]");
  Var p;
  // A property put marks its value with the named id -3, DISPID_PROPERTYPUT, as IDispatch
  // requires; the method call above has no named argument.
  ASSERT_EQ(call(d, u"Report", DISPATCH_PROPERTYPUT, {vI4(5)}, &p), S_OK);
  EXPECT_EQ(utf8(p.text()), "dispid=9 flags=4 args=1 [I4:5] named=-3");
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(InProcess, ResultsOfEveryKind) {
  IDispatch *d = nullptr;
  ASSERT_EQ(create(u"ZoTest.Thing", &d), S_OK);
  Var empty, null, quotes, list, matrix, number;
  // The flags 3 are DISPATCH_METHOD | DISPATCH_PROPERTYGET, the pair written out in the default
  // member test.
  ASSERT_EQ(call(d, u"Result", 3, {vI2(1)}, &empty), S_OK);
  EXPECT_EQ(empty.vt, VT_EMPTY);
  ASSERT_EQ(call(d, u"Result", 3, {vI2(2)}, &null), S_OK);
  // VT_NULL is a value of its own and must not turn into VT_EMPTY on the way.
  EXPECT_EQ(null.vt, VT_NULL);
  ASSERT_EQ(call(d, u"Result", 3, {vI2(3)}, &quotes), S_OK);
  EXPECT_EQ(quotes.text(), u"say \"hi\"");
  ASSERT_EQ(call(d, u"Result", 3, {vI2(4)}, &list), S_OK);
  ASSERT_EQ(list.vt, VT_ARRAY | VT_BSTR);
  LONG lo = 0, hi = 0;
  SafeArrayGetLBound(list.parray, 1, &lo);
  SafeArrayGetUBound(list.parray, 1, &hi);
  // The array keeps the bounds its provider chose, 3 to 5, and is not shifted to start at 0.
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 5);
  ASSERT_EQ(call(d, u"Result", 3, {vI2(5)}, &matrix), S_OK);
  ASSERT_EQ(matrix.vt, VT_ARRAY | VT_I4);
  const LONG at[2] = {2, -1};
  // The elements are plain I4, so GetElement writes a LONG here. An array of variants would need a
  // VARIANT as its target.
  LONG cell = 0;
  ASSERT_EQ(SafeArrayGetElement(matrix.parray, at, &cell), S_OK);
  EXPECT_EQ(cell, 19);
  ASSERT_EQ(call(d, u"Result", 3, {vI2(6)}, &number), S_OK);
  EXPECT_EQ(number.vt, VT_I4) << "a number where an object may be expected stays a number";
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(InProcess, AFailingMemberAnswersTheCodeItIsGiven) {
  IDispatch *d = nullptr;
  ASSERT_EQ(create(u"ZoTest.Thing", &d), S_OK);
  // The codes must come back unchanged, including one without a standard meaning and S_FALSE,
  // which is a success code and must not be flattened to S_OK.
  for (HRESULT hr : {E_FAIL, DISP_E_EXCEPTION, DISP_E_TYPEMISMATCH, hresult(0x80041234), S_FALSE}) {
    Var r;
    EXPECT_EQ(call(d, u"Fail", DISPATCH_METHOD, {vI4(hr)}, &r), hr);
  }
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(InProcess, ACollectionIndexedTwice) {
  IDispatch *d = nullptr;
  ASSERT_EQ(create(u"ZoTest.Thing", &d), S_OK);
  Var items, count, inner, thing, value;
  ASSERT_EQ(get(d, u"Items", &items), S_OK);
  ASSERT_EQ(get(items.pdispVal, u"Count", &count), S_OK);
  EXPECT_EQ(count.lVal, 3);
  // items(2)(3): the default member twice, as the bridge calls it.
  ASSERT_EQ(call(items.pdispVal, nullptr, DISPATCH_METHOD, {vI2(2)}, &inner), S_OK);
  ASSERT_EQ(inner.vt, VT_DISPATCH);
  ASSERT_EQ(call(inner.pdispVal, nullptr, DISPATCH_METHOD, {vI2(3)}, &thing), S_OK);
  ASSERT_EQ(thing.vt, VT_DISPATCH);
  ASSERT_EQ(get(thing.pdispVal, u"Long", &value), S_OK);
  // The 23 carries both indexes, 2 and then 3, so a lost or swapped index would show.
  EXPECT_EQ(value.lVal, 23);
  Var bad;
  // Count is 3 and indexes start at 1, so 4 is the first one past the end. The refused call
  // creates nothing: the four live objects are d, items, inner and thing.
  EXPECT_EQ(call(items.pdispVal, u"Item", DISPATCH_METHOD, {vI2(4)}, &bad), DISP_E_BADINDEX);
  EXPECT_EQ(TestHome::get().liveObjects(), 4);
  // The inner objects go first, so none of them can still hold d when its own count is checked.
  VariantClear(&thing);
  VariantClear(&inner);
  VariantClear(&items);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(InProcess, RunningObjectsAreFoundByClass) {
  CLSID c;
  ASSERT_EQ(CLSIDFromProgID(u"ZoTest.Thing", &c), S_OK);
  IUnknown *found = nullptr;
  EXPECT_EQ(GetActiveObject(c, nullptr, &found), MK_E_UNAVAILABLE);
  IDispatch *d = nullptr;
  ASSERT_EQ(create(u"ZoTest.Thing", &d), S_OK);
  DWORD reg = 0;
  // A strong registration takes its own reference, which would keep the object alive after the
  // caller let go.
  ASSERT_EQ(RegisterActiveObject(d, c, ACTIVEOBJECT_STRONG, &reg), S_OK);
  ASSERT_EQ(GetActiveObject(c, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown *>(d));
  // GetActiveObject added a third reference, and this gives it back. Revoking drops the one of the
  // table, so the last Release reaches 0.
  EXPECT_EQ(found->Release(), 2u) << "held by the caller and the table";
  EXPECT_EQ(RevokeActiveObject(reg, nullptr), S_OK);
  // A registration number is used up by its first revoke.
  EXPECT_EQ(RevokeActiveObject(reg, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject(c, nullptr, &found), MK_E_UNAVAILABLE);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(InProcess, FileMonikersOpenTheClassOfTheExtension) {
  const std::string file = TestHome::get().file("report.ZTEST");
  QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
  const std::u16string name = toWide(toSystemPath(file));
  IBindCtx *ctx = nullptr;
  ASSERT_EQ(CreateBindCtx(0, &ctx), S_OK);
  ULONG eaten = 0;
  IMoniker *m = nullptr;
  ASSERT_EQ(MkParseDisplayName(ctx, name.c_str(), &eaten, &m), S_OK);
  // The whole name must be consumed; a smaller number would mean that part of it was not
  // understood.
  EXPECT_EQ(eaten, name.size());
  IDispatch *d = nullptr;
  ASSERT_EQ(BindMoniker(m, 0, IID_IDispatch, reinterpret_cast<void **>(&d)), S_OK);
  Var loaded;
  ASSERT_EQ(get(d, u"LoadedFile", &loaded), S_OK);
  // An in-process object receives the path in the system form given to the moniker, unlike a bus
  // service, which gets the host path.
  EXPECT_EQ(loaded.text(), name + u" mode=0");
  EXPECT_EQ(d->Release(), 0u);
  EXPECT_EQ(m->Release(), 0u);

  // A missing file, an empty name and an extension no class has.
  const std::u16string missing = toWide(toSystemPath(TestHome::get().file("gone.ztest")));
  // The missing file is noticed while parsing, before any class is looked up. m still holds the
  // released pointer from above, so the check for null shows that a failure clears it.
  EXPECT_EQ(MkParseDisplayName(ctx, missing.c_str(), &eaten, &m), MK_E_CANTOPENFILE);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(MkParseDisplayName(ctx, u"", &eaten, &m), MK_E_SYNTAX);
  const std::string other = TestHome::get().file("notes.unregistered");
  QFile(QString::fromStdString(other)).open(QIODevice::WriteOnly);
  const std::u16string otherName = toWide(toSystemPath(other));
  // Parsing looks only at the file, so it succeeds for an unknown extension. The class is chosen
  // on binding, and the error appears there.
  ASSERT_EQ(MkParseDisplayName(ctx, otherName.c_str(), &eaten, &m), S_OK);
  EXPECT_EQ(BindMoniker(m, 0, IID_IDispatch, reinterpret_cast<void **>(&d)), MK_E_INVALIDEXTENSION);
  EXPECT_EQ(m->Release(), 0u);
  EXPECT_EQ(ctx->Release(), 0u);
}

TEST(AutomationInstallation, ShipsItsRegistrationsInTheInstallationDirectory) {
  // The installation directory is compared through canonical paths, so links and different
  // spellings do not matter. Such a path is empty for a directory that does not exist, and two
  // empty ones would match, so the check for classes.ini is needed as well.
  const char *home = std::getenv("ZO_HOME_DIR");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(QDir(QString::fromStdString(automationInstallDir())).canonicalPath(),
            QDir(QString::fromUtf8(home) + "/system/automation").canonicalPath());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(automationInstallDir()) + "/classes.ini"));
}

// Without a session bus the bus classes fail with a code, at once, and
// nothing is started to make a bus.
TEST(AutomationWithoutBus, BusClassesFailWithACode) {
  TestHome::get().setUserClasses();
  // The environment belongs to the whole process, so the old values are kept. qgetenv gives a null
  // array for an unset variable, which can be told apart from one that is set but empty.
  const QByteArray oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Without an address, D-Bus clients may look for a socket named bus in the runtime directory.
  // Pointing it at the test directory keeps a real session bus from being found there.
  setenv("XDG_RUNTIME_DIR", TestHome::get().path().toUtf8().constData(), 1);
  OleScope ole;
  QElapsedTimer t;
  t.start();
  IDispatch *d = nullptr;
  // No bus at all gives a different code from a bus that lacks the service, which is
  // CO_E_APPNOTFOUND.
  EXPECT_EQ(create(u"Desktop.Notifications", &d), CO_E_SERVER_EXEC_FAILURE);
  EXPECT_EQ(d, nullptr);
  CLSID c;
  // The ProgID still resolves, since registrations are read from files and need no bus.
  ASSERT_EQ(CLSIDFromProgID(u"Desktop.Notifications", &c), S_OK);
  IUnknown *u = nullptr;
  EXPECT_EQ(GetActiveObject(c, nullptr, &u), MK_E_UNAVAILABLE);
  EXPECT_LT(t.elapsed(), 2000);
  if (!oldAddress.isNull()) setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress.constData(), 1);
  if (!oldRuntime.isNull()) setenv("XDG_RUNTIME_DIR", oldRuntime.constData(), 1);
}

}  // namespace
