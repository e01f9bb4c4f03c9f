#pragma once
// Controls: live widgets that a container places in one of its windows and
// reaches through automation. A control class is registered with the
// automation layer (a section with Widget=, see classes.h) and names a
// widget: one of the built-in widget classes, or one a provider library
// beside the registering classes.ini makes through its export
//   extern "C" QWidget *ZoCreateControlWidget(const char *name, QWidget *parent);
// The widget's meta-object is the control's type description: its writable
// properties are the dispatch interface's variables, its public slots and
// invokable methods the functions, its signals the functions of the event
// interface; key and mouse input adds the stock events.
#include "platform/automation/types.h"
#include "platform/draw/dc.h"
#include "platform/image/bitmap.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace pf {

inline constexpr VARTYPE VT_PTR = 26;
inline constexpr VARTYPE VT_USERDEFINED = 29;

enum : int { TKIND_ENUM = 0, TKIND_INTERFACE = 3, TKIND_DISPATCH = 4 };
enum : int { VAR_CONST = 2, VAR_DISPATCH = 3 };
enum : WORD { VARFLAG_FREADONLY = 1 };
enum : int { IMPLTYPEFLAG_FDEFAULT = 1, IMPLTYPEFLAG_FSOURCE = 2, IMPLTYPEFLAG_FRESTRICTED = 4 };
enum : int { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };

// Stock properties and events, and the ambient properties a container answers.
inline constexpr DISPID DISPID_BACKCOLOR = -501, DISPID_BORDERSTYLE = -504, DISPID_FONT = -512,
                        DISPID_FORECOLOR = -513, DISPID_ENABLED = -514, DISPID_HWND = -515, DISPID_TEXT = -517,
                        DISPID_CAPTION = -518, DISPID_APPEARANCE = -520;
inline constexpr DISPID DISPID_CLICK = -600, DISPID_DBLCLICK = -601, DISPID_KEYDOWN = -602, DISPID_KEYPRESS = -603,
                        DISPID_KEYUP = -604, DISPID_MOUSEDOWN = -605, DISPID_MOUSEMOVE = -606,
                        DISPID_MOUSEUP = -607;
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709, DISPID_AMBIENT_UIDEAD = -710;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

// A type in a description: a plain variant type, a pointer to one
// (VT_PTR with pointee) or a user-defined type (an index into userTypes).
struct TypeDesc {
  VARTYPE vt = VT_EMPTY;
  VARTYPE pointee = VT_EMPTY;
  int userType = -1;
};

// An enumeration: its constants in their order.
struct UserType {
  int kind = TKIND_ENUM;
  VARTYPE valueType = VT_I4;
  struct Constant {
    std::u16string name;
    LONG value = 0;
    WORD flags = 0;  // VARFLAG_FREADONLY for one not offered
  };
  std::vector<Constant> constants;
};

struct VarDesc {
  DISPID id = 0;
  std::u16string name;
  TypeDesc type;
  WORD flags = 0;
  int varkind = VAR_DISPATCH;
};

struct FuncDesc {
  DISPID id = 0;
  std::vector<std::u16string> names;  // the function's, then its parameters'
  std::vector<TypeDesc> params;
  TypeDesc result;
  int invkind = INVOKE_FUNC;
};

struct TypeDescription {
  int kind = TKIND_DISPATCH;
  IID iid{};
  std::vector<VarDesc> vars;
  std::vector<FuncDesc> funcs;
};

// One interface the class implements, with its flags.
struct ImplType {
  int flags = 0;
  TypeDescription type;
};

struct ControlClass {
  std::string progId;
  std::string caption;  // what a user picks it by (the system code page)
  CLSID clsid{};
};

// The registered control classes, the user's first.
std::vector<ControlClass> controlClasses();
bool isControlClass(REFCLSID clsid);

class Control {
 public:
  // What the control reports: an event (args holds its arguments, the last
  // first, as a dispatch call's do) or, with args null, a notice that the
  // property of that identifier changed.
  using Notify = std::function<void(DISPID id, DISPPARAMS *args)>;

  // A control of the class as a hidden child of parent, from the state image
  // when one is given. Null with the reason in *hr: the class is not a
  // control class, its widget cannot be made, or the image is damaged.
  static std::unique_ptr<Control> create(REFCLSID clsid, QWidget *parent, const QByteArray *state, HRESULT *hr);
  ~Control();
  Control(const Control &) = delete;
  Control &operator=(const Control &) = delete;

  QWidget *widget() const;
  const CLSID &clsid() const;

  // The class information: the interfaces implemented (the dispatch
  // interface, default; the event interface, default and source).
  const std::vector<ImplType> &implemented() const;
  // The dispatch interface's descriptions: their number and the one.
  UINT typeInfoCount() const { return 1; }
  const TypeDescription &dispatchType() const;
  const std::vector<UserType> &userTypes() const;
  // The control's dispatch interface, with a reference for the caller.
  IDispatch *dispatch();

  HRESULT invoke(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result);
  void setNotify(Notify notify);

  // The state image: the control's properties in a structured storage.
  bool save(QByteArray *image) const;
  // The control's picture at its present size (a screen-format bitmap the
  // caller frees).
  Bitmap *picture() const;
  // The control drawn into the context at the rectangle (logical units).
  bool draw(DC *dc, const Rect &at) const;
  // The properties verb: a dialog to change the properties; S_OK when
  // the user applied it, S_FALSE when cancelled.
  HRESULT doVerb(LONG verb, QWidget *owner);

  struct Impl;

 private:
  explicit Control(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
};

// The state image's layout, shared with the reader: a structured storage of
// our own (little-endian):
//   "ZoCtlStg" | u16 version 1 | u16 streams
//   per stream: u16 name length | name (UTF-16) | u32 length | bytes
// The stream "Contents" holds u32 count and per property: u16 length |
// name (UTF-8) | u16 variant type | value (VT_I4 4 bytes, VT_R8 and VT_DATE
// 8, VT_BOOL 2, VT_BSTR u32 length and UTF-16 units).
inline constexpr char controlStorageMagic[9] = "ZoCtlStg";

// A dispatch call in the form the container's callers write it: params is a
// NUL-terminated string of the arguments' variant types, args points at the
// value of each (short, LONG, double, BOOL as int, const char * in the system
// code page for VT_BSTR, IDispatch *); ret receives the result of type
// retType (short, LONG, double, BOOL, std::string for VT_BSTR, VARIANT),
// VT_EMPTY for none. A put gets DISPID_PROPERTYPUT as its named argument.
HRESULT invokeHelper(IDispatch *object, DISPID id, WORD flags, VARTYPE retType, void *ret,
                     const unsigned char *params, const void *const *args);

}  // namespace pf
