// The desktop started where there is no session bus: automation calls on
// the shipped bus classes answer failure codes and the desktop goes on.
#include "platform/automation/classes.h"
#include "platform/automation/variant.h"
#include "tests/host/host_desk.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void restore(const char *name, const QByteArray &value) {
  if (value.isNull()) unsetenv(name);
  else setenv(name, value.constData(), 1);
}

// No session bus address, a runtime directory without a bus socket, and a
// user without registrations of their own.
struct NoSessionBus {
  QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  QByteArray config = qgetenv("XDG_CONFIG_HOME");
  QTemporaryDir empty;
  NoSessionBus() {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", empty.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", empty.path().toUtf8().constData(), 1);
  }
  ~NoSessionBus() {
    restore("DBUS_SESSION_BUS_ADDRESS", address);
    restore("XDG_RUNTIME_DIR", runtime);
    restore("XDG_CONFIG_HOME", config);
  }
};

struct DesktopWithoutBus : NoSessionBus, zotest::HostDesk {};

TEST_F(DesktopWithoutBus, AutomationCallsAnswerFailureCodes) {
  using namespace pf;
  ASSERT_EQ(OleInitialize(nullptr), S_OK);
  QElapsedTimer t;
  t.start();
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"Desktop.Notifications", &clsid), S_OK);
  IUnknown *object = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                             reinterpret_cast<void **>(&object)),
            CO_E_SERVER_EXEC_FAILURE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &object), MK_E_UNAVAILABLE);
  EXPECT_EQ(CLSIDFromProgID(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);
  EXPECT_LT(t.elapsed(), 2000) << "no call waits for a bus";
  OleUninitialize();
  // The desktop is still there.
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(widget->isVisible());
}

}  // namespace
