// The desktop view as the container of ActiveX controls: every control is a
// child window of the view, wrapped by a CZOOcxItem, created from its class
// or its state image, shown in run mode, drawn as a picture otherwise, and
// reporting its events and property notices to its vek's view.
#include "desktop/CZOOcxItem.h"

#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ToolsFacade.h"
#include "desktop/ZoBenchResource.h"
#include "kernel/model/ZoVekView.h"
#include "platform/automation/variant.h"
#include "platform/controls/control.h"
#include "platform/dialog/dialog.h"
#include "platform/window/window.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// The classes a control vek does not take.
const pf::CLSID kRefused[] = {
    {0x00028C00, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
    {0xA662C243, 0x6856, 0x11CF, {0x85, 0x0D, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}},
    {0x05589FA1, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}},
};

constexpr int kMMAnisotropic = 8;
constexpr UINT kFailedToCreate = 35092;
constexpr UINT kCaption = 35118;

std::string narrow(const std::u16string &wide) { return pf::fromWide(wide); }

// Device pixels to HIMETRIC (0.01 mm) on the screen.
int himetric(int pixels) { return pixels * 2540 / 96; }

// A record's corners may come swapped, so they are sorted first. With a scroll of 50, left 300 and
// right 100 become 250 and 50, giving a view rectangle at x 50 with a width of 200.
QRect deskToView(const ZOOCXRECT &r) {
  int sx = 0, sy = 0;
  NxBaseScroll(&sx, &sy);
  const int left = std::min(r.left, r.right) - sx, right = std::max(r.left, r.right) - sx;
  const int top = std::min(r.top, r.bottom) - sy, bottom = std::max(r.top, r.bottom) - sy;
  return QRect(left, top, right - left, bottom - top);
}

// Adds the width instead of using QRect::right(), which is left + width - 1. An ordered rectangle
// thus survives the trip to view coordinates and back unchanged, and the comparison in drawControl
// relies on that. Swapped corners come back sorted.
ZOOCXRECT viewToDesk(const QRect &r) {
  int sx = 0, sy = 0;
  NxBaseScroll(&sx, &sy);
  return ZOOCXRECT{r.left() + sx, r.top() + sy, r.left() + r.width() + sx, r.top() + r.height() + sy};
}

bool focusIn(QWidget *w) {
  QWidget *f = QApplication::focusWidget();
  return w && f && (f == w || w->isAncestorOf(f));
}

// Null as soon as one link of the chain is absent. Callers take null to mean there is nothing to
// draw into.
HDC vekViewDC(ZoVekView *view) {
  NxDraw *draw = view ? view->GetDraw() : nullptr;
  NxGraphicContext *gc = draw ? draw->GetGraphicContext() : nullptr;
  return gc ? gc->GetGCHandle() : nullptr;
}

// Appends "_<n>" to every name in the lists equal to `name`, the counter
// running across them.
template <class... Lists>
void renameAll(const std::string &name, int &counter, Lists &...lists) {
  // The lists hold pointers, so the new name lands in the item's own record. Two entries called
  // "Click" become "Click_1" and "Click_2", in the order the lists are passed.
  auto one = [&](auto &list) {
    for (auto *entry : list)
      if (entry->name == name) entry->name = name + "_" + std::to_string(counter++);
  };
  (one(lists), ...);
}

}  // namespace

// ---- the wrapper ----

// A control that gets the keyboard focus while shown is the active one; a
// shown control keeps its place on the desk top when the desk scrolls (the
// view paints then).
class OcxFocusWatch : public QObject {
 public:
  // Keeps a bare pointer: the item owns its watch and destroys it before the control, so the
  // pointer stays good for as long as the filter is installed.
  explicit OcxFocusWatch(CZOOcxItem *item) : item_(item) {}
  // Returns false on every path, so the watched widgets still receive their events.
  bool eventFilter(QObject *watched, QEvent *e) override {
    // deskRect_ is in desk coordinates, so after a scroll it maps to a new view rectangle. The
    // window is moved only when that differs from its geometry, which keeps a paint from causing
    // further moves.
    if (e->type() == QEvent::Paint && watched == item_->view_) {
      QWidget *w = item_->GetWindow();
      if (w && w->isVisible()) {
        const QRect want = deskToView(item_->deskRect_);
        if (w->geometry() != want) w->setGeometry(want);
      }
      return false;
    }
    if (e->type() == QEvent::FocusIn) {
      if (QWidget *w = item_->GetWindow(); w && w->isVisible() && (watched == w || w->isAncestorOf(qobject_cast<QWidget *>(watched))))
        item_->m_bActive = 1;
    }
    return false;
  }

 private:
  CZOOcxItem *item_;
};

// The constructor increments before it reads, so the first control gets 7001. An id of 0 marks a
// cleared slot in the view's ocxIds_.
unsigned &OcxControlCounter() {
  static unsigned counter = 7000;
  return counter;
}

CZOOcxItem::CZOOcxItem() : id_(++OcxControlCounter()) {}

// The order matters. Held arguments and the dispatch reference go while the control still exists,
// then the notify callback, which captures this item, is cut off, then the event filter goes, and
// the control and its widget go last.
CZOOcxItem::~CZOOcxItem() {
  ReleaseArgs();
  ReleaseTables();
  if (control_) control_->setNotify(nullptr);
  focusWatch_.reset();
  control_.reset();
}

QWidget *CZOOcxItem::GetWindow() const { return control_ ? control_->widget() : nullptr; }

// Only strings and interface pointers are owned by the copies made in CopyArgs. By-reference
// values point at the sender's storage and are left alone. Pointers and counts are reset, so a
// second call does nothing.
void CZOOcxItem::ReleaseArgs() {
  for (unsigned i = 0; i < m_nArgs; ++i) {
    pf::VARIANT &v = m_pArgs[i];
    if (v.vt == pf::VT_BSTR) pf::SysFreeString(v.bstrVal);
    else if ((v.vt == pf::VT_UNKNOWN || v.vt == pf::VT_DISPATCH) && v.punkVal) v.punkVal->Release();
  }
  delete[] m_pArgs;
  delete[] m_pNamedArgIds;
  m_pArgs = nullptr;
  m_pNamedArgIds = nullptr;
  m_nArgs = m_nNamedArgs = 0;
}

// The public table pointers and the last event and property point into the vectors cleared here,
// so they have to be nulled together with them.
void CZOOcxItem::ReleaseTables() {
  if (m_pDispatch) m_pDispatch->Release();
  m_pDispatch = nullptr;
  events_.clear();
  properties_.clear();
  methods_.clear();
  m_pEvents = nullptr;
  m_pMethods = nullptr;
  m_pProperties = nullptr;
  m_nEvents = m_nMethods = 0;
  m_pLastEvent = nullptr;
  m_pLastProperty = nullptr;
}

// What the view does with one control.
struct OcxSite {
  // Fills the vectors first, then makes the names unique, and only at the end publishes raw
  // pointers into the vectors. Taking the pointers earlier would leave them dangling when a
  // push_back reallocates.
  static void BuildTables(CZOOcxItem *item) {
    pf::Control *c = item->control_.get();
    // Events: the default source interface.
    for (const pf::ImplType &impl : c->implemented()) {
      // The mask covers the default, source and restricted bits (1, 2 and 4). Only the value 3
      // passes, so a restricted default source, which gives 7, is skipped.
      if ((impl.flags & 7) != (pf::IMPLTYPEFLAG_FDEFAULT | pf::IMPLTYPEFLAG_FSOURCE)) continue;
      item->m_iidEvents = impl.type.iid;
      for (const pf::FuncDesc &f : impl.type.funcs) {
        ZOOCXEVENT e;
        e.dispid = f.id;
        e.names = f.names;
        e.nNames = std::uint16_t(f.names.size());
        e.nParams = std::uint16_t(f.params.size());
        // For the standard key and mouse events the types follow from the id, whatever the
        // control's description lists for them.
        switch (f.id) {
          case pf::DISPID_KEYDOWN:
          case pf::DISPID_KEYUP: e.types = {pf::VARTYPE(pf::VT_BYREF | pf::VT_I2), pf::VT_I2}; break;
          case pf::DISPID_KEYPRESS: e.types = {pf::VARTYPE(pf::VT_BYREF | pf::VT_I2)}; break;
          case pf::DISPID_MOUSEDOWN:
          case pf::DISPID_MOUSEMOVE:
          case pf::DISPID_MOUSEUP: e.types = {pf::VT_I2, pf::VT_I2, pf::VT_I4, pf::VT_I4}; break;
          // A pointer parameter becomes a by-reference type: a pointer to VT_I2 is stored as
          // VT_BYREF | VT_I2, so a handler can tell it from a plain value.
          default:
            for (const pf::TypeDesc &t : f.params)
              e.types.push_back(t.vt == pf::VT_PTR ? pf::VARTYPE(pf::VT_BYREF | t.pointee) : t.vt);
        }
        // Counted again from the final type list, because the fixed types above may differ in
        // number from the described parameters.
        e.nParams = std::uint16_t(e.types.size());
        // The cut to 80 comes before MakeNamesUnique adds its suffix, so a renamed event can be
        // longer than 80.
        e.name = f.names.empty() ? std::string() : narrow(f.names[0]).substr(0, 80);
        item->events_.push_back(std::move(e));
      }
      break;
    }
    // Properties and methods: the one dispatch description.
    if (c->typeInfoCount() == 1) {
      const pf::TypeDescription &t = c->dispatchType();
      if (t.kind == pf::TKIND_DISPATCH || t.kind == pf::TKIND_INTERFACE) {
        item->m_nTypeKind = t.kind;
        // The reference stored here is the one ReleaseTables gives back. It stays null when the
        // control has no single dispatch description, and OcxControl then refuses method calls.
        item->m_pDispatch = c->dispatch();
        for (const pf::VarDesc &v : t.vars) {
          if (v.varkind != pf::VAR_DISPATCH || v.flags == pf::VARFLAG_FREADONLY) continue;
          ZOOCXPROPERTY p;
          p.dispid = v.id;
          p.name = narrow(v.name);
          // For these standard ids the type comes from the id and overrides the described one.
          // Other properties keep the type from the description.
          switch (v.id) {
            case pf::DISPID_APPEARANCE:
            case pf::DISPID_BORDERSTYLE: p.vt = pf::VT_I2; break;
            case pf::DISPID_CAPTION:
            case pf::DISPID_TEXT: p.vt = pf::VT_BSTR; break;
            case pf::DISPID_FONT: p.vt = pf::VT_DISPATCH; break;
            case pf::DISPID_HWND:
            case pf::DISPID_FORECOLOR:
            case pf::DISPID_BACKCOLOR: p.vt = pf::VT_I4; break;
            case pf::DISPID_ENABLED: p.vt = pf::VT_BOOL; break;
            default: p.vt = v.type.vt;
          }
          if (p.vt == pf::VT_USERDEFINED && v.type.userType >= 0 &&
              v.type.userType < int(c->userTypes().size())) {
            // The index was range checked above. For an enumeration vt stays VT_USERDEFINED, while
            // vtEnum holds the type of the underlying value and enumNames the names of its
            // constants.
            const pf::UserType &u = c->userTypes()[std::size_t(v.type.userType)];
            if (u.kind == pf::TKIND_ENUM) {
              p.vtEnum = u.valueType;
              for (const auto &k : u.constants)
                if (!(k.flags & pf::VARFLAG_FREADONLY)) p.enumNames.push_back(narrow(k.name));
            }
          }
          item->properties_.push_back(std::move(p));
        }
        for (const pf::FuncDesc &f : t.funcs) {
          ZOOCXMETHOD m;
          m.dispid = f.id;
          m.names = f.names;
          // Unlike the event types, a pointer parameter is stored as its bare pointee, without the
          // by-reference bit.
          for (const pf::TypeDesc &p : f.params) m.types.push_back(p.vt == pf::VT_PTR ? p.pointee : p.vt);
          m.invkind = f.invkind;
          m.vtResult = f.result.vt == pf::VT_PTR ? f.result.pointee : f.result.vt;
          // A property put gets one more parameter for the new value. Names {"Value"} with no
          // types become {"Value", "Value"} with one VT_VARIANT; if there are types already, the
          // last one is repeated. The counts below are taken after this.
          if (f.invkind & (pf::INVOKE_PROPERTYPUT | pf::INVOKE_PROPERTYPUTREF)) {
            if (!f.names.empty()) m.names.push_back(f.names[0]);
            m.types.push_back(m.types.empty() ? pf::VARTYPE(pf::VT_VARIANT) : m.types.back());
            m.vtResult = 0;
          }
          m.nNames = std::uint16_t(m.names.size());
          m.nParams = std::uint16_t(m.types.size());
          m.name = m.names.empty() ? std::string() : narrow(m.names[0]);
          item->methods_.push_back(std::move(m));
        }
      }
    }
    MakeNamesUnique(item);
    item->m_nEvents = std::uint16_t(item->events_.size());
    item->m_pEvents = item->events_.empty() ? nullptr : item->events_.data();
    item->m_nMethods = std::uint16_t(item->methods_.size());
    item->m_pMethods = item->methods_.empty() ? nullptr : item->methods_.data();
    item->propertyList_.nCount = int(item->properties_.size());
    item->propertyList_.pEntries = item->properties_.empty() ? nullptr : item->properties_.data();
    // Set even when the control has no properties; readers then find a count of 0 and null
    // entries. The event and method pointers are null in that case.
    item->m_pProperties = &item->propertyList_;
  }

  // Events take precedence over properties, and properties over methods; within a list the earlier
  // entry keeps its name. If an event, a property and a method are all called "Change", the
  // property becomes "Change_1" and the method "Change_2".
  static void MakeNamesUnique(CZOOcxItem *item) {
    std::vector<ZOOCXEVENT *> events;
    std::vector<ZOOCXPROPERTY *> properties;
    std::vector<ZOOCXMETHOD *> methods;
    for (auto &e : item->events_) events.push_back(&e);
    for (auto &p : item->properties_) properties.push_back(&p);
    for (auto &m : item->methods_) methods.push_back(&m);
    // A copy of the pointers after position i, so the entry whose name is being protected is never
    // renamed itself.
    auto later = [](auto &list, std::size_t i) { return std::vector(list.begin() + std::ptrdiff_t(i) + 1, list.end()); };
    // The vek's own slots keep their names.
    for (const char *fixed : {"InsertOCX", "ClearOCX", "ChangeData", "ProgramText", "ErrorText"}) {
      int counter = 1;
      renameAll(fixed, counter, events, properties, methods);
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      int counter = 1;
      const std::string name = events[i]->name;
      auto rest = later(events, i);
      renameAll(name, counter, rest, properties, methods);
    }
    // The second pass catches clashes made by the first. Properties "A_1", "A", "A" become "A_1",
    // "A", "A_1" in pass one, and pass two turns the last into "A_1_1".
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < properties.size(); ++i) {
        int counter = 1;
        const std::string name = properties[i]->name;
        auto rest = later(properties, i);
        renameAll(name, counter, rest, methods);
      }
    for (std::size_t i = 0; i < methods.size(); ++i) {
      int counter = 1;
      const std::string name = methods[i]->name;
      auto rest = later(methods, i);
      renameAll(name, counter, rest);
    }
  }

  // The arguments of the event, the last first in the notice, kept first first.
  static void CopyArgs(CZOOcxItem *item, const pf::DISPPARAMS *args) {
    // The item holds the arguments of one event at a time: they last until the next copy or the
    // item's destruction. A null record leaves it with none.
    item->ReleaseArgs();
    if (!args) return;
    item->m_nArgs = args->cArgs;
    item->m_pArgs = args->cArgs ? new pf::VARIANT[args->cArgs] : nullptr;
    for (unsigned i = 0; i < args->cArgs; ++i) {
      // With three arguments, rgvarg[2] is the first one and goes to m_pArgs[0].
      const pf::VARIANT &from = args->rgvarg[args->cArgs - 1 - i];
      pf::VARIANT &to = item->m_pArgs[i];
      // Types that the switch does not copy keep their vt with a zero value instead of stray
      // bytes.
      std::memset(&to, 0, sizeof to);
      to.vt = from.vt;
      switch (from.vt) {
        case pf::VT_I2:
        case pf::VT_BOOL: to.iVal = from.iVal; break;
        case pf::VT_I4:
        case pf::VT_R4:
        case pf::VT_ERROR: to.lVal = from.lVal; break;
        case pf::VT_DISPATCH:
        case pf::VT_UNKNOWN:
          // Held with a reference of the copy's own, dropped at release.
          to.punkVal = from.punkVal;
          if (to.punkVal) to.punkVal->AddRef();
          break;
        case pf::VT_R8:
        case pf::VT_CY:
        case pf::VT_DATE: to.dblVal = from.dblVal; break;
        // Copied by length, so a string with zero characters inside is kept whole.
        case pf::VT_BSTR: to.bstrVal = pf::SysAllocStringLen(from.bstrVal, pf::SysStringLen(from.bstrVal)); break;
        case pf::VT_VARIANT: break;
        default:
          // Only the address is taken over, so a handler that writes through it changes the
          // sender's variable, such as the key code of a key press. The address is good only as
          // long as the sender keeps that storage.
          if ((from.vt & pf::VT_BYREF) && (from.vt & pf::VT_TYPEMASK) >= pf::VT_I2 &&
              (from.vt & pf::VT_TYPEMASK) <= pf::VT_UNKNOWN)
            to.byref = from.byref;
          break;
      }
    }
    // The ids keep the order of the notice, while the arguments were reversed. Named id i
    // therefore belongs to m_pArgs[m_nArgs - 1 - i].
    item->m_nNamedArgs = args->cNamedArgs;
    if (args->cNamedArgs) {
      item->m_pNamedArgIds = new int[args->cNamedArgs];
      for (unsigned i = 0; i < args->cNamedArgs; ++i) item->m_pNamedArgIds[i] = args->rgdispidNamedArgs[i];
    }
  }

  // An event (args given) or a property notice of the control.
  static void OnNotify(CZOOcxItem *item, pf::DISPID id, pf::DISPPARAMS *args) {
    item->m_dispidLast = id;
    QWidget *w = item->GetWindow();
    // An event reaches the vek only while the item is active and the keyboard focus lies inside
    // its window. The property search below asks for neither.
    if (args && item->m_pEvents && item->m_bActive) {
      for (ZOOCXEVENT &e : item->events_) {
        if (e.dispid != id) continue;
        item->m_pLastEvent = &e;
        if (!focusIn(w)) return;
        CopyArgs(item, args);
        NxSendEvent(item->m_pVekView, ZO_EVENT_OCXEVENT, item);
        // When the focus has ended up on the view after the vek handled the event, the control
        // gets it back, so that typing goes on there.
        if (item->view_ && QApplication::focusWidget() == item->view_ && item->GetWindow())
          item->GetWindow()->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
    for (ZOOCXPROPERTY &p : item->properties_)
      if (p.dispid == id) {
        item->m_pLastProperty = &p;
        NxSendEvent(item->m_pVekView, ZO_EVENT_OCXPROPERTY, item);
        return;
      }
  }

// Makes the control of the record's class (or of the state image) on the
// item; 0 when it cannot be made.
  static int Create(CZOView *view, CZOOcxItem *item, ZOOCX_INFORMATION *info, const QByteArray *image, bool background) {
  // Up to the check for a widget, a failure returns 0 with the record untouched. The caller owns
  // the item and deletes it in that case.
  const QRect rect = deskToView(info->rcPosition);
  for (const pf::CLSID &refused : kRefused)
    if (info->clsid == refused) return 0;
  pf::HRESULT hr = pf::S_OK;
  item->control_ = pf::Control::create(info->clsid, view, image, &hr);
  QWidget *w = item->GetWindow();
  if (!w) return 0;
  item->view_ = view;
  w->setGeometry(rect);
  // ContainOcxItem recognises the control's window by this property.
  w->setProperty("zoControlId", item->GetID());
  item->focusWatch_ = std::make_unique<OcxFocusWatch>(item);
  w->installEventFilter(item->focusWatch_.get());
  view->installEventFilter(item->focusWatch_.get());
  for (QWidget *child : w->findChildren<QWidget *>()) child->installEventFilter(item->focusWatch_.get());
  OcxSite::BuildTables(item);
  // Set after BuildTables because OnNotify walks those tables. The callback holds a bare item
  // pointer, which the destructor takes back with setNotify(nullptr).
  item->control_->setNotify([item](pf::DISPID id, pf::DISPPARAMS *args) { OcxSite::OnNotify(item, id, args); });
  item->m_pVekView = info->pVekView;
  info->pItem = item;
  // The record gets the class the control itself reports.
  info->clsid = item->control_->clsid();
  if (background) {
    for (const ZOOCXPROPERTY &p : item->properties_)
      if (p.dispid == pf::DISPID_BACKCOLOR) {
        // Packed with red in the lowest byte: red 255, green 128, blue 0 give 255 + 256 * 128 =
        // 33023.
        const LONG colour = LONG((info->wRed & 0xFF) + 256 * (info->wGreen & 0xFF) + 65536 * (info->wBlue & 0xFF));
        const void *args[] = {&colour};
        const unsigned char types[] = {pf::VT_I4, 0};
        pf::invokeHelper(item->m_pDispatch, pf::DISPID_BACKCOLOR, pf::DISPATCH_PROPERTYPUT, pf::VT_EMPTY, nullptr,
                         types, args);
      }
  }
  // The extent given is the site's: the widget takes any.
  item->m_bCreated = 1;
  // The record gets the place the widget really took, with its corners sorted.
  info->rcPosition = item->deskRect_ = viewToDesk(w->geometry());
  return 1;
}

  // Has to follow each setGeometry made for the item. Otherwise the focus watch would move a shown
  // window back to the old deskRect_ at the view's next paint.
  static void Remember(CZOOcxItem *item, QWidget *w) { item->deskRect_ = viewToDesk(w->geometry()); }

  // The picture of the control to the vek, while the vek view draws.
  static void SendPicture(CZOOcxItem *item, ZoVekView *vekView) {
    if (!item->control_ || !vekViewDC(vekView)) return;
    pf::Bitmap *b = item->control_->picture();
    if (!b) return;
    item->m_mfp.mm = kMMAnisotropic;
    // 96 pixels make 2540 units, one inch. The division drops the remainder, so 100 pixels give
    // 2645.
    item->m_mfp.xExt = himetric(pf::bitmapWidth(b));
    item->m_mfp.yExt = himetric(pf::bitmapHeight(b));
    // The bitmap is lent to the receiver for the length of the event only: the field is cleared
    // and the bitmap deleted right after NxSendEvent returns.
    item->m_mfp.hMF = b;
    item->m_bDrawn = 1;
    NxSendEvent(item->m_pVekView, ZO_EVENT_OCXPICTURE, item);
    item->m_mfp.hMF = nullptr;
    pf::deleteBitmap(b);
  }
};

// ---- the view's operations ----

namespace {

// Only schedules a repaint. When it comes, the focus watches also put shown controls back at their
// desk places.
void updateAllViews(CZOView *view) { view->update(); }

void placeWindow(CZOView *view, CZOOcxItem *item, ZOOCX_INFORMATION *info, bool show) {
  QWidget *w = item->GetWindow();
  if (!w) return;
  w->setGeometry(deskToView(info->rcPosition));
  OcxSite::Remember(item, w);
  if (!show) {
    w->hide();
    item->m_bActive = 0;
    return;
  }
  w->show();
  // The active flag is set directly as well as by the focus watch, since Qt may deliver the focus
  // event later, for instance when the window is not the active one.
  if (info->bFocus) {
    w->setFocus(Qt::OtherFocusReason);
    item->m_bActive = 1;
  } else {
    item->m_bActive = 0;
    // The frame gives the focus on to its view.
    view->setFocus(Qt::OtherFocusReason);
  }
}

int showOrHide(CZOView *view, ZOOCX_INFORMATION *info, bool show) {
  CZOOcxItem *item = info->pItem;
  if (!item || !item->m_bCreated) return 1;
  QWidget *w = item->GetWindow();
  // An inactive control is shown only if the focus is already in it or on the view, so it does not
  // take the focus from some other window. The request still counts as done.
  if (show && !item->m_bActive && !focusIn(w) && QApplication::focusWidget() != view) return 1;
  placeWindow(view, item, info, show);
  return 1;
}

int drawControl(CZOView *view, ZOOCX_INFORMATION *info) {
  CZOOcxItem *item = info->pItem;
  if (!item) return 1;
  // Stays 0 unless the print drawing succeeds or SendPicture has a picture to send; showing the
  // live window does not set it.
  item->m_bDrawn = 0;
  HDC dc = vekViewDC(info->pVekView);
  if (info->bPrint) {
    // Printing: the control's own drawing into the printer's context.
    if (dc && item->GetControl()) {
      const ZOOCXRECT &r = info->rcPosition;
      pf::Rect at{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                  std::max(r.top, r.bottom)};
      item->m_bDrawn = item->GetControl()->draw(dc, at) ? 1 : 0;
    }
    return 1;
  }
  QWidget *w = item->GetWindow();
  if (item->m_bCreated && w && info->bWindowed) {
    const ZOOCXRECT now = viewToDesk(w->geometry());
    // A window that is visible and in place is left alone, because placeWindow would also shift
    // the keyboard focus on every draw.
    if (w->isVisible() && std::memcmp(&now, &info->rcPosition, sizeof now) == 0) return 1;
    placeWindow(view, item, info, true);
    info->rcPosition = viewToDesk(w->geometry());
    return 1;
  }
  // The picture is sent instead of showing the window, but the window still follows the record's
  // position so that a later showing starts from the right place.
  if (item->m_bCreated && w) {
    w->setGeometry(deskToView(info->rcPosition));
    OcxSite::Remember(item, w);
    info->rcPosition = viewToDesk(w->geometry());
  }
  OcxSite::SendPicture(item, info->pVekView);
  return 1;
}

int saveImage(CZOOcxItem *item, QByteArray *image) {
  return item && item->GetControl() && item->GetControl()->save(image);
}

}  // namespace

// The operation decides the type behind the untyped record: ZOOCX_INVOKE for a method call,
// ZOOCX_INFORMATION for all others. A mismatched pair would be read as the wrong structure.
int CZOView::OcxControl(int op, void *record) {
  if (!record) return 0;
  if (op == ZOOCX_INVOKEMETHOD) {
    auto *call = static_cast<ZOOCX_INVOKE *>(record);
    if (!call->pItem || !call->pItem->m_pDispatch) return 0;
    const pf::HRESULT hr = pf::invokeHelper(call->pItem->m_pDispatch, call->dispid, call->wFlags, call->vtRet,
                                            call->pvRet, call->pbParamInfo, call->pArgs);
    return pf::SUCCEEDED(hr) ? 1 : 0;
  }
  auto *info = static_cast<ZOOCX_INFORMATION *>(record);
  switch (op) {
    case ZOOCX_DELETE: {
      if (CZOOcxItem *item = info->pItem) {
        // The slot is zeroed, not erased, and ContainOcxItem passes over zeros.
        for (unsigned &id : ocxIds_)
          if (id == item->GetID()) id = 0;
        delete item;
      }
      info->pItem = nullptr;
      return 1;
    }
    case ZOOCX_COPY:
    case ZOOCX_LOAD: {
      QByteArray image;
      bool ok = true;
      if (op == ZOOCX_COPY) {
        ok = saveImage(info->pItem, &image);
      } else {
        // A length of 0 is accepted even without data and gives an empty image; a negative length,
        // or a length without data, fails with nError -5.
        if (info->nLength < 0 || (info->nLength > 0 && !info->pData)) ok = false;
        else image = QByteArray(info->pData, info->nLength);
      }
      auto *item = ok ? new CZOOcxItem : nullptr;
      // For a copy pItem was the source until its state was saved. It is cleared now, and Create
      // enters the new item on success.
      if (ok) info->pItem = nullptr;
      if (ok && !OcxSite::Create(this, item, info, &image, false)) {
        delete item;
        item = nullptr;
        ok = false;
      }
      if (ok) {
        updateAllViews(this);
        // Create leaves the visibility open; this shows the window for bWindowed 1 and hides it
        // otherwise.
        showOrHide(this, info, info->bWindowed == 1);
        ocxIds_.push_back(item->GetID());
      } else {
        info->nError = -5;
      }
      if (op == ZOOCX_COPY) drawControl(this, info);
      return ok ? 1 : 0;
    }
    case ZOOCX_ACTIVE: return showOrHide(this, info, true);
    case ZOOCX_DEACTIVE: return showOrHide(this, info, false);
    case ZOOCX_DRAW: return drawControl(this, info);
    case ZOOCX_PROPERTYPAGE: {
      pf::Control *c = info->pItem ? info->pItem->GetControl() : nullptr;
      return c && pf::SUCCEEDED(c->doVerb(pf::OLEIVERB_PROPERTIES, this)) ? 1 : 0;
    }
    case ZOOCX_INSERT: {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      auto *item = new CZOOcxItem;
      const int made = OcxSite::Create(this, item, info, nullptr, true);
      // The wait cursor is taken off before a message box can appear, so the user does not answer
      // it under an hourglass.
      QApplication::restoreOverrideCursor();
      if (!made) {
        delete item;
        info->pItem = nullptr;
        // The tools are switched off while the modal box is open; each path past this call has to
        // reach TOOLSActivate.
        TOOLSDeactivate();
        const std::string text = GetResourceString(kFailedToCreate), caption = GetResourceString(kCaption);
        pf::messageBox(Window(), text.c_str(), caption.c_str(), pf::mb::Ok | pf::mb::IconAsterisk);
        TOOLSActivate();
        return 0;
      }
      updateAllViews(this);
      ocxIds_.push_back(item->GetID());
      return 1;
    }
    case ZOOCX_SAVE: {
      QByteArray image;
      if (!saveImage(info->pItem, &image)) {
        info->nError = -5;
        return 0;
      }
      info->nLength = int(image.size());
      // The array passes to the caller, to be freed with delete[]. It has one extra byte for a
      // closing zero that nLength does not count: 10 bytes of state need an array of 11.
      info->pData = new char[std::size_t(image.size()) + 1];
      std::memcpy(info->pData, image.constData(), std::size_t(image.size()));
      info->pData[image.size()] = 0;
      return 1;
    }
    // Frees raw storage without running destructors. Null members are allowed, and clearing them
    // makes a repeated call harmless.
    case ZOOCX_DELETEMEMBER:
      ::operator delete(info->pExtra1);
      ::operator delete(info->pExtra2);
      ::operator delete(info->pExtra3);
      info->pExtra1 = info->pExtra2 = info->pExtra3 = nullptr;
      return 1;
    default: return 1;
  }
}

// Answers only the user mode and the dead state; 0 means no value was given. VariantInit does not
// free old contents, so the caller must pass a variant that owns nothing.
int CZOView::OnAmbientProperty(CZOOcxItem *item, int dispid, pf::VARIANT *value) const {
  if (!item || !value || (dispid != pf::DISPID_AMBIENT_USERMODE && dispid != pf::DISPID_AMBIENT_UIDEAD)) return 0;
  pf::VariantInit(value);
  value->vt = pf::VT_BOOL;
  const BOOL on = dispid == pf::DISPID_AMBIENT_USERMODE ? item->m_bUserMode : item->m_bUIDead;
  // An automation true is -1, so the BOOL is translated and not copied.
  value->boolVal = on ? pf::VARIANT_TRUE : pf::VARIANT_FALSE;
  return 1;
}

// Climbs the parents from the window, because the focus or a click may be in a child deep inside a
// control. The view itself is not tested, and a null window gives 0.
int CZOView::ContainOcxItem(QWidget *window) const {
  for (QWidget *w = window; w && w != this; w = w->parentWidget()) {
    bool ok = false;
    const unsigned id = w->property("zoControlId").toUInt(&ok);
    if (ok && id && std::find(ocxIds_.begin(), ocxIds_.end(), id) != ocxIds_.end()) return 1;
  }
  return 0;
}

// Without a desktop view every operation reports 0, the same as a failed one.
char CallOcxControl(ZOOCXOPERATETYPE op, void *record) {
  CZOView *view = TheZOView();
  if (!view) return 0;
  return view->OcxControl(op, record) ? 1 : 0;
}
