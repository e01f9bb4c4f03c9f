#pragma once
// A drawing that runs to its end inside one call and paces itself with
// pauses (a screen transition). While one runs, the screen shows what it has
// drawn at each pause, the windows' pending repaints wait for its end, and
// input waits in the queue. A request to close a window is held and served
// once the run ends; from then on the run's pauses no longer wait, so that
// nobody waits long for the close.
#include "platform/draw/dc.h"

namespace pf {

class PacedDrawing {
 public:
  PacedDrawing();
  // Serves what was held: the closes asked for, the posted messages, the
  // repaints that waited (all queued, none served here).
  ~PacedDrawing();
  PacedDrawing(const PacedDrawing &) = delete;
  PacedDrawing &operator=(const PacedDrawing &) = delete;

  // Shows what the window context drew since the last pause, then waits the
  // milliseconds, serving nothing but the screen meanwhile; once a close was
  // asked for it does neither (the caller shows its end with showDrawn).
  void pause(DC *dc, int ms);
  // True once a window was asked to close during the run.
  bool closing() const;

 private:
  bool outer_ = false;  // runs do not nest: an inner one only pauses
};

// What a window's context drew since it was made, or since the last call,
// shows on the screen now; the window's pending repaints are not served.
void showDrawn(DC *dc);
// The rectangle (logical coordinates) is shown again at the next pause or
// showDrawn, as if drawn anew: a step that repeats the pixels the window
// holds already shows them without copying them a second time.
void showAgain(DC *dc, const Rect &r);

}  // namespace pf
