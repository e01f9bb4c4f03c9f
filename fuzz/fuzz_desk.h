#pragma once
// What every reader's fuzz target sets up once: Qt under the offscreen
// platform, the kernel's common object and catalogue with notices swallowed,
// a desk top on its window; the clean-up of what one input left on it, and
// the loading of an input from a file. The save and load benchmarks open
// the same desk top.
#include "fuzz/desktop_fakes.h"
#include "kernel/Zokheart.h"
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
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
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

// The kernel's common object and catalogue, notices dropped, and a desk top
// on its window of the size; after QApplication. Options (system-form words
// such as "-ZODIR", dir) go to the environment before the desk top is made.
inline void openDesk(std::vector<std::string> options = {}, int width = 400, int height = 300) {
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
  spec.width = width;
  spec.height = height;
  spec.proc = NxCallback;
  NxGWrap::SetBaseWindowHandle(pf::createWindow(spec));
}

// Starts Qt under the offscreen platform for the named target, then the
// kernel and the desk top.
inline void start(const char *target, std::vector<std::string> options = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int qtArgc = 1;
  static std::string name = target;
  static char *qtArgv[] = {name.data(), nullptr};
  new QApplication(qtArgc, qtArgv);
  openDesk(std::move(options));
}

// Frees whatever a load left on the desk top, but the veks to keep.
inline void clearDesk(const std::vector<ZoSimpleVek *> &keep = {}) {
  if (NxViewList *views = desk()->GetSubViews())
    for (unsigned i = views->Length(); i-- > 0;)
      if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i))) {
        ZoSimpleVek *vek = v->GetVek();
        bool kept = !vek;
        for (ZoSimpleVek *k : keep) kept = kept || vek == k;
        if (!kept) vek->destroy();
      }
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
}

// Names of what the target made under /tmp, removed at exit.
inline std::vector<std::string> &scratchNames() {
  static std::vector<std::string> *names = [] {
    auto *n = new std::vector<std::string>;
    std::atexit([] {
      for (const std::string &name : scratchNames()) {
        std::error_code ignored;
        std::filesystem::remove_all(name, ignored);
      }
    });
    return n;
  }();
  return *names;
}

// A file of the target's own under /tmp, with the suffix, removed at exit.
inline std::string scratchFile(const char *suffix = "") {
  std::string pattern = std::string("/tmp/zo-fuzz-XXXXXX") + suffix;
  const int fd = mkstemps(pattern.data(), static_cast<int>(std::strlen(suffix)));
  if (fd >= 0) close(fd);
  scratchNames().push_back(fd >= 0 ? pattern : std::string());
  return scratchNames().back();
}

// A directory of the target's own under /tmp, removed with what is in it at
// exit.
inline std::string scratchDirectory() {
  std::string pattern = "/tmp/zo-fuzz-XXXXXX";
  scratchNames().push_back(mkdtemp(pattern.data()) ? pattern : std::string());
  return scratchNames().back();
}

// The input written to the file and loaded from there by name, as a user
// opens a file; what it put on the desk top is freed.
inline void loadFile(const std::string &file, const std::uint8_t *data, std::size_t size) {
  FILE *f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::string name = pf::toSystemPath(file);
  load(name.data(), 1);
  clearDesk();
}

}  // namespace fuzzdesk
