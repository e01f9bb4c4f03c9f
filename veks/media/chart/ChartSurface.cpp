/*
 * Draws the basic shapes of a chart, such as paths, lines, rectangles, ellipses and text, and
 * builds bars and point markers from them. Callers work in doubles with y growing upwards, so the
 * surface spans y from 0 down to -height, and the sign is flipped on the way to the device.
 * prepare() must succeed first, because it chooses the target: the view itself when printing,
 * otherwise an off-screen canvas that present() copies to the view. Paths are collected point by
 * point in one shared buffer, which the wedge and polygon helpers clear and refill. The shade
 * ramps supply the darker and lighter tones of one base colour.
 */
#include "veks/media/chart/ChartSurface.h"

#include "wrapper/NxCanvas.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxView.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kPi = 3.141592;

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2. NaN becomes 0 and large values stop at the
// limits, since converting them directly is undefined. The lower limit is one above the smallest
// int, so the result can always be negated.
int cut(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int>(v);
}

// A clockwise angle from twelve o'clock in mathematical radians.
double radians(double a) {
  // 0 becomes 90 degrees (top), 90 becomes 0 (right) and 180 becomes 270 (bottom). The second form
  // keeps angles from 90 to 450 from turning negative.
  const double m = a <= 90 ? 90 - a : 450 - a;
  return m * (1.0 / 180.0) * kPi;
}

}  // namespace

// The ramp owns its colours, so pointers obtained from it are valid only as long as the ramp
// lives.
ShadeRamp::~ShadeRamp() {
  for (NxColor *c : colour) delete c;
}

// Entries 0 to 7 run from 0.3 to 1.0 of the base colour and 8 and 9 lie above it. Entries 10, 11
// and 12 are the dark, plain and light tones that bar() uses for its sides. Returns null if any
// allocation fails.
std::unique_ptr<ShadeRamp> make_shade_ramp(unsigned short r, unsigned short g, unsigned short b) {
  auto ramp = std::unique_ptr<ShadeRamp>(new (std::nothrow) ShadeRamp);
  if (!ramp) return nullptr;
  const float c[3] = {r * 0.003921569f, g * 0.003921569f, b * 0.003921569f};
  auto channel = [](float v) { return static_cast<unsigned short>(static_cast<int>(v * 255.0f)); };
  for (int i = 0; i < 8; ++i) {
    // Entry 0 gets 0.3, entry 5 gets 0.8 and entry 7 the full colour.
    const float k = (i + 3) * 0.1f;
    ramp->colour[i] = new (std::nothrow) NxColor(channel(c[0] * k), channel(c[1] * k), channel(c[2] * k));
    if (!ramp->colour[i]) return nullptr;
  }
  for (int i = 8; i < 10; ++i) {
    const float k = i == 8 ? 1.08f : 1.16f;
    float R = c[0] * k, G = c[1] * k, B = c[2] * k;
    // A saturated channel lifts the empty ones so that the light shade shows.
    if (R > 1 && G < 0.1f && B < 0.1f) G += 0.2f, B += 0.2f;
    // The remaining rules treat the other combinations in the same way. A lifted channel is at
    // least 0.2 and so fails every later test below 0.1, which means that none is raised twice.
    // Pure red ends up as 255, 51, 51.
    if (R > 1 && G > 1 && B < 0.1f) B += 0.2f;
    if (R > 1 && G < 0.1f && B > 1) G += 0.2f;
    if (G > 1 && R < 0.1f && B < 0.1f) R += 0.2f, B += 0.2f;
    if (G > 1 && R > 1 && B < 0.1f) B += 0.2f;
    if (G > 1 && R < 0.1f && B > 1) R += 0.2f;
    if (B > 1 && G < 0.1f && R < 0.1f) R += 0.2f, G += 0.2f;
    if (B > 1 && G > 1 && R < 0.1f) R += 0.2f;
    if (B > 1 && G < 0.1f && R > 1) G += 0.2f;
    // Brightened channels can exceed 1, for example 1.16 for a full one, and would leave the range
    // up to 255 without this limit.
    ramp->colour[i] = new (std::nothrow)
        NxColor(channel(std::min(R, 1.0f)), channel(std::min(G, 1.0f)), channel(std::min(B, 1.0f)));
    if (!ramp->colour[i]) return nullptr;
  }
  unsigned short rr, gg, bb;
  // Entry 10 repeats entry 5, entry 12 repeats entry 9, and -1 stands for the base colour. Entry
  // 11 uses the original numbers and not entry 7, which has been through scaling and truncation.
  // Each one is a separate object, so the destructor deletes none twice.
  const int from[3] = {5, -1, 9};
  for (int i = 10; i < 13; ++i) {
    if (from[i - 10] < 0) rr = r, gg = g, bb = b;
    else ramp->colour[from[i - 10]]->GetRGB(&rr, &gg, &bb);
    ramp->colour[i] = new (std::nothrow) NxColor(rr, gg, bb);
    if (!ramp->colour[i]) return nullptr;
  }
  return ramp;
}

std::unique_ptr<ShadeRamp> make_shade_ramp(NxColor *base) {
  if (!base) return nullptr;
  unsigned short r = 0, g = 0, b = 0;
  base->GetRGB(&r, &g, &b);
  return make_shade_ramp(r, g, b);
}

ChartSurface::ChartSurface() {
  // FillPolygon takes an array of point pointers. The points are members and never move, so the
  // table is set up once.
  for (int i = 0; i < kPoints; ++i) pointers_[i] = &points_[i];
  // A small canvas that prepare() replaces for screen drawing. Printing never draws on it, but
  // prepare() still fails without one.
  canvas_ = new (std::nothrow) NxCanvas(100, 100, 1, 1);
}

ChartSurface::~ChartSurface() { delete canvas_; }

// Sets up everything the drawing methods rely on, and has to be called again when size, view or
// target changes. On false nothing should be drawn.
bool ChartSurface::prepare(double width, double height, bool printing, NxView *view, NxFont *font) {
  width_ = width;
  height_ = height;
  printing_ = printing;
  view_ = view;
  font_ = font;
  if (!view) return false;
  if (printing) {
    draw_ = view->GetDraw();
    gc_ = view->GetGraphicContext();
    return canvas_ && draw_ && gc_;
  }
  // Cleared first, so that after a failure below the drawing methods find no target and return.
  draw_ = nullptr;
  gc_ = nullptr;
  // A canvas needs at least one pixel each way, even for an empty chart area.
  const unsigned w = static_cast<unsigned>(std::max(1.0, width)), h = static_cast<unsigned>(std::max(1.0, height));
  // Every drawing fills the whole canvas first: one of the same size is
  // drawn again rather than made anew.
  if (!canvas_ || w != canvasWidth_ || h != canvasHeight_) {
    delete canvas_;
    // The size is forgotten together with the old canvas, so a failed allocation can't pass for a
    // canvas that fits.
    canvasWidth_ = canvasHeight_ = 0;
    canvas_ = new (std::nothrow) NxCanvas(0, 0, w, h);
    if (!canvas_) return false;
    canvasWidth_ = w;
    canvasHeight_ = h;
  }
  draw_ = canvas_->GetDraw();
  gc_ = canvas_->GetGraphicContext();
  if (gc_ && font) gc_->SetFont(font);
  return draw_ && gc_;
}

void ChartSurface::present(bool printing) {
  // Printing has already drawn straight into the view, so there is nothing to copy.
  if (!printing && canvas_ && view_) canvas_->Draw(view_, 0, 0);
}

void ChartSurface::add(double x, double y) {
  // Points beyond the buffer are dropped without notice, and the path goes on with those already
  // stored.
  if (count_ >= kPoints) return;
  // The doubles are kept beside the device points because fill_path clamps and segment() clips
  // from the exact values.
  dx_[count_] = x;
  dy_[count_] = y;
  points_[count_].X() = cut(x);
  points_[count_].Y() = cut(-y);
  ++count_;
}

void ChartSurface::close_path() {
  // The closing point takes a slot like any other, so it is missing if the buffer is already full.
  if (count_ > 0) add(dx_[0], dy_[0]);
}

int ChartSurface::clamp_x(double x) const {
  // Leaves 3000 units around the surface, so shapes may run off the edge while device coordinates
  // stay small. On a surface 400 wide, 10000 becomes 3400.
  const double v = std::clamp(x, -3000.0, width_ + 3000);
  return cut(v);
}
// Expects a y that already points down, which is why callers pass -y.
int ChartSurface::clamp_y(double y) const {
  const double v = std::clamp(y, -3000.0, height_ + 3000);
  return cut(v);
}

bool ChartSurface::set_line(Brush *brush, bool split) {
  if (!gc_ || !brush) return false;
  int width = std::max(0, brush->width);
  NXLINESTYLE style = NXLINESTYLE_SOLID;
  // Patterns 1 to 4 apply to thin lines only; a wider line is drawn solid.
  if (width <= 1 && brush->style >= 1 && brush->style <= 4) style = static_cast<NXLINESTYLE>(brush->style);
  strands_ = 1;
  // On screen a wide split line keeps a device width of 1, and its real width goes into strands_
  // for device_line to fill. Width 3 gives three strands. The value holds until the next set_line
  // call, so each line drawing has to start with one.
  if (split && !printing_ && width > 1) strands_ = width, width = 1;
  NxLineAttr line(static_cast<std::uint32_t>(width), style);
  return gc_->SetLineAttr(&line);
}

void ChartSurface::device_line(int x1, int y1, int x2, int y2) {
  if (strands_ <= 1) {
    draw_->DrawLine(x1, y1, x2, y2);
    return;
  }
  // The line's pixels in runs along its major direction, each run filled
  // strands wide across it, centred on the line.
  const int a = (strands_ - 1) / 2;
  const int dx = x2 - x1, dy = y2 - y1;
  const bool steep = std::abs(dy) > std::abs(dx);
  const int major = steep ? std::abs(dy) : std::abs(dx), step = (steep ? dy : dx) < 0 ? -1 : 1;
  const int minor0 = steep ? x1 : y1, minorDelta = steep ? dx : dy, major0 = steep ? y1 : x1;
  auto run = [&](int from, int to, int across) {
    // Runs may go backwards, and both end pixels belong to them, hence the + 1.
    const int lo = std::min(from, to), length = std::abs(to - from) + 1;
    if (steep) draw_->FillRectangle(across - a, lo, unsigned(strands_), unsigned(length));
    else draw_->FillRectangle(lo, across - a, unsigned(length), unsigned(strands_));
  };
  // Step k of the major direction lies on minor row r (rounded half away from
  // the start) from k = ceil((2r - 1) major / 2|minor|): one run per row.
  const int rows = std::abs(minorDelta), sign = minorDelta < 0 ? -1 : 1;
  // From 0,0 to 5,2 the runs are steps 0 to 1 on row 0, 2 to 3 on row 1 and 4 to 5 on row 2. The
  // last row is handled apart, which also avoids dividing by zero for a straight line. The
  // products are formed in 64 bits because they can exceed an int.
  long long from = 0;
  for (int r = 0; r <= rows; ++r) {
    const long long to =
        r == rows ? major : ((2LL * r + 1) * major + 2LL * rows - 1) / (2LL * rows) - 1;
    if (to >= from) run(major0 + int(from) * step, major0 + int(to) * step, minor0 + r * sign);
    from = std::max(from, to + 1);
  }
}

// Recomputes the device points from the stored doubles, this time clamped. The path itself stays,
// so it can be stroked afterwards.
void ChartSurface::fill_path(NxColor *colour) {
  if (!colour || !draw_ || count_ == 0) return;
  for (int i = 0; i < count_; ++i) {
    points_[i].X() = clamp_x(dx_[i]);
    points_[i].Y() = clamp_y(-dy_[i]);
  }
  NxLineAttr line(1, NXLINESTYLE_SOLID);
  gc_->SetLineAttr(&line);
  gc_->SetForeground(colour);
  draw_->FillPolygon(pointers_, count_);
}

// Cohen-Sutherland against the surface, in y-up coordinates.
void ChartSurface::segment(double x1, double y1, double x2, double y2) {
  // Bits 1 and 4 mean left and right, 8 and 32 above and below. A point exactly on an edge counts
  // as inside.
  auto code = [&](double x, double y) {
    int c = 0;
    if (x < 0) c |= 1;
    else if (x > width_) c |= 4;
    if (y > 0) c |= 8;
    else if (y < -height_) c |= 32;
    return c;
  };
  int c1 = code(x1, y1), c2 = code(x2, y2);
  // Each pass moves one end onto one edge. The limit ends the loop even if rounding keeps a point
  // just outside.
  for (int guard = 0; guard < 8; ++guard) {
    if (!(c1 | c2)) {
      device_line(cut(x1), cut(-y1), cut(x2), cut(-y2));
      return;
    }
    // Both ends lie beyond the same edge, so nothing can be visible. It also means that the
    // divisions below never divide by zero, since the other end is on the far side of the edge
    // being cut.
    if (c1 & c2) return;
    const int out = c1 ? c1 : c2;
    double x = 0, y = 0;
    if (out & 8) {
      x = x1 + (x2 - x1) * (0 - y1) / (y2 - y1);
      y = 0;
    } else if (out & 32) {
      x = x1 + (x2 - x1) * (-height_ - y1) / (y2 - y1);
      y = -height_;
    } else if (out & 4) {
      y = y1 + (y2 - y1) * (width_ - x1) / (x2 - x1);
      x = width_;
    } else {
      // From -50,-10 to 50,-30 the cut at x = 0 falls on y = -20.
      y = y1 + (y2 - y1) * (0 - x1) / (x2 - x1);
      x = 0;
    }
    if (out == c1) x1 = x, y1 = y, c1 = code(x1, y1);
    else x2 = x, y2 = y, c2 = code(x2, y2);
  }
}

void ChartSurface::stroke_path(NxColor *colour, Brush *brush) {
  // Brush style 5 means no line at all.
  if (!colour || !brush || !draw_ || brush->style == 5) return;
  if (!set_line(brush, true)) return;
  // The mode is put back at the end, so later text or lines find the background setting they had
  // before.
  const NXBACKMODETYPE mode = gc_->GetBackgroundMode();
  gc_->SetBackgroundMode(NXBACKMODE_TRANSPARENT);
  gc_->SetForeground(colour);
  for (int i = 1; i < count_; ++i) segment(dx_[i - 1], dy_[i - 1], dx_[i], dy_[i]);
  gc_->SetBackgroundMode(mode);
}

// The ends are only converted, not clipped to the surface as in stroke_path. With style 5 the
// colour and line settings are still applied, but no line is drawn.
void ChartSurface::draw_line(double x1, double y1, double x2, double y2, NxColor *colour, Brush *brush) {
  if (!colour || !brush || !draw_ || !set_line(brush, true)) return;
  gc_->SetForeground(colour);
  if (brush->style != 5) device_line(cut(x1), cut(-y1), cut(x2), cut(-y2));
}

void ChartSurface::draw_rect(double x1, double y1, double x2, double y2, NxColor *colour, Brush *brush) {
  if (!colour || !brush || !draw_ || !set_line(brush)) return;
  // Any two opposite corners will do, because the swaps below put them in order. Both edges count
  // towards the size: from 10 to 20 the width passed on is 11.
  int l = clamp_x(x1), r = clamp_x(x2), t = clamp_y(-y1), b = clamp_y(-y2);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  gc_->SetForeground(colour);
  if (brush->style != 5) draw_->DrawRectangle(l, t, unsigned(r - l + 1), unsigned(b - t + 1));
}

void ChartSurface::fill_rect(double x1, double y1, double x2, double y2, NxColor *colour) {
  if (!colour || !draw_) return;
  // Clamped and ordered exactly as in draw_rect, so an outline with the same corners gets the same
  // rectangle.
  int l = clamp_x(x1), r = clamp_x(x2), t = clamp_y(-y1), b = clamp_y(-y2);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  NxLineAttr line(1, NXLINESTYLE_SOLID);
  gc_->SetLineAttr(&line);
  gc_->SetForeground(colour);
  draw_->FillRectangle(l, t, unsigned(r - l + 1), unsigned(b - t + 1));
}

void ChartSurface::invert_rect(double x1, double y1, double x2, double y2, NxColor *colour, Brush *brush) {
  if (!gc_) return;
  gc_->SetDrawMode(NXDRAWMODE_INVERT);
  draw_rect(x1, y1, x2, y2, colour, brush);
  // Set back even when draw_rect returned early, or everything drawn afterwards would be inverted.
  gc_->SetDrawMode(NXDRAWMODE_COPY);
}

// The start and end angles count for the dotted style only. The other visible styles draw the
// whole ring.
void ChartSurface::draw_ellipse(double cx, double cy, double rx, double ry, double start, double end, NxColor *colour,
                                Brush *brush) {
  if (!colour || !brush || !draw_ || !set_line(brush)) return;
  const NXBACKMODETYPE mode = gc_->GetBackgroundMode();
  gc_->SetBackgroundMode(NXBACKMODE_TRANSPARENT);
  gc_->SetForeground(colour);
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (brush->style == 2) {
    // Dotted rings by hand: every other short step of the ring.
    const double divisor = (rx + ry) * 3.14 * 0.2;
    // The sum of the radii times 3.14 approximates the circumference, and a fifth of it is the
    // number of steps, so each is about 5 units long. With both radii 50 the step is about 5.7
    // degrees. Zero radii would divide by zero and take 5 degrees instead.
    const double step = divisor == 0 ? 5 : 360 / divisor;
    bool on = true;
    for (double a = start; a < end; a += step, on = !on) {
      if (!on) continue;
      // Shortens the last dash so that it stops at the end angle.
      const double b = std::min(a + step, end);
      const double m1 = radians(a), m2 = radians(b);
      segment(cx + rx * std::cos(m1), cy + ry * std::sin(m1), cx + rx * std::cos(m2), cy + ry * std::sin(m2));
    }
  } else if (brush->style != 5) {
    if (printing_) {
      // For printing the ring becomes a chain of clipped segments. This replaces whatever path the
      // surface held.
      wedge_path(*this, cx, cy, rx, ry, 0, 360);
      for (int i = 1; i < count_; ++i) segment(dx_[i - 1], dy_[i - 1], dx_[i], dy_[i]);
    } else {
      draw_->DrawEllipse(cut(cx - rx), cut(-(cy + ry)), unsigned(cut(2 * rx)), unsigned(cut(2 * ry)));
    }
  }
  gc_->SetBackgroundMode(mode);
}

void ChartSurface::fill_ellipse(double cx, double cy, double rx, double ry, NxColor *colour) {
  if (!colour || !draw_) return;
  cx = std::clamp(cx, -3000.0, width_ + 3000);
  // The clamp works on the downward y and the result is turned back, so the centre stays in chart
  // coordinates for both branches.
  cy = -std::clamp(-cy, -3000.0, height_ + 3000);
  if (printing_) {
    wedge_path(*this, cx, cy, rx, ry, 0, 360);
    fill_path(colour);
    return;
  }
  NxLineAttr line(1, NXLINESTYLE_SOLID);
  gc_->SetLineAttr(&line);
  gc_->SetForeground(colour);
  draw_->FillEllipse(cut(cx - rx), cut(-(cy + ry)), unsigned(std::max(0, cut(2 * rx))), unsigned(std::max(0, cut(2 * ry))));
}

void ChartSurface::draw_text(NxColor *colour, const char *text, double x, double y, int placement, int width,
                             int height) {
  if (!text || !colour || !draw_) return;
  if (width < 0) width = 0;
  const int d = cut(-y), ix = cut(x);
  // Width and height are the size of the text as given by the caller. The default centres it on
  // the point; the cases move one axis only, to leave a gap of 2 on the right, left, top or
  // bottom. At x 100 with width 40, the left edge is 80 centred, 102 for placement 0 and 58 for
  // placement 1.
  int left = ix - width / 2, top = d - height / 2;
  switch (placement) {
    case 0: left = ix + 2; break;
    case 1: left = ix - width - 2; break;
    case 3: top = d - height - 2; break;
    case 4: top = d + 2; break;
    default: break;
  }
  gc_->SetForeground(colour);
  draw_->DrawTextA(left, top, text);
}

void wedge_path(ChartSurface &s, double cx, double cy, double rx, double ry, double start, double end) {
  s.clear_points();
  // A full circle starts on the rim at the top. Any other range starts in the centre, so closing
  // the path adds the two straight sides of a pie slice.
  if (end - start == 360) s.move_to(cx, cy + ry);
  else s.move_to(cx, cy);
  // Runs one step past the end and limits the angle, so the last point lies exactly on it: 0 to 12
  // gives 0, 5, 10 and 12. A full ring asks for 76 points, including the start and the closing
  // one.
  for (double a = start; a <= end + 5; a += 5) {
    const double m = radians(std::min(a, end));
    s.line_to(cx + rx * std::cos(m), cy + ry * std::sin(m));
  }
  s.close_path();
}

namespace {
// Takes x and y in turn and needs at least one pair. The path it leaves in the surface is the
// closed polygon.
void polygon(ChartSurface &s, std::initializer_list<double> xy, NxColor *colour) {
  s.clear_points();
  const double *p = xy.begin();
  s.move_to(p[0], p[1]);
  for (std::size_t i = 2; i + 1 < xy.size(); i += 2) s.line_to(p[i], p[i + 1]);
  s.close_path();
  s.fill_path(colour);
}
}  // namespace

void bar(ChartSurface &s, double x1, double y1, double x2, double y2, int style, const ShadeRamp &ramp,
         bool horizontal) {
  // From here on x1, y1 is the upper left corner and x2, y2 the lower right one, whichever way the
  // caller gave them.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 < y2) std::swap(y1, y2);
  const double w = x2 - x1, h = y1 - y2;
  switch (style) {
    case 1: {
      // Bars under 3 units in either direction get no bevel. The four sides then collapse and the
      // face covers the whole bar.
      const double o = (w < 3 || h < 3) ? 0 : 3;
      polygon(s, {x1, y1, x2, y1, x2 - o, y1 - o, x1 + o, y1 - o}, ramp[12]);
      polygon(s, {x1, y1, x1, y2, x1 + o, y2 + o, x1 + o, y1 - o}, ramp[12]);
      polygon(s, {x1, y2, x1 + o, y2 + o, x2 - o, y2 + o, x2, y2}, ramp[10]);
      polygon(s, {x2, y2, x2, y1, x2 - o, y1 - o, x2 - o, y2 + o}, ramp[10]);
      s.fill_rect(x1 + o, y1 - o, x2 - o, y2 + o, ramp[11]);
      break;
    }
    case 2:
      // The shadow lies 4 units right and down and is drawn first, so the face covers all but its
      // edge.
      s.fill_rect(x1 + 4, y1 - 4, x2 + 4, y2 - 4, ramp[10]);
      s.fill_rect(x1, y1, x2, y2, ramp[11]);
      break;
    case 3: {
      // The depth is half the bar's thickness, which is its height when it lies on its side. Top
      // and right faces are shifted up and right by that amount.
      const double g = horizontal ? h / 2 : w / 2;
      polygon(s, {x1, y1, x1 + g, y1 + g, x2 + g, y1 + g, x2, y1}, ramp[12]);
      polygon(s, {x2, y1, x2 + g, y1 + g, x2 + g, y2 + g, x2, y2}, ramp[10]);
      s.fill_rect(x1, y1, x2, y2, ramp[11]);
      break;
    }
    case 4: {
      // The shades climb to the lightest at strip 9 and fall again, which makes the bar look
      // round. Each strip ends where the next begins, both from the same formula, so rounding
      // doesn't add up. With a width of 32, strip 9 covers 18 to 20.
      static constexpr int kStrip[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3};
      s.fill_rect(x1, y1, x2, y2, ramp[10]);
      for (int t = 0; t < 16; ++t) {
        if (horizontal) s.fill_rect(x1, y1 - h * t / 16, x2, y1 - h * (t + 1) / 16, ramp[kStrip[t]]);
        else s.fill_rect(x1 + w * t / 16, y1, x1 + w * (t + 1) / 16, y2, ramp[kStrip[t]]);
      }
      break;
    }
    case 5:
      if (!horizontal) {
        // On screen fill_rect covers one pixel more than w, and the added half unit lets the
        // ellipses match the body.
        const double e = s.printing() ? w / 2 : (w + 1) / 2;
        s.fill_ellipse(x1 + e, y2, e, w / 4, ramp[11]);
        s.fill_rect(x1, y1, x2, y2, ramp[11]);
        // Drawn last, so the light cap lies over the upper edge of the body.
        s.fill_ellipse(x1 + e, y1, e, w / 4, ramp[12]);
      } else {
        const double middle = (y1 + y2) / 2;
        s.fill_ellipse(x1, middle, h / 4, h / 2, ramp[11]);
        s.fill_rect(x1, y1, x2, y2, ramp[11]);
        s.fill_ellipse(x2, middle, h / 4, h / 2, ramp[12]);
      }
      break;
    default: s.fill_rect(x1, y1, x2, y2, ramp[11]); break;
  }
}

void glyph(ChartSurface &s, double x, double y, int size, int type, const ShadeRamp &ramp) {
  if (size == 0) size = 1;
  // Whole-number division: size 7 gives 3 and 1, and size 1 gives 0 for both.
  const double half = size / 2, quarter = size / 4;
  NxColor black(0, 0, 0);
  Brush outline(0, 1);
  NxColor *fill = ramp[10];
  auto diamond = [&] {
    // The diamond reaches further from the centre than the circle or square: 6 units instead of 4
    // for size 8.
    const double r = half + quarter;
    s.clear_points();
    s.move_to(x, y + r);
    s.line_to(x - r, y);
    s.line_to(x, y - r);
    s.line_to(x + r, y);
    s.close_path();
  };
  // Types 1 to 3 are a circle, square and diamond with a black outline, and 4 to 6 the same shapes
  // without one. Type 7 is a cross, and other values draw nothing.
  switch (type) {
    case 1:
    case 4:
      s.fill_ellipse(x, y, half, half, fill);
      if (type == 1) s.draw_ellipse(x, y, half, half, 0, 360, &black, &outline);
      break;
    case 2:
    case 5:
      // The far corner is reckoned from the near one by size, so an odd size isn't lost to the
      // halving: size 7 spans x - 3 to x + 4.
      s.fill_rect(x - half, y + half, x - half + size, y + half - size, fill);
      if (type == 2) s.draw_rect(x - half, y + half, x - half + size, y + half - size, &black, &outline);
      break;
    case 3:
    case 6:
      diamond();
      s.fill_path(fill);
      if (type == 3) s.stroke_path(&black, &outline);
      break;
    case 7: {
      // Small sizes have a quarter of 0, so the value is raised to 1.
      Brush cross(0, std::max(1, static_cast<int>(quarter)));
      s.draw_line(x - half, y + half, x + half, y - half, fill, &cross);
      s.draw_line(x - half, y - half, x + half, y + half, fill, &cross);
      break;
    }
    default: break;
  }
}
