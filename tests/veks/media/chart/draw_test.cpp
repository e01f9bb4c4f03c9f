// The pictures of every kind of chart, checked at the places the layout
// gives: a 400 x 300 chart (398 x 298 inside its border) has a plot area of
// 258 x 238 pixels 70 from the left and 30 from the top, values from
// GridMin to GridMax over its height, and its legend at 0.8, 0.2 of the view
// 0.1 wide and 0.2 high.
#include "tests/veks/media/chart/chart_desk.h"

#include <cmath>

namespace {

using zotest::N;
using zotest::Rows;

constexpr double kW = 398, kH = 298, kPw = kW - 140, kPh = kH - 60;
constexpr double kDeg = 3.141592 / 180;
const QColor kSeries[6] = {QColor(0, 0, 255), QColor(255, 255, 0), QColor(255, 0, 0),
                           QColor(0, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255)};
const QColor kBlack(0, 0, 0);

int distance(QRgb a, QColor b) {
  return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

struct ChartDrawing : zotest::ChartDesk {
  QImage img;
  QColor background;

  void SetUp() override {
    ChartDesk::SetUp();
    makeChart();
    unsigned short r = 0, g = 0, b = 0;
    vek->get_view()->GetBackground()->GetRGB(&r, &g, &b);
    background = QColor(r, g, b);
  }
  void draw(double type, const Rows &rows) {
    setNumber("ChartType", type);
    feed(rows);
    img = shot();
  }
  // The colour is within one pixel of the point (y-up inner coordinates).
  bool near(double x, double y, QColor c, int tolerance = 40) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (distance(img.pixel(on(x, y) + QPoint(dx, dy)), c) < tolerance) return true;
    return false;
  }
  bool is(double x, double y, QColor c, int tolerance = 40) const { return distance(pixel(img, x, y), c) < tolerance; }
  // Pixels darker than mid grey in the box, given by its y-up corners.
  int dark(double x1, double y1, double x2, double y2) const {
    int n = 0;
    for (double y = y1; y > y2; --y)
      for (double x = x1; x < x2; ++x)
        if (qGray(pixel(img, x, y)) < 100) ++n;
    return n;
  }
  bool plain(double x1, double y1, double x2, double y2) const {
    for (double y = y1; y > y2; --y)
      for (double x = x1; x < x2; ++x)
        if (!is(x, y, background, 8)) return false;
    return true;
  }
  double scale() const { return kPh / (number("GridMax") - number("GridMin")); }
  double originY() const { return -(kPh + 30) + kPh / (number("GridMax") - number("GridMin")) * -number("GridMin"); }
  // The centre of legend entry k's swatch, of its line for line charts.
  QPointF swatch(int k, int entries, bool line) const {
    const double left = 0.8 * kW, top = -0.2 * kH, h = 0.2 * kH / entries;
    return QPointF(left + 0.05 * kW, top - k * h - (line ? h / 2 : h / 4));
  }
};

TEST_F(ChartDrawing, LineChartAxesLabelsSeriesMarkersAndLegend) {
  setNumber("GlyphType", 2);
  draw(0, {{2, 4, 6}, {8, 6, 2}});
  ASSERT_EQ(number("GridMax"), 10);
  const double s = scale(), oy = originY(), N = kPw / 3;
  // The midpoints of each series' segments in its colour.
  const double values[2][3] = {{2, 4, 6}, {8, 6, 2}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      SCOPED_TRACE(testing::Message() << "series " << i << " segment " << j);
      const double x = 70 + N * (j + 1), y = oy + (values[i][j] + values[i][j + 1]) / 2 * s;
      EXPECT_TRUE(near(x, y, kSeries[i]));
    }
  // Square markers filled with the dark side of the series colour, outlined black.
  EXPECT_TRUE(is(70 + N * 0.5, oy + 2 * s, QColor(0, 0, 204)));
  EXPECT_TRUE(is(70 + N * 0.5 - 4, oy + 2 * s, kBlack, 60));
  EXPECT_TRUE(is(70 + N * 2.5, oy + 2 * s, QColor(204, 204, 0)));
  // Both axes in black; a label at each of the five dotted grid lines.
  EXPECT_TRUE(is(70, oy + 100, kBlack));
  EXPECT_TRUE(is(70 + 200, oy, kBlack));
  for (int k = 0; k <= 5; ++k) EXPECT_GT(dark(40, oy + k * 2 * s + 6, 68, oy + k * 2 * s - 6), 5) << k;
  int black = 0;
  for (int x = 80; x < 300; ++x) black += is(x, oy + 4 * 0.99999 * s, kBlack, 60);
  EXPECT_GT(black, 40);
  EXPECT_LT(black, 180);
  // The legend: one line per series in its colour.
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(near(swatch(k, 2, true).x(), swatch(k, 2, true).y(), kSeries[k])) << k;
  EXPECT_TRUE(plain(0.84 * kW, -0.4 * kH - 3, 0.9 * kW - 2, -0.4 * kH - 20));
}

TEST_F(ChartDrawing, ClusteredStackedAndPercentBars) {
  struct Bar {
    int series, point;
    double from, to;  // values of its ends
  };
  const struct {
    double type;
    Rows rows;
    int columns, perCategory;
    std::vector<Bar> bars;
  } cases[] = {
      {1, {{2, 4, 6}, {8, 6, 2}}, 3, 2, {{0, 0, 0, 2}, {1, 0, 0, 8}, {0, 2, 0, 6}, {1, 2, 0, 2}}},
      // A negative value has no bar; the next series stacks on what was below it.
      {2, {{2, -3, 6}, {8, 6, 2}}, 3, 1, {{0, 0, 0, 2}, {1, 0, 2, 10}, {1, 1, 0, 6}, {0, 2, 0, 6}, {1, 2, 6, 8}}},
      {4, {{1, 3}, {3, 1}}, 2, 1, {{0, 0, 0, 25}, {1, 0, 25, 100}, {0, 1, 0, 75}, {1, 1, 75, 100}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    draw(c.type, c.rows);
    const double s = scale(), oy = originY(), N = kPw / c.columns;
    const double b = 0.8 * N / c.perCategory;
    for (const Bar &bar : c.bars) {
      SCOPED_TRACE(testing::Message() << "bar " << bar.series << "," << bar.point);
      const int slot = c.perCategory == 1 ? 0 : bar.series;
      const double left = 70 + (N - c.perCategory * b) / 2 + b * slot + N * bar.point;
      EXPECT_TRUE(is(left + b / 2, oy + (bar.from + bar.to) / 2 * s, kSeries[bar.series]));
      if (c.perCategory > 1 || bar.series == 1) {
        EXPECT_TRUE(is(left + b / 2, oy + bar.to * s + 3, background, 8));
      }
    }
    // The legend's swatches are bars of the series colours.
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(is(swatch(k, 2, false).x(), swatch(k, 2, false).y(), kSeries[k])) << k;
  }
  // Nothing of the negative bar below the axis.
  draw(2, {{2, -3, 6}, {8, 6, 2}});
  EXPECT_TRUE(plain(70 + kPw / 3 + 20, originY() - 3, 70 + kPw / 3 * 2 - 20, originY() - 30));
}

TEST_F(ChartDrawing, StackedAreas) {
  draw(3, {{2, 4, 6}, {8, 6, 2}});
  const double s = scale(), oy = originY(), A = kPw / 2;
  EXPECT_TRUE(is(70 + A / 2, oy + 1.5 * s, kSeries[0]));
  EXPECT_TRUE(is(70 + A / 2, oy + 6.5 * s, kSeries[1]));
  EXPECT_TRUE(is(70 + A / 2, oy + 10.5 * s, background, 8));
  EXPECT_TRUE(is(70 + A * 1.5, oy + 4.5 * s, kSeries[0]));
  EXPECT_TRUE(is(70 + A * 1.5, oy + 7.5 * s, kSeries[1]));
  EXPECT_TRUE(is(70 + A * 1.5, oy + 9.5 * s, background, 8));
}

// Pies are concentric rings, the first series outside, slices clockwise
// from twelve o'clock; the legend has an entry per slice.
TEST_F(ChartDrawing, ConcentricPies) {
  draw(5, {{1, 1, 2}, {2, 1, 1}});
  const double cx = kPw / 2 + 70, cy = -(kPh / 2 + 30);
  auto at = [&](double angle, double f) {
    const double m = (angle <= 90 ? 90 - angle : 450 - angle) * kDeg;
    return QPointF(cx + f * kPw / 2 * std::cos(m), cy + f * kPh / 2 * std::sin(m));
  };
  const struct {
    double angle, f;
    int colour;
  } samples[] = {{45, 0.75, 0}, {135, 0.75, 1}, {270, 0.75, 2}, {90, 0.3, 0}, {225, 0.3, 1}, {315, 0.3, 2}};
  for (const auto &p : samples) {
    const QPointF q = at(p.angle, p.f);
    EXPECT_TRUE(is(q.x(), q.y(), kSeries[p.colour])) << p.angle << " " << p.f;
  }
  EXPECT_TRUE(near(cx, cy + 0.75 * kPh / 2, kBlack, 60));  // the outline at twelve o'clock
  EXPECT_TRUE(is(cx + kPw / 2 + 4, cy, background, 8));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(is(swatch(k, 3, false).x(), swatch(k, 3, false).y(), kSeries[k])) << k;
  // A series that sums to 0 has equal slices.
  draw(5, {{0, 0, 0, 0}});
  for (int k = 0; k < 4; ++k) {
    const QPointF q = at(45 + 90 * k, 0.5);
    EXPECT_TRUE(is(q.x(), q.y(), kSeries[k])) << k;
  }
}

TEST_F(ChartDrawing, RadarSeriesSpokesAndRings) {
  draw(6, {{4, 8, 4, 8}, {2, 2, 2, 2}});
  ASSERT_EQ(number("GridMax"), 10);
  const double cx = kPw / 2 + 70, cy = -(kPh / 2 + 30);
  // First point straight up, the second to the right.
  const QPointF up0(cx, cy + 0.4 * kPh / 2), right0(cx + 0.8 * kPw / 2, cy);
  const QPointF up1(cx, cy + 0.2 * kPh / 2), right1(cx + 0.2 * kPw / 2, cy);
  EXPECT_TRUE(near((up0.x() + right0.x()) / 2, (up0.y() + right0.y()) / 2, kSeries[0]));
  EXPECT_TRUE(near((up1.x() + right1.x()) / 2, (up1.y() + right1.y()) / 2, kSeries[1]));
  // The spokes reach past the outer ring, which is dotted.
  EXPECT_TRUE(near(cx, cy + kPh / 2 * 1.05, kBlack, 60));
  EXPECT_TRUE(near(cx - kPw / 2 * 1.05, cy, kBlack, 60));
  int ring = 0;
  for (int a = 10; a < 80; ++a) {
    const double m = a * kDeg;
    ring += is(cx + kPw / 2 * std::cos(m), cy + kPh / 2 * std::sin(m), kBlack, 90);
  }
  EXPECT_GT(ring, 10);
  EXPECT_LT(ring, 60);
  // A label at each ring, left of the centre line.
  for (int k = 1; k <= 5; ++k) EXPECT_GT(dark(cx - 30, cy + k * kPh / 10 + 6, cx - 3, cy + k * kPh / 10 - 6), 5) << k;
}

// Horizontal bars: categories from the top down, values to the right.
TEST_F(ChartDrawing, HorizontalBars) {
  setBoolean("GraphDirection", 0);
  draw(1, {{2, 4, 6}, {8, 6, 2}});
  const double s = kPw / 10, N = kPh / 3, b = 0.8 * N / 2;
  const double values[2][3] = {{2, 4, 6}, {8, 6, 2}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      const double left = (N - 2 * b) / 2 + b * i + N * j;
      EXPECT_TRUE(is(70 + values[i][j] * s / 2, -(kPh + 30) + kPh - left - b / 2, kSeries[i])) << i << "," << j;
    }
  // Pies ignore the direction.
  draw(5, {{1, 1, 2}});
  EXPECT_TRUE(is(kPw / 2 + 70 + 30, -(kPh / 2 + 30) + 60, kSeries[0]));
}

// The six bar styles on the red series: faces, bevels, shadows, blocks,
// shaded strips and cylinders, in the shades of its ramp.
TEST_F(ChartDrawing, BarStyles) {
  const QColor face(255, 0, 0), dark(204, 0, 0), light(255, 51, 51), deepest(76, 0, 0);
  const Rows rows{{2, 4, 6}, {8, 6, 2}, {5, 5, 5}};
  for (int style = 0; style <= 5; ++style) {
    SCOPED_TRACE(style);
    setNumber("BarType", style);
    draw(1, rows);
    const double s = scale(), oy = originY(), N = kPw / 3, b = 0.8 * N / 3;
    const double x1 = 70 + (N - 3 * b) / 2 + 2 * b, x2 = x1 + b, y1 = oy + 5 * s, y2 = oy, mx = (x1 + x2) / 2;
    switch (style) {
      case 0: EXPECT_TRUE(is(mx, (y1 + y2) / 2, face)); break;
      case 1:
        EXPECT_TRUE(is(mx, (y1 + y2) / 2, face));
        EXPECT_TRUE(is(mx, y1 - 1, light, 20));
        EXPECT_TRUE(is(mx, y2 + 2, dark, 20));
        // Narrower than 3 pixels: no bevel, the face to the edge.
        setNumber("BarWidth", 0.05);
        img = shot();
        EXPECT_TRUE(is(70 + (N - 3 * 0.05 * N / 3) / 2 + 2 * 0.05 * N / 3 + 0.5, y1 - 1, face, 20));
        setNumber("BarWidth", 0.8);
        break;
      case 2:
        EXPECT_TRUE(is(mx, (y1 + y2) / 2, face));
        EXPECT_TRUE(is(x2 + 2, (y1 + y2) / 2, dark, 20));
        break;
      case 3:
        EXPECT_TRUE(is(mx, (y1 + y2) / 2, face));
        EXPECT_TRUE(is(x2 + 3, y1 - 20, dark, 20));
        EXPECT_TRUE(is(mx, y1 + 2, light, 20));
        break;
      case 4:
        EXPECT_TRUE(is(x1 + 0.2, (y1 + y2) / 2, deepest, 20));
        EXPECT_TRUE(is(x1 + b * 9.5 / 16, (y1 + y2) / 2, light, 20));
        break;
      case 5:
        EXPECT_TRUE(is(mx, (y1 + y2) / 2, face));
        EXPECT_TRUE(is(mx, y1, light, 20));
        EXPECT_TRUE(is(mx, y2 - 3, face, 20));
        break;
    }
  }
}

TEST_F(ChartDrawing, CaptionGridsLegendAndWhatDrawsNothing) {
  setBoolean("AutoScaling", 0);
  setNumber("Grids", 4);
  setNumber("GridMax", 2000);
  draw(1, {{500, 1500}});
  // "(x1,000)" at the top left; labels 0.0 .. 2.0 at the five lines.
  EXPECT_GT(dark(12, -3, 40, -15), 5);
  const double s = scale(), oy = originY();
  for (int k = 0; k <= 4; ++k) EXPECT_GT(dark(40, oy + k * 500 * s + 6, 68, oy + k * 500 * s - 6), 5) << k;
  setNumber("GridMax", 1000);
  img = shot();
  EXPECT_EQ(dark(12, -3, 40, -15), 0);

  // No grid: no lines, labels or caption, but axes and bars.
  setNumber("Grids", 0);
  setNumber("GridMax", 2000);
  img = shot();
  EXPECT_TRUE(plain(2, -2, 66, -kH + 2));
  EXPECT_TRUE(is(70, oy + 100, kBlack));
  EXPECT_TRUE(is(70 + kPw / 2 * 1.5, oy + 10, kSeries[0]));

  // GuidanceOnOff off: no legend.
  const QPointF where = swatch(0, 1, false);
  EXPECT_TRUE(is(where.x(), where.y(), kSeries[0]));
  setBoolean("GuidanceOnOff", 0);
  img = shot();
  EXPECT_TRUE(plain(0.8 * kW, -0.2 * kH, 0.9 * kW, -0.4 * kH));

  // Kind 8 (from a file) draws as 1; kind 7 only the background.
  const QImage one = shot();
  model()->ChartType = 8;
  vek->redisplay();
  img = shot();
  EXPECT_EQ(img, one);
  model()->ChartType = 7;
  vek->redisplay();
  img = shot();
  EXPECT_TRUE(plain(0, 0, kW, -kH));
  // No data: only the background.
  draw(1, {});
  EXPECT_TRUE(plain(0, 0, kW, -kH));
}

}  // namespace
