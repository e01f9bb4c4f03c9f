#pragma once
// What every reader's fuzz target sets up once: Qt under the offscreen
// platform, the kernel's common object and catalogue with notices swallowed,
// a desk top on its window; and the clean-up of what one input left on it.
#include "fuzz/desktop_fakes.h"
#include "kernel/Zokheart.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/window/window.h"
#include "wrapper/NxViewList.h"

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzdesk {

// Notices would open boxes; they are dropped.
struct Quiet : ZoObserver {
  void notify(ZoNotification *) override {}
};

inline ZoDeskTop *&desk() {
  static ZoDeskTop *d = nullptr;
  return d;
}

// Starts Qt and the kernel for the named target; options (system-form
// words such as "-ZODIR", dir) go to the environment before the desk top
// is made.
inline void start(const char *target, std::vector<std::string> options = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int qtArgc = 1;
  static std::string name = target;
  static char *qtArgv[] = {name.data(), nullptr};
  new QApplication(qtArgc, qtArgv);
  SetCommon(new ZoCommon);
  SetErrMsg(new ZOMessage);
  static Quiet quiet;
  Get_ErrMsg()->attach(&quiet);
  if (!options.empty()) {
    std::vector<char *> argv;
    for (std::string &w : options) argv.push_back(w.data());
    GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
  }
  static char title[] = "desk";
  desk() = new ZoDeskTop(nullptr, title, 0);
  pf::WindowSpec spec;
  spec.title = "desk";
  spec.width = 400;
  spec.height = 300;
  spec.proc = NxCallback;
  NxGWrap::SetBaseWindowHandle(pf::createWindow(spec));
}

// Frees whatever a load left on the desk top.
inline void clearDesk() {
  if (NxViewList *views = desk()->GetSubViews())
    for (unsigned i = views->Length(); i-- > 0;)
      if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i)))
        if (ZoSimpleVek *vek = v->GetVek()) vek->destroy();
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
}

}  // namespace fuzzdesk
