// Every draw type between two known pictures, frame by frame as the screen
// shows them: the old picture has a red left and a green right half, the new
// one a blue upper and a yellow lower half, so that every pixel tells which
// of the two it shows. At chosen frames the pixels that show the new picture
// are the region the effect reveals by then; the last frame is the new picture.
#include "tests/veks/media/effects/effect_desk.h"

#include <QRegion>

#include <functional>
#include <map>
#include <set>

namespace {

using zotest::EffectDesk;

const QColor kRed(200, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 200), kYellow(200, 200, 0);

// The region that shows the new picture in frame k (1 the first) of an area
// of W x H at speed 1, or no expectation for that frame.
using Expect = std::function<std::optional<QRegion>(int k, int W, int H)>;

QRegion cols(int from, int to, int H) { return QRegion(QRect(from, 0, std::max(to - from, 0), H)); }
QRegion rows(int from, int to, int W) { return QRegion(QRect(0, from, W, std::max(to - from, 0))); }
// The lines of the interlaced passes 1 to n: rows and columns p, p + 5, ...
QRegion passLines(int n, int W, int H) {
  QRegion r;
  for (int p = 1; p <= n; ++p) {
    for (int y = p; y < H; y += 5) r += QRect(0, y, W, 1);
    for (int x = p; x < W; x += 5) r += QRect(x, 0, 1, H);
  }
  return r;
}

// Speed 1: s2 = 3, s3 = 4, the strip-wipe step 2.
const std::map<int, Expect> kExpected = {
    // Halves apart: the gap of 2c rows at the middle, c = 3k.
    {2, [](int k, int W, int H) -> std::optional<QRegion> { return rows(H / 2 - 3 * k, H / 2 + 3 * k, W); }},
    {3, [](int k, int W, int H) -> std::optional<QRegion> { return cols(W / 2 - 3 * k, W / 2 + 3 * k, H); }},
    // The old picture slides right by 4 per step (the first step shows it unmoved).
    {4, [](int k, int, int H) -> std::optional<QRegion> { return cols(0, 4 * k, H); }},
    {7, [](int k, int W, int H) -> std::optional<QRegion> { return rows(H - 4 * k, H, W); }},
    // The new picture slides in 3 per step.
    {16, [](int k, int, int H) -> std::optional<QRegion> { return cols(0, 3 * k, H); }},
    {19, [](int k, int W, int H) -> std::optional<QRegion> { return rows(H - 3 * k, H, W); }},
    // Pushes move the window 3 per step.
    {57, [](int k, int W, int H) -> std::optional<QRegion> { return cols(0, 3 * k, H).intersected(QRect(0, 0, W, H)); }},
    {60, [](int k, int W, int H) -> std::optional<QRegion> { return rows(H - 3 * k, H, W).intersected(QRect(0, 0, W, H)); }},
    // Wipes by bands of one pixel (the areas are narrower than 100).
    {65, [](int k, int, int H) -> std::optional<QRegion> { return cols(0, k, H); }},
    {66, [](int k, int W, int H) -> std::optional<QRegion> { return cols(W - k, W, H); }},
    {67, [](int k, int W, int) -> std::optional<QRegion> { return rows(0, k, W); }},
    {69, [](int k, int W, int H) -> std::optional<QRegion> { return rows(H / 2 - k, H / 2 + k, W); }},
    {79, [](int k, int W, int H) -> std::optional<QRegion> { return rows(0, k, W) + rows(H - k, H, W); }},
    // Corner box from the top left: rx = W / min(W, H), ry = H / min(W, H).
    {71, [](int k, int W, int H) -> std::optional<QRegion> {
       const float d = float(std::min(W, H)), rx = float(W) / d, ry = float(H) / d;
       float w = 0, h = 0;
       for (int i = 0; i < k; ++i) w += rx, h += ry;
       return QRegion(QRect(0, 0, int(w), int(h)));
     }},
    // Blinds of 20 bands of the height, one line each per step.
    {53, [](int k, int W, int H) -> std::optional<QRegion> {
       int b[21];
       ZoVEViewVek::split_steps(H, 20, b);
       QRegion r;
       for (int j = 0; j < 20; ++j) r += rows(b[j], std::min(b[j] + k, b[j + 1]), W);
       return r;
     }},
    // Checkerboard of 8 x 8: line k of the cells of the first phase.
    {38, [](int k, int W, int H) -> std::optional<QRegion> {
       if (k > H / 8) return std::nullopt;
       int bx[9], by[9];
       ZoVEViewVek::split_steps(W, 8, bx);
       ZoVEViewVek::split_steps(H, 8, by);
       QRegion r;
       for (int row = 0; row < 8; ++row)
         for (int c = row % 2; c < 8; c += 2) r += QRect(bx[c], by[row], bx[c + 1] - bx[c], k);
       return r;
     }},
    // The old picture moves down and right by the truncated offsets, which
    // start at 1 and grow by W / 200 and H / 200; steps that move it by less
    // than a pixel show the same frame.
    {8, [](int k, int W, int H) -> std::optional<QRegion> {
       const float ex = float(W) * 0.01f * 1.0f * 0.5f, ey = float(H) * 0.01f * 1.0f * 0.5f;
       int n = 0, px = -1, py = -1;
       for (float ox = std::max(ex, 1.0f), oy = std::max(ey, 1.0f); float(W) > ox && float(H) > oy; ox += ex, oy += ey) {
         const int dx = int(ox), dy = int(oy);
         if (dx == px && dy == py) continue;
         px = dx, py = dy;
         if (++n == k) return QRegion(0, 0, W, H).subtracted(QRect(dx, dy, W - dx, H - dy));
       }
       return std::nullopt;
     }},
    // Box out: the box grows from the centre by the step ratios on each side.
    {12, [](int k, int W, int H) -> std::optional<QRegion> {
       const float d = float(W >= 100 && H >= 100 ? 100 : std::min(W, H)), rx = float(W) / d, ry = float(H) / d;
       float l = float(W) / 2 - rx, r = float(W) / 2 + rx, t = float(H) / 2 - ry, b = float(H) / 2 + ry;
       for (int i = 1; i < k; ++i) l -= rx, r += rx, t -= ry, b += ry;
       const QRect box(int(l), int(t), int(r) - int(l), int(b) - int(t));
       // The frame shows at the next step's pause, which needs a box inside the area.
       if (!(l - rx > 0 && r + rx < float(W) && t - ry > 0 && b + ry < float(H))) return std::nullopt;
       return QRegion(box);
     }},
    // Line wipe left to right, bottom to top: ten rows of the first of ten
    // strips between pauses.
    {31, [](int k, int W, int H) -> std::optional<QRegion> {
       int b[11];
       ZoVEViewVek::split_steps(W, 10, b);
       if (10 * k > H) return std::nullopt;
       return QRegion(QRect(0, H - 10 * k, b[1], 10 * k));
     }},
    // Sheared stripes: lines 0 to k - 1 of every band of c = max(W, H) / 8
    // rows in pattern P.
    {39, [](int k, int W, int H) -> std::optional<QRegion> {
       const int c = std::max(std::max(W, H) / 8, 1);
       if (k >= c) return std::nullopt;
       QRegion r;
       for (int i = 0; i < k; ++i)
         for (int y = i; y < H; y += c)
           for (int x0 = 0; x0 + i < W; x0 += 2 * c) r += QRect(x0 + i, y, std::min(c, W - x0 - i), 1);
       return r;
     }},
    // Grid stripes of 16 x 16: lines 0 to k - 1 of the cells in the even columns.
    {42, [](int k, int W, int H) -> std::optional<QRegion> {
       if (k >= H / 16) return std::nullopt;
       int bx[17], by[17];
       ZoVEViewVek::split_steps(W, 16, bx);
       ZoVEViewVek::split_steps(H, 16, by);
       QRegion r;
       for (int row = 0; row < 16; ++row)
         for (int c = 0; c < 16; c += 2) r += QRect(bx[c], by[row], bx[c + 1] - bx[c], k);
       return r;
     }},
    // Spiral from the centre, counter-clockwise, on 16 x 16 cells: the centre
    // ring's cells top-left, bottom-left, bottom-right, top-right.
    {44, [](int k, int W, int H) -> std::optional<QRegion> {
       if (k > 4) return std::nullopt;
       int bx[17], by[17];
       ZoVEViewVek::split_steps(W, 16, bx);
       ZoVEViewVek::split_steps(H, 16, by);
       const int cells[4][2] = {{7, 7}, {8, 7}, {8, 8}, {7, 8}};  // row, column
       QRegion r;
       for (int i = 0; i < k; ++i) {
         const int row = cells[i][0], c = cells[i][1];
         r += QRect(bx[c], by[row], bx[c + 1] - bx[c], by[row + 1] - by[row]);
       }
       return r;
     }},
    // Four boxes grow from the corners by the step ratios.
    {75, [](int k, int W, int H) -> std::optional<QRegion> {
       const float d = float(W >= 100 && H >= 100 ? 100 : std::min(W, H)), rx = float(W) / d, ry = float(H) / d;
       float bw = 0, bh = 0;
       for (int i = 0; i < k; ++i) bw += rx, bh += ry;
       if (int(bw + rx) > W / 2 || int(bh + ry) > H / 2) return std::nullopt;
       const int w = int(bw), h = int(bh);
       return QRegion(0, 0, w, h) + QRegion(W - w, 0, w, h) + QRegion(0, H - h, w, h) + QRegion(W - w, H - h, w, h);
     }},
    // Interlaced lines: frame k shows the lines of passes 1 to k; the
    // flashes show nothing new while they paint.
    {48, [](int k, int W, int H) -> std::optional<QRegion> { return passLines(k, W, H); }},
    {49, [](int, int, int) -> std::optional<QRegion> { return QRegion(); }},
    {51, [](int, int, int) -> std::optional<QRegion> { return QRegion(); }},
    // Strip wipe downward, 2 rows a step in the even of 40 strips (or W).
    {81, [](int k, int W, int H) -> std::optional<QRegion> {
       const int n = W <= 39 ? W : 40;
       if (2 * k > H) return std::nullopt;
       int b[41];
       ZoVEViewVek::split_steps(W, n, b);
       QRegion r;
       for (int j = 0; j < n; j += 2) r += QRect(b[j], 0, b[j + 1] - b[j], 2 * k);
       return r;
     }},
};

// Types whose new pixels, once shown, stay: all but those that move a
// picture and the flashes that paint lines over it.
bool revealsInPlace(int t) {
  static const std::set<int> moving = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                       26, 27, 28, 29, 34, 35, 36, 37, 49, 50, 51, 52, 57, 58, 59, 60, 61};
  return !moving.count(t);
}

// The pixels that show the new picture where it differs from the old one.
QRegion newPixels(const QImage &frame, const QImage &fresh, const QImage &old) {
  QRegion r;
  for (int y = 0; y < frame.height(); ++y) {
    int start = -1;
    for (int x = 0; x <= frame.width(); ++x) {
      const bool is = x < frame.width() && frame.pixel(x, y) == fresh.pixel(x, y) && fresh.pixel(x, y) != old.pixel(x, y);
      if (is && start < 0) start = x;
      if (!is && start >= 0) r += QRect(start, y, x - start, 1), start = -1;
    }
  }
  return r;
}

TEST_F(EffectDesk, EveryDrawTypeRevealsTheNewPictureStepByStep) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(112, 96));
  ASSERT_NE(base, nullptr);
  // Without a border the whole vek shows the pictures (an effect covers the
  // border too, which is the same in both).
  ASSERT_TRUE(base->set_border(0, NXBORDER_SOLID));
  const QRect area = whole(base);
  const int W = area.width(), H = area.height();
  ASSERT_GT(W, 40);
  const QRect in = inner(base).translated(-area.topLeft());
  const std::string before = picture("before.vek", W + 4, H + 4, true, kRed, kGreen);
  const std::string after = picture("after.vek", W + 4, H + 4, false, kBlue, kYellow);
  play(base, after, 1);
  pf::processPendingMessages();
  const QImage fresh = shown(area);
  play(base, before, 1);
  pf::processPendingMessages();
  const QImage old = shown(area);
  QRegion differs;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (in.contains(x, y)) {
        ASSERT_NE(old.pixel(x, y), fresh.pixel(x, y)) << x << "," << y;
      } else {
        ASSERT_EQ(old.pixel(x, y), fresh.pixel(x, y)) << x << "," << y;
      }
    }
  const QImage outside = pf::widgetOf(host.View())->backing().copy();

  for (int t = 2; t <= 86; ++t) {
    SCOPED_TRACE("draw type " + std::to_string(t));
    std::vector<QImage> frames = play(base, after, t);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), fresh);
    EXPECT_EQ(shown(area), fresh);
    // Nothing outside the area changed.
    QImage now = pf::widgetOf(host.View())->backing().copy();
    for (int y = area.top() - 3; y < area.bottom() + 4; ++y)
      for (int x = area.left() - 3; x < area.right() + 4; ++x)
        if (!area.contains(x, y)) {
          EXPECT_EQ(now.pixel(x, y), outside.pixel(x, y)) << x << "," << y;
        }
    // Every step shows one of the two pictures at each pixel, but for the flashes.
    const bool painted = t == 49 || t == 51 || t == 50 || t == 52;
    QRegion last;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const QImage &f = frames[k];
      if (!painted) {
        int stray = 0;
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            const QColor c(f.pixel(x, y));
            if (c != kRed && c != kGreen && c != kBlue && c != kYellow && f.pixel(x, y) != old.pixel(x, y)) ++stray;
          }
        EXPECT_EQ(stray, 0) << "frame " << k;
      }
      const QRegion shownNew = newPixels(f, fresh, old);
      if (revealsInPlace(t)) {
        EXPECT_TRUE(last.subtracted(shownNew).isEmpty()) << "frame " << k << " hid new pixels";
      }
      last = shownNew;
      auto e = kExpected.find(t);
      if (e != kExpected.end() && k < 4 && k + 1 < frames.size()) {
        const std::optional<QRegion> want = e->second(int(k) + 1, W, H);
        if (want) {
          const QRegion missing = want->intersected(in).subtracted(shownNew), extra = shownNew.subtracted(*want);
          EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
              << "frame " << k + 1 << ": " << missing.boundingRect().x() << "," << missing.boundingRect().y() << " "
              << missing.boundingRect().width() << "x" << missing.boundingRect().height() << " not shown, "
              << extra.boundingRect().x() << "," << extra.boundingRect().y() << " " << extra.boundingRect().width()
              << "x" << extra.boundingRect().height() << " shown too soon";
        }
      }
    }
    // The effects that step show more than one frame.
    EXPECT_GE(frames.size(), 2u);
    play(base, before, 1);
    pf::processPendingMessages();
    ASSERT_EQ(shown(area), old);
  }
}

// Every paint of the area while it lives, a repeated picture too.
class PaintRecorder : public QObject {
 public:
  PaintRecorder(QWidget *w, QRect area) : widget_(w), area_(area) { w->installEventFilter(this); }
  ~PaintRecorder() override { widget_->removeEventFilter(this); }
  // Each picture shown and how many paints in a row showed it.
  std::vector<std::pair<QImage, int>> runs;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::Paint) return false;
    QImage f = static_cast<pf::WindowWidget *>(widget_)->backing().copy(area_);
    if (!runs.empty() && runs.back().first == f)
      ++runs.back().second;
    else
      runs.emplace_back(std::move(f), 1);
    return false;
  }

 private:
  QWidget *widget_;
  QRect area_;
};

// The interlaced lines and the flashes have no pauses: they are paced by
// showing each pass 2b times (a flash's painted passes 4b times), b = 5 -
// (speed + 1) / 2 but at least 1. Each pass shows the lines of the passes so
// far: painted in the flash's colour, then from the new picture.
TEST_F(EffectDesk, InterlacedLinesAndFlashesShowEachPassAsOftenAsTheSpeedAsks) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(112, 96));
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(base->set_border(0, NXBORDER_SOLID));
  const QRect area = whole(base);
  const int W = area.width(), H = area.height();
  const std::string before = picture("before.vek", W + 4, H + 4, true, kRed, kGreen);
  const std::string after = picture("after.vek", W + 4, H + 4, false, kBlue, kYellow);
  play(base, after, 1);
  pf::processPendingMessages();
  const QImage fresh = shown(area);
  struct Case {
    int type;
    double speed;
    int paintedShows, copiedShows;
    QRgb paint;
  };
  for (const Case &c : {Case{48, 1, 0, 8, 0}, Case{48, 10, 0, 2, 0}, Case{49, 3, 12, 6, qRgb(255, 255, 255)},
                        Case{51, 10, 4, 2, qRgb(0, 0, 0)}}) {
    SCOPED_TRACE("draw type " + std::to_string(c.type) + " at speed " + std::to_string(c.speed));
    play(base, before, 1);
    pf::processPendingMessages();
    const QImage old = shown(area);
    // The pictures the passes should show, in order.
    std::vector<std::pair<QImage, int>> want;
    auto lines = [&](const QImage &under, int n, auto pixel) {
      QImage f = under;
      for (const QRect &r : passLines(n, W, H))
        for (int y = r.top(); y <= r.bottom(); ++y)
          for (int x = r.left(); x <= r.right(); ++x) f.setPixel(x, y, pixel(x, y));
      return f;
    };
    QImage painted = old;
    for (int n = 1; c.paintedShows && n <= 5; ++n)
      want.emplace_back(painted = lines(old, n, [&](int, int) { return c.paint; }), c.paintedShows);
    for (int n = 1; n <= 5; ++n)
      want.emplace_back(lines(painted, n, [&](int x, int y) { return fresh.pixel(x, y); }), c.copiedShows);

    set(base, "effectType", double(c.type));
    set(base, "effectSpeed", c.speed);
    set(base, "loadFile", after);
    PaintRecorder rec(widget, area);
    command(base, "redisplay");
    // The runs before the effect show the old picture; the last, the new one.
    std::size_t k = 0;
    while (k < rec.runs.size() && rec.runs[k].first == old) ++k;
    ASSERT_EQ(rec.runs.size(), k + want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_TRUE(rec.runs[k + i].first == want[i].first) << "pass picture " << i + 1;
      EXPECT_EQ(rec.runs[k + i].second, want[i].second) << "pass picture " << i + 1;
    }
    EXPECT_TRUE(rec.runs.back().first == fresh);
  }
}

// Random columns: each frame shows one more whole column of the new picture.
TEST_F(EffectDesk, RandomColumnsRevealOneWholeColumnAStep) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(112, 96));
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(base->set_border(0, NXBORDER_SOLID));
  const QRect area = whole(base), in = inner(base).translated(-area.topLeft());
  const std::string before = picture("before.vek", area.width() + 4, area.height() + 4, true, kRed, kGreen);
  const std::string after = picture("after.vek", area.width() + 4, area.height() + 4, false, kBlue, kYellow);
  play(base, after, 1);
  pf::processPendingMessages();
  const QImage fresh = shown(area);
  play(base, before, 1);
  pf::processPendingMessages();
  std::vector<QImage> frames = play(base, after, 62);
  // The border columns look the same in both pictures.
  ASSERT_EQ(int(frames.size()), in.width());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    int columns = 0;
    for (int x = in.left(); x <= in.right(); ++x) {
      int n = 0;
      for (int y = in.top(); y <= in.bottom(); ++y) n += frames[k].pixel(x, y) == fresh.pixel(x, y);
      ASSERT_TRUE(n == 0 || n == in.height()) << "column " << x << " frame " << k;
      columns += n == in.height();
    }
    EXPECT_EQ(columns, int(k) + 1);
  }
}

}  // namespace
