// A full repaint of a base window holding 1,000 overlapping bordered views,
// beside the same rectangles drawn straight with QPainter on a QImage.
#include "platform/qt/windowwidget.h"
#include "wrapper/NxColor.h"
#include "wrapper/Zokloom.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768, kColumns = 40, kRows = 25;

struct Box {
  int x, y, w, h;
  QColor color;
};

// Back to front: each view overlaps its right and lower neighbours.
std::vector<Box> layout() {
  std::vector<Box> boxes;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      boxes.push_back(Box{10 + c * 24, 10 + r * 28, 60, 48, QColor::fromHsv((r * kColumns + c) * 7 % 360, 160, 220)});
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

  Scene() {
    pf::WindowSpec spec;
    spec.title = "bench";
    spec.width = kWidth;
    spec.height = kHeight;
    spec.proc = NxCallback;
    window = pf::createWindow(spec);
    NxGWrap::SetBaseWindowHandle(window);
    pf::showWindow(window, pf::sw::Show);
    pf::processPendingMessages();
    for (const Box &b : layout()) {
      auto v = std::make_unique<NxView>(0, 0, unsigned(b.w), unsigned(b.h));
      NxColor c(unsigned(b.color.red()), unsigned(b.color.green()), unsigned(b.color.blue()));
      v->SetBackground(&c);
      v->SetBorderWidth(1);
      v->Append(desk, b.x, b.y);  // each new view goes to the front
      v->Visibled() = 1;
      views.push_back(std::move(v));
    }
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
  Scene scene;
  for (auto _ : state) {
    pf::invalidateRect(scene.window, nullptr, false);
    pf::updateWindow(scene.window);  // the paint message through the window procedure
  }
  benchmark::DoNotOptimize(pf::backingImage(scene.window)->pixel(100, 100));
}

void BM_QPainterBaseline(benchmark::State &state) {
  const std::vector<Box> boxes = layout();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    for (const Box &b : boxes) {
      p.fillRect(QRect(b.x, b.y, b.w, b.h), Qt::black);
      p.fillRect(QRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2), b.color);
    }
  }
  benchmark::DoNotOptimize(image.pixel(100, 100));
}

BENCHMARK(BM_BaseWindowRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterBaseline)->Unit(benchmark::kMillisecond);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;  // nanoseconds
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (r.iterations > 0) perIteration[r.benchmark_name()] = r.real_accumulated_time * 1e9 / double(r.iterations);
  }
};

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double views = reporter.perIteration["BM_BaseWindowRepaint"];
  const double direct = reporter.perIteration["BM_QPainterBaseline"];
  if (views > 0 && direct > 0)
    std::printf("full repaint of 1000 views: %.3f ms, QPainter on a QImage: %.3f ms, ratio %.2f\n", views / 1e6,
                direct / 1e6, views / direct);
  benchmark::Shutdown();
  return 0;
}
