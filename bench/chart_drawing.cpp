// A 256-series, 256-point line chart and a 256 x 256 bar chart drawn by a
// chart vek into its view, and one data change redrawing it, beside the same
// charts drawn into a QImage of the view's inner size by Qt Charts and by
// QCustomPlot. The peers draw without legends (ours draws its 256 swatches),
// all three aliased, lines 3 pixels wide.
#include "bench/ratios.h"
#include "fuzz/fuzz_desk.h"
#include "kernel/model/ZoDictionary.h"
#include "platform/library/library.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Together 65,536 values in each chart.
constexpr int kSeries = 256, kPoints = 256;
constexpr unsigned kWidth = 1000, kHeight = 700;
// Inside the vek's one-pixel border.
constexpr int kInnerW = int(kWidth) - 2, kInnerH = int(kHeight) - 2;

char *N(const char *s) { return const_cast<char *>(s); }
// A fixed pattern from 1 to 100, the same for all three libraries: valueAt(0, 0) is 1 and
// valueAt(3, 5) is (111 + 55) % 100 + 1 = 67.
double valueAt(int i, int j) { return (i * 37 + j * 11) % 100 + 1; }

// Builds rows "s0" to "s255" of points "p0" to "p255". Only the first cell of the first row takes
// the argument, so two tables can differ in one value. The caller owns the result.
ZoDictionary *table(double first) {
  auto *d = new ZoDictionary;
  char key[32];
  for (int i = 0; i < kSeries; ++i) {
    ZoDictionary row;
    for (int j = 0; j < kPoints; ++j) {
      std::snprintf(key, sizeof key, "p%d", j);
      row.atPut(key, i == 0 && j == 0 ? first : valueAt(i, j));
    }
    std::snprintf(key, sizeof key, "s%d", i);
    d->atPut(key, &row);
  }
  return d;
}

// A chart vek made by its library's factory as the class manager makes one,
// on the desk top, holding the 256 x 256 table.
ZoSimpleVek *chartVek(double type) {
  // Static, so the library is loaded on the first call and its handle serves the later charts.
  static void *lib = pf::loadLibrary(pf::toSystemPath(ZO_BENCH_HOME) + "\\system\\veklib\\TOLVCHART.DLL");
  using Make = ZoSimpleVek *(*)();
  auto make = reinterpret_cast<Make>(pf::libraryExport(lib, "_ZoMChartVek_CREATE_VEK@0"));
  if (!make) {
    std::fprintf(stderr, "the chart vek's library cannot be loaded\n");
    // Without the vek there is nothing to compare, so the whole run ends here.
    std::exit(1);
  }
  ZoSimpleVek *v = make();
  NxRectangle area(0, 0, kWidth, kHeight);
  v->create(nullptr, &area, 1, NXBORDER_SOLID);
  v->show();
  v->get_model()->set_value(N("ChartType"), &type);
  ZoDictionary *d = table(valueAt(0, 0));
  // The slot is given the address of the pointer, not the dictionary itself; the table still
  // belongs to this function, which deletes it next.
  v->get_model()->set_value(N("Dictionary"), &d);
  delete d;
  // Handles what creating and showing the vek has queued, so that this work does not fall into the
  // caller's timed loop.
  pf::processPendingMessages();
  return v;
}

void BM_VekDraw(benchmark::State &state) {
  ZoSimpleVek *v = chartVek(double(state.range(0)));
  for (auto _ : state) v->redisplay();
  // Reads a pixel back from the window's backing image, where the vek has drawn.
  benchmark::DoNotOptimize(pf::backingImage(NxGWrap::GetBaseWindowHandle())->pixel(300, 300));
  v->destroy();
  // Lets messages left by the destruction run before the next benchmark makes its chart.
  pf::processPendingMessages();
}

// A value of the table changes: the whole dictionary comes through the slot,
// is checked and copied, rescaled and drawn.
void BM_VekDataChange(benchmark::State &state) {
  ZoSimpleVek *v = chartVek(double(state.range(0)));
  // Both tables are built before the loop, so only handing one over and its effects are timed.
  // They differ in the first cell alone, 50 against 1.
  ZoDictionary *tables[2] = {table(50), table(valueAt(0, 0))};
  int k = 0;
  // Toggling k makes consecutive iterations hand over different tables.
  for (auto _ : state) v->get_model()->set_value(N("Dictionary"), &tables[k ^= 1]);
  delete tables[0];
  delete tables[1];
  v->destroy();
  pf::processPendingMessages();
}

// ---- Qt Charts ---------------------------------------------------------------

struct QtChart {
  QGraphicsScene scene;
  // A bare pointer, because scene.addItem takes ownership and the scene deletes the chart.
  QChart *chart = new QChart;
  QImage image{kInnerW, kInnerH, QImage::Format_RGB32};
  QList<QLineSeries *> lines;
  QList<QBarSet *> sets;

  explicit QtChart(bool bars) {
    chart->legend()->hide();
    // With animations on, a render right after a change could catch a state between the old and
    // the new value.
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *x = new QValueAxis, *y = new QValueAxis;
    // A fixed range that holds all values, so a data change does not rescale the axis.
    y->setRange(0, 200);
    y->setTickCount(6);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    if (bars) {
      auto *series = new QBarSeries;
      for (int i = 0; i < kSeries; ++i) {
        auto *set = new QBarSet(QString::number(i));
        for (int j = 0; j < kPoints; ++j) *set << valueAt(i, j);
        series->append(set);
        sets << set;
      }
      chart->addSeries(series);
      series->attachAxis(y);
    } else {
      // Points lie at j + 0.5, from 0.5 to 255.5, and so stay half a unit inside both ends.
      x->setRange(0, kPoints);
      for (int i = 0; i < kSeries; ++i) {
        auto *series = new QLineSeries;
        QList<QPointF> points;
        for (int j = 0; j < kPoints; ++j) points << QPointF(j + 0.5, valueAt(i, j));
        // Sets all points in one step instead of notifying the series' listeners for each one.
        series->replace(points);
        // The hue moves by 7 degrees a series and wraps: series 52 gets 364 % 360 = 4.
        series->setPen(QPen(QColor::fromHsv(i * 7 % 360, 255, 255), 3));
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        lines << series;
      }
    }
    scene.addItem(chart);
    chart->setGeometry(0, 0, kInnerW, kInnerH);
    // A first render before timing, so that set-up left until the first drawing is not counted in
    // the loop.
    render();
  }
  // Clears the last frame, then draws the scene; source and target rectangles are equal, so
  // nothing is scaled.
  void render() {
    image.fill(Qt::white);
    QPainter p(&image);
    scene.render(&p, QRectF(0, 0, kInnerW, kInnerH), QRectF(0, 0, kInnerW, kInnerH));
  }
  void change(double v) {
    // Only a line chart fills lines, so the list also tells the kind. The x of 0.5 repeats the
    // first point's place, and only its height changes.
    if (!lines.isEmpty()) lines[0]->replace(0, QPointF(0.5, v));
    else sets[0]->replace(0, v);
  }
};

void BM_QtChartsDraw(benchmark::State &state) {
  QtChart c(state.range(0) != 0);
  for (auto _ : state) c.render();
  benchmark::DoNotOptimize(c.image.pixel(300, 300));
}

void BM_QtChartsDataChange(benchmark::State &state) {
  QtChart c(state.range(0) != 0);
  int k = 0;
  for (auto _ : state) {
    // The chart starts with 1 in this cell, so the sequence 50, 1, 50 changes the value in each
    // iteration.
    c.change((k ^= 1) ? 50 : valueAt(0, 0));
    c.render();
  }
  benchmark::DoNotOptimize(c.image.pixel(300, 300));
}

// ---- QCustomPlot ---------------------------------------------------------------

struct CustomPlot {
  QCustomPlot plot;
  QImage image{kInnerW, kInnerH, QImage::Format_RGB32};
  QList<QCPBars *> bars;

  explicit CustomPlot(bool asBars) {
    plot.resize(kInnerW, kInnerH);
    plot.legend->setVisible(false);
    // Drawn aliased and with its fast polylines, as the chart and Qt Charts draw.
    plot.setNotAntialiasedElements(QCP::aeAll);
    plot.setPlottingHint(QCP::phFastPolylines, true);
    QVector<double> keys(kPoints);
    for (int j = 0; j < kPoints; ++j) keys[j] = j + 0.5;
    // The group sets the bars of the series side by side at each key; given the plot as parent, it
    // is deleted with it.
    auto *group = asBars ? new QCPBarsGroup(&plot) : nullptr;
    for (int i = 0; i < kSeries; ++i) {
      QVector<double> values(kPoints);
      for (int j = 0; j < kPoints; ++j) values[j] = valueAt(i, j);
      if (asBars) {
        auto *b = new QCPBars(plot.xAxis, plot.yAxis);
        // The last argument says that the keys are already in ascending order, which spares a
        // sort.
        b->setData(keys, values, true);
        // The width is in key units: 256 bars of 0.8 / 256 = 0.003125 fill 0.8 of the unit between
        // two keys.
        b->setWidth(0.8 / kSeries);
        b->setBarsGroup(group);
        b->setBrush(QColor::fromHsv(i * 7 % 360, 255, 255));
        bars << b;
      } else {
        QCPGraph *g = plot.addGraph();
        g->setData(keys, values, true);
        g->setPen(QPen(QColor::fromHsv(i * 7 % 360, 255, 255), 3));
      }
    }
    // The same axis ranges as in the Qt line chart.
    plot.xAxis->setRange(0, kPoints);
    plot.yAxis->setRange(0, 200);
    render();
  }
  void render() {
    image.fill(Qt::white);
    // toPainter takes a QCPPainter, the library's own subclass of QPainter.
    QCPPainter p(&image);
    plot.toPainter(&p, kInnerW, kInnerH);
  }
  // Writes the value in place through the data container's iterator. The key stays, so the sorted
  // order holds, and the next render shows the change.
  void change(double v) {
    if (bars.isEmpty()) plot.graph(0)->data()->begin()->value = v;
    else bars[0]->data()->begin()->value = v;
  }
};

void BM_QCustomPlotDraw(benchmark::State &state) {
  CustomPlot c(state.range(0) != 0);
  for (auto _ : state) c.render();
  benchmark::DoNotOptimize(c.image.pixel(300, 300));
}

void BM_QCustomPlotDataChange(benchmark::State &state) {
  CustomPlot c(state.range(0) != 0);
  int k = 0;
  for (auto _ : state) {
    c.change((k ^= 1) ? 50 : valueAt(0, 0));
    c.render();
  }
  benchmark::DoNotOptimize(c.image.pixel(300, 300));
}

// Argument: the chart vek's ChartType, 0 lines, 1 clustered bars.
BENCHMARK(BM_VekDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The argument becomes part of the name, as in "BM_QtChartsDraw/1", which main uses to find the
// rows.
BENCHMARK(BM_QtChartsDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCustomPlotDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekDataChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtChartsDataChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCustomPlotDataChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  // A registry store of the run's own, not the user's.
  char dir[] = "/tmp/zo-bench-chart-XXXXXX";
  // mkdtemp replaces the X's in dir itself, so the paths below must be built after it.
  if (!mkdtemp(dir)) return 1;
  const std::string machine = std::string(dir) + "/machine.reg", user = std::string(dir) + "/user.reg";
  setenv("ZO_MACHINE_REGISTRY", machine.c_str(), 1);
  setenv("ZO_USER_REGISTRY", user.c_str(), 1);
  // The final 0 keeps a platform already set in the environment; the registry paths above are
  // overwritten in any case.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // The desk is 1020 x 720, which leaves room around the 1000 x 700 chart.
  fuzzdesk::openDesk({"-ZODIR", pf::toSystemPath(ZO_BENCH_HOME)}, int(kWidth) + 20, int(kHeight) + 20);
  pf::showWindow(NxGWrap::GetBaseWindowHandle(), pf::sw::Show);
  pf::processPendingMessages();
  const int rc = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (const char *arg : {"0", "1"}) {
      const std::string kind = std::string(arg) == "0" ? "256 x 256 line chart" : "256 x 256 bar chart";
      const std::string a = std::string("/") + arg;
      r.ratio("draw " + kind + ": vek / Qt Charts", "BM_VekDraw" + a, "BM_QtChartsDraw" + a);
      r.ratio("draw " + kind + ": vek / QCustomPlot", "BM_VekDraw" + a, "BM_QCustomPlotDraw" + a);
      r.ratio("data change " + kind + ": vek / Qt Charts", "BM_VekDataChange" + a, "BM_QtChartsDataChange" + a);
      r.ratio("data change " + kind + ": vek / QCustomPlot", "BM_VekDataChange" + a, "BM_QCustomPlotDataChange" + a);
    }
  });
  // rmdir removes only an empty directory, so the two registry files go first.
  std::remove(machine.c_str());
  std::remove(user.c_str());
  rmdir(dir);
  return rc;
}
