/*
 * Holds a table's sparse cell data in linked lists, with hash maps leading from a packed (row,
 * column) key to list iterators, and its geometry in arrays of sizes with running ends. New
 * attribute records and merged blocks go to the front of their list, and the maps lead to the
 * newest, so list and map have to change together. Attribute records keep small numbers: a format
 * index resolved by the format list, a colour index resolved by the palette, with 0 for default or
 * none. In the sheet, setters change sizes and then bring the ends up to date, which the totals
 * and merged-block rectangles read.
 */
#include "veks/table/ZoTableStore.h"

#include "wrapper/NxColor.h"

#include <algorithm>
#include <cstring>

using zotable::cellKey;

// Format lists.

ZoTableFormatList::ZoTableFormatList() { set_default(kTableDefaultFormat); }

// Formats are matched by their exact text, so two spellings that parse alike still get separate
// entries. Text that fails to parse leaves the list unchanged.
int ZoTableFormatList::find_or_add_format(const char *text) {
  if (!text) return 0;
  auto found = byText_.find(text);
  if (found != byText_.end()) return found->second;
  ZoTableFormat parsed;
  if (parse_format(text, &parsed)) return -1;
  entries_.push_back({text, parsed});
  // Taken after the push, so the first format gets index 1 and 0 stays free for the default.
  const int index = int(entries_.size());
  byText_.emplace(text, index);
  return index;
}

// Index 0, a negative index and one past the end all yield the default format, so a stale number
// in a cell never reads outside the vector. The reference can dangle once another format is added,
// because the vector may reallocate.
const ZoTableFormat &ZoTableFormatList::format_ref(int index) const {
  if (index <= 0 || unsigned(index) > entries_.size()) return default_;
  return entries_[unsigned(index) - 1].format;
}

ZoTableFormat ZoTableFormatList::format_at(int index) const { return format_ref(index); }

int ZoTableFormatList::format_with(char *text, int index, double value) const {
  return format_number(text, value, format_ref(index));
}

// Parses into a local first, so null or unparsable text returns 0 and leaves the previous default
// in force. Cells with form 0 follow a new default at once, as they hold no copy of it.
char ZoTableFormatList::set_default(const char *text) {
  if (!text) return 0;
  ZoTableFormat parsed;
  if (parse_format(text, &parsed)) return 0;
  default_text_ = text;
  default_ = parsed;
  return 1;
}

// Adds to what is already here. The entries get the source's index numbers when this list starts
// out empty, which matters to copy_attrs because it carries form numbers over unchanged.
void ZoTableFormatList::copy_formats(const ZoTableFormatList &source) {
  set_default(source.default_text());
  for (const ZoTableFormatEntry &e : source.entries_) find_or_add_format(e.text.c_str());
}

// Attribute lists.

ZoTableAttrList::ZoTableAttrList(std::uint8_t defaultPos)
    : formats_(std::make_unique<ZoTableFormatList>()), defaultPos_(defaultPos) {}

// The pointer leads into a list node, so it stays valid while other cells are added or removed,
// until this entry itself is erased.
ZoTableCellAttr *ZoTableAttrList::find_attr(std::int32_t row, std::int32_t col) {
  auto found = index_.find(cellKey(row, col));
  return found == index_.end() ? nullptr : &*found->second;
}

// Each output may be null. A cell without an entry, or with position 3, reports the list's default
// position, so callers do not see 3 unless that is the default itself.
void ZoTableAttrList::get_attr(std::int32_t row, std::int32_t col, int *color, int *ver, int *pos) {
  const ZoTableCellAttr *a = find_attr(row, col);
  if (color) *color = a ? a->color : 0;
  if (ver) *ver = a ? a->ver : 0;
  if (pos) *pos = a && a->pos != 3 ? a->pos : defaultPos_;
}

void ZoTableAttrList::format_value(std::int32_t row, std::int32_t col, int *color, int *ver, char *text,
                                   double value) {
  const ZoTableCellAttr *a = find_attr(row, col);
  if (color) *color = a ? a->color : 0;
  if (ver) *ver = a ? a->ver : 0;
  formats_->format_with(text, a ? a->form : 0, value);
}

template <class Change>
char ZoTableAttrList::change(std::int32_t row, std::int32_t col, Change apply) {
  // All single-cell setters come through here, which keeps blank records out of the list. Setting
  // colour 0 on a cell with no entry stores nothing and returns 0; setting colour 4 and later 0
  // creates an entry and then removes it, provided its other fields are unset.
  auto found = index_.find(cellKey(row, col));
  if (found == index_.end()) {
    ZoTableCellAttr a;
    a.row = row, a.col = col;
    apply(a);
    if (a.empty()) return 0;
    entries_.push_front(a);
    index_.emplace(cellKey(row, col), entries_.begin());
    return 1;
  }
  apply(*found->second);
  if (found->second->empty()) {
    // The list node goes first because its iterator is read from the map entry, which the next
    // line destroys.
    entries_.erase(found->second);
    index_.erase(found);
  }
  return 1;
}

char ZoTableAttrList::set_color(std::int32_t row, std::int32_t col, int color) {
  return change(row, col, [&](ZoTableCellAttr &a) { a.color = std::uint8_t(color); });
}

char ZoTableAttrList::set_format(std::int32_t row, std::int32_t col, const char *format) {
  // The format is registered before the cell is touched: a parse failure returns 0 with the cell
  // as it was, while a null format gives index 0 and puts the cell back on the default.
  const int form = formats_->find_or_add_format(format);
  if (form < 0) return 0;
  return change(row, col, [&](ZoTableCellAttr &a) { a.form = form; });
}

char ZoTableAttrList::set_vertical(std::int32_t row, std::int32_t col, int flag) {
  return change(row, col, [&](ZoTableCellAttr &a) { a.ver = flag ? 1 : 0; });
}

char ZoTableAttrList::set_position(std::int32_t row, std::int32_t col, int pos) {
  // The default position is stored as "not set", so such a cell can become empty and be dropped,
  // and it follows the default if copy_attrs changes that later. With default 1, asking for 1
  // stores 3.
  if (pos == defaultPos_) pos = 3;
  return change(row, col, [&](ZoTableCellAttr &a) { a.pos = std::uint8_t(pos); });
}

// Stores the record without looking for an earlier one of the same cell and without dropping it
// when blank. An older duplicate stays in the list, but lookups no longer reach it.
void ZoTableAttrList::add_attr(std::int32_t row, std::int32_t col, int color, int form, int ver, int pos) {
  ZoTableCellAttr a;
  a.row = row, a.col = col, a.color = std::uint8_t(color), a.form = form, a.ver = std::uint8_t(ver);
  a.pos = std::uint8_t(pos == defaultPos_ ? 3 : pos);
  entries_.push_front(a);
  // The newest entry of a key is the one found, as in list order.
  index_[cellKey(row, col)] = entries_.begin();
}

void ZoTableAttrList::drop_empty() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->empty()) {
      ++it;
      continue;
    }
    auto found = index_.find(cellKey(it->row, it->col));
    // With duplicates in the list, the map may point to a newer entry of the same cell; comparing
    // iterators keeps that one findable when an older blank one goes.
    if (found != index_.end() && found->second == it) index_.erase(found);
    it = entries_.erase(it);
  }
}

// Only the colour is reset; entries that still carry a format, vertical flag or position survive.
void ZoTableAttrList::clear_colors() {
  for (ZoTableCellAttr &a : entries_) a.color = 0;
  drop_empty();
}

void ZoTableAttrList::clear_formats() {
  // Indexes are zeroed before the list is replaced, since they would otherwise select unrelated
  // formats added to the new list. The fresh list also brings the default format back to
  // kTableDefaultFormat, and references taken earlier from formats() end here.
  for (ZoTableCellAttr &a : entries_) a.form = 0;
  formats_ = std::make_unique<ZoTableFormatList>();
  drop_empty();
}

void ZoTableAttrList::clear_positions() {
  for (ZoTableCellAttr &a : entries_) a.pos = 3;
  drop_empty();
}

void ZoTableAttrList::copy_attrs(const ZoTableAttrList &source) {
  // Formats and the default position must be in place before the entries: form numbers refer to
  // the first, and add_attr compares with the second. Position 3 is passed as the default, say 2,
  // and add_attr turns it back into 3. Entries already in this list are kept.
  formats_->copy_formats(*source.formats_);
  defaultPos_ = source.defaultPos_;
  // From the oldest, so that the copy's list has the source's order.
  for (auto it = source.entries_.rbegin(); it != source.entries_.rend(); ++it)
    add_attr(it->row, it->col, it->color, it->form, it->ver, it->pos == 3 ? defaultPos_ : it->pos);
}

// Returns a copy, so the result outlives later changes to the format list.
ZoTableFormat ZoTableAttrList::get_cell_format(std::int32_t row, std::int32_t col) {
  const ZoTableCellAttr *a = find_attr(row, col);
  return formats_->format_at(a ? a->form : 0);
}

// The palette.

namespace {
struct PaletteColour {
  const char *name;
  unsigned short r, g, b;
};
// A colour's index is its place here plus one: Black is 1, Red 13, White 16. Cells store these
// numbers, so reordering the rows would recolour existing cells.
constexpr PaletteColour kPalette[ZoTablePalette::count] = {
    {"Black", 0, 0, 0},         {"DarkBlue", 0, 0, 128},      {"DarkGreen", 0, 128, 0},
    {"DarkCyan", 0, 128, 128},  {"DarkRed", 128, 0, 0},       {"DarkMagenta", 128, 0, 128},
    {"DarkYellow", 128, 128, 0}, {"DarkGray", 128, 128, 128}, {"Gray", 192, 192, 192},
    {"Blue", 0, 0, 255},        {"Green", 0, 255, 0},         {"Cyan", 0, 255, 255},
    {"Red", 255, 0, 0},         {"Magenta", 255, 0, 255},     {"Yellow", 255, 255, 0},
    {"White", 255, 255, 255}};
}  // namespace

ZoTablePalette::ZoTablePalette() {
  // The palette owns these colour objects and the destructor deletes them, which is why copying
  // the class is disabled.
  for (int i = 0; i < count; ++i) colors_[i] = {kPalette[i].name, new NxColor(kPalette[i].r, kPalette[i].g, kPalette[i].b)};
}

ZoTablePalette::~ZoTablePalette() {
  for (ZoTableNamedColor &c : colors_) delete c.color;
}

// The comparison is exact and case-sensitive; null and unknown names give 0, the same number cells
// use for no colour.
int ZoTablePalette::palette_index(const char *name) const {
  if (!name) return 0;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(kPalette[i].name, name) == 0) return i + 1;
  return 0;
}

int ZoTablePalette::color_index(NxColor *color) const {
  unsigned short r = 0, g = 0, b = 0;
  if (!color || !color->GetRGB(&r, &g, &b)) return 0;
  // Red goes in the lowest byte, as rgb_index unpacks it: (255, 0, 0) becomes 0x0000ff and yields
  // 13.
  return rgb_index(std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16);
}

// Only an exact match counts, with no search for the nearest colour. Bits above the low 24 are
// ignored, so 0x808080 gives 8 (DarkGray) whatever the top byte holds.
int ZoTablePalette::rgb_index(std::uint32_t packed) const {
  for (int i = 0; i < count; ++i)
    if (kPalette[i].r == (packed & 0xff) && kPalette[i].g == ((packed >> 8) & 0xff) &&
        kPalette[i].b == ((packed >> 16) & 0xff))
      return i + 1;
  return 0;
}

// The object remains the palette's, so callers must not delete it or keep it beyond the palette's
// life. Indexes outside 1 to 16, including 0 for no colour, give null.
NxColor *ZoTablePalette::palette_color(int index) const {
  return index >= 1 && index <= count ? colors_[index - 1].color : nullptr;
}

// Merged blocks.

const ZoTableMerge *ZoTableMergeList::find_merge(std::int32_t row, std::int32_t col) const {
  // Any covered cell finds its block, not just the anchor in the top left corner.
  auto found = covering_.find(cellKey(row, col));
  return found == covering_.end() ? nullptr : &*found->second;
}

// Enters every cell of the block in the map, so the cost grows with the block's area. Callers must
// cover blocks from older to newer, because the last one wins a shared cell.
void ZoTableMergeList::cover(Block b) {
  for (std::int32_t r = b->row; r < b->row + b->rows; ++r)
    for (std::int32_t c = b->col; c < b->col + b->cols; ++c) {
      auto [at, fresh] = covering_.emplace(cellKey(r, c), b);
      // An older block already covered the cell: the newer one comes first in list order.
      if (!fresh) at->second = b, overlaps_ = true;
    }
}

void ZoTableMergeList::uncover(Block b) {
  for (std::int32_t r = b->row; r < b->row + b->rows; ++r)
    for (std::int32_t c = b->col; c < b->col + b->cols; ++c) {
      auto at = covering_.find(cellKey(r, c));
      // Cells taken over by a newer block are left to it. A cell that an older block also covers
      // ends up with no entry, which set_merge repairs by calling rebuild when overlaps are known.
      if (at != covering_.end() && at->second == b) covering_.erase(at);
    }
}

// Recreates both maps from the list alone.
void ZoTableMergeList::rebuild() {
  covering_.clear();
  anchored_.clear();
  // Reset before the walk so that cover can raise it again if blocks still overlap.
  overlaps_ = false;
  // Goes from the oldest block at the back to the newest at the front, so newer blocks overwrite
  // older ones in both maps.
  for (auto b = blocks_.end(); b != blocks_.begin();) {
    --b;
    cover(b);
    anchored_[cellKey(b->row, b->col)] = b;
  }
}

// A request is refused when it overlaps any other block, also one that holds
// it wholly; the cost is that of the request's own cells.
char ZoTableMergeList::set_merge(std::int32_t row, std::int32_t col, std::int32_t rows, std::int32_t cols) {
  // Sizes below 1 count as 1, and a 1 by 1 request means removing the block anchored at this cell.
  if (rows < 1) rows = 1;
  if (cols < 1) cols = 1;
  auto anchor = anchored_.find(cellKey(row, col));
  // The block already anchored here may be resized, so its own cells do not count as a conflict in
  // the loop below.
  const ZoTableMerge *self = anchor == anchored_.end() ? nullptr : &*anchor->second;
  for (std::int32_t r = row; r < row + rows; ++r)
    for (std::int32_t c = col; c < col + cols; ++c) {
      auto at = covering_.find(cellKey(r, c));
      // The whole request is checked before anything changes, so a refusal leaves the list and the
      // maps untouched.
      if (at != covering_.end() && &*at->second != self) return 0;
    }
  if (!self) {
    // There is no block here to remove, and a single cell is not stored as a merge.
    if (rows == 1 && cols == 1) return 0;
    blocks_.push_front({row, col, rows, cols});
    anchored_[cellKey(row, col)] = blocks_.begin();
    cover(blocks_.begin());
    return 1;
  }
  // The list iterator is copied out because erasing the anchor entry below would take it away.
  Block b = anchor->second;
  // Must run while the block still has its old size. Resizing a 2 by 2 block at (2, 1) to 3 by 1
  // first frees rows 2 to 3 of columns 1 to 2, then covers rows 2 to 4 of column 1.
  uncover(b);
  if (rows == 1 && cols == 1) {
    anchored_.erase(anchor);
    blocks_.erase(b);
  } else {
    b->rows = rows, b->cols = cols;
    cover(b);
  }
  // Freed cells may belong to an older overlapping block as well, and only a full rebuild gives
  // them back to it.
  if (overlaps_) rebuild();
  return 1;
}

// Accepts the block as given, without the size clamping or overlap refusal of set_merge; overlaps
// are recorded in overlaps_ instead.
void ZoTableMergeList::add_merge(std::int32_t row, std::int32_t col, std::int32_t rows, std::int32_t cols) {
  blocks_.push_front({row, col, rows, cols});
  auto [at, fresh] = anchored_.emplace(cellKey(row, col), blocks_.begin());
  if (!fresh) at->second = blocks_.begin(), overlaps_ = true;
  cover(blocks_.begin());
}

// Adds from the oldest, since add_merge pushes to the front, so the copied blocks keep the
// source's order. Blocks already here stay, behind the copied ones.
void ZoTableMergeList::copy_merges(const ZoTableMergeList &source) {
  for (auto it = source.blocks_.rbegin(); it != source.blocks_.rend(); ++it)
    add_merge(it->row, it->col, it->rows, it->cols);
}

void ZoTableMergeList::clear_merges() {
  blocks_.clear();
  covering_.clear();
  anchored_.clear();
  overlaps_ = false;
}

// The select list; its dictionaries are built by the model (ZoTableDictSlots.cpp).

void ZoTableSelectList::add(int op_mode, std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2,
                            const char *name) {
  // Entries are allocated one by one, so a pointer from find_select survives growth of the vector.
  // Names are not checked for duplicates, and a null name is stored as an empty one.
  auto e = std::make_unique<ZoTableSelectEntry>();
  e->op_mode = op_mode, e->row1 = row1, e->col1 = col1, e->row2 = row2, e->col2 = col2;
  e->name = name ? name : "";
  entries_.push_back(std::move(e));
}

void ZoTableSelectList::add(int op_mode, const std::uint8_t *flags, std::int32_t size, const char *name) {
  auto e = std::make_unique<ZoTableSelectEntry>();
  e->op_mode = op_mode;
  // The flags are copied, so the caller's array is not needed afterwards. A null array or a size
  // below 1 leaves them empty.
  if (flags && size > 0) e->flags.assign(flags, flags + size);
  e->name = name ? name : "";
  entries_.push_back(std::move(e));
}

void ZoTableSelectList::add(int op_mode, const char *name) { add(op_mode, 0, 0, 0, 0, name); }

// With equal names the earliest added entry is found.
ZoTableSelectEntry *ZoTableSelectList::find_select(const char *name) {
  if (!name) return nullptr;
  for (auto &e : entries_)
    if (e->name == name) return e.get();
  return nullptr;
}

void ZoTableSelectList::remove_select(const char *name) {
  if (!name) return;
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if ((*it)->name == name) {
      // Erasing invalidates the loop's iterator, so the method returns at once; a later entry of
      // the same name stays.
      entries_.erase(it);
      return;
    }
}

// The sheet.

ZoTableSheet::ZoTableSheet(int cr, int ir, int tr, int dr, int cc, int ic, int tc, int dc)
    : index_rows(ir), index_cols(ic), title_rows(tr), title_cols(tc), data_rows(dr), data_cols(dc),
      cellsize_rows(cr), cellsize_cols(cc) {}

// Gives every row and column its default size while keeping the counts and flags. The constructor
// stores only those numbers, so a new sheet has no sizes until this or the setters run. The origin
// and the built lines are not touched.
void ZoTableSheet::reset_sheet() {
  // Saved first because the counts are zeroed below and then passed back to the setters.
  const int ir = index_rows, ic = index_cols, tr = title_rows, tc = title_cols, dr = data_rows, dc = data_cols,
            cr = cellsize_rows, cc = cellsize_cols;
  // The flag setters fill in a default only where the size is 0, and set_count only for new
  // entries, so old sizes have to go before the setters run.
  index_height = index_width = cell_height = cell_width = 0;
  title_heights.clear(), title_widths.clear(), data_heights.clear(), data_widths.clear();
  title_rows = title_cols = data_rows = data_cols = 0;
  set_index_rows(ir);
  set_index_cols(ic);
  set_title_row_count(tr);
  set_title_col_count(tc);
  set_data_row_count(dr);
  set_data_col_count(dc);
  set_cellsize_rows(cr);
  set_cellsize_cols(cc);
}

namespace {
void setFlag(std::int32_t &flag, std::int32_t &size, int value, int fallback) {
  // Turning a flag on again keeps a size that is already set; turning it off forgets the size, so
  // the next switch on starts from the fallback.
  flag = value ? 1 : 0;
  if (!flag) size = 0;
  else if (size == 0) size = fallback;
}
}  // namespace

// The fallbacks, 30 for heights and 100 for widths, agree with those the header passes to
// set_count.
void ZoTableSheet::set_index_rows(int flag) { setFlag(index_rows, index_height, flag, 30); }
void ZoTableSheet::set_index_cols(int flag) { setFlag(index_cols, index_width, flag, 100); }
void ZoTableSheet::set_cellsize_rows(int flag) { setFlag(cellsize_rows, cell_height, flag, 30); }
void ZoTableSheet::set_cellsize_cols(int flag) { setFlag(cellsize_cols, cell_width, flag, 100); }

// Each end is the sum of the sizes so far: sizes 30, 30, 40 give ends 30, 60, 100. Entries before
// the starting index must already be right, as the sum continues from them.
void ZoTableSheet::run_ends(std::vector<ZoTableSizeEntry> &array, std::size_t from) {
  for (std::size_t k = from; k < array.size(); ++k) array[k].end = (k ? array[k - 1].end : 0) + array[k].size;
}

char ZoTableSheet::set_count(std::vector<ZoTableSizeEntry> &array, std::int32_t &count, int n, int size) {
  if (n <= 0) {
    array.clear();
    array.shrink_to_fit();
    count = 0;
    return 1;
  }
  // Read before the resize to know where new entries begin. Growing from 2 to 4 rows of 30 keeps
  // the ends 30 and 60 and computes 90 and 120; when shrinking, nothing needs recomputing.
  const std::size_t kept = std::min(array.size(), std::size_t(n));
  array.resize(std::size_t(n), ZoTableSizeEntry{size, 0});
  run_ends(array, kept);
  count = n;
  return 1;
}

// Returns the total extent of the array after the change. An index out of range changes nothing
// and still reports the current total.
int ZoTableSheet::set_size(std::vector<ZoTableSizeEntry> &array, int i, int size) {
  if (i < 0 || std::size_t(i) >= array.size()) return array.empty() ? 0 : array.back().end;
  array[std::size_t(i)].size = size;
  run_ends(array, std::size_t(i));
  return array.back().end;
}

int ZoTableSheet::set_range(std::vector<ZoTableSizeEntry> &array, int first, int last, int size) {
  if (array.empty()) return 0;
  // The range is clipped to the array, so a range wholly outside or reversed changes nothing and
  // the total is returned as it stands.
  first = std::max(first, 0);
  last = std::min(last, int(array.size()) - 1);
  for (int k = first; k <= last; ++k) array[std::size_t(k)].size = size;
  if (first <= last) run_ends(array, std::size_t(first));
  return array.back().end;
}

int ZoTableSheet::set_flagged(std::vector<ZoTableSizeEntry> &array, const std::uint8_t *flags, int n, int size) {
  if (array.empty() || !flags) return array.empty() ? 0 : array.back().end;
  // Starts at the array size, so that run_ends has nothing to do when no flag is set.
  std::size_t firstChanged = array.size();
  // Bounded by both the array and the flag count; a negative count is taken as 0.
  for (std::size_t k = 0; k < array.size() && k < std::size_t(std::max(n, 0)); ++k)
    if (flags[k]) {
      array[k].size = size;
      firstChanged = std::min(firstChanged, k);
    }
  run_ends(array, firstChanged);
  return array.back().end;
}

// Grid rows are numbered through the cell-size row, the index row, the titles and then the data,
// each part counted only if present. With an index row and 2 title rows, grid row 3 becomes 2
// after the index and 0 after the titles, the first data row. Rows outside the grid give 0.
int ZoTableSheet::row_height_at(int r) const {
  if (cellsize_rows) {
    if (r == 0) return cell_height;
    --r;
  }
  if (index_rows) {
    if (r == 0) return index_height;
    --r;
  }
  if (r < int(title_heights.size())) return r >= 0 ? title_heights[std::size_t(r)].size : 0;
  r -= int(title_heights.size());
  return r >= 0 && r < int(data_heights.size()) ? data_heights[std::size_t(r)].size : 0;
}

// Uses the same numbering for columns: cell-size column, index column, titles, data.
int ZoTableSheet::col_width_at(int c) const {
  if (cellsize_cols) {
    if (c == 0) return cell_width;
    --c;
  }
  if (index_cols) {
    if (c == 0) return index_width;
    --c;
  }
  if (c < int(title_widths.size())) return c >= 0 ? title_widths[std::size_t(c)].size : 0;
  c -= int(title_widths.size());
  return c >= 0 && c < int(data_widths.size()) ? data_widths[std::size_t(c)].size : 0;
}

int ZoTableSheet::visible(bool cols, int first, int *limit, bool started) const {
  int at = cols ? origin_x : origin_y, count = 0;
  // A null limit means unbounded, so every data entry from the first one on is counted.
  const int lim = limit ? *limit : 0x7fffffff;
  auto add = [&](int size) {
    // Without started, the leading parts count even past the limit, and so does one data entry if
    // there is one. With a limit of 20, an index and a title row of 30 each and some data, the
    // count is 3 without started and 1 with it.
    if (started && at >= lim) return false;
    ++count;
    at += size;
    return true;
  };
  const bool cs = cols ? cellsize_cols : cellsize_rows, ix = cols ? index_cols : index_rows;
  if (cs) add(cols ? cell_width : cell_height);
  if (ix) add(cols ? index_width : index_height);
  for (const ZoTableSizeEntry &e : cols ? title_widths : title_heights) add(e.size);
  const auto &data = cols ? data_widths : data_heights;
  // Data entries before the first shown one are scrolled away and take no space, while the leading
  // parts stay.
  for (std::size_t k = std::size_t(std::max(first, 0)); k < data.size(); ++k) {
    if (!add(data[k].size)) break;
    // The entry that crosses the limit is counted, though only partly shown. Rows of 30 from
    // origin 0 with a limit of 100 reach 120 and give 4; a limit of 60 gives 2.
    if (at >= lim) break;
  }
  // Hands back where the content ends if that comes before the limit: two rows of 30 under a limit
  // of 100 set it to 60.
  if (limit) *limit = std::min(lim, at);
  return count;
}

// The top (left) border, then one line at the end of every shown row
// (column) from the cell-size and index ones on, up to count + 1 lines.
void ZoTableSheet::build_lines(bool cols, int first, int count, int far) {
  std::vector<ZoTableSegment> &lines = cols ? col_lines : row_lines;
  lines.clear();
  lines.reserve(std::size_t(std::max(count, 0) + 1));
  const int along = cols ? origin_y : origin_x;
  int at = cols ? origin_x : origin_y;
  auto line = [&] {
    // Segments store 16-bit coordinates, so positions have to fit that range to be kept exactly.
    const auto a = std::int16_t(at), from = std::int16_t(along), to = std::int16_t(far);
    lines.push_back(cols ? ZoTableSegment{a, from, a, to} : ZoTableSegment{from, a, to, a});
  };
  line();
  auto next = [&](int size) {
    // Once the cap is reached, every later call refuses and the position stays put, so the header
    // calls below can ignore the result. A count of 2 allows 3 lines, the border included.
    if (lines.size() >= std::size_t(std::max(count, 0) + 1)) return false;
    at += size;
    line();
    return true;
  };
  if (cols ? cellsize_cols : cellsize_rows) next(cols ? cell_width : cell_height);
  if (cols ? index_cols : index_rows) next(cols ? index_width : index_height);
  for (const ZoTableSizeEntry &e : cols ? title_widths : title_heights) next(e.size);
  const auto &data = cols ? data_widths : data_heights;
  for (std::size_t k = std::size_t(std::max(first, 0)); k < data.size() && next(data[k].size);) ++k;
}

// The returned vector is the sheet's own and is refilled by the next call, so earlier contents do
// not persist.
const std::vector<ZoTableSegment> &ZoTableSheet::build_row_lines(int first, int count, int right) {
  build_lines(false, first, count, right);
  return row_lines;
}

const std::vector<ZoTableSegment> &ZoTableSheet::build_col_lines(int first, int count, int bottom) {
  build_lines(true, first, count, bottom);
  return col_lines;
}

void ZoTableSheet::merge_rect(int area, const ZoTableMerge &b, int r0, int c0, int out[4], int clipped[4]) const {
  // Absent leading parts add nothing. endAt gives 0 for index -1 and the last end for an index
  // past the array, so empty title arrays and oversized blocks need no special case.
  const int titleLeft = origin_x + (cellsize_cols ? cell_width : 0) + (index_cols ? index_width : 0);
  const int titleTop = origin_y + (cellsize_rows ? cell_height : 0) + (index_rows ? index_height : 0);
  const int dataLeft = titleLeft + endAt(title_widths, int(title_widths.size()) - 1);
  const int dataTop = titleTop + endAt(title_heights, int(title_heights.size()) - 1);
  int x1, x2, y1, y2;
  if (area == 3) {  // row titles: title columns, data rows
    x1 = titleLeft + endAt(title_widths, b.col - 1);
    x2 = titleLeft + endAt(title_widths, b.col + b.cols - 1);
    const int last = std::min(b.row + b.rows - 1, data_rows - 1);
    // Subtracting the end of the row before r0 scrolls the block. With rows of 30, a block at row
    // 1 of 2 rows and r0 = 2, y1 is dataTop + 30 - 60 and y2 is dataTop + 90 - 60, so the block
    // starts 30 above the data area.
    y1 = dataTop + endAt(data_heights, b.row - 1) - endAt(data_heights, r0 - 1);
    y2 = dataTop + endAt(data_heights, last) - endAt(data_heights, r0 - 1);
  } else if (area == 4) {  // column titles: title rows, data columns
    const int last = std::min(b.col + b.cols - 1, data_cols - 1);
    x1 = dataLeft + endAt(data_widths, b.col - 1) - endAt(data_widths, c0 - 1);
    x2 = dataLeft + endAt(data_widths, last) - endAt(data_widths, c0 - 1);
    y1 = titleTop + endAt(title_heights, b.row - 1);
    y2 = titleTop + endAt(title_heights, b.row + b.rows - 1);
  } else {
    x1 = dataLeft + endAt(data_widths, b.col - 1) - endAt(data_widths, c0 - 1);
    x2 = dataLeft + endAt(data_widths, b.col + b.cols - 1) - endAt(data_widths, c0 - 1);
    y1 = dataTop + endAt(data_heights, b.row - 1) - endAt(data_heights, r0 - 1);
    y2 = dataTop + endAt(data_heights, b.row + b.rows - 1) - endAt(data_heights, r0 - 1);
  }
  out[0] = x1, out[1] = y1, out[2] = x2, out[3] = y2;
  // Only scrolled directions are clipped: title columns in area 3 and title rows in area 4 stay in
  // place. The right and bottom edges are passed on unclipped.
  clipped[0] = area == 3 ? x1 : std::max(x1, dataLeft);
  clipped[1] = area == 4 ? y1 : std::max(y1, dataTop);
  clipped[2] = x2, clipped[3] = y2;
}

// Copies sizes and origin but not the counts, flags or built lines, so both sheets should already
// agree on counts and flags; row_height_at, for one, reads the flags together with the sizes.
void ZoTableSheet::copy_sheet(const ZoTableSheet &s) {
  index_height = s.index_height, index_width = s.index_width;
  title_heights = s.title_heights, title_widths = s.title_widths;
  data_heights = s.data_heights, data_widths = s.data_widths;
  origin_x = s.origin_x, origin_y = s.origin_y;
  cell_height = s.cell_height, cell_width = s.cell_width;
}

// The last end of each array is its whole extent, so no summing is needed. The origin is not
// included.
int ZoTableSheet::total_width() const {
  return (cellsize_cols ? cell_width : 0) + (index_cols ? index_width : 0) +
         endAt(title_widths, int(title_widths.size()) - 1) + endAt(data_widths, int(data_widths.size()) - 1);
}

int ZoTableSheet::total_height() const {
  return (cellsize_rows ? cell_height : 0) + (index_rows ? index_height : 0) +
         endAt(title_heights, int(title_heights.size()) - 1) + endAt(data_heights, int(data_heights.size()) - 1);
}
