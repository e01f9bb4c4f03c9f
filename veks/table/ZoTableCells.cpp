// The table's cell values as a dictionary of rows, row and column titles, the
// keys that name rows and columns and the key titles tied to them. Every
// operation on one cell reaches it by position, which costs the same in a
// small and a large table.
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "veks/table/ZoTableDict.h"
#include "veks/table/ZoTableModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using zotable::emptyText;
using zotable::rowCells;



// Keeps a table as a dictionary of rows, each row entry holding a dictionary of cells, with the
// first row's cell keys serving as the column keys. put_cell writes single cells: it grows the
// dictionary to the wanted position, then puts in a cell under its column's key. set_key renames
// by building a new entry around the old value. rename_key carries a new key on into the user
// slots cut from the table, and the sync methods copy keys into the title dictionaries. Default
// keys share one buffer, so a key must be copied before the next is built.
ZoDictionaryValue *newValue(const char *key, void *holder, int type) {
  auto *v = new ZoDictionaryValue;
  v->set(const_cast<char *>(key), holder, type);
  return v;
}

ZoDictionaryValue *emptyCell(const char *key) {
  char *text = emptyText();
  return newValue(key, &text, ZO_STRING);
}

ZoDictionaryValue *newRow(const char *key, ZoDictionary *cells) { return newValue(key, &cells, ZO_DICTIONARY); }

bool isEmptyKey(const char *key) { return !key || !*key; }

}  // namespace

// Numbers count from 1, so index 2 gets "__3". The text lives in key_buffer and the next call
// overwrites it.
const char *ZoTableModel::default_key(int n) {
  std::snprintf(key_buffer, sizeof key_buffer, "__%d", n);
  return key_buffer;
}

// Takes n from 1, while at() counts from 0. Column keys are read from the first row alone; a
// missing position or a null key falls back to the default key.
const char *ZoTableModel::key_of(int is_col, int n) {
  if (n >= 1 && dictionary) {
    if (is_col) {
      ZoDictionary *first = rowCells(dictionary, 0);
      ZoDictionaryValue *cell = first ? first->at(unsigned(n - 1)) : nullptr;
      if (cell && cell->get_key()) return cell->get_key();
    } else if (ZoDictionaryValue *row = dictionary->at(unsigned(n - 1))) {
      if (row->get_key()) return row->get_key();
    }
  }
  return default_key(n);
}

ZoDictionaryValue *ZoTableModel::get_cell(int row, int col) const {
  // Negative positions must be turned away before the casts, which would make -1 a huge unsigned
  // index.
  if (row < 0 || col < 0) return nullptr;
  ZoDictionary *cells = rowCells(dictionary, unsigned(row));
  return cells ? cells->at(unsigned(col)) : nullptr;
}

bool ZoTableModel::set_cell(int row, int col, void *value, int type) {
  return put_cell(dictionary, row, col, nullptr, type, value);
}

// Any index at or past the end appends, so the value lands at the current length and not at a
// farther index. put_cell grows the row first for that reason.
void ZoTableModel::replace_at(ZoDictionary *dict, unsigned index, ZoDictionaryValue *value) {
  if (index < dict->length()) dict->replace(index, value);
  else dict->append(value);
}

// Grows the table as needed, then writes. On an empty dict, row 2, column 1 and key "b" first give
// row "__1", then its cells "__1" and "b", then rows "__2" and "__3" with the same two cell keys,
// and last the value goes into the third row. For ZO_STRING, value is the char pointer itself; for
// other types it is the address that set expects.
bool ZoTableModel::put_cell(ZoDictionary *dict, int row, int col, const char *givenKey, int type, void *value) {
  if (!dict || row < 0 || col < 0) return false;
  // The key may be the text of default_key, which is built again below.
  char keyCopy[sizeof key_buffer];
  const char *key = nullptr;
  std::string longKey;
  if (givenKey && std::strlen(givenKey) < sizeof keyCopy) key = std::strcpy(keyCopy, givenKey);
  else if (givenKey) key = (longKey = givenKey).c_str();
  if (!dict->length()) {
    ZoDictionary none;
    dict->append(newRow(default_key(1), &none));
  }
  const unsigned R = dict->length();
  ZoDictionary *first = rowCells(dict, 0);
  if (!first) return false;
  unsigned C = first->length();
  const unsigned c = unsigned(col), r = unsigned(row);
  if (C < c + 1) {
    for (unsigned j = C; j < c; ++j) first->append(emptyCell(default_key(int(j) + 1)));
    first->append(emptyCell(key ? key : default_key(col + 1)));
    // The first row is already widened, so the others start at 1 and take their new keys from it.
    // Starting at C assumes that they were as long as the first row before.
    for (unsigned i = 1; i < R; ++i)
      if (ZoDictionary *cells = rowCells(dict, i))
        for (unsigned j = C; j <= c; ++j) cells->append(emptyCell(first->at(j)->get_key()));
    C = c + 1;
  } else if (key && !CompareStringA(first->at(c)->get_key(), key)) {
    set_key(dict, 1, col, key);
  }
  if (R < r + 1) {
    for (unsigned i = R; i <= r; ++i) {
      ZoDictionary cells;
      for (unsigned j = 0; j < C; ++j) cells.append(emptyCell(first->at(j)->get_key()));
      dict->append(newRow(default_key(int(i) + 1), &cells));
    }
  }
  ZoDictionary *cells = rowCells(dict, r);
  if (!cells) return false;
  // Read only after a possible rename, since set_key replaces the first row's cell and with it the
  // key.
  const char *columnKey = first->at(c)->get_key();
  char *text = type == ZO_STRING ? static_cast<char *>(value) : nullptr;
  void *holder = type == ZO_STRING ? static_cast<void *>(&text) : value;
  // holder already points at text, so swapping a null for the empty text here still reaches
  // newValue.
  if (type == ZO_STRING && !text) text = emptyText();
  replace_at(cells, c, newValue(columnKey, holder, type));
  return true;
}

// A null value leaves the target cell as it was. The value's own key goes along, so the copy can
// also rename the target column. A string is dereferenced once because put_cell wants the char
// pointer.
void ZoTableModel::copy_cell_into(ZoDictionary *dict, int row, int col, ZoDictionaryValue *value) {
  if (!value) return;
  if (value->get_type() == ZO_STRING)
    put_cell(dict, row, col, value->get_key(), ZO_STRING, *static_cast<char **>(value->get_value()));
  else
    put_cell(dict, row, col, value->get_key(), value->get_type(), value->get_value());
}

// A column rename swaps the cell in each row that has one, and leaves the row entries in place, so
// put_cell can go on using its first-row pointer. A row rename replaces the row entry itself.
// Positions that don't exist are ignored.
void ZoTableModel::set_key(ZoDictionary *dict, int is_col, int index, const char *text) {
  if (!dict || index < 0) return;
  const unsigned at = unsigned(index);
  if (is_col) {
    ZoDictionary *first = rowCells(dict, 0);
    if (!first || first->length() < at + 1) return;
    for (unsigned i = 0; i < dict->length(); ++i) {
      ZoDictionary *cells = rowCells(dict, i);
      ZoDictionaryValue *cell = cells ? cells->at(at) : nullptr;
      if (cell) cells->replace(at, newValue(text, cell->get_value(), cell->get_type()));
    }
    return;
  }
  ZoDictionaryValue *row = dict->at(at);
  if (!row) return;
  dict->replace(at, newValue(text, row->get_value(), row->get_type()));
}

void ZoTableModel::normalize_keys(ZoDictionary *dict) {
  if (!dict || !dict->length()) return;
  for (unsigned i = 0; i < dict->length(); ++i)
    if (isEmptyKey(dict->at(i)->get_key())) set_key(dict, 0, int(i), default_key(int(i) + 1));
  // Fetched after the row pass, because that pass may have replaced the entry of row 0.
  ZoDictionary *first = rowCells(dict, 0);
  if (!first) return;
  for (unsigned j = 0; j < first->length(); ++j)
    if (isEmptyKey(first->at(j)->get_key())) {
      ZoDictionaryValue *cell = first->at(j);
      first->replace(j, newValue(default_key(int(j) + 1), cell->get_value(), cell->get_type()));
    }
  // The first row's keys are complete by now, so the other rows can copy them. In the reverse
  // order they would take over empty keys.
  for (unsigned i = 1; i < dict->length(); ++i) {
    ZoDictionary *cells = rowCells(dict, i);
    if (!cells) continue;
    for (unsigned j = 0; j < cells->length() && j < first->length(); ++j) {
      ZoDictionaryValue *cell = cells->at(j);
      const char *key = first->at(j)->get_key();
      if (!CompareStringA(cell->get_key(), key) || isEmptyKey(cell->get_key()))
        cells->replace(j, newValue(key, cell->get_value(), cell->get_type()));
    }
  }
}

// Pads rows to the longest one and returns the row count. Rows of 2 and 3 cells make the first row
// gain a third. The padding keys come from key_of, which reads the table's own dictionary,
// whichever dict is passed.
int ZoTableModel::fill_rows(ZoDictionary *dict) {
  if (!dict) return 0;
  unsigned longest = 0;
  for (unsigned i = 0; i < dict->length(); ++i)
    if (ZoDictionary *cells = rowCells(dict, i)) longest = std::max(longest, cells->length());
  for (unsigned i = 0; i < dict->length(); ++i)
    if (ZoDictionary *cells = rowCells(dict, i))
      for (unsigned j = cells->length(); j < longest; ++j) cells->append(emptyCell(key_of(1, int(j) + 1)));
  return int(dict->length());
}

// Looks only at the entry types, so an empty dictionary passes and rows may differ in length.
bool ZoTableModel::is_table_dict(ZoDictionary *dict) {
  if (!dict) return false;
  for (unsigned i = 0; i < dict->length(); ++i)
    if (dict->at(i)->get_type() != ZO_DICTIONARY) return false;
  return true;
}

bool ZoTableModel::set_row_title(int row, int titleCol, const char *text) {
  put_cell(title_row_dict, row, titleCol, nullptr, ZO_STRING, const_cast<char *>(text ? text : ""));
  // title_key_col counts from 1 and 0 means no title column is tied to the keys, so a value of 1
  // matches titleCol 0.
  if (title_key_col > 0 && int(title_key_col) - 1 == titleCol) {
    // The string keeps its own copy of the default key, as rename_key may build other default keys
    // in the same buffer.
    std::string key = text && *text ? text : default_key(row + 1);
    rename_key(0, row, key.c_str());
  }
  return true;
}

bool ZoTableModel::set_col_title(int titleRow, int col, const char *text) {
  put_cell(title_col_dict, titleRow, col, nullptr, ZO_STRING, const_cast<char *>(text ? text : ""));
  if (title_key_row > 0 && int(title_key_row) - 1 == titleRow) {
    std::string key = text && *text ? text : default_key(col + 1);
    rename_key(1, col, key.c_str());
  }
  return true;
}

namespace {
// Text starting with "__" counts as no title, so a default key such as "__2" that was synced into
// the titles is not reported as one.
const char *titleText(ZoDictionary *dict, int row, int col) {
  if (!dict || row < 0 || col < 0) return nullptr;
  ZoDictionary *cells = rowCells(dict, unsigned(row));
  ZoDictionaryValue *cell = cells ? cells->at(unsigned(col)) : nullptr;
  if (!cell || cell->get_type() != ZO_STRING) return nullptr;
  const char *text = *static_cast<char **>(cell->get_value());
  if (!text || !*text || std::strncmp(text, "__", 2) == 0) return nullptr;
  return text;
}
}  // namespace

const char *ZoTableModel::get_row_title(int row, int titleCol) const {
  return titleText(title_row_dict, row, titleCol);
}

const char *ZoTableModel::get_col_title(int titleRow, int col) const {
  return titleText(title_col_dict, titleRow, col);
}

// which is 1 for columns, 0 for rows and 2 for both. Each key is copied into a temporary string
// that lasts until put_cell returns.
void ZoTableModel::sync_key_titles(int which) {
  if ((which == 1 || which == 2) && title_key_row > 0) {
    const int r = int(title_key_row) - 1;
    ZoDictionary *first = rowCells(dictionary, 0);
    const unsigned n = first ? first->length() : 0;
    for (unsigned j = 0; j < n; ++j)
      put_cell(title_col_dict, r, int(j), nullptr, ZO_STRING, std::string(first->at(j)->get_key()).data());
    // Titles beyond the last column are emptied, so a table that shrank leaves no old keys behind.
    // The width is taken from the first title row, even when the key titles sit in another.
    if (title_col_dict->length())
      if (ZoDictionary *titles = rowCells(title_col_dict, 0))
        for (unsigned j = n; j < titles->length(); ++j) put_cell(title_col_dict, r, int(j), nullptr, ZO_STRING, emptyText());
  }
  if ((which == 0 || which == 2) && title_key_col > 0) {
    const int c = int(title_key_col) - 1;
    const unsigned n = dictionary->length();
    for (unsigned i = 0; i < n; ++i)
      put_cell(title_row_dict, int(i), c, nullptr, ZO_STRING, std::string(dictionary->at(i)->get_key()).data());
    for (unsigned i = n; i < title_row_dict->length(); ++i)
      put_cell(title_row_dict, int(i), c, nullptr, ZO_STRING, emptyText());
  }
}

// Updates only the keys from from to to, clamped to what the table has. Unlike the full sync it
// does not empty surplus titles, and a which of 2 does nothing.
void ZoTableModel::sync_key_titles_range(int which, int from, int to) {
  if (which == 1 && title_key_row > 0 && dictionary->length()) {
    ZoDictionary *first = rowCells(dictionary, 0);
    const int last = first ? int(first->length()) - 1 : -1;
    for (int j = std::max(from, 0); j <= std::min(to, last); ++j)
      put_cell(title_col_dict, int(title_key_row) - 1, j, nullptr, ZO_STRING,
               std::string(first->at(unsigned(j))->get_key()).data());
  }
  if (which == 0 && title_key_col > 0) {
    const int last = int(dictionary->length()) - 1;
    for (int i = std::max(from, 0); i <= std::min(to, last); ++i)
      put_cell(title_row_dict, i, int(title_key_col) - 1, nullptr, ZO_STRING,
               std::string(dictionary->at(unsigned(i))->get_key()).data());
  }
}

// Renames in the table first, growing it if the index lies past the end, then repeats the rename
// in each user slot that shows this row or column.
void ZoTableModel::rename_key(int is_col, int index, const char *text) {
  if (index < 0 || !text) return;
  if (!is_col) {
    if (dictionary->length() < unsigned(index) + 1) put_cell(dictionary, index, 0, nullptr, ZO_STRING, emptyText());
    set_key(dictionary, 0, index, text);
  } else {
    ZoDictionary *first = rowCells(dictionary, 0);
    if (!first || first->length() < unsigned(index) + 1) put_cell(dictionary, 0, index, text, ZO_STRING, emptyText());
    else set_key(dictionary, 1, index, text);
  }
  for (unsigned s = kBuiltinSlots; s < get_slotsize(); ++s) {
    ZoSlot *slot = get_slot_at(s);
    ZoTableSelectEntry *e = select_list->find_select(slot->get_name());
    auto **cell = static_cast<ZoDictionary **>(slot->get_value());
    if (!e || !cell || !*cell) continue;
    int at = index;
    const bool rowKind = !is_col;
    if (e->op_mode == 1) {
      // A range slot counts from its own first row or column: with row1 at 2, table row 4 is slot
      // row 2.
      const int lo = rowKind ? e->row1 : e->col1, hi = rowKind ? e->row2 : e->col2;
      if (index < lo || index > hi) continue;
      at = index - lo;
    } else if ((e->op_mode == 2 && rowKind) || (e->op_mode == 3 && !rowKind)) {
      // The slot holds only flagged rows or columns, so the position is the number of flags set up
      // to index, less one. Flags 1,0,1,1 with index 3 give 2.
      if (index >= int(e->flags.size()) || !e->flags[std::size_t(index)]) continue;
      int set = 0;
      for (int k = 0; k <= index; ++k) set += e->flags[std::size_t(k)] ? 1 : 0;
      at = set - 1;
    }
    ZoDictionary *d = *cell;
    if (rowKind) {
      if (d->length() < unsigned(at) + 1) put_cell(d, at, 0, nullptr, ZO_STRING, emptyText());
      set_key(d, 0, at, text);
    } else {
      ZoDictionary *first = rowCells(d, 0);
      if (first && first->length() >= unsigned(at) + 1) set_key(d, 1, at, text);
      else put_cell(d, 0, at, text, ZO_STRING, emptyText());
    }
  }
}

// Takes over key and value: both are freed once the entry is built, so the caller must not use
// them again. FreeString gets the address of the parameter, which leaves the caller's own pointer
// unchanged.
ZoDictionaryValue *ZoTableModel::make_cell_value(char *key, void *value, int type) {
  ZoDictionaryValue *v = newValue(key, value, type);
  FreeString(&key);
  FreeValue(value, type);
  return v;
}
