/*
 * Keeps two process-wide wait cursor flags and shows modal message boxes. The flags are handed out
 * by reference, so other code reads and writes them in place. Notice, Confirm and Message refuse a
 * null text or caption with an error report, then share one helper that puts the timer stop and
 * the modal mark around the platform's box. Confirm and Message turn its answer into their own
 * codes.
 */
#include "wrapper/NxMessage.h"

namespace {
char cancelEvent = 1;
char waitCursor = 0;
}  // namespace

char &IsCancelEvent() { return cancelEvent; }
char &IsWaitCursor() { return waitCursor; }

#include "platform/dialog/dialog.h"
#include "wrapper/NxError.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxTimer.h"

namespace {
HWND messageParent = nullptr;

int showBox(const char *text, const char *caption, unsigned style) {
  NxEndProfile();
  // The earlier stop state is kept and put back after the box, so timers that were already stopped
  // stay stopped.
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  const int answer = pf::messageBox(messageParent, text, caption, style | pf::mb::TaskModal);
  SetModalOpen(0);
  NxSetTimerStop(stopped);
  return answer;
}
}  // namespace

NxMessage::NxMessage() = default;
NxMessage::~NxMessage() = default;

HWND NxSetMsgParent(HWND window) {
  HWND old = messageParent;
  messageParent = window;
  return old;
}

void NxMessage::Notice(const char *text, const char *caption) {
  if (!text || !caption) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxMessege::Notice");
    return;
  }
  showBox(text, caption, pf::mb::Ok | pf::mb::IconAsterisk);
}

char NxMessage::Confirm(const char *text, const char *caption) {
  if (!text || !caption) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxMessege::Confirm");
    return 0;
  }
  return showBox(text, caption, pf::mb::YesNo | pf::mb::IconExclamation) == pf::answer::Yes ? 1 : 0;
}

int NxMessage::Message(const char *text, const char *caption, int buttons, unsigned style) {
  if (!text || !caption) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxMessege::Message");
    return 0;
  }
  unsigned kind = pf::mb::Ok;
  // Yes outranks OK, and OK outranks Retry: 1+2+4 gives Yes/No/Cancel, 2+16 gives Retry/Cancel,
  // and 0 or 2 alone leaves a plain OK box.
  if (buttons & 1)
    kind = (buttons & 4) ? pf::mb::YesNoCancel : pf::mb::YesNo;
  else if (buttons & 8)
    kind = (buttons & (2 | 4)) ? pf::mb::OkCancel : pf::mb::Ok;
  else if (buttons & 16)
    kind = pf::mb::RetryCancel;
  switch (showBox(text, caption, kind | style)) {
    case pf::answer::Yes: return 1;
    case pf::answer::No: return 2;
    case pf::answer::Cancel: return 4;
    case pf::answer::Retry: return 16;
    default: return 8;
  }
}

void NxMessage::Beep() { pf::messageBeep(); }
