/*
 * Interprets a platform message for views: which button, where, which modifiers and which key. The
 * event borrows the message and does not own it, and several answers depend on the message kind as
 * well as on type_. Positions start as window coordinates, gain the base window's scroll offset to
 * become root coordinates, and lose the view's inner origin to become view coordinates.
 */
#include "wrapper/NxEvent.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxError.h"
#include "wrapper/NxRectangle.h"

NxEvent::NxEvent() : basic_(nullptr), type_(0), clientData_(nullptr), pendingKey_(0) {}
NxEvent::NxEvent(MSG *basic, std::uint32_t type, void *data)
    : basic_(basic), type_(type), clientData_(data), pendingKey_(0) {}
NxEvent::~NxEvent() = default;

MSG *NxGetBasicEvent(NxEvent *event) { return event ? event->basic_ : nullptr; }

std::uint32_t NxEvent::GetTime() const { return basic_ ? basic_->time : 0; }

namespace {
// Relies on the mouse messages having consecutive numbers from MouseMove to MButtonDblClk.
bool isMouse(unsigned m) { return m >= pf::msg::MouseMove && m <= pf::msg::MButtonDblClk; }
bool isKey(unsigned m) { return m == pf::msg::KeyDown || m == pf::msg::KeyUp || m == pf::msg::Char; }

// Root coordinates of a message, or -1 for messages without a point.
bool rootPoint(const MSG *m, int *x, int *y) {
  // On false the outputs are left unset, so callers read them only after true.
  if (!m) return false;
  int sx, sy;
  // A mouse message carries its point in lParam, already relative to the window.
  if (isMouse(m->message)) {
    NxBaseScroll(&sx, &sy);
    *x = pf::xFromLParam(m->lParam) + sx;
    *y = pf::yFromLParam(m->lParam) + sy;
    return true;
  }
  if (isKey(m->message)) {
    NxBaseScroll(&sx, &sy);
    // A key message has no point of its own, so the cursor's screen position stored with the
    // message is converted.
    pf::Point p = pf::screenToClient(NxGWrap::GetBaseWindowHandle(), m->pt);
    *x = p.x + sx;
    *y = p.y + sy;
    return true;
  }
  return false;
}
}  // namespace

// Buttons are numbered 1 left, 2 right, 3 middle. During a move with several held, left wins over
// middle and middle over right.
int NxEvent::GetButton() const {
  if (!basic_) return 0;
  switch (basic_->message) {
    case pf::msg::MouseMove:
      if (basic_->wParam & pf::mk::LButton) return 1;
      if (basic_->wParam & pf::mk::MButton) return 3;
      if (basic_->wParam & pf::mk::RButton) return 2;
      return 0;
    case pf::msg::LButtonDown:
    case pf::msg::LButtonUp:
    case pf::msg::LButtonDblClk: return 1;
    case pf::msg::RButtonDown:
    case pf::msg::RButtonUp:
    case pf::msg::RButtonDblClk: return 2;
    case pf::msg::MButtonDown:
    case pf::msg::MButtonUp:
    case pf::msg::MButtonDblClk: return 3;
    default: return 0;
  }
}

int NxEvent::GetRootX() const {
  int x, y;
  return rootPoint(basic_, &x, &y) ? x : -1;
}

int NxEvent::GetRootY() const {
  int x, y;
  return rootPoint(basic_, &x, &y) ? y : -1;
}

int NxEvent::GetX(NxView *view) const {
  if (!view) {
    NxReportError(2, NXERRORLEVEL_3, const_cast<NxEvent *>(this), "NxEvent::GetX");
    return 0;
  }
  const int root = GetRootX();
  // With scroll 100, a click at window x 30 has root x 130; in a view whose inner area begins at
  // 120 the result is 10. A message without a point gives 0.
  return root == -1 ? 0 : root - view->GetInsetRegion()->X();
}

int NxEvent::GetY(NxView *view) const {
  if (!view) {
    NxReportError(2, NXERRORLEVEL_3, const_cast<NxEvent *>(this), "NxEvent::GetY");
    return 0;
  }
  const int root = GetRootY();
  return root == -1 ? 0 : root - view->GetInsetRegion()->Y();
}

// Codes from 0x110 up to 0x11B are a key code plus 256; 0 asks whether any modifier is down.
char NxEvent::IsModifier(unsigned which) const {
  if (which != 0 && which != 0x110 && which != 0x111 && which != 0x114 && which != 0x11B && which != 0x8100) {
    NxReportError(2, NXERRORLEVEL_3, const_cast<NxEvent *>(this), "NxEvent::IsModifier");
    return 0;
  }
  // A nonzero button also proves that basic_ is not null. Mouse messages carry shift and control
  // in wParam, so these reflect the moment of the message; the other codes give 0 here.
  if (GetButton() != 0) {
    const bool shift = basic_->wParam & pf::mk::Shift;
    const bool control = basic_->wParam & pf::mk::Control;
    switch (which) {
      case 0: return shift || control;
      case 0x110: return shift;
      case 0x111: return control;
      default: return 0;
    }
  }
  if (!(type_ & (NXEVENT_KEYDOWN | NXEVENT_KEYUP))) return 0;
  // The high bit of the key state means the key is down.
  auto down = [](unsigned key) { return (pf::keyState(key) & 0x8000) != 0; };
  if (which == 0)
    return down(pf::vk::Shift) || down(pf::vk::Control) || down(pf::vk::Capital) || down(pf::vk::Escape);
  // 0x8100 asks for a meta key the platform does not have.
  if (which == 0x8100) return 0;
  // For example 0x114 tests key 0x14.
  return down(which - 256);
}

// On 0 the outputs are not written.
char NxEvent::GetChar(unsigned *code, char *ch) const {
  if (!code || !ch) {
    NxReportError(2, NXERRORLEVEL_3, const_cast<NxEvent *>(this), "NxEvent::GetChar");
    return 0;
  }
  if (!basic_) return 0;
  switch (basic_->message) {
    case pf::msg::KeyDown:
      *code = 256 + static_cast<unsigned>(basic_->wParam);
      *ch = 0;
      return 1;
    case pf::msg::SysKeyDown:
      *code = static_cast<unsigned>(basic_->wParam);
      *ch = 0;
      return 1;
    case pf::msg::Char: {
      *ch = static_cast<char>(basic_->wParam & 0xFF);
      // A character message does not name its key, so the code comes from pendingKey_. A value of
      // 13 gives 269, while 65, not being in the list, gives 32639.
      const unsigned k = pendingKey_;
      const bool known = k == 8 || k == 9 || k == 13 || k == 16 || k == 27 || k == 32 || (k >= 96 && k <= 105);
      *code = known ? 256 + k : 32639;
      return 1;
    }
    default: return 0;
  }
}

