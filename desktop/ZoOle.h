#pragma once
// What an OLE vek hands the desktop to act on its object: the operation
// codes, the operand record and the memory image, and the events the desktop
// sends back to the vek's view.
#include "platform/window/window.h"

#include <cstdint>

class CZoMfcCntrItem;
class ZoVekView;

enum ZOOLEOPERATETYPE : int {
  ZOOLE_DESTROY = 0,
  ZOOLE_CLONE = 1,
  ZOOLE_ACTIVATE = 2,
  ZOOLE_DEACTIVATE = 3,
  ZOOLE_DRAW = 4,
  ZOOLE_REPAINT = 5,
  ZOOLE_COPY = 6,
  ZOOLE_CUT = 7,
  ZOOLE_DRAG = 8,
  ZOOLE_DROP = 9,
  ZOOLE_PASTESPECIAL = 10,
  ZOOLE_INSERT = 11,
  ZOOLE_SAVE = 12,
  ZOOLE_READ = 13,
  ZOOLE_CANPASTE = 14,
  ZOOLE_STORE = 15,
  ZOOLE_RESTORE = 16,
};

// Kept by the OLE vek; operations write their results into it.
struct ZOOLE_INFORMATION {
  CZoMfcCntrItem *pItem = nullptr;
  ZoVekView *pVekView = nullptr;
  std::intptr_t lParam = 0;
  std::int32_t nObjectType = 0;  // 1 linked, 3 embedded, 2 static, 0 other
  std::int32_t nError = 0;
  pf::Rect rcPosition;  // desk-top coordinates
  std::int32_t bInPlaceActive = 0;
  std::int32_t sizeExtent[2] = {0, 0};  // HIMETRIC; 0, 0 for none yet
};

// A serialised item: operation 15 fills it with a buffer from operator new
// (nLength + 1 bytes) that the vek owns afterwards.
struct ZOOLEMEMIMAGE {
  char *pData = nullptr;
  std::int32_t nLength = 0;
};

// Events to the OLE vek's view.
inline constexpr unsigned ZO_EVENT_OLECHANGED = 0x80020000u;
inline constexpr unsigned ZO_EVENT_OLETEXT = 0x80100000u;   // data: char** to the text
inline constexpr unsigned ZO_EVENT_OLEMOVED = 0x80120000u;  // data: pf::Rect*, desk-top coordinates

// The desktop's OLE controller; false when the operation failed (nError
// says why) or there is no desktop view.
bool CallOLEController(ZOOLEOPERATETYPE op, ZOOLE_INFORMATION &info);
