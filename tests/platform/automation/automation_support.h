#pragma once
// What the automation tests share: a user configuration directory with the
// test registrations and the test provider in it, and calls made the way
// the automation bridge makes them.
#include "platform/automation/classes.h"
#include "platform/automation/variant.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zotest {

using namespace pf;

// The user's registrations of the test classes; bus classes are added by
// the D-Bus tests with addUserClasses.
inline const char *testClasses =
    "[ZoTest.Thing]\nCLSID={7A1C0001-5E2B-4C3D-9F10-203040506001}\nLibrary=ZoTestProvider\nExtensions=.ztest .ZT2\n"
    "[ZoTest.Collection]\nCLSID={7A1C0002-5E2B-4C3D-9F10-203040506002}\nLibrary=ZoTestProvider\n"
    "[ZoTest.NullFactory]\nCLSID={7A1C0003-5E2B-4C3D-9F10-203040506003}\nLibrary=ZoTestProvider\n"
    "[ZoTest.NoDispatch]\nCLSID={7A1C0004-5E2B-4C3D-9F10-203040506004}\nLibrary=ZoTestProvider\n"
    "[ZoTest.Zero]\nCLSID={00000000-0000-0000-0000-000000000000}\nLibrary=ZoTestProvider\n"
    "[ZoTest.Absent]\nCLSID={7A1C0009-5E2B-4C3D-9F10-203040506009}\nLibrary=NoSuchProvider\n"
    "[ZoTest.Escape]\nLibrary=../ZoTestProvider\n"
    "[ZoTest.Both]\nLibrary=ZoTestProvider\nService=org.example.X\nPath=/x\nInterface=org.example.X\n";

// The configuration directory of the whole test run (providers stay
// loaded for the process, so there is one).
class TestHome {
 public:
  static TestHome &get() {
    static TestHome home;
    return home;
  }

  const QString &path() const { return path_; }
  std::string file(const char *name) const { return (path_ + "/" + name).toStdString(); }

  // Replaces the user's registrations with the test classes and more.
  void setUserClasses(const std::string &more = std::string()) {
    QFile f(dir() + "/classes.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testClasses);
    f.write(more.c_str());
  }

  // Objects of the test provider alive now.
  int liveObjects() {
    if (!live_) {
      void *lib = ::dlopen((dir() + "/libZoTestProvider.so").toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
      if (!lib) return 0;  // not loaded yet: nothing made
      live_ = reinterpret_cast<int (*)()>(::dlsym(lib, "ZoTestLiveObjects"));
    }
    return live_ ? live_() : -1;
  }

 private:
  TestHome() {
    path_ = tmp_.path();
    setenv("XDG_CONFIG_HOME", path_.toUtf8().constData(), 1);
    QDir().mkpath(dir());
    QFile::copy(ZO_TEST_PROVIDER, dir() + "/libZoTestProvider.so");
    setUserClasses();
  }
  QString dir() const { return path_ + "/vekmosaicworks/automation"; }

  QTemporaryDir tmp_;
  QString path_;
  int (*live_)() = nullptr;
};

// Variants the calls take; strings are freed by Args.
inline VARIANT vI2(std::int16_t x) { VARIANT v; VariantInit(&v); v.vt = VT_I2; v.iVal = x; return v; }
inline VARIANT vI4(LONG x) { VARIANT v; VariantInit(&v); v.vt = VT_I4; v.lVal = x; return v; }
inline VARIANT vR4(float x) { VARIANT v; VariantInit(&v); v.vt = VT_R4; v.fltVal = x; return v; }
inline VARIANT vR8(double x) { VARIANT v; VariantInit(&v); v.vt = VT_R8; v.dblVal = x; return v; }
inline VARIANT vBool(bool x) { VARIANT v; VariantInit(&v); v.vt = VT_BOOL; v.boolVal = x ? 1 : 0; return v; }
inline VARIANT vText(const char16_t *s) { VARIANT v; VariantInit(&v); v.vt = VT_BSTR; v.bstrVal = SysAllocString(s); return v; }
inline VARIANT vObject(IDispatch *d) { VARIANT v; VariantInit(&v); v.vt = VT_DISPATCH; v.pdispVal = d; if (d) d->AddRef(); return v; }

// A variant that clears itself.
struct Var : VARIANT {
  Var() { VariantInit(this); }
  ~Var() { VariantClear(this); }
  Var(const Var &) = delete;
  Var &operator=(const Var &) = delete;
  std::u16string text() const { return vt == VT_BSTR ? std::u16string(bstrVal, SysStringLen(bstrVal)) : u"<not text>"; }
};

inline std::string utf8(const std::u16string &s) { return QString::fromStdU16String(s).toStdString(); }

inline HRESULT idOf(IDispatch *d, const char16_t *name, DISPID *id) {
  std::u16string n(name);
  LPOLESTR names[1] = {n.data()};
  return d->GetIDsOfNames(IID_NULL, names, 1, GetSystemDefaultLCID(), id);
}

// Calls a member by name as the bridge does: the arguments in written
// order, placed last first; a put passes its value as the one named
// argument DISPID_PROPERTYPUT.
inline HRESULT call(IDispatch *d, const char16_t *name, WORD flags, std::vector<VARIANT> args, VARIANT *result,
                    EXCEPINFO *excep = nullptr, UINT *argErr = nullptr) {
  DISPID id = DISPID_VALUE;
  HRESULT hr = name ? idOf(d, name, &id) : S_OK;
  if (SUCCEEDED(hr)) {
    std::vector<VARIANT> block(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS p{block.empty() ? nullptr : block.data(), nullptr, static_cast<UINT>(block.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) p.rgdispidNamedArgs = &put, p.cNamedArgs = 1;
    hr = d->Invoke(id, IID_NULL, GetSystemDefaultLCID(), flags, &p, result, excep, argErr);
  }
  for (VARIANT &a : args) VariantClear(&a);
  return hr;
}

inline HRESULT get(IDispatch *d, const char16_t *name, VARIANT *result) {
  return call(d, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, result);
}

inline HRESULT put(IDispatch *d, const char16_t *name, VARIANT value) {
  return call(d, name, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

// An object of a class by ProgID, as CreateObject makes it.
inline HRESULT create(const char16_t *progId, IDispatch **out) {
  *out = nullptr;
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) return hr;
  IUnknown *unknown = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                        reinterpret_cast<void **>(&unknown));
  if (FAILED(hr)) return hr;
  if (!unknown) return E_POINTER;
  hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(out));
  unknown->Release();
  return hr;
}

// A private session bus with the test service activatable on it, made the
// session bus of the process while it runs.
class PrivateBus {
 public:
  // Fails the calling test (a fatal failure) when no bus can be started.
  void start() {
    dir_ = new QTemporaryDir;
    const QString d = dir_->path();
    QDir().mkpath(d + "/services");
    QFile service(d + "/services/org.vekmosaicworks.ZoTest.service");
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.vekmosaicworks.ZoTest\nExec=" ZO_TEST_SERVICE "\n");
    service.close();
    QFile config(d + "/bus.conf");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:dir=" + d + "</listen>"
                  "<servicedir>" + d + "/services</servicedir>"
                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n").toUtf8());
    config.close();
    const QString program = QStandardPaths::findExecutable("dbus-daemon");
    ASSERT_FALSE(program.isEmpty()) << "dbus-daemon is not installed (scripts/install-deps)";
    daemon_ = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");  // the test service's exit is not under test
    daemon_->setProcessEnvironment(env);
    daemon_->start(program, {"--config-file=" + d + "/bus.conf", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon_->waitForStarted(5000));
    QByteArray address;
    while (!address.contains('\n') && daemon_->waitForReadyRead(5000)) address += daemon_->readAllStandardOutput();
    address = address.trimmed();
    ASSERT_FALSE(address.isEmpty()) << "the test bus did not start";
    oldAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
  }

  void stop() {
    if (daemon_) {
      daemon_->terminate();
      if (!daemon_->waitForFinished(5000)) daemon_->kill();
      daemon_->waitForFinished(5000);
    }
    delete daemon_;
    daemon_ = nullptr;
    delete dir_;
    dir_ = nullptr;
    if (oldAddress_.isNull())
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress_.constData(), 1);
  }

 private:
  QTemporaryDir *dir_ = nullptr;
  QProcess *daemon_ = nullptr;
  QByteArray oldAddress_;
};

// OLE initialised for the length of a test.
struct OleScope {
  OleScope() { OleInitialize(nullptr); }
  ~OleScope() { OleUninitialize(); }
};

}  // namespace zotest
