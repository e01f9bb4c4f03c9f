// The screen-flow vek in the running desktop, with flows of 50 and 500
// screens and twice as many conditions: one step of a running flow (a
// condition reports its effect and the next screen is told), a full redraw
// of the flow with its lines, and loading the saved flow. Baselines from the
// same run: a dictionary slot set through the kernel for the step, and the
// same number of plain child veks redrawn in a plain container for the redraw.
#include "bench/ratios.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "veks/flow/Tolvcourse.h"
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

char *N(const char *s) { return const_cast<char *>(s); }
zohost::Host *host = nullptr;
QTemporaryDir *dir = nullptr;

ZoSimpleVek *make(const char *cls, int x, int y, unsigned w, unsigned h) {
  ZoClass *c = host->Desk()->get_classmanager()->ClassAt(cls, ZO_VEKCLASS);
  auto *v = c ? static_cast<ZoSimpleVek *>(c->CreateInstance()) : nullptr;
  NxRectangle area(x, y, w, h);
  if (!v || !v->create(nullptr, &area, 1, NXBORDER_SOLID)) return nullptr;
  v->show();
  return v;
}

struct Flow {
  ZoScreenFlowVek *vek = nullptr;
  std::vector<std::string> conditions;  // condition i joins screen i to screen i + 1
  std::string file;
};

// n screens in a grid; each joined to the next and to the one after it.
Flow &flow(int n) {
  static std::map<int, Flow> flows;
  Flow &f = flows[n];
  if (f.vek) return f;
  f.vek = static_cast<ZoScreenFlowVek *>(make("ZoScreenFlowVek", 10, 10, 600, 400));
  ZoScreenFlowModel *m = f.vek->flow_model();
  NxRectangle *inset = f.vek->get_view()->GetInsetRegion();
  for (int i = 0; i < n; ++i) {
    NxRectangle r(inset->X() + 10 + (i % 25) * 60, inset->Y() + 10 + (i / 25) * 60, 30, 30);
    f.vek->set_drop_rect(&r);
    m->new_screen_slot();
  }
  std::vector<ZoSimpleVek *> screens(n);
  for (ZoScrStatEntry *e = f.vek->states()->newest_screen(); e; e = e->next)
    screens[std::stoi(e->name + 7) - 1] = e->vek;
  char name[32];
  for (int step : {1, 2})
    for (int i = 0; i + step < n; ++i) {
      ZoSimpleVek *pair[2] = {screens[i], screens[i + step]};
      f.vek->set_new_pair(pair);
      m->new_condition_slot(screens[i]->get_slotname(), screens[i + step]->get_slotname());
      if (step == 1) {
        std::snprintf(name, sizeof name, "CondSlot%04d", int(f.conditions.size()) + 1);
        f.conditions.push_back(name);
      }
    }
  f.vek->set_new_pair(nullptr);
  f.vek->states()->set_start(screens[0]->get_slotname());
  f.file = pf::toSystemPath((dir->path() + QStringLiteral("/flow%1.vek").arg(n)).toStdString());
  f.vek->save(f.file.data(), 1, ZO_NATIVE_WRITE);
  return f;
}

// One step: the condition out of the current screen reports effect 5.
void BM_Step(benchmark::State &state) {
  Flow &f = flow(int(state.range(0)));
  ZoScreenFlowModel *m = f.vek->flow_model();
  std::size_t at = 0;
  m->set_value(N("restart"), nullptr);
  ZoDictionary report;
  for (auto _ : state) {
    if (at == f.conditions.size()) {
      state.PauseTiming();
      m->set_value(N("restart"), nullptr);
      pf::removeQueuedMessages();
      at = 0;
      state.ResumeTiming();
    }
    ZoDictionary *d = &report;
    report.atPut(N("s_name"), N(f.conditions[at].c_str()));
    report.atPut(N("effect"), 5.0);
    m->set_value(N(f.conditions[at].c_str()), &d);
    ++at;
  }
  pf::removeQueuedMessages();
}

// The baseline of a step: a dictionary set into a slot through the kernel.
void BM_SlotSetBaseline(benchmark::State &state) {
  Flow &f = flow(int(state.range(0)));
  ZoScreenFlowModel *m = f.vek->flow_model();
  ZoDictionary d;
  d.atPut(N("s_name"), N(""));
  d.atPut(N("effect"), 5.0);
  ZoDictionary *p = &d;
  ZoSimpleModel *plain = f.vek->get_model();
  (void)m;
  for (auto _ : state) plain->set_value(N(f.conditions[0].c_str()), &p);
}

void BM_Redraw(benchmark::State &state) {
  Flow &f = flow(int(state.range(0)));
  for (auto _ : state) {
    f.vek->redisplay_parts(2);
    pf::processPendingMessages();
  }
}

// The same number of plain veks redrawn in a plain container.
void BM_RedrawBaseline(benchmark::State &state) {
  static std::map<int, ZoSimpleVek *> boxes;
  const int n = int(state.range(0));
  ZoSimpleVek *&box = boxes[n];
  if (!box) {
    box = make("ZoSimpleVek", 10, 10, 600, 400);
    for (int i = 0; i < n; ++i) {
      ZoSimpleVek *c = make("ZoSimpleVek", 0, 0, 30, 30);
      c->paste(box, 10 + (i % 25) * 60, 10 + (i / 25) * 60);
    }
  }
  for (auto _ : state) {
    box->redisplay();
    pf::processPendingMessages();
  }
}

void BM_Load(benchmark::State &state) {
  Flow &f = flow(int(state.range(0)));
  f.vek->hide();
  for (auto _ : state) {
    ZoSimpleVek *back = load(f.file.data(), 0);
    state.PauseTiming();
    if (!back) state.SkipWithError("not loaded");
    else back->destroy();
    pf::processPendingMessages();
    state.ResumeTiming();
  }
  f.vek->show();
}

BENCHMARK(BM_Step)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlotSetBaseline)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBaseline)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  setlocale(LC_NUMERIC, "C");
  QTemporaryDir registry;
  dir = &registry;
  setenv("ZO_MACHINE_REGISTRY", (registry.path() + "/machine.reg").toLocal8Bit().constData(), 1);
  setenv("ZO_USER_REGISTRY", (registry.path() + "/user.reg").toLocal8Bit().constData(), 1);
  std::string home = ZO_BENCH_HOME;
  zohost::Host started;
  char program[] = "zo", flag[] = "-ZODIR", noMenu[] = "-NOMENU";
  char *args[] = {program, flag, home.data(), noMenu};
  if (!started.Start(4, args)) {
    std::fprintf(stderr, "the desktop did not start\n");
    return 1;
  }
  host = &started;
  host->Desk()->PasteMode() = 2;
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("step at 500 screens / step at 50", "BM_Step/500", "BM_Step/50");
    r.ratio("step / slot set baseline (500)", "BM_Step/500", "BM_SlotSetBaseline/500");
    r.growth("redraw with lines", "BM_Redraw/50", 50, "BM_Redraw/500", 500, "screen");
    r.ratio("redraw / plain children redraw (500)", "BM_Redraw/500", "BM_RedrawBaseline/500");
    r.ratio("redraw / plain children redraw (50)", "BM_Redraw/50", "BM_RedrawBaseline/50");
    r.growth("load", "BM_Load/50/iterations:5", 50, "BM_Load/500/iterations:5", 500, "screen");
  });
  // The desk top takes its veks apart with its window.
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  started.Run();
  ZOSetExitNotify(notice);
  started.Release();
  return result;
}
