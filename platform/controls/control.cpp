/*
 * Wraps a Qt widget as an automation control by reading its properties, methods and signals from
 * the meta-object and giving them dispatch identifiers. Control::create makes the widget,
 * describes it, connects its signals and input filter, then applies the saved state. Calls come in
 * through DispatchObject, which looks up the identifier in the shared Impl; events go out through
 * SignalRelay and InputWatch, which have Impl notify the container. Saving, loading and the
 * property page work from the same description. invokeHelper is the calling side: it packs typed
 * arguments into a dispatch call and unpacks the result.
 */
#include "platform/controls/control.h"

#include "platform/automation/automation_p.h"
#include "platform/automation/variant.h"
#include "platform/draw/image.h"
#include "platform/file/pathmap.h"
#include "platform/image/bitmap_p.h"
#include "platform/library/library.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QDateEdit>
#include <QDial>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <map>

namespace pf {
namespace {

using WidgetFactory = QWidget *(*)(const char *name, QWidget *parent);
// The function a control library has to export; makeWidget hands it the class name in UTF-8 and
// the parent.
constexpr const char *kWidgetFactorySymbol = "ZoCreateControlWidget";

// The widget classes every installation can name.
QWidget *builtinWidget(const QString &name, QWidget *parent) {
  if (name == "QCalendarWidget") return new QCalendarWidget(parent);
  if (name == "QDial") return new QDial(parent);
  if (name == "QSlider") return new QSlider(Qt::Horizontal, parent);
  if (name == "QSpinBox") return new QSpinBox(parent);
  if (name == "QDoubleSpinBox") return new QDoubleSpinBox(parent);
  if (name == "QLCDNumber") return new QLCDNumber(parent);
  if (name == "QProgressBar") return new QProgressBar(parent);
  if (name == "QLineEdit") return new QLineEdit(parent);
  if (name == "QPushButton") return new QPushButton(parent);
  if (name == "QCheckBox") return new QCheckBox(parent);
  if (name == "QDateEdit") return new QDateEdit(parent);
  return nullptr;
}

QWidget *makeWidget(const ClassEntry &entry, QWidget *parent) {
  // An entry without a library names one of the built-in widgets.
  if (entry.library.empty()) return builtinWidget(entry.widget, parent);
  static std::map<std::string, void *> loaded;  // kept for the process: widgets may outlive any count
  const std::string name = toSystemPath(entry.providerDir) + "\\" + entry.library;
  // The lookup creates a null slot for a new name. A failed load erases it again, so the next call
  // tries afresh.
  void *&lib = loaded[name];
  if (!lib) lib = loadLibrary(name);
  if (!lib) {
    loaded.erase(name);
    return nullptr;
  }
  auto factory = reinterpret_cast<WidgetFactory>(libraryExport(lib, kWidgetFactorySymbol));
  // A library without the export gives null, which create reports as CLASS_E_CLASSNOTAVAILABLE.
  return factory ? factory(entry.widget.toUtf8().constData(), parent) : nullptr;
}

// ---- types ----

VARTYPE vtOfMetaType(int id) {
  // VT_EMPTY marks a type that can't cross into automation, and describe leaves out the members
  // that need one. Both floating types widen to VT_R8, and a colour travels as a number.
  switch (id) {
    case QMetaType::Short:
    case QMetaType::UShort: return VT_I2;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::QColor: return VT_I4;
    case QMetaType::Float:
    case QMetaType::Double: return VT_R8;
    case QMetaType::Bool: return VT_BOOL;
    case QMetaType::QString: return VT_BSTR;
    case QMetaType::QDate:
    case QMetaType::QDateTime: return VT_DATE;
    default: return VT_EMPTY;
  }
}

// Day 0 of automation dates, which makes 1900-01-01 day 2.
const QDate kDateZero(1899, 12, 30);

// An invalid date is written as 0 and so reads back as day 0, not as invalid.
double oleDate(const QDate &d) { return d.isValid() ? double(kDateZero.daysTo(d)) : 0.0; }
QDate fromOleDate(double v) {
  // Tested before the cast below, since converting a huge or non-finite double to an integer is
  // undefined.
  if (!std::isfinite(v) || v < -700000 || v > 3000000) return QDate();
  // The time of day is dropped: 2.75 gives 1900-01-01.
  return kDateZero.addDays(static_cast<qint64>(std::floor(v)));
}

// Red is the low byte: red 255, green 128 and blue 0 give 0x0080FF. Alpha is lost, and
// fromOleColor ignores the top byte in turn.
std::uint32_t oleColor(const QColor &c) { return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16; }
QColor fromOleColor(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A variant's value as Qt's, by-reference values read through.
QVariant toQVariant(const VARIANT &v) {
  const bool ref = v.vt & VT_BYREF;
  switch (v.vt & VT_TYPEMASK) {
    case VT_UI1: return int(ref ? *v.pbVal : v.bVal);
    case VT_I2: return int(ref ? *v.piVal : v.iVal);
    case VT_I4: return int(ref ? *v.plVal : v.lVal);
    case VT_R4: return double(ref ? *v.pfltVal : v.fltVal);
    case VT_R8: return ref ? *v.pdblVal : v.dblVal;
    case VT_DATE: return fromOleDate(ref ? *v.pdblVal : v.date);
    case VT_BOOL: return (ref ? *v.pboolVal : v.boolVal) != 0;
    case VT_BSTR: {
      BSTR s = ref ? *v.pbstrVal : v.bstrVal;
      return s ? QString::fromUtf16(s, SysStringLen(s)) : QString();
    }
    // A variant by reference is followed to the value inside it; objects and unlisted types come
    // out invalid, which callers treat as a mismatch.
    case VT_VARIANT: return ref && v.pvarVal ? toQVariant(*v.pvarVal) : QVariant();
    default: return QVariant();
  }
}

// A Qt value of the meta-type as a variant of the type.
bool toVariant(const QVariant &q, VARTYPE vt, VARIANT *out) {
  // The type is set only at the end, so an unsupported one returns false with the variant empty. A
  // string made here belongs to the caller, who must clear it.
  VariantInit(out);
  switch (vt) {
    case VT_I2: out->iVal = static_cast<std::int16_t>(q.toInt()); break;
    case VT_I4:
      // QVariant has no integer conversion for a colour, so it is packed by hand.
      out->lVal = q.metaType().id() == QMetaType::QColor ? static_cast<LONG>(oleColor(q.value<QColor>())) : q.toInt();
      break;
    case VT_R8: out->dblVal = q.toDouble(); break;
    case VT_BOOL: out->boolVal = q.toBool() ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_DATE: out->date = oleDate(q.metaType().id() == QMetaType::QDateTime ? q.toDateTime().date() : q.toDate()); break;
    case VT_BSTR: {
      const QString s = q.toString();
      out->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(s.utf16()), UINT(s.size()));
      break;
    }
    default: return false;
  }
  out->vt = vt;
  return true;
}

// A value for a property or parameter of the meta-type, or an invalid one.
QVariant convertTo(const QVariant &given, int typeId) {
  if (!given.isValid()) return QVariant();
  // Colours and dates arrive as numbers, which QVariant would not convert to these types by
  // itself.
  if (typeId == QMetaType::QColor) return fromOleColor(std::uint32_t(given.toLongLong()));
  if (typeId == QMetaType::QDate && given.metaType().id() != QMetaType::QDate)
    return given.canConvert<double>() ? QVariant(fromOleDate(given.toDouble())) : QVariant();
  QVariant v = given;
  if (!v.convert(QMetaType(typeId))) return QVariant();
  return v;
}

std::u16string u16(const QString &s) { return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), std::size_t(s.size())); }

// Control members read as the type description names them: first letter
// upper case, as control members are.
QString memberName(const QByteArray &name) {
  QString s = QString::fromLatin1(name);
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

IID iidFromText(const char *text) {
  IID iid;
  guidFromText(text, &iid);
  return iid;
}

}  // namespace

// ---- the control ----

struct Member {
  // What a dispatch identifier stands for. Property keeps a property index, Method and Signal a
  // method index; Stock and Input have no entry in the meta-object and keep -1.
  enum class Kind { Property, Stock, Method, Signal, Input };
  Kind kind;
  int index = -1;  // property or method index of the meta-object
};

namespace {

// Receives the widget's signals: each is connected to the slot number of
// its own method index.
class SignalRelay : public QObject {
 public:
  explicit SignalRelay(Control::Impl *d) : d_(d) {}
  int qt_metacall(QMetaObject::Call c, int id, void **a) override;

 private:
  // Not owned: Impl owns the relay, so the pointer holds for the relay's whole life.
  Control::Impl *d_;
};

// Key and mouse input of the widget and its children gives the stock events.
class InputWatch : public QObject {
 public:
  explicit InputWatch(Control::Impl *d) : d_(d) {}
  bool eventFilter(QObject *watched, QEvent *e) override;
  // The widget that took the last press. Moves with a button held and the release count as its
  // own, even when the pointer has left it.
  QWidget *pressTarget = nullptr;

 private:
  Control::Impl *d_;
};

class DispatchObject;

}  // namespace

struct Control::Impl {
  // Impl is the state that the control, its dispatch object, the relay and the filter share.
  // describe fills the type tables and the maps from the live widget; after that they serve as
  // lookups.
  CLSID clsid{};
  // The container may take its windows down first (at the end of the program).
  QPointer<QWidget> widget;
  // Entry 0 is the dispatch interface and entry 1 the event interface. describe must have sized
  // the vector before either accessor is used.
  std::vector<ImplType> implemented;
  std::vector<UserType> userTypes;
  std::map<DISPID, Member> members;
  std::map<int, DISPID> signalEvent;                    // signal method index -> event identifier
  // A multimap, because several properties may name the same notify signal.
  std::multimap<int, DISPID> notifyProperty;            // notify signal index -> property identifier
  Notify notify;
  std::unique_ptr<SignalRelay> relay;
  std::unique_ptr<InputWatch> input;
  // Made by the first Control::dispatch call; the control keeps one reference of its own until its
  // destructor.
  DispatchObject *dispatch = nullptr;

  TypeDescription &dispatchType() { return implemented[0].type; }
  TypeDescription &eventType() { return implemented[1].type; }

  void describe();
  void signalFired(int methodIndex, void **a);
  void fire(DISPID id, std::vector<VARIANT> &argsFirstFirst);
  QVariant read(DISPID id, const Member &m) const;
  bool write(DISPID id, const Member &m, const QVariant &value);
  int typeIdOf(const Member &m) const;
};

namespace {

int SignalRelay::qt_metacall(QMetaObject::Call c, int id, void **a) {
  // The base class takes its own method count off the identifier. create connects a signal to that
  // count plus the signal's index, so a signal with index 40 arrives here as 40 again.
  id = QObject::qt_metacall(c, id, a);
  if (id < 0) return id;
  if (c == QMetaObject::InvokeMetaMethod) d_->signalFired(id, a);
  return -1;
}

bool InputWatch::eventFilter(QObject *watched, QEvent *e) {
  auto *w = qobject_cast<QWidget *>(watched);
  QWidget *control = d_->widget;
  // The guarded pointer turns null when the container has already destroyed the widget.
  if (!w || !control) return false;
  const QEvent::Type t = e->type();
  if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
    // Once, where the key arrives first.
    if (w != QApplication::focusWidget()) return false;
    auto *k = static_cast<QKeyEvent *>(e);
    std::int16_t shift = 0;
    // Shift adds 1, Ctrl 2 and Alt 4, so Ctrl with Shift gives 3.
    if (k->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (k->modifiers() & Qt::ControlModifier) shift |= 2;
    if (k->modifiers() & Qt::AltModifier) shift |= 4;
    std::int16_t code = static_cast<std::int16_t>(virtualKeyFromQt(k->key(), k->modifiers()));
    std::vector<VARIANT> args(2);
    // The receiver gets a pointer to a local variable, valid only until fire returns.
    args[0].vt = VT_BYREF | VT_I2;
    args[0].piVal = &code;
    args[1].vt = VT_I2;
    args[1].iVal = shift;
    d_->fire(t == QEvent::KeyPress ? DISPID_KEYDOWN : DISPID_KEYUP, args);
    // Keys without text, or with a control character such as Enter, send KeyDown but no KeyPress.
    if (t == QEvent::KeyPress && !k->text().isEmpty() && k->text()[0].unicode() >= 0x20) {
      std::int16_t ascii = static_cast<std::int16_t>(k->text()[0].unicode());
      std::vector<VARIANT> press(1);
      press[0].vt = VT_BYREF | VT_I2;
      press[0].piVal = &ascii;
      d_->fire(DISPID_KEYPRESS, press);
      // A handler that sets the character to 0 takes the key away.
      if (ascii == 0) return true;
    }
    return false;
  }
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
      t != QEvent::MouseButtonDblClick)
    return false;
  auto *m = static_cast<QMouseEvent *>(e);
  // The event may belong to a child with coordinates of its own, so the point goes through global
  // coordinates to the control's.
  const QPoint at = control->mapFromGlobal(m->globalPosition().toPoint());
  // A release, or a move with a button held, belongs to the widget that was pressed; a press or a
  // plain move looks for the child under the pointer.
  QWidget *target = (m->buttons() && t != QEvent::MouseButtonPress) || t == QEvent::MouseButtonRelease ? pressTarget : nullptr;
  // Also reached for a double click and the release after it: Qt sends the double click in place
  // of the second press, so no press was recorded.
  if (!target) {
    target = control->childAt(at);
    if (!target) target = control;
  }
  // Qt offers a mouse event that a child ignores to its parent, and the filter sees it on both.
  // Accepting it on one target keeps it from being reported twice.
  if (w != target) return false;
  if (t == QEvent::MouseButtonPress) pressTarget = w;
  if (t == QEvent::MouseButtonDblClick) {
    std::vector<VARIANT> none;
    d_->fire(DISPID_DBLCLICK, none);
    return false;
  }
  // A move has no button of its own, so the held ones are reported; a press or release reports the
  // button that changed.
  const Qt::MouseButtons buttons = t == QEvent::MouseMove ? m->buttons() : Qt::MouseButtons(m->button());
  std::int16_t button = 0;
  // Left adds 1, right 2 and middle 4: a move with left and right held gives 3.
  if (buttons & Qt::LeftButton) button |= 1;
  if (buttons & Qt::RightButton) button |= 2;
  if (buttons & Qt::MiddleButton) button |= 4;
  std::int16_t shift = 0;
  if (m->modifiers() & Qt::ShiftModifier) shift |= 1;
  if (m->modifiers() & Qt::ControlModifier) shift |= 2;
  if (m->modifiers() & Qt::AltModifier) shift |= 4;
  std::vector<VARIANT> args(4);
  args[0].vt = VT_I2;
  args[0].iVal = button;
  args[1].vt = VT_I2;
  args[1].iVal = shift;
  args[2].vt = VT_I4;
  args[2].lVal = at.x();
  args[3].vt = VT_I4;
  args[3].lVal = at.y();
  const DISPID id = t == QEvent::MouseButtonPress ? DISPID_MOUSEDOWN : t == QEvent::MouseButtonRelease ? DISPID_MOUSEUP : DISPID_MOUSEMOVE;
  d_->fire(id, args);
  if (t == QEvent::MouseButtonRelease) {
    pressTarget = nullptr;
    // A click follows MouseUp and needs the left button let go inside the control; dragging out
    // before the release gives MouseUp alone.
    if (m->button() == Qt::LeftButton && control->rect().contains(at)) {
      std::vector<VARIANT> none;
      d_->fire(DISPID_CLICK, none);
    }
  }
  // Mouse events go on to the widget; only a KeyPress handler can hold an event back.
  return false;
}

// The control's font (stock Font): Name, Size in points, Bold, Italic and
// Underline, read from and written to the widget while it lives.
class FontObject final : public IDispatch {
 public:
  explicit FontObject(QWidget *w) : widget_(w) {}
  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch *>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG left = --count_;
    if (!left) delete this;
    return left;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
    if (!names || !ids || !count) return E_INVALIDARG;
    // The position in this table is the identifier that Invoke takes. The null keeps 1 free, and
    // Invoke refuses that number.
    static const char *const known[] = {"Name", nullptr, "Size", "Bold", "Italic", "Underline"};
    const QString wanted = QString::fromUtf16(names[0]);
    ids[0] = DISPID_UNKNOWN;
    for (int i = 0; i < 6; ++i)
      if (known[i] && wanted.compare(QLatin1String(known[i]), Qt::CaseInsensitive) == 0) ids[0] = i;
    return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                 UINT *) override {
    // A client may hold the font object longer than the widget lives; the guarded pointer then
    // reads null.
    if (!widget_) return CO_E_OBJNOTCONNECTED;
    if (id < 0 || id > 5 || id == 1) return DISP_E_MEMBERNOTFOUND;
    // Changes go into a copy that the widget takes as a whole, so a refused value leaves its font
    // untouched.
    QFont f = widget_->font();
    if (flags & DISPATCH_PROPERTYPUT) {
      if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      const QVariant v = toQVariant(params->rgvarg[0]);
      if (!v.isValid()) return DISP_E_TYPEMISMATCH;
      switch (id) {
        case 0: f.setFamily(v.toString()); break;
        case 2: {
          const double size = v.toDouble();
          if (!std::isfinite(size) || size <= 0 || size > 1000) return DISP_E_OVERFLOW;
          f.setPointSizeF(size);
          break;
        }
        case 3: f.setBold(v.toBool()); break;
        case 4: f.setItalic(v.toBool()); break;
        default: f.setUnderline(v.toBool()); break;
      }
      widget_->setFont(f);
      return S_OK;
    }
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (!result) return S_OK;
    switch (id) {
      case 0: return toVariant(f.family(), VT_BSTR, result) ? S_OK : E_FAIL;
      case 2: return toVariant(f.pointSizeF(), VT_R8, result) ? S_OK : E_FAIL;
      case 3: return toVariant(f.bold(), VT_BOOL, result) ? S_OK : E_FAIL;
      case 4: return toVariant(f.italic(), VT_BOOL, result) ? S_OK : E_FAIL;
      default: return toVariant(f.underline(), VT_BOOL, result) ? S_OK : E_FAIL;
    }
  }

 private:
  // Private, so that the object can end only through its last Release.
  ~FontObject() = default;
  QPointer<QWidget> widget_;
  // Starts at 1 for whoever creates the object, who therefore calls Release without an AddRef.
  ULONG count_ = 1;
};

// The control's dispatch interface.
class DispatchObject final : public IDispatch {
 public:
  explicit DispatchObject(Control::Impl *d) : d_(d) {}
  // Called by the control's destructor. Clients may keep references beyond it, and their calls
  // then return CO_E_OBJNOTCONNECTED instead of reaching freed state.
  void detach() { d_ = nullptr; }
  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch *>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG left = --count_;
    if (!left) delete this;
    return left;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
    if (!d_) return CO_E_OBJNOTCONNECTED;
    if (!names || !ids || !count) return E_INVALIDARG;
    const QString wanted = QString::fromUtf16(names[0]);
    auto match = [&](const std::u16string &n) {
      return QString::fromUtf16(n.data(), qsizetype(n.size())).compare(wanted, Qt::CaseInsensitive) == 0;
    };
    ids[0] = DISPID_UNKNOWN;
    // A property hides a function of the same name, since functions are tried only while nothing
    // has matched. Among properties the last match wins, among functions the first, so of several
    // overloads the earliest is found.
    for (const VarDesc &v : d_->dispatchType().vars)
      if (match(v.name)) ids[0] = v.id;
    for (const FuncDesc &f : d_->dispatchType().funcs)
      if (ids[0] == DISPID_UNKNOWN && match(f.names[0])) ids[0] = f.id;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Parameter names are not resolved: asking for more than the member's name fails, though
    // ids[0] is still filled in.
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                 UINT *) override;

 private:
  ~DispatchObject() = default;
  Control::Impl *d_;
  ULONG count_ = 1;
};

}  // namespace

int Control::Impl::typeIdOf(const Member &m) const {
  const QMetaObject *mo = widget->metaObject();
  if (m.kind == Member::Kind::Property) {
    const QMetaProperty p = mo->property(m.index);
    // Enum properties are passed as plain integers, whatever their own type.
    return p.isEnumType() ? QMetaType::Int : p.metaType().id();
  }
  return QMetaType::UnknownType;
}

// Builds the type tables and member maps from the widget's meta-object. Stock members have fixed
// identifiers; properties are numbered from 1, methods from 1001 and events from 2001, in the
// order of declaration. Adding a member to a widget class ahead of others therefore moves the
// numbers of those behind it.
void Control::Impl::describe() {
  // Sized before anything else, because disp and events below are references into this vector and
  // a later resize could leave them dangling.
  implemented.resize(2);
  implemented[0].flags = IMPLTYPEFLAG_FDEFAULT;
  implemented[0].type.kind = TKIND_DISPATCH;
  implemented[0].type.iid = iidFromText("{6A1F2D40-5C3E-4B7A-9E21-0D4C7B3A1E01}");
  implemented[1].flags = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
  implemented[1].type.kind = TKIND_DISPATCH;
  implemented[1].type.iid = iidFromText("{6A1F2D40-5C3E-4B7A-9E21-0D4C7B3A1E02}");
  TypeDescription &disp = dispatchType();
  TypeDescription &events = eventType();
  const QMetaObject *mo = widget->metaObject();

  // Stock properties first.
  auto stock = [&](DISPID id, const char *name, VARTYPE vt) {
    VarDesc v;
    v.id = id;
    v.name = u16(QString::fromLatin1(name));
    v.type.vt = vt;
    disp.vars.push_back(v);
    members[id] = Member{Member::Kind::Stock, -1};
  };
  stock(DISPID_ENABLED, "Enabled", VT_BOOL);
  stock(DISPID_BACKCOLOR, "BackColor", VT_I4);
  stock(DISPID_FORECOLOR, "ForeColor", VT_I4);
  stock(DISPID_FONT, "Font", VT_DISPATCH);

  // The class's own properties (those of the widget base are not the control's).
  DISPID next = 1;
  // Meta-object indices run from the base class down, so starting at QWidget's own count passes
  // over what every widget inherits.
  for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    VarDesc v;
    v.name = u16(memberName(p.name()));
    // A plain enum gets a user type that lists its constants. A flag set is described as a number,
    // since its values can be combined.
    if (p.isEnumType() && !p.isFlagType()) {
      const QMetaEnum e = p.enumerator();
      UserType u;
      for (int k = 0; k < e.keyCount(); ++k)
        u.constants.push_back(UserType::Constant{u16(QString::fromLatin1(e.key(k))), e.value(k), 0});
      v.type.vt = VT_USERDEFINED;
      // Taken before the push, so it is the index of the entry about to be added.
      v.type.userType = int(userTypes.size());
      userTypes.push_back(std::move(u));
    } else {
      v.type.vt = p.isFlagType() ? VARTYPE(VT_I4) : vtOfMetaType(p.metaType().id());
    }
    // Left before an identifier is drawn, so skipped properties make no gap in the numbering.
    if (v.type.vt == VT_EMPTY) continue;
    v.flags = p.isWritable() ? 0 : VARFLAG_FREADONLY;
    // The property named text takes the stock identifier and uses up no number.
    v.id = std::strcmp(p.name(), "text") == 0 ? DISPID_TEXT : next++;
    disp.vars.push_back(v);
    members[v.id] = Member{Member::Kind::Property, i};
    // Lets signalFired tell the container that the property has changed.
    if (p.hasNotifySignal()) notifyProperty.emplace(p.notifySignalIndex(), v.id);
  }

  // Methods and events from the class's own functions and signals.
  DISPID nextMethod = 1001, nextEvent = 2001;
  for (int i = QWidget::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
    const QMetaMethod m = mo->method(i);
    // moc lists a function with default arguments again for each shorter call; only the full form
    // is described.
    if (m.attributes() & QMetaMethod::Cloned) continue;
    const bool signal = m.methodType() == QMetaMethod::Signal;
    // Signals are taken whatever their access, while other functions must be public.
    if (!signal && (m.access() != QMetaMethod::Public || m.methodType() == QMetaMethod::Constructor)) continue;
    FuncDesc f;
    f.names.push_back(u16(memberName(m.name())));
    bool ok = true;
    for (int k = 0; k < m.parameterCount() && ok; ++k) {
      TypeDesc t;
      t.vt = vtOfMetaType(m.parameterType(k));
      // One parameter without an automation type drops the whole member, as a call could not
      // supply it.
      ok = t.vt != VT_EMPTY;
      f.params.push_back(t);
      const QByteArray pn = m.parameterNames().value(k);
      // names[0] is the member itself and the parameters follow from names[1]; those without a
      // name become arg1, arg2 and so on by position.
      f.names.push_back(u16(pn.isEmpty() ? QStringLiteral("arg%1").arg(k + 1) : QString::fromLatin1(pn)));
    }
    if (!ok) continue;
    if (m.returnType() != QMetaType::Void) {
      f.result.vt = vtOfMetaType(m.returnType());
      if (f.result.vt == VT_EMPTY) continue;
    }
    if (signal) {
      f.id = nextEvent++;
      events.funcs.push_back(f);
      signalEvent[i] = f.id;
      members[f.id] = Member{Member::Kind::Signal, i};
    } else {
      f.id = nextMethod++;
      disp.funcs.push_back(f);
      members[f.id] = Member{Member::Kind::Method, i};
    }
  }

  // The stock events of input.
  auto input = [&](DISPID id, const char *name, std::initializer_list<std::pair<const char *, VARTYPE>> params) {
    FuncDesc f;
    f.id = id;
    f.names.push_back(u16(QString::fromLatin1(name)));
    for (const auto &[pn, vt] : params) {
      f.names.push_back(u16(QString::fromLatin1(pn)));
      TypeDesc t;
      // A by-reference parameter is described as a pointer to its base type: VT_BYREF | VT_I2
      // becomes VT_PTR with VT_I2 as the pointee.
      if (vt & VT_BYREF) {
        t.vt = VT_PTR;
        t.pointee = VARTYPE(vt & VT_TYPEMASK);
      } else {
        t.vt = vt;
      }
      f.params.push_back(t);
    }
    events.funcs.push_back(f);
    // Listed with the others, though Invoke answers DISP_E_MEMBERNOTFOUND for it: an event is
    // sent, not called.
    members[id] = Member{Member::Kind::Input, -1};
  };
  input(DISPID_CLICK, "Click", {});
  input(DISPID_DBLCLICK, "DblClick", {});
  input(DISPID_KEYDOWN, "KeyDown", {{"KeyCode", VARTYPE(VT_BYREF | VT_I2)}, {"Shift", VT_I2}});
  input(DISPID_KEYPRESS, "KeyPress", {{"KeyAscii", VARTYPE(VT_BYREF | VT_I2)}});
  input(DISPID_KEYUP, "KeyUp", {{"KeyCode", VARTYPE(VT_BYREF | VT_I2)}, {"Shift", VT_I2}});
  input(DISPID_MOUSEDOWN, "MouseDown", {{"Button", VT_I2}, {"Shift", VT_I2}, {"X", VT_I4}, {"Y", VT_I4}});
  input(DISPID_MOUSEMOVE, "MouseMove", {{"Button", VT_I2}, {"Shift", VT_I2}, {"X", VT_I4}, {"Y", VT_I4}});
  input(DISPID_MOUSEUP, "MouseUp", {{"Button", VT_I2}, {"Shift", VT_I2}, {"X", VT_I4}, {"Y", VT_I4}});
}

// Sends one event and brings the receiver's changes back. The reversed list is a bitwise copy that
// is not cleared here, so strings in args stay the caller's to free.
void Control::Impl::fire(DISPID id, std::vector<VARIANT> &args) {
  if (!notify) return;
  // The receiver reads them as a dispatch call does: the last first.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params;
  // For MouseDown, given as Button, Shift, X, Y, rgvarg[0] is Y and rgvarg[3] is Button.
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = UINT(reversed.size());
  notify(id, &params);
  // By-reference values the receiver changed go back to the caller's.
  for (std::size_t i = 0; i < args.size(); ++i) args[i] = reversed[args.size() - 1 - i];
}

void Control::Impl::signalFired(int methodIndex, void **a) {
  // The properties this signal tells of, then the event.
  auto [from, to] = notifyProperty.equal_range(methodIndex);
  for (auto it = from; it != to; ++it)
    if (notify) notify(it->second, nullptr);
  // A notify signal with a parameter that describe couldn't express is still connected for its
  // property, but has no event to send.
  auto e = signalEvent.find(methodIndex);
  if (e == signalEvent.end()) return;
  const QMetaMethod m = widget->metaObject()->method(methodIndex);
  // Slot 0 of a is for the return value, so argument k is read from a[k + 1]. The strings made
  // from the arguments are freed below, after the receiver has returned.
  std::vector<VARIANT> args(std::size_t(m.parameterCount()));
  for (int k = 0; k < m.parameterCount(); ++k)
    toVariant(QVariant(m.parameterMetaType(k), a[k + 1]), vtOfMetaType(m.parameterType(k)), &args[std::size_t(k)]);
  fire(e->second, args);
  for (VARIANT &v : args) VariantClear(&v);
}

QVariant Control::Impl::read(DISPID id, const Member &m) const {
  if (m.kind == Member::Kind::Stock) {
    const QPalette pal = widget->palette();
    if (id == DISPID_ENABLED) return widget->isEnabled();
    if (id == DISPID_BACKCOLOR) return int(oleColor(pal.color(widget->backgroundRole())));
    if (id == DISPID_FORECOLOR) return int(oleColor(pal.color(widget->foregroundRole())));
    // The font has no plain value: Invoke handles it as an object, and save and the property page
    // pass it over.
    return QVariant();
  }
  const QMetaProperty p = widget->metaObject()->property(m.index);
  QVariant v = p.read(widget);
  // Enums and colours become integers here, so save and the property page can treat them like
  // other numbers.
  if (p.isEnumType()) v = v.toInt();
  if (v.metaType().id() == QMetaType::QColor) v = int(oleColor(v.value<QColor>()));
  return v;
}

bool Control::Impl::write(DISPID id, const Member &m, const QVariant &value) {
  if (m.kind == Member::Kind::Stock) {
    if (id == DISPID_ENABLED) {
      widget->setEnabled(value.toBool());
      return true;
    }
    // The font can't be written as a value and ends here too; Invoke copies it part by part
    // instead.
    if ((id != DISPID_BACKCOLOR && id != DISPID_FORECOLOR) || !value.canConvert<qlonglong>()) return false;
    const QColor c = fromOleColor(std::uint32_t(value.toLongLong()));
    QPalette pal = widget->palette();
    if (id == DISPID_BACKCOLOR) {
      // Widget classes paint with different roles, a line edit with Base and a button with Button,
      // so the colour is set for all three.
      for (QPalette::ColorRole r : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(r, c);
      // A child widget doesn't fill its own background by default, and the new colour might not
      // show.
      widget->setAutoFillBackground(true);
    } else {
      for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(r, c);
    }
    widget->setPalette(pal);
    // The stock colours have no entry in notifyProperty, so the container is told directly.
    // Ordinary properties report through their own signal.
    if (notify) notify(id, nullptr);
    return true;
  }
  if (m.kind != Member::Kind::Property) return false;
  const QMetaProperty p = widget->metaObject()->property(m.index);
  if (!p.isWritable()) return false;
  // The value is brought to the property's exact type first; what can't be converted is refused
  // before the widget is touched.
  QVariant v = convertTo(value, p.isEnumType() ? QMetaType::Int : p.metaType().id());
  if (!v.isValid()) return false;
  return p.write(widget, v);
}

namespace {

// Sorts the call by the kind of member: the font first, because its value is an object, then
// properties, then methods. Signals and input events are in the same map but fall through to
// DISP_E_MEMBERNOTFOUND.
HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                               UINT *) {
  if (!d_) return CO_E_OBJNOTCONNECTED;
  auto it = d_->members.find(id);
  if (it == d_->members.end()) return DISP_E_MEMBERNOTFOUND;
  const Member &m = it->second;
  const UINT argc = params ? params->cArgs : 0;
  if (id == DISPID_FONT) {
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      // Another font object's face, size and style.
      if (argc != 1) return DISP_E_BADPARAMCOUNT;
      const VARIANT &given = params->rgvarg[0];
      IDispatch *other = (given.vt & VT_TYPEMASK) == VT_DISPATCH
                             ? ((given.vt & VT_BYREF) ? (given.ppdispVal ? *given.ppdispVal : nullptr) : given.pdispVal)
                             : nullptr;
      if (!other) return DISP_E_TYPEMISMATCH;
      // A temporary font object on this control's widget, so each part is written through the same
      // checks as a client's own call.
      auto *mine = new FontObject(d_->widget);
      for (DISPID part : {0, 2, 3, 4, 5}) {
        VARIANT v;
        VariantInit(&v);
        DISPPARAMS none;
        // A part the other object can't supply is skipped, and the control keeps its own.
        if (SUCCEEDED(other->Invoke(part, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr))) {
          DISPID named = DISPID_PROPERTYPUT;
          DISPPARAMS put{&v, &named, 1, 1};
          mine->Invoke(part, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
        }
        VariantClear(&v);
      }
      // Gives back the reference the object started with, which deletes it.
      mine->Release();
      if (d_->notify) d_->notify(DISPID_FONT, nullptr);
      return S_OK;
    }
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (result) {
      VariantInit(result);
      result->vt = VT_DISPATCH;
      // The new object's first reference passes to the caller, so no AddRef is needed.
      result->pdispVal = new FontObject(d_->widget);
    }
    return S_OK;
  }
  if (m.kind == Member::Kind::Property || m.kind == Member::Kind::Stock) {
    const VarDesc *var = nullptr;
    for (const VarDesc &v : d_->dispatchType().vars)
      if (v.id == id) var = &v;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (argc != 1) return DISP_E_BADPARAMCOUNT;
      if (var && (var->flags & VARFLAG_FREADONLY)) return DISP_E_MEMBERNOTFOUND;
      return d_->write(id, m, toQVariant(params->rgvarg[0])) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (argc) return DISP_E_BADPARAMCOUNT;
    if (!result) return S_OK;
    // An enum property is described by a user type, but its value travels as a 32-bit number.
    const VARTYPE vt = var && var->type.vt != VT_USERDEFINED ? var->type.vt : VARTYPE(VT_I4);
    return toVariant(d_->read(id, m), vt, result) ? S_OK : DISP_E_TYPEMISMATCH;
  }
  if (m.kind != Member::Kind::Method || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  const QMetaMethod method = d_->widget->metaObject()->method(m.index);
  // Default arguments can't be left out, since only the full form of a method is described.
  if (int(argc) != method.parameterCount()) return DISP_E_BADPARAMCOUNT;
  // The generic arguments below hold mere pointers into these values, so the array has to last
  // until the call is over.
  QVariant values[10];
  QGenericArgument generic[10];
  for (int k = 0; k < method.parameterCount() && k < 10; ++k) {
    // rgvarg runs from the last argument to the first: of three, parameter 0 is rgvarg[2] and
    // parameter 2 is rgvarg[0].
    values[k] = convertTo(toQVariant(params->rgvarg[argc - 1 - k]), method.parameterType(k));
    if (!values[k].isValid()) return DISP_E_TYPEMISMATCH;
    generic[k] = QGenericArgument(method.parameterMetaType(k).name(), values[k].constData());
  }
  QVariant returned;
  QGenericReturnArgument back;
  if (method.returnType() != QMetaType::Void) {
    // A default value of the return type gives the method somewhere to write its result.
    returned = QVariant(method.returnMetaType(), nullptr);
    back = QGenericReturnArgument(method.returnMetaType().name(), returned.data());
  }
  if (!method.invoke(d_->widget, Qt::DirectConnection, back, generic[0], generic[1], generic[2], generic[3],
                     generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]))
    return DISP_E_EXCEPTION;
  if (result && returned.isValid()) toVariant(returned, vtOfMetaType(method.returnType()), result);
  return S_OK;
}

// ---- the state image ----

void put16(QByteArray &b, std::uint16_t v) {
  // Low byte first on any machine: 0x1234 is stored as 34 12.
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray &b, std::uint32_t v) {
  put16(b, std::uint16_t(v & 0xFFFF));
  put16(b, std::uint16_t(v >> 16));
}

// Reads what a damaged image cannot make it read past its end.
struct Reader {
  const QByteArray &b;
  qsizetype at = 0;
  bool ok = true;
  bool has(qsizetype n) {
    // A failure sticks: after one short read the later ones give 0 or nothing and don't move, so a
    // caller can read on and test ok once at the end. Comparing with what is left avoids the
    // overflow that at + n could run into.
    ok = ok && n >= 0 && b.size() - at >= n;
    return ok;
  }
  std::uint16_t u16() {
    if (!has(2)) return 0;
    // Each byte goes through an unsigned type, or values from 0x80 up would spread their sign into
    // the high byte.
    const auto v = std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
    at += 2;
    return v;
  }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    // The low half comes first, as put32 writes it; two statements fix the order of the reads.
    return lo | std::uint32_t(u16()) << 16;
  }
  QByteArray bytes(qsizetype n) {
    if (!has(n)) return QByteArray();
    QByteArray out = b.mid(at, n);
    at += n;
    return out;
  }
};

const char16_t kContents[] = u"Contents";

// The properties saved in the image, by name, as Qt values; false for a
// damaged image.
bool readImage(const QByteArray &image, std::vector<std::pair<QString, QVariant>> *out) {
  // The image is eight magic bytes, a 16-bit 1 and a stream count. Each stream has its name length
  // in characters, the name, a 32-bit byte length and its bytes.
  Reader r{image};
  if (r.bytes(8) != QByteArray(controlStorageMagic, 8) || r.u16() != 1) return false;
  const std::uint16_t streams = r.u16();
  QByteArray contents;
  bool found = false;
  for (std::uint16_t s = 0; s < streams && r.ok; ++s) {
    const std::uint16_t nameLength = r.u16();
    const QByteArray name = r.bytes(qsizetype(nameLength) * 2);
    const std::uint32_t length = r.u32();
    if (length > std::uint32_t(image.size())) return false;
    QByteArray bytes = r.bytes(qsizetype(length));
    // Sixteen bytes are the eight characters of the name without its closing 0. Streams with other
    // names are read past.
    if (r.ok && name == QByteArray(reinterpret_cast<const char *>(kContents), 16)) {
      contents = std::move(bytes);
      found = true;
    }
  }
  // The streams must fill the image exactly, so bytes left over count as damage just as a short
  // read does.
  if (!r.ok || !found || r.at != image.size()) return false;
  Reader c{contents};
  const std::uint32_t count = c.u32();
  // Each property takes more than one byte, so a count above the size can't be true.
  if (count > std::uint32_t(contents.size())) return false;
  for (std::uint32_t i = 0; i < count && c.ok; ++i) {
    const QString name = QString::fromUtf8(c.bytes(c.u16()));
    const std::uint16_t vt = c.u16();
    QVariant v;
    switch (vt) {
      case VT_I4: v = int(c.u32()); break;
      case VT_BOOL: v = c.u16() != 0; break;
      case VT_R8:
      case VT_DATE: {
        const QByteArray raw = c.bytes(8);
        double d = 0;
        // Copied instead of cast, because the bytes need not be aligned for a double.
        if (raw.size() == 8) std::memcpy(&d, raw.constData(), 8);
        if (!std::isfinite(d)) return false;
        v = vt == VT_DATE ? QVariant(fromOleDate(d)) : QVariant(d);
        break;
      }
      case VT_BSTR: {
        const std::uint32_t units = c.u32();
        if (units > std::uint32_t(contents.size())) return false;
        const QByteArray raw = c.bytes(qsizetype(units) * 2);
        v = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
        break;
      }
      // The size of an unknown type isn't known, so the entries after it couldn't be found.
      default: return false;
    }
    out->emplace_back(name, v);
  }
  return c.ok && c.at == contents.size();
}

}  // namespace

// ---- classes ----

std::vector<ControlClass> controlClasses() {
  std::vector<ControlClass> out;
  for (const ClassEntry *e : allClasses()) {
    if (e->widget.isEmpty()) continue;
    bool seen = false;
    // Several entries may share one class identifier; the first one met stands for them all.
    for (const ControlClass &c : out) seen |= c.clsid == e->clsid;
    if (seen) continue;
    out.push_back(ControlClass{e->progId.toStdString(), fromQString(e->caption.isEmpty() ? e->progId : e->caption),
                               e->clsid});
  }
  return out;
}

bool isControlClass(REFCLSID clsid) {
  const ClassEntry *e = classByClsid(clsid);
  return e && !e->widget.isEmpty();
}

Control::Control(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}

Control::~Control() {
  // Clients may still hold the dispatch object, so it is cut off before the control gives up its
  // own reference.
  if (d_->dispatch) {
    d_->dispatch->detach();
    d_->dispatch->Release();
  }
  // Emptied before the widget goes, so that signals fired during its destruction don't reach the
  // container.
  d_->notify = nullptr;
  // Null when the container has destroyed the widget already, and deleting null does nothing. The
  // relay and filter still exist here, since d_ is freed after this body.
  delete d_->widget.data();
}

// The steps depend on their order. The image is checked before a widget is made, describe needs
// the widget, the connections need the maps from describe, and saved values are matched by
// described name. No notify is set yet, so restoring tells the container nothing. On failure hr
// holds the reason and the result is null.
std::unique_ptr<Control> Control::create(REFCLSID clsid, QWidget *parent, const QByteArray *state, HRESULT *hr) {
  HRESULT dummy;
  if (!hr) hr = &dummy;
  const ClassEntry *entry = classByClsid(clsid);
  if (!entry || entry->widget.isEmpty()) {
    *hr = REGDB_E_CLASSNOTREG;
    return nullptr;
  }
  std::vector<std::pair<QString, QVariant>> saved;
  if (state && !state->isEmpty() && !readImage(*state, &saved)) {
    *hr = hresult(0x80030110);  // STG_E_DOCFILECORRUPT
    return nullptr;
  }
  QWidget *w = makeWidget(*entry, parent);
  if (!w) {
    *hr = CLASS_E_CLASSNOTAVAILABLE;
    return nullptr;
  }
  w->hide();
  auto d = std::make_unique<Impl>();
  d->clsid = clsid;
  d->widget = w;
  d->describe();
  d->relay = std::make_unique<SignalRelay>(d.get());
  const QMetaObject *mo = w->metaObject();
  std::vector<int> connected;
  for (const auto &[index, id] : d->signalEvent) connected.push_back(index);
  for (const auto &[index, id] : d->notifyProperty) connected.push_back(index);
  // A signal can be an event and a notify signal at once, or serve several properties. Two
  // connections would make signalFired run twice, so each index is kept once.
  std::sort(connected.begin(), connected.end());
  connected.erase(std::unique(connected.begin(), connected.end()), connected.end());
  for (int index : connected)
    QMetaObject::connect(w, index, d->relay.get(), QObject::staticMetaObject.methodCount() + index,
                         Qt::DirectConnection);
  (void)mo;
  d->input = std::make_unique<InputWatch>(d.get());
  w->installEventFilter(d->input.get());
  // Keys and clicks often go to an inner widget, such as the line edit of a spin box, so the
  // children present now are watched as well.
  for (QWidget *child : w->findChildren<QWidget *>()) child->installEventFilter(d->input.get());
  // Twice: a value set before its range comes into it the second time.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto &[name, value] : saved)
      for (const VarDesc &v : d->dispatchType().vars)
        if (!(v.flags & VARFLAG_FREADONLY) && QString::fromUtf16(v.name.data(), qsizetype(v.name.size())) == name)
          d->write(v.id, d->members[v.id], value);
  *hr = S_OK;
  return std::unique_ptr<Control>(new Control(std::move(d)));
}

QWidget *Control::widget() const { return d_->widget; }
const CLSID &Control::clsid() const { return d_->clsid; }
const std::vector<ImplType> &Control::implemented() const { return d_->implemented; }
const TypeDescription &Control::dispatchType() const { return d_->implemented[0].type; }
const std::vector<UserType> &Control::userTypes() const { return d_->userTypes; }

IDispatch *Control::dispatch() {
  if (!d_->dispatch) d_->dispatch = new DispatchObject(d_.get());
  // The object's first reference is the control's; this one is the caller's, who must release it.
  d_->dispatch->AddRef();
  return d_->dispatch;
}

HRESULT Control::invoke(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result) {
  IDispatch *object = dispatch();
  const HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, params, result, nullptr, nullptr);
  // Gives back the reference from dispatch; the control's own keeps the object for the next call.
  object->Release();
  return hr;
}

void Control::setNotify(Notify notify) { d_->notify = std::move(notify); }

bool Control::save(QByteArray *image) const {
  if (!image) return false;
  QByteArray contents;
  std::uint32_t count = 0;
  // Holds the place of the count, which is known only after the loop because some members are
  // skipped.
  put32(contents, 0);
  for (const VarDesc &v : d_->dispatchType().vars) {
    if (v.flags & VARFLAG_FREADONLY) continue;
    const Member &m = d_->members[v.id];
    // The widget class can declare a property as not stored; stock members have no meta-property
    // to ask.
    if (m.kind == Member::Kind::Property && !d_->widget->metaObject()->property(m.index).isStored()) continue;
    const QVariant value = d_->read(v.id, m);
    const QByteArray name = QString::fromUtf16(v.name.data(), qsizetype(v.name.size())).toUtf8();
    // Enums and 16-bit integers are saved as VT_I4, which keeps the types written here within
    // those readImage accepts.
    const VARTYPE vt = v.type.vt == VT_USERDEFINED || v.type.vt == VT_I2 ? VARTYPE(VT_I4) : v.type.vt;
    // Built apart and appended when whole, so a member left by the default case, such as the font,
    // leaves no half entry behind.
    QByteArray item;
    put16(item, std::uint16_t(name.size()));
    item.append(name);
    put16(item, vt);
    switch (vt) {
      case VT_I4: put32(item, std::uint32_t(value.toInt())); break;
      case VT_BOOL: put16(item, value.toBool() ? 1 : 0); break;
      case VT_R8:
      case VT_DATE: {
        const double d = vt == VT_DATE ? oleDate(value.toDate()) : value.toDouble();
        item.append(reinterpret_cast<const char *>(&d), 8);
        break;
      }
      case VT_BSTR: {
        const QString s = value.toString();
        put32(item, std::uint32_t(s.size()));
        item.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
        break;
      }
      default: continue;
    }
    contents.append(item);
    ++count;
  }
  // Low byte first, as put32 would write it: a count of 258 becomes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) contents[i] = char((count >> (8 * i)) & 0xFF);
  QByteArray out(controlStorageMagic, 8);
  // In order: the 1 that readImage demands after the magic, the number of streams, and the length
  // of the one name in characters.
  put16(out, 1);
  put16(out, 1);
  put16(out, 8);
  out.append(reinterpret_cast<const char *>(kContents), 16);
  put32(out, std::uint32_t(contents.size()));
  out.append(contents);
  *image = out;
  return true;
}

// The caller owns the bitmap and frees it with deleteBitmap, as draw does. A widget without area
// gives null.
Bitmap *Control::picture() const {
  QWidget *w = d_->widget;
  const QSize size = w->size();
  if (size.isEmpty()) return nullptr;
  Bitmap *b = createBitmap(size.width(), size.height(), screenDepth());
  if (!b) return nullptr;
  // The picture shows the control as it looks in use, also while the
  // window it lies in is disabled (printing does that): drawn for the while
  // outside that window.
  QWidget *parent = w->parentWidget();
  // isEnabled is also false when only an ancestor is disabled, while WA_ForceDisabled marks a
  // widget disabled by itself. A control switched off on its own account is thus still drawn as
  // disabled.
  const bool lent = parent && !w->isEnabled() && !w->testAttribute(Qt::WA_ForceDisabled);
  // Noted beforehand, because setParent hides the widget and may move it.
  const QRect geometry = w->geometry();
  const bool visible = w->isVisible();
  if (lent) {
    w->setParent(nullptr);
    w->setEnabled(true);
  }
  b->image.fill(w->palette().color(w->backgroundRole()));
  w->render(&b->image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  if (lent) {
    w->setParent(parent);
    w->setGeometry(geometry);
    w->setVisible(visible);
  }
  return b;
}

bool Control::draw(DC *dc, const Rect &at) const {
  if (!dc || at.empty()) return false;
  Bitmap *b = picture();
  if (!b) return false;
  // The control is drawn at its own size and the picture is then stretched, so the widget isn't
  // laid out anew for the target rectangle.
  const bool ok = stretchBlt(dc, at.left, at.top, at.width(), at.height(), b, 0, 0, bitmapWidth(b), bitmapHeight(b),
                             rop::SrcCopy);
  deleteBitmap(b);
  return ok;
}

// Handles the properties verb with a modal dialog. Cancel returns S_FALSE with nothing written,
// because values are applied only after the dialog is accepted.
HRESULT Control::doVerb(LONG verb, QWidget *owner) {
  if (verb != OLEIVERB_PROPERTIES) return E_NOTIMPL;
  // A page of the writable properties: numbers, texts and switches.
  QDialog dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Properties"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  // Remembers which member each editor belongs to. The dialog owns the editors and deletes them
  // when it goes out of scope.
  std::vector<std::pair<DISPID, QWidget *>> editors;
  for (const VarDesc &v : dispatchType().vars) {
    if (v.flags & VARFLAG_FREADONLY) continue;
    const Member &m = d_->members[v.id];
    const QVariant value = d_->read(v.id, m);
    QWidget *editor = nullptr;
    if (v.type.vt == VT_BOOL) {
      auto *box = new QCheckBox;
      box->setChecked(value.toBool());
      editor = box;
    } else if (v.type.vt == VT_I4 || v.type.vt == VT_R8 || v.type.vt == VT_BSTR || v.type.vt == VT_USERDEFINED) {
      auto *edit = new QLineEdit(value.toString());
      editor = edit;
    } else {
      // Dates, 16-bit numbers and objects get no row, so the page leaves them as they are.
      continue;
    }
    form->addRow(QString::fromUtf16(v.name.data(), qsizetype(v.name.size())), editor);
    editors.emplace_back(v.id, editor);
  }
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return S_FALSE;
  for (const auto &[id, editor] : editors) {
    // The editor's class tells the kind of value: a check box gives a switch, a line edit gives
    // text. write converts the text to the property's type, and an ordinary property whose text
    // doesn't convert keeps its value.
    const QVariant value = qobject_cast<QCheckBox *>(editor) ? QVariant(qobject_cast<QCheckBox *>(editor)->isChecked())
                                                             : QVariant(qobject_cast<QLineEdit *>(editor)->text());
    d_->write(id, d_->members[id], value);
  }
  return S_OK;
}

// ---- the dispatch call of containers ----

HRESULT invokeHelper(IDispatch *object, DISPID id, WORD flags, VARTYPE retType, void *ret,
                     const unsigned char *params, const void *const *args) {
  if (!object) return E_POINTER;
  std::vector<VARIANT> given;
  // params is a string of type codes ended by 0, and args[i] points to the value for params[i].
  // With a VT_I4 and a VT_BSTR, args[0] points to a LONG and args[1] to a char pointer.
  for (std::size_t i = 0; params && params[i]; ++i) {
    VARIANT v;
    VariantInit(&v);
    const void *a = args ? args[i] : nullptr;
    if (!a) return E_INVALIDARG;
    v.vt = params[i];
    switch (params[i]) {
      case VT_I2: v.iVal = *static_cast<const std::int16_t *>(a); break;
      case VT_I4: v.lVal = *static_cast<const LONG *>(a); break;
      case VT_R8:
      case VT_DATE: v.dblVal = *static_cast<const double *>(a); break;
      // Read as a 32-bit int and turned into the variant's own true value, so any non-zero number
      // counts as true.
      case VT_BOOL: v.boolVal = *static_cast<const int *>(a) ? VARIANT_TRUE : VARIANT_FALSE; break;
      // The text is taken in the system code page, and the new string is freed with the other
      // arguments after the call.
      case VT_BSTR: v.bstrVal = bstrFromMultiByte(*static_cast<const char *const *>(a)); break;
      case VT_DISPATCH:
        v.pdispVal = *static_cast<IDispatch *const *>(a);
        // Balances the Release that VariantClear makes after the call; the caller's own reference
        // is untouched.
        if (v.pdispVal) v.pdispVal->AddRef();
        break;
      default:
        for (VARIANT &g : given) VariantClear(&g);
        return DISP_E_BADVARTYPE;
    }
    given.push_back(v);
  }
  // Dispatch calls take the last argument first. From here the reversed copies stand for the
  // values, and only they are cleared, so each is released once.
  std::vector<VARIANT> reversed(given.rbegin(), given.rend());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS dp;
  dp.rgvarg = reversed.empty() ? nullptr : reversed.data();
  dp.cArgs = UINT(reversed.size());
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    // A property put has to mark the new value as a named argument with this identifier.
    dp.rgdispidNamedArgs = &named;
    dp.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  // With retType 0 the object is told that no result is wanted.
  HRESULT hr = object->Invoke(id, IID_NULL, GetSystemDefaultLCID(), flags, &dp, retType ? &result : nullptr, nullptr,
                              nullptr);
  for (VARIANT &g : reversed) VariantClear(&g);
  if (SUCCEEDED(hr) && retType && ret) {
    // The conversion follows the type asked for and not the one returned, so a VT_I4 result can be
    // fetched as a double or as text.
    const QVariant q = toQVariant(result);
    switch (retType) {
      case VT_I2: *static_cast<std::int16_t *>(ret) = static_cast<std::int16_t>(q.toInt()); break;
      case VT_I4: *static_cast<LONG *>(ret) = q.toInt(); break;
      case VT_R8: *static_cast<double *>(ret) = q.toDouble(); break;
      // Taken straight from the variant, because toQVariant keeps the day and loses the time.
      case VT_DATE: *static_cast<double *>(ret) = result.vt == VT_DATE ? result.date : q.toDouble(); break;
      case VT_BOOL: *static_cast<BOOL *>(ret) = q.toBool() ? 1 : 0; break;
      // ret has to point to a live std::string here, which receives the text in the system code
      // page.
      case VT_BSTR: *static_cast<std::string *>(ret) = fromQString(q.toString()); break;
      // The target must be an initialised variant, since VariantCopy clears it before filling it.
      case VT_VARIANT: VariantCopy(static_cast<VARIANT *>(ret), &result); break;
      case VT_DISPATCH: {
        // The caller's own reference.
        IDispatch *object = result.vt == VT_DISPATCH ? result.pdispVal : nullptr;
        // The clear below drops the result's reference, and without this one the caller could be
        // left with a pointer to a deleted object.
        if (object) object->AddRef();
        *static_cast<IDispatch **>(ret) = object;
        break;
      }
      default: hr = DISP_E_BADVARTYPE; break;
    }
  }
  VariantClear(&result);
  return hr;
}

}  // namespace pf
