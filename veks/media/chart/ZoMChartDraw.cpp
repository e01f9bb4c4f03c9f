// The chart vek's picture: the layout of the plot area, the data turned into
// positions, and the grid, scale, axes, series, markers and legend of each
// kind of chart, all in y-up view coordinates.
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "veks/media/chart/ZoMChartVek.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxRectangle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
constexpr double kHalfPi = 1.570796;
constexpr double kTwoPi = 6.283184;

// The value range of the scale, never empty (a file may hold any ends).
double rangeOf(const ZoMChartModel *m) {
  const double r = m->GridMax - m->GridMin;
  return r > 0 && std::isfinite(r) ? r : 1;
}
}  // namespace

bool ZoMChartVek::horizontal() const {
  const int type = static_cast<int>(chart()->ChartType);
  return !chart()->GraphDirection && type != 5 && type != 6;
}

void ZoMChartVek::swap_axes(double *x, double *y) const {
  if (horizontal()) std::swap(*x, *y);
}

void ZoMChartVek::to_screen(double *x, double *y) const {
  if (!horizontal()) return;
  std::swap(*x, *y);
  *y = chart()->GraphHeight - *y;
}

void ZoMChartVek::from_screen(double *x, double *y) const {
  if (!horizontal()) return;
  *y = chart()->GraphHeight - *y;
  std::swap(*x, *y);
}

void ZoMChartVek::plot_extent(double *category, double *value) const {
  *category = chart()->GraphWidth;
  *value = chart()->GraphHeight;
  swap_axes(category, value);
}

double ZoMChartVek::value_scale() const {
  double category = 0, value = 0;
  plot_extent(&category, &value);
  return value / rangeOf(chart());
}

void ZoMChartVek::layout() {
  ZoMChartModel *m = chart();
  const double pw = m->GraphWidthRate * (viewWidth_ - 140), ph = (viewHeight_ - 60) * m->GraphHeightRate;
  m->set_graph_size(pw, ph);
  const int type = static_cast<int>(m->ChartType);
  if (type == 5 || type == 6) {
    originX_ = pw * 0.5 + 70;
    originY_ = -(ph * 0.5 + 30);
    return;
  }
  double category = 0, value = 0;
  plot_extent(&category, &value);
  double x = 0, y = value / rangeOf(m) * (-m->GridMin);
  swap_axes(&x, &y);
  originX_ = x + 70;
  originY_ = y - (ph + 30);
}

bool ZoMChartVek::compute_points(int t) {
  ZoMChartModel *m = chart();
  ChartPoint **top = m->top_points(), **base = m->base_points();
  const unsigned c = m->series_count(), n = m->point_count();
  if (!top || !base || c == 0 || n == 0) return c == 0 || n == 0;
  double category = 0, value = 0;
  plot_extent(&category, &value);
  const double s = value / rangeOf(m), N = category / n;
  const double pw = m->GraphWidth, ph = m->GraphHeight;
  const bool stacked = t == 2 || t == 3 || t == 4;
  if (stacked) totals_.assign(n, 0.0);
  const double A = n > 1 ? category / (n - 1) : category;
  auto radar = [&](double v, unsigned j, ChartPoint &p) {
    const double theta = kHalfPi - j * kTwoPi / n, scale = m->GridMax != 0 ? v / m->GridMax : 0;
    p.x = pw / 2 * scale * std::cos(theta);
    p.y = ph / 2 * scale * std::sin(theta);
  };
  for (unsigned i = 0; i < c; ++i) {
    ChartPoint *tp = top[i], *bp = base[i];
    for (unsigned j = 0; j < n; ++j) {
      double v = m->value_at(i, j);
      switch (t) {
        case 0: tp[j] = {N * (j + 0.5), v * s}; break;
        case 1:
        case 8: {
          const double b = m->BarWidth * N / c, left = (N - c * b) / 2 + b * i + N * j;
          tp[j] = {left, v * s};
          bp[j] = {left + b, 0};
          break;
        }
        case 2:
        case 4:
        case 3: {
          if (t == 4) {
            const double sum = m->point_sum(j);
            v = sum != 0 ? v / sum * 100 : 0;
          }
          const double before = totals_[j], after = before + std::max(0.0, v);
          totals_[j] = after;
          if (t == 3) {
            tp[j] = {A * j, after * s};
            bp[j] = {0, before * s};
          } else {
            const double b = m->BarWidth * N, left = (N - b) / 2 + N * j;
            tp[j] = {left, after * s};
            bp[j] = {left + b, before * s};
          }
          break;
        }
        case 6: radar(v, j, tp[j]); radar(m->value_at(i, (j + 1) % n), j + 1, bp[j]); break;
        default: tp[j] = bp[j] = {0, 0}; break;
      }
    }
    if (t == 0)
      for (unsigned j = 0; j < n; ++j) bp[j] = tp[j + 1 < n ? j + 1 : j];
    if (t != 5 && t != 6)
      for (unsigned j = 0; j < n; ++j) {
        to_screen(&tp[j].x, &tp[j].y);
        to_screen(&bp[j].x, &bp[j].y);
      }
  }
  return true;
}

char ZoMChartVek::display() {
  ZoVekView *view = get_view();
  ZoMChartModel *m = chart();
  NxRectangle *inset = view ? view->GetInsetRegion() : nullptr;
  if (!inset || !m || !surface_) return 0;
  viewWidth_ = inset->Width();
  viewHeight_ = inset->Height();
  if (viewWidth_ < 1 || viewHeight_ < 1) return 1;
  if (m->series_count() == 0) {
    if (!surface_->prepare(viewWidth_, viewHeight_, true, view, font_.get())) return 0;
    surface_->fill_rect(0, 0, viewWidth_, -viewHeight_, view->GetBackground());
    return 1;
  }
  backgroundRamp_ = make_shade_ramp(view->GetBackground());
  if (!backgroundRamp_) return 0;
  ZoDeskTop *desk = view->GetDeskTop();
  const bool printing = desk && desk->print_mode();
  layout();
  const int type = static_cast<int>(m->ChartType);
  if (!compute_points(type)) return 0;
  if (!surface_->prepare(viewWidth_, viewHeight_, printing, view, font_.get())) return 0;
  surface_->fill_rect(0, 0, viewWidth_, -viewHeight_, (*backgroundRamp_)[11]);
  draw_chart(type, printing);
  surface_->present(printing);
  return 1;
}

void ZoMChartVek::draw_chart(int type, bool) {
  ZoMChartModel *m = chart();
  switch (type) {
    case 0: draw_grid(type); draw_axes(); draw_series(type); draw_markers(); break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 8: draw_grid(type); draw_axes(); draw_series(type); break;
    case 5: draw_series(type); break;
    case 6: draw_radar_grid(); draw_spokes(); draw_series(type); draw_radar_labels(); draw_markers(); break;
    default: return;
  }
  if (m->GuidanceOnOff) draw_legend(type);
}

void ZoMChartVek::draw_caption(double m, int *power) {
  double q = m * 0.001;
  int p = 0;
  while (q > 1) q *= 0.001, p += 3;
  *power = p;
  if (p == 0) return;
  std::string text = "(x1";
  switch (p) {
    case 3: text += ",000"; break;
    case 6: text += ",000,000"; break;
    case 9: text += ",000,000,000"; break;
    case 12: text += ",000,000,000,000"; break;
    default: text.append(static_cast<std::size_t>(p), '0'); break;
  }
  text += ")";
  surface_->draw_text(axis_.get(), text.c_str(), 10, -10, 0, font_->GetWidth(text.c_str()), font_->GetHeight());
}

void ZoMChartVek::draw_label(double value, int power, double x, double y, int placement) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value / std::pow(10.0, power));
  surface_->draw_text(axis_.get(), text, x, y, placement, font_->GetWidth(text), font_->GetHeight());
}

void ZoMChartVek::draw_grid(int type) {
  ZoMChartModel *m = chart();
  const double g = m->Grids;
  if (g <= 0) return;
  const double mm = std::max(std::fabs(m->GridMax), std::fabs(m->GridMin)), a = mm / g, d = a * 0.99999;
  if (!(d > 0) || !std::isfinite(d)) return;
  int p = 0;
  draw_caption(mm, &p);
  double category = 0, value = 0;
  plot_extent(&category, &value);
  const double s = value / rangeOf(m), axisTop = m->GridMax * s, axisBottom = m->GridMin * s;
  const int placement = horizontal() ? 4 : 1;
  const int gridType = static_cast<int>(m->GridType);
  ShadeRamp &bg = *backgroundRamp_;
  auto at = [&](double x, double y, double *ox, double *oy) {
    swap_axes(&x, &y);
    *ox = x + originX_;
    *oy = y + originY_;
  };
  auto label = [&](double v, double y) {
    double x0, y0;
    at(0, y, &x0, &y0);
    draw_label(v, p, x0, y0, placement);
  };
  auto rect = [&](double x1, double y1, double x2, double y2, NxColor *c) {
    double ax, ay, bx, by;
    at(x1, y1, &ax, &ay);
    at(x2, y2, &bx, &by);
    surface_->fill_rect(ax, ay, bx, by, c);
  };
  if (gridType != 3) {
    *gridBrush_ = Brush(gridType == 2 ? 2 : 0, 1);
    auto line = [&](double y) {
      if (gridType == 0) return;
      double x1, y1, x2, y2;
      at(0, y, &x1, &y1);
      at(category, y, &x2, &y2);
      surface_->draw_line(x1, y1, x2, y2, axis_.get(), gridBrush_.get());
    };
    for (int k = 0; std::fabs(k * d) <= m->GridMax; ++k) {
      line(k * d * s);
      label(k * a, k * d * s);
    }
    if (m->GridMin < 0)
      for (int k = 0; std::fabs(k * d) <= std::fabs(m->GridMin); ++k) {
        line(-k * d * s);
        label(k == 0 ? 0.0 : -k * a, -k * d * s);
      }
    return;
  }
  const int gi = static_cast<int>(g);
  const int bands = static_cast<int>(std::floor(m->GridMax / d));
  for (int k = 0; k <= bands; ++k) {
    const double lower = k * d * s, upper = std::min((k + 1) * d * s, axisTop);
    const int b = std::clamp(10 - gi + k, 0, 12);
    if (lower < axisTop) {
      rect(0, lower, category, upper, bg[std::min(b + 2, 9)]);
      rect(1, lower, category, upper - 1, bg[std::max(b - 2, 0)]);
      rect(1, lower + 1, category - 1, upper - 1, bg[b]);
    }
    label(k * a, lower);
  }
  if (m->GridMin < 0)
    for (int k = 0; -k * d * s > axisBottom; ++k) {
      const double upper = -k * d * s, lower = std::max(-(k + 1) * d * s, axisBottom);
      const int b = std::clamp(10 - gi + k, 0, 12);
      rect(0, lower, category, upper, bg[std::min(b + 2, 9)]);
      rect(1, lower, category, upper - 1, bg[std::max(b - 2, 0)]);
      rect(1, lower + 1, category - 1, upper - 1, bg[b]);
      label(k == 0 ? 0.0 : -k * a, upper);
    }
  const unsigned n = m->point_count();
  auto separator = [&](double x) {
    double x1, y1, x2, y2;
    at(x, axisTop, &x1, &y1);
    at(x, axisBottom, &x2, &y2);
    surface_->draw_line(x1, y1, x2, y2, bg[10], axisBrush_.get());
  };
  if (type == 0)
    for (unsigned k = 0; k < n; ++k) separator((k + 0.5) * category / n);
  else if (type == 3)
    for (unsigned k = 0; k + 2 < n; ++k) separator((k + 1) * category / (n - 1));
  else
    for (unsigned k = 0; k + 1 < n; ++k) separator((k + 1) * category / n);
}

void ZoMChartVek::draw_axes() {
  ZoMChartModel *m = chart();
  double category = 0, value = 0;
  plot_extent(&category, &value);
  const double s = value / rangeOf(m);
  double x = category, y = 0;
  swap_axes(&x, &y);
  surface_->draw_line(originX_, originY_, originX_ + x, originY_ + y, axis_.get(), axisBrush_.get());
  double x1 = 0, y1 = m->GridMin * s, x2 = 0, y2 = m->GridMax * s;
  swap_axes(&x1, &y1);
  swap_axes(&x2, &y2);
  surface_->draw_line(originX_ + x1, originY_ + y1, originX_ + x2, originY_ + y2, axis_.get(), axisBrush_.get());
}

void ZoMChartVek::draw_radar_grid() {
  ZoMChartModel *m = chart();
  const int g = static_cast<int>(m->Grids);
  if (g <= 0) return;
  const double rx = m->GraphWidth / g * 0.5, ry = m->GraphHeight / g * 0.5;
  const int gridType = static_cast<int>(m->GridType);
  ShadeRamp &bg = *backgroundRamp_;
  if (gridType == 3) {
    for (int r = g; r >= 1; --r) {
      const int b = std::clamp(10 - r, 0, 12);
      surface_->fill_ellipse(originX_ - 1, originY_ + 1, r * rx, r * ry, bg[std::min(b + 2, 9)]);
      surface_->fill_ellipse(originX_ + 1, originY_ - 1, r * rx, r * ry, bg[std::max(b - 2, 0)]);
      surface_->fill_ellipse(originX_, originY_, r * rx, r * ry, bg[b]);
    }
    return;
  }
  *gridBrush_ = Brush(gridType == 2 ? 2 : 0, 1);
  if (gridType == 0) return;
  for (int r = 1; r <= g; ++r)
    surface_->draw_ellipse(originX_, originY_, r * rx, r * ry, 0, 360, axis_.get(), gridBrush_.get());
}

void ZoMChartVek::draw_spokes() {
  ZoMChartModel *m = chart();
  const unsigned n = m->point_count();
  for (unsigned j = 0; j < n; ++j) {
    const double theta = kHalfPi - j * kTwoPi / n;
    surface_->draw_line(originX_, originY_, originX_ + std::cos(theta) * m->GraphWidth * 0.5 * 1.1,
                        originY_ + std::sin(theta) * m->GraphHeight * 0.5 * 1.1, axis_.get(), axisBrush_.get());
  }
}

void ZoMChartVek::draw_radar_labels() {
  ZoMChartModel *m = chart();
  const int g = static_cast<int>(m->Grids);
  const double mm = std::max(std::fabs(m->GridMax), std::fabs(m->GridMin));
  int p = 0;
  draw_caption(mm, &p);
  for (int k = 1; k <= g; ++k)
    draw_label(k * std::fabs(m->GridMax) / g, p, originX_, originY_ + k * m->GraphHeight / g * 0.5, 1);
}

void ZoMChartVek::make_series_brush(int series) {
  ZoMChartModel *m = chart();
  const int type = static_cast<int>(m->LineType), width = static_cast<int>(m->LineWidth);
  *seriesBrush_ = Brush(type == 6 ? series % 5 : type, width == 0 ? 1 : width);
}

void ZoMChartVek::draw_series(int type) {
  ZoMChartModel *m = chart();
  const int c = static_cast<int>(m->series_count()), n = static_cast<int>(m->point_count());
  ChartPoint **top = m->top_points();
  auto colour = [&](int k) { return (*seriesRamps_[k % colourCount_])[11]; };
  switch (type) {
    case 0: {
      if (static_cast<int>(m->BarType) == 1)
        for (int i = c - 1; i >= 0; --i) {
          make_series_brush(i);
          surface_->clear_points();
          for (int j = 0; j < n; ++j) surface_->line_to(originX_ + top[i][j].x + 8, originY_ + top[i][j].y - 8);
          surface_->stroke_path(shadow_.get(), seriesBrush_.get());
        }
      for (int i = c - 1; i >= 0; --i) {
        make_series_brush(i);
        surface_->clear_points();
        for (int j = 0; j < n; ++j) surface_->line_to(originX_ + top[i][j].x, originY_ + top[i][j].y);
        surface_->stroke_path(colour(i), seriesBrush_.get());
      }
      break;
    }
    case 3: {
      const bool h = horizontal();
      for (int i = 0; i < c; ++i) {
        surface_->clear_points();
        for (int j = 0; j < n; ++j) surface_->line_to(originX_ + top[i][j].x, originY_ + top[i][j].y);
        if (i == 0) {
          if (h) {
            surface_->line_to(originX_, originY_ + top[i][n - 1].y);
            surface_->line_to(originX_, originY_ + top[i][0].y);
          } else {
            surface_->line_to(originX_ + top[i][n - 1].x, originY_);
            surface_->line_to(originX_ + top[i][0].x, originY_);
          }
        } else {
          for (int j = n - 1; j >= 0; --j) surface_->line_to(originX_ + top[i - 1][j].x, originY_ + top[i - 1][j].y);
        }
        surface_->close_path();
        surface_->fill_path(colour(i));
      }
      break;
    }
    case 6:
      for (int i = c - 1; i >= 0; --i) {
        make_series_brush(i);
        surface_->clear_points();
        for (int j = 0; j < n; ++j) surface_->line_to(originX_ + top[i][j].x, originY_ + top[i][j].y);
        surface_->close_path();
        surface_->stroke_path(colour(i), seriesBrush_.get());
      }
      break;
    case 5:
      for (int i = 0; i < c; ++i) {
        const double f = double(c - i) / c, rx = f * m->GraphWidth / 2, ry = f * m->GraphHeight / 2;
        const double sum = m->series_sum(static_cast<unsigned>(i));
        double start = 0;
        for (int j = 0; j < n; ++j) {
          const double sweep = sum != 0 ? m->value_at(i, j) / sum * 360 : 360.0 / n;
          wedge_path(*surface_, originX_, originY_, rx, ry, start, start + sweep);
          surface_->fill_path(colour(j));
          surface_->stroke_path(shadow_.get(), axisBrush_.get());
          start += sweep;
        }
      }
      break;
    default: draw_bars(type); break;
  }
}

void ZoMChartVek::draw_bars(int type) {
  ZoMChartModel *m = chart();
  const int c = static_cast<int>(m->series_count()), n = static_cast<int>(m->point_count());
  const int style = static_cast<int>(m->BarType);
  const bool h = horizontal(), shadow = style == 2, clustered = type == 1 || type == 8;
  bool categoriesForward = true, seriesForward = true;
  if (clustered && h && !shadow) categoriesForward = seriesForward = false;
  if (!clustered && !h && shadow) seriesForward = false;
  if (!clustered && h && !shadow) categoriesForward = false;
  ChartPoint **top = m->top_points(), **base = m->base_points();
  for (int jj = 0; jj < n; ++jj) {
    const int j = categoriesForward ? jj : n - 1 - jj;
    for (int ii = 0; ii < c; ++ii) {
      const int i = seriesForward ? ii : c - 1 - ii;
      bar(*surface_, originX_ + top[i][j].x, originY_ + top[i][j].y, originX_ + base[i][j].x,
          originY_ + base[i][j].y, style, *seriesRamps_[i % colourCount_], h);
    }
  }
}

void ZoMChartVek::draw_markers() {
  ZoMChartModel *m = chart();
  const int c = static_cast<int>(m->series_count()), n = static_cast<int>(m->point_count());
  const int type = static_cast<int>(m->GlyphType), size = static_cast<int>(m->GlyphSize);
  ChartPoint **top = m->top_points();
  for (int i = c - 1; i >= 0; --i)
    for (int j = 0; j < n; ++j)
      glyph(*surface_, originX_ + top[i][j].x, originY_ + top[i][j].y, size, type == 8 ? i % 6 + 1 : type,
            *seriesRamps_[i % colourCount_]);
}

void ZoMChartVek::draw_legend(int type) {
  ZoMChartModel *m = chart();
  GuidanceBox &g = *box_;
  g.place(viewWidth_, viewHeight_);
  const int e = static_cast<int>(type == 5 ? m->point_count() : m->series_count());
  if (e <= 0) return;
  const double h = (g.top - g.bottom) / e;
  const bool forward = static_cast<int>(m->BarType) == 2;
  const int glyphType = static_cast<int>(m->GlyphType), glyphSize = static_cast<int>(m->GlyphSize);
  for (int kk = 0; kk < e; ++kk) {
    const int k = forward ? kk : e - 1 - kk;
    const double x1 = g.left, y1 = g.top - k * h, x2 = g.right, y2 = g.top - k * h - h / 2;
    const ShadeRamp &ramp = *seriesRamps_[k % colourCount_];
    if (type != 0 && type != 6) {
      bar(*surface_, x1, y1, x2, y2, static_cast<int>(m->BarType), ramp, false);
    } else {
      make_series_brush(k);
      surface_->draw_line(x1, y2, x2, y2, ramp[11], seriesBrush_.get());
      glyph(*surface_, x1, y2, glyphSize, glyphType == 8 ? k % 6 + 1 : glyphType, ramp);
    }
  }
  if (g.dragState == 2)
    surface_->invert_rect(g.dragLeft - 5, g.dragTop + 5, g.dragRight + 5, g.dragBottom - 5, white_.get(),
                          axisBrush_.get());
}
