// Dispatch objects served over D-Bus: members from the object's
// introspection data, methods called with their arguments converted by the
// method's signature, properties through org.freedesktop.DBus.Properties.
#include "platform/automation/automation_p.h"
#include "platform/automation/classes.h"
#include "platform/automation/variant.h"
#include "platform/file/pathmap.h"

#include <algorithm>
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace pf {
namespace {

// Constants for the calls below. busService serves as both the service name and the interface name
// of the bus daemon.
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString defaultAnnotation = QStringLiteral("org.vekmosaicworks.Automation.DefaultMember");
// Bounds the short questions put to the bus daemon itself, not calls to a service.
constexpr int busQueryTimeoutMs = 5000;
// A service being started may take longer than one call of it may: the start
// has its own bound, whatever the class's call timeout.
constexpr int serviceStartTimeoutMs = 15000;

// ---- Connections ----

// The bus's address, never by autolaunch: a desktop without a session bus
// gets no connection, and no program is started to make one.
QString busAddress(bool system) {
  if (system) {
    // An empty variable counts as unset and falls through to the well-known socket.
    if (const char *a = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); a && *a) return QString::fromUtf8(a);
    struct stat st {};
    const char *socket = "/run/dbus/system_bus_socket";
    return ::stat(socket, &st) == 0 ? QStringLiteral("unix:path=") + socket : QString();
  }
  if (const char *a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return QString::fromUtf8(a);
  if (const char *run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    const std::string socket = std::string(run) + "/bus";
    struct stat st {};
    // The path must be a socket; a plain file of that name means no bus.
    if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return QStringLiteral("unix:path=") + socket.c_str();
  }
  return QString();
}

// The connection to the bus, made again when it was lost; not connected
// when there is no bus.
QDBusConnection busConnection(bool system) {
  const QString address = busAddress(system);
  if (address.isEmpty()) return QDBusConnection(QString());
  // The name contains the address, so a changed environment variable leads to a new connection
  // rather than the old one, and equal addresses share one.
  const QString name = QStringLiteral("zo-automation ") + address;
  QDBusConnection c(name);
  if (c.isConnected()) return c;
  // Qt hands back an existing connection of the same name, even a dead one, so the lost one is
  // removed before connecting. Objects bound to the old connection keep it and answer
  // RPC_E_SERVER_DIED.
  QDBusConnection::disconnectFromBus(name);
  return QDBusConnection::connectToBus(address, name);
}

// Blocks for up to busQueryTimeoutMs. A failure comes back as an error message in place of a
// reply, so callers must check the type.
QDBusMessage busCall(const QDBusConnection &c, const QString &method, const QVariantList &args) {
  QDBusMessage m = QDBusMessage::createMethodCall(busService, busPath, busService, method);
  m.setArguments(args);
  return c.call(m, QDBus::Block, busQueryTimeoutMs);
}

// Gives the unique name behind a well-known one, such as ":1.42". Any failure, a name without an
// owner included, gives an empty text.
QString nameOwner(const QDBusConnection &c, const QString &name) {
  const QDBusMessage r = busCall(c, QStringLiteral("GetNameOwner"), {name});
  return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() ? r.arguments().first().toString()
                                                                            : QString();
}

// ---- Introspection ----

// The service an object lives in: the process that served it when it was
// made, so that a server gone away is told, not replaced unseen.
struct Binding {
  QDBusConnection conn{QString()};
  QString service;  // the well-known name
  QString owner;    // the unique name of the serving process
  int timeoutMs = 25000;
};

HRESULT errorCode(const Binding &b, const QDBusMessage &reply);

// One method or property as the introspection data describes it. Each signature is one complete
// D-Bus type, which toDBus converts by.
struct Member {
  QString name;
  bool property = false;
  QStringList in;   // argument signatures of a method
  QStringList out;  // result signatures of a method
  QString type;     // a property's signature
  bool readable = false;
  bool writable = false;
};

// The position in members is the basis of a DISPID, and BusObjects share this data with the
// introspection cache, so the list must not change once parsed.
struct Interface {
  std::vector<Member> members;
  // Index of the member annotated as default; -1 when none is.
  int defaultIndex = -1;
};

struct Introspected {
  std::map<QString, std::shared_ptr<Interface>> interfaces;
  // Interface names in document order. The map sorts by name, and makeObject needs to know which
  // came first.
  QStringList order;
};

// Walks the XML once, using depth to tell which end tag closes the open member or interface.
// Signals open no member, so their arguments are skipped. On malformed XML the loop ends and what
// was read so far is kept.
Introspected parseIntrospection(const QString &xml) {
  Introspected out;
  QXmlStreamReader r(xml);
  std::shared_ptr<Interface> iface;
  Member *member = nullptr;
  int depth = 0, interfaceDepth = -1, memberDepth = -1;
  while (!r.atEnd()) {
    const auto token = r.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      const auto a = r.attributes();
      const auto tag = r.name();
      // The root node has depth 1; nodes below it are child objects, whose interfaces do not
      // belong to this one. skipCurrentElement also consumes the end tag, so depth is lowered by
      // hand.
      if (tag == u"node" && depth > 1) {
        r.skipCurrentElement();
        --depth;
      } else if (tag == u"interface" && !iface) {
        iface = std::make_shared<Interface>();
        interfaceDepth = depth;
        const QString name = a.value("name").toString();
        out.interfaces[name] = iface;
        out.order << name;
      } else if (iface && !member && (tag == u"method" || tag == u"property")) {
        iface->members.emplace_back();
        // The pointer stays good because no other member is added until this one's end tag clears
        // it.
        member = &iface->members.back();
        memberDepth = depth;
        member->name = a.value("name").toString();
        member->property = tag == u"property";
        if (member->property) {
          member->type = a.value("type").toString();
          const auto access = a.value("access");
          member->readable = access == u"read" || access == u"readwrite";
          member->writable = access == u"write" || access == u"readwrite";
        }
      } else if (member && tag == u"arg") {
        (a.value("direction") == u"out" ? member->out : member->in) << a.value("type").toString();
      } else if (member && tag == u"annotation") {
        if (a.value("name") == defaultAnnotation && a.value("value") == u"true")
          iface->defaultIndex = static_cast<int>(iface->members.size()) - 1;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (depth == memberDepth) member = nullptr, memberDepth = -1;
      if (depth == interfaceDepth) iface.reset(), interfaceDepth = -1;
      --depth;
    }
  }
  return out;
}

// The members of an interface of an object, kept per owner and path.
HRESULT introspect(const Binding &b, const QString &path, std::shared_ptr<Introspected> *out) {
  static std::map<QString, std::shared_ptr<Introspected>> cache;
  // A restarted service gets a new unique name and so is introspected afresh. For one owner and
  // path the first answer is kept, so interfaces added later are not seen.
  const QString key = b.owner + ' ' + path;
  if (auto it = cache.find(key); it != cache.end()) {
    *out = it->second;
    return S_OK;
  }
  QDBusMessage m = QDBusMessage::createMethodCall(b.owner, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                  QStringLiteral("Introspect"));
  const QDBusMessage r = b.conn.call(m, QDBus::Block, b.timeoutMs);
  // Failures are not cached; the next call asks again.
  if (r.type() != QDBusMessage::ReplyMessage) return errorCode(b, r);
  if (r.arguments().isEmpty()) return RPC_E_INVALID_DATA;
  auto parsed = std::make_shared<Introspected>(parseIntrospection(r.arguments().first().toString()));
  cache[key] = parsed;
  *out = parsed;
  return S_OK;
}

// ---- The dispatch object ----

class BusObject;
HRESULT makeObject(const std::shared_ptr<Binding> &binding, const QString &path, const QString &preferred,
                   const QString &defaultMember, const QString &loadMethod, IDispatch **out);

HRESULT fromDBus(const QVariant &v, const std::shared_ptr<Binding> &b, const QString &iface, VARIANT *out);

// Tells what stands for no array at all where an array is wanted. A zero integer counts, so 0
// becomes an empty list while 5 becomes a list of one.
bool isNothing(const VARIANT &v) {
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR: return true;
    case VT_I2: return v.iVal == 0;
    case VT_I4: return v.lVal == 0;
    default: return false;
  }
}

// The value of a by-reference variant.
const VARIANT &plain(const VARIANT &v, VARIANT &tmp) {
  if (!(v.vt & VT_BYREF)) return v;
  if (v.vt == (VT_BYREF | VT_VARIANT)) return v.pvarVal ? *v.pvarVal : tmp;
  VariantInit(&tmp);
  tmp.vt = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
  switch (tmp.vt) {
    case VT_UI1: tmp.bVal = *v.pbVal; break;
    case VT_I2: tmp.iVal = *v.piVal; break;
    case VT_BOOL: tmp.boolVal = *v.pboolVal; break;
    case VT_I4: tmp.lVal = *v.plVal; break;
    case VT_ERROR: tmp.scode = *v.pscode; break;
    case VT_R4: tmp.fltVal = *v.pfltVal; break;
    case VT_R8: tmp.dblVal = *v.pdblVal; break;
    case VT_BSTR: tmp.bstrVal = *v.pbstrVal; break;
    case VT_DISPATCH: tmp.pdispVal = *v.ppdispVal; break;
    case VT_UNKNOWN: tmp.punkVal = *v.ppunkVal; break;
    default:
      if (tmp.vt & VT_ARRAY) tmp.parray = *v.pparray;
      else tmp.vt = VT_EMPTY;
      break;
  }
  return tmp;
}

// Takes the length from the BSTR, so embedded null characters are kept; a null BSTR is an empty
// text.
QString bstrText(BSTR s) { return s ? QString::fromUtf16(s, SysStringLen(s)) : QString(); }

// A number from a variant: integers exactly, texts read in the C locale.
bool numberOf(const VARIANT &v, double *d) {
  switch (v.vt) {
    case VT_UI1: *d = v.bVal; return true;
    case VT_I2: *d = v.iVal; return true;
    case VT_I4: *d = v.lVal; return true;
    // Automation's True is -1, so a Boolean passed for a signed integer arrives as -1.
    case VT_BOOL: *d = v.boolVal ? -1 : 0; return true;
    case VT_R4: *d = v.fltVal; return true;
    case VT_R8: *d = v.dblVal; return true;
    case VT_BSTR: {
      bool ok = false;
      *d = bstrText(v.bstrVal).trimmed().toDouble(&ok);
      return ok;
    }
    default: return false;
  }
}

// An empty variant is an empty text. Null, objects and arrays clear ok, so callers must check it
// before using the text.
QString textOf(const VARIANT &v, bool *ok) {
  *ok = true;
  switch (v.vt) {
    case VT_BSTR: return bstrText(v.bstrVal);
    case VT_EMPTY: return QString();
    case VT_BOOL: return v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
    case VT_UI1:
    case VT_I2:
    case VT_I4: {
      double d = 0;
      numberOf(v, &d);
      // Integers of these types have at most 32 bits, so the way through double loses nothing.
      return QString::number(static_cast<qlonglong>(d));
    }
    // Seven digits are what a float holds: 0.1f prints as 0.1, where 15 digits would show
    // 0.100000001490116.
    case VT_R4: return QString::number(double(v.fltVal), 'g', 7);
    case VT_R8: return QString::number(v.dblVal, 'g', 15);
    default: *ok = false; return QString();
  }
}

HRESULT pathOf(const VARIANT &v, QString *path);

// An integer of a D-Bus type: rounded half to even as automation converts,
// within the type's range.
template <class T>
HRESULT integerOf(const VARIANT &v, QVariant *out) {
  double d = 0;
  if (!numberOf(v, &d)) return DISP_E_TYPEMISMATCH;
  // NaN would pass both range comparisons below, since each is false for it.
  if (!std::isfinite(d)) return DISP_E_OVERFLOW;
  // Rounding comes before the range check: for a byte 255.4 becomes 255 and fits, 255.5 becomes
  // 256 and overflows. 2.5 gives 2 and 3.5 gives 4.
  d = std::nearbyint(d);
  if (d < double(std::numeric_limits<T>::min()) || d > double(std::numeric_limits<T>::max())) return DISP_E_OVERFLOW;
  *out = QVariant::fromValue(static_cast<T>(d));
  return S_OK;
}

HRESULT toDBus(const VARIANT &in, const QString &sig, QVariant *out);

// The elements of a one-dimensional array (or a single value, or nothing)
// as variants.
HRESULT elementsOf(const VARIANT &v, std::vector<VARIANT> *items) {
  if (!(v.vt & VT_ARRAY)) {
    if (isNothing(v)) return S_OK;
    VARIANT c;
    VariantInit(&c);
    VariantCopy(&c, &v);
    items->push_back(c);
    return S_OK;
  }
  SAFEARRAY *a = v.parray;
  if (!a) return S_OK;
  if (a->cDims != 1) return DISP_E_TYPEMISMATCH;
  // These bounds make the loop run zero times if neither call fills them in.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(a, 1, &lo);
  SafeArrayGetUBound(a, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    VARIANT e;
    VariantInit(&e);
    if (a->vt == VT_VARIANT) {
      SafeArrayGetElement(a, &i, &e);
    } else {
      // A typed array stores bare values, so the type is set here and the element is written into
      // the union, whose members share one address. An array of variants delivers whole ones
      // instead.
      e.vt = a->vt;
      SafeArrayGetElement(a, &i, &e.bVal);
    }
    items->push_back(e);
  }
  return S_OK;
}

// Builds the QList that QtDBus sends as an array of T. The first element that does not convert
// fails the whole list and leaves out unset.
template <class T>
HRESULT listOf(const std::vector<VARIANT> &items, const QString &sig, QVariant *out) {
  QList<T> list;
  for (const VARIANT &e : items) {
    QVariant one;
    if (HRESULT hr = toDBus(e, sig, &one); FAILED(hr)) return hr;
    list << one.value<T>();
  }
  *out = QVariant::fromValue(list);
  return S_OK;
}

// elem is the element signature without its leading 'a'. Errors are gathered in hr rather than
// returned, so that control reaches the loop at the end that clears the copies.
HRESULT arrayToDBus(const VARIANT &v, const QString &elem, QVariant *out) {
  std::vector<VARIANT> items;
  HRESULT hr = elementsOf(v, &items);
  if (SUCCEEDED(hr)) {
    if (elem == u"s") {
      QStringList list;
      for (const VARIANT &e : items) {
        bool ok = false;
        list << textOf(e, &ok);
        // A later element that converts does not reset the error.
        if (!ok) hr = DISP_E_TYPEMISMATCH;
      }
      *out = list;
    } else if (elem == u"y") {
      QByteArray bytes;
      for (const VARIANT &e : items) {
        QVariant b;
        // After the first error no more elements are converted and that error is kept; the bytes
        // then appended are of no account, since the call fails.
        if (SUCCEEDED(hr)) hr = integerOf<uchar>(e, &b);
        bytes.append(static_cast<char>(b.value<uchar>()));
      }
      *out = bytes;
    } else if (elem == u"b") hr = listOf<bool>(items, elem, out);
    else if (elem == u"n") hr = listOf<short>(items, elem, out);
    else if (elem == u"q") hr = listOf<ushort>(items, elem, out);
    else if (elem == u"i") hr = listOf<int>(items, elem, out);
    else if (elem == u"u") hr = listOf<uint>(items, elem, out);
    else if (elem == u"x") hr = listOf<qlonglong>(items, elem, out);
    else if (elem == u"t") hr = listOf<qulonglong>(items, elem, out);
    else if (elem == u"d") hr = listOf<double>(items, elem, out);
    else if (elem == u"o") hr = listOf<QDBusObjectPath>(items, elem, out);
    else if (elem == u"v") {
      QVariantList list;
      for (const VARIANT &e : items) {
        QVariant one;
        if (SUCCEEDED(hr)) hr = toDBus(e, QStringLiteral("v"), &one);
        // toDBus wraps each value as a D-Bus variant. It is unwrapped here because QVariantList is
        // itself sent as an array of variants.
        list << one.value<QDBusVariant>().variant();
      }
      *out = list;
    } else if (elem == u"{sv}") {
      // Keys and values in turn, key first.
      QVariantMap map;
      // An odd count leaves a key without a value. The elements "a", 1, "b", 2 become a = 1 and b
      // = 2; of two equal keys the later value stays.
      if (items.size() % 2) hr = DISP_E_TYPEMISMATCH;
      for (std::size_t i = 0; SUCCEEDED(hr) && i + 1 < items.size(); i += 2) {
        bool ok = false;
        const QString key = textOf(items[i], &ok);
        QVariant value;
        hr = ok ? toDBus(items[i + 1], QStringLiteral("v"), &value) : DISP_E_TYPEMISMATCH;
        map.insert(key, value.value<QDBusVariant>().variant());
      }
      *out = map;
    } else {
      // Other element types, nested arrays such as "as" and structures among them, are not
      // converted.
      hr = DISP_E_TYPEMISMATCH;
    }
  }
  for (VARIANT &e : items) VariantClear(&e);
  return hr;
}

// A variant as the D-Bus value of one complete type.
HRESULT toDBus(const VARIANT &in, const QString &sig, QVariant *out) {
  VARIANT tmp;
  VariantInit(&tmp);
  const VARIANT &v = plain(in, tmp);
  // at(0) below needs at least one character; a member without a type attribute has an empty
  // signature.
  if (sig.isEmpty()) return DISP_E_TYPEMISMATCH;
  // The first character decides the conversion; just an array reads further into the signature.
  switch (sig.at(0).unicode()) {
    case 'y': return integerOf<uchar>(v, out);
    case 'n': return integerOf<short>(v, out);
    case 'q': return integerOf<ushort>(v, out);
    case 'i': return integerOf<int>(v, out);
    case 'u': return integerOf<uint>(v, out);
    case 'x': return integerOf<qlonglong>(v, out);
    case 't': return integerOf<qulonglong>(v, out);
    case 'b': {
      // The words true and false are taken in any case. Other text has to be a number, so "1" is
      // true, "0" is false and "yes" is a type mismatch.
      if (v.vt == VT_BSTR) {
        const QString t = bstrText(v.bstrVal).trimmed();
        if (t.compare("true", Qt::CaseInsensitive) == 0 || t.compare("false", Qt::CaseInsensitive) == 0) {
          *out = t.compare("true", Qt::CaseInsensitive) == 0;
          return S_OK;
        }
      }
      double d = 0;
      if (!numberOf(v, &d)) return DISP_E_TYPEMISMATCH;
      *out = d != 0;
      return S_OK;
    }
    case 'd': {
      double d = 0;
      if (!numberOf(v, &d)) return DISP_E_TYPEMISMATCH;
      *out = d;
      return S_OK;
    }
    case 's': {
      bool ok = false;
      const QString t = textOf(v, &ok);
      if (!ok) return DISP_E_TYPEMISMATCH;
      *out = t;
      return S_OK;
    }
    case 'g': {
      if (v.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
      *out = QVariant::fromValue(QDBusSignature(bstrText(v.bstrVal)));
      return S_OK;
    }
    case 'o': {
      QString path;
      // Takes a path as text or one of this layer's own bus objects.
      if (HRESULT hr = pathOf(v, &path); FAILED(hr)) return hr;
      *out = QVariant::fromValue(QDBusObjectPath(path));
      return S_OK;
    }
    case 'v': {
      QVariant inner;
      HRESULT hr = S_OK;
      // No target type is known here, so the variant's own type picks the D-Bus one. An array goes
      // out as an array of variants, whatever its element type.
      if (v.vt & VT_ARRAY) hr = arrayToDBus(v, QStringLiteral("v"), &inner);
      else switch (v.vt) {
          case VT_UI1: inner = QVariant::fromValue(uchar(v.bVal)); break;
          case VT_I2: inner = QVariant::fromValue(short(v.iVal)); break;
          case VT_I4: inner = int(v.lVal); break;
          // D-Bus has no single-precision type, so a float travels as a double.
          case VT_R4: inner = double(v.fltVal); break;
          case VT_R8: inner = v.dblVal; break;
          case VT_BOOL: inner = v.boolVal != 0; break;
          case VT_BSTR: inner = bstrText(v.bstrVal); break;
          // An object inside a variant is sent as its object path.
          case VT_DISPATCH: hr = toDBus(v, QStringLiteral("o"), &inner); break;
          default: hr = DISP_E_TYPEMISMATCH; break;
        }
      if (FAILED(hr)) return hr;
      *out = QVariant::fromValue(QDBusVariant(inner));
      return S_OK;
    }
    // "as" hands on "s", and "a{sv}" hands on "{sv}".
    case 'a': return arrayToDBus(v, sig.mid(1), out);
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The new BSTR belongs to out and is freed when that variant is cleared.
void setBstr(VARIANT *out, const QString &s) {
  out->vt = VT_BSTR;
  out->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(s.utf16()), static_cast<UINT>(s.size()));
}

// Whole numbers as 32-bit integers where they fit, else as doubles.
void setWhole(VARIANT *out, double d) {
  // An unsigned 3000000000 does not fit and becomes a double; 2147483647 still goes as an integer.
  if (d >= -2147483648.0 && d <= 2147483647.0) {
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(d);
  } else {
    out->vt = VT_R8;
    out->dblVal = d;
  }
}

// Makes a one-dimensional, zero-based array of variants. The values are converted straight into
// its cells, so destroying the array on failure also frees those already filled. out is written
// once all have succeeded.
HRESULT listToVariant(const std::vector<QVariant> &items, const std::shared_ptr<Binding> &b, const QString &iface,
                      VARIANT *out) {
  SAFEARRAY *a = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
  if (!a) return E_OUTOFMEMORY;
  auto *cells = static_cast<VARIANT *>(a->pvData);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (HRESULT hr = fromDBus(items[i], b, iface, &cells[i]); FAILED(hr)) {
      SafeArrayDestroy(a);
      return hr;
    }
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = a;
  return S_OK;
}

// Unpacks values QtDBus left in wire form. The argument is read like a stream, so each begin needs
// its matching end and the elements must be taken in order. Arrays and structures both become
// plain arrays.
HRESULT argumentToVariant(const QDBusArgument &arg, const std::shared_ptr<Binding> &b, const QString &iface,
                          VARIANT *out) {
  switch (arg.currentType()) {
    case QDBusArgument::ArrayType: {
      std::vector<QVariant> items;
      arg.beginArray();
      while (!arg.atEnd()) items.push_back(arg.asVariant());
      arg.endArray();
      return listToVariant(items, b, iface, out);
    }
    case QDBusArgument::StructureType: {
      std::vector<QVariant> items;
      arg.beginStructure();
      while (!arg.atEnd()) items.push_back(arg.asVariant());
      arg.endStructure();
      return listToVariant(items, b, iface, out);
    }
    case QDBusArgument::MapType: {
      // A map is a two-dimensional array: (i, 0) the key, (i, 1) its value.
      std::vector<std::pair<QVariant, QVariant>> entries;
      arg.beginMap();
      while (!arg.atEnd()) {
        arg.beginMapEntry();
        QVariant k = arg.asVariant();
        QVariant v = arg.asVariant();
        arg.endMapEntry();
        entries.emplace_back(k, v);
      }
      arg.endMap();
      // Two entries a = 1 and b = 2 give bounds 2 by 2, with "b" at (1, 0) and 2 at (1, 1).
      const SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(entries.size()), 0}, {2, 0}};
      SAFEARRAY *a = SafeArrayCreate(VT_VARIANT, 2, bounds);
      if (!a) return E_OUTOFMEMORY;
      for (std::size_t i = 0; i < entries.size(); ++i)
        for (LONG j = 0; j < 2; ++j) {
          VARIANT cell;
          VariantInit(&cell);
          const HRESULT hr = fromDBus(j ? entries[i].second : entries[i].first, b, iface, &cell);
          const LONG at[2] = {static_cast<LONG>(i), j};
          if (SUCCEEDED(hr)) SafeArrayPutElement(a, at, &cell);
          // SafeArrayPutElement stores a copy, so the local cell is cleared on success and on
          // failure alike.
          VariantClear(&cell);
          if (FAILED(hr)) {
            SafeArrayDestroy(a);
            return hr;
          }
        }
      out->vt = VT_ARRAY | VT_VARIANT;
      out->parray = a;
      return S_OK;
    }
    default: return fromDBus(arg.asVariant(), b, iface, out);
  }
}

// A D-Bus value as a variant; object paths become dispatch objects of the
// same service.
HRESULT fromDBus(const QVariant &v, const std::shared_ptr<Binding> &b, const QString &iface, VARIANT *out) {
  VariantInit(out);
  const int type = v.metaType().id();
  switch (type) {
    case QMetaType::Bool:
      out->vt = VT_BOOL;
      out->boolVal = v.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case QMetaType::UChar:
    case QMetaType::Short:
      // Bytes widen to 16-bit integers, so 200 stays 200.
      out->vt = VT_I2;
      out->iVal = static_cast<std::int16_t>(v.toInt());
      return S_OK;
    case QMetaType::UShort:
    case QMetaType::Int: setWhole(out, v.toInt()); return S_OK;
    case QMetaType::UInt: setWhole(out, v.toUInt()); return S_OK;
    case QMetaType::LongLong: setWhole(out, double(v.toLongLong())); return S_OK;
    case QMetaType::ULongLong: setWhole(out, double(v.toULongLong())); return S_OK;
    case QMetaType::Double:
      out->vt = VT_R8;
      out->dblVal = v.toDouble();
      return S_OK;
    case QMetaType::QString: setBstr(out, v.toString()); return S_OK;
    case QMetaType::QStringList: {
      std::vector<QVariant> items;
      for (const QString &s : v.toStringList()) items.emplace_back(s);
      return listToVariant(items, b, iface, out);
    }
    case QMetaType::QByteArray: {
      std::vector<QVariant> items;
      // char may be signed; the cast keeps byte 0xFF as 255 instead of -1.
      for (char c : v.toByteArray()) items.emplace_back(QVariant::fromValue(static_cast<uchar>(c)));
      return listToVariant(items, b, iface, out);
    }
    default: break;
  }
  // QtDBus's own types get their ids at run time, so they cannot be case labels above. A variant
  // is unwrapped and converted by its content, however deeply nested.
  if (type == qMetaTypeId<QDBusVariant>()) return fromDBus(v.value<QDBusVariant>().variant(), b, iface, out);
  if (type == qMetaTypeId<QDBusSignature>()) {
    setBstr(out, v.value<QDBusSignature>().signature());
    return S_OK;
  }
  if (type == qMetaTypeId<QDBusObjectPath>()) {
    IDispatch *object = nullptr;
    // Introspects the path unless cached, so a list of new paths costs a blocking call for each,
    // and one failure fails the whole value. The parent's interface is preferred; the new object
    // has no registered default member or load method.
    if (HRESULT hr = makeObject(b, v.value<QDBusObjectPath>().path(), iface, QString(), QString(), &object);
        FAILED(hr))
      return hr;
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
  }
  if (type == qMetaTypeId<QDBusArgument>()) return argumentToVariant(v.value<QDBusArgument>(), b, iface, out);
  return DISP_E_BADVARTYPE;
}

// Turns an error reply into an HRESULT and records its name and text for automationLastError. The
// order matters: a lost connection is told first, whatever the error's name.
HRESULT errorCode(const Binding &b, const QDBusMessage &reply) {
  const QDBusConnection &c = b.conn;
  const QString name = reply.errorName();
  setLastError(name + QStringLiteral(": ") + reply.errorMessage());
  auto is = [&](const char *e) { return name == QLatin1String("org.freedesktop.DBus.Error.") + QLatin1String(e); };
  if (!c.isConnected() || is("ServiceUnknown") || is("NameHasNoOwner") || is("Disconnected") || is("NoServer"))
    return RPC_E_SERVER_DIED;
  if (is("NoReply") || is("Timeout") || is("TimedOut")) {
    // No answer: the server either went away during the call or took too long.
    const QDBusMessage r = busCall(c, QStringLiteral("NameHasOwner"), {b.owner});
    const bool alive = r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() && r.arguments()[0].toBool();
    return alive ? RPC_E_CALL_CANCELED : RPC_E_SERVER_DIED;
  }
  if (is("UnknownMethod") || is("UnknownProperty") || is("UnknownInterface") || is("PropertyReadOnly"))
    return DISP_E_MEMBERNOTFOUND;
  if (is("UnknownObject")) return CO_E_OBJNOTCONNECTED;
  if (is("InvalidArgs") || is("InvalidSignature")) return DISP_E_TYPEMISMATCH;
  if (is("AccessDenied") || is("AuthFailed")) return E_ACCESSDENIED;
  if (is("NoMemory")) return E_OUTOFMEMORY;
  if (is("NotSupported")) return E_NOTIMPL;
  // Errors the service defines itself end here; their name and text are in the last error and, for
  // Invoke, in EXCEPINFO.
  return DISP_E_EXCEPTION;
}

// Presents one interface of one D-Bus object as IDispatch. GetIDsOfNames turns a name into a
// position-based id, Invoke turns the id back into a member, builds the message and passes it to
// send. IPersistFile is offered just where the registration names a load method. Calls go to the
// unique owner name, so a restarted service is not addressed by old objects.
class BusObject final : public IDispatch, public IPersistFile {
 public:
  BusObject(std::shared_ptr<Binding> binding, QString path, QString interface, std::shared_ptr<Interface> members,
            int defaultIndex, QString loadMethod)
      : binding_(std::move(binding)),
        path_(std::move(path)),
        interface_(std::move(interface)),
        members_(std::move(members)),
        defaultIndex_(defaultIndex),
        loadMethod_(std::move(loadMethod)) {}

  const Binding &binding() const { return *binding_; }
  const QString &path() const { return path_; }

  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    // Both bases derive from IUnknown; answering it through IDispatch each time gives the object
    // one identity.
    if (riid == IID_IUnknown || riid == IID_IDispatch)
      *ppv = static_cast<IDispatch *>(this);
    else if (riid == IID_IPersistFile && !loadMethod_.isEmpty())
      *ppv = static_cast<IPersistFile *>(this);
    else
      *ppv = nullptr;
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

  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      // Set before the lookup, so a name that is not found leaves a defined id. The first id stays
      // usable even if later names make the call answer DISP_E_UNKNOWNNAME.
      ids[i] = DISPID_UNKNOWN;
      // Further names would be named arguments, which D-Bus does not have.
      const int at = i == 0 && names[0] ? find(QString::fromUtf16(names[0])) : -1;
      if (at < 0)
        hr = DISP_E_UNKNOWNNAME;
      else
        ids[i] = at == defaultIndex_ ? DISPID_VALUE : at + 1;
    }
    return hr;
  }

  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep,
                 UINT *argErr) override {
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // Clears the text of an earlier call, so that automationLastError speaks of this one.
    setLastError(QString());
    // Ids are positions plus one, which leaves 0 free for the default member: position 2 has id 3.
    // Without a default, id 0 gives -1 and is refused below.
    const int at = id == DISPID_VALUE ? defaultIndex_ : id - 1;
    if (at < 0 || at >= static_cast<int>(members_->members.size())) return DISP_E_MEMBERNOTFOUND;
    const Member &m = members_->members[at];
    // Static storage is zeroed, so a missing parameter block reads as no arguments.
    static DISPPARAMS none;
    if (!params) params = &none;
    // Overwrites without freeing, so the caller's variant must not own anything. It stays empty
    // when the call returns no value.
    if (result) VariantInit(result);

    QDBusMessage call;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    QString resultType;
    if (m.property) {
      if (put) {
        if (!m.writable) return DISP_E_MEMBERNOTFOUND;
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // By automation's convention the new value of a put is a named argument with the id
        // DISPID_PROPERTYPUT.
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
          return DISP_E_PARAMNOTOPTIONAL;
        QVariant value;
        if (HRESULT hr = toDBus(params->rgvarg[0], m.type, &value); FAILED(hr)) {
          if (argErr) *argErr = 0;
          return hr;
        }
        call = QDBusMessage::createMethodCall(binding_->owner, path_, propertiesInterface, QStringLiteral("Set"));
        // Set takes its value as a D-Bus variant; the wrapper gives it that type while the content
        // keeps the property's own.
        call.setArguments({interface_, m.name, QVariant::fromValue(QDBusVariant(value))});
      } else {
        if (!(flags & DISPATCH_PROPERTYGET) || !m.readable) return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
        if (params->cArgs) return DISP_E_BADPARAMCOUNT;
        call = QDBusMessage::createMethodCall(binding_->owner, path_, propertiesInterface, QStringLiteral("Get"));
        call.setArguments({interface_, m.name});
      }
    } else {
      // A method answers both a call and a read, as automation objects do.
      if (put || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
      if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
      // The count must match exactly, since introspection data has no optional arguments.
      if (params->cArgs != static_cast<UINT>(m.in.size())) return DISP_E_BADPARAMCOUNT;
      QVariantList args;
      args.reserve(m.in.size());
      for (UINT i = 0; i < params->cArgs; ++i) {
        // The parameter block holds the last argument first.
        QVariant a;
        // With three arguments, the first is at index 2 and the last at index 0.
        if (HRESULT hr = toDBus(params->rgvarg[params->cArgs - 1 - i], m.in[i], &a); FAILED(hr)) {
          // Reports the index in the parameter block, so a bad first argument of three is 2.
          if (argErr) *argErr = params->cArgs - 1 - i;
          return hr;
        }
        args << a;
      }
      call = QDBusMessage::createMethodCall(binding_->owner, path_, interface_, m.name);
      call.setArguments(args);
    }
    return send(call, result, excep);
  }

  HRESULT Load(LPCOLESTR fileName, DWORD) override {
    if (!fileName) return E_INVALIDARG;
    setLastError(QString());
    // The peer is outside the system: it gets the file's POSIX path.
    const std::string posix = mapPath(fromWide(fileName));
    QFileInfo info(QString::fromStdString(posix));
    // Checked before the call, so a missing file or a directory is told without reaching the
    // service.
    if (!info.isFile()) return STG_E_FILENOTFOUND;
    QDBusMessage call = QDBusMessage::createMethodCall(binding_->owner, path_, interface_, loadMethod_);
    // The path is made absolute because the service has its own working directory. A load method
    // the service lacks is not noticed until its error reply arrives.
    call.setArguments({info.absoluteFilePath()});
    return send(call, nullptr, nullptr);
  }

 private:
  // D-Bus names differ by case but automation names do not, so of two members that differ by case
  // alone the first is found. The message then carries the spelling from the introspection data.
  int find(const QString &name) const {
    for (std::size_t i = 0; i < members_->members.size(); ++i)
      if (members_->members[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
  }

  // Blocks the calling thread until the reply or the class's timeout. A failure code can also come
  // from converting the reply, in which case the service has already carried out the call and
  // excep is left untouched.
  HRESULT send(const QDBusMessage &call, VARIANT *result, EXCEPINFO *excep) {
    const QDBusMessage reply = binding_->conn.call(call, QDBus::Block, binding_->timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      const HRESULT hr = errorCode(*binding_, reply);
      if (excep) {
        *excep = EXCEPINFO{};
        const QString n = reply.errorName(), d = reply.errorMessage();
        // Both texts are new BSTRs that pass to the caller, who frees them.
        excep->bstrSource = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(n.utf16()), UINT(n.size()));
        excep->bstrDescription = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(d.utf16()), UINT(d.size()));
        excep->scode = hr;
      }
      return hr;
    }
    // Without a place for it the reply is dropped unconverted, so its object paths cost no
    // introspection.
    if (!result) return S_OK;
    const QVariantList out = reply.arguments();
    if (out.isEmpty()) return S_OK;
    if (out.size() == 1) return fromDBus(out.first(), binding_, interface_, result);
    // Several results come back as one array in the order the service sent them.
    return listToVariant(std::vector<QVariant>(out.begin(), out.end()), binding_, interface_, result);
  }

  ULONG refs_ = 1;
  // Shared by the objects that come from one busObject call, so they talk to the same process over
  // the same connection.
  std::shared_ptr<Binding> binding_;
  QString path_;
  QString interface_;
  std::shared_ptr<Interface> members_;
  int defaultIndex_ = -1;
  QString loadMethod_;
};

// An object passed back to its service as an argument goes as its path.
HRESULT pathOf(const VARIANT &v, QString *path) {
  if (v.vt == VT_BSTR) {
    *path = bstrText(v.bstrVal);
    // QDBusObjectPath empties itself when the text is no valid path: "/foo" passes, "foo" is a
    // type mismatch.
    return QDBusObjectPath(*path).path().isEmpty() ? DISP_E_TYPEMISMATCH : S_OK;
  }
  if (v.vt != VT_DISPATCH || !v.pdispVal) return DISP_E_TYPEMISMATCH;
  // Only the layer's own bus objects have a path.
  auto *object = dynamic_cast<BusObject *>(v.pdispVal);
  if (!object) return DISP_E_TYPEMISMATCH;
  *path = object->path();
  return S_OK;
}

HRESULT makeObject(const std::shared_ptr<Binding> &binding, const QString &path, const QString &preferred,
                   const QString &defaultMember, const QString &loadMethod, IDispatch **out) {
  *out = nullptr;
  if (path.isEmpty()) return DISP_E_TYPEMISMATCH;
  // Asked first so that a dead connection gives this code even where the introspection data is
  // cached.
  if (!binding->conn.isConnected()) return RPC_E_SERVER_DIED;
  std::shared_ptr<Introspected> data;
  if (HRESULT hr = introspect(*binding, path, &data); FAILED(hr)) return hr;
  // The interface asked for, else the object's first of its own.
  QString iface = data->interfaces.count(preferred) ? preferred : QString();
  // The final dot in the prefix limits the skipping to the bus's standard interfaces, such as
  // Properties and Introspectable; an org.freedesktop.Example is still taken.
  for (const QString &n : data->order)
    if (iface.isEmpty() && !n.startsWith(QLatin1String("org.freedesktop.DBus."))) iface = n;
  if (iface.isEmpty()) return E_NOINTERFACE;
  const std::shared_ptr<Interface> members = data->interfaces[iface];
  int defaultIndex = members->defaultIndex;
  // A name that matches no member leaves the index from the introspection data in place.
  if (!defaultMember.isEmpty())
    for (std::size_t i = 0; i < members->members.size(); ++i)
      if (members->members[i].name.compare(defaultMember, Qt::CaseInsensitive) == 0) defaultIndex = int(i);
  *out = static_cast<IDispatch *>(new BusObject(binding, path, iface, members, defaultIndex, loadMethod));
  return S_OK;
}

}  // namespace

HRESULT busObject(const ClassEntry &entry, bool activate, IDispatch **out) {
  *out = nullptr;
  const QDBusConnection c = busConnection(entry.systemBus);
  if (!c.isConnected()) {
    // No reply exists to take a text from, so one is made here.
    setLastError(QStringLiteral("no ") + (entry.systemBus ? "system" : "session") + " bus");
    return activate ? CO_E_SERVER_EXEC_FAILURE : MK_E_UNAVAILABLE;
  }
  QString owner = nameOwner(c, entry.service);
  if (owner.isEmpty()) {
    // Without activation an absent service is simply not running, and no last error is set.
    if (!activate) return MK_E_UNAVAILABLE;
    QDBusMessage m = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                    QStringLiteral("StartServiceByName"));
    // The second argument is the flags word, which D-Bus wants as an unsigned 32-bit integer,
    // hence 0u.
    m.setArguments({entry.service, 0u});
    // A class timeout of 2000 still allows 15000 for the start; one of 25000 is used as it is.
    const QDBusMessage r = c.call(m, QDBus::Block, std::max(entry.timeoutMs, serviceStartTimeoutMs));
    if (r.type() != QDBusMessage::ReplyMessage) {
      setLastError(r.errorName() + QStringLiteral(": ") + r.errorMessage());
      // The bus answers ServiceUnknown when it knows no way to start that name.
      return r.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ? CO_E_APPNOTFOUND
                                                                                          : CO_E_SERVER_EXEC_FAILURE;
    }
    // The start reply carries no unique name, so it is asked for separately. It is empty if the
    // service has already gone again.
    owner = nameOwner(c, entry.service);
    if (owner.isEmpty()) return CO_E_SERVER_EXEC_FAILURE;
  }
  // Records the owner found now; this object and the ones its results bring share it and do not
  // follow the name to a later process.
  auto binding = std::make_shared<Binding>();
  binding->conn = c;
  binding->service = entry.service;
  binding->owner = owner;
  binding->timeoutMs = entry.timeoutMs;
  return makeObject(binding, entry.path, entry.interface, entry.defaultMember, entry.loadMethod, out);
}

}  // namespace pf
