#pragma once
// Views: rectangles in base-window coordinates forming a tree under the base
// window. This is the least the event entry needs; the view tree completes it.
#include "wrapper/NxEvent.h"

#include <vector>

class NxView : public NxGWrap {
 public:
  NxView(int x, int y, unsigned width, unsigned height);
  ~NxView() override;

  virtual char Append(NxView *superView, int x, int y);
  virtual char Show();
  virtual char Hide();
  char &Visibled() { return shown_; }
  NxView *GetSuperView() const { return super_; }
  char ContainsPoint(int x, int y) const;
  // Inset region origin: the region less the border.
  int InsetX() const { return x_ + border_; }
  int InsetY() const { return y_ + border_; }
  NxView *FindView(int x, int y, NxView *excluded);
  char IsVisibleToBase() const;
  char &FocusEventWanted() { return focusEvent_; }

 protected:
  virtual char ButtonDown(NxEvent *e);
  virtual char ButtonMotion(NxEvent *e);
  virtual char ButtonUp(NxEvent *e);
  virtual char ButtonDblClick(NxEvent *e);
  virtual char MouseEnter(NxEvent *e);
  virtual char MouseLeave(NxEvent *e);
  virtual char KeyDown(NxEvent *e);
  virtual char KeyUp(NxEvent *e);
  virtual long DefaultEventHandler(NxEvent *e);

  int x_, y_, w_, h_;
  int border_ = 0;

 private:
  friend class NxBaseWindow;
  friend class NxSensor;
  friend class NxMouse;
  friend class NxKeyboard;
  friend char NxSendEvent(NxView *, unsigned, void *);
  friend char NxSendEvent(NxView *, NxEvent *, void *);
  friend void NxSetFocusView(NxView *);
  friend LRESULT NxCallback(HWND, unsigned, WPARAM, LPARAM);

  NxView *super_ = nullptr;
  std::vector<NxView *> subs_;  // front to back
  char shown_ = 0;
  char focusEvent_ = 0;
};
