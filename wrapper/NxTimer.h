#pragma once
// Periodic calls: at every tick a timer executes its action. Timers are
// platform timers of the base window with ids 2 to 17 (id 1 is the start-up
// picture's); at most 16 exist at once with a slot.
#include "wrapper/NxObject.h"

class NxTimer : public NxGWrap {
 public:
  struct Record;  // opaque
  explicit NxTimer(unsigned interval = 0);
  ~NxTimer() override;

  char SetTimerAction(NxAction *action);  // not owned; null allowed
  char Start(unsigned interval);          // 0 runs at 1 ms
  char Start();
  void Stop();
  unsigned GetTimerInterval() const;
  char SetTimerInterval(unsigned interval);

 private:
  NxTimer(const NxTimer &) = delete;
  NxTimer &operator=(const NxTimer &) = delete;
  Record *d_;
};

// Sets the process-wide stop flag (ticks are lost while it is set) and
// returns its previous value; modal dialogs set it around their run.
char NxSetTimerStop(char stop);
