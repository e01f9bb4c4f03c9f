#pragma once
// The one top-level view of the process: routes every input event to the
// grab view, the pressed view, the focus view or the view under the pointer,
// scrolls the desktop and paints the invalid part of the window.
#include "wrapper/NxView.h"

class NxColor;
class NxViewList;

enum NXSCROLLBARMODE { NXSCROLL_VERTICAL = 0, NXSCROLL_HORIZONTAL = 1, NXSCROLL_BOTH = 2, NXSCROLL_NONE = 3 };

// The base window's scroll position; (0, 0) without a base window.
void NxBaseScroll(int *x, int *y);

class NxBaseWindow : public NxView {
 public:
  ~NxBaseWindow() override;
  NxObject *Copy() override;
  char Move(int x, int y) override;
  char Resize(unsigned width, unsigned height) override;
  char SetBackground(NxColor *color) override;
  char Show() override;

  char SetDrawHandle(HWND handle);
  NxRectangle *GetWindowRect();
  char AllRedraw();
  const char *GetTitle() const;
  char SetTitle(const char *title);
  char SetScrollMode(NXSCROLLBARMODE mode);
  NXSCROLLBARMODE GetScrollMode() const { return scrollMode_; }
  char SetScrollPosition(unsigned x, unsigned y);
  char GetScrollPosition(unsigned *x, unsigned *y) const;
  int GetClientWidth() const { return clientWidth_; }
  int GetClientHeight() const { return clientHeight_; }

 protected:
  NxBaseWindow(void *unused, const char *title);

  char ButtonDown(NxEvent *e) override;
  char ButtonMotion(NxEvent *e) override;
  char ButtonUp(NxEvent *e) override;
  char ButtonDblClick(NxEvent *e) override;
  char MouseEnter(NxEvent *e) override;
  char MouseLeave(NxEvent *e) override;
  char KeyDown(NxEvent *e) override;
  char KeyUp(NxEvent *e) override;
  long DefaultEventHandler(NxEvent *e) override;
  NxView *&MouseGrabView() { return mouseGrab_; }
  NxView *&KeyboardGrabView() { return keyboardGrab_; }
  NxView *&CurrentView() { return focusView_; }

 private:
  friend class NxView;
  friend class NxSensor;
  friend class NxMouse;
  friend class NxKeyboard;
  friend LRESULT NxCallback(HWND, unsigned, WPARAM, LPARAM);
  friend void NxSetFocusView(NxView *);
  friend NxView *NxGetFocusView();
  friend void NxSetFocusMode(int);
  friend int NxGetFocusMode();
  friend char NxRequestDefaultEvent(NxView *);
  friend char NxCancelDefaultEvent(NxView *);

  char WindowDraw(NxRectangle *rect) override;
  HRGN GetClipRegion() override;
  char _ButtonDown(NxEvent *e);
  char _ButtonMotion(NxEvent *e);
  char _ButtonUp(NxEvent *e);
  char _ButtonDblClick(NxEvent *e);
  char _KeyDown(NxEvent *e);
  char _KeyUp(NxEvent *e);
  char _MouseEnter(NxEvent *e);
  char _MouseLeave(NxEvent *e);
  void FocusOn();
  void FocusOff();
  void PaintInvalid();
  void ScrollDisable(char disable) { scrollDisabled_ = disable; }
  void UpdateScrollBar();
  void ScrollBaseWindow(NxEvent *e);
  void ResetView(NxView *v);
  void UpdatePointerView(NxView *v, NxEvent *e, bool moveFocus);
  void SendFocus(NxView *v, NxEvent *e, unsigned bit);
  void paintRect(const pf::Rect &rect);

  struct FocusRecord {
    int mode;               // 1: the focus moves on a click; 0: it follows the pointer
    NxView *lastReleased;   // the view that received the last button release
  };

  HWND drawHandle_ = nullptr;
  FocusRecord *focus_;
  int &focusMode_;
  NxView *&lastReleased_;
  NxView *focusView_;
  NxView *keyboardGrab_ = nullptr;
  NxView *pressTarget_ = nullptr;
  NxView *mouseGrab_ = nullptr;
  char *title_;
  NxView *pointerView_ = nullptr;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int scrollY_ = 0;
  int scrollX_ = 0;
  int maxY_ = 0;
  int maxX_ = 0;
  NXSCROLLBARMODE scrollMode_ = NXSCROLL_NONE;
  char scrollDisabled_ = 0;
  NxViewList *defaultEventViews_;
  HRGN clientRegion_ = nullptr;
  COLORREF classBackground_;  // the window's own background, set by SetBackground
};

void NxSetFocusView(NxView *view);
NxView *NxGetFocusView();
void NxSetFocusMode(int mode);
int NxGetFocusMode();
char NxRequestFocusEvent(NxView *view);
char NxCancelFocusEvent(NxView *view);
char NxRequestDefaultEvent(NxView *view);
char NxCancelDefaultEvent(NxView *view);
void ResetButtonEvent();
char &OtherWindowEvent();

// The kernel sets the move cursor for the view under a moving pointer.
void ChangeMoveCursor(NxView *view, int x, int y);
