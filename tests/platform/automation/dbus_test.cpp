// Objects served over D-Bus, on a private session bus that the tests start
// with the test service activatable on it, and stop at their end.
#include "tests/platform/automation/automation_support.h"

#include "platform/file/pathmap.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

using namespace zotest;

namespace {

// ZoTest.Bus points at the test service. BusMissing names a service the bus cannot start, so its
// ProgID still resolves and only creation fails. Timeout is in milliseconds: the timeout test
// relies on calls being cut off after one second.
const char *busClasses =
    "[ZoTest.Bus]\nBus=session\nService=org.vekmosaicworks.ZoTest\nPath=/zotest/Thing\n"
    "Interface=org.vekmosaicworks.ZoTest.Thing\nTimeout=1000\nLoad=Load\nExtensions=.zbus\n"
    "[ZoTest.BusMissing]\nBus=session\nService=org.vekmosaicworks.NoSuchService\nPath=/x\nInterface=org.x\n";

// The tests share one bus, and with it whatever the running service remembers, so a value such as
// Long may survive from one test to the next. Write a property before reading it unless the
// service has just been restarted.
class Bus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus_.start(); }
  static void TearDownTestSuite() { bus_.stop(); }

  // Runs after the fixture's members are constructed, so OLE is already initialised when the
  // registrations are written.
  void SetUp() override { TestHome::get().setUserClasses(busClasses); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
  // result is null, so each caller checks it before use. The caller owns the one reference and
  // gives it back with Release.
  IDispatch *thing() {
    IDispatch *d = nullptr;
    EXPECT_EQ(create(u"ZoTest.Bus", &d), S_OK);
    return d;
  }

  OleScope ole;
  static PrivateBus bus_;
};

PrivateBus Bus::bus_;

TEST_F(Bus, CreatingStartsTheServiceAndActiveFindsIt) {
  CLSID c;
  ASSERT_EQ(CLSIDFromProgID(u"ZoTest.BusMissing", &c), S_OK);
  IUnknown *u = nullptr;
  // Asking for a running object reports MK_E_UNAVAILABLE, while creating one reports that the
  // service cannot be found. The two failures must stay distinguishable.
  EXPECT_EQ(GetActiveObject(c, nullptr, &u), MK_E_UNAVAILABLE);
  EXPECT_EQ(CoCreateInstance(c, nullptr, 5, IID_IUnknown, reinterpret_cast<void **>(&u)), CO_E_APPNOTFOUND);
  EXPECT_EQ(u, nullptr);

  ASSERT_EQ(CLSIDFromProgID(u"ZoTest.Bus", &c), S_OK);
  // Creation comes first because it starts the service; GetActiveObject below then has a running
  // service to find.
  IDispatch *d = thing();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(GetActiveObject(c, nullptr, &u), S_OK);
  IDispatch *active = nullptr;
  ASSERT_EQ(u->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&active)), S_OK);
  // QueryInterface added a reference to the same client object, so dropping u leaves exactly the
  // one held by active.
  EXPECT_EQ(u->Release(), 1u);
  // Both stand for the one object of the service.
  ASSERT_EQ(put(d, u"Long", vI4(77)), S_OK);
  Var v;
  // Written as "Long" through one object and read as "long" through the other: member names are
  // matched without regard to case.
  ASSERT_EQ(get(active, u"long", &v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 77);
  // Each client object reaches zero by itself, so d and active are counted separately although
  // they reach the same service object.
  EXPECT_EQ(active->Release(), 0u);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Bus, PropertiesConvertByTheirSignature) {
  IDispatch *d = thing();
  ASSERT_NE(d, nullptr);
  // vt is the type expected on reading, which follows the property and not the value written: an
  // I2 12 put into Long comes back as I4 12. Numeric rows fill number and text rows fill text. A
  // true Flag reads as -1, the VARIANT form of true.
  struct Case {
    const char16_t *name;
    VARIANT value;
    VARTYPE vt;
    double number;
    std::u16string text;
  } cases[] = {
      {u"Short", vI4(-300), VT_I2, -300, u""},       {u"Long", vI2(12), VT_I4, 12, u""},
      {u"Long", vR8(2.5), VT_I4, 2, u""},            {u"Double", vR4(0.5f), VT_R8, 0.5, u""},
      {u"Double", vText(u"1.25"), VT_R8, 1.25, u""}, {u"Text", vI4(42), VT_BSTR, 0, u"42"},
      {u"Text", vText(u"say \"hi\""), VT_BSTR, 0, u"say \"hi\""}, {u"Flag", vBool(true), VT_BOOL, -1, u""},
  };
  for (Case &c : cases) {
    ASSERT_EQ(put(d, c.name, c.value), S_OK) << utf8(c.name);
    Var got;
    ASSERT_EQ(get(d, c.name, &got), S_OK) << utf8(c.name);
    ASSERT_EQ(got.vt, c.vt) << utf8(c.name);
    // The value sits in a different union member for each type, so the member compared has to
    // follow vt.
    if (c.vt == VT_BSTR) EXPECT_EQ(got.text(), c.text);
    else if (c.vt == VT_I2) EXPECT_EQ(got.iVal, c.number);
    else if (c.vt == VT_I4) EXPECT_EQ(got.lVal, c.number);
    else if (c.vt == VT_BOOL) EXPECT_EQ(got.boolVal, c.number);
    else EXPECT_EQ(got.dblVal, c.number);
  }
  // 40000 is above 32767, the largest 16-bit value, and must be refused rather than wrapped to
  // -25536.
  EXPECT_EQ(put(d, u"Short", vI4(40000)), DISP_E_OVERFLOW);
  EXPECT_EQ(put(d, u"Long", vText(u"twelve")), DISP_E_TYPEMISMATCH);
  // ReadOnly has a name that resolves, so the put is what fails. NoSuchMember below already fails
  // at the name lookup, with another code.
  EXPECT_EQ(put(d, u"ReadOnly", vText(u"x")), DISP_E_MEMBERNOTFOUND);
  Var ro;
  ASSERT_EQ(get(d, u"ReadOnly", &ro), S_OK);
  EXPECT_EQ(ro.text(), u"fixed");
  DISPID id = 0;
  EXPECT_EQ(idOf(d, u"NoSuchMember", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Bus, MethodsTakeTheirArgumentsInOrderAndAnswerEveryKind) {
  IDispatch *d = thing();
  ASSERT_NE(d, nullptr);
  Var sum, report, quotes, numbers, pair, map, nothing, joined, none;
  ASSERT_EQ(call(d, u"Add", DISPATCH_METHOD, {vI2(2), vI4(40)}, &sum), S_OK);
  EXPECT_EQ(sum.lVal, 42);
  // An argument block holds the last argument first, so the arguments have to be turned round
  // before they go to the service. The text lists them in written order, each with the type it
  // arrived as.
  ASSERT_EQ(call(d, u"Report", DISPATCH_METHOD, {vI2(1), vText(u"two"), vBool(true)}, &report), S_OK);
  EXPECT_EQ(utf8(report.text()), "short=1 QString=two bool=true");
  ASSERT_EQ(call(d, u"Quotes", DISPATCH_METHOD, {}, &quotes), S_OK);
  EXPECT_EQ(quotes.text(), u"say \"hi\"");
  ASSERT_EQ(call(d, u"Numbers", DISPATCH_METHOD, {}, &numbers), S_OK);
  ASSERT_EQ(numbers.vt, VT_ARRAY | VT_VARIANT);
  // The bounds start at 9 so that a call that writes nothing cannot pass for the expected 0 and 2.
  // Lists from the bus count from 0, which makes index 2 the last of three.
  LONG lo = 9, hi = 9, at = 2;
  SafeArrayGetLBound(numbers.parray, 1, &lo);
  SafeArrayGetUBound(numbers.parray, 1, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 2);
  Var last;
  ASSERT_EQ(SafeArrayGetElement(numbers.parray, &at, &last), S_OK);
  EXPECT_EQ(last.lVal, 4);
  // Several results come as one array; a map as (key, value) rows.
  ASSERT_EQ(call(d, u"Pair", DISPATCH_METHOD, {}, &pair), S_OK);
  ASSERT_EQ(pair.vt, VT_ARRAY | VT_VARIANT);
  Var second;
  at = 1;
  ASSERT_EQ(SafeArrayGetElement(pair.parray, &at, &second), S_OK);
  EXPECT_EQ(second.lVal, 7);
  ASSERT_EQ(call(d, u"Map", DISPATCH_METHOD, {}, &map), S_OK);
  ASSERT_EQ(map.vt, VT_ARRAY | VT_VARIANT);
  EXPECT_EQ(SafeArrayGetDim(map.parray), 2u);
  // Row 1, column 1 is the value of the second entry, since column 0 holds the keys.
  const LONG cell[2] = {1, 1};
  Var two;
  ASSERT_EQ(SafeArrayGetElement(map.parray, cell, &two), S_OK);
  EXPECT_EQ(two.text(), u"two");
  ASSERT_EQ(call(d, u"Nothing", DISPATCH_METHOD, {}, &nothing), S_OK);
  EXPECT_EQ(nothing.vt, VT_EMPTY);
  // Lists from an array, one value, or a missing argument (the bridge's I2 0).
  SAFEARRAY *parts = SafeArrayCreateVector(VT_BSTR, 1, 2);
  // The vector has lower bound 1 and two elements, so the valid indexes are 1 and 2. Putting a
  // string stores a copy, which is why s is freed in each pass.
  for (LONG i = 1; i <= 2; ++i) {
    BSTR s = SysAllocString(i == 1 ? u"a" : u"b");
    SafeArrayPutElement(parts, &i, &s);
    SysFreeString(s);
  }
  VARIANT list;
  VariantInit(&list);
  list.vt = VT_ARRAY | VT_BSTR;
  list.parray = parts;
  ASSERT_EQ(call(d, u"Join", DISPATCH_METHOD, {list}, &joined), S_OK);
  EXPECT_EQ(joined.text(), u"2:a|b");
  ASSERT_EQ(call(d, u"Join", DISPATCH_METHOD, {vI2(0)}, &none), S_OK);
  EXPECT_EQ(none.text(), u"0:");

  Var r;
  UINT argErr = 99;
  EXPECT_EQ(call(d, u"Add", DISPATCH_METHOD, {vI2(1)}, &r), DISP_E_BADPARAMCOUNT);
  // Written as ("x", 1), the block holds 1 at index 0 and "x" at index 1. argErr is an index into
  // the block, not into the written order.
  EXPECT_EQ(call(d, u"Add", DISPATCH_METHOD, {vText(u"x"), vI2(1)}, &r, nullptr, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 1u) << "the first written argument is the last in the block";
  // Add exists, but only as a method, so a property put on it finds no member.
  EXPECT_EQ(call(d, u"Add", DISPATCH_PROPERTYPUT, {vI2(1)}, &r), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Bus, ObjectPathsBecomeObjectsAndTheDefaultMemberIndexesThem) {
  IDispatch *d = thing();
  ASSERT_NE(d, nullptr);
  // Starts at a value other than DISPID_VALUE, which is 0, so the check proves that the lookup
  // wrote it.
  DISPID id = 5;
  ASSERT_EQ(idOf(d, u"Item", &id), S_OK);
  EXPECT_EQ(id, DISPID_VALUE);
  Var count, first, second, name;
  ASSERT_EQ(get(d, u"Count", &count), S_OK);
  EXPECT_EQ(count.lVal, 3);
  // A null name calls the default member. Index 2 gives an object and index 5 on that object gives
  // another, whose name "2.5" shows that both indexes were used in turn.
  ASSERT_EQ(call(d, nullptr, DISPATCH_METHOD, {vI2(2)}, &first), S_OK);
  ASSERT_EQ(first.vt, VT_DISPATCH);
  ASSERT_EQ(call(first.pdispVal, nullptr, DISPATCH_METHOD, {vI2(5)}, &second), S_OK);
  ASSERT_EQ(second.vt, VT_DISPATCH);
  ASSERT_EQ(get(second.pdispVal, u"Name", &name), S_OK);
  EXPECT_EQ(name.text(), u"2.5");
  IDispatch *held = second.pdispVal;
  // The extra reference keeps the object alive through VariantClear. The Release after it then
  // returns 0 only if the variant held exactly one reference and gave it back.
  held->AddRef();
  VariantClear(&second);
  EXPECT_EQ(held->Release(), 0u);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Bus, ErrorsOfTheServiceBecomeCodesWithTheirNamesKept) {
  IDispatch *d = thing();
  ASSERT_NE(d, nullptr);
  // Two of the standard D-Bus errors have result codes of their own. The service's own error name
  // has none and becomes DISP_E_EXCEPTION.
  struct Case {
    const char16_t *error;
    HRESULT hr;
  } cases[] = {
      {u"org.example.Error.Busy", DISP_E_EXCEPTION},
      {u"org.freedesktop.DBus.Error.AccessDenied", E_ACCESSDENIED},
      {u"org.freedesktop.DBus.Error.InvalidArgs", DISP_E_TYPEMISMATCH},
  };
  for (const Case &c : cases) {
    Var r;
    EXCEPINFO info;
    EXPECT_EQ(call(d, u"Fail", DISPATCH_METHOD, {vText(c.error)}, &r, &info), c.hr);
    // The D-Bus error name is kept as the source in each case, also where the code is not
    // DISP_E_EXCEPTION, so a caller can tell apart errors that share a code.
    EXPECT_EQ(std::u16string(info.bstrSource), c.error);
    EXPECT_EQ(automationLastError(), utf8(c.error) + ": failed as asked");
    // The strings in an EXCEPINFO belong to the caller, who must free them after each failed call.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
  }
  // A successful call empties the last error, so text from an earlier failure is not taken for a
  // new one.
  Var ok;
  ASSERT_EQ(call(d, u"Nothing", DISPATCH_METHOD, {}, &ok), S_OK);
  EXPECT_EQ(automationLastError(), "");
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Bus, ACallThatTakesTooLongIsCancelledAndTheObjectStaysUsable) {
  IDispatch *d = thing();
  ASSERT_NE(d, nullptr);
  QElapsedTimer t;
  t.start();
  Var r;
  // The sleep of 1600 ms outlasts the 1000 ms timeout. The limit of 1500 ms lies between the two,
  // so waiting for the service to finish would fail the check.
  EXPECT_EQ(call(d, u"Sleep", DISPATCH_METHOD, {vI4(1600)}, &r), RPC_E_CALL_CANCELED);
  EXPECT_LT(t.elapsed(), 1500) << "the registration's timeout is one second";
  Var sum;
  // Even if the service is still busy with the remaining 600 ms or so, that fits into this call's
  // own second. The sum also shows that a late reply to Sleep is not taken for the answer to Add.
  ASSERT_EQ(call(d, u"Add", DISPATCH_METHOD, {vI2(1), vI2(2)}, &sum), S_OK);
  EXPECT_EQ(sum.lVal, 3);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Bus, FilesOpenThroughTheClassOfTheirExtension) {
  const std::string file = TestHome::get().file("picture.zbus");
  // Opening the temporary QFile creates an empty file, and its destructor closes it at the end of
  // the statement. The file has to exist before its name is parsed.
  QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
  const std::u16string name = toWide(toSystemPath(file));
  IBindCtx *ctx = nullptr;
  IMoniker *m = nullptr;
  ULONG eaten = 0;
  ASSERT_EQ(CreateBindCtx(0, &ctx), S_OK);
  ASSERT_EQ(MkParseDisplayName(ctx, name.c_str(), &eaten, &m), S_OK);
  IDispatch *d = nullptr;
  // Binding picks the class by the extension .zbus, creates its object and hands it the file
  // through the registered Load member.
  ASSERT_EQ(BindMoniker(m, 0, IID_IDispatch, reinterpret_cast<void **>(&d)), S_OK);
  Var loaded;
  ASSERT_EQ(get(d, u"LoadedFile", &loaded), S_OK);
  // The moniker was made from the system form of the path, but the service receives the host's own
  // absolute path.
  EXPECT_EQ(utf8(loaded.text()), QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString())
      << "the service gets the file's own path";
  EXPECT_EQ(d->Release(), 0u);
  EXPECT_EQ(m->Release(), 0u);
  EXPECT_EQ(ctx->Release(), 0u);
}

TEST_F(Bus, TheShippedNotificationClassNotifies) {
  IDispatch *d = thing();  // the test service also serves the notifications
  ASSERT_NE(d, nullptr);
  IDispatch *n = nullptr;
  // This class is not among the test registrations, so it comes from the ones installed with the
  // program.
  ASSERT_EQ(create(u"Desktop.Notifications", &n), S_OK);
  Var id;
  // As a BASIC script writes it: n.Notify "Zo", 0, "", "Hello", "Body", , , 5000
  ASSERT_EQ(call(n, u"Notify", DISPATCH_METHOD,
                 {vText(u"Zo"), vI2(0), vText(u""), vText(u"Hello"), vText(u"Body"), vI2(0), vI2(0), vI2(5000)},
                 &id),
            S_OK);
  // D-Bus defines the notification id as an unsigned 32-bit number; scripts get it as VT_I4.
  EXPECT_EQ(id.vt, VT_I4);
  EXPECT_GT(id.lVal, 0);
  Var seen;
  ASSERT_EQ(get(d, u"LastNotification", &seen), S_OK);
  // The empty third argument shows as nothing between two bars. The two omitted ones were passed
  // as I2 0 and show as 0.
  EXPECT_EQ(utf8(seen.text()), "Zo|0||Hello|Body|0|0|5000");
  EXPECT_EQ(d->Release(), 0u);
  EXPECT_EQ(n->Release(), 0u);
}

TEST_F(Bus, AVanishedServiceGivesServerDiedWithoutAHang) {
  IDispatch *d = thing();
  ASSERT_NE(d, nullptr);
  QElapsedTimer t;
  t.start();
  Var r;
  EXPECT_EQ(call(d, u"Die", DISPATCH_METHOD, {}, &r), RPC_E_SERVER_DIED);
  // The old object does not start the service again; it stays dead once its service has gone. Two
  // calls that each waited out the one-second timeout would take 2000 ms, so the limit below shows
  // that the loss is noticed sooner.
  EXPECT_EQ(get(d, u"Long", &r), RPC_E_SERVER_DIED);
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_EQ(d->Release(), 0u);
  // A new object starts the service again.
  IDispatch *again = thing();
  ASSERT_NE(again, nullptr);
  Var v;
  ASSERT_EQ(get(again, u"Long", &v), S_OK);
  // Earlier tests wrote other values to Long, so 0 shows that this is a freshly started service.
  EXPECT_EQ(v.lVal, 0);
  EXPECT_EQ(again->Release(), 0u);
}

}  // namespace
