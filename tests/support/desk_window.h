#pragma once
// Opens a shown platform window whose procedure is the wrapper's, as the
// base window's own, the way the host hands the desktop view to the wrapper.
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxEvent.h"

namespace zotest {

inline HWND openDeskWindow(const char *title, int width, int height) {
  pf::WindowSpec spec;
  spec.title = title;
  spec.width = width;
  spec.height = height;
  spec.proc = NxCallback;
  HWND window = pf::createWindow(spec);
  NxGWrap::SetBaseWindowHandle(window);
  pf::showWindow(window, pf::sw::Show);
  pf::processPendingMessages();
  return window;
}

}  // namespace zotest
