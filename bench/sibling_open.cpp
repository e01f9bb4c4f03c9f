// Opening compositions of siblings in the running desktop until it is idle,
// at 10,000 and 100,000 veks: a vek file of one root holding them all, and a
// desk top snapshot of them all side by side on the desk top; beside a vek
// file of as many veks in chains (each vek inside the previous, as deep as a
// paste allows) under one root. An open is the file command's: the load, the
// scroll bars, every message it posted (painting included) served, and one
// round of the idle update of the tool bar's buttons.
#include "bench/ratios.h"
#include "desktop/Zobench.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "platform/file/pathmap.h"
#include "platform/registry/registry.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

zohost::Host *host = nullptr;
QTemporaryDir *dir = nullptr;

ZoSimpleVek *vekAt(unsigned w, unsigned h) {
  auto *v = new ZoSimpleVek;
  NxRectangle area(0, 0, w, h);
  if (!v->create(nullptr, &area, 1, NXBORDER_SOLID)) std::abort();
  // Marked shown, it paints nothing until the file is opened: the root stays
  // hidden while the composition is built.
  v->get_view()->Shown() = 1;
  return v;
}

// A root with n - 1 children side by side in rows of 400.
ZoSimpleVek *siblings(int n) {
  ZoSimpleVek *root = vekAt(4000, 4000);
  root->get_view()->Shown() = 0;
  for (int i = 1; i < n; ++i)
    if (!vekAt(10, 10)->paste(root, (i % 400) * 10, (i / 400) * 10)) std::abort();
  return root;
}

// A root with chains of up to 32 veks, each inside the one before.
ZoSimpleVek *chains(int n) {
  constexpr int kChain = 32;
  ZoSimpleVek *root = vekAt(4000, 4000);
  root->get_view()->Shown() = 0;
  ZoSimpleVek *last = root;
  for (int i = 1, c = 0; i < n; ++i, ++c) {
    const bool head = c % kChain == 0;
    const int chain = c / kChain;
    ZoSimpleVek *v = vekAt(head ? 40 : 38 - (c % kChain), head ? 40 : 38 - (c % kChain));
    if (!v->paste(head ? root : last, head ? (chain % 100) * 40 : 1, head ? (chain / 100) * 40 : 1)) std::abort();
    last = v;
  }
  return root;
}

// The file of a composition, saved once through the product's own save.
const std::string &file(bool sibling, int n) {
  static std::map<std::pair<bool, int>, std::string> files;
  std::string &name = files[{sibling, n}];
  if (name.empty()) {
    name = pf::toSystemPath(
        dir->filePath(QString::fromStdString((sibling ? "siblings" : "chains") + std::to_string(n) + ".vek"))
            .toStdString());
    ZoSimpleVek *root = sibling ? siblings(n) : chains(n);
    root->get_view()->Shown() = 1;
    if (!root->save(name.data(), 1, ZO_NATIVE_WRITE)) std::abort();
    root->destroy();
    pf::processPendingMessages();
  }
  return name;
}

void idle() {
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
}

void open(benchmark::State &state, bool sibling) {
  const int n = static_cast<int>(state.range(0));
  std::string name = file(sibling, n);
  CZOMainFrame *frame = host->Frame();
  for (auto _ : state) {
    ZoSimpleVek *root = load(name.data());
    if (!root) {
      state.SkipWithError("not loaded");
      break;
    }
    frame->GetView()->SetScroll();
    idle();
    frame->GetToolBar()->OnUpdateCmdUI();
    idle();
    state.PauseTiming();
    root->destroy();
    idle();
    state.ResumeTiming();
  }
}

// A desk top of n veks side by side, saved as a snapshot once.
const std::string &deskFile(int n) {
  static std::map<int, std::string> files;
  std::string &name = files[n];
  if (name.empty()) {
    name = pf::toSystemPath(dir->filePath(QString::fromStdString("desk" + std::to_string(n) + ".snp")).toStdString());
    for (int i = 0; i < n; ++i) {
      ZoSimpleVek *v = vekAt(10, 10);
      v->get_view()->Move((i % 400) * 10, (i / 400) * 10);
    }
    if (!host->Desk()->snapshot(name.data())) std::abort();
    host->Desk()->ClearOnDeskTop();
    idle();
  }
  return name;
}

void BM_OpenDesk(benchmark::State &state) {
  std::string name = deskFile(static_cast<int>(state.range(0)));
  ZoDeskTop *desk = host->Desk();
  for (auto _ : state) {
    if (!desk->Load(name.data())) {
      state.SkipWithError("not loaded");
      break;
    }
    host->Frame()->GetView()->SetScroll();
    idle();
    host->Frame()->GetToolBar()->OnUpdateCmdUI();
    idle();
    state.PauseTiming();
    desk->ClearOnDeskTop();
    idle();
    state.ResumeTiming();
  }
}

void BM_OpenSiblings(benchmark::State &state) { open(state, true); }
void BM_OpenChains(benchmark::State &state) { open(state, false); }

BENCHMARK(BM_OpenSiblings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDesk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChains)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QTemporaryDir store;
  dir = &store;
  setenv("ZO_MACHINE_REGISTRY", (store.path() + "/machine.reg").toUtf8().constData(), 1);
  setenv("ZO_USER_REGISTRY", (store.path() + "/user.reg").toUtf8().constData(), 1);
  pf::registryReload();
  zohost::Host h;
  char program[] = "zo";
  char *args[] = {program};
  if (!h.Start(1, args)) return 1;
  host = &h;
  // The pointer rests over the desktop, where the menu left it.
  pf::setCursorPos(pf::clientToScreen(h.View(), pf::Point{500, 400}));
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.growth("opening siblings", "BM_OpenSiblings/10000", 10000, "BM_OpenSiblings/100000", 100000, "vek");
    r.growth("opening chains", "BM_OpenChains/10000", 10000, "BM_OpenChains/100000", 100000, "vek");
    r.growth("opening a desk top of siblings", "BM_OpenDesk/10000", 10000, "BM_OpenDesk/100000", 100000, "vek");
    r.ratio("siblings / chains at 10,000", "BM_OpenSiblings/10000", "BM_OpenChains/10000");
    r.ratio("siblings / chains at 100,000", "BM_OpenSiblings/100000", "BM_OpenChains/100000");
    r.ratio("desk top siblings / chains at 10,000", "BM_OpenDesk/10000", "BM_OpenChains/10000");
    r.ratio("desk top siblings / chains at 100,000", "BM_OpenDesk/100000", "BM_OpenChains/100000");
  });
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  h.Run();
  ZOSetExitNotify(notice);
  h.Release();
  return result;
}
