#pragma once
// What the desk fixtures do last: the desk top closed and deleted with the
// base window forgotten, and the kernel's common object and catalogue
// deleted.
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "platform/window/window.h"
#include "wrapper/NxObject.h"

namespace zotest {

inline void closeDesk(ZoDeskTop *desk) {
  desk->DestroyView();
  pf::processPendingMessages();
  NxGWrap::SetBaseWindowHandle(nullptr);
  delete desk;
}

inline void closeKernel() {
  delete Get_ErrMsg();
  SetErrMsg(nullptr);
  delete GetCommon();
  SetCommon(nullptr);
}

}  // namespace zotest
