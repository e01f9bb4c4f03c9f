#include "veks/media/chart/ZoMChartModel.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

const char *const kSlotNames[16] = {"Dictionary", "ChartType", "BarWidth",  "BarType",      "LineWidth",    "LineType",
                                    "GlyphSize",  "GlyphType", "GridType",  "Grids",        "AutoScaling",  "GridMax",
                                    "GridMin",    "GuidanceOnOff", "DictDirection", "GraphDirection"};

ZoDictionary *rowOf(ZoDictionaryValue *entry) {
  if (!entry || entry->get_type() != ZO_DICTIONARY || !entry->get_value()) return nullptr;
  return *static_cast<ZoDictionary **>(entry->get_value());
}

bool numberOf(ZoDictionaryValue *cell, double *out) {
  if (!cell || cell->get_type() != ZO_NUMBER || !cell->get_value()) return false;
  *out = *static_cast<double *>(cell->get_value());
  return true;
}

// The notice a dictionary earns, 0 when it may be stored, -1 when it is
// refused without one.
int check(ZoDictionary *d) {
  const unsigned rows = d->length();
  unsigned first = 0;
  for (unsigned r = 0; r < rows; ++r) {
    ZoDictionary *row = rowOf(d->at(r));
    if (!row || row->length() == 0 || (r > 0 && row->length() != first)) return 1;
    if (r == 0) first = row->length();
    if (rows > ZoMChartModel::kMaxCount || row->length() > ZoMChartModel::kMaxCount) return 4;
    for (unsigned c = 0; c < row->length(); ++c) {
      ZoDictionaryValue *cell = row->at(c);
      if (cell && cell->get_type() == ZO_DICTIONARY) return 1;
      double v = 0;
      if (!numberOf(cell, &v)) return -1;
      // A value that is no number at all is as far out as any.
      if (!(v >= -ZoMChartModel::kValueLimit && v <= ZoMChartModel::kValueLimit)) return 5;
    }
  }
  return 0;
}

}  // namespace

ZoMChartModel::ZoMChartModel() = default;

ZoMChartModel::~ZoMChartModel() {
  free_tables();
  delete data_;
}

void ZoMChartModel::init_slots() {
  if (get_slotsize() > 0) return;
  using A = ZoSlotAction;
  using M = ZoMChartModel;
  const struct {
    int type;
    void *field;
    A setter;
  } slots[16] = {
      {ZO_DICTIONARY, &data_, static_cast<A>(&M::set_Dictionary)},
      {ZO_NUMBER, &ChartType, static_cast<A>(&M::set_ChartType)},
      {ZO_NUMBER, &BarWidth, static_cast<A>(&M::set_BarWidth)},
      {ZO_NUMBER, &BarType, static_cast<A>(&M::set_BarType)},
      {ZO_NUMBER, &LineWidth, static_cast<A>(&M::set_LineWidth)},
      {ZO_NUMBER, &LineType, static_cast<A>(&M::set_LineType)},
      {ZO_NUMBER, &GlyphSize, static_cast<A>(&M::set_GlyphSize)},
      {ZO_NUMBER, &GlyphType, static_cast<A>(&M::set_GlyphType)},
      {ZO_NUMBER, &GridType, static_cast<A>(&M::set_GridType)},
      {ZO_NUMBER, &Grids, static_cast<A>(&M::set_Grids)},
      {ZO_BOOLEAN, &AutoScaling, static_cast<A>(&M::set_AutoScaling)},
      {ZO_NUMBER, &GridMax, static_cast<A>(&M::set_GridMax)},
      {ZO_NUMBER, &GridMin, static_cast<A>(&M::set_GridMin)},
      {ZO_BOOLEAN, &GuidanceOnOff, static_cast<A>(&M::set_GuidanceOnOff)},
      {ZO_BOOLEAN, &DictDirection, static_cast<A>(&M::set_DictDirection)},
      {ZO_BOOLEAN, &GraphDirection, static_cast<A>(&M::set_GraphDirection)},
  };
  for (int i = 0; i < 16; ++i) add_slot(new ZoSlot(N(kSlotNames[i]), slots[i].type, slots[i].field, slots[i].setter));
}

char ZoMChartModel::initialize() {
  if (!ZoSimpleModel::initialize()) return 0;
  auto *d = new (std::nothrow) ZoDictionary;
  if (!d) return 0;
  char key[32];
  for (int r = 0; r < 3; ++r) {
    ZoDictionary row;
    for (int i = 0; i < 4; ++i) {
      std::snprintf(key, sizeof key, "key%d%d", r, i);
      row.atPut(key, static_cast<double>(r * 4 + i + 1));
    }
    std::snprintf(key, sizeof key, "dict%d", r);
    d->atPut(key, &row);
  }
  delete data_;
  data_ = d;
  rebuild_cells();
  auto_scale();
  return make_tables();
}

char ZoMChartModel::release() {
  free_tables();
  delete data_;
  data_ = nullptr;
  rebuild_cells();
  return ZoSimpleModel::release();
}

ZoSimpleModel *ZoMChartModel::copy() {
  auto *m = new (std::nothrow) ZoMChartModel;
  if (!m) return nullptr;
  m->ChartType = ChartType;
  m->BarWidth = BarWidth;
  m->BarType = BarType;
  m->LineWidth = LineWidth;
  m->LineType = LineType;
  m->GlyphSize = GlyphSize;
  m->GlyphType = GlyphType;
  m->GridType = GridType;
  m->Grids = Grids;
  m->AutoScaling = AutoScaling;
  m->GridMax = GridMax;
  m->GridMin = GridMin;
  m->GuidanceOnOff = GuidanceOnOff;
  m->GraphWidthRate = GraphWidthRate;
  m->GraphHeightRate = GraphHeightRate;
  m->DictDirection = DictDirection;
  m->GraphDirection = GraphDirection;
  m->data_ = data_ ? data_->copy() : new (std::nothrow) ZoDictionary;
  if (!m->data_) {
    delete m;
    return nullptr;
  }
  m->rebuild_cells();
  if (!m->make_tables()) {
    delete m;
    return nullptr;
  }
  return m;
}

void ZoMChartModel::rebuild_cells() {
  rows_ = data_ ? data_->length() : 0;
  ZoDictionary *first = rows_ ? rowOf(data_->at(0u)) : nullptr;
  columns_ = first ? first->length() : 0;
  if (columns_ == 0) rows_ = 0;
  cells_.assign(std::size_t(rows_) * columns_, 0.0);
  // Rows are walked once each, cells in order: the lists are read front to back.
  unsigned r = 0;
  for (ZoDictionary *row = first; r < rows_; row = ++r < rows_ ? rowOf(data_->at(r)) : nullptr) {
    if (!row) continue;
    const unsigned n = std::min(row->length(), columns_);
    for (unsigned c = 0; c < n; ++c) {
      double v = 0;
      if (numberOf(row->at(c), &v)) cells_[std::size_t(r) * columns_ + c] = v;
    }
  }
}

void ZoMChartModel::set_value_at(unsigned series, unsigned point, double value) {
  unsigned row = series, cell = point;
  if (!flip()) std::swap(row, cell);
  if (row >= rows_ || cell >= columns_) return;
  ZoDictionary *r = rowOf(data_->at(row));
  if (!r || cell >= r->length()) return;
  double old = 0;
  const double v = numberOf(r->at(cell), &old) && std::isfinite(value) ? std::clamp(value, -kValueLimit, kValueLimit) : 0;
  r->atPut(cell, v);
  cells_[std::size_t(row) * columns_ + cell] = v;
}

double ZoMChartModel::series_sum(unsigned series) const {
  double sum = 0;
  for (unsigned p = 0, n = point_count(); p < n; ++p) sum += value_at(series, p);
  return sum;
}

double ZoMChartModel::point_sum(unsigned point) const {
  double sum = 0;
  for (unsigned s = 0, n = series_count(); s < n; ++s) sum += value_at(s, point);
  return sum;
}

double ZoMChartModel::round_scale(double x) {
  double a = std::fabs(x), r;
  if (a <= 1) r = 1;
  else if (a <= 2) r = 2;
  else if (a <= 5) r = 5;
  else if (a <= 10) r = 10;
  else {
    int e = 0;
    while (a > 10) a *= 0.1, ++e;
    r = std::ceil(a) * std::pow(10.0, e);
  }
  return x < 0 ? -r : r;
}

void ZoMChartModel::auto_scale() {
  const auto limitMax = [](double v) { return std::floor(std::clamp(v, 1.0, kValueLimit)); };
  const auto limitMin = [](double v) { return std::ceil(std::clamp(v, -kValueLimit, 0.0)); };
  if (rows_ == 0) {
    data_max = 1;
    data_min = 0;
    if (AutoScaling) {
      GridMax = 1;
      GridMin = 0;
      update_slot(N("GridMax"));
      update_slot(N("GridMin"));
    }
    return;
  }
  data_max = 0;
  data_min = 0;
  for (double v : cells_) {
    data_max = std::max(data_max, v);
    data_min = std::min(data_min, v);
  }
  if (!AutoScaling) return;
  switch (static_cast<int>(ChartType)) {
    case 2:
    case 3: {
      double largest = 0;
      for (unsigned p = 0, n = point_count(); p < n; ++p) largest = std::max(largest, point_sum(p));
      GridMax = limitMax(round_scale(largest));
      GridMin = 0;
      break;
    }
    case 4:
    case 5:
      GridMax = 100;
      GridMin = 0;
      break;
    default: {
      GridMax = limitMax(round_scale(data_max));
      const double low = round_scale(data_min);
      GridMin = limitMin(low == 1 ? 0 : low);
      break;
    }
  }
  update_slot(N("GridMax"));
  update_slot(N("GridMin"));
}

void ZoMChartModel::set_graph_size(double width, double height) {
  GraphWidth = width;
  GraphHeight = height;
}

void ZoMChartModel::free_tables() {
  for (ChartPoint ***table : {&top_, &base_}) {
    if (!*table) continue;
    for (unsigned i = 0; i < tableSeries_; ++i) delete[] (*table)[i];
    delete[] *table;
    *table = nullptr;
  }
  tableSeries_ = 0;
}

bool ZoMChartModel::make_tables() {
  free_tables();
  const unsigned c = series_count(), n = point_count();
  if (c == 0 || n == 0) return true;
  for (ChartPoint ***table : {&top_, &base_}) {
    *table = new (std::nothrow) ChartPoint *[c]();
    if (!*table) {
      free_tables();
      return false;
    }
  }
  tableSeries_ = c;
  for (unsigned i = 0; i < c; ++i) {
    top_[i] = new (std::nothrow) ChartPoint[n]();
    base_[i] = new (std::nothrow) ChartPoint[n]();
    if (!top_[i] || !base_[i]) {
      free_tables();
      return false;
    }
  }
  return true;
}

void ZoMChartModel::number_slot(int index, double *field, double value, double low, double high, bool truncate) {
  // A value that is no number cannot be put within the limits: it is not taken.
  if (std::isnan(value)) return;
  value = std::clamp(value, low, high);
  *field = truncate ? std::trunc(value) : value;
  changed(index);
  update_slot(static_cast<unsigned>(index));
}

void ZoMChartModel::boolean_slot(int index, char *field, void *value) {
  *field = *static_cast<char *>(value);
  changed(index);
  update_slot(static_cast<unsigned>(index));
}

void ZoMChartModel::set_Dictionary(void *value) {
  if (!value) return;
  ZoDictionary *given = *static_cast<ZoDictionary **>(value);
  if (!given) return;
  const int refusal = check(given);
  if (refusal > 0) ZONotice("ZoMChartModel", refusal);
  if (refusal != 0) return;
  free_tables();
  // The data become a deep copy of the given dictionary; entries of the same
  // shape are rewritten where they are.
  if (data_ && data_ != given) {
    data_->set_dict(given);
  } else if (!data_) {
    data_ = given->copy();
    if (!data_) return;
  }
  rebuild_cells();
  make_tables();
  changed(0);
  update_slot(N("Dictionary"));
}

void ZoMChartModel::set_ChartType(void *value) {
  if (!value || std::isnan(*static_cast<double *>(value))) return;
  free_tables();
  ChartType = std::trunc(std::clamp(*static_cast<double *>(value), 0.0, 6.0));
  make_tables();
  changed(1);
  update_slot(1u);
  auto_scale();
}

void ZoMChartModel::set_BarWidth(void *v) { if (v) number_slot(2, &BarWidth, *static_cast<double *>(v), 0, 1, false); }
void ZoMChartModel::set_BarType(void *v) { if (v) number_slot(3, &BarType, *static_cast<double *>(v), 0, 5, true); }
void ZoMChartModel::set_LineWidth(void *v) { if (v) number_slot(4, &LineWidth, *static_cast<double *>(v), 0, 50, true); }
void ZoMChartModel::set_LineType(void *v) { if (v) number_slot(5, &LineType, *static_cast<double *>(v), 0, 6, true); }
void ZoMChartModel::set_GlyphSize(void *v) { if (v) number_slot(6, &GlyphSize, *static_cast<double *>(v), 0, 50, true); }
void ZoMChartModel::set_GlyphType(void *v) { if (v) number_slot(7, &GlyphType, *static_cast<double *>(v), 0, 8, true); }
void ZoMChartModel::set_GridType(void *v) { if (v) number_slot(8, &GridType, *static_cast<double *>(v), 0, 3, true); }
void ZoMChartModel::set_Grids(void *v) { if (v) number_slot(9, &Grids, *static_cast<double *>(v), 0, 10, true); }

void ZoMChartModel::set_GridMax(void *v) {
  if (!v || std::isnan(*static_cast<double *>(v))) return;
  number_slot(11, &GridMax, std::floor(std::clamp(*static_cast<double *>(v), 1.0, kValueLimit)), 1, kValueLimit, false);
}
void ZoMChartModel::set_GridMin(void *v) {
  if (!v || std::isnan(*static_cast<double *>(v))) return;
  number_slot(12, &GridMin, std::ceil(std::clamp(*static_cast<double *>(v), -kValueLimit, 0.0)), -kValueLimit, 0, false);
}

void ZoMChartModel::set_AutoScaling(void *v) {
  if (!v) return;
  boolean_slot(10, &AutoScaling, v);
  if (AutoScaling) auto_scale();
}
void ZoMChartModel::set_GuidanceOnOff(void *v) { if (v) boolean_slot(13, &GuidanceOnOff, v); }
void ZoMChartModel::set_DictDirection(void *v) {
  if (!v) return;
  free_tables();
  DictDirection = *static_cast<char *>(v);
  make_tables();
  changed(14);
  update_slot(14u);
  auto_scale();
}
void ZoMChartModel::set_GraphDirection(void *v) { if (v) boolean_slot(15, &GraphDirection, v); }

char ZoMChartModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoSimpleModel::local_save(save)) return 0;
  if (!save->SetTagTable(N("ZoMChartVek"))) return 0;
  ZoDictionary empty;
  const char ok = save->VekWrite(data_ ? data_ : &empty, 2001, ZO_DICTIONARY) &&
                  save->VekWrite(&ChartType, 2002, ZO_NUMBER) && save->VekWrite(&BarWidth, 2003, ZO_NUMBER) &&
                  save->VekWrite(&BarType, 2004, ZO_NUMBER) && save->VekWrite(&LineWidth, 2005, ZO_NUMBER) &&
                  save->VekWrite(&LineType, 2006, ZO_NUMBER) && save->VekWrite(&GlyphSize, 2007, ZO_NUMBER) &&
                  save->VekWrite(&GlyphType, 2008, ZO_NUMBER) && save->VekWrite(&GridType, 2009, ZO_NUMBER) &&
                  save->VekWrite(&Grids, 2010, ZO_NUMBER) && save->VekWrite(&AutoScaling, 2011, ZO_BOOLEAN) &&
                  save->VekWrite(&GridMax, 2012, ZO_NUMBER) && save->VekWrite(&GridMin, 2013, ZO_NUMBER) &&
                  save->VekWrite(&GuidanceOnOff, 2014, ZO_BOOLEAN) && save->VekWrite(&GraphWidth, 2015, ZO_NUMBER) &&
                  save->VekWrite(&GraphHeight, 2016, ZO_NUMBER) && save->VekWrite(&DictDirection, 2017, ZO_BOOLEAN) &&
                  save->VekWrite(&GraphDirection, 2018, ZO_BOOLEAN) &&
                  save->VekWrite(&GraphWidthRate, 2019, ZO_NUMBER) &&
                  save->VekWrite(&GraphHeightRate, 2020, ZO_NUMBER) && save->ClassEndWrite(-7) &&
                  save->ClassEndWrite(-4);
  save->ResetTagTable();
  return ok;
}

char ZoMChartModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoSimpleModel::local_load(save)) return 0;
  if (!save->SetTagTable(N("ZoMChartVek"))) return 0;
  double *numbers[21] = {};
  char *booleans[21] = {};
  numbers[2] = &ChartType, numbers[3] = &BarWidth, numbers[4] = &BarType, numbers[5] = &LineWidth;
  numbers[6] = &LineType, numbers[7] = &GlyphSize, numbers[8] = &GlyphType, numbers[9] = &GridType;
  numbers[10] = &Grids, numbers[12] = &GridMax, numbers[13] = &GridMin, numbers[15] = &GraphWidth;
  numbers[16] = &GraphHeight, numbers[19] = &GraphWidthRate, numbers[20] = &GraphHeightRate;
  booleans[11] = &AutoScaling, booleans[14] = &GuidanceOnOff, booleans[17] = &DictDirection;
  booleans[18] = &GraphDirection;
  char ok = 1;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) {
      ok = 0;
      break;
    }
    if (tag == -4) {
      ok = save->ClassEndRead();
      break;
    }
    if (tag == -7) continue;
    if (tag == 2001) {
      ZoDictionary *read = nullptr;
      ok = save->VekRead(&read, ZO_DICTIONARY);
      if (ok) {
        free_tables();
        delete data_;
        data_ = read;
      }
    } else if (tag > 2001 && tag <= 2020 && numbers[tag - 2000]) {
      ok = save->VekRead(numbers[tag - 2000], ZO_NUMBER);
    } else if (tag > 2001 && tag <= 2020 && booleans[tag - 2000]) {
      ok = save->VekRead(booleans[tag - 2000], ZO_BOOLEAN);
    } else {
      ok = save->VekRead(nullptr, 0);
    }
    if (!ok) break;
  }
  save->ResetTagTable();
  if (!data_) data_ = new (std::nothrow) ZoDictionary;
  if (!data_) return 0;
  rebuild_cells();
  if (!make_tables()) return 0;
  return ok;
}
