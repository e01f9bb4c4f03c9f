/*
 * Keeps the ruled lines as a list of half-open stretches, newest first, each on one boundary of
 * one pair of row and column areas. The setters reduce a selection to set_rect, which cuts the old
 * stretches out before it adds new ones, and then rebuild the lookup tables with recompute.
 * by_line_ holds pointers into the list, so whatever changes the list must set stale_ or recompute
 * before the next lookup; frame_for and widest_line check that flag. Grid positions are translated
 * through grid_cell and line_pairs, which know the order of the areas and the scroll position.
 */
#include "veks/table/ZoTableFrames.h"

#include "veks/table/ZoTableModel.h"

#include <algorithm>

namespace {
std::uint8_t side(std::uint32_t sides, int k) { return std::uint8_t((sides >> (8 * k)) & 0xff); }
// Position in the upper 32 bits, then kind and the two areas in a byte each, so different lines
// get different keys as long as those three fit a byte.
std::uint64_t lineKey(int kind, int div_p, int pos, int div_se) {
  return (std::uint64_t(std::uint32_t(pos)) << 32) | (std::uint64_t(kind & 0xff) << 16) |
         (std::uint64_t(div_p & 0xff) << 8) | std::uint64_t(div_se & 0xff);
}
}  // namespace

int ZoTableFrameList::add_frame(int kind, int div_p, int pos, int div_se, int start, int end, int color, int width,
                                int style) {
  // Neither cuts nor merges, so stretches added this way may overlap; the tables are rebuilt at
  // the next lookup.
  frames_.push_front({kind, div_p, pos, div_se, start, end, color, width, style});
  stale_ = true;
  return 0;
}

// Layout.

int ZoTableFrameList::area_count(bool cols, int area) const {
  const ZoTableModel &m = *model_;
  switch (area) {
    case ZOTL_CELLSIZE: return cols ? m.cellsize_cols : m.cellsize_rows;
    case ZOTL_INDEX: return cols ? m.index_cols : m.index_rows;
    case ZOTL_TITLE: return int(cols ? m.title_cols : m.title_rows);
    case ZOTL_DATA: return int(cols ? m.data_cols : m.data_rows);
    default: return 0;
  }
}

bool ZoTableFrameList::area_present(bool cols, int area) const { return area_count(cols, area) > 0; }

// Areas follow each other as size, index, title, data. With one size line, one index line and two
// titles, grid row 5 is the second shown data row, base + 1. There is no upper check: a grid index
// past the data gives a data index past its end.
ZoTableAreaIndex ZoTableFrameList::grid_cell(bool cols, int r) const {
  const int c = area_count(cols, ZOTL_CELLSIZE), x = area_count(cols, ZOTL_INDEX), T = area_count(cols, ZOTL_TITLE);
  const int e = c + x;
  if (r < c) return {ZOTL_CELLSIZE, r};
  if (r < e) return {ZOTL_INDEX, r - c};
  if (r < e + T) return {ZOTL_TITLE, r - e};
  const int base = cols ? model_->first_data_col() : model_->first_data_row();
  return {ZOTL_DATA, base + r - e - T};
}

int ZoTableFrameList::line_pairs(bool cols, int l, ZoTableAreaIndex out[3]) const {
  const int c = area_count(cols, ZOTL_CELLSIZE), x = area_count(cols, ZOTL_INDEX), T = area_count(cols, ZOTL_TITLE);
  const int e = c + x;
  int n = 0;
  if (c == 1 && l <= 1) out[n++] = {ZOTL_CELLSIZE, l};
  if (x == 1 && l >= c && l <= c + 1 && n < 3) out[n++] = {ZOTL_INDEX, l - c};
  if (T > 0 && l >= e && l <= e + T && n < 3) out[n++] = {ZOTL_TITLE, l - e};
  if (l >= e + T && n < 3) {
    const int base = cols ? model_->first_data_col() : model_->first_data_row();
    out[n++] = {ZOTL_DATA, base + l - e - T};
  }
  return n;
}

// Setting.

void ZoTableFrameList::cut(int kind, int div_p, int pos, int div_se, int a, int b) {
  for (auto it = frames_.begin(); it != frames_.end();) {
    ZoTableFrame &f = *it;
    // Stretches are half-open, so one that merely touches a or b is left alone.
    if (f.kind != kind || f.div_p != div_p || f.pos != pos || f.div_se != div_se || f.end <= a || f.start >= b) {
      ++it;
      continue;
    }
    if (f.start < a && f.end > b) {
      // The cut falls inside: [0, 10) without [3, 5) leaves [0, 3) and [5, 10). The remainder goes
      // right behind its source to keep its place in the age order, and the extra step passes over
      // it.
      ZoTableFrame rest = f;
      rest.start = b;
      f.end = a;
      frames_.insert(std::next(it), rest);
      ++it;
    } else if (f.start < a) {
      f.end = a;
    } else if (f.end <= b) {
      it = frames_.erase(it);
      continue;
    } else {
      f.start = b;
    }
    ++it;
  }
}

// Expects [a, b) to have been cut free, as set_rect does, so only a touching neighbour of equal
// look needs checking. At most one neighbour grows; with none a new record goes to the front.
void ZoTableFrameList::add_merged(int kind, int div_p, int pos, int div_se, int a, int b, int color, int width,
                                  int style) {
  auto same = [&](const ZoTableFrame &f) {
    return f.kind == kind && f.div_p == div_p && f.pos == pos && f.div_se == div_se && f.color == color &&
           f.width == width && f.style == style;
  };
  for (ZoTableFrame &f : frames_)
    if (same(f) && f.end == a) {
      f.end = b;
      return;
    }
  for (ZoTableFrame &f : frames_)
    if (same(f) && f.start == b) {
      f.start = a;
      return;
    }
  frames_.push_front({kind, div_p, pos, div_se, a, b, color, width, style});
}

void ZoTableFrameList::set_rect(int rowArea, int first, int last, int colArea, int firstCol, int lastCol,
                                std::uint32_t sides, int color, int width, int style) {
  // The default line is represented by having no record, so asking for it only cuts.
  const bool removing = color == kBlack && width == 1 && style == 0;
  const bool top = side(sides, 0), bottom = side(sides, 1), left = side(sides, 2), right = side(sides, 3);
  if (top || bottom)
    for (int l = top ? first : first + 1; l <= (bottom ? last + 1 : last); ++l) {
      cut(0, rowArea, l, colArea, firstCol, lastCol + 1);
      if (!removing) add_merged(0, rowArea, l, colArea, firstCol, lastCol + 1, color, width, style);
    }
  if (left || right)
    for (int l = left ? firstCol : firstCol + 1; l <= (right ? lastCol + 1 : lastCol); ++l) {
      cut(1, colArea, l, rowArea, first, last + 1);
      if (!removing) add_merged(1, colArea, l, rowArea, first, last + 1, color, width, style);
    }
  stale_ = true;
}

namespace {
constexpr int kAreas[4] = {ZOTL_CELLSIZE, ZOTL_INDEX, ZOTL_TITLE, ZOTL_DATA};
}

// A record belongs to one row area and one column area, so the whole table takes one rectangle for
// each pair of areas present.
int ZoTableFrameList::set_whole(std::uint32_t sides, int color, int width, int style) {
  for (int ra : kAreas) {
    if (!area_present(false, ra)) continue;
    for (int ca : kAreas)
      if (area_present(true, ca))
        set_rect(ra, 0, area_count(false, ra) - 1, ca, 0, area_count(true, ca) - 1, sides, color, width, style);
  }
  recompute();
  return 0;
}

// The corners may come in any order. A range that crosses from one area into another is refused
// with -1 before anything changes.
int ZoTableFrameList::set_range(int row1, int col1, int row2, int col2, std::uint32_t sides, int color, int width,
                                int style) {
  ZoTableAreaIndex r1 = grid_cell(false, std::min(row1, row2)), r2 = grid_cell(false, std::max(row1, row2));
  ZoTableAreaIndex c1 = grid_cell(true, std::min(col1, col2)), c2 = grid_cell(true, std::max(col1, col2));
  if (r1.area != r2.area || c1.area != c2.area) return -1;
  set_rect(r1.area, r1.index, r2.index, c1.area, c1.index, c2.index, sides, color, width, style);
  recompute();
  return 0;
}

// Mode 2 reads the flags as data rows, other modes as data columns, with index 0 the first of the
// table and not the first shown. Null flags change no frame.
int ZoTableFrameList::set_flagged(int mode, int count, const std::uint8_t *flags, std::uint32_t sides, int color,
                                  int width, int style) {
  const bool rows = mode == 2;
  count = std::min(count, area_count(!rows, ZOTL_DATA));
  for (int i = 0; flags && i < count;) {
    if (!flags[i]) {
      ++i;
      continue;
    }
    // Neighbouring flags form one rectangle, so outer sides apply to the run: flags 0 1 1 0 1 give
    // 1 to 2 and 4 to 4.
    int j = i;
    while (j + 1 < count && flags[j + 1]) ++j;
    for (int other : kAreas) {
      if (!area_present(rows, other)) continue;
      const int n = area_count(rows, other) - 1;
      if (rows) set_rect(ZOTL_DATA, i, j, other, 0, n, sides, color, width, style);
      else set_rect(other, 0, n, ZOTL_DATA, i, j, sides, color, width, style);
    }
    i = j + 1;
  }
  recompute();
  return 0;
}

// The widest line of each boundary.

int ZoTableFrameList::slot_of(int area, int index) {
  switch (area) {
    case ZOTL_CELLSIZE: return index;
    case ZOTL_INDEX: return index + 2;
    case ZOTL_TITLE: return index + 4;
    case ZOTL_DATA: return index + 15;
    default: return -1;
  }
}

void ZoTableFrameList::recompute() {
  by_line_.clear();
  // Walking the list from the front keeps each line's frames newest first, which frame_for relies
  // on.
  for (const ZoTableFrame &f : frames_) by_line_[lineKey(f.kind, f.div_p, f.pos, f.div_se)].push_back(&f);
  widest_rows_.assign(std::size_t(area_count(false, ZOTL_DATA)) + 16, 0);
  widest_cols_.assign(std::size_t(area_count(true, ZOTL_DATA)) + 16, 0);
  for (const ZoTableFrame &f : frames_) {
    int w = f.width;
    // Style 4 takes more room than its width: 1 counts as 3 and 3 as 7.
    if (f.style == 4) w = w + 2 * (w / 2) + 2;
    w = std::clamp(w, 0, 255);
    std::vector<std::uint8_t> &table = f.kind == 0 ? widest_rows_ : widest_cols_;
    const int slot = slot_of(f.div_p, f.pos);
    // The widest stretch counts for the whole boundary, whichever area it crosses.
    if (slot >= 0 && std::size_t(slot) < table.size()) table[std::size_t(slot)] = std::max<std::uint8_t>(table[std::size_t(slot)], std::uint8_t(w));
  }
  stale_ = false;
}

int ZoTableFrameList::widest_line(int kind, int gridLine) {
  const bool cols = kind == 1;
  // The tables are sized by the data count, so a table that grew or shrank also forces a rebuild.
  if (stale_ || (cols ? widest_cols_ : widest_rows_).size() != std::size_t(area_count(cols, ZOTL_DATA)) + 16)
    recompute();
  const std::vector<std::uint8_t> &table = cols ? widest_cols_ : widest_rows_;
  ZoTableAreaIndex pairs[3];
  const int n = line_pairs(cols, gridLine, pairs);
  // The default line is one wide, so the result is never below 1.
  int w = 1;
  for (int k = 0; k < n; ++k) {
    const int slot = slot_of(pairs[k].area, pairs[k].index);
    if (slot >= 0 && std::size_t(slot) < table.size()) w = std::max<int>(w, table[std::size_t(slot)]);
  }
  return w;
}

// Prefers the newest frame that covers from; otherwise the one starting soonest after it. Asked
// for [0, 10) with [5, 8) and [2, 3) present, it returns [2, 3). The pointer is to the list's own
// record and ends with it.
const ZoTableFrame *ZoTableFrameList::frame_for(int kind, int div_p, int pos, int div_se, int from, int to) {
  if (stale_) recompute();
  auto line = by_line_.find(lineKey(kind, div_p, pos, div_se));
  if (line == by_line_.end()) return nullptr;
  const ZoTableFrame *smallest = nullptr;
  for (const ZoTableFrame *f : line->second) {
    if (f->end <= from || f->start >= to) continue;
    if (f->start <= from) return f;
    if (!smallest || f->start < smallest->start) smallest = f;
  }
  return smallest;
}

void ZoTableFrameList::copy(const ZoTableFrameList &source) {
  // Pushing in reverse keeps the source's order, in front of the frames already here, which stay.
  for (auto it = source.frames_.rbegin(); it != source.frames_.rend(); ++it) frames_.push_front(*it);
  stale_ = true;
}

void ZoTableFrameList::clear() {
  frames_.clear();
  // by_line_ still points at the freed frames; the flag makes frame_for rebuild it before reading.
  stale_ = true;
}

// Sub-lines.

int ZoTableSubLineList::set_subline(int column, int kind, int color, int width, int style) {
  lines_.remove_if([&](const ZoTableSubLine &s) { return s.column == column && s.kind == kind; });
  lines_.push_front({column, kind, color, width, style});
  return 0;
}

// Searches from the front, so where add or copy left several for the same column and kind, the
// newest counts.
const ZoTableSubLine *ZoTableSubLineList::find(int column, int kind) const {
  for (const ZoTableSubLine &s : lines_)
    if (s.column == column && s.kind == kind) return &s;
  return nullptr;
}

void ZoTableSubLineList::copy(const ZoTableSubLineList &source) {
  for (auto it = source.lines_.rbegin(); it != source.lines_.rend(); ++it) lines_.push_front(*it);
}
