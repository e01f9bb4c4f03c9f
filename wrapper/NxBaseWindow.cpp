/*
 * Drives the root of the view tree: it routes mouse and key messages to one view, moves the focus,
 * scrolls the desktop and repaints what became invalid. A press picks a target from the mouse
 * grab, the view already pressed or the view under the pointer, and later motion and release
 * follow it until the buttons are up. Focus moves with a press in mode 1 and with the pointer in
 * mode 0. Client positions become desktop positions by adding the scroll offset. The window keeps
 * plain pointers to views, so ResetView has to clear them before a view goes away.
 */
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include "platform/base/text.h"
#include "platform/draw/dc.h"
#include "platform/draw/scroll.h"

#include <algorithm>
#include <cstring>

namespace {
// Routing state shared by the dispatchers; handlers may re-enter them.
char resetFlag = 0;
// Set while the platform's mouse capture is held for a drag, so that it is taken once and given
// back once.
char captureFlag = 0;
// While this is set, through OtherWindowEvent, a drag does not take the mouse capture.
char otherWindowFlag = 0;
// The bars last put on the window; UpdateScrollBar compares the wanted mode with it to set ranges
// only on a change.
int shownScrollState = NXSCROLL_NONE;
// Showing or hiding a bar changes the client area, and the Size message this causes leads back
// into UpdateScrollBar; the guard ends that loop.
char scrollUpdateGuard = 0;

constexpr int kScrollMax = 16384;

bool buttonsDown(const MSG *m) {
  return (m->wParam & (pf::mk::LButton | pf::mk::RButton | pf::mk::MButton)) != 0;
}

// Gives the release that matches a press, for the one the dispatcher sends itself. Other messages
// come back unchanged.
unsigned upFor(unsigned down) {
  switch (down) {
    case pf::msg::LButtonDown: return pf::msg::LButtonUp;
    case pf::msg::RButtonDown: return pf::msg::RButtonUp;
    case pf::msg::MButtonDown: return pf::msg::MButtonUp;
    default: return down;
  }
}
}  // namespace

char &OtherWindowEvent() { return otherWindowFlag; }
// For a handler that breaks off the current press or drag: the dispatcher sees the flag when the
// handler returns and forgets the target. The flag is cleared before each handler runs, so a call
// outside one has no effect on the next press.
void ResetButtonEvent() { resetFlag = 1; }

// The focus starts at the window itself, in mode 0 where pf::isJapanese() holds and in mode 1
// otherwise.
NxBaseWindow::NxBaseWindow(void *, const char *title)
    : NxView(0, 0, 1280, 1280),
      focus_(new FocusRecord{pf::isJapanese() ? 0 : 1, nullptr}),
      focusMode_(focus_->mode),
      lastReleased_(focus_->lastReleased),
      focusView_(this),
      title_(NxCopyText(title ? title : "")),
      defaultEventViews_(new NxViewList),
      classBackground_(pf::rgb(255, 255, 255)) {
  // The colour it reports is the one it paints (a view's grey otherwise),
  // so that a snapshot brings the desktop back in the same colour.
  NxColor white(255, 255, 255);
  NxDrawableObject::SetBackground(&white);
  NxWinVariableDefine(1);
  SetBaseWindow(this);
}

NxBaseWindow::~NxBaseWindow() {
  ReleaseCaptureImage();
  NxWinVariableDefine(0);
  NxDelete(title_);
  delete defaultEventViews_;
  delete focus_;
  if (clientRegion_) pf::deleteRgn(clientRegion_);
  // Views that outlive the window must not reach it through the static.
  if (GetBaseWindow() == this) SetBaseWindow(nullptr);
}

NxObject *NxBaseWindow::Copy() { return nullptr; }

char NxBaseWindow::Move(int x, int y) {
  HWND w = GetBaseWindowHandle();
  if (!w) return 1;
  const pf::Rect r = pf::windowRect(w);
  pf::moveWindow(w, x, y, r.width(), r.height());
  return 1;
}

char NxBaseWindow::Resize(unsigned width, unsigned height) {
  // A zero side is refused with an error and the window keeps its size.
  if (width == 0 || height == 0) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxBaseWindow::Resize");
    return 0;
  }
  HWND w = GetBaseWindowHandle();
  if (!w) return 1;
  const pf::Rect r = pf::windowRect(w);
  // windowRect gives screen coordinates, but a child window is placed in those of its parent. With
  // the parent's client area at 100, 50 a child at 120, 80 must be moved to 20, 30, or it would
  // jump.
  pf::Point corner{r.left, r.top};
  if (HWND parent = pf::parentWindow(w)) corner = pf::screenToClient(parent, corner);
  pf::moveWindow(w, corner.x, corner.y, int(width), int(height));
  return 1;
}

char NxBaseWindow::SetBackground(NxColor *color) {
  if (!color) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxBaseWindow::SetBackground");
    return 0;
  }
  // WindowDraw fills with this copy while the drawable reports its own, so both are changed
  // together.
  classBackground_ = color->GetColor();
  NxDrawableObject::SetBackground(color);
  if (HWND w = GetBaseWindowHandle()) pf::invalidateRect(w, nullptr, true);
  return 1;
}

char NxBaseWindow::Show() {
  // Recorded even when there is no window handle yet.
  shown_ = 1;
  if (HWND w = GetBaseWindowHandle()) {
    pf::showWindow(w, pf::sw::ShowNormal);
    pf::updateWindow(w);
  }
  return 1;
}

NxRectangle *NxBaseWindow::GetWindowRect() {
  HWND w = GetBaseWindowHandle();
  // Without a window the rectangle is all zero. The caller gets a new object and has to delete it.
  const pf::Rect r = w ? pf::windowRect(w) : pf::Rect{};
  return new NxRectangle(r.left, r.top, unsigned(r.width()), unsigned(r.height()));
}

// Routing falls back to the window when no view is hit, so these handlers take such events and
// drop them.
char NxBaseWindow::ButtonDown(NxEvent *) { return 1; }
char NxBaseWindow::ButtonMotion(NxEvent *) { return 1; }
char NxBaseWindow::ButtonUp(NxEvent *) { return 1; }
char NxBaseWindow::ButtonDblClick(NxEvent *) { return 1; }
char NxBaseWindow::MouseEnter(NxEvent *) { return 1; }
char NxBaseWindow::MouseLeave(NxEvent *) { return 1; }
char NxBaseWindow::KeyDown(NxEvent *) { return 1; }
char NxBaseWindow::KeyUp(NxEvent *) { return 1; }

char NxBaseWindow::SetDrawHandle(HWND handle) {
  if (!handle) return 0;
  drawHandle_ = handle;
  return 1;
}

// An empty title is reported as null, so callers need to test for it.
const char *NxBaseWindow::GetTitle() const { return (title_ && *title_) ? title_ : nullptr; }

char NxBaseWindow::SetTitle(const char *title) {
  NxDelete(title_);
  title_ = NxCopyText(title ? title : "");
  // The title bar belongs to the top-level window, which need not be this one.
  if (HWND w = GetBaseWindowHandle()) pf::setWindowText(pf::topLevelWindow(w), title_);
  return 1;
}

// ---- focus ----------------------------------------------------------------

void NxBaseWindow::SendFocus(NxView *v, NxEvent *e, unsigned bit) {
  // Only views that asked through NxRequestFocusEvent are told. The current event is reused with
  // the focus bit added, and its type is put back so that the press or motion goes on as it was.
  if (!v || !v->focusEventFlag()) return;
  const std::uint32_t saved = e->type_;
  e->type_ = saved | bit;
  v->DefaultEventHandler(e);
  e->type_ = saved;
}

namespace {
// Shown, and so are all its ancestors up to the base window: only such a
// view receives the keys that the base window routes to the focus view.
bool shownInTree(NxView *v, NxBaseWindow *b) {
  // The walk starts at the view itself. One whose chain never reaches the base window counts as
  // not shown, and so does null.
  for (; v; v = v->GetSuperView()) {
    if (v == b) return true;
    if (!v->Visibled()) return false;
  }
  return false;
}
}  // namespace

void NxSetFocusView(NxView *v) {
  NxBaseWindow *b = NxGWrap::GetBaseWindow();
  // A view that is hidden, detached or null is refused without a word, and the focus stays where
  // it is.
  if (!b || !shownInTree(v, b)) return;
  MSG zero{};
  // The message is all zero: only the event type tells the handler what happened. The old view
  // hears of its loss before focusView_ changes, the new one after.
  NxEvent out(&zero, NXEVENT_FOCUSOUT, nullptr);
  if (b->focusView_ && b->focusView_->focusEventFlag()) b->focusView_->DefaultEventHandler(&out);
  b->focusView_ = v;
  if (v->focusEventFlag()) {
    NxEvent in(&zero, NXEVENT_FOCUSIN, nullptr);
    v->DefaultEventHandler(&in);
  }
}

NxView *NxGetFocusView() {
  NxBaseWindow *b = NxGWrap::GetBaseWindow();
  return b ? b->focusView_ : nullptr;
}

void NxSetFocusMode(int mode) {
  NxBaseWindow *b = NxGWrap::GetBaseWindow();
  if (!b || (mode != 0 && mode != 1)) return;
  const int old = b->focusMode_;
  b->focusMode_ = mode;
  // Mode 0 ties the focus to the pointer, so the switch has to bring it at once to the view now
  // under it, or to the window if there is none.
  if (old == 1 && mode == 0) {
    pf::Point p = pf::cursorPos();
    if (HWND w = NxGWrap::GetBaseWindowHandle()) p = pf::screenToClient(w, p);
    // FindView works in desktop coordinates: with a scroll offset of 80, a pointer at client x =
    // 20 is looked up at 100.
    NxView *v = b->FindView(p.x + b->scrollX_, p.y + b->scrollY_, b);
    if (v != b->focusView_) NxSetFocusView(v ? v : b);
  }
}

int NxGetFocusMode() {
  NxBaseWindow *b = NxGWrap::GetBaseWindow();
  return b ? b->focusMode_ : 1;
}

char NxRequestFocusEvent(NxView *v) {
  if (!v) return 0;
  v->focusEventFlag() = 1;
  return 1;
}

char NxCancelFocusEvent(NxView *v) {
  if (!v) return 0;
  v->focusEventFlag() = 0;
  return 1;
}

char NxRequestDefaultEvent(NxView *v) {
  if (NxBaseWindow *b = NxGWrap::GetBaseWindow()) b->defaultEventViews_->Append(v);
  return 1;
}

char NxCancelDefaultEvent(NxView *v) {
  if (NxBaseWindow *b = NxGWrap::GetBaseWindow()) b->defaultEventViews_->RemoveView(v);
  return 1;
}

// ---- routing ----------------------------------------------------------------

char NxBaseWindow::_ButtonDown(NxEvent *e) {
  // The view already pressed comes before the one under the pointer, so a second button pressed
  // during a drag goes to the same view.
  NxView *target = mouseGrab_;
  bool found = false;
  if (!target) target = pressTarget_;
  if (!target) {
    target = FindView(e->GetRootX(), e->GetRootY(), this);
    if (!target) target = this;
    pressTarget_ = target;
    found = true;
  }
  // Only a target found afresh can take the focus; a grab or a running press leaves it alone.
  if (found && focusMode_ == 1) {
    resetFlag = 0;
    if (target != focusView_) {
      const std::uint32_t type = e->type_;
      SendFocus(focusView_, e, NXEVENT_FOCUSOUT);
      focusView_ = target;
      SendFocus(target, e, NXEVENT_FOCUSIN);
      e->type_ = type;
      // A focus handler asked for a reset, so the press is dropped: the view gets neither
      // ButtonDown nor a release.
      if (resetFlag) {
        resetFlag = 0;
        pressTarget_ = nullptr;
        return 1;
      }
    }
  }
  resetFlag = 0;
  // The message is copied before the handler runs, because the handler may dispatch other messages
  // in the meantime.
  MSG release = *e->basic_;
  NxEvent releaseEvent(&release, NXEVENT_BUTTONUP, nullptr);
  target->ButtonDown(e);
  // The handler broke off the press, so the view is sent the matching release here and the target
  // is forgotten.
  if (resetFlag) {
    release.message = upFor(release.message);
    target->ButtonUp(&releaseEvent);
    pressTarget_ = nullptr;
  }
  return 1;
}

void NxBaseWindow::UpdatePointerView(NxView *v, NxEvent *e, bool moveFocus) {
  // The old view is left before the new one is entered, and pointerView_ changes in between, so a
  // handler that re-enters the dispatcher in MouseEnter finds the new view.
  if (v != pointerView_) {
    if (pointerView_) pointerView_->MouseLeave(e);
    pointerView_ = v;
    if (v) v->MouseEnter(e);
  }
  NxView *target = v ? v : this;
  if (!moveFocus || target == focusView_) return;
  SendFocus(focusView_, e, NXEVENT_FOCUSOUT);
  focusView_ = target;
  SendFocus(target, e, NXEVENT_FOCUSIN);
}

char NxBaseWindow::_ButtonMotion(NxEvent *e) {
  MSG *m = e->basic_;
  // The position 32000, 32000 is taken as the pointer being gone: the hovered view is left, the
  // press ends and the focus returns to the window without a focus event.
  if (m->pt.x == 32000 && m->pt.y == 32000) {
    if (pointerView_) pointerView_->MouseLeave(e);
    pointerView_ = nullptr;
    pressTarget_ = nullptr;
    focusView_ = this;
    return 1;
  }
  // The release may never have arrived, so a motion without a button held ends the press;
  // otherwise the old view would go on receiving the motion.
  if (pressTarget_ && !buttonsDown(m)) pressTarget_ = nullptr;
  NxView *target = mouseGrab_;
  if (!target && pressTarget_) {
    // Capture is taken at the first motion with the left button down, so the drag still gets its
    // motion and release outside the window. The window's own presses do without it.
    if (!captureFlag && !otherWindowFlag && pressTarget_ != this && (m->wParam & pf::mk::LButton)) {
      pf::setCapture(GetBaseWindowHandle());
      captureFlag = 1;
    }
    target = pressTarget_;
  }
  if (!target) {
    const int x = e->GetRootX(), y = e->GetRootY();
    // With no button held this is plain hovering: the cursor shape, enter and leave, and in mode 0
    // the focus follow the view under the pointer.
    NxView *v = FindView(x, y, this);
    ChangeMoveCursor(v, x, y);
    UpdatePointerView(v, e, focusMode_ == 0 && (v ? v : this) != focusView_);
    return 1;
  }
  resetFlag = 0;
  MSG release = *m;
  NxEvent releaseEvent(&release, NXEVENT_BUTTONUP, nullptr);
  target->ButtonMotion(e);
  if (resetFlag) {
    // The copied message is a motion, which upFor could not turn into a release, so the left
    // button's release is named outright.
    release.message = pf::msg::LButtonUp;
    target->ButtonUp(&releaseEvent);
    if (mouseGrab_ || captureFlag) {
      pf::releaseCapture();
      captureFlag = 0;
    }
    pressTarget_ = nullptr;
  }
  return 1;
}

char NxBaseWindow::_ButtonUp(NxEvent *e) {
  MSG *m = e->basic_;
  // A grab takes the release whole: the pressed view and the capture are left as they are.
  if (mouseGrab_) {
    mouseGrab_->ButtonUp(e);
    lastReleased_ = mouseGrab_;
    return 1;
  }
  if (pressTarget_) {
    NxView *t = pressTarget_;
    t->ButtonUp(e);
    lastReleased_ = t;
    // The target is kept until the last button is up: with left and right down, letting go of the
    // right one changes nothing. Hovering was not followed during the drag, so it is brought up to
    // date here.
    if (!buttonsDown(m)) {
      NxView *v = FindView(e->GetRootX(), e->GetRootY(), this);
      UpdatePointerView(v, e, focusMode_ == 0);
      pressTarget_ = nullptr;
    }
  }
  // The capture depends on the left button alone and ends with it, even if another is still held.
  if (captureFlag && !(m->wParam & pf::mk::LButton)) {
    pf::releaseCapture();
    captureFlag = 0;
  }
  return 1;
}

char NxBaseWindow::_ButtonDblClick(NxEvent *e) {
  NxView *target = mouseGrab_;
  if (!target) target = pressTarget_;
  // The platform sends a double click in place of the second press, after the first release has
  // cleared the target. The view of that release is therefore used, once, and becomes the target
  // of the release still to come.
  if (!target && lastReleased_) {
    target = lastReleased_;
    lastReleased_ = nullptr;
    pressTarget_ = target;
  }
  if (!target) {
    target = FindView(e->GetRootX(), e->GetRootY(), this);
    if (!target) target = this;
    pressTarget_ = target;
  }
  target->ButtonDblClick(e);
  return 1;
}

char NxBaseWindow::_KeyDown(NxEvent *e) {
  // A grab gets the keys whether its view is shown or not; the focus view gets them only while
  // visible, and otherwise they are dropped.
  if (keyboardGrab_)
    keyboardGrab_->KeyDown(e);
  else if (focusView_ && focusView_->IsVisible())
    focusView_->KeyDown(e);
  return 1;
}

char NxBaseWindow::_KeyUp(NxEvent *e) {
  if (keyboardGrab_)
    keyboardGrab_->KeyUp(e);
  else if (focusView_ && focusView_->IsVisible())
    focusView_->KeyUp(e);
  return 1;
}

char NxBaseWindow::_MouseEnter(NxEvent *e) { return MouseEnter(e); }

char NxBaseWindow::_MouseLeave(NxEvent *e) {
  // The hovered view is left before the window itself, and forgotten, so that coming back enters
  // it anew.
  if (pointerView_) pointerView_->MouseLeave(e);
  pointerView_ = nullptr;
  return MouseLeave(e);
}

void NxBaseWindow::FocusOn() {
  HWND w = GetBaseWindowHandle();
  // The platform has one caret for the window with the keyboard focus, so it is made on gaining
  // the focus and destroyed in FocusOff.
  if (!w || pf::focusWindow() != w) return;
  // A caret of 1 x 16 pixels; made hidden, the text views show and place it.
  const pf::CaretLine bar{pf::Point{0, 0}, pf::Point{0, 16}};
  pf::createCaret(w, &bar, 1, 0);
}

void NxBaseWindow::FocusOff() {
  HWND w = GetBaseWindowHandle();
  if (w && pf::focusWindow() == w) pf::destroyCaret();
}

void NxBaseWindow::ResetView(NxView *v) {
  // The focus falls back to the window and every other role becomes empty. No focus event is sent,
  // so the view is not called while it is going away.
  if (focusView_ == v) focusView_ = this;
  if (pressTarget_ == v) pressTarget_ = nullptr;
  if (keyboardGrab_ == v) keyboardGrab_ = nullptr;
  if (mouseGrab_ == v) mouseGrab_ = nullptr;
  if (pointerView_ == v) pointerView_ = nullptr;
  if (lastReleased_ == v) lastReleased_ = nullptr;
  if (v) defaultEventViews_->RemoveView(v);
}

// ---- default handler, scrolling and painting ------------------------------

long NxBaseWindow::DefaultEventHandler(NxEvent *e) {
  // Focus events end here, as they carry no platform message of their own to pass on.
  if (e->type_ & (NXEVENT_FOCUSIN | NXEVENT_FOCUSOUT)) return 0;
  MSG *m = e->basic_;
  if (m->message == pf::msg::Size) {
    // The size is packed into lParam, width in the low word: 0x01E00280 is 640 x 480.
    clientWidth_ = pf::loWord(static_cast<std::uintptr_t>(m->lParam));
    clientHeight_ = pf::hiWord(static_cast<std::uintptr_t>(m->lParam));
    NxDrawableObject::Resize(unsigned(clientWidth_), unsigned(clientHeight_));
    setInsetFromRegion();
    UpdateScrollBar();
    return 0;
  }
  const bool scroll = m->message == pf::msg::HScroll || m->message == pf::msg::VScroll;
  // The window scrolls first, so the default event views below already see the new offset.
  if (scroll) ScrollBaseWindow(e);
  // The stop flag keeps an event raised by one of these handlers from starting the round again.
  if (!NxGetEventHandlerStop() && defaultEventViews_->Length()) {
    NxEventHandlerStop(1);
    // A copy: a handler may change the list while it is served.
    NxViewList views(*defaultEventViews_);
    views.SetTop();
    while (NxView *v = views.NextView()) v->DefaultEventHandler(e);
    NxEventHandlerStop(0);
  }
  if (scroll) return 0;
  return pf::defWindowProc(m->window, m->message, m->wParam, m->lParam);
}

char NxBaseWindow::SetScrollMode(NXSCROLLBARMODE mode) {
  // A request made while the bars are being updated is dropped, though the answer is still 1.
  if (scrollUpdateGuard) return 1;
  scrollMode_ = mode;
  UpdateScrollBar();
  return 1;
}

char NxBaseWindow::SetScrollPosition(unsigned x, unsigned y) {
  // Only the offset and the bars change here; moving the pixels and the drawing origin is the work
  // of ScrollBaseWindow.
  scrollX_ = static_cast<int>(x);
  scrollY_ = static_cast<int>(y);
  UpdateScrollBar();
  return 1;
}

void NxBaseScroll(int *x, int *y) {
  unsigned sx = 0, sy = 0;
  if (NxBaseWindow *b = NxGWrap::GetBaseWindow()) b->GetScrollPosition(&sx, &sy);
  *x = static_cast<int>(sx);
  *y = static_cast<int>(sy);
}

char NxBaseWindow::GetScrollPosition(unsigned *x, unsigned *y) const {
  if (x) *x = static_cast<unsigned>(scrollX_);
  if (y) *y = static_cast<unsigned>(scrollY_);
  return 1;
}

void NxBaseWindow::UpdateScrollBar() {
  if (scrollDisabled_ || scrollUpdateGuard) return;
  HWND w = GetBaseWindowHandle();
  scrollUpdateGuard = 1;
  if (scrollMode_ == NXSCROLL_NONE) {
    if (shownScrollState != NXSCROLL_NONE) pf::showScrollBar(w, pf::sb::Both, false);
    shownScrollState = NXSCROLL_NONE;
    scrollUpdateGuard = 0;
    return;
  }
  bool ranged = false;
  // Ranges are set only when the mode changes, after the bar that the new mode lacks has been
  // hidden.
  if (scrollMode_ != shownScrollState) {
    if (scrollMode_ == NXSCROLL_VERTICAL && shownScrollState != NXSCROLL_NONE)
      pf::showScrollBar(w, pf::sb::Horz, false);
    if (scrollMode_ == NXSCROLL_HORIZONTAL && shownScrollState != NXSCROLL_NONE)
      pf::showScrollBar(w, pf::sb::Vert, false);
    maxX_ = maxY_ = kScrollMax;
    if (scrollMode_ != NXSCROLL_HORIZONTAL) pf::setScrollRange(w, pf::sb::Vert, 0, kScrollMax, false);
    if (scrollMode_ != NXSCROLL_VERTICAL) pf::setScrollRange(w, pf::sb::Horz, 0, maxX_, false);
    shownScrollState = scrollMode_;
    ranged = true;
  }
  // The redraw is left out when the range has just been set in this same call.
  if (scrollMode_ != NXSCROLL_VERTICAL) pf::setScrollPos(w, pf::sb::Horz, scrollX_, !ranged);
  if (scrollMode_ != NXSCROLL_HORIZONTAL) pf::setScrollPos(w, pf::sb::Vert, scrollY_, !ranged);
  scrollUpdateGuard = 0;
}

void NxBaseWindow::ScrollBaseWindow(NxEvent *e) {
  MSG *m = e->basic_;
  const unsigned code = pf::loWord(m->wParam);
  const int thumb = static_cast<std::int16_t>(pf::hiWord(m->wParam));
  const bool horizontal = m->message == pf::msg::HScroll;
  const int client = horizontal ? clientWidth_ : clientHeight_;
  // A reference, so the assignment below stores straight into scrollX_ or scrollY_.
  int &pos = horizontal ? scrollX_ : scrollY_;
  int step = 0;
  switch (code) {
    case pf::sb::LineUp: step = -8; break;
    case pf::sb::LineDown: step = 8; break;
    // Steps are cut down to multiples of 8: a client height of 205 gives a page of 200.
    case pf::sb::PageUp: step = -(client / 8 * 8); break;
    case pf::sb::PageDown: step = client / 8 * 8; break;
    // From position 40, a thumb at 75 gives 35 / 8 * 8 = 32, so the new position is 72.
    case pf::sb::ThumbPosition: step = (thumb - pos) / 8 * 8; break;
    case pf::sb::Top: if (!horizontal) step = -pos; break;
    case pf::sb::Bottom: if (!horizontal) step = maxY_ - pos; break;
    default: break;
  }
  // The move is worked out again after the limit: a page of 200 up from 16 stops at 0, so the
  // pixels shift by 16 and not by 200.
  const int next = std::clamp(pos + step, 0, kScrollMax);
  const int delta = next - pos;
  pos = next;
  HWND w = GetBaseWindowHandle();
  // The pixels move by the opposite amount; what they uncover is invalidated.
  if (delta) pf::scrollWindow(w, horizontal ? -delta : 0, horizontal ? 0 : -delta, nullptr, nullptr);
  pf::setScrollPos(w, horizontal ? pf::sb::Horz : pf::sb::Vert, pos, true);
  NxGraphicContext *gc = GetGraphicContext();
  // Drawing uses desktop coordinates, so the origin must follow the offset, or later output would
  // land at the old place.
  if (HDC dc = gc->GetGCHandle()) dc->setOrigin(pf::Point{scrollX_, scrollY_});
}

// The base window and every top-level view repaint the rectangle (desktop
// coordinates). The base window's subtree repaint already covers its
// top-level views, so each is painted once.
void NxBaseWindow::paintRect(const pf::Rect &rect) {
  if (rect.empty()) return;
  NxRectangle r(rect.left, rect.top, unsigned(rect.width()), unsigned(rect.height()));
  ReDraw(&r);
}

void NxBaseWindow::PaintInvalid() {
  HWND w = GetBaseWindowHandle();
  pf::PaintInfo info;
  if (!pf::beginPaint(w, &info)) return;
  pf::Rect r = info.paint;
  // The platform reports the invalid part in client coordinates; the offset turns it into the
  // desktop ones that the views use.
  r.left += scrollX_;
  r.right += scrollX_;
  r.top += scrollY_;
  r.bottom += scrollY_;
  // An empty rectangle paints nothing but still returns here, so endPaint always closes what
  // beginPaint opened.
  paintRect(r);
  pf::endPaint(w, &info);
}

char NxBaseWindow::AllRedraw() {
  paintRect(regionRect());
  return 1;
}

char NxBaseWindow::WindowDraw(NxRectangle *rect) {
  if (!rect) return 1;
  NxGraphicContext *gc = GetGraphicContext();
  // From here on each begin needs its end: beginDraw with endDraw, and SetDefaultRgn with
  // ResetDefaultRgn around Draw.
  if (!gc->beginDraw(this)) return 1;
  HDC dc = gc->GetGCHandle();
  pf::Rect r;
  rect->GetRect(&r);
  // The region is made once and kept in the graphic context; later paints only set it to a new
  // rectangle.
  if (!gc->currentRegion_) gc->currentRegion_ = pf::createRectRgn(0, 0, 0, 0);
  pf::setRectRgn(gc->currentRegion_, r.left, r.top, r.right, r.bottom);
  if (drawRgn) pf::combineRgn(gc->currentRegion_, gc->currentRegion_, drawRgn, pf::rgn::And);
  // The clip is in force before the fill, so the background cannot cover anything outside the part
  // being repainted.
  dc->selectClipRgn(gc->currentRegion_);
  gc->moveDeviceClip();
  gc->SetDefaultRgn();
  dc->fillRect(r, classBackground_);
  Draw();
  gc->ResetDefaultRgn();
  gc->endDraw();
  drawn_ = 1;
  return 1;
}

HRGN NxBaseWindow::GetClipRegion() {
  // Made on the first call and kept; the destructor frees it, so callers must not delete it.
  if (!clientRegion_) {
    const pf::Rect c = pf::clientRect(GetBaseWindowHandle());
    clientRegion_ = pf::createRectRgn(c.left, c.top, c.right, c.bottom);
  }
  return clientRegion_;
}
