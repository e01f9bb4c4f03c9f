// The drawing of every family of transition effects on a 1024 x 768 overlay
// without its pauses (speed 0), beside a baseline of one full
// QPainter::drawImage of the area for each step the family shows (counted
// once with the window shown; the timed runs draw into the window's picture
// with the window hidden, so the screen's own copy of a step is not timed).
// The line wipe of type 30 pauses a millisecond more than its speed, and the
// slides out diagonally and in from a corner make no steps at all without a
// speed: these run at speed 1,
// and their timed runs start with a request to close a window, after which,
// as for a user who closes the window during an effect, no pause waits.
#include "bench/ratios.h"
#include "fuzz/fuzz_desk.h"
#include "platform/qt/windowwidget.h"
#include "veks/media/effects/Tolvvista.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Family {
  const char *name;
  std::vector<int> types;
  int speed = 0;  // 1: paced, timed with its pauses cut short
};

const std::vector<Family> kFamilies = {
    {"halves", {2, 3}},
    {"old slides out", {4, 5, 6, 7}},
    {"old slides out diagonally", {8, 9, 10, 11}, 1},
    {"box out and in", {12, 14}},
    {"irises", {13, 15}},
    {"new slides in", {16, 17, 18, 19}},
    {"new slides in from a corner", {20, 21, 22, 23}, 1},
    {"strips sliding in", {24, 25, 26, 27, 28, 29}},
    {"line wipes", {31, 32, 33}},
    {"line wipe with its own pause", {30}, 1},
    {"strip by strip", {34, 35, 36, 37}},
    {"checkerboards", {38, 40}},
    {"sheared stripes", {39, 41, 43}},
    {"grid stripes", {42}},
    {"spirals", {44, 45, 46, 47}},
    {"interlaced lines", {48}},
    {"flashes", {49, 51}},
    {"random cells", {50, 52, 64}},
    {"blinds", {53, 54, 55, 56}},
    {"pushes", {57, 58, 59, 60, 61}},
    {"random lines", {62, 63}},
    {"band wipes", {65, 66, 67, 68, 69, 70, 79, 80}},
    {"corner boxes", {71, 72, 73, 74}},
    {"quadrants", {75, 76, 77, 78}},
    {"strip wipes", {81, 82, 83, 84, 85, 86}},
};

ZoVEViewVek *overlay = nullptr;
QWidget *widget = nullptr;
QWidget *hurry = nullptr;  // a window never shown, asked to close

// Counts the steps the window shows.
struct StepCounter : QObject {
  long steps = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint) ++steps;
    return false;
  }
};

void play(int type, int speed, bool hurried = false) {
  auto *m = static_cast<ZoVEViewModel *>(overlay->get_model());
  m->draw_type = type;
  m->draw_speed = speed;
  overlay->update_view(1);
  // The effect's first pause serves the close: from then on none waits.
  if (hurried) QCoreApplication::postEvent(hurry, new QCloseEvent);
  overlay->update_view(2);
  // The close the effect held is served now, outside the next one.
  if (hurried) QCoreApplication::sendPostedEvents(hurry);
}

std::map<std::string, long> &stepsOf() {
  static std::map<std::string, long> steps;
  return steps;
}

void BM_Family(benchmark::State &state) {
  const Family &f = kFamilies[std::size_t(state.range(0))];
  state.SetLabel(f.name);
  for (auto _ : state)
    for (int t : f.types) play(t, f.speed, f.speed > 0);
}

void BM_DrawImage(benchmark::State &state) {
  const Family &f = kFamilies[std::size_t(state.range(0))];
  state.SetLabel(f.name);
  static QImage source(kWidth, kHeight, QImage::Format_RGB32), target(kWidth, kHeight, QImage::Format_RGB32);
  source.fill(Qt::blue);
  const long steps = stepsOf()[f.name];
  for (auto _ : state) {
    QPainter p(&target);
    for (long i = 0; i < steps; ++i) p.drawImage(0, 0, source);
    benchmark::DoNotOptimize(target.bits());
  }
}

}  // namespace

int main(int argc, char **argv) {
  // The new picture comes from a capture of the screen's size: the
  // offscreen screen (800 x 800 unless told) is made to hold the window.
  QTemporaryDir dir;
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen" && dir.isValid()) {
    QFile config(dir.filePath("screen.json"));
    if (config.open(QIODevice::WriteOnly) &&
        config.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
      config.close();
      qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    }
  }
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QWidget hurryWindow;
  hurry = &hurryWindow;
  if (pf::screenSize().x < kWidth + 40 || pf::screenSize().y < kHeight + 40) {
    std::fprintf(stderr, "the screen (%d x %d) cannot hold the %d x %d overlay's window\n", pf::screenSize().x,
                 pf::screenSize().y, kWidth, kHeight);
    return 1;
  }
  fuzzdesk::openDesk();
  HWND window = NxGWrap::GetBaseWindowHandle();
  pf::moveWindow(window, 0, 0, kWidth + 40, kHeight + 40);
  pf::showWindow(window, pf::sw::Show);
  pf::processPendingMessages();
  widget = pf::widgetOf(window);
  overlay = new ZoVEViewVek;
  NxRectangle area(0, 0, kWidth, kHeight);
  overlay->create(nullptr, &area, 0, NXBORDER_SOLID);
  overlay->paste(nullptr, 10, 10);
  overlay->show();
  pf::processPendingMessages();
  // The steps each family shows, counted once.
  StepCounter counter;
  widget->installEventFilter(&counter);
  for (const Family &f : kFamilies) {
    counter.steps = 0;
    for (int t : f.types) play(t, f.speed);
    stepsOf()[f.name] = counter.steps;
  }
  widget->removeEventFilter(&counter);
  // What is timed is the drawing: the screen's own copy of each step is left out.
  widget->hide();
  for (std::size_t i = 0; i < kFamilies.size(); ++i) {
    benchmark::RegisterBenchmark("BM_Family", BM_Family)->Arg(int(i))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DrawImage", BM_DrawImage)->Arg(int(i))->Unit(benchmark::kMillisecond);
  }
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (std::size_t i = 0; i < kFamilies.size(); ++i) {
      const std::string arg = std::to_string(i);
      std::printf("%-32s %6ld steps  ", kFamilies[i].name, stepsOf()[kFamilies[i].name]);
      r.ratio("drawing / drawImage per step", "BM_Family/" + arg, "BM_DrawImage/" + arg);
    }
  });
}
