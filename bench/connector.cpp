// The connection editor in the running desktop: opening an editor on a vek
// with 100 and 1,000 children connected to its slot, paging its From column,
// and one connect notification refreshing an open editor in compositions of
// 100 and 1,000 other veks. Baseline: the From texts of the same children
// made straight from the kernel's lists.
#include "bench/ratios.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "tools/connector/Zokwire.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

class HubModel : public ZoSimpleModel {
 public:
  double number = 0;
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&HubModel::set_number)));
  }
};

class Hub : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new HubModel; }
};

zohost::Host *host = nullptr;

Hub *made(const char *name, int x, int y, unsigned w, unsigned h) {
  auto *v = new Hub;
  NxRectangle area(x, y, w, h);
  v->create(nullptr, &area, 1, NXBORDER_SOLID);
  v->set_own_name(N(name));
  v->show();
  v->set_output(N("number"));
  return v;
}

// A vek with n children connected to its number, made once per size.
Hub *hub(int n) {
  static std::map<int, Hub *> hubs;
  Hub *&h = hubs[n];
  if (h) return h;
  h = made("hub", 10, 10, 300, 200);
  for (int i = 0; i < n; ++i) {
    Hub *c = made("child", 0, 0, 20, 10);
    c->paste(h, (i * 7) % 280, (i * 3) % 190);
    c->connect(h, N("number"));
  }
  return h;
}

// A small vek with three children, among m other veks on the desk top.
Hub *inComposition(int m) {
  static std::map<int, Hub *> smalls;
  static int made_ = 0;
  Hub *&s = smalls[m];
  if (s) return s;
  for (; made_ < m; ++made_) made("other", 400 + made_ % 300, 300 + made_ % 200, 10, 10);
  s = made("small", 320, 10, 120, 80);
  for (int i = 0; i < 3; ++i) {
    Hub *c = made("child", 0, 0, 20, 10);
    c->paste(s, 5 + 25 * i, 5);
    c->connect(s, N("number"));
  }
  return s;
}

void closeAll() {
  AllCloseConnector();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenEditor(benchmark::State &state) {
  Hub *h = hub(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!openConnector(host->View(), h)) state.SkipWithError("not opened");
    state.PauseTiming();
    closeAll();
    state.ResumeTiming();
  }
}

// One page down (or back to the top) of the From column.
void BM_PageFrom(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Hub *h = hub(n);
  openConnector(host->View(), h);
  CConnFrame *f = FindEditor(h);
  auto *bar = f ? qobject_cast<QScrollBar *>(f->GetView()->Control(1121)) : nullptr;
  if (!bar) {
    state.SkipWithError("no editor");
    return;
  }
  for (auto _ : state) {
    const int next = bar->value() + 3 > bar->maximum() ? 0 : bar->value() + 3;
    bar->setValue(next);
  }
  closeAll();
}

// The From texts of the hub's children, made straight from the slot's list.
void BM_FromTextsBaseline(benchmark::State &state) {
  Hub *h = hub(static_cast<int>(state.range(0)));
  std::vector<std::string> texts;
  for (auto _ : state) {
    texts.clear();
    ZoVekList *children = h->get_datalink_children(N("number"));
    for (unsigned i = 0; i < children->length(); ++i) {
      ZoSimpleVek *c = children->at(static_cast<int>(i));
      texts.push_back(FormatLabelText(c->get_own_name(), c->GetCreateVekID()));
      ZoSlot *out = c->get_output();
      texts.push_back(FormatSlotText(out->get_name(), out->get_type(), out->get_value()));
    }
    benchmark::DoNotOptimize(texts.data());
  }
}

// A connect notification with one editor open on a small vek.
void BM_NotifyConnect(benchmark::State &state) {
  Hub *s = inComposition(static_cast<int>(state.range(0)));
  openConnector(host->View(), s);
  for (auto _ : state) connectorChangedConnect(s);
  closeAll();
}

BENCHMARK(BM_OpenEditor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFrom)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromTextsBaseline)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NotifyConnect)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  setlocale(LC_NUMERIC, "C");
  QTemporaryDir registry;
  setenv("ZO_MACHINE_REGISTRY", (registry.path() + "/machine.reg").toLocal8Bit().constData(), 1);
  setenv("ZO_USER_REGISTRY", (registry.path() + "/user.reg").toLocal8Bit().constData(), 1);
  zohost::Host started;
  char program[] = "zo", noMenu[] = "-NOMENU";
  char *args[] = {program, noMenu};
  if (!started.Start(2, args)) {
    std::fprintf(stderr, "the desktop did not start\n");
    return 1;
  }
  host = &started;
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("open on 1000 children / open on 100", "BM_OpenEditor/1000", "BM_OpenEditor/100");
    r.ratio("page of 1000 children / their texts", "BM_PageFrom/1000", "BM_FromTextsBaseline/1000");
    r.ratio("page of 100 children / their texts", "BM_PageFrom/100", "BM_FromTextsBaseline/100");
    r.growth("From texts baseline", "BM_FromTextsBaseline/100", 100, "BM_FromTextsBaseline/1000", 1000, "child");
    r.ratio("notify among 1000 veks / among 100", "BM_NotifyConnect/1000", "BM_NotifyConnect/100");
  });
  // The desk top takes its veks apart with its window.
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  started.Run();
  ZOSetExitNotify(notice);
  started.Release();
  return result;
}
