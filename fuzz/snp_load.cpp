// Feeds arbitrary bytes to the desktop snapshot reader: the file found by
// its name along the snapshot path, its integer width told from its first
// bytes, the attribute records applied and the vek part read onto the desk.
#include "kernel/Zokheart.h"
#include "fuzz/desktop_fakes.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/file/pathmap.h"
#include "platform/window/window.h"
#include "wrapper/NxViewList.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string directory;
ZoDeskTop *desk = nullptr;

struct Quiet : ZoObserver {
  void notify(ZoNotification *) override {}
} quiet;

void clearDesk() {
  if (NxViewList *views = desk->GetSubViews())
    for (unsigned i = views->Length(); i-- > 0;)
      if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i)))
        if (ZoSimpleVek *vek = v->GetVek()) vek->destroy();
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int qtArgc = 1;
  static char name[] = "snp_load";
  static char *qtArgv[] = {name, nullptr};
  new QApplication(qtArgc, qtArgv);
  SetCommon(new ZoCommon);
  SetErrMsg(new ZOMessage);
  Get_ErrMsg()->attach(&quiet);
  char pattern[] = "/tmp/zo-fuzz-snp-XXXXXX";
  directory = mkdtemp(pattern) ? pattern : "/tmp";
  std::string home = pf::toSystemPath(directory);
  std::string words[] = {"-ZODIR", home, "-ZOSNAPSHOTPATH", home};
  char *argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
  GetCommon()->GetEnv()->SetZoEnvironment(4, argv);
  static char title[] = "desk";
  desk = new ZoDeskTop(nullptr, title, 0);
  pf::WindowSpec spec;
  spec.title = "desk";
  spec.width = 400;
  spec.height = 300;
  spec.proc = NxCallback;
  NxGWrap::SetBaseWindowHandle(pf::createWindow(spec));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (FILE *f = std::fopen((directory + "/fuzz.snp").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    char name[] = "fuzz";
    desk->Load(name);
    clearDesk();
  }
  ZoSave::SetIntegerWidth(4);
  return 0;
}
