/*
 * Runs periodic actions from a table of 16 slots shared by the process. A timer claims a slot,
 * whose index plus 2 becomes its platform timer id; Start arms the platform timer, and each tick
 * maps the id back to the slot and executes the record's action. Destruction stops the timer and
 * empties the slot before the record is deleted, so no tick finds a dead record.
 */
#include "wrapper/NxTimer.h"
#include "wrapper/NxError.h"

#include "platform/window/window.h"

#include <array>

struct NxTimer::Record {
  int id = 0;  // 2 to 17 while holding a slot
  unsigned interval = 0;
  char running = 0;
  NxAction *action = nullptr;
};

namespace {

constexpr int kFirstId = 2;
std::array<NxTimer::Record *, 16> slots{};
char timerStop = 0;

int claimSlot(NxTimer::Record *r) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) {
      slots[i] = r;
      return static_cast<int>(i) + kFirstId;
    }
  }
  return 0;
}

void tick(HWND, unsigned, WPARAM id, std::uint32_t) {
  if (timerStop) return;
  // Platform id 5, for example, is slot 3.
  const int slot = static_cast<int>(id & 0xFFFF) - kFirstId;
  if (slot < 0 || slot >= static_cast<int>(slots.size())) return;
  NxTimer::Record *r = slots[static_cast<std::size_t>(slot)];
  if (r && r->action) r->action->Execute(nullptr);
}

}  // namespace

NxTimer::NxTimer(unsigned interval) : d_(new Record) {
  d_->interval = interval;
  d_->id = claimSlot(d_);
}

NxTimer::~NxTimer() {
  Stop();
  if (d_->id) slots[static_cast<std::size_t>(d_->id - kFirstId)] = nullptr;
  delete d_;
}

char NxTimer::SetTimerAction(NxAction *action) {
  d_->action = action;
  return 1;
}

char NxTimer::Start(unsigned interval) {
  d_->interval = interval ? interval : 1;
  // A timer made while the table was full has id 0 and tries again here.
  if (!d_->id) d_->id = claimSlot(d_);
  if (!d_->id) {
    d_->running = 0;
    NxReportError(35002, NXERRORLEVEL_3, this, "NxTimer::Start");
    return 0;
  }
  if (!pf::setTimer(GetBaseWindowHandle(), static_cast<unsigned>(d_->id), d_->interval, tick)) {
    d_->running = 0;
    NxReportError(35001, NXERRORLEVEL_3, this, "NxTimer::Start");
    return 0;
  }
  d_->running = 1;
  return 1;
}

char NxTimer::Start() { return Start(d_->interval); }

void NxTimer::Stop() {
  if (d_->running) pf::killTimer(GetBaseWindowHandle(), static_cast<unsigned>(d_->id));
  d_->running = 0;
}

unsigned NxTimer::GetTimerInterval() const { return d_->interval; }

char NxTimer::SetTimerInterval(unsigned interval) {
  if (!d_->running) {
    d_->interval = interval;
    return 1;
  }
  // A running platform timer must be armed again for a new interval; the result is then Start's.
  Stop();
  d_->interval = interval;
  return Start();
}

char NxSetTimerStop(char stop) {
  const char old = timerStop;
  timerStop = stop;
  return old;
}
