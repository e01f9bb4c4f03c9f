/*
 * Reads the mouse buttons, converts pointer positions between screen and view, and holds the grab
 * view and the current cursor. Both conversions go through the base window's client area, its
 * scroll position and the view's inset. The grab lives in the base window and the cursor in a
 * static member, so all NxMouse objects share them. SetCursor also stamps the busy mark when the
 * wait cursor comes or goes.
 */
#include "wrapper/NxMouse.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxError.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxRectangle.h"

#include "platform/base/tick.h"
#include "platform/window/window.h"

#include <limits>

namespace {
constexpr int kWaitCursor = 15;
}  // namespace

NxCursor *NxMouse::cursor_ = nullptr;

NxCursor *GetMouseDefaultCursor() {
  // Made on first use: loading it may call into the desktop library, which
  // must be started first.
  static NxCursor arrow(1);
  return &arrow;
}

NxMouse::NxMouse() = default;
NxMouse::NxMouse(const NxMouse &other) : NxSensor(other) {}
NxMouse::~NxMouse() = default;

char NxMouse::IsButtonPressed(int button) {
  // The high bit of the key state means the button is down now; the other bits are ignored.
  auto down = [](unsigned key) { return (pf::keyState(key) & 0x8000) != 0; };
  switch (button) {
    case 0: return down(pf::vk::LButton) || down(pf::vk::RButton) || down(pf::vk::MButton);
    case 1: return down(pf::vk::LButton);
    case 2: return down(pf::vk::RButton);
    case 3: return down(pf::vk::MButton);
    default: return 0;
  }
}

NxPoint NxMouse::GetMouseCursorXY(NxView *view) {
  if (!view) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxMouse::GetMouseCursorXY");
    return NxPoint(0, 0);
  }
  pf::Point p = pf::cursorPos();
  // Without a base window the position stays in screen coordinates.
  if (HWND w = GetBaseWindowHandle()) p = pf::screenToClient(w, p);
  unsigned sx = 0, sy = 0;
  NxBaseWindow *base = GetBaseWindow();
  if (base) base->GetScrollPosition(&sx, &sy);
  // Client position plus scroll offset gives the place on the base window's whole surface; the
  // inset then makes it relative to the view. Client x 10, scrolled by 100, in a view inset by 30,
  // gives 80.
  std::int32_t x = p.x + static_cast<std::int32_t>(sx);
  std::int32_t y = p.y + static_cast<std::int32_t>(sy);
  if (view != base) {
    NxRectangle *inset = view->GetInsetRegion();
    x -= inset->X();
    y -= inset->Y();
  }
  return NxPoint(x, y);
}

char NxMouse::SetMouseCursorXY(NxView *view, int x, int y) {
  if (!view) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxMouse::SetMouseCursorXY");
    return 0;
  }
  unsigned sx = 0, sy = 0;
  NxBaseWindow *base = GetBaseWindow();
  if (base) base->GetScrollPosition(&sx, &sy);
  if (view != base) {
    NxRectangle *inset = view->GetInsetRegion();
    x += inset->X();
    y += inset->Y();
  }
  // The reverse of GetMouseCursorXY: view x 80 plus inset 30 less scroll 100 is client x 10.
  pf::Point p{x - static_cast<int>(sx), y - static_cast<int>(sy)};
  if (HWND w = GetBaseWindowHandle()) p = pf::clientToScreen(w, p);
  pf::setCursorPos(p);
  return 1;
}

char NxMouse::SetGrabView(NxView *view) {
  if (!view) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxMouse::SetGrabView");
    return 0;
  }
  NxBaseWindow *base = GetBaseWindow();
  if (!base) return 0;
  // The view is only noted here; the platform's capture goes to the base window, so both must be
  // set and cleared together.
  base->MouseGrabView() = view;
  pf::setCapture(GetBaseWindowHandle());
  return 1;
}

char NxMouse::ResetGrabView() {
  NxBaseWindow *base = GetBaseWindow();
  if (!base || !base->MouseGrabView()) return 0;
  base->MouseGrabView() = nullptr;
  pf::releaseCapture();
  return 1;
}

const NxView *NxMouse::GetGrabView() {
  NxBaseWindow *base = GetBaseWindow();
  return base ? base->MouseGrabView() : nullptr;
}

char NxMouse::SetCursor(NxCursor *cursor) {
  if (!cursor) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxMouse::SetCursor");
    return 0;
  }
  NxCursor *old = cursor_ ? cursor_ : GetMouseDefaultCursor();
  if (IsCancelEvent()) {
    if (cursor->number_ == kWaitCursor) {
      // The largest possible mark: no tick count lies above it for as long as the wait cursor
      // stays. Leaving the wait cursor replaces it with the current tick.
      NxBusyMark() = std::numeric_limits<std::uint32_t>::max();
      IsWaitCursor() = 1;
    } else if (old->number_ == kWaitCursor) {
      // Input stamped while the wait cursor was shown stays dropped.
      NxBusyMark() = pf::tickCount();
      IsWaitCursor() = 0;
    }
  }
  // Copied before the old one goes: the caller may hand back our own copy.
  cursor_ = static_cast<NxCursor *>(cursor->Copy());
  // The default arrow is a static object and must not be deleted; any other old cursor is a copy
  // owned here.
  if (old != GetMouseDefaultCursor()) delete old;
  ShowCurrent();
  return 1;
}

const NxCursor *NxMouse::GetCursor() { return cursor_ ? cursor_ : GetMouseDefaultCursor(); }

void NxMouse::ShowCurrent() {
  const NxCursor *c = cursor_ ? cursor_ : GetMouseDefaultCursor();
  pf::setWindowCursor(GetBaseWindowHandle(), c->handle_);
}

void NxRestoreMouseCursor() { NxMouse::ShowCurrent(); }

void NxSetCapture() { pf::setCapture(NxGWrap::GetBaseWindowHandle()); }
void NxReleaseCapture() { pf::releaseCapture(); }
