// The D-Bus test service of the automation tests, run on a private session
// bus that the test starts: members of the kinds the automation bridge
// converts, a collection indexable twice, failures, a slow call, a way to
// vanish, and a stand-in for the desktop's notification service.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <cstdlib>

namespace {

// Points at the connection that main holds on its stack. It must be set before any Item call
// arrives, since itemAt registers new objects through it.
QDBusConnection *bus = nullptr;

// The introspection text is written by hand and is what clients are shown in place of one
// generated from the class. A slot or property changed here must be changed in the text too. Its
// annotation marks Item as the default member.
class Entry : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.vekmosaicworks.ZoTest.Item")
  Q_CLASSINFO("D-Bus Introspection",
              "<interface name=\"org.vekmosaicworks.ZoTest.Item\">"
              "<property name=\"Name\" type=\"s\" access=\"read\"/>"
              "<method name=\"Item\"><arg name=\"index\" type=\"i\" direction=\"in\"/>"
              "<arg type=\"o\" direction=\"out\"/>"
              "<annotation name=\"org.vekmosaicworks.Automation.DefaultMember\" value=\"true\"/></method>"
              "</interface>")
  Q_PROPERTY(QString Name READ name)

 public:
  Entry(QString path, QString name, QObject *parent) : QObject(parent), path_(std::move(path)), name_(std::move(name)) {}
  QString name() const { return name_; }

 public slots:
  // Defined below itemAt, which itself creates entries.
  QDBusObjectPath Item(int index);

 private:
  QString path_;
  QString name_;
};

// The object at a path below /zotest/Items, made when first asked for.
QDBusObjectPath itemAt(const QString &path, const QString &name, QObject *owner) {
  // The bus's own registry serves as the cache: a second request for the same path finds the first
  // object and creates nothing. The new entry is a child of owner and is destroyed with it.
  if (!bus->objectRegisteredAt(path)) {
    auto *item = new Entry(path, name, owner);
    bus->registerObject(path, item, QDBusConnection::ExportAllContents);
  }
  return QDBusObjectPath(path);
}

// Extends both path and name by one level, so item 3 of "/zotest/Items/2" sits at
// "/zotest/Items/2/3" and is named "2.3".
QDBusObjectPath Entry::Item(int index) {
  return itemAt(path_ + "/" + QString::number(index), name_ + "." + QString::number(index), this);
}

// QDBusContext gives the slots access to the call being answered, which Fail needs for its error
// reply. As with Entry, the hand-written introspection has to agree with the properties and slots
// below, argument order included.
class Thing : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.vekmosaicworks.ZoTest.Thing")
  Q_CLASSINFO("D-Bus Introspection",
              "<interface name=\"org.vekmosaicworks.ZoTest.Thing\">"
              "<property name=\"Short\" type=\"n\" access=\"readwrite\"/>"
              "<property name=\"Long\" type=\"i\" access=\"readwrite\"/>"
              "<property name=\"Double\" type=\"d\" access=\"readwrite\"/>"
              "<property name=\"Text\" type=\"s\" access=\"readwrite\"/>"
              "<property name=\"Flag\" type=\"b\" access=\"readwrite\"/>"
              "<property name=\"ReadOnly\" type=\"s\" access=\"read\"/>"
              "<property name=\"Count\" type=\"i\" access=\"read\"/>"
              "<property name=\"LoadedFile\" type=\"s\" access=\"read\"/>"
              "<property name=\"LastNotification\" type=\"s\" access=\"read\"/>"
              "<method name=\"Item\"><arg name=\"index\" type=\"i\" direction=\"in\"/>"
              "<arg type=\"o\" direction=\"out\"/>"
              "<annotation name=\"org.vekmosaicworks.Automation.DefaultMember\" value=\"true\"/></method>"
              "<method name=\"Add\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
              "<arg type=\"i\" direction=\"out\"/></method>"
              "<method name=\"Report\"><arg type=\"v\" direction=\"in\"/><arg type=\"v\" direction=\"in\"/>"
              "<arg type=\"v\" direction=\"in\"/><arg type=\"s\" direction=\"out\"/></method>"
              "<method name=\"Join\"><arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"out\"/></method>"
              "<method name=\"Quotes\"><arg type=\"s\" direction=\"out\"/></method>"
              "<method name=\"Numbers\"><arg type=\"ai\" direction=\"out\"/></method>"
              "<method name=\"Pair\"><arg type=\"s\" direction=\"out\"/><arg type=\"i\" direction=\"out\"/></method>"
              "<method name=\"Map\"><arg type=\"a{sv}\" direction=\"out\"/></method>"
              "<method name=\"Nothing\"/>"
              "<method name=\"Fail\"><arg name=\"error\" type=\"s\" direction=\"in\"/></method>"
              "<method name=\"Sleep\"><arg name=\"ms\" type=\"i\" direction=\"in\"/></method>"
              "<method name=\"Die\"/>"
              "<method name=\"Load\"><arg name=\"file\" type=\"s\" direction=\"in\"/></method>"
              "</interface>")
  Q_PROPERTY(short Short READ getShort WRITE setShort)
  Q_PROPERTY(int Long READ getLong WRITE setLong)
  Q_PROPERTY(double Double READ getDouble WRITE setDouble)
  Q_PROPERTY(QString Text READ getText WRITE setText)
  Q_PROPERTY(bool Flag READ getFlag WRITE setFlag)
  Q_PROPERTY(QString ReadOnly READ readOnly)
  Q_PROPERTY(int Count READ count)
  Q_PROPERTY(QString LoadedFile READ loadedFile)
  Q_PROPERTY(QString LastNotification READ lastNotification)

 public:
  short getShort() const { return short_; }
  void setShort(short v) { short_ = v; }
  int getLong() const { return long_; }
  void setLong(int v) { long_ = v; }
  double getDouble() const { return double_; }
  void setDouble(double v) { double_ = v; }
  QString getText() const { return text_; }
  void setText(const QString &v) { text_ = v; }
  bool getFlag() const { return flag_; }
  void setFlag(bool v) { flag_ = v; }
  // The property has no WRITE function, so it cannot be set over the bus.
  QString readOnly() const { return "fixed"; }
  int count() const { return 3; }
  QString loadedFile() const { return loaded_; }
  QString lastNotification() const { return notification_; }
  // Public because Notifications::Notify writes it; clients read it as LastNotification.
  QString notification_;

 public slots:
  // Top-level items are owned by this object and named by their bare index, such as "2".
  QDBusObjectPath Item(int index) {
    return itemAt("/zotest/Items/" + QString::number(index), QString::number(index), this);
  }
  int Add(int a, int b) { return a + b; }
  // Shows which type each variant arrived as. An int 5, a string "a" and a bool true give "int=5
  // QString=a bool=true". A type with no text form leaves nothing after its equals sign.
  QString Report(const QDBusVariant &a, const QDBusVariant &b, const QDBusVariant &c) {
    QStringList out;
    for (const QDBusVariant *v : {&a, &b, &c})
      out << QString::fromLatin1(v->variant().typeName()) + "=" + v->variant().toString();
    return out.join(' ');
  }
  // The leading count separates an empty list, "0:", from a list of one empty string, "1:".
  QString Join(const QStringList &parts) { return QString::number(parts.size()) + ":" + parts.join('|'); }
  QString Quotes() { return "say \"hi\""; }
  QList<int> Numbers() { return {3, 1, 4}; }
  // The returned string is the first output and the reference parameter the second, matching the
  // order s, i in the introspection.
  QString Pair(int &number) {
    number = 7;
    return "seven";
  }
  // One number and one string, so that the values of the map differ in type.
  QVariantMap Map() { return {{"a", 1}, {"b", "two"}}; }
  void Nothing() {}
  // The caller picks the D-Bus error name. Sending the error also suppresses the normal empty
  // reply that would otherwise follow.
  void Fail(const QString &error) { sendErrorReply(error, "failed as asked"); }
  // Blocks the thread that runs the event loop, so every other call to the service waits as well.
  void Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }
  // Leaves at once without destructors or a reply, so the caller sees its peer vanish in the
  // middle of a call.
  void Die() { std::_Exit(0); }
  // Keeps the name for LoadedFile to report; no file is opened.
  void Load(const QString &file) { loaded_ = file; }

 private:
  short short_ = 0;
  int long_ = 0;
  double double_ = 0;
  QString text_;
  bool flag_ = false;
  QString loaded_;
};

// The notification service's calls, as a desktop's notification daemon
// answers them.
class Notifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit Notifications(Thing *thing) : thing_(thing) {}

 public slots:
  uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
              const QStringList &actions, const QVariantMap &hints, int timeout) {
    // Flattens the eight arguments into one line that a test can compare. Actions and hints are
    // given by their number: a call might read "app|0|icon|title|text|0|0|-1".
    thing_->notification_ = QStringList{app, QString::number(replaces), icon, summary, body,
                                        QString::number(actions.size()), QString::number(hints.size()),
                                        QString::number(timeout)}
                                .join('|');
    // Ids start at 1, and each call takes a new one, even when it names a notification to replace.
    return ++id_;
  }
  // The reply has four strings: the returned name first, then the three reference parameters in
  // order.
  QString GetServerInformation(QString &vendor, QString &version, QString &spec) {
    vendor = "ZoTest";
    version = "1";
    spec = "1.2";
    return "zotest";
  }

 private:
  // Not owned; main declares the Thing first, so it outlives this object.
  Thing *thing_;
  uint id_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // A bus daemon that starts the service sets this variable. When it is unset or empty, the
  // ordinary session address is used; with neither, the exit code is 2.
  const char *address = std::getenv("DBUS_STARTER_ADDRESS");
  if (!address || !*address) address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address) return 2;
  QDBusConnection c = QDBusConnection::connectToBus(QString::fromUtf8(address), "zotest");
  if (!c.isConnected()) return 3;
  // Set before the objects are exported, because their Item slots use it.
  bus = &c;
  Thing thing;
  Notifications notifications(&thing);
  // Objects go on the bus before the service name is claimed, so a client that waits for the name
  // finds them in place.
  c.registerObject("/zotest/Thing", &thing, QDBusConnection::ExportAllContents);
  c.registerObject("/org/freedesktop/Notifications", &notifications, QDBusConnection::ExportAllSlots);
  if (!c.registerService("org.vekmosaicworks.ZoTest")) return 4;
  c.registerService("org.freedesktop.Notifications");
  // The service ends with its bus.
  QTimer watch;
  // The connection is polled every 100 ms, so the process ends soon after the test stops its bus
  // and does not linger.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!c.isConnected()) app.quit();
  });
  watch.start(100);
  return app.exec();
}

#include "service.moc"
