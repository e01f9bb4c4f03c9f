// A full repaint of a base window holding 1,000 and 10,000 overlapping
// bordered views, beside the same rectangles drawn straight with QPainter on
// a QImage.
#include "bench/malloc_count.h"
#include "bench/ratios.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxColor.h"
#include "wrapper/Zokloom.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using malloccount::allocations;
using malloccount::counting;

namespace {

// Allocations per view of each timed repaint, by view count.
std::map<int, double> allocationsPerView;

constexpr int kWidth = 1024, kHeight = 768;

struct Box {
  int x, y, w, h;
  QColor color;
};

// Back to front: each view overlaps its right and lower neighbours; 40 by 25
// views, or 100 by 100 more closely set.
std::vector<Box> layout(int n) {
  const int columns = n == 1000 ? 40 : 100, rows = n / columns;
  const int dx = (kWidth - 80) / columns, dy = (kHeight - 70) / rows;
  std::vector<Box> boxes;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      boxes.push_back(Box{10 + c * dx, 10 + r * dy, 60, 48, QColor::fromHsv((r * columns + c) * 7 % 360, 160, 220)});
  return boxes;
}

class BenchDesk : public NxBaseWindow {
 public:
  BenchDesk() : NxBaseWindow(nullptr, "bench") {}
};

struct Scene {
  BenchDesk *desk = new BenchDesk;
  HWND window = nullptr;
  std::vector<std::unique_ptr<NxView>> views;

  explicit Scene(int n) {
    pf::WindowSpec spec;
    spec.title = "bench";
    spec.width = kWidth;
    spec.height = kHeight;
    spec.proc = NxCallback;
    window = pf::createWindow(spec);
    NxGWrap::SetBaseWindowHandle(window);
    pf::showWindow(window, pf::sw::Show);
    pf::processPendingMessages();
    for (const Box &b : layout(n)) {
      auto v = std::make_unique<NxView>(0, 0, unsigned(b.w), unsigned(b.h));
      NxColor c(unsigned(b.color.red()), unsigned(b.color.green()), unsigned(b.color.blue()));
      v->SetBackground(&c);
      v->SetBorderWidth(1);
      v->Append(desk, b.x, b.y);  // each new view goes to the front
      v->Visibled() = 1;
      views.push_back(std::move(v));
    }
    // Shown views have painted once (and made their clip regions) before
    // any repaint the benchmark times.
    repaint();
  }
  void repaint() {
    pf::invalidateRect(window, nullptr, false);
    pf::updateWindow(window);  // the paint message through the window procedure
  }
  ~Scene() {
    views.clear();
    pf::destroyWindow(window);
    pf::processPendingMessages();
    NxGWrap::SetBaseWindowHandle(nullptr);
    delete desk;
  }
};

void BM_BaseWindowRepaint(benchmark::State &state) {
  const int n = int(state.range(0));
  Scene scene(n);
  allocations = 0;
  counting = true;
  for (auto _ : state) scene.repaint();
  counting = false;
  const double perView = double(allocations) / double(state.iterations()) / n;
  state.counters["allocs/view"] = perView;
  allocationsPerView[n] = perView;
  benchmark::DoNotOptimize(pf::backingImage(scene.window)->pixel(100, 100));
}

// The same rectangles painted straight onto an image.
struct Painter {
  std::vector<Box> boxes;
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  explicit Painter(int n) : boxes(layout(n)) {}
  void repaint() {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    for (const Box &b : boxes) {
      p.fillRect(QRect(b.x, b.y, b.w, b.h), Qt::black);
      p.fillRect(QRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2), b.color);
    }
  }
};

void BM_QPainterBaseline(benchmark::State &state) {
  Painter painter(int(state.range(0)));
  for (auto _ : state) painter.repaint();
  benchmark::DoNotOptimize(painter.image.pixel(100, 100));
}

// A faster repaint must paint the same pixels: the window's image after a
// full repaint equals the painter's image of the same rectangles, and its
// digest is the one the repaint gave before its fills were made cheaper.
std::uint64_t digest(const QImage &image) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the rows' pixels
  for (int y = 0; y < image.height(); ++y) {
    const uchar *row = image.constScanLine(y);
    for (qsizetype i = 0; i < qsizetype(image.width()) * 4; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}
bool samePixels(int n, std::uint64_t before) {
  Scene scene(n);
  Painter painter(n);
  scene.repaint();
  painter.repaint();
  const QImage shown = pf::backingImage(scene.window)->copy(0, 0, kWidth, kHeight);
  const std::uint64_t now = digest(shown);
  const bool asPainter = shown == painter.image, asBefore = now == before;
  std::printf("%-48s %s, %s (digest %016llx)\n", ("pixels of the repaint, " + std::to_string(n) + " views").c_str(),
              asPainter ? "same as the painter's" : "NOT THE PAINTER'S", asBefore ? "same as before" : "CHANGED",
              static_cast<unsigned long long>(now));
  return asPainter && asBefore;
}

// Other work on the machine comes and goes within a run: the repaint and
// the painter also take turns, a few repaints each after one untimed one,
// and the medians of their times are compared.
constexpr int kTurns = 51;
template <class Flow>
double timed(Flow &flow, int passes) {
  flow.repaint();
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < passes; ++k) flow.repaint();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / passes;
}
void turns(int n) {
  Scene scene(n);
  Painter painter(n);
  const int passes = n < 10000 ? 5 : 1;
  std::vector<double> s, p;
  for (int t = 0; t < kTurns; ++t) {
    s.push_back(timed(scene, passes));
    p.push_back(timed(painter, passes));
  }
  benchmark::DoNotOptimize(painter.image.pixel(100, 100));
  RatioReporter::print("full repaint of " + std::to_string(n) + " views / QPainter, turns", median(s), median(p));
}

BENCHMARK(BM_BaseWindowRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  bool same = true;
  const int status = runWithRatios(&argc, argv, [&same](const RatioReporter &r) {
    for (const char *n : {"1000", "10000"})
      r.ratio(std::string("full repaint of ") + n + " views / QPainter", std::string("BM_BaseWindowRepaint/") + n,
              std::string("BM_QPainterBaseline/") + n);
    r.growth("full repaint", "BM_BaseWindowRepaint/1000", 1000, "BM_BaseWindowRepaint/10000", 10000, "view");
    r.growth("QPainter", "BM_QPainterBaseline/1000", 1000, "BM_QPainterBaseline/10000", 10000, "view");
    for (const auto &[n, perView] : allocationsPerView)
      std::printf("%-48s %10.2f (%.0f per repaint)\n", ("heap allocations per view, " + std::to_string(n) + " views").c_str(),
                  perView, perView * n);
    // In turns, the sizes whose repaints were asked for.
    std::printf("\nmedians of %d turns of the repaint and the painter\n", kTurns);
    for (int n : {1000, 10000})
      if (r.ns("BM_BaseWindowRepaint/" + std::to_string(n)) > 0) turns(n);
    std::printf("\n");
    same = samePixels(1000, 0x61610016a5918e33ull) & samePixels(10000, 0x76be360ed90e508bull);
  });
  return same ? status : 1;
}
