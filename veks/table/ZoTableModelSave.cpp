// The table model's record: its settings, the cell values, the titles, the
// selection and the stores (selections made into slots, the sheet, merged
// blocks, attributes with their format lists, ruled lines and sub-lines), in
// the current layout and the older "2.0" one, and the reader of the oldest
// layout. Every count, size and index a file gives is checked before it is
// used; a record that does not fit the table it describes is refused.
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "veks/table/ZoTableModel.h"
#include "wrapper/NxRectangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The same text selects the tag table in local_save and local_load and is the class tag_fields
// registers its names under, so all three have to keep using this one constant.
char *const kTable = const_cast<char *>("ZoTableModel");
// A row or column count can reach 32767, so sizes go out in two arrays: with 32767 rows, tag 6705
// holds the first 32755 heights and 6711 the remaining 12. Reader and writer both split at this
// constant, so changing it alters the stored format.
constexpr int kSplit = 32755;            // sizes per array item of the sheet
constexpr std::uint32_t kMaxEntries = 1u << 21;  // entries of any one store
// Also bounds the index sizes and the sheet origin, which are accepted in either sign before they
// are used.
constexpr int kMaxSize = 32767;          // a row height or column width

// Turns a number from a record into a whole count within lo and hi. The fraction goes first, then
// the clamp: with range 0 to 10, 3.9 gives 3 and 12.7 gives 10. NaN and infinity take the
// fallback, since std::clamp could not bring a NaN into range.
double inRange(double v, double lo, double hi, double fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(std::trunc(v), lo, hi);
}

// The version text has to match one of the three exactly; a null or different version is read as
// the current tagged layout. local_load asks this only outside the common format.
bool isOldLayout(ZoSave *save) {
  const char *v = save->GetVersion().load;
  return v && (!std::strcmp(v, "V00 L10") || !std::strcmp(v, "V00 L20") || !std::strcmp(v, "V00 L20d"));
}

using Ints = std::vector<std::int32_t>;
using Bytes = std::vector<std::uint8_t>;

// The writer of both layouts.
struct Writer {
  ZoSave *s;
  // Set for the older layout; writeAttrs and local_save then leave out the items that layout does
  // not have.
  bool v2;
  bool item(const void *value, int tag, int type) { return s->VekWrite(const_cast<void *>(value), tag, type); }
  bool num(std::int32_t v, int tag) { return item(&v, tag, ZO_INT); }
  bool byte(std::uint8_t v, int tag) { return item(&v, tag, ZO_CHAR); }
  // An empty array writes no item and still counts as success. The separately stored count is what
  // tells the reader that nothing is to come, so each store writes its count before its arrays.
  bool ints(const Ints &v, int tag) {
    return v.empty() || s->VekWrite(const_cast<std::int32_t *>(v.data()), tag, ZO_INT, unsigned(v.size()));
  }
  bool bytes(const Bytes &v, int tag) {
    return v.empty() || s->VekWrite(const_cast<std::uint8_t *>(v.data()), tag, ZO_CHAR, unsigned(v.size()));
  }
  bool strings(const std::vector<const char *> &v, int tag) {
    return v.empty() || s->VekWrite(const_cast<char **>(v.data()), tag, ZO_STRING, unsigned(v.size()));
  }
  // A null value with type 0 opens a sub-record under the tag, and end() closes it with the -5
  // mark that Reader::until_end waits for. Every open needs its end, or the reader would take
  // later items as part of this sub-record.
  bool open(int tag) { return s->VekWrite(nullptr, tag, 0); }
  bool end() { return s->ClassEndWrite(-5); }
};

}  // namespace

// Writing.

namespace {

// Stores the entries column by column: one array of names, one of modes, and so on, all in the
// same entry order. The names array holds pointers into the entries, so the list must not change
// until the write is done.
bool writeSelects(Writer &w, const ZoTableSelectList &list) {
  const auto &entries = list.entries();
  if (!w.open(6200) || !w.num(std::int32_t(entries.size()), 6201)) return false;
  std::vector<const char *> names;
  Ints mode, size, r1, c1, r2, c2;
  for (const auto &e : entries) {
    names.push_back(e->name.c_str());
    mode.push_back(e->op_mode), size.push_back(std::int32_t(e->flags.size()));
    r1.push_back(e->row1), c1.push_back(e->col1), r2.push_back(e->row2), c2.push_back(e->col2);
  }
  if (!w.strings(names, 6202) || !w.ints(mode, 6203) || !w.ints(size, 6204) || !w.ints(r1, 6205) ||
      !w.ints(c1, 6206) || !w.ints(r2, 6207) || !w.ints(c2, 6208))
    return false;
  // Flags differ in length per entry, so each entry has its own tag: entry 0 uses 6210, entry 19
  // uses 6229. Entries of modes 0 and 1 write none. The lengths went out under 6204, which
  // readSelects needs before it can take the flags.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if ((entries[i]->op_mode == 2 || entries[i]->op_mode == 3) && !w.bytes(entries[i]->flags, 6210 + int(i)))
      return false;
  return w.end();
}

// Takes only the sizes; the running ends are left out because apply_record adds them up again. A
// range past the end yields an empty result: for 5 rows, from 32755 gives nothing, and so no
// second array is written.
Ints sizesOf(const std::vector<ZoTableSizeEntry> &v, std::size_t from, std::size_t to) {
  Ints out;
  for (std::size_t i = from; i < std::min(to, v.size()); ++i) out.push_back(v[i].size);
  return out;
}

bool writeSheet(Writer &w, const ZoTableSheet &sh) {
  const std::size_t split = kSplit;
  return w.open(6700) && w.num(sh.index_height, 6701) && w.num(sh.index_width, 6702) &&
         w.ints(sizesOf(sh.title_heights, 0, sh.title_heights.size()), 6703) &&
         w.ints(sizesOf(sh.title_widths, 0, sh.title_widths.size()), 6704) &&
         w.ints(sizesOf(sh.data_heights, 0, split), 6705) && w.ints(sizesOf(sh.data_widths, 0, split), 6706) &&
         w.num(sh.origin_x, 6707) && w.num(sh.origin_y, 6708) && w.num(sh.cell_height, 6709) &&
         w.num(sh.cell_width, 6710) && w.ints(sizesOf(sh.data_heights, split, sh.data_heights.size()), 6711) &&
         w.ints(sizesOf(sh.data_widths, split, sh.data_widths.size()), 6712) && w.end();
}

// Writes one area's blocks under base to base + 5. The base alone tells the areas apart: 6800 row
// titles, 6900 column titles, 7000 data.
bool writeMerges(Writer &w, const ZoTableMergeList &list, int base) {
  Ints row, col, rows, cols;
  for (const ZoTableMerge &b : list.blocks()) row.push_back(b.row), col.push_back(b.col), rows.push_back(b.rows),
      cols.push_back(b.cols);
  return w.open(base) && w.num(std::int32_t(row.size()), base + 1) && w.ints(row, base + 2) && w.ints(col, base + 3) &&
         w.ints(rows, base + 4) && w.ints(cols, base + 5) && w.end();
}

// One opening is followed by two parts, each closed by its own end mark: first the cell
// attributes, then the format texts that the form numbers refer to. readAttrs runs its loop twice
// to match, so neither end call can be dropped.
bool writeAttrs(Writer &w, ZoTableAttrList &list, int base) {
  Ints row, col, form;
  Bytes color, ver, pos;
  for (const ZoTableCellAttr &a : list.entries()) {
    row.push_back(a.row), col.push_back(a.col), form.push_back(a.form);
    color.push_back(a.color), ver.push_back(a.ver), pos.push_back(a.pos);
  }
  if (!w.open(base) || !w.num(std::int32_t(row.size()), base + 1) || !w.ints(row, base + 2) ||
      !w.ints(col, base + 3) || !w.bytes(color, base + 4) || !w.ints(form, base + 5) || !w.bytes(ver, base + 6))
    return false;
  // The older layout carries no positions. apply_record accepts a record without them and gives
  // each such cell the default position of its area.
  if (!w.v2 && (!w.bytes(pos, base + 7) || !w.byte(list.default_pos(), base + 8))) return false;
  if (!w.end()) return false;
  const ZoTableFormatList &formats = list.formats();
  std::vector<const char *> texts;
  for (unsigned i = 0; i < formats.size(); ++i) texts.push_back(formats.at(i).text.c_str());
  if (!w.num(std::int32_t(texts.size()), base + 51) || !w.strings(texts, base + 52)) return false;
  if (!w.v2 && !w.item(formats.default_text(), base + 53, ZO_STRING)) return false;
  return w.end();
}

// The position of a field in v decides its tag, from 7402 for kind to 7410 for style. apply_record
// picks the values out again by the same index, so the order here, its checks and the add_frame
// call have to change together.
bool writeFrames(Writer &w, const ZoTableFrameList &list) {
  Ints f[9];
  for (const ZoTableFrame &x : list.frames()) {
    const std::int32_t v[9] = {x.kind, x.div_p, x.pos, x.div_se, x.start, x.end, x.color, x.width, x.style};
    for (int k = 0; k < 9; ++k) f[k].push_back(v[k]);
  }
  if (!w.open(7400) || !w.num(std::int32_t(f[0].size()), 7401)) return false;
  for (int k = 0; k < 9; ++k)
    if (!w.ints(f[k], 7402 + k)) return false;
  return w.end();
}

// Works as writeFrames does with five fields: column goes to 7502 and style to 7506.
bool writeSubLines(Writer &w, const ZoTableSubLineList &list) {
  Ints f[5];
  for (const ZoTableSubLine &x : list.lines()) {
    const std::int32_t v[5] = {x.column, x.kind, x.color, x.width, x.style};
    for (int k = 0; k < 5; ++k) f[k].push_back(v[k]);
  }
  if (!w.open(7500) || !w.num(std::int32_t(f[0].size()), 7501)) return false;
  for (int k = 0; k < 5; ++k)
    if (!w.ints(f[k], 7502 + k)) return false;
  return w.end();
}

}  // namespace

// Writes the layout items first, then the selection, the rectangles, the title dictionaries and
// the stores, and closes with the -4 mark. It returns 0 at the first item that cannot be written,
// or when there is no storage or no sheet yet.
char ZoTableModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !sheet) return 0;
  // Runs before any item is written, so that what the script's save entry changes in the table is
  // part of the record.
  run_save_entry();
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  Writer w{save, ZoSaveAsVersion2() != 0};
  if (common && !save->SetTagTable(kTable)) return 0;
  char empty[] = "";
  std::int32_t kind = language_kind;
  // Brings the flags to the table's present size before their number is taken into sel[5]. The
  // count under 6106 and the array under 6107 have to agree, since the reader asks for exactly
  // that many bytes.
  resize_selected_ids();
  // Index k is written under tag 6101 + k, and rec.sel uses the same indexes on reading: row
  // before column for each corner, then the mode, then the flag count.
  std::int32_t sel[6] = {select_row1, select_col1, select_row2, select_col2, op_mode,
                         std::int32_t(selected_id.size())};
  struct Item {
    const void *value;
    int tag, type;
    bool inV2;
  };
  // Each row gives the address of the value, except for texts and the dictionary, where the
  // pointer itself is passed. Rows marked false are left out of the older layout, and local_load
  // presets those fields to the values a missing item should leave.
  const Item items[] = {{&TableDesign, 6001, ZO_BOOLEAN, true},  {&TableEdit, 6002, ZO_BOOLEAN, true},
                        {&cellsize_rows, 6003, ZO_BOOLEAN, true}, {&cellsize_cols, 6004, ZO_BOOLEAN, true},
                        {&index_rows, 6005, ZO_BOOLEAN, true},    {&index_cols, 6006, ZO_BOOLEAN, true},
                        {&title_rows, 6007, ZO_NUMBER, true},     {&title_cols, 6008, ZO_NUMBER, true},
                        {&base_row, 6009, ZO_NUMBER, true},       {&base_col, 6010, ZO_NUMBER, true},
                        {&data_rows, 6011, ZO_NUMBER, true},      {&data_cols, 6012, ZO_NUMBER, true},
                        {&title_key_row, 6013, ZO_NUMBER, true},  {&title_key_col, 6014, ZO_NUMBER, true},
                        {program_text ? program_text : empty, 6015, ZO_STRING, true},
                        {program_error ? program_error : empty, 6016, ZO_STRING, true},
                        {dictionary, 6017, ZO_DICTIONARY, true},  {&kind, 6025, ZO_INT, false},
                        {&CursorDown, 6018, ZO_BOOLEAN, true},    {&TableScroll, 6019, ZO_BOOLEAN, false},
                        {&CursorNext, 6020, ZO_BOOLEAN, false},   {&InputString, 6021, ZO_BOOLEAN, false}};
  for (const Item &item : items)
    if ((item.inV2 || !w.v2) && !w.item(item.value, item.tag, item.type)) return 0;
  // Closes the leading group of items with -7. The common format has no such mark, and local_load
  // simply steps over it when it meets one.
  if (!common && !save->ClassEndWrite(-7)) return 0;
  for (int k = 0; k < 6; ++k)
    if (!w.num(sel[k], 6101 + k)) return 0;
  if (!w.bytes(selected_id, 6107)) return 0;
  // Written where the model holds no rectangle, so that the item is present and has a value to
  // write.
  NxRectangle noRect(0, 0, 0, 0);
  if (!w.item(table_rect ? table_rect : &noRect, 6108, ZO_SAVE_RECTANGLE) ||
      !w.item(&resize_called, 6109, ZO_BOOLEAN))
    return 0;
  // The resize rectangle is stored only while resize_called is set. Without the item apply_record
  // keeps the model's present rectangle, or makes an empty one if there is none.
  if (resize_called && !w.item(resize_rect ? resize_rect : &noRect, 6110, ZO_SAVE_RECTANGLE)) return 0;
  if (!w.item(title_row_dict, 6111, ZO_DICTIONARY) || !w.item(title_col_dict, 6112, ZO_DICTIONARY)) return 0;
  // The sheet has to come after the title and data counts written above, because readSheet derives
  // the expected array lengths from them.
  if (!writeSelects(w, *select_list) || !writeSheet(w, *sheet) || !writeMerges(w, *rt_nofix, 6800) ||
      !writeMerges(w, *ct_nofix, 6900) || !writeMerges(w, *da_nofix, 7000) || !writeAttrs(w, *rt_attri, 7100) ||
      !writeAttrs(w, *ct_attri, 7200) || !writeAttrs(w, *da_attri, 7300) || !writeFrames(w, *frame) ||
      !writeSubLines(w, *subline))
    return 0;
  if (!save->ClassEndWrite(-4)) return 0;
  return common ? save->ResetTagTable() : 1;
}

// Reading.

namespace {

// What a record gives before it is checked and put into the model.
struct SelectRead {
  // A count of -1 means no count was read yet: readSelects refuses the arrays while it stands, and
  // apply_record treats it as no entries.
  std::int32_t n = -1;
  std::vector<std::string> names;
  Ints mode, size, r1, c1, r2, c2;
  // Holds kMaxUserSlots empty arrays from the start, so the index taken from tags 6210 to 6229
  // always has a place to go.
  std::vector<Bytes> flags = std::vector<Bytes>(ZoTableModel::kMaxUserSlots);
};
struct SheetRead {
  bool present = false;
  // These values stay when the record lacks the item. The -1 of the two cell sizes is a marker:
  // apply_record then lets the sheet's own setters choose them.
  std::int32_t index_hi = 30, index_wi = 50, ox = 0, oy = 0, cell_hi = -1, cell_wi = -1;
  Ints title_hi, title_wi, data_hi, data_wi, data_hi2, data_wi2;
  bool oldElements = false;  // the oldest layout's sizes come whole
};
struct MergeRead {
  bool present = false;
  std::int32_t n = 0;
  Ints row, col, rows, cols;
};
struct AttrRead {
  bool present = false;
  std::int32_t n = 0, form_no = 0;
  Ints row, col, form;
  Bytes color, ver, pos;
  // Kept as an int so that -1, meaning not stored, differs from each byte value a record can give.
  int def_pos = -1;
  std::vector<std::string> formats;
  std::string default_format;
  bool has_default = false;
};
struct LinesRead {
  bool present = false;
  std::int32_t n = 0;
  // Shared by ruled lines, which fill all nine arrays, and sub-lines, which fill the first five.
  Ints f[9];
};

struct Reader {
  ZoSave *s;
  // Chooses the array form of VekRead: the common format is told the length it must deliver, while
  // the other reports the stored length through a pointer.
  bool common;
  std::uint32_t remaining() { return s->RemainingBytes(); }
  // Accepts a count only if it is not negative, within the store's limit and no larger than the
  // number of bytes left. This keeps a damaged count from asking for a huge allocation later.
  bool count(std::int32_t *n, std::uint32_t limit) {
    return s->VekRead(n, ZO_INT) && *n >= 0 && std::uint32_t(*n) <= limit && std::uint32_t(*n) <= remaining();
  }
  // An array of n values; a stored array of any other length is refused.
  bool ints(Ints *out, std::int32_t n) {
    if (n < 0 || std::uint32_t(n) > remaining()) return false;
    std::int32_t *p = nullptr;
    // Starts at n because the common call does not report a length; the comparison below then
    // holds for it by itself, while the other call overwrites got with the stored length.
    unsigned got = unsigned(n);
    const char ok = common ? s->VekRead(&p, ZO_INT, unsigned(n)) : s->VekRead(&p, ZO_INT, &got);
    if (ok && got == unsigned(n)) out->assign(p, p + got);
    delete[] p;
    return ok && got == unsigned(n);
  }
  bool bytes(Bytes *out, std::int32_t n) {
    if (n < 0 || std::uint32_t(n) > remaining()) return false;
    std::uint8_t *p = nullptr;
    unsigned got = unsigned(n);
    const char ok = common ? s->VekRead(&p, ZO_CHAR, unsigned(n)) : s->VekRead(&p, ZO_CHAR, &got);
    if (ok && got == unsigned(n)) out->assign(p, p + got);
    delete[] p;
    return ok && got == unsigned(n);
  }
  // Like ints, but each string is copied and freed before the array is released, also when the
  // length turns out wrong. Strings are appended to out, so an item that comes twice makes the
  // list longer than its count and apply_record refuses it.
  bool strings(std::vector<std::string> *out, std::int32_t n) {
    if (n < 0 || std::uint32_t(n) > remaining()) return false;
    char **p = nullptr;
    unsigned got = unsigned(n);
    const char ok = common ? s->VekRead(&p, ZO_STRING, unsigned(n)) : s->VekRead(&p, ZO_STRING, &got);
    if (ok && p)
      for (unsigned i = 0; i < got; ++i) {
        out->emplace_back(p[i] ? p[i] : "");
        FreeString(&p[i]);
      }
    delete[] p;
    return ok && got == unsigned(n);
  }
  bool text(std::string *out) {
    char *t = nullptr;
    if (!s->VekRead(&t, ZO_STRING)) return false;
    *out = t ? t : "";
    FreeString(&t);
    return true;
  }
  bool skip() { return s->VekRead(nullptr); }
  bool tag(int *t) { return s->ClassTagRead(t); }
  bool open() { return s->VekRead(nullptr, 0); }
  // The items of one sub-record up to its end mark; field answers 0 to fail,
  // -1 for a tag it does not know.
  template <class F> bool until_end(F &&field) {
    // field's answer steers the loop: positive means the item was consumed, 0 stops with failure,
    // and -1 makes the loop skip the item so that reading continues at the next tag.
    for (;;) {
      int t = 0;
      if (!tag(&t)) return false;
      // Outside the common format the end mark has a closing part of its own that must be consumed
      // as well.
      if (t == -5) return common || s->ClassEndRead();
      const int r = field(t);
      if (r == 0) return false;
      if (r < 0 && !skip()) return false;
    }
  }
};

bool readSelects(Reader &r, SelectRead &out) {
  return r.open() && r.until_end([&](int t) -> int {
    const int k = t - 6200;
    if (k == 1) return r.count(&out.n, ZoTableModel::kMaxUserSlots);
    // Every array needs the count first, so one that comes before 6201 fails the record.
    if (k >= 2 && k <= 8 && out.n < 0) return 0;
    switch (k) {
      case 2: return r.strings(&out.names, out.n);
      case 3: return r.ints(&out.mode, out.n);
      case 4: return r.ints(&out.size, out.n);
      case 5: return r.ints(&out.r1, out.n);
      case 6: return r.ints(&out.c1, out.n);
      case 7: return r.ints(&out.r2, out.n);
      case 8: return r.ints(&out.c2, out.n);
      default: break;
    }
    if (k >= 10 && k < 10 + int(ZoTableModel::kMaxUserSlots)) {
      const int i = k - 10;
      // The flag length comes from the size array, which must already have been read and reach
      // this entry. Lengths over 32767 stop here, and negative ones are refused in bytes().
      if (out.size.size() <= std::size_t(i) || out.size[std::size_t(i)] > ZoTableModel::kMaxCount) return 0;
      return r.bytes(&out.flags[std::size_t(i)], out.size[std::size_t(i)]);
    }
    return -1;
  });
}

// The caller passes the title and data counts already read, because the sheet stores no counts. A
// size array of another length fails the record.
bool readSheet(Reader &r, SheetRead &out, int tr, int tc, int dr, int dc) {
  out.present = true;
  // Mirrors the writer's split: for 32767 the first part is 32755 and the second 12; for 5 they
  // are 5 and 0.
  auto part = [](int n, bool second) { return second ? std::max(0, n - kSplit) : std::min(n, kSplit); };
  return r.open() && r.until_end([&](int t) -> int {
    switch (t - 6700) {
      case 1: return r.s->VekRead(&out.index_hi, ZO_INT);
      case 2: return r.s->VekRead(&out.index_wi, ZO_INT);
      case 3: return r.ints(&out.title_hi, tr);
      case 4: return r.ints(&out.title_wi, tc);
      case 5: return r.ints(&out.data_hi, part(dr, false));
      case 6: return r.ints(&out.data_wi, part(dc, false));
      case 7: return r.s->VekRead(&out.ox, ZO_INT);
      case 8: return r.s->VekRead(&out.oy, ZO_INT);
      case 9: return r.s->VekRead(&out.cell_hi, ZO_INT);
      case 10: return r.s->VekRead(&out.cell_wi, ZO_INT);
      case 11: return r.ints(&out.data_hi2, part(dr, true));
      case 12: return r.ints(&out.data_wi2, part(dc, true));
      default: return -1;
    }
  });
}

// tag 1 above the base gives the count that the four arrays are then read with, so it has to come
// before them.
bool readMerges(Reader &r, MergeRead &out, int base) {
  out.present = true;
  return r.open() && r.until_end([&](int t) -> int {
    switch (t - base) {
      case 1: return r.count(&out.n, kMaxEntries);
      case 2: return r.ints(&out.row, out.n);
      case 3: return r.ints(&out.col, out.n);
      case 4: return r.ints(&out.rows, out.n);
      case 5: return r.ints(&out.cols, out.n);
      default: return -1;
    }
  });
}

// Reads both parts of an attribute store: the first loop ends at the mark after the cells, the
// second at the mark after the formats. A failure in the first part keeps the second from running.
bool readAttrs(Reader &r, AttrRead &out, int base) {
  out.present = true;
  const bool attrs = r.open() && r.until_end([&](int t) -> int {
    switch (t - base) {
      case 1: return r.count(&out.n, kMaxEntries);
      case 2: return r.ints(&out.row, out.n);
      case 3: return r.ints(&out.col, out.n);
      case 4: return r.bytes(&out.color, out.n);
      case 5: return r.ints(&out.form, out.n);
      case 6: return r.bytes(&out.ver, out.n);
      case 7: return r.bytes(&out.pos, out.n);
      case 8: {
        std::uint8_t p = 0;
        if (!r.s->VekRead(&p, ZO_CHAR)) return 0;
        out.def_pos = p;
        return 1;
      }
      default: return -1;
    }
  });
  return attrs && r.until_end([&](int t) -> int {
    switch (t - base) {
      case 51: return r.count(&out.form_no, kMaxEntries);
      case 52: return r.strings(&out.formats, out.form_no);
      case 53: out.has_default = true; return r.text(&out.default_format);
      default: return -1;
    }
  });
}

// Tag base + 2 fills f[0], so 7410 fills f[8]. The fields argument ends the known range at 9 or 5
// arrays; higher tags are skipped.
bool readLines(Reader &r, LinesRead &out, int base, int fields) {
  out.present = true;
  return r.open() && r.until_end([&](int t) -> int {
    const int k = t - base;
    if (k == 1) return r.count(&out.n, kMaxEntries);
    if (k >= 2 && k < 2 + fields) return r.ints(&out.f[k - 2], out.n);
    return -1;
  });
}

// True when all parallel arrays of a store have the length of its count. apply_record needs this
// before it indexes them with one common index.
bool allSized(std::initializer_list<std::size_t> sizes, std::size_t n) {
  for (std::size_t s : sizes)
    if (s != n) return false;
  return true;
}

}  // namespace

// Everything the reading collected, checked against the table it describes
// and put into the model; false when any of it does not fit.
struct ZoTableRecordRead {
  // Stays -1 when the record names no language, which apply_record loads as kind 1.
  std::int32_t kind = -1;
  std::int32_t sel[6] = {0, 0, 0, 0, 1, 0};
  Bytes selected;
  // Owned by this struct until apply_record moves them into the model and sets them to null here;
  // the destructor frees whatever was not taken.
  NxRectangle *table_rect = nullptr, *resize_rect = nullptr;
  SelectRead selects;
  SheetRead sheet;
  MergeRead merges[3];
  AttrRead attrs[3];
  LinesRead frames, sublines;
  bool oldLayout = false;
  ~ZoTableRecordRead() {
    delete table_rect;
    delete resize_rect;
  }
};

namespace {

// Replaces the target only after a successful read that delivered a dictionary. A stored null
// leaves the present one in place, and a dictionary from a failed read is deleted here.
bool readDict(ZoSave *save, ZoDictionary **into) {
  ZoDictionary *d = nullptr;
  if (!save->VekRead(&d, ZO_DICTIONARY)) {
    delete d;
    return false;
  }
  if (d) {
    delete *into;
    *into = d;
  }
  return true;
}

// Unlike readDict this also takes a null result, which apply_record later treats as no rectangle
// given.
bool readRect(ZoSave *save, NxRectangle **into) {
  NxRectangle *r = nullptr;
  if (!save->VekRead(&r, ZO_SAVE_RECTANGLE)) return false;
  delete *into;
  *into = r;
  return true;
}

}  // namespace

// Works on two kinds of input. Plain settings were read straight into the model's fields and are
// brought into range in place; the stores wait in rec, are built as local objects and replace the
// model's stores once their checks have passed. The program is started last, on the complete
// table.
bool ZoTableModel::apply_record(ZoTableRecordRead &rec) {
  // The layout first, within the ranges the setters keep.
  for (char *flag : {&TableDesign, &TableEdit, &cellsize_rows, &cellsize_cols, &index_rows, &index_cols, &CursorDown,
                     &TableScroll, &CursorNext, &InputString, &resize_called})
    *flag = *flag ? 1 : 0;
  // local_load sets both key fields to -1 before reading, so a negative value here means the
  // record had no such item. This has to be settled before the clamps below turn the marker into a
  // normal value.
  const bool keysRead = title_key_row >= 0 && title_key_col >= 0;
  title_rows = inRange(title_rows, 0, kMaxTitles, 1);
  title_cols = inRange(title_cols, 0, kMaxTitles, 1);
  title_key_row = keysRead ? inRange(title_key_row, 0, kMaxTitles, 1) : 1;
  title_key_col = keysRead ? inRange(title_key_col, 0, kMaxTitles, 1) : 1;
  data_rows = inRange(data_rows, 1, kMaxCount, 5);
  data_cols = inRange(data_cols, 1, kMaxCount, 5);
  // Each count may be in range while the product is not: 256 by 256 gives 65536 and passes, 257 by
  // 256 gives 65792 and is refused.
  if (data_rows * data_cols > kMaxDataCells) return false;
  // Needs data_rows and data_cols already clamped, since they are the upper limits: base row 9 in
  // a table of 5 rows becomes 5.
  base_row = inRange(base_row, 1, data_rows, 1);
  base_col = inRange(base_col, 1, data_cols, 1);
  const int TR = int(title_rows), TC = int(title_cols), DR = int(data_rows), DC = int(data_cols);

  stored_language_kind = rec.kind;
  // Only a stored 0 selects BASIC; any other value, and the -1 of a record without the item, gives
  // kind 1 and the name C.
  language_kind = rec.kind == 0 ? 0 : 1;
  SetNewString(&LanguageType, language_kind == 1 ? "C" : "BASIC");
  // A dictionary that does not have the form of a table is emptied instead of failing the load;
  // the code after this relies on that form.
  if (!is_table_dict(dictionary)) dictionary->clear();
  if (!is_table_dict(title_row_dict)) title_row_dict->clear();
  if (!is_table_dict(title_col_dict)) title_col_dict->clear();
  fill_rows(dictionary);
  normalize_keys(dictionary);

  // The sheet: the sizes the file gives, each array as long as its count.
  auto fresh = std::make_unique<ZoTableSheet>(cellsize_rows, index_rows, TR, DR, cellsize_cols, index_cols, TC, DC);
  fresh->reset_sheet();
  if (rec.sheet.present) {
    SheetRead &sh = rec.sheet;
    // Joins the two stored parts again, so the length check in put covers the whole table.
    Ints hi = sh.data_hi, wi = sh.data_wi;
    hi.insert(hi.end(), sh.data_hi2.begin(), sh.data_hi2.end());
    wi.insert(wi.end(), sh.data_wi2.begin(), sh.data_wi2.end());
    // Puts sizes into one axis of the sheet. An empty array keeps the sizes reset_sheet gave; any
    // other must match the axis in length and lie within 0 to kMaxSize.
    auto put = [](std::vector<ZoTableSizeEntry> &into, const Ints &sizes, bool required) {
      if (sizes.empty() && !required) return true;
      if (sizes.size() != into.size()) return false;
      for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < 0 || sizes[i] > kMaxSize) return false;
        into[i].size = sizes[i];
        // The end is the running sum of the sizes: 20, 30 and 25 give ends 20, 50 and 75. A size
        // changed without its end would put all later rows or columns in the wrong place.
        into[i].end = (i ? into[i - 1].end : 0) + sizes[i];
      }
      return true;
    };
    if (!put(fresh->title_heights, sh.title_hi, false) || !put(fresh->title_widths, sh.title_wi, false) ||
        !put(fresh->data_heights, hi, false) || !put(fresh->data_widths, wi, false))
      return false;
    for (std::int32_t v : {sh.index_hi, sh.index_wi, sh.ox, sh.oy})
      if (v < -kMaxSize || v > kMaxSize) return false;
    // The stored index sizes are used only if the table shows that index, and a negative one
    // becomes 0.
    if (index_rows) fresh->index_height = std::max(0, sh.index_hi);
    if (index_cols) fresh->index_width = std::max(0, sh.index_wi);
    fresh->set_origin(sh.ox, sh.oy);
    if (sh.cell_hi < 0 || sh.cell_wi < 0) {
      // Files from before the cell-size sizes: the defaults of the flags.
      fresh->cell_height = fresh->cell_width = 0;
      // The flags are remembered, cleared and set again through the setters, so that these start
      // from a sheet without cell-size rows and columns.
      const int cr = fresh->cellsize_rows, cc = fresh->cellsize_cols;
      fresh->cellsize_rows = fresh->cellsize_cols = 0;
      fresh->set_cellsize_rows(cr);
      fresh->set_cellsize_cols(cc);
    } else {
      if (sh.cell_hi > kMaxSize || sh.cell_wi > kMaxSize) return false;
      fresh->cell_height = sh.cell_hi, fresh->cell_width = sh.cell_wi;
    }
  }

  // Merged blocks of row titles (rows of data, title columns), column titles
  // and data.
  std::unique_ptr<ZoTableMergeList> merges[3];
  // The three areas in the order used throughout the record: row titles, column titles, data. With
  // 2 title rows, 1 title column, 5 data rows and 4 data columns the limits are 5 by 1, 2 by 4 and
  // 5 by 4.
  const int areaRows[3] = {DR, TR, DR}, areaCols[3] = {TC, DC, DC};
  for (int a = 0; a < 3; ++a) {
    merges[a] = std::make_unique<ZoTableMergeList>();
    const MergeRead &m = rec.merges[a];
    if (!allSized({m.row.size(), m.col.size(), m.rows.size(), m.cols.size()}, std::size_t(m.n))) return false;
    // Adds the blocks from the last stored to the first, the reverse of the order writeMerges
    // walked them in. The other stores below do the same.
    for (std::int32_t i = m.n - 1; i >= 0; --i) {
      // Held in 64 bits so that the sums below cannot overflow: row 2147483647 with height 1 gives
      // 2147483648, which is over the limit, where a 32-bit sum would leave its range.
      const std::int64_t r = m.row[std::size_t(i)], c = m.col[std::size_t(i)], h = m.rows[std::size_t(i)],
                         w = m.cols[std::size_t(i)];
      if (r < 0 || c < 0 || h < 1 || w < 1 || r + h > areaRows[a] || c + w > areaCols[a]) return false;
      merges[a]->add_merge(std::int32_t(r), std::int32_t(c), std::int32_t(h), std::int32_t(w));
    }
  }

  // Attributes and their format lists.
  std::unique_ptr<ZoTableAttrList> attrs[3];
  for (int a = 0; a < 3; ++a) {
    AttrRead &at = rec.attrs[a];
    // A stored default position counts if it lies in 0 to 3; otherwise data cells take 0 and both
    // title areas 2.
    const std::uint8_t defaultPos = at.def_pos >= 0 && at.def_pos <= 3 ? std::uint8_t(at.def_pos) : a == 2 ? 0 : 2;
    attrs[a] = std::make_unique<ZoTableAttrList>(defaultPos);
    ZoTableFormatList &formats = attrs[a]->formats();
    // If the stored default format is not accepted, the general default is set in its place and
    // the load goes on.
    if (!formats.set_default(at.has_default ? at.default_format.c_str() : kTableDefaultFormat))
      formats.set_default(kTableDefaultFormat);
    if (at.formats.size() != std::size_t(at.form_no)) return false;
    // The formats have to be in the list before the cells are checked, because a cell's form
    // number is compared with the size of this list.
    for (const std::string &f : at.formats)
      if (f.size() > 1024 || formats.find_or_add_format(f.c_str()) <= 0) return false;
    // False for a record that has cells but no positions, as the older layout writes it; its cells
    // then all take the default position.
    const bool positions = !at.pos.empty() || at.n == 0;
    if (!allSized({at.row.size(), at.col.size(), at.color.size(), at.form.size(), at.ver.size()}, std::size_t(at.n)) ||
        (positions && at.pos.size() != std::size_t(at.n)))
      return false;
    for (std::int32_t i = at.n - 1; i >= 0; --i) {
      const std::size_t k = std::size_t(i);
      const int pos = positions ? at.pos[k] : 3;
      // Rows and columns are held to kMaxCount here, not to the present size of the table. Form 0
      // is allowed, and otherwise the number may go up to the size of the format list.
      if (at.row[k] < 0 || at.col[k] < 0 || at.row[k] >= kMaxCount || at.col[k] >= kMaxCount ||
          at.color[k] > ZoTablePalette::count || at.form[k] < 0 || unsigned(at.form[k]) > formats.size() ||
          at.ver[k] > 1 || pos > 3)
        return false;
      attrs[a]->add_attr(at.row[k], at.col[k], at.color[k], at.form[k], at.ver[k], pos == 3 ? defaultPos : pos);
    }
  }

  // Ruled lines and sub-lines.
  auto fresh_frames = std::make_unique<ZoTableFrameList>(this);
  auto fresh_sublines = std::make_unique<ZoTableSubLineList>(this);
  {
    const LinesRead &f = rec.frames;
    for (int k = 0; k < 9; ++k)
      if (f.f[k].size() != std::size_t(f.n)) return false;
    for (std::int32_t i = f.n - 1; i >= 0; --i) {
      std::int32_t v[9];
      for (int k = 0; k < 9; ++k) v[k] = f.f[k][std::size_t(i)];
      // The indexes follow the order of writeFrames, so v[4] and v[5] are start and end. The end
      // must lie beyond the start: 2 to 3 passes, 2 to 2 fails the record.
      if ((v[0] != 0 && v[0] != 1) || v[1] < 0 || v[1] > 3 || v[3] < 0 || v[3] > 3 || v[2] < 0 ||
          v[2] > kMaxCount + 1 || v[4] < 0 || v[5] <= v[4] || v[5] > kMaxCount + 1 || v[6] < 0 ||
          v[6] > ZoTablePalette::count || v[7] < 0 || v[7] > 255 || v[8] < 0 || v[8] > 4)
        return false;
      fresh_frames->add_frame(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    }
    const LinesRead &s = rec.sublines;
    for (int k = 0; k < 5; ++k)
      if (s.f[k].size() != std::size_t(s.n)) return false;
    for (std::int32_t i = s.n - 1; i >= 0; --i) {
      std::int32_t v[5];
      for (int k = 0; k < 5; ++k) v[k] = s.f[k][std::size_t(i)];
      // The column counts from 1 here, so in a table of 4 columns 1 to 4 pass and 0 is refused.
      if (v[0] < 1 || v[0] > DC || (v[1] != 0 && v[1] != 1) || v[2] < 0 || v[2] > ZoTablePalette::count ||
          v[3] < 0 || v[3] > 5 || v[4] < 0 || v[4] > 4)
        return false;
      fresh_sublines->add({v[0], v[1], v[2], v[3], v[4]});
    }
  }

  // The selections made into slots: names that are new and fit, corners and
  // flags within the table.
  const SelectRead &sr = rec.selects;
  const std::int32_t selCount = std::max(sr.n, 0);
  if (selCount && (!allSized({sr.names.size(), sr.mode.size(), sr.size.size()}, std::size_t(selCount)))) return false;
  for (std::int32_t i = 0; i < selCount; ++i) {
    const std::size_t k = std::size_t(i);
    const std::string &name = sr.names[k];
    if (name.empty() || name.size() >= kMaxSlotName || sr.mode[k] < 0 || sr.mode[k] > 3) return false;
    // Each name becomes a slot further down, so two entries may not share one. With at most 20
    // entries comparing every pair costs little.
    for (std::int32_t j = 0; j < i; ++j)
      if (sr.names[std::size_t(j)] == name) return false;
    if (sr.mode[k] == 1) {
      // Corners are needed only for mode 1. They count data rows and columns from 0, so in a table
      // of 5 rows the last valid row is 4.
      if (!allSized({sr.r1.size(), sr.c1.size(), sr.r2.size(), sr.c2.size()}, std::size_t(selCount))) return false;
      for (std::int32_t v : {sr.r1[k], sr.r2[k]})
        if (v < 0 || v >= DR) return false;
      for (std::int32_t v : {sr.c1[k], sr.c2[k]})
        if (v < 0 || v >= DC) return false;
    }
    if ((sr.mode[k] == 2 || sr.mode[k] == 3) && sr.flags[k].size() != std::size_t(sr.size[k])) return false;
  }

  // All fits: the model takes it.
  sheet = std::move(fresh);
  resize_selected_ids();
  // The flags are taken only if their number fits the table as it now is; otherwise those left by
  // resize_selected_ids stay.
  if (rec.selected.size() == selected_id.size()) selected_id = rec.selected;
  // The selection corners count over the whole grid, with the leading rows and columns included.
  // One index row, one title row and 5 data rows make 7 rows, so a stored row 9 becomes 6.
  const int rows = first_grid_row() + DR, cols = first_grid_col() + DC;
  select_row1 = std::clamp(rec.sel[0], 0, rows - 1), select_col1 = std::clamp(rec.sel[1], 0, cols - 1);
  select_row2 = std::clamp(rec.sel[2], 0, rows - 1), select_col2 = std::clamp(rec.sel[3], 0, cols - 1);
  op_mode = std::clamp(rec.sel[4], 0, 3);
  rt_nofix = std::move(merges[0]), ct_nofix = std::move(merges[1]), da_nofix = std::move(merges[2]);
  rt_attri = std::move(attrs[0]), ct_attri = std::move(attrs[1]), da_attri = std::move(attrs[2]);
  frame = std::move(fresh_frames);
  subline = std::move(fresh_sublines);
  frame->recompute();
  if (rec.table_rect) {
    delete table_rect;
    // The pointer is cleared in rec at once; otherwise its destructor would delete the rectangle
    // the model now owns.
    table_rect = rec.table_rect, rec.table_rect = nullptr;
  }
  if (rec.resize_rect) {
    delete resize_rect;
    resize_rect = rec.resize_rect, rec.resize_rect = nullptr;
  }
  if (!resize_rect) resize_rect = new NxRectangle(0, 0, 0, 0);
  // Pending move and resize requests are not part of the record, so a loaded table starts without
  // them.
  move_requested = resize_requested = 0;
  palette = std::make_unique<ZoTablePalette>();

  select_list = std::make_unique<ZoTableSelectList>(this);
  for (std::int32_t i = 0; i < selCount; ++i) {
    const std::size_t k = std::size_t(i);
    const char *name = sr.names[k].c_str();
    // A name that the model already has as a slot refuses the record, since the new slot would
    // share it.
    if (get_slot(const_cast<char *>(name))) return false;
    if (sr.mode[k] == 1) select_list->add(1, sr.r1[k], sr.c1[k], sr.r2[k], sr.c2[k], name);
    else if (sr.mode[k] == 0) select_list->add(0, name);
    else select_list->add(sr.mode[k], sr.flags[k].data(), sr.size[k], name);
    // build works on the entry just added, so the add above has to come first. The slot's
    // dictionary is not stored in the record but made again here from the table's cells, which by
    // now are in place.
    add_dict_slot(select_list->build(*select_list->entries().back()), name);
  }
  if (!keysRead) {
    // A file from before key titles: with every key filled in, the titles
    // of the first title row and column become the keys of their columns
    // and rows, and the key titles show them.
    for (ZoDictionary *d : {dictionary, title_row_dict, title_col_dict})
      if (d && d->length()) {
        fill_rows(d);
        normalize_keys(d);
      }
    // Gives the text of a string cell, and an empty text for a missing cell, a null string or a
    // value of another type.
    auto textOf = [](ZoDictionaryValue *cell) -> std::string {
      if (!cell || cell->get_type() != ZO_STRING) return {};
      const char *t = *static_cast<char **>(cell->get_value());
      return t ? t : "";
    };
    // Gives the dictionary of row i, or null when the row is missing or is not a dictionary.
    auto rowOf = [](ZoDictionary *d, unsigned i) -> ZoDictionary * {
      ZoDictionaryValue *row = d && i < d->length() ? d->at(i) : nullptr;
      return row && row->get_type() == ZO_DICTIONARY ? *static_cast<ZoDictionary **>(row->get_value()) : nullptr;
    };
    // All titles are copied before the first one is set, so nothing the setters change can affect
    // titles still to be read.
    std::vector<std::string> colTitles, rowTitles;
    if (ZoDictionary *first = rowOf(title_col_dict, 0))
      for (unsigned j = 0; j < first->length(); ++j) colTitles.push_back(textOf(first->at(j)));
    for (unsigned i = 0; title_row_dict && i < title_row_dict->length(); ++i) {
      ZoDictionary *row = rowOf(title_row_dict, i);
      rowTitles.push_back(row && row->length() ? textOf(row->at(0u)) : std::string());
    }
    title_key_row = title_key_col = 1;
    // Empty titles are passed over, which leaves the key that column already has.
    for (std::size_t j = 0; j < colTitles.size(); ++j)
      if (!colTitles[j].empty()) set_col_title(0, int(j), colTitles[j].c_str());
    for (std::size_t i = 0; i < rowTitles.size(); ++i)
      if (!rowTitles[i].empty()) set_row_title(int(i), 0, rowTitles[i].c_str());
    sync_key_titles(2);
  }
  // The interpreter is made after language_kind is settled, and the load entry runs after
  // everything else, so that the script meets the finished table. An empty program is neither
  // parsed nor run.
  program_state = 0;
  make_script_bridge();
  if (*program_text) {
    program_state = -1;
    parse_program();
    run_load_entry();
  }
  return true;
}

char ZoTableModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  // A table whose script runs, its "load" entry among them, is not read again under it.
  if (!save || in_script || in_load_script) return 0;
  // A model without a sheet has not been set up yet; the record is read over an initialized one.
  if (!sheet) initialize();
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  // What a file from before an item existed leaves.
  resize_called = 0;
  // Negative marks the key titles as not read. apply_record tests for this and then makes the keys
  // from the titles.
  title_key_row = title_key_col = -1;
  cellsize_rows = cellsize_cols = 0;
  SetNewString(&program_text, "");
  SetNewString(&program_error, "");
  CursorDown = 0, TableScroll = 1, CursorNext = 0, InputString = 0;
  ZoTableRecordRead rec;
  if (!common && isOldLayout(save)) {
    rec.oldLayout = true;
    return read_old_record(save, rec) && apply_record(rec) ? 1 : 0;
  }
  if (common && !save->SetTagTable(kTable)) return 0;
  Reader r{save, common};
  // Replaces a text field when the read succeeds and takes over the string read. A null text
  // becomes an empty string, because apply_record dereferences program_text without a test for
  // null.
  auto readText = [&](char **out) {
    char *text = nullptr;
    const char ok = common ? save->VekRead(&text, ZO_STRING) : save->VekReadField(&text, ZO_STRING, sizeof text);
    if (ok) {
      FreeString(out);
      *out = text ? text : NewString("");
    }
    return ok;
  };
  std::int32_t breakCount = 0;
  // Items are handled in the order the record gives them until the -4 mark. That order matters in
  // two places: a count comes before its arrays, and the table's dimensions come before the sheet.
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    switch (tag) {
      case -7: break;
      case -4:
        if (!common && !save->ClassEndRead()) return 0;
        // The checks wait until the end mark because the stores can be judged only against the
        // final table size.
        if (!apply_record(rec)) return 0;
        return common ? save->ResetTagTable() : 1;
      case 6001: ok = save->VekRead(&TableDesign, ZO_BOOLEAN); break;
      case 6002: ok = save->VekRead(&TableEdit, ZO_BOOLEAN); break;
      case 6003: ok = save->VekRead(&cellsize_rows, ZO_BOOLEAN); break;
      case 6004: ok = save->VekRead(&cellsize_cols, ZO_BOOLEAN); break;
      case 6005: ok = save->VekRead(&index_rows, ZO_BOOLEAN); break;
      case 6006: ok = save->VekRead(&index_cols, ZO_BOOLEAN); break;
      case 6007: ok = save->VekRead(&title_rows, ZO_NUMBER); break;
      case 6008: ok = save->VekRead(&title_cols, ZO_NUMBER); break;
      case 6009: ok = save->VekRead(&base_row, ZO_NUMBER); break;
      case 6010: ok = save->VekRead(&base_col, ZO_NUMBER); break;
      case 6011: ok = save->VekRead(&data_rows, ZO_NUMBER); break;
      case 6012: ok = save->VekRead(&data_cols, ZO_NUMBER); break;
      case 6013: ok = save->VekRead(&title_key_row, ZO_NUMBER); break;
      case 6014: ok = save->VekRead(&title_key_col, ZO_NUMBER); break;
      case 6015: ok = readText(&program_text); break;
      case 6016: ok = readText(&program_error); break;
      case 6017: ok = readDict(save, &dictionary); break;
      case 6025: ok = save->VekRead(&rec.kind, ZO_INT); break;
      case 6018: ok = save->VekRead(&CursorDown, ZO_BOOLEAN); break;
      case 6019: ok = save->VekRead(&TableScroll, ZO_BOOLEAN); break;
      case 6020: ok = save->VekRead(&CursorNext, ZO_BOOLEAN); break;
      case 6021: ok = save->VekRead(&InputString, ZO_BOOLEAN); break;
      case 6101: case 6102: case 6103: case 6104: case 6105:
        ok = save->VekRead(&rec.sel[tag - 6101], ZO_INT);
        break;
      // Gives the length used for item 6107, and is limited to 32767.
      case 6106: ok = r.count(&rec.sel[5], kMaxCount); break;
      case 6107: ok = r.bytes(&rec.selected, rec.sel[5]); break;
      case 6108: ok = readRect(save, &rec.table_rect); break;
      case 6109: ok = save->VekRead(&resize_called, ZO_BOOLEAN); break;
      case 6110: ok = readRect(save, &rec.resize_rect); break;
      case 6111: ok = readDict(save, &title_row_dict); break;
      case 6112: ok = readDict(save, &title_col_dict); break;
      case 6200: ok = readSelects(r, rec.selects); break;
      case 6700: {
        // The sheet needs the layout read before it.
        const double tr = inRange(title_rows, 0, kMaxTitles, 1), tc = inRange(title_cols, 0, kMaxTitles, 1);
        // The same clamps as in apply_record, so the lengths asked for here equal those the new
        // sheet will have. Changing the limits in one place only would make valid records fail.
        const double dr = inRange(data_rows, 1, kMaxCount, 5), dc = inRange(data_cols, 1, kMaxCount, 5);
        ok = readSheet(r, rec.sheet, int(tr), int(tc), int(dr), int(dc));
        break;
      }
      // The tag gives the area: 6900 less 6800, divided by 100, is 1, the column titles. It is
      // passed on as the base of the sub-record's tags.
      case 6800: case 6900: case 7000: ok = readMerges(r, rec.merges[(tag - 6800) / 100], tag); break;
      case 7100: case 7200: case 7300: ok = readAttrs(r, rec.attrs[(tag - 7100) / 100], tag); break;
      case 7400: ok = readLines(r, rec.frames, 7400, 9); break;
      case 7500: ok = readLines(r, rec.sublines, 7500, 5); break;
      // The base model's slot breaks, in the common format.
      case -32754: ok = save->VekRead(&breakCount, ZO_INT) && breakCount >= 0; break;
      case -32753: {
        char **names = nullptr;
        ok = breakCount <= std::int32_t(save->RemainingBytes()) &&
             save->VekRead(&names, ZO_STRING, unsigned(breakCount));
        // Names that match no slot of this table are ignored, and each name is freed whether or
        // not it was used.
        for (std::int32_t k = 0; ok && k < breakCount; ++k) {
          if (ZoSlot *slot = names[k] ? get_slot(names[k]) : nullptr) slot->set_slot_break(1);
          FreeString(&names[k]);
        }
        delete[] names;
        break;
      }
      // An unknown item is skipped, so a record with additional items can still be read.
      default: ok = save->VekRead(nullptr); break;
    }
    if (!ok) return 0;
  }
}

// The oldest layout: every item carries its type, sub-records open with a
// type word and end with -5, sheet sizes come as whole elements of three
// words and attribute cells as 16-bit numbers.
namespace {

// Reads n elements as plain bytes. The size is computed in 64 bits, so it cannot wrap around, and
// is compared with the bytes left before memory is taken. A short read counts as failure.
bool oldRaw(ZoSave *s, std::vector<unsigned char> *out, std::uint32_t elementSize, std::uint32_t n) {
  const std::uint64_t bytes = std::uint64_t(elementSize) * n;
  if (bytes > s->RemainingBytes()) return false;
  out->assign(std::size_t(bytes), 0);
  ULONG got = 0;
  return s->VekReadRaw(out->data(), ULONG(bytes), &got) && got == bytes;
}

// Builds a number from bytes stored lowest first, whatever the machine's own order. Two-byte
// values keep their sign: 2C 01 gives 300, and FF FF gives -1, not 65535.
std::int32_t le(const unsigned char *p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return n == 2 ? std::int16_t(v) : std::int32_t(v);
}

bool oldInts(ZoSave *s, Ints *out, std::int32_t n, int width = 4) {
  std::vector<unsigned char> raw;
  if (n < 0 || !oldRaw(s, &raw, std::uint32_t(width), std::uint32_t(n))) return false;
  out->clear();
  for (std::int32_t i = 0; i < n; ++i) out->push_back(le(raw.data() + std::size_t(i) * std::size_t(width), width));
  return true;
}

bool oldBytes(ZoSave *s, Bytes *out, std::int32_t n) {
  std::vector<unsigned char> raw;
  if (n < 0 || !oldRaw(s, &raw, 1, std::uint32_t(n))) return false;
  out->assign(raw.begin(), raw.end());
  return true;
}

// The sizes of whole sheet elements: size, a reserved word, running end.
bool oldSizes(ZoSave *s, Ints *out, std::int32_t n) {
  std::vector<unsigned char> raw;
  if (n < 0 || !oldRaw(s, &raw, 12, std::uint32_t(n))) return false;
  out->clear();
  // Takes the first of the three words in each 12-byte element. The stored end is dropped because
  // apply_record sums the sizes again.
  for (std::int32_t i = 0; i < n; ++i) out->push_back(le(raw.data() + std::size_t(i) * 12, 4));
  return true;
}

template <class T> bool oldValue(ZoSave *s, T *out) { return s->VekReadField(out, ZO_INT, sizeof(T)); }

bool oldCount(ZoSave *s, std::int32_t *n, std::uint32_t limit) {
  return oldValue(s, n) && *n >= 0 && std::uint32_t(*n) <= limit && std::uint32_t(*n) <= s->RemainingBytes();
}

bool oldNumber(ZoSave *s, double *out) {
  std::int32_t v = 0;
  if (!oldValue(s, &v)) return false;
  *out = v;
  return true;
}

// The flag is stored as a whole 32-bit number and tested for zero before it is narrowed; a plain
// cast to char would turn 256 into 0.
bool oldFlag(ZoSave *s, char *out) {
  std::int32_t v = 0;
  if (!oldValue(s, &v)) return false;
  *out = v ? 1 : 0;
  return true;
}

bool oldTag(ZoSave *s, int *tag) {
  std::int32_t v = 0;
  if (!s->Read10Int(&v, 0)) return false;
  *tag = v;
  return true;
}

// Consumes the type word at the start of a sub-record. Its value is not used, but the bytes must
// be passed before the first tag can be read.
bool oldOpen(ZoSave *s) {
  std::int32_t type = 0;
  return s->Read10Int(&type, 0) != 0;
}

// Follows the same answers as Reader::until_end. The closing read is unconditional because this
// layout is not read in the common format.
template <class F> bool oldUntilEnd(ZoSave *s, F &&field) {
  for (;;) {
    int t = 0;
    if (!oldTag(s, &t)) return false;
    if (t == -5) return s->ClassEndRead() != 0;
    const int r = field(t);
    if (r == 0) return false;
    if (r < 0 && !s->VekRead(nullptr)) return false;
  }
}

bool oldText(ZoSave *s, std::string *out) {
  char *t = nullptr;
  if (!s->VekReadField(&t, ZO_STRING, sizeof t)) return false;
  *out = t ? t : "";
  FreeString(&t);
  return true;
}

}  // namespace

// Collects the oldest layout into the same rec that the current reader fills, so one apply_record
// checks both. Settings and dictionaries go straight into the model's fields, as in local_load.
bool ZoTableModel::read_old_record(ZoSave *s, ZoTableRecordRead &rec) {
  rec.kind = 1;
  std::int32_t obsolete = 0, rect[4] = {0, 0, 0, 0}, resize[4] = {0, 0, 0, 0};
  bool resizeRead = false;
  auto textInto = [&](char **field) {
    std::string t;
    if (!oldText(s, &t)) return false;
    SetNewString(field, t.c_str());
    return true;
  };
  for (;;) {
    int tag = 0;
    if (!oldTag(s, &tag)) return false;
    if (tag == -4) {
      if (!s->ClassEndRead()) return false;
      break;
    }
    bool ok = true;
    switch (tag) {
      case 2001: ok = oldNumber(s, &data_rows); break;
      case 2002: ok = oldNumber(s, &data_cols); break;
      case 2003: ok = oldNumber(s, &title_rows); break;
      case 2004: ok = oldNumber(s, &title_cols); break;
      case 2005: ok = oldFlag(s, &index_rows); break;
      case 2006: ok = oldFlag(s, &index_cols); break;
      case 2007: ok = oldNumber(s, &base_row); break;
      case 2008: ok = oldNumber(s, &base_col); break;
      case 2009: ok = oldFlag(s, &TableDesign); break;
      case 2010: ok = oldFlag(s, &TableEdit); break;
      // This layout stores both columns before both rows, while sel holds row before column for
      // each corner; hence the targets 1, 3, 0 and 2.
      case 2011: ok = oldValue(s, &rec.sel[1]); break;
      case 2012: ok = oldValue(s, &rec.sel[3]); break;
      case 2013: ok = oldValue(s, &rec.sel[0]); break;
      case 2014: ok = oldValue(s, &rec.sel[2]); break;
      case 2015: ok = oldValue(s, &rec.sel[4]); break;
      case 2016: ok = oldCount(s, &obsolete, kMaxEntries); break;
      // These four arrays have no place in the present model. They are still read at their full
      // length so that the next tag is found where it begins.
      case 2017: case 2018: case 2019: case 2020: {
        Ints dropped;
        ok = oldInts(s, &dropped, obsolete);
        break;
      }
      case 2021: ok = oldCount(s, &rec.sel[5], kMaxCount); break;
      case 2022: ok = oldBytes(s, &rec.selected, rec.sel[5]); break;
      case 2023: case 2024: case 2025: case 2026: ok = oldValue(s, &rect[tag - 2023]); break;
      case 2027: ok = textInto(&program_text); break;
      case 2028: ok = readDict(s, &dictionary); break;
      case 2029: ok = readDict(s, &title_row_dict); break;
      case 2030: ok = readDict(s, &title_col_dict); break;
      case 2031: {
        SelectRead &sr = rec.selects;
        int entry = -1;
        ok = oldOpen(s) && oldUntilEnd(s, [&](int t) -> int {
          if (t == 2100) {
            if (!oldCount(s, &sr.n, kMaxUserSlots)) return 0;
            // All per-entry arrays get their full length here, corners included, so an entry
            // lacking some items still passes the length checks in apply_record.
            sr.names.assign(std::size_t(sr.n), ""), sr.mode.assign(std::size_t(sr.n), 0);
            sr.size.assign(std::size_t(sr.n), 0);
            for (Ints *v : {&sr.r1, &sr.c1, &sr.r2, &sr.c2}) v->assign(std::size_t(sr.n), 0);
            return 1;
          }
          // Tag 2101 is entry 0. Until the count is read n is -1, so no tag falls in this range
          // and the item is skipped.
          if (t > 2100 && t <= 2100 + sr.n) {
            // One entry's own items, up to its closing item.
            entry = t - 2101;
            const std::size_t k = std::size_t(entry);
            if (!oldOpen(s)) return 0;
            for (;;) {
              int e = 0;
              if (!oldTag(s, &e)) return 0;
              if (e == 2210) return s->VekRead(nullptr) ? 1 : 0;
              bool fine = true;
              switch (e) {
                case 2200: fine = oldText(s, &sr.names[k]); break;
                case 2201: fine = oldValue(s, &sr.mode[k]); break;
                // Two pairs of tags lead to the same size and flags of an entry. In each pair the
                // length has to come before the flags.
                case 2202: case 2204: fine = oldCount(s, &sr.size[k], kMaxCount); break;
                case 2203: case 2205: fine = oldBytes(s, &sr.flags[k], sr.size[k]); break;
                case 2206: fine = oldValue(s, &sr.r1[k]); break;
                case 2207: fine = oldValue(s, &sr.c1[k]); break;
                case 2208: fine = oldValue(s, &sr.r2[k]); break;
                case 2209: fine = oldValue(s, &sr.c2[k]); break;
                default: fine = s->VekRead(nullptr); break;
              }
              if (!fine) return 0;
            }
          }
          return -1;
        });
        break;
      }
      case 2032: {
        SheetRead &sh = rec.sheet;
        sh.present = true;
        ok = oldOpen(s) && oldUntilEnd(s, [&](int t) -> int {
          // Worked out anew for each item from the counts read so far, with the same clamps as
          // apply_record. The tags below reuse 2200 and up with other meanings than in a selection
          // entry; only the enclosing sub-record tells them apart.
          const int tr = int(inRange(title_rows, 0, kMaxTitles, 1)), tc = int(inRange(title_cols, 0, kMaxTitles, 1));
          const int dr = int(inRange(data_rows, 1, kMaxCount, 5)), dc = int(inRange(data_cols, 1, kMaxCount, 5));
          switch (t) {
            case 2200: return oldValue(s, &sh.index_hi);
            case 2201: return oldValue(s, &sh.index_wi);
            case 2202: return oldSizes(s, &sh.title_hi, tr);
            case 2203: return oldSizes(s, &sh.title_wi, tc);
            case 2204: return oldSizes(s, &sh.data_hi, dr);
            case 2205: return oldSizes(s, &sh.data_wi, dc);
            case 2206: return oldValue(s, &sh.ox);
            case 2207: return oldValue(s, &sh.oy);
            case 2210: return oldValue(s, &sh.cell_hi);
            case 2211: return oldValue(s, &sh.cell_wi);
            default: return -1;
          }
        });
        break;
      }
      case 2033: case 2034: case 2035: {
        MergeRead &m = rec.merges[tag - 2033];
        m.present = true;
        ok = oldOpen(s) && oldUntilEnd(s, [&](int t) -> int {
          switch (t) {
            case 2300: return oldCount(s, &m.n, kMaxEntries);
            case 2301: return oldInts(s, &m.row, m.n);
            case 2302: return oldInts(s, &m.col, m.n);
            case 2303: return oldInts(s, &m.rows, m.n);
            case 2304: return oldInts(s, &m.cols, m.n);
            default: return -1;
          }
        });
        break;
      }
      case 2036: case 2037: case 2038: {
        AttrRead &a = rec.attrs[tag - 2036];
        a.present = true;
        ok = oldOpen(s) && oldUntilEnd(s, [&](int t) -> int {
          // Each format text is an item of its own here: 2501 is the first. form_no is 0 until
          // item 2500 gives it, so the texts have to follow that count. Cells and formats share
          // one end mark in this layout.
          if (t > 2500 && t <= 2500 + a.form_no) {
            std::string f;
            if (!oldText(s, &f)) return 0;
            a.formats[std::size_t(t - 2501)] = f;
            return 1;
          }
          switch (t) {
            case 2400: return oldCount(s, &a.n, kMaxEntries);
            case 2401: return oldInts(s, &a.row, a.n, 2);
            case 2402: return oldInts(s, &a.col, a.n, 2);
            case 2403: return oldBytes(s, &a.color, a.n);
            case 2404: return oldInts(s, &a.form, a.n);
            case 2405: return oldBytes(s, &a.ver, a.n);
            case 2500:
              if (!oldCount(s, &a.form_no, kMaxEntries)) return 0;
              // Every place is filled in advance, so a format the file leaves out still has a text
              // and the form numbers keep their meaning.
              a.formats.assign(std::size_t(a.form_no), "I1F0-M<X>0");
              return 1;
            default: return -1;
          }
        });
        break;
      }
      case 2039: case 2040: {
        const bool frames = tag == 2039;
        LinesRead &l = frames ? rec.frames : rec.sublines;
        // The arrays start one tag above the count, so 2607 is f[6], the colour of a ruled line,
        // and 2703 is f[2], the colour of a sub-line.
        const int base = frames ? 2600 : 2700, fields = frames ? 9 : 5, colour = frames ? 6 : 2;
        l.present = true;
        ok = oldOpen(s) && oldUntilEnd(s, [&](int t) -> int {
          if (t == base) return oldCount(s, &l.n, kMaxEntries);
          if (t > base && t <= base + fields) {
            Ints &v = l.f[t - base - 1];
            if (!oldInts(s, &v, l.n)) return 0;
            // This layout holds colours as RGB values, while the model and the checks in
            // apply_record work with palette indexes, so they are converted on reading.
            if (t - base - 1 == colour) {
              ZoTablePalette pal;
              for (std::int32_t &c : v) c = pal.rgb_index(std::uint32_t(c));
            }
            return 1;
          }
          return -1;
        });
        break;
      }
      case 2051: ok = textInto(&program_error); break;
      case 2052: ok = oldFlag(s, &cellsize_rows); break;
      case 2053: ok = oldFlag(s, &cellsize_cols); break;
      case 2054: ok = oldNumber(s, &title_key_row); break;
      case 2055: ok = oldNumber(s, &title_key_col); break;
      case 2056: ok = oldFlag(s, &resize_called); break;
      case 2057: case 2058: case 2059: case 2060:
        ok = oldValue(s, &resize[tag - 2057]);
        resizeRead = true;
        break;
      default: ok = s->VekRead(nullptr); break;
    }
    if (!ok) return false;
  }
  // The attribute lists of this layout have no positions and the plain default format.
  for (AttrRead &a : rec.attrs) {
    // Position 3 makes apply_record use the area's default position for the cell.
    if (a.n && a.pos.empty()) a.pos.assign(std::size_t(a.n), 3);
    a.has_default = false;
  }
  // The selection entries of this layout carry no corners for modes other than 1.
  rec.table_rect = new NxRectangle(rect[0], rect[1], unsigned(std::max(0, rect[2])), unsigned(std::max(0, rect[3])));
  // The rectangle is made only if the file gave at least one of its four numbers; otherwise
  // apply_record keeps the model's own.
  if (resizeRead)
    rec.resize_rect =
        new NxRectangle(resize[0], resize[1], unsigned(std::max(0, resize[2])), unsigned(std::max(0, resize[3])));
  return true;
}

// The field names of the common format, under the model's class.
char ZoTableModel::tag_fields(ZoTagList *tags) {
  // Gives each tag the name it has in the common format. An item that local_save or one of the
  // writers gains needs its entry here under the same tag. The first entry that is refused ends
  // the method with 0.
  char *cls = kTable;
  auto entry = [&](int tag, const std::string &name) { return tags->entry(tag, const_cast<char *>(name.c_str()), cls); };
  static const struct {
    int tag;
    const char *name;
  } fields[] = {{6001, "TableDesign"},   {6002, "TableEdit"},     {6003, "cellsize_rows"},  {6004, "cellsize_cols"},
                {6005, "index_rows"},    {6006, "index_cols"},    {6007, "title_rows"},     {6008, "title_cols"},
                {6009, "base_row"},      {6010, "base_col"},      {6011, "data_rows"},      {6012, "data_cols"},
                {6013, "title_key_row"}, {6014, "title_key_col"}, {6015, "program_text"},   {6016, "program_error"},
                {6017, "dictionary"},    {6025, "LanguageType"},  {6018, "CursorDown"},     {6019, "TableScroll"},
                {6020, "CursorNext"},    {6021, "InputString"},   {6101, "select_row1"},    {6102, "select_col1"},
                {6103, "select_row2"},   {6104, "select_col2"},   {6105, "op_mode"},        {6106, "max_id"},
                {6107, "selected_id"},   {6108, "table_rect"},    {6109, "resize_called"},  {6110, "resize_rect"},
                {6111, "title_row_dict"}, {6112, "title_col_dict"}, {6200, "select_list"}, {6700, "sheet"},
                {6800, "rt_nofix"},      {6900, "ct_nofix"},      {7000, "da_nofix"},       {7100, "rt_attri"},
                {7200, "ct_attri"},      {7300, "da_attri"},      {7400, "frame"},          {7500, "subline"}};
  for (const auto &f : fields)
    if (!entry(f.tag, f.name)) return 0;
  static const char *const sel[] = {"sel_no", "sel_name", "sel_op_mode", "sel_size", "sel_row1", "sel_col1",
                                    "sel_row2", "sel_col2"};
  for (int k = 0; k < 8; ++k)
    if (!entry(6201 + k, sel[k])) return 0;
  // Names count from 1 while tags count from 0: tag 6210 is sel_select_id1 and 6229 is
  // sel_select_id20.
  for (unsigned i = 0; i < kMaxUserSlots; ++i)
    if (!entry(6210 + int(i), "sel_select_id" + std::to_string(i + 1))) return 0;
  static const char *const sht[] = {"sht_index_hi", "sht_index_wi", "sht_title_hi", "sht_title_wi",
                                    "sht_data_hi",  "sht_data_wi",  "sht_space_x",  "sht_space_y",
                                    "sht_cell_hi",  "sht_cell_wi",  "sht_data_hi2", "sht_data_wi2"};
  for (int k = 0; k < 12; ++k)
    if (!entry(6701 + k, sht[k])) return 0;
  static const char *const prefix[] = {"rt_", "ct_", "da_"};
  static const char *const nof[] = {"nof_no", "nof_row", "nof_col", "nof_height", "nof_width"};
  static const char *const attr[] = {"attr_no", "attr_row", "attr_col", "attr_color",
                                     "attr_form", "attr_ver", "attr_pos", "attr_def_pos"};
  static const char *const form[] = {"form_no", "form_format", "form_default"};
  for (int a = 0; a < 3; ++a) {
    // The prefix keeps the names of the three areas apart. For area 1 and k = 2 the tag is 6903
    // and the name ct_nof_col.
    for (int k = 0; k < 5; ++k)
      if (!entry(6800 + 100 * a + 1 + k, std::string(prefix[a]) + nof[k])) return 0;
    for (int k = 0; k < 8; ++k)
      if (!entry(7100 + 100 * a + 1 + k, std::string(prefix[a]) + attr[k])) return 0;
    // The format part starts at 51 above the area's base, as in writeAttrs: for area 2 these are
    // 7351 to 7353.
    for (int k = 0; k < 3; ++k)
      if (!entry(7100 + 100 * a + 51 + k, std::string(prefix[a]) + form[k])) return 0;
  }
  static const char *const frm[] = {"frm_no", "frm_kind", "frm_div_p", "frm_pos", "frm_div_se",
                                    "frm_start", "frm_end", "frm_color", "frm_width", "frm_style"};
  for (int k = 0; k < 10; ++k)
    if (!entry(7401 + k, frm[k])) return 0;
  static const char *const sub[] = {"sub_no", "sub_column", "sub_kind", "sub_color", "sub_width", "sub_style"};
  for (int k = 0; k < 6; ++k)
    if (!entry(7501 + k, sub[k])) return 0;
  return 1;
}
