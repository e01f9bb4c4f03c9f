#pragma once
// A long computation on the one thread asks whether the user wants it to stop.

namespace pf {

// Serves what the window system has queued while a long computation runs on
// the one thread, with the user's input held back: keys, clicks and closing
// requests are dropped, window timers skip a round and posted messages wait
// for the message loop; windows repaint. A stop key pressed meanwhile
// (Ctrl+Break, or Escape) is noted: true when one was.
bool userStopRequested();

}  // namespace pf
