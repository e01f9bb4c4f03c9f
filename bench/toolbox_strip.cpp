// The toolbox's page strip for 1,000 and 10,000 buttons: the cells joined
// once, as the palette builds a page, and the page shown (one button per
// cell); beside the strip grown one cell at a time at 1,000.
#include "bench/ratios.h"
#include "desktop/BitmapUtilities.h"
#include "desktop/ZoToolBar.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kSize = 16;

std::vector<HBITMAP> pictures(int n) {
  std::vector<HBITMAP> out;
  for (int i = 0; i < n; ++i) {
    HBITMAP b = pf::createBitmap(kSize, kSize, pf::screenDepth());
    pf::fillBitmap(b, pf::rgb(i % 256, 128, 255 - i % 256));
    out.push_back(b);
  }
  return out;
}

void freeAll(std::vector<HBITMAP> &v) {
  for (HBITMAP b : v) pf::deleteBitmap(b);
  v.clear();
}

void joined(benchmark::State &state) {
  std::vector<HBITMAP> cells = pictures(int(state.range(0)));
  for (auto _ : state) {
    HBITMAP strip = JoinBitmaps(cells);
    benchmark::DoNotOptimize(strip);
    pf::deleteBitmap(strip);
  }
  freeAll(cells);
}

void grownByCell(benchmark::State &state) {
  std::vector<HBITMAP> cells = pictures(int(state.range(0)));
  for (auto _ : state) {
    HBITMAP strip = nullptr;
    for (HBITMAP c : cells) {
      HBITMAP grown = AddBitmap(c, strip, 0);
      pf::deleteBitmap(strip);
      strip = grown;
    }
    pf::deleteBitmap(strip);
  }
  freeAll(cells);
}

void pageShown(benchmark::State &state) {
  const int n = int(state.range(0));
  std::vector<HBITMAP> cells = pictures(n);
  HBITMAP strip = JoinBitmaps(cells);
  std::vector<std::string> names, tips;
  for (int i = 0; i < n; ++i) names.push_back("Vek" + std::to_string(i)), tips.push_back("Tip " + std::to_string(i));
  for (auto _ : state) {
    ZoToolBox box;
    box.SetToolBoxOption(nullptr, "Toolbox", kSize, 0);
    box.CreatePage("Page", strip, &names, &tips, n);
    benchmark::DoNotOptimize(box.SetCurrentPage(1));
    // What showing the page posted is served, as the desktop's loop serves it
    // before the page goes.
    QCoreApplication::sendPostedEvents();
  }
  pf::deleteBitmap(strip);
  freeAll(cells);
}

BENCHMARK(joined)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(grownByCell)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(pageShown)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.growth("strip joined", "joined/1000", 1000, "joined/10000", 10000, "button");
    r.growth("page shown", "pageShown/1000/iterations:3", 1000, "pageShown/10000/iterations:3", 10000, "button");
    r.ratio("grown by cell / joined at 1,000", "grownByCell/1000", "joined/1000");
  });
}
