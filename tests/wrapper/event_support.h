/*
 * Gives the event tests a desk on a shown platform window and views that log their events. A
 * message sent through the fixture enters the window procedure, is routed by the wrapper and ends
 * in a handler that stores a snapshot. The desk logs what falls through to its default handler and
 * then lets the base class act on it.
 */
#pragma once
// A base window on a real platform window, and views that record what reaches them.
#include "wrapper/Zokloom.h"
#include "tests/support/desk_window.h"

#include <string>
#include <vector>

namespace zotest {

// Holds values rather than the event pointer, so tests can read them after the event has ended.
struct Seen {
  std::string handler;
  std::uint32_t type;
  int rootX;
  int rootY;
  unsigned message;
  unsigned code = 0;
  char ch = 0;
};

class RecordingView : public NxView {
 public:
  RecordingView(int x, int y, unsigned w, unsigned h) : NxView(x, y, w, h) {}
  std::vector<Seen> seen;
  bool resetOnDown = false;

  void clear() { seen.clear(); }
  std::vector<std::string> handlers() const {
    std::vector<std::string> h;
    for (const Seen &s : seen) h.push_back(s.handler);
    return h;
  }

 protected:
  // Reads the key code and character for every kind of event; the fields start at zero in case
  // GetChar sets nothing.
  char record(const char *name, NxEvent *e) {
    Seen s{name, e->GetEventType(), e->GetRootX(), e->GetRootY(), NxGetBasicEvent(e)->message};
    e->GetChar(&s.code, &s.ch);
    seen.push_back(s);
    return 1;
  }
  // The press is recorded before the reset, because the reset brings a release to this same view
  // and the log must keep that order.
  char ButtonDown(NxEvent *e) override {
    record("ButtonDown", e);
    if (resetOnDown) ResetButtonEvent();
    return 1;
  }
  char ButtonUp(NxEvent *e) override { return record("ButtonUp", e); }
  char ButtonMotion(NxEvent *e) override { return record("ButtonMotion", e); }
  char ButtonDblClick(NxEvent *e) override { return record("ButtonDblClick", e); }
  char MouseEnter(NxEvent *e) override { return record("MouseEnter", e); }
  char MouseLeave(NxEvent *e) override { return record("MouseLeave", e); }
  char KeyDown(NxEvent *e) override { return record("KeyDown", e); }
  char KeyUp(NxEvent *e) override { return record("KeyUp", e); }
  long DefaultEventHandler(NxEvent *e) override {
    record("Default", e);
    return 0;
  }
};

class TestDesk : public NxBaseWindow {
 public:
  TestDesk() : NxBaseWindow(nullptr, "test") {}
  std::vector<unsigned> defaultMessages;
  std::vector<unsigned> commands;
  // The grabs, as the mouse and keyboard devices set them.
  void SetMouseGrab(NxView *v) { MouseGrabView() = v; }
  void SetKeyboardGrab(NxView *v) { KeyboardGrabView() = v; }

 protected:
  // Logs before passing the message on, so a close is recorded and still destroys the window.
  long DefaultEventHandler(NxEvent *e) override {
    MSG *m = NxGetBasicEvent(e);
    defaultMessages.push_back(m->message);
    if (m->message == pf::msg::Command) commands.push_back(pf::loWord(m->wParam));
    return NxBaseWindow::DefaultEventHandler(e);
  }
};

// A desk on a shown platform window whose procedure is the wrapper's.
struct DeskFixture {
  TestDesk *desk = nullptr;
  HWND window = nullptr;

  DeskFixture() {
    desk = new TestDesk;
    window = zotest::openDeskWindow("test", 640, 480);
  }
  // A test may already have closed the window, hence the check. Remaining messages run while the
  // desk still exists; only then is the handle cleared and the desk deleted.
  ~DeskFixture() {
    pf::setMessageFilter(nullptr);
    if (pf::isWindow(window)) pf::destroyWindow(window);
    pf::processPendingMessages();
    NxGWrap::SetBaseWindowHandle(nullptr);
    delete desk;
  }
  // Sends one message through the window procedure, stamped now.
  LRESULT send(unsigned message, WPARAM wp, LPARAM lp) { return pf::sendMessage(window, message, wp, lp); }
};

}  // namespace zotest
