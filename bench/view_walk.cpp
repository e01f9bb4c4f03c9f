// Counting the shown views of a parent with 10,000 and 100,000 sibling views
// by index, as the desktop's context menu counts the veks before it opens,
// beside a walk along the list's own cursor.
#include "bench/ratios.h"
#include "wrapper/NxView.h"
#include "wrapper/NxViewList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Siblings {
  NxView parent{0, 0, 4000, 4000};
  std::vector<std::unique_ptr<NxView>> views;
  explicit Siblings(int n) {
    for (int i = 0; i < n; ++i) {
      views.push_back(std::make_unique<NxView>(0, 0, 10, 10));
      views.back()->Append(&parent, i % 400, i / 400);
      views.back()->Visibled() = 1;
    }
  }
};

void countByIndex(benchmark::State &state) {
  Siblings s(int(state.range(0)));
  NxViewList *list = s.parent.GetSubViews();
  for (auto _ : state) {
    int n = 0;
    for (unsigned i = 0; i < list->Length(); ++i)
      if (NxView *v = list->ViewAt(i); v && v->IsVisible()) ++n;
    benchmark::DoNotOptimize(n);
  }
}

void countByCursor(benchmark::State &state) {
  Siblings s(int(state.range(0)));
  NxViewList *list = s.parent.GetSubViews();
  for (auto _ : state) {
    int n = 0;
    list->SetTop();
    while (NxView *v = list->NextView())
      if (v->IsVisible()) ++n;
    benchmark::DoNotOptimize(n);
  }
}

BENCHMARK(countByIndex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(countByCursor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.growth("count by index", "countByIndex/10000", 10000, "countByIndex/100000", 100000, "view");
    r.ratio("by index / by cursor at 100,000", "countByIndex/100000", "countByCursor/100000");
  });
}
