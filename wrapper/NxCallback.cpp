// The window procedure of the base window and the injection of events.
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxSystem.h"

#include "platform/draw/dc.h"

#include <array>

namespace {

constexpr unsigned kProfileTimer = 1;

// The ring of 32 events; each call takes the next slot, so an outer event
// stays intact for up to 31 nested messages.
struct Ring {
  std::array<NxEvent *, 32> events{};
  unsigned index = 0;
};
Ring *ring = nullptr;
// Frees the ring at static destruction; the null test covers a run in which no message ever
// arrived.
struct RingOwner {
  ~RingOwner() {
    if (!ring) return;
    for (NxEvent *e : ring->events) delete e;
    delete ring;
    ring = nullptr;
  }
} ringOwner;

std::uint32_t callCount = 0;
char profileShown = 0;
// The held-back key waiting for its character, or 0 when there is none.
unsigned pendingKey = 0;

// Keys whose key-down is held back and delivered with the next character.
constexpr std::array<bool, 256> makeHeldBack() {
  std::array<bool, 256> t{};
  for (unsigned k : {8u, 9u, 13u, 27u, 32u}) t[k] = true;
  for (unsigned k = 48; k <= 63; ++k) t[k] = true;
  for (unsigned k = 65; k <= 90; ++k) t[k] = true;
  return t;
}
constexpr std::array<bool, 256> heldBack = makeHeldBack();

// Messages that are dropped while input is disabled. Close and Command count as input too, so
// neither closing nor menu commands get through then.
bool isInput(unsigned m) {
  return m == pf::msg::Close || m == pf::msg::KeyDown || m == pf::msg::KeyUp || m == pf::msg::Char ||
         m == pf::msg::Command || (m >= pf::msg::MouseMove && m <= pf::msg::MButtonDblClk);
}

}  // namespace

struct NxEventAccess {
  static NxEvent *make() { return new NxEvent; }
  static void set(NxEvent *e, MSG *m, std::uint32_t type) { e->Set(m, type, nullptr); }
  static void pending(NxEvent *e, unsigned key) { e->pendingKey_ = key; }
};

LRESULT NxCallback(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!ring) {
    ring = new Ring;
    for (NxEvent *&e : ring->events) e = NxEventAccess::make();
  }
  // This comes before a slot is taken, so dropped messages don't use up the ring. Returning 0 also
  // keeps them from the default window procedure.
  if (!NxGetEnableInputEvent() && isInput(message)) return 0;

  MSG record;
  record.window = window;
  record.message = message;
  record.wParam = wParam;
  record.lParam = lParam;
  record.time = pf::messageTime();
  record.pt = pf::messagePos();

  // The mask wraps the index: after slot 31, (31 + 1) & 31 gives 0.
  ring->index = (ring->index + 1) & 31;
  NxEvent *e = ring->events[ring->index];
  NxBaseWindow *base = NxGWrap::GetBaseWindow();
  // The request flag is looked at on calls 1, 11, 21 and so on, so a burst of scroll changes costs
  // one scroll bar update. The flag stays set until such a call comes round.
  if (callCount++ % 10 == 0 && NxScrollRefresh()) {
    if (base) base->UpdateScrollBar();
    NxScrollRefresh() = 0;
  }

  // Captures by reference, so it fills whichever slot e points to when it runs; the DropFiles case
  // depends on this.
  auto defaultPath = [&]() -> LRESULT {
    NxEventAccess::set(e, &record, 0);
    return base ? base->DefaultEventHandler(e) : pf::defWindowProc(window, message, wParam, lParam);
  };
  // Until a base window is registered, even Create and Paint go straight to the default procedure.
  if (!base) return defaultPath();

  switch (message) {
    case pf::msg::Create:
      profileShown = 1;
      pf::setTimer(window, kProfileTimer, 20 * 100);
      return pf::defWindowProc(window, message, wParam, lParam);
    case pf::msg::Destroy:
      NxCloseOnlineHelp();
      pf::postQuitMessage(0);
      return 0;
    case pf::msg::QueryNewPalette:
      return 0;
    case pf::msg::SetFocus:
      NxEventAccess::set(e, &record, 0);
      base->FocusOn();
      return 0;
    case pf::msg::KillFocus:
      NxEventAccess::set(e, &record, 0);
      base->FocusOff();
      return 0;
    case pf::msg::Paint:
      // The empty begin and end pair still validates the invalid area. Without it the system would
      // keep sending Paint.
      if (NxIsPaintDisabled()) {
        pf::PaintInfo info;
        pf::beginPaint(window, &info);
        pf::endPaint(window, &info);
      } else {
        base->PaintInvalid();
      }
      return 0;
    case pf::msg::KeyDown:
      // Enter, for example, arrives as 13, is stored and returns; the following Char then delivers
      // a single key-down event carrying both the character and pending key 13. F1 (112) is not in
      // the table and is delivered at once. The bound check must come first, as the table has 256
      // entries.
      if (wParam < 256 && heldBack[wParam]) {
        pendingKey = static_cast<unsigned>(wParam);
        return 0;
      }
      // Drops a held key whose character never came, so it can't be attached to a later one.
      pendingKey = 0;
      NxEventAccess::set(e, &record, NXEVENT_KEYDOWN);
      // Slots are reused, so the pending key is written explicitly for this event.
      NxEventAccess::pending(e, 0);
      base->_KeyDown(e);
      return 0;
    case pf::msg::KeyUp:
      NxEventAccess::set(e, &record, NXEVENT_KEYUP);
      base->_KeyUp(e);
      return 0;
    case pf::msg::Char:
      NxEventAccess::set(e, &record, NXEVENT_KEYDOWN);
      NxEventAccess::pending(e, pendingKey);
      pendingKey = 0;
      base->_KeyDown(e);
      return 0;
    case pf::msg::Command:
      // The first command ends the profile before the timer does; clearing the flag keeps later
      // commands from ending it again.
      if (profileShown) {
        profileShown = 0;
        NxEndProfile();
      }
      // Identifiers from 0x7000 up are swallowed; 0x6FFF still reaches the default path.
      if (pf::loWord(wParam) >= 0x7000) return 0;
      return defaultPath();
    case pf::msg::Timer:
      if (wParam != kProfileTimer) return defaultPath();
      // The timer would repeat, so it is killed on its first tick.
      pf::killTimer(window, kProfileTimer);
      NxEndProfile();
      profileShown = 0;
      return 0;
    case pf::msg::MouseMove:
      NxEventAccess::set(e, &record, NXEVENT_MOTION);
      base->_ButtonMotion(e);
      return 0;
    case pf::msg::LButtonDown:
    case pf::msg::RButtonDown:
    case pf::msg::MButtonDown:
      // Only presses are held off by an open popup menu; releases and double clicks are still
      // routed.
      if (NxPopupMenuShown()) return 0;
      NxEventAccess::set(e, &record, NXEVENT_BUTTONDOWN);
      base->_ButtonDown(e);
      return 0;
    case pf::msg::LButtonUp:
    case pf::msg::RButtonUp:
    case pf::msg::MButtonUp:
      NxEventAccess::set(e, &record, NXEVENT_BUTTONUP);
      base->_ButtonUp(e);
      return 0;
    case pf::msg::LButtonDblClk:
    case pf::msg::RButtonDblClk:
    case pf::msg::MButtonDblClk:
      NxEventAccess::set(e, &record, NXEVENT_DBLCLICK);
      base->_ButtonDblClick(e);
      return 0;
    case pf::msg::DropFiles: {
      // The pointer state ends first: the view under the pointer gets its leave.
      MSG motion = record;
      motion.message = pf::msg::MouseMove;
      motion.pt = pf::Point{32000, 32000};
      NxEventAccess::set(e, &motion, NXEVENT_MOTION);
      base->_ButtonMotion(e);
      // Takes a fresh slot so that the drop doesn't overwrite the motion event just handed out.
      // The record itself is unchanged, because the motion was made from a copy.
      ring->index = (ring->index + 1) & 31;
      e = ring->events[ring->index];
      return defaultPath();
    }
    case pf::msg::PaletteChanged:
      if (NxGetEventHandlerStop() || NxGetPaletteMode() != 0) return 0;
      return defaultPath();
    default:
      return defaultPath();
  }
}

// The sent bit chooses no handler: both forms dispatch alike.
char NxSendEvent(NxView *view, unsigned type, void *data) {
  if (!view) return 0;
  // The event lives on the stack and is gone when this call returns, so a handler must not keep
  // its pointer.
  MSG zero{};
  NxEvent e(&zero, type | NXEVENT_SENT, data);
  return NxSendEvent(view, &e, nullptr);
}

// Calls the view's own handler directly and synchronously, bypassing the base window's routing by
// grab, focus or pointer. The tests run in order, so a type with several bits set reaches only the
// first match, and one with none goes to DefaultEventHandler. The result is 1 whatever the handler
// returned; 0 means a null argument.
char NxSendEvent(NxView *view, NxEvent *event, void *) {
  if (!view || !event) return 0;
  const std::uint32_t type = event->GetEventType();
  if (type & NXEVENT_BUTTONDOWN)
    view->ButtonDown(event);
  else if (type & NXEVENT_BUTTONUP)
    view->ButtonUp(event);
  else if (type & NXEVENT_DBLCLICK)
    view->ButtonDblClick(event);
  else if (type & NXEVENT_MOTION)
    view->ButtonMotion(event);
  else if (type & NXEVENT_KEYDOWN)
    view->KeyDown(event);
  else if (type & NXEVENT_KEYUP)
    view->KeyUp(event);
  else
    view->DefaultEventHandler(event);
  return 1;
}

// Quit and delete are posted, so this returns before they are handled. They come back through
// NxCallback, where disabled input drops them. Other types just invalidate the whole window
// without erasing it.
char NxSendSystemEvent(NXSYSEVENTTYPE type) {
  HWND w = NxGWrap::GetBaseWindowHandle();
  switch (type) {
    case NXSYSEVENT_QUIT: pf::postMessage(w, pf::msg::Close, 0, 2000); break;
    case NXSYSEVENT_DELETE: pf::postMessage(w, pf::msg::Command, 2, 0); break;
    default: pf::invalidateRect(w, nullptr, false); break;
  }
  return 1;
}
