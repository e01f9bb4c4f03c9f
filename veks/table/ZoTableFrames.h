#pragma once
// Ruled lines of the table: frames are stretches of one grid boundary drawn
// in another colour, width or style than the default thin black line, kept
// one record per run and merged on adding; sub-lines are the digit-place
// lines inside data columns. The widest line of every boundary is kept in
// two small tables so the painter finds a cell's text inset in one lookup.
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class ZoTableModel;

// Line areas of the grid: a row area for a horizontal line's position, a
// column area for its stretch, and the other way round for vertical lines.
enum ZoTableLineArea : int { ZOTL_INDEX = 0, ZOTL_TITLE = 1, ZOTL_DATA = 2, ZOTL_CELLSIZE = 3 };

struct ZoTableFrame {
  std::int32_t kind, div_p, pos, div_se, start, end, color, width, style;
};

struct ZoTableAreaIndex {
  int area, index;
};

class ZoTableFrameList {
 public:
  static constexpr int kBlack = 1;  // the palette index of the default line

  explicit ZoTableFrameList(ZoTableModel *owner) : model_(owner) {}
  int add_frame(int kind, int div_p, int pos, int div_se, int start, int end, int color, int width, int style);
  // Frames on a selection; the side mask holds top, bottom, left and right
  // flags from its lowest byte up. A black one-pixel solid line removes.
  int set_whole(std::uint32_t sides, int color, int width, int style);
  int set_range(int row1, int col1, int row2, int col2, std::uint32_t sides, int color, int width, int style);
  int set_flagged(int mode, int count, const std::uint8_t *flags, std::uint32_t sides, int color, int width,
                  int style);
  // Rows first..last of one row area, columns of one column area.
  void set_rect(int rowArea, int first, int last, int colArea, int firstCol, int lastCol, std::uint32_t sides,
                int color, int width, int style);
  int widest_line(int kind, int gridLine);
  void recompute();
  // The frame of a line drawn over [from, to), null when none.
  const ZoTableFrame *frame_for(int kind, int div_p, int pos, int div_se, int from, int to);
  void copy(const ZoTableFrameList &source);
  void clear();
  const std::list<ZoTableFrame> &frames() const { return frames_; }

  // Grid rows (columns when cols) and lines of the owner's layout as (area, index).
  ZoTableAreaIndex grid_cell(bool cols, int gridIndex) const;
  int line_pairs(bool cols, int gridLine, ZoTableAreaIndex out[3]) const;
  bool area_present(bool cols, int area) const;
  int area_count(bool cols, int area) const;

 private:
  void cut(int kind, int div_p, int pos, int div_se, int a, int b);
  void add_merged(int kind, int div_p, int pos, int div_se, int a, int b, int color, int width, int style);
  static int slot_of(int area, int index);

  std::list<ZoTableFrame> frames_;  // front = newest
  ZoTableModel *model_;
  std::vector<std::uint8_t> widest_rows_, widest_cols_;
  // The frames of each line in list order, so that finding the frame of a
  // stretch does not walk the other lines' frames.
  std::unordered_map<std::uint64_t, std::vector<const ZoTableFrame *>> by_line_;
  bool stale_ = true;
};

struct ZoTableSubLine {
  std::int32_t column, kind, color, width, style;
};

class ZoTableSubLineList {
 public:
  explicit ZoTableSubLineList(ZoTableModel *owner) : model_(owner) {}
  int set_subline(int column, int kind, int color, int width, int style);
  const ZoTableSubLine *find(int column, int kind) const;
  void add(const ZoTableSubLine &line) { lines_.push_front(line); }
  void copy(const ZoTableSubLineList &source);
  void clear() { lines_.clear(); }
  const std::list<ZoTableSubLine> &lines() const { return lines_; }
  ZoTableModel *owner() const { return model_; }

 private:
  std::list<ZoTableSubLine> lines_;  // front = newest
  ZoTableModel *model_;
};
