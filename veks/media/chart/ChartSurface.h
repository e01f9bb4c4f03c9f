#pragma once
// The chart's own small drawing engine: a surface that collects paths in
// y-up doubles, clips and clamps them and draws through the wrapper's drawing
// object (an off-screen canvas on the screen, the print view while printing);
// brushes, shade ramps and the shapes of bars, markers, rings and wedges.
#include "wrapper/NxObject.h"

#include <memory>

class NxCanvas;
class NxColor;
class NxDraw;
class NxFont;
class NxGraphicContext;
class NxView;

// Line style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none;
// others solid) and width. Wider than 1 always draws solid.
class Brush {
 public:
  Brush(int style, int width) : style(style), width(width) {}
  virtual ~Brush() = default;
  int style;
  int width;
};

// Thirteen shades of one colour: 0..7 at 30 % .. 100 %, 8 and 9 lighter,
// 10 the dark side (as 5), 11 the face (the colour itself), 12 the light side
// (as 9).
class ShadeRamp {
 public:
  static constexpr int kSize = 13;
  ShadeRamp() = default;
  ~ShadeRamp();
  ShadeRamp(const ShadeRamp &) = delete;
  ShadeRamp &operator=(const ShadeRamp &) = delete;
  NxColor *operator[](int i) const { return colour[i]; }
  NxColor *colour[kSize] = {};
};

// Null when a colour cannot be made.
std::unique_ptr<ShadeRamp> make_shade_ramp(NxColor *base);
std::unique_ptr<ShadeRamp> make_shade_ramp(unsigned short r, unsigned short g, unsigned short b);

class ChartSurface {
 public:
  static constexpr int kPoints = 1000;
  ChartSurface();
  ~ChartSurface();
  ChartSurface(const ChartSurface &) = delete;
  ChartSurface &operator=(const ChartSurface &) = delete;

  bool prepare(double width, double height, bool printing, NxView *view, NxFont *font);
  void present(bool printing);

  void clear_points() { count_ = 0; }
  void move_to(double x, double y) { add(x, y); }
  void line_to(double x, double y) { add(x, y); }
  void close_path();
  int path_length() const { return count_; }
  double path_x(int i) const { return dx_[i]; }
  double path_y(int i) const { return dy_[i]; }

  void fill_path(NxColor *colour);
  void stroke_path(NxColor *colour, Brush *brush);
  void draw_line(double x1, double y1, double x2, double y2, NxColor *colour, Brush *brush);
  void draw_rect(double x1, double y1, double x2, double y2, NxColor *colour, Brush *brush);
  void fill_rect(double x1, double y1, double x2, double y2, NxColor *colour);
  void invert_rect(double x1, double y1, double x2, double y2, NxColor *colour, Brush *brush);
  void draw_ellipse(double cx, double cy, double rx, double ry, double start, double end, NxColor *colour,
                    Brush *brush);
  void fill_ellipse(double cx, double cy, double rx, double ry, NxColor *colour);
  void draw_text(NxColor *colour, const char *text, double x, double y, int placement, int width, int height);

  bool printing() const { return printing_; }
  double width() const { return width_; }
  double height() const { return height_; }
  NxFont *font() const { return font_; }
  NxDraw *draw() const { return draw_; }

 private:
  void add(double x, double y);
  bool set_line(Brush *brush, bool split = false);
  void segment(double x1, double y1, double x2, double y2);
  void device_line(int x1, int y1, int x2, int y2);
  int clamp_x(double x) const;
  int clamp_y(double y) const;

  NxView *view_ = nullptr;
  NxDraw *draw_ = nullptr;
  NxGraphicContext *gc_ = nullptr;
  NxCanvas *canvas_ = nullptr;
  // The size of the canvas the last screen preparation made (0 for the first one).
  unsigned canvasWidth_ = 0, canvasHeight_ = 0;
  NxPoint points_[kPoints];
  NxPoint *pointers_[kPoints];
  double dx_[kPoints];
  double dy_[kPoints];
  int count_ = 0;
  // On the screen a wide line is drawn as that many one-pixel lines side by
  // side: the same pixels, without stroking a wide pen for every segment.
  int strands_ = 1;
  bool printing_ = false;
  NxFont *font_ = nullptr;
  double width_ = 100, height_ = 100;
};

// Pie wedges and rings: angles in degrees clockwise from twelve o'clock.
void wedge_path(ChartSurface &s, double cx, double cy, double rx, double ry, double start, double end);
void bar(ChartSurface &s, double x1, double y1, double x2, double y2, int style, const ShadeRamp &ramp,
         bool horizontal);
void glyph(ChartSurface &s, double x, double y, int size, int type, const ShadeRamp &ramp);
