// A repaint of the shown part of a table vek, for a 5 x 5, a 32 x 32 and a
// 256 x 256 table (the last two show the same screenful and should cost the
// same: only visible cells are drawn), beside
// QPainter drawing the same lines and texts straight onto a QImage.
#include "bench/ratios.h"
#include "fuzz/fuzz_desk.h"
#include "kernel/model/ZoDictionary.h"
#include "veks/table/Tolvgrid.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1000, kHeight = 700;

ZoTableVek *tableOf(int n) {
  static bool opened = false;
  if (!opened) {
    fuzzdesk::openDesk({}, kWidth + 40, kHeight + 40);
    pf::showWindow(NxGWrap::GetBaseWindowHandle(), pf::sw::Show);
    pf::processPendingMessages();
    opened = true;
  }
  auto *v = new ZoTableVek;
  NxRectangle area(10, 10, kWidth, kHeight);
  v->create(nullptr, &area, 1, NXBORDER_SOLID);
  v->show();
  ZoSimpleModel *m = v->get_model();
  double count = n;
  m->set_value(const_cast<char *>("data_cols"), &count);
  m->set_value(const_cast<char *>("data_rows"), &count);
  auto *d = new ZoDictionary;
  for (int i = 0; i < n; ++i) {
    ZoDictionary cells;
    for (int j = 0; j < n; ++j) {
      std::string key = "c" + std::to_string(j);
      if (j % 2) cells.atPut(key.data(), i * 1000.0 + j + 0.25);
      else cells.atPut(key.data(), const_cast<char *>("text"));
    }
    std::string key = "r" + std::to_string(i);
    d->atPut(key.data(), &cells);
  }
  m->set_value(const_cast<char *>("dictionary"), &d);
  delete d;
  pf::processPendingMessages();
  return v;
}

void BM_TableRepaint(benchmark::State &state) {
  ZoTableVek *v = tableOf(int(state.range(0)));
  for (auto _ : state) {
    v->redisplay();
    pf::processPendingMessages();
  }
  state.counters["cells"] = double(v->row_lines->size() - 1) * double(v->col_lines->size() - 1);
  v->destroy();
  pf::processPendingMessages();
}

// The same screenful: 20 rows of 30 pixels and 10 columns of 100, a line
// around each cell and a text in each.
void BM_QPainterTable(benchmark::State &state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const int rows = 22, cols = 10;
  std::vector<QString> texts;
  for (int k = 0; k < rows * cols; ++k) texts.push_back(k % 2 ? QString::number(k * 1000.25, 'f', 6) : "text");
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    p.setPen(Qt::black);
    for (int r = 0; r <= rows; ++r) p.drawLine(7, 7 + 30 * r, 7 + 100 * cols, 7 + 30 * r);
    for (int c = 0; c <= cols; ++c) p.drawLine(7 + 100 * c, 7, 7 + 100 * c, 7 + 30 * rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) p.drawText(QRect(7 + 100 * c + 3, 7 + 30 * r, 94, 30), Qt::AlignVCenter, texts[std::size_t(r * cols + c)]);
  }
  benchmark::DoNotOptimize(image.pixel(100, 100));
}

BENCHMARK(BM_TableRepaint)->Arg(5)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("repaint of a screenful of 256 x 256 / QPainter", "BM_TableRepaint/256", "BM_QPainterTable");
    // A 32 x 32 table fills the screen as the large one does; 5 x 5 shows fewer cells.
    r.ratio("repaint of 256 x 256 / of 32 x 32 (same screenful)", "BM_TableRepaint/256", "BM_TableRepaint/32");
    r.ratio("repaint of 256 x 256 / of 5 x 5", "BM_TableRepaint/256", "BM_TableRepaint/5");
  });
}
