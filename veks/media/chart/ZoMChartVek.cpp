/*
 * Sets up the chart vek's own objects, stores the legend box, and turns mouse input into edits of
 * that box or of single data values. The controller negates the view's y and hands positions to
 * press, drag and release_at. These share dragMode_: press sets it to 1 for a data value, 2 for
 * the legend or 0 for neither, and the later two act on it, so press has to come first.
 * initialize, local_load and single_copy each go through make_members, which must succeed before
 * the legend or font can be used.
 */
#include "veks/media/chart/ZoMChartVek.h"

#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "script/engine/ZoVekLibrary.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxKeyboard.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystemFont.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Casts away const for calls that take char *; the strings passed are literals, so a callee must
// not write to them.
char *N(const char *s) { return const_cast<char *>(s); }
// make_members reads one row for each index below kColours. If that count grows, rows left out
// here would be zero-filled and come out black.
constexpr unsigned short kSeriesRGB[ZoMChartVek::kColours][3] = {{0, 0, 255},   {255, 255, 0}, {255, 0, 0},
                                                                   {0, 255, 0},   {0, 255, 255}, {255, 0, 255}};
constexpr int kCtrlKey = 273;
constexpr unsigned kShiftModifier = 272;
constexpr unsigned kCtrlModifier = 273;
}  // namespace

// ---- legend box ------------------------------------------------------------

void GuidanceBox::place(double viewWidth, double viewHeight) {
  // y runs upwards with 0 at the view's top edge, so heights inside the view are negative. In a
  // 240 by 240 view, X 0.8, Y 0.2, W 0.1, H 0.2 give left 192, top -48, right 216, bottom -96.
  left = X * viewWidth;
  top = -(Y * viewHeight);
  right = left + W * viewWidth;
  bottom = top - H * viewHeight;
}

void GuidanceBox::drag_step(double x, double y, bool resize, double viewWidth, double viewHeight) {
  // Resizing holds the top left corner and keeps at least 20 across and 30 down. The view limit is
  // applied last and wins: with left at 230 in a view 240 wide, the right edge stops at 240, not
  // 250.
  if (resize) {
    dragLeft = left;
    dragTop = top;
    dragRight = std::min(std::max(x, left + 20), viewWidth);
    dragBottom = std::max(std::min(y, top - 30), -viewHeight);
  } else {
    // Each axis moves by itself, so a box stopped at a side can still slide along it. The press
    // point advances only with an accepted move: with dragRight 216 in a width of 240, dx 30 is
    // refused and pressX stays, and when the pointer comes back to dx 20 the edge goes to 236.
    const double dx = x - pressX, dy = y - pressY;
    if (dragLeft + dx > 0 && dragRight + dx < viewWidth) {
      dragLeft += dx;
      dragRight += dx;
      pressX = x;
    }
    if (dragBottom + dy > -viewHeight && dragTop + dy < 0) {
      dragTop += dy;
      dragBottom += dy;
      pressY = y;
    }
  }
  dragState = 2;
}

void GuidanceBox::release(double viewWidth, double viewHeight) {
  // State 2 means at least one drag step took place; after a plain click the box keeps its place.
  if (dragState == 2) {
    left = dragLeft;
    right = dragRight;
    top = dragTop;
    bottom = dragBottom;
  }
  // The fractions are what gets saved and what place starts from, so they are derived again here.
  // A view without size would mean dividing by zero and leaves them as they were.
  if (viewWidth > 0 && viewHeight > 0) {
    X = left / viewWidth;
    Y = top / -viewHeight;
    W = (right - left) / viewWidth;
    H = (bottom - top) / -viewHeight;
  }
  dragState = 0;
}

// ---- controller ------------------------------------------------------------

ZoMChartController::~ZoMChartController() = default;

namespace {
// The cast is unchecked, so this controller may only be attached to a ZoMChartVek.
ZoMChartVek *chartOf(ZoSimpleController *c) { return static_cast<ZoMChartVek *>(c->get_vek()); }
}  // namespace

char ZoMChartController::button_press(NxEvent *e) {
  if (e->IsModifier(kShiftModifier)) return ZoSimpleController::button_press(e);
  ZoMChartVek *vek = chartOf(this);
  const int x = e->GetX(vek->get_view()), y = e->GetY(vek->get_view());
  // A coordinate of -1 counts as no position and is skipped. The sign of y is turned because press
  // works with y upwards.
  if (x != -1 && y != -1) vek->press(x, -y);
  return 1;
}

char ZoMChartController::button_motion(NxEvent *e) {
  ZoMChartVek *vek = chartOf(this);
  const int x = e->GetX(vek->get_view()), y = e->GetY(vek->get_view());
  if (x != -1 && y != -1) vek->drag(x, -y, e->IsModifier(kCtrlModifier));
  return 1;
}

char ZoMChartController::button_release(NxEvent *e) {
  ZoMChartVek *vek = chartOf(this);
  vek->release_at(e->GetX(vek->get_view()), -e->GetY(vek->get_view()));
  return 1;
}

char ZoMChartController::dbl_click(NxEvent *e) {
  // Only a double click with Ctrl or Shift reaches the base class; a plain one is reported as
  // handled and does nothing.
  if (e->IsModifier(kCtrlModifier) || e->IsModifier(kShiftModifier)) return ZoSimpleController::dbl_click(e);
  return 1;
}

// ---- vek ---------------------------------------------------------------------

ZoMChartVek::ZoMChartVek() = default;
// Defined here because the header only forward declares NxColor and NxFont, and unique_ptr needs
// the complete types to delete them.
ZoMChartVek::~ZoMChartVek() = default;

const char *ZoMChartVek::get_class_name() { return "ZoMChartVek"; }
const char *ZoMChartVek::get_vek_name() {
  const char *name = GetZOMessage("vekname", 54);
  return name ? name : "";
}
ZoSimpleVek *ZoMChartVek::basic_copy() { return new (std::nothrow) ZoMChartVek; }
ZoSimpleModel *ZoMChartVek::default_model() { return new (std::nothrow) ZoMChartModel; }
ZoSimpleController *ZoMChartVek::default_controller() { return new (std::nothrow) ZoMChartController; }
char ZoMChartVek::set_foreground(NxColor *color) { return ZoSimpleVek::set_foreground(color); }
// Refuses any font: the vek keeps the system default that make_members created.
char ZoMChartVek::set_font(NxFont *) { return 0; }
NxFont *ZoMChartVek::get_font() { return font_.get(); }

char ZoMChartVek::set_Gproperties(NxGraphicContext *gc) {
  if (!gc || !font_) return 0;
  return gc->SetFont(font_.get());
}

bool ZoMChartVek::make_members() {
  // Starting from nothing lets this run again on a vek that already has its members, as when
  // loading. Pointers obtained earlier, such as the one from get_font, are dead afterwards. On
  // failure some members may already exist; free_members copes with that.
  free_members();
  font_.reset(new (std::nothrow) NxFont(NxGetDefaultFontName(), NxGetDefaultFontSize(), 0));
  surface_.reset(new (std::nothrow) ChartSurface);
  box_.reset(new (std::nothrow) GuidanceBox(this, 0.8, 0.2, 0.1, 0.2));
  shadow_.reset(new (std::nothrow) NxColor(0, 0, 0));
  white_.reset(new (std::nothrow) NxColor(255, 255, 255));
  axisBrush_.reset(new (std::nothrow) Brush(0, 1));
  gridBrush_.reset(new (std::nothrow) Brush(2, 1));
  seriesBrush_.reset(new (std::nothrow) Brush(0, 4));
  axis_.reset(new (std::nothrow) NxColor(0, 0, 0));
  backgroundRamp_ = make_shade_ramp(white_.get());
  if (!font_ || !surface_ || !box_ || !shadow_ || !white_ || !axisBrush_ || !gridBrush_ || !seriesBrush_ || !axis_ ||
      !backgroundRamp_)
    return false;
  for (int k = 0; k < kColours; ++k) {
    seriesColours_[k].reset(new (std::nothrow) NxColor(kSeriesRGB[k][0], kSeriesRGB[k][1], kSeriesRGB[k][2]));
    if (!seriesColours_[k]) return false;
    seriesRamps_[k] = make_shade_ramp(seriesColours_[k].get());
    if (!seriesRamps_[k]) return false;
  }
  return true;
}

void ZoMChartVek::free_members() {
  surface_.reset();
  box_.reset();
  axisBrush_.reset();
  gridBrush_.reset();
  seriesBrush_.reset();
  white_.reset();
  shadow_.reset();
  axis_.reset();
  font_.reset();
  backgroundRamp_.reset();
  for (int k = 0; k < kColours; ++k) {
    seriesColours_[k].reset();
    seriesRamps_[k].reset();
  }
}

char ZoMChartVek::initialize() {
  if (!ZoSimpleVek::initialize() || !make_members()) return 0;
  // The property dialogs leave the view's transparency alone.
  protect_protection() |= 0x800u;
  return 1;
}

char ZoMChartVek::release() {
  free_members();
  return ZoSimpleVek::release();
}

ZoSimpleVek *ZoMChartVek::single_copy() {
  auto *copy = static_cast<ZoMChartVek *>(ZoSimpleVek::single_copy());
  if (!copy) return nullptr;
  copy->colourCount_ = colourCount_;
  // Gives the copy a full set of its own objects with default values; the colours and the legend
  // box are then replaced by copies of this vek's, so that the two share nothing here.
  bool ok = copy->make_members();
  for (int k = 0; ok && k < kColours; ++k) {
    copy->seriesColours_[k].reset(seriesColours_[k] ? static_cast<NxColor *>(seriesColours_[k]->Copy()) : nullptr);
    ok = copy->seriesColours_[k] != nullptr;
  }
  if (ok && box_) {
    // Built anew rather than assigned, so that the box's owner is the copy. Only the fractions
    // carry over; a drag in progress does not.
    copy->box_.reset(new (std::nothrow) GuidanceBox(copy, box_->X, box_->Y, box_->W, box_->H));
    ok = copy->box_ != nullptr;
  }
  if (!ok) {
    copy->destroy();
    return nullptr;
  }
  return copy;
}

char ZoMChartVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  static const struct {
    int tag;
    const char *name;
  } entries[] = {{2001, "Dictionary"},  {2002, "ChartType"},      {2003, "BarWidth"},       {2004, "BarType"},
                 {2005, "LineWidth"},   {2006, "LineType"},       {2007, "GlyphSize"},      {2008, "GlyphType"},
                 {2009, "GridType"},    {2010, "Grids"},          {2011, "AutoScaling"},    {2012, "GridMax"},
                 {2013, "GridMin"},     {2014, "GuidanceOnOff"},  {2015, "GraphWidth"},     {2016, "GraphHeight"},
                 {2017, "DictDirection"}, {2018, "GraphDirection"}, {2019, "GraphWidthRate"}, {2020, "GraphHeightRate"},
                 {3001, "ForeGround"},  {3002, "GraphPattern"},   {3101, "X"},              {3102, "Y"},
                 {3103, "W"},           {3104, "H"}};
  // Tags 3101 to 3104 must stay consecutive and in the order X, Y, W, H, because saving and
  // loading compute them from an array index.
  for (const auto &e : entries)
    if (!tags->entry(e.tag, N(e.name), N("ZoMChartVek"))) return 0;
  return 1;
}

char ZoMChartVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !box_ || !ZoSimpleVek::local_save(save)) return 0;
  // Writes end mark -6 ahead of the legend's numbers and -2 after them; local_load steps over the
  // first and stops at the second.
  if (!save->SetTagTable(N("ZoMChartVek")) || !save->ClassEndWrite(-6) || !save->ResetTagTable()) return 0;
  double *fields[4] = {&box_->X, &box_->Y, &box_->W, &box_->H};
  for (int i = 0; i < 4; ++i) {
    if (!save->SetTagTable(N("ZoMChartVek"))) return 0;
    const char ok = save->VekWrite(fields[i], 3101 + i, ZO_NUMBER);
    // Reset before the result is tested, so a failed write does not leave this class's tag table
    // set.
    save->ResetTagTable();
    if (!ok) return 0;
  }
  return save->SetTagTable(N("ZoMChartVek")) && save->ClassEndWrite(-2) && save->ResetTagTable();
}

char ZoMChartVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoSimpleVek::local_load(save) || !make_members()) return 0;
  protect_protection() |= 0x800u;
  if (!save->SetTagTable(N("ZoMChartVek"))) return 0;
  // Taken only after make_members, which replaces box_. The new box starts at 0.8, 0.2, 0.1, 0.2,
  // and a fraction absent from the file keeps that default.
  double *fields[4] = {&box_->X, &box_->Y, &box_->W, &box_->H};
  char ok = 1;
  for (;;) {
    int tag = 0;
    if (!(ok = save->ClassTagRead(&tag))) break;
    if (tag == -6) continue;
    if (tag == -2) {
      ok = save->ClassEndRead();
      break;
    }
    // The tag's offset picks the field: 3103 gives index 2, which is W. Other tags are read
    // without a destination so the loop can go on to the next one.
    if (tag >= 3101 && tag <= 3104) ok = save->VekRead(fields[tag - 3101], ZO_NUMBER);
    else ok = save->VekRead(nullptr);
    if (!ok) break;
  }
  save->ResetTagTable();
  return ok;
}

void ZoMChartVek::update_view(int slot) {
  // Changes in these four slots work out the scale again before drawing; the others only redraw.
  if (ZoMChartModel *m = chart(); m && (slot == 0 || slot == 1 || slot == 10 || slot == 14)) m->auto_scale();
  redisplay();
}

char ZoMChartVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  ZoSimpleVek::post_userhooks(code, argument);
  // Operation 8: the view's properties were changed.
  if (code == static_cast<ZOOPERATIONTYPE>(8) && get_view() && get_view()->GetTransparentMode()) {
    ZONotice("ZoMChartModel", 2);
    get_view()->SetTransparentMode(0);
  }
  return 1;
}

int ZoMChartVek::get_cursor_type(int x, int y) {
  NxRectangle *inset = get_view() ? get_view()->GetInsetRegion() : nullptr;
  if (!inset) return 1;
  // Uses press as the hit test, so asking for the cursor also sets dragMode_, the selection and
  // the legend's drag box. With the inset's top at 10, a y of 50 becomes -40.
  press(x - inset->X(), inset->Y() - y);
  switch (dragMode_) {
    case 1: return 8;
    case 2: {
      NxKeyboard keyboard;
      // Ctrl makes drag resize the legend instead of moving it, hence the separate cursor.
      return keyboard.IsKeyPressed(kCtrlKey) ? 10 : 5;
    }
    default: return 1;
  }
}

// ---- mouse -------------------------------------------------------------------

bool ZoMChartVek::read_view_size() {
  NxRectangle *inset = get_view() ? get_view()->GetInsetRegion() : nullptr;
  if (!inset) return false;
  viewWidth_ = inset->Width();
  viewHeight_ = inset->Height();
  return true;
}

void ZoMChartVek::press(double x, double y) {
  dragMode_ = 0;
  ZoMChartModel *m = chart();
  if (!m || !box_ || m->series_count() == 0) return;
  // The legend is tested before the data, so it takes the press where it covers a point.
  if (m->GuidanceOnOff) {
    box_->place(viewWidth_, viewHeight_);
    if (box_->left < x && x < box_->right && box_->bottom < y && y < box_->top) {
      box_->dragLeft = box_->left;
      box_->dragRight = box_->right;
      box_->dragTop = box_->top;
      box_->dragBottom = box_->bottom;
      box_->pressX = x;
      box_->pressY = y;
      box_->dragState = 1;
      dragMode_ = 2;
      return;
    }
  }
  const int type = static_cast<int>(m->ChartType);
  if (type != 0 && type != 1) return;
  if (!read_view_size()) return;
  layout();
  double category = 0, value = 0;
  plot_extent(&category, &value);
  if (value == 0) return;
  double px = x - originX_, py = y - originY_;
  // The mouse and the table's points both go through from_screen, so the comparison below is made
  // in one coordinate system.
  from_screen(&px, &py);
  if (!compute_points(type)) return;
  const unsigned c = m->series_count(), n = m->point_count();
  // With an extent of 200, 4 points, 2 series and BarWidth 0.8, u is 50 and each bar's width b is
  // 20. The reach r is then 10; with 40 points u is 5, and r shrinks to 5 to match the closer
  // spacing.
  const double u = category / n, b = u / c * m->BarWidth;
  const double r = std::trunc(std::min(u, 10.0));
  for (unsigned i = 0; i < c; ++i)
    for (unsigned j = 0; j < n; ++j) {
      double tx = m->top_points()[i][j].x, ty = m->top_points()[i][j].y;
      from_screen(&tx, &ty);
      // Type 0 is caught within r either side of its point, type 1 across the bar's width starting
      // at its point. Both need y within 10 of the value, so pressing further down a bar misses.
      // The lowest series wins where hits overlap.
      const bool hit = type == 0 ? (tx - r < px && px < tx + r + 1 && ty - 10 < py && py < ty + 10)
                                 : (tx <= px && px <= tx + b + 1 && ty - 10 < py && py < ty + 10);
      if (hit) {
        selectedSeries_ = static_cast<int>(i);
        selectedPoint_ = static_cast<int>(j);
        dragMode_ = 1;
        return;
      }
    }
}

void ZoMChartVek::drag(double x, double y, bool ctrl) {
  ZoMChartModel *m = chart();
  if (dragMode_ == 0 || !m || !read_view_size()) return;
  layout();
  if (dragMode_ == 2) {
    box_->drag_step(x, y, ctrl, viewWidth_, viewHeight_);
    m->changed(0);
    return;
  }
  double category = 0, value = 0;
  plot_extent(&category, &value);
  if (value == 0) return;
  double px = x - originX_, py = y - originY_;
  from_screen(&px, &py);
  // Scales the distance from the origin to data units: with limits 0 and 100 over an extent of
  // 200, a py of 50 stores 25. The test for a zero extent above protects this division.
  m->set_value_at(selectedSeries_, selectedPoint_, py * (m->GridMax - m->GridMin) / value);
  m->auto_scale();
  m->changed(0);
}

void ZoMChartVek::release_at(double, double) {
  ZoMChartModel *m = chart();
  if (!m) return;
  if (dragMode_ == 2) {
    box_->release(viewWidth_, viewHeight_);
    m->changed(0);
    dragMode_ = 0;
  } else if (dragMode_ == 1) {
    dragMode_ = 0;
    // The slots are updated once, at the end of the drag, instead of at each motion. The grid
    // limits are included because drag calls auto_scale after every new value.
    m->update_slot(N("Dictionary"));
    m->update_slot(N("GridMax"));
    m->update_slot(N("GridMin"));
  }
}

ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoMChartVek)
