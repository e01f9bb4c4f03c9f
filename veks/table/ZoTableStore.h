#pragma once
// What the table knows about its cells beside their values: per-area cell
// attributes with their format lists, the sixteen named colours, merged
// blocks, the record of how each user dictionary slot was made, and the
// sheet of row heights, column widths and boundary lines. Lookups of one
// cell go through an index by (row, column), so their cost does not grow
// with the table.
#include "veks/table/ZoTableFormat.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class NxColor;
class ZoDictionary;
class ZoTableModel;

namespace zotable {
inline std::uint64_t cellKey(std::int32_t row, std::int32_t col) {
  return (std::uint64_t(std::uint32_t(row)) << 32) | std::uint32_t(col);
}
}  // namespace zotable

struct ZoTableCellAttr {
  std::int32_t row = 0, col = 0;
  std::uint8_t color = 0;  // palette index 1..16, 0 none
  std::int32_t form = 0;   // 1-based format index, 0 the default
  std::uint8_t ver = 0;    // 1 vertical text
  std::uint8_t pos = 3;    // 0 left, 1 right, 2 centre, 3 not set
  bool empty() const { return color == 0 && form == 0 && ver == 0 && pos == 3; }
};

struct ZoTableFormatEntry {
  std::string text;
  ZoTableFormat format;
};

class ZoTableFormatList {
 public:
  ZoTableFormatList();
  // 0 for null, the index of an equal string, -1 when it does not parse,
  // else the index of the new entry.
  int find_or_add_format(const char *text);
  ZoTableFormat format_at(int index) const;
  const ZoTableFormat &format_ref(int index) const;
  int format_with(char *text, int index, double value) const;
  char set_default(const char *text);
  const char *default_text() const { return default_text_.c_str(); }
  void copy_formats(const ZoTableFormatList &source);
  unsigned size() const { return unsigned(entries_.size()); }
  const ZoTableFormatEntry &at(unsigned i) const { return entries_[i]; }

 private:
  std::vector<ZoTableFormatEntry> entries_;
  std::unordered_map<std::string, int> byText_;
  std::string default_text_;
  ZoTableFormat default_;
};

class ZoTableAttrList {
 public:
  explicit ZoTableAttrList(std::uint8_t defaultPos);
  ZoTableCellAttr *find_attr(std::int32_t row, std::int32_t col);
  void get_attr(std::int32_t row, std::int32_t col, int *color, int *ver, int *pos);
  // The value formatted with the cell's format; text holds kTableFormatText bytes.
  void format_value(std::int32_t row, std::int32_t col, int *color, int *ver, char *text, double value);
  char set_color(std::int32_t row, std::int32_t col, int color);
  char set_format(std::int32_t row, std::int32_t col, const char *format);
  char set_vertical(std::int32_t row, std::int32_t col, int flag);
  char set_position(std::int32_t row, std::int32_t col, int pos);
  char set_default_format(const char *format) { return formats_->set_default(format); }
  void reset_default_format() { formats_->set_default(kTableDefaultFormat); }
  void add_attr(std::int32_t row, std::int32_t col, int color, int form, int ver, int pos);
  void clear_colors();
  void clear_formats();
  void clear_positions();
  void copy_attrs(const ZoTableAttrList &source);
  ZoTableFormat get_cell_format(std::int32_t row, std::int32_t col);
  std::uint8_t default_pos() const { return defaultPos_; }
  ZoTableFormatList &formats() { return *formats_; }
  const std::list<ZoTableCellAttr> &entries() const { return entries_; }

 private:
  template <class Change> char change(std::int32_t row, std::int32_t col, Change apply);
  void drop_empty();

  std::list<ZoTableCellAttr> entries_;  // front = newest
  std::unordered_map<std::uint64_t, std::list<ZoTableCellAttr>::iterator> index_;
  std::unique_ptr<ZoTableFormatList> formats_;
  std::uint8_t defaultPos_;
};

struct ZoTableNamedColor {
  const char *name;
  NxColor *color;
};

class ZoTablePalette {
 public:
  ZoTablePalette();
  ~ZoTablePalette();
  ZoTablePalette(const ZoTablePalette &) = delete;
  ZoTablePalette &operator=(const ZoTablePalette &) = delete;
  int palette_index(const char *name) const;
  int color_index(NxColor *color) const;
  int rgb_index(std::uint32_t packed) const;
  NxColor *palette_color(int index) const;
  static constexpr int count = 16;

 private:
  ZoTableNamedColor colors_[count];
};

struct ZoTableMerge {
  std::int32_t row, col, rows, cols;
};

class ZoTableMergeList {
 public:
  const ZoTableMerge *find_merge(std::int32_t row, std::int32_t col) const;
  char set_merge(std::int32_t row, std::int32_t col, std::int32_t rows, std::int32_t cols);
  void add_merge(std::int32_t row, std::int32_t col, std::int32_t rows, std::int32_t cols);
  void copy_merges(const ZoTableMergeList &source);
  void clear_merges();
  const std::list<ZoTableMerge> &blocks() const { return blocks_; }

 private:
  using Block = std::list<ZoTableMerge>::iterator;
  void cover(Block b);
  void uncover(Block b);
  void rebuild();

  std::list<ZoTableMerge> blocks_;  // front = newest
  // The first block in list order covering each covered cell, and the block
  // anchored at each anchor.
  std::unordered_map<std::uint64_t, Block> covering_, anchored_;
  bool overlaps_ = false;  // blocks pushed unchecked may overlap
};

struct ZoTableSelectEntry {
  std::int32_t op_mode = 0;
  std::int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  std::vector<std::uint8_t> flags;
  std::string name;
};

class ZoTableSelectList {
 public:
  explicit ZoTableSelectList(ZoTableModel *owner) : model_(owner) {}
  void add(int op_mode, std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2,
           const char *name);
  void add(int op_mode, const std::uint8_t *flags, std::int32_t size, const char *name);
  void add(int op_mode, const char *name);
  ZoTableSelectEntry *find_select(const char *name);
  void remove_select(const char *name);
  void rebuild_select_slots();
  void copy_selects(const ZoTableSelectList &source);
  const std::vector<std::unique_ptr<ZoTableSelectEntry>> &entries() const { return entries_; }
  // The entry's dictionary computed from the model's table.
  ZoDictionary *build(const ZoTableSelectEntry &entry) const;

 private:
  std::vector<std::unique_ptr<ZoTableSelectEntry>> entries_;
  ZoTableModel *model_;
};

struct ZoTableSizeEntry {
  std::int32_t size, end;
};

struct ZoTableSegment {
  std::int16_t x1, y1, x2, y2;
};

class ZoTableSheet {
 public:
  ZoTableSheet(int cellsize_rows, int index_rows, int title_rows, int data_rows, int cellsize_cols, int index_cols,
               int title_cols, int data_cols);
  void reset_sheet();
  void set_index_rows(int flag);
  void set_index_cols(int flag);
  void set_cellsize_rows(int flag);
  void set_cellsize_cols(int flag);
  char set_title_row_count(int n) { return set_count(title_heights, title_rows, n, 30); }
  char set_title_col_count(int n) { return set_count(title_widths, title_cols, n, 100); }
  char set_data_row_count(int n) { return set_count(data_heights, data_rows, n, 30); }
  char set_data_col_count(int n) { return set_count(data_widths, data_cols, n, 100); }
  int set_title_row_height(int i, int size) { return set_size(title_heights, i, size); }
  int set_title_col_width(int i, int size) { return set_size(title_widths, i, size); }
  int set_data_row_height(int i, int size) { return set_size(data_heights, i, size); }
  int set_data_col_width(int i, int size) { return set_size(data_widths, i, size); }
  int set_data_row_range(int first, int last, int size) { return set_range(data_heights, first, last, size); }
  int set_data_col_range(int first, int last, int size) { return set_range(data_widths, first, last, size); }
  int set_data_rows_flagged(const std::uint8_t *flags, int n, int size) { return set_flagged(data_heights, flags, n, size); }
  int set_data_cols_flagged(const std::uint8_t *flags, int n, int size) { return set_flagged(data_widths, flags, n, size); }
  void set_origin(int x, int y) { origin_x = x, origin_y = y; }
  int row_height_at(int gridRow) const;
  int col_width_at(int gridCol) const;
  int visible_rows(int first, int *limit) const { return visible(false, first, limit, false); }
  int visible_cols(int first, int *limit) const { return visible(true, first, limit, false); }
  int visible_rows_started(int first, int *limit) const { return visible(false, first, limit, true); }
  int visible_cols_started(int first, int *limit) const { return visible(true, first, limit, true); }
  const std::vector<ZoTableSegment> &build_row_lines(int first, int count, int right);
  const std::vector<ZoTableSegment> &build_col_lines(int first, int count, int bottom);
  // (x1, y1, x2, y2) of a block of the area (3 row titles, 4 column titles,
  // 5 data) with the first shown data row and column; clipped raises the top
  // left to the edge of its area.
  void merge_rect(int area, const struct ZoTableMerge &block, int firstRow, int firstCol, int out[4],
                  int clipped[4]) const;
  void copy_sheet(const ZoTableSheet &source);
  int total_width() const;
  int total_height() const;

  std::int32_t index_rows, index_cols, title_rows, title_cols, data_rows, data_cols, cellsize_rows, cellsize_cols;
  std::int32_t index_height = 0, index_width = 0;
  std::vector<ZoTableSizeEntry> title_heights, title_widths, data_heights, data_widths;
  std::int32_t cell_height = 0, cell_width = 0;
  std::vector<ZoTableSegment> col_lines, row_lines;
  std::int32_t origin_x = 0, origin_y = 0;

 private:
  static char set_count(std::vector<ZoTableSizeEntry> &array, std::int32_t &count, int n, int size);
  static int set_size(std::vector<ZoTableSizeEntry> &array, int i, int size);
  static int set_range(std::vector<ZoTableSizeEntry> &array, int first, int last, int size);
  static int set_flagged(std::vector<ZoTableSizeEntry> &array, const std::uint8_t *flags, int n, int size);
  static void run_ends(std::vector<ZoTableSizeEntry> &array, std::size_t from);
  static int endAt(const std::vector<ZoTableSizeEntry> &array, int i) {
    if (i < 0 || array.empty()) return 0;
    return array[std::size_t(i) < array.size() ? std::size_t(i) : array.size() - 1].end;
  }
  int visible(bool cols, int first, int *limit, bool started) const;
  void build_lines(bool cols, int first, int count, int far);
};
