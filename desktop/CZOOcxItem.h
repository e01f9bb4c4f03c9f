#pragma once
// Controls on the desktop: the records an ActiveX vek hands the desktop
// through CallOcxControl, and the wrapper of one control that the desktop
// view holds for it. The vek reads the wrapper's fields and tables directly.
#include "platform/automation/types.h"
#include "platform/base/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZOOcxItem;
class CZOView;
class ZoVekView;
class QWidget;
namespace pf {
class Control;
struct Bitmap;
}  // namespace pf

enum ZOOCXOPERATETYPE {
  ZOOCX_DELETE = 0,
  ZOOCX_COPY = 1,
  ZOOCX_ACTIVE = 2,
  ZOOCX_DEACTIVE = 3,
  ZOOCX_DRAW = 4,
  ZOOCX_INVOKEMETHOD = 5,
  ZOOCX_PROPERTYPAGE = 6,
  ZOOCX_INSERT = 7,
  ZOOCX_SAVE = 8,
  ZOOCX_LOAD = 9,
  ZOOCX_DELETEMEMBER = 10,
};

// Wrapper events sent to the vek's view, the wrapper as data.
inline constexpr unsigned ZO_EVENT_OCXEVENT = 0x80030000u;
inline constexpr unsigned ZO_EVENT_OCXPROPERTY = 0x80050000u;
inline constexpr unsigned ZO_EVENT_OCXPICTURE = 0x80060000u;

struct ZOOCXRECT {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The vek's operand record.
struct ZOOCX_INFORMATION {
  CZOOcxItem *pItem = nullptr;
  ZoVekView *pVekView = nullptr;
  char *pData = nullptr;  // the state image: written by save (the vek frees it with delete[]), read by load
  int nLength = 0;
  ZOOCXRECT rcPosition;  // desk-top coordinates
  std::int32_t reserved1 = 0;
  BOOL bWindowed = 0;
  BOOL bFocus = 0;
  BOOL bPrint = 0;
  std::int32_t reserved2 = 0;
  std::uint16_t wRed = 0, wGreen = 0, wBlue = 0;
  std::uint16_t reserved3 = 0;
  int nError = 0;
  pf::CLSID clsid{};
  // The vek's buffers, allocated with the global operator new; code 10 frees them.
  void *pExtra1 = nullptr;
  void *pExtra2 = nullptr;  // a wide-character string
  void *pExtra3 = nullptr;
};

// The record of code 5: a dispatch call (see pf::invokeHelper).
struct ZOOCX_INVOKE {
  CZOOcxItem *pItem = nullptr;
  pf::DISPID dispid = 0;
  WORD wFlags = 0;
  pf::VARTYPE vtRet = 0;
  void *pvRet = nullptr;
  const unsigned char *pbParamInfo = nullptr;
  const void *const *pArgs = nullptr;
};

struct ZOOCXEVENT {
  pf::DISPID dispid = -1;
  std::uint16_t nParams = 0;
  std::uint16_t nNames = 0;
  std::vector<std::u16string> names;  // the event's, then its parameters'
  std::vector<pf::VARTYPE> types;     // of the parameters
  std::string name;                   // multibyte, at most 80 bytes
  int nSlot = -1;
};

struct ZOOCXPROPERTY {
  pf::DISPID dispid = 0;
  std::string name;
  pf::VARTYPE vt = 0;
  WORD reserved = 0;
  pf::VARTYPE vtEnum = 0;               // of an enumeration's constants
  std::vector<std::string> enumNames;   // an enumeration's constants, in their order
  int nSlot = -1;
};

struct ZOOCXPROPERTIES {
  int nCount = 0;
  ZOOCXPROPERTY *pEntries = nullptr;
};

struct ZOOCXMETHOD {
  pf::DISPID dispid = -1;
  std::uint16_t nParams = 0;
  std::uint16_t nNames = 0;
  std::vector<std::u16string> names;
  std::vector<pf::VARTYPE> types;
  pf::VARTYPE vtResult = 0;  // 0 for a property setter
  int invkind = 1;           // method 1, get 2, put 4, put by reference 8
  std::string name;
  int nSlot = -1;
};

// The control's last picture: mapping mode, extents (HIMETRIC) and the
// picture, a screen-format bitmap valid during the picture event.
struct ZOOCXPICTURE {
  int mm = 0;
  int xExt = 0;
  int yExt = 0;
  pf::Bitmap *hMF = nullptr;
};

class CZOOcxItem {
 public:
  CZOOcxItem();
  ~CZOOcxItem();
  CZOOcxItem(const CZOOcxItem &) = delete;
  CZOOcxItem &operator=(const CZOOcxItem &) = delete;

  BOOL m_bCreated = 0;
  BOOL m_bDrawn = 0;
  BOOL m_bActive = 0;
  pf::VARIANT *m_pArgs = nullptr;  // the last event's arguments, first first
  int *m_pNamedArgIds = nullptr;
  unsigned m_nArgs = 0;
  unsigned m_nNamedArgs = 0;
  int m_dispidLast = 0;
  ZOOCXEVENT *m_pLastEvent = nullptr;
  ZOOCXPROPERTY *m_pLastProperty = nullptr;
  BOOL m_bUserMode = 1;
  BOOL m_bUIDead = 0;
  int m_nReserved = 0;
  ZoVekView *m_pVekView = nullptr;
  std::uint16_t m_nEvents = 0;
  ZOOCXEVENT *m_pEvents = nullptr;
  pf::IDispatch *m_pDispatch = nullptr;
  ZOOCXPROPERTIES *m_pProperties = nullptr;
  int m_nTypeKind = 0;
  std::uint16_t m_nMethods = 0;
  ZOOCXMETHOD *m_pMethods = nullptr;
  ZOOCXPICTURE m_mfp;
  pf::IID m_iidEvents{};

  // The control's child-window identifier (7001 for the first).
  unsigned GetID() const { return id_; }
  pf::Control *GetControl() const { return control_.get(); }
  QWidget *GetWindow() const;

 private:
  friend class CZOView;
  friend struct OcxSite;
  friend class OcxFocusWatch;
  void ReleaseArgs();
  void ReleaseTables();

  unsigned id_;
  std::unique_ptr<pf::Control> control_;
  std::vector<ZOOCXEVENT> events_;
  std::vector<ZOOCXPROPERTY> properties_;
  std::vector<ZOOCXMETHOD> methods_;
  ZOOCXPROPERTIES propertyList_;
  std::unique_ptr<class QObject> focusWatch_;
  CZOView *view_ = nullptr;
  // Where the window stands on the desk top: it follows the desk's scrolling.
  ZOOCXRECT deskRect_;
};

// The process-wide control counter; the next control's identifier is one more.
unsigned &OcxControlCounter();

// The entry point of ActiveX veks: the operation on the record, through the
// desktop view. False without a view.
char CallOcxControl(ZOOCXOPERATETYPE op, void *record);
