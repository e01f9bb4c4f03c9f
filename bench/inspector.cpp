// The inspector following a composition: a propagation storm of 1,000 slot
// changes with a desktop inspector open against the same storm with none,
// the opening of an inspector on 1,000 and 10,000 veks, and one slot change
// beside 100 and beside 10,000 veks, in the running desktop.
#include "bench/ratios.h"
#include "desktop/Zobench.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "platform/registry/registry.h"
#include "tools/inspector/Zoklens.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Benchmarks drive a tree of connected veks and one lone vek through value changes, with or
// without an inspector open, inside a started Host. A single cached composition is shared by the
// benchmarks and rebuilt when another size is asked for. A value set on a model goes through its
// slot action to the connected veks, and draining the message queue completes each timed step. The
// main function must start the Host before the benchmarks run, and drop the composition before
// releasing it.
char *N(const char *s) { return const_cast<char *>(s); }

class NumberModel : public ZoSimpleModel {
 public:
  double number = 0;
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    // Index 0 is the slot added in init_slots; a slot added ahead of it would shift the index.
    update_slot(0u);
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&NumberModel::set_number)));
  }
};

class NumberVek : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new NumberModel; }
};

zohost::Host *host = nullptr;

// A tree of fan-out 10 on the desk top, each vek connected to its parent's
// number and showing its own as output, and one vek apart.
struct Composition {
  std::vector<ZoSimpleVek *> veks;
  ZoSimpleVek *apart = nullptr;
  // n counts the vek apart, so 1,000 gives a tree of 999. It must be at least 2, because storm and
  // the destructor take veks.front().
  explicit Composition(int n) {
    for (int i = 0; i < n - 1; ++i) {
      // Vek 0 is the root; veks 1 to 10 get parent 0, 11 to 20 get parent 1. A parent always has a
      // lower index, so it already exists here.
      ZoSimpleVek *parent = i ? veks[static_cast<std::size_t>((i - 1) / 10)] : nullptr;
      ZoSimpleVek *v = make();
      if (parent && (!v->paste(parent, 0, 0) || !v->connect(parent, N("number")))) std::abort();
      veks.push_back(v);
    }
    apart = make();
  }
  static ZoSimpleVek *make() {
    auto *v = new NumberVek;
    NxRectangle area(0, 0, 20, 20);
    if (!v->create(nullptr, &area, 1, NXBORDER_SOLID)) std::abort();
    v->set_output(N("number"));
    v->show();
    return v;
  }
  ~Composition() {
    // Inspectors go first and their messages are drained, while the veks they show still exist.
    AlldeleteInspector();
    pf::processPendingMessages();
    apart->Destroy();
    // Only the root is destroyed here; the veks pasted below it are left to it.
    veks.front()->Destroy();
    pf::processPendingMessages();
  }
  // One storm: the root's number reaches every vek of the tree.
  void storm(double v) {
    veks.front()->get_model()->set_value(N("number"), &v);
    pf::processPendingMessages();
  }
};

std::unique_ptr<Composition> composition;
Composition &ofSize(int n) {
  if (!composition || static_cast<int>(composition->veks.size()) + 1 != n) {
    // The old composition goes before the new one is built; assignment alone would have both on
    // the desk for a while.
    composition.reset();
    composition = std::make_unique<Composition>(n);
  }
  return *composition;
}

void stormBench(benchmark::State &state, bool open) {
  Composition &c = ofSize(static_cast<int>(state.range(0)));
  AlldeleteInspector();
  if (open && !TOOLSOpenInspector(host->View(), nullptr)) state.SkipWithError("no inspector");
  // Work queued by the opening is done here, so that it does not fall into the first timed storm.
  pf::processPendingMessages();
  double v = 0;
  for (auto _ : state) c.storm(v += 1);
  AlldeleteInspector();
  pf::processPendingMessages();
}

void BM_Storm_None(benchmark::State &state) { stormBench(state, false); }
void BM_Storm_Inspector(benchmark::State &state) { stormBench(state, true); }

void BM_Open(benchmark::State &state) {
  ofSize(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!TOOLSOpenInspector(host->View(), nullptr)) state.SkipWithError("no inspector");
    // Closing is untimed, and so are the messages the opening left queued; each pass starts with
    // no inspector.
    state.PauseTiming();
    AlldeleteInspector();
    pf::processPendingMessages();
    state.ResumeTiming();
  }
}

// One value change of a vek that stands alone, with a desktop inspector open.
void BM_OneChange(benchmark::State &state) {
  Composition &c = ofSize(static_cast<int>(state.range(0)));
  AlldeleteInspector();
  if (!TOOLSOpenInspector(host->View(), nullptr)) state.SkipWithError("no inspector");
  pf::processPendingMessages();
  double v = 0;
  for (auto _ : state) {
    v += 1;
    c.apart->get_model()->set_value(N("number"), &v);
    pf::processPendingMessages();
  }
  AlldeleteInspector();
  pf::processPendingMessages();
}

BENCHMARK(BM_Storm_None)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Storm_Inspector)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneChange)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  // Set before QApplication, which picks its platform when constructed; the 0 keeps a value the
  // user has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // QApplication takes the locale from the environment on Unix, so the decimal point is put back
  // after it.
  std::setlocale(LC_NUMERIC, "C");
  QTemporaryDir store;
  setenv("ZO_MACHINE_REGISTRY", (store.path() + "/machine.reg").toUtf8().constData(), 1);
  setenv("ZO_USER_REGISTRY", (store.path() + "/user.reg").toUtf8().constData(), 1);
  // Comes after both paths are set and before the Host starts, so the run uses the temporary
  // registry files.
  pf::registryReload();
  zohost::Host h;
  char program[] = "zo", noMenu[] = "-NOMENU";
  char *args[] = {program, noMenu};
  if (!h.Start(2, args)) return 1;
  host = &h;
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    // Names join a benchmark and its Arg, so a changed Arg must be changed here too.
    r.ratio("storm of 1,000 slot changes, inspector / none", "BM_Storm_Inspector/1000", "BM_Storm_None/1000");
    r.growth("opening an inspector on the desk top", "BM_Open/1000", 1000, "BM_Open/10000", 10000, "vek");
    r.ratio("one slot change, 10,000 veks / 100 veks", "BM_OneChange/10000", "BM_OneChange/100");
  });
  // Being a global, the composition would otherwise outlive the Host and the application.
  composition.reset();
  const char notice = ZOSetExitNotify(0);
  // The quit waits in the queue until Run turns the event loop.
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  h.Run();
  ZOSetExitNotify(notice);
  h.Release();
  return result;
}
