#pragma once
// The host program: starts the wrapper (and, as they exist, the kernel and
// the desktop), opens the desktop window, runs the message loop and releases.
#include "wrapper/Zokloom.h"

class CZODoc;
class CZOMainFrame;
class ZoDeskTop;

namespace zohost {

class Host {
 public:
  Host();
  ~Host();
  Host(const Host &) = delete;
  Host &operator=(const Host &) = delete;

  // Start-up in the system's order; false when the process should end.
  bool Start(int argc, char **argv);
  // Runs the message loop until the desktop window is destroyed.
  int Run();
  // Release in the system's order (also done by the destructor).
  void Release();

  HWND View() const { return view_; }
  CZOMainFrame *Frame() const { return frame_; }
  ZoDeskTop *Desk() const { return desk_; }
  int ArgumentCount() const { return argc_; }
  char **Arguments() const { return argv_; }

 private:
  ZoDeskTop *desk_ = nullptr;
  HWND view_ = nullptr;
  CZODoc *doc_ = nullptr;
  CZOMainFrame *frame_ = nullptr;
  int snapshotNumber_ = 0;
  bool snapshotTable_ = false;
  char *commandLine_ = nullptr;
  int argc_ = 0;
  char **argv_ = nullptr;
  bool started_ = false;
  bool kernelStarted_ = false;
};

// main() of the executable.
int Main(int argc, char **argv);

}  // namespace zohost
