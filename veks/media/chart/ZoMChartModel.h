#pragma once
// The chart vek's model: the data (a dictionary of equal rows of numbers),
// the fifteen settings slots with their limits, the automatic scale and the
// two point tables the drawing writes the screen positions into.
#include "kernel/model/ZoSimpleModel.h"

#include <vector>

class ZoDictionary;

struct ChartPoint {
  double x = 0;
  double y = 0;
};

class ZoMChartModel : public ZoSimpleModel {
 public:
  static constexpr double kValueLimit = 999999999999999.0;
  static constexpr unsigned kMaxCount = 256;

  ZoMChartModel();
  ~ZoMChartModel() override;

  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;
  ZoSimpleModel *copy() override;

  // Which dictionary level is a series: rows, unless the kind or the
  // direction turns it round.
  bool flip() const { return static_cast<int>(ChartType) == 4 ? !DictDirection : DictDirection != 0; }
  unsigned series_count() const { return rows_ == 0 ? 0 : flip() ? rows_ : columns_; }
  unsigned point_count() const { return rows_ == 0 ? 0 : flip() ? columns_ : rows_; }
  double value_at(unsigned series, unsigned point) const {
    const unsigned row = flip() ? series : point, cell = flip() ? point : series;
    return row < rows_ && cell < columns_ ? cells_[std::size_t(row) * columns_ + cell] : 0;
  }
  void set_value_at(unsigned series, unsigned point, double value);
  double series_sum(unsigned series) const;
  double point_sum(unsigned point) const;
  void auto_scale();
  void set_graph_size(double width, double height);
  static double round_scale(double x);

  ZoDictionary *data() const { return data_; }
  ChartPoint **top_points() const { return top_; }
  ChartPoint **base_points() const { return base_; }

  // Settings, in the order the vek file and the slots know them.
  double ChartType = 0;
  double BarWidth = 0.8;
  double BarType = 0;
  double GridType = 2;
  double Grids = 5;
  char AutoScaling = 1;
  double GridMax = 1;
  double GridMin = 0;
  char GuidanceOnOff = 1;
  double GraphWidth = 240;
  double GraphHeight = 240;
  double GraphWidthRate = 1;
  double GraphHeightRate = 1;
  double LineWidth = 3;
  double LineType = 0;
  double GlyphSize = 8;
  double GlyphType = 0;
  char DictDirection = 1;
  char GraphDirection = 1;
  double data_max = 0;
  double data_min = 0;

  void set_Dictionary(void *value);
  void set_ChartType(void *value);
  void set_BarWidth(void *value);
  void set_BarType(void *value);
  void set_LineWidth(void *value);
  void set_LineType(void *value);
  void set_GlyphSize(void *value);
  void set_GlyphType(void *value);
  void set_GridType(void *value);
  void set_Grids(void *value);
  void set_AutoScaling(void *value);
  void set_GridMax(void *value);
  void set_GridMin(void *value);
  void set_GuidanceOnOff(void *value);
  void set_DictDirection(void *value);
  void set_GraphDirection(void *value);

 private:
  void free_tables();
  bool make_tables();
  // The cells as numbers, row by row, kept beside the dictionary since its
  // entries are found by walking a list.
  void rebuild_cells();
  void number_slot(int index, double *field, double value, double low, double high, bool truncate);
  void boolean_slot(int index, char *field, void *value);

  ZoDictionary *data_ = nullptr;
  ChartPoint **top_ = nullptr;
  ChartPoint **base_ = nullptr;
  unsigned tableSeries_ = 0;
  std::vector<double> cells_;
  unsigned rows_ = 0, columns_ = 0;
};
