// Automation calls against their baselines from the same run: a property
// read on an in-process object through IDispatch::Invoke against a plain
// virtual call, and a D-Bus method call through the automation layer
// against the same call made directly with QDBusInterface. The D-Bus calls
// go to a service on a private bus that the benchmark starts and stops.
#include "bench/ratios.h"
#include "platform/automation/classes.h"
#include "platform/automation/variant.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace pf;

namespace {

// ---- In-process ----

class Counter {
 public:
  virtual ~Counter() = default;
  virtual LONG value() const = 0;
};

// The benchmark reaches value() through a Counter pointer, so a read costs one virtual dispatch
// and one load.
class CounterImpl final : public Counter {
 public:
  LONG value() const override { return value_; }
  LONG value_ = 42;
};

// The same value as a dispatch object's property.
class DispatchCounter final : public IDispatch {
 public:
  // Only IID_IUnknown and IID_IDispatch succeed and take a reference; for other ids *ppv becomes
  // null and the count stays as it was.
  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }  // lives on the stack
  // Only names[0] is looked up, and the match is case-sensitive: "Value" gives id 1, the one id
  // that Invoke accepts.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, UINT, LCID, DISPID *ids) override {
    *ids = std::u16string(names[0]) == u"Value" ? 1 : DISPID_UNKNOWN;
    return *ids == 1 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *p, VARIANT *result, EXCEPINFO *,
                 UINT *) override {
    // The flags are tested as a mask, so the benchmark's DISPATCH_METHOD | DISPATCH_PROPERTYGET (1
    // | 2 = 3) passes, while DISPATCH_METHOD alone is refused.
    if (id != 1 || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (p && p->cArgs) return DISP_E_BADPARAMCOUNT;
    // A caller may pass a null result; the read then succeeds without storing anything.
    if (result) {
      result->vt = VT_I4;
      result->lVal = value_;
    }
    return S_OK;
  }

 private:
  ULONG refs_ = 1;
  LONG value_ = 42;
};

// The name is resolved once before the loop, so the timed part is Invoke with the setting up and
// clearing of its result VARIANT.
void BM_PropertyRead_Invoke(benchmark::State &state) {
  DispatchCounter object;
  IDispatch *d = &object;
  std::u16string name = u"Value";
  LPOLESTR names[1] = {name.data()};
  DISPID id = 0;
  d->GetIDsOfNames(IID_NULL, names, 1, GetSystemDefaultLCID(), &id);
  DISPPARAMS none;
  const LCID lcid = GetSystemDefaultLCID();
  for (auto _ : state) {
    VARIANT v;
    // VariantClear looks at the type tag, so v needs a valid empty tag even if Invoke fails and
    // leaves it untouched.
    VariantInit(&v);
    d->Invoke(id, IID_NULL, lcid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    benchmark::DoNotOptimize(v.lVal);
    VariantClear(&v);
  }
}

void BM_PropertyRead_Virtual(benchmark::State &state) {
  auto c = std::make_unique<CounterImpl>();
  Counter *counter = c.get();
  // This hides from the compiler which object counter points to; otherwise it could resolve the
  // call to CounterImpl and fold the read into a constant.
  benchmark::DoNotOptimize(counter);
  for (auto _ : state) {
    LONG v = counter->value();
    benchmark::DoNotOptimize(v);
  }
}

// ---- D-Bus ----

const char *serviceName = "org.vekmosaicworks.BenchAdd";
const char *objectPath = "/bench/Adder";
const char *interfaceName = "org.vekmosaicworks.Bench.Adder";

// Add(i, i) -> i, answered on a connection of its own.
class Adder final : public QDBusVirtualObject {
 public:
  // The interface name and the signature, two ints in and one out, are written out here and must
  // stay in step with interfaceName and handleMessage.
  QString introspect(const QString &) const override {
    return "<interface name=\"org.vekmosaicworks.Bench.Adder\"><method name=\"Add\">"
           "<arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
           "<arg type=\"i\" direction=\"out\"/></method></interface>";
  }
  // Returning false tells Qt that the message was not handled, and Qt then answers the caller with
  // an error. For Add(2, 40) the reply carries 42.
  bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override {
    if (m.member() != "Add" || m.arguments().size() != 2) return false;
    c.send(m.createReply(m.arguments()[0].toInt() + m.arguments()[1].toInt()));
    return true;
  }
};

// The service runs an event loop on a thread of its own, because DirectAdder blocks the main
// thread while it waits for the reply.
class ServiceThread final : public QThread {
 public:
  explicit ServiceThread(QString address) : address_(std::move(address)) {}
  bool ready = false;

 protected:
  void run() override {
    {
      // The inner scope ends the life of c and adder before disconnectFromBus, which should be
      // called when no QDBusConnection object for that name is left in use.
      QDBusConnection c = QDBusConnection::connectToBus(address_, "bench-service");
      Adder adder;
      // The object is registered before the service name is claimed, so a client that finds the
      // name also finds the object.
      ready = c.registerVirtualObject(objectPath, &adder) && c.registerService(serviceName);
      // Serves calls until the destructor of PrivateBus calls quit().
      exec();
      c.unregisterObject(objectPath);
    }
    QDBusConnection::disconnectFromBus("bench-service");
  }

 private:
  QString address_;
};

// Each step of the constructor returns early on failure and leaves up false, which makes the D-Bus
// benchmarks skip instead of fail.
struct PrivateBus {
  // Declared first and so destroyed last: the directory holds the bus socket and the class
  // registration, and is removed after the other members are gone.
  QTemporaryDir dir;
  QProcess daemon;
  std::unique_ptr<ServiceThread> service;
  bool up = false;

  PrivateBus() {
    const QString program = QStandardPaths::findExecutable("dbus-daemon");
    if (program.isEmpty()) return;
    daemon.start(program, {"--session", "--nofork", "--print-address=1", "--address=unix:dir=" + dir.path()});
    if (!daemon.waitForStarted(5000)) return;
    // The address can arrive in pieces, so output is gathered up to the newline; five seconds
    // without output end the wait.
    QByteArray address;
    while (!address.contains('\n') && daemon.waitForReadyRead(5000)) address += daemon.readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty()) return;
    // DirectAdder reads this variable in its constructor, so it must be set before the first
    // client is made.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    service = std::make_unique<ServiceThread>(QString::fromUtf8(address));
    service->start();
    // Waits for the registrations in steps of 10 ms, at most 500 x 10 ms = 5 s.
    for (int i = 0; i < 500 && !service->ready; ++i) QThread::msleep(10);
    // The class the automation layer creates, registered for this user.
    setenv("XDG_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
    QDir().mkpath(dir.path() + "/vekmosaicworks/automation");
    QFile f(dir.path() + "/vekmosaicworks/automation/classes.ini");
    if (!f.open(QIODevice::WriteOnly)) return;
    // The section name is the program id that AutomationAdder looks up. The file is closed when f
    // goes out of scope at the end of this constructor, before a client is made.
    f.write(QString("[Bench.Adder]\nBus=session\nService=%1\nPath=%2\nInterface=%3\n")
                .arg(serviceName, objectPath, interfaceName)
                .toUtf8());
    up = service->ready;
  }
  // The service thread is stopped and joined first, so that it unregisters and disconnects while
  // the daemon still runs.
  ~PrivateBus() {
    if (service) {
      service->quit();
      service->wait();
    }
    daemon.terminate();
    daemon.waitForFinished(5000);
  }
};

PrivateBus *bus = nullptr;

// Add(2, 40) through the automation layer, as the bridge calls it.
class AutomationAdder {
 public:
  // A failed lookup or creation leaves d_ null, which ok() reports. The method's id is resolved
  // once here, so call() times Invoke alone.
  AutomationAdder() {
    OleInitialize(nullptr);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(u"Bench.Adder", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void **>(&d_))))
      d_ = nullptr;
    std::u16string name = u"Add";
    LPOLESTR names[1] = {name.data()};
    if (d_) d_->GetIDsOfNames(IID_NULL, names, 1, GetSystemDefaultLCID(), &id_);
    for (VARIANT &a : args_) VariantInit(&a), a.vt = VT_I4;
    args_[0].lVal = 40;  // the last argument first
    args_[1].lVal = 2;
  }
  // The object is released before OleUninitialize, which must come last and pairs with the
  // OleInitialize of the constructor.
  ~AutomationAdder() {
    if (d_) d_->Release();
    OleUninitialize();
  }
  bool ok() const { return d_; }
  // Needs ok() to be true, since d_ is used without a test.
  bool call() {
    // Two positional arguments and no named ones.
    DISPPARAMS p{args_, nullptr, 2, 0};
    VARIANT r;
    VariantInit(&r);
    // The type is checked along with the value, so an answer of another type counts as a failed
    // call.
    const bool good = SUCCEEDED(d_->Invoke(id_, IID_NULL, lcid_, DISPATCH_METHOD, &p, &r, nullptr, nullptr)) &&
                      r.vt == VT_I4 && r.lVal == 42;
    VariantClear(&r);
    return good;
  }

 private:
  IDispatch *d_ = nullptr;
  DISPID id_ = 0;
  VARIANT args_[2];
  LCID lcid_ = GetSystemDefaultLCID();
};

// The same call made directly.
class DirectAdder {
 public:
  DirectAdder()
      : conn_(QDBusConnection::connectToBus(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "bench-direct")),
        iface_(serviceName, objectPath, interfaceName, conn_) {}
  bool ok() const { return iface_.isValid(); }
  bool call() {
    QDBusReply<int> r = iface_.call(QDBus::Block, "Add", 2, 40);
    return r.isValid() && r.value() == 42;
  }

 private:
  // Declared before iface_, which is constructed from it.
  QDBusConnection conn_;
  QDBusInterface iface_;
};

// The parameter hides the D-Bus class Adder above; it stands for a client type with ok() and
// call().
template <class Adder>
void runCalls(benchmark::State &state) {
  if (!bus || !bus->up) return state.SkipWithError("no private bus");
  // Built outside the loop, so connecting and looking up the object are not timed.
  Adder adder;
  if (!adder.ok()) return state.SkipWithError("the object did not come");
  for (auto _ : state)
    if (!adder.call()) return state.SkipWithError("the call failed");
}

void BM_DBusCall_Automation(benchmark::State &state) { runCalls<AutomationAdder>(state); }
void BM_DBusCall_Direct(benchmark::State &state) { runCalls<DirectAdder>(state); }

// The machine is shared: the two calls are also timed in alternating
// rounds, so that a change of load falls on both alike; the median of the
// rounds is reported.
void interleaved() {
  if (!bus || !bus->up) return;
  AutomationAdder a;
  DirectAdder b;
  if (!a.ok() || !b.ok()) return;
  // An odd number of rounds has a true middle one.
  constexpr int rounds = 21, calls = 200;
  std::vector<double> ta, tb, ratios;
  for (int r = 0; r < rounds; ++r) {
    // Gives the mean time of one call in nanoseconds over a batch of 200.
    auto time = [&](auto &adder) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < calls; ++i) adder.call();
      return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / calls;
    };
    double x, y;
    // The order alternates, but x stays the automation time and y the direct time.
    if (r % 2) {
      x = time(a);
      y = time(b);
    } else {
      y = time(b);
      x = time(a);
    }
    ta.push_back(x);
    tb.push_back(y);
    // Pairing within a round keeps a load shift out of the ratio. Times 10, 20, 60 against 10, 5,
    // 20 give ratios 1, 4, 3 with median 3, while the medians 20 and 10 give 2.
    ratios.push_back(x / y);
  }
  RatioReporter::print("D-Bus call, alternating rounds (medians)", median(ta), median(tb));
  std::printf("%-48s %8.3gx\n", "D-Bus call, median of the rounds' ratios", median(ratios));
}

BENCHMARK(BM_PropertyRead_Invoke);
BENCHMARK(BM_PropertyRead_Virtual);
// MinTime adds "/min_time:1.000" to the benchmark's name, and main looks the rows up by that full
// name.
BENCHMARK(BM_DBusCall_Automation)->MinTime(1.0);
BENCHMARK(BM_DBusCall_Direct)->MinTime(1.0);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // Made after app and so destroyed before it.
  PrivateBus privateBus;
  bus = &privateBus;
  if (!privateBus.up) std::printf("no private D-Bus session: the D-Bus benchmarks are skipped\n");
  const int rc = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("property read, Invoke / virtual call", "BM_PropertyRead_Invoke", "BM_PropertyRead_Virtual");
    r.ratio("D-Bus call, automation / QDBusInterface", "BM_DBusCall_Automation/min_time:1.000",
            "BM_DBusCall_Direct/min_time:1.000");
    interleaved();
  });
  // Cleared only now, because interleaved() runs inside the callback and still needs the bus.
  bus = nullptr;
  return rc;
}
