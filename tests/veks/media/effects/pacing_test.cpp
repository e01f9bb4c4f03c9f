// The pace of an effect and what the window does meanwhile: every step waits
// its pause, a request to close a window ends the waiting and is served when
// the effect ends, repaints asked for meanwhile happen then, and another
// vek's slot write plays the effect as a button would.
#include "tests/veks/media/effects/effect_desk.h"

#include "platform/window/window.h"

#include <QCloseEvent>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

using zotest::EffectDesk;
using zotest::N;

const QColor kRed(200, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 200), kYellow(200, 200, 0);

double shareNew(const QImage &frame, const QImage &fresh, QRect skip = {}) {
  int n = 0, all = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      if (skip.contains(x, y)) continue;
      ++all;
      n += frame.pixel(x, y) == fresh.pixel(x, y);
    }
  return all ? double(n) / all : 0;
}

// Random columns at speed 10: one pause of 10 ms a column.
TEST_F(EffectDesk, EveryStepWaitsItsPause) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(162, 120));
  ASSERT_NE(base, nullptr);
  const QRect area = inner(base);
  const std::string before = picture("before.vek", area.width() + 4, area.height() + 4, true, kRed, kGreen);
  const std::string after = picture("after.vek", area.width() + 4, area.height() + 4, false, kBlue, kYellow);
  play(base, before, 1);
  QElapsedTimer clock;
  clock.start();
  play(base, after, 62, 10);
  const qint64 spent = clock.elapsed();
  EXPECT_GE(spent, area.width() * 10);
  EXPECT_LT(spent, area.width() * 10 * 3 + 2000);
}

// A window closed while a long effect runs: the effect stops waiting, ends
// with the new picture, and the close then happens; a repaint asked for
// during the effect is served once it ends.
TEST_F(EffectDesk, ClosingAWindowDuringAnEffectIsNotHeldLong) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(340, 240));
  ASSERT_NE(base, nullptr);
  const QRect area = inner(base);
  const std::string before = picture("before.vek", area.width() + 4, area.height() + 4, true, kRed, kGreen);
  const std::string after = picture("after.vek", area.width() + 4, area.height() + 4, false, kBlue, kYellow);
  play(base, after, 1);
  pf::processPendingMessages();
  const QImage fresh = shown(area);
  play(base, before, 1);
  pf::processPendingMessages();

  QWidget other;
  other.resize(120, 80);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  // A spot of the desk beside the vek is spoilt and asked to be repainted
  // while the effect runs.
  QImage &backing = pf::widgetOf(host.View())->backing();
  const QPoint spot(area.right() + 40, area.top() + 20);
  const QRgb desk = backing.pixel(spot);
  backing.setPixel(spot, qRgb(255, 0, 255));
  HWND window = host.View();
  std::thread user([&other, window, spot] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QMetaObject::invokeMethod(
        qApp, [window, spot] {
          pf::Rect r{spot.x() - 2, spot.y() - 2, spot.x() + 3, spot.y() + 3};
          pf::invalidateRect(window, &r, true);
        },
        Qt::QueuedConnection);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCoreApplication::postEvent(&other, new QCloseEvent);
  });
  QElapsedTimer clock;
  clock.start();
  play(base, after, 62, 10);  // about 3 s of pauses
  const qint64 spent = clock.elapsed();
  user.join();
  EXPECT_LT(spent, area.width() * 10 / 2) << "the close was held for the whole effect";
  EXPECT_EQ(shown(area), fresh);
  EXPECT_TRUE(other.isVisible());  // held until the effect ended
  EXPECT_EQ(backing.pixel(spot), qRgb(255, 0, 255));
  pf::processPendingMessages();
  QTest::qWait(50);
  pf::processPendingMessages();
  EXPECT_FALSE(other.isVisible());
  EXPECT_EQ(backing.pixel(spot), desk);
}

// Another vek pasted on the effect vek and connected to its redisplay
// command plays the effect when its own slot is written, as a button does.
TEST_F(EffectDesk, AnotherVeksSlotWritePlaysTheEffect) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(240, 180));
  ASSERT_NE(base, nullptr);
  const QRect area = inner(base);
  const std::string before = picture("before.vek", area.width() + 4, area.height() + 4, true, kRed, kGreen);
  const std::string after = picture("after.vek", area.width() + 4, area.height() + 4, false, kBlue, kYellow);
  ZoSimpleVek *button = create("ZoVEBaseVek", QPoint(area.right() - 20, area.bottom() - 16), QPoint(area.right() - 4, area.bottom() - 4));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->get_parent(), base);
  ASSERT_TRUE(button->connect(base, N("redisplay")));
  play(base, after, 1);
  pf::processPendingMessages();
  const QImage fresh = shown(area);
  play(base, before, 1);
  pf::processPendingMessages();
  set(base, "loadFile", after);
  set(base, "effectType", 65.0);
  set(base, "effectSpeed", 3.0);

  zotest::FrameRecorder rec(widget, area);
  set(button, "effectType", 12.0);  // its output slot
  ASSERT_GE(rec.frames.size(), 10u);
  NxRectangle *b = button->get_view()->GetRegion();
  const QRect skip(b->X() - area.left(), b->Y() - area.top(), int(b->Width()), int(b->Height()));
  const QImage &start = rec.frames.front(), &middle = rec.frames[rec.frames.size() / 2], &end = rec.frames.back();
  EXPECT_LT(shareNew(start, fresh, skip), 0.1);
  EXPECT_GT(shareNew(middle, fresh, skip), 0.3);
  EXPECT_LT(shareNew(middle, fresh, skip), 0.7);
  EXPECT_EQ(shareNew(end, fresh, skip), 1.0);
  for (auto [name, shot] : {std::pair{"start", &start}, {"middle", &middle}, {"end", &end}})
    EXPECT_TRUE(shot->save(QString::fromStdString(files.file(std::string("effect-") + name + ".png"))));
  EXPECT_GE(base->get_children()->index(button), 0);
}

}  // namespace
