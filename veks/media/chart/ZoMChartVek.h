#pragma once
// The chart vek: draws its model's data as one of seven kinds of chart with
// axes, grid, scale labels and a legend box, keeps the legend's place in the
// vek file, and lets the user drag data values and move or resize the legend.
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleVek.h"
#include "veks/media/chart/ChartSurface.h"
#include "veks/media/chart/ZoMChartModel.h"

#include <memory>
#include <vector>

class NxColor;
class NxFont;
class ZoMChartVek;

// The legend box: its place as fractions of the view, the box in y-up view
// coordinates, and the box while it is dragged.
class GuidanceBox {
 public:
  GuidanceBox(ZoMChartVek *owner, double x, double y, double w, double h) : X(x), Y(y), W(w), H(h), owner(owner) {}
  void place(double viewWidth, double viewHeight);
  void drag_step(double x, double y, bool resize, double viewWidth, double viewHeight);
  void release(double viewWidth, double viewHeight);

  double X, Y, W, H;
  double left = 0, right = 0, top = 0, bottom = 0;
  double dragLeft = 0, dragRight = 0, dragTop = 0, dragBottom = 0;
  double pressX = 0, pressY = 0;
  int dragState = 0;
  ZoMChartVek *owner;
};

class ZoMChartController : public ZoSimpleController {
 public:
  ~ZoMChartController() override;
  char button_press(NxEvent *e) override;
  char button_motion(NxEvent *e) override;
  char button_release(NxEvent *e) override;
  char dbl_click(NxEvent *e) override;
};

class ZoMChartVek : public ZoSimpleVek {
 public:
  static constexpr int kColours = 6;

  ZoMChartVek();
  ~ZoMChartVek() override;

  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char display() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  ZoSimpleController *default_controller() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char set_Gproperties(NxGraphicContext *gc) override;
  char release() override;
  void update_view(int slot) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;
  const char *get_class_name() override;
  const char *get_vek_name() override;
  char set_foreground(NxColor *color) override;
  char set_font(NxFont *font) override;
  NxFont *get_font() override;
  int get_cursor_type(int x, int y) override;

  // Drawing (y-up view coordinates).
  void layout();
  bool compute_points(int chartType);
  void plot_extent(double *category, double *value) const;
  void to_screen(double *x, double *y) const;
  void from_screen(double *x, double *y) const;
  void swap_axes(double *x, double *y) const;

  // Mouse handling, in y-up coordinates of the inner region.
  void press(double x, double y);
  void drag(double x, double y, bool ctrl);
  void release_at(double x, double y);

  ZoMChartModel *chart() const { return static_cast<ZoMChartModel *>(get_model()); }
  GuidanceBox *guidance() const { return box_.get(); }
  int drag_mode() const { return dragMode_; }
  double view_width() const { return viewWidth_; }
  double view_height() const { return viewHeight_; }

 private:
  bool make_members();
  void free_members();
  bool horizontal() const;
  bool read_view_size();
  void draw_chart(int type, bool printing);
  void draw_grid(int type);
  void draw_caption(double m, int *power);
  void draw_label(double value, int power, double x, double y, int placement);
  void draw_axes();
  void draw_radar_grid();
  void draw_spokes();
  void draw_radar_labels();
  void draw_series(int type);
  void draw_bars(int type);
  void draw_markers();
  void draw_legend(int type);
  void make_series_brush(int series);
  double value_scale() const;

  std::unique_ptr<ChartSurface> surface_;
  int colourCount_ = kColours;
  double viewWidth_ = 0, viewHeight_ = 0;
  double originX_ = 0, originY_ = 0;
  std::unique_ptr<Brush> axisBrush_, gridBrush_, seriesBrush_;
  std::unique_ptr<NxColor> white_, shadow_, axis_;
  std::unique_ptr<ShadeRamp> backgroundRamp_;
  std::unique_ptr<ShadeRamp> seriesRamps_[kColours];
  std::unique_ptr<NxColor> seriesColours_[kColours];
  std::unique_ptr<GuidanceBox> box_;
  std::unique_ptr<NxFont> font_;
  // Running totals of the stacked kinds, one per point, kept between drawings.
  std::vector<double> totals_;
  int dragMode_ = 0;
  int selectedSeries_ = 0;
  int selectedPoint_ = 0;
};
