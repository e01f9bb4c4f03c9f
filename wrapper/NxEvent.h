#pragma once
// Events: a platform message seen by the wrapper, valid only while it is being
// dispatched (they live in a ring of 32 that the window procedure reuses).
#include "platform/window/window.h"
#include "wrapper/NxObject.h"

class NxView;
class NxBaseWindow;

using MSG = pf::Message;

// Event type bits.
enum : unsigned {
  NXEVENT_BUTTONDOWN = 0x01,
  NXEVENT_BUTTONUP = 0x02,
  NXEVENT_MOTION = 0x04,
  NXEVENT_DBLCLICK = 0x08,
  NXEVENT_KEYDOWN = 0x10,
  NXEVENT_KEYUP = 0x20,
  NXEVENT_SENT = 0x40,
  NXEVENT_FOCUSIN = 0x80,
  NXEVENT_FOCUSOUT = 0x100,
};

class NxEvent : public NxGWrap {
 public:
  ~NxEvent() override;

  std::uint32_t GetEventType() const { return type_; }
  std::uint32_t GetTime() const;
  void *GetClientData() const { return clientData_; }
  int GetButton() const;
  int GetRootX() const;
  int GetRootY() const;
  int GetX(NxView *view) const;
  int GetY(NxView *view) const;
  char IsModifier(unsigned which) const;
  char GetChar(unsigned *code, char *ch) const;

 private:
  friend class NxBaseWindow;
  friend struct NxEventAccess;
  friend LRESULT NxCallback(HWND, unsigned, WPARAM, LPARAM);
  friend char NxSendEvent(NxView *, unsigned, void *);
  friend char NxSendEvent(NxView *, NxEvent *, void *);
  friend MSG *NxGetBasicEvent(NxEvent *);
  friend void NxSetFocusView(NxView *);

  NxEvent();
  NxEvent(MSG *basic, std::uint32_t type, void *data);
  NxEvent(const NxEvent &) = delete;
  NxEvent &operator=(const NxEvent &) = delete;
  void Set(MSG *basic, std::uint32_t type, void *data) {
    basic_ = basic;
    type_ = type;
    clientData_ = data;
  }

  MSG *basic_;
  std::uint32_t type_;
  void *clientData_;
  std::uint32_t pendingKey_;
};

MSG *NxGetBasicEvent(NxEvent *event);

// The window procedure of the base window.
LRESULT NxCallback(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);

// Injected events.
char NxSendEvent(NxView *view, unsigned type, void *data);
char NxSendEvent(NxView *view, NxEvent *event, void *data);

enum NXSYSEVENTTYPE { NXSYSEVENT_QUIT = 0, NXSYSEVENT_REDRAW = 1, NXSYSEVENT_DELETE = 2 };
char NxSendSystemEvent(NXSYSEVENTTYPE type);
