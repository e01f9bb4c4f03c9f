// User dictionary slots: parts of the table published as slots of their
// own, kept up to date with the table and written back into the same part.
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/NxInputDialog.h"
#include "kernel/services/ZOMessage.h"
#include "veks/table/ZoTableDict.h"
#include "veks/table/ZoTableModel.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxPopupMenu.h"
#include "wrapper/NxSystem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zotable::emptyText;
using zotable::rowCells;

// Publishes parts of the table as named slots, each tied by name to an entry in select_list that
// records which part it shows. make_dict cuts the part out with an extract method and adds entry
// and slot together. After the table changes, rebuild_select_slots cuts the parts again and swaps
// the new dictionaries in; write_back_dict goes the other way and puts a slot's dictionary into
// its part of the table. Modes are the same throughout: 1 is a range, 2 flagged rows, 3 flagged
// columns, and 0 the whole table.
constexpr const char *kSection = "ZoTableModel";



// The first row alone decides the width; a table with no rows has 0 columns.
unsigned columnsOf(ZoDictionary *dict) {
  ZoDictionary *first = rowCells(dict, 0);
  return first ? first->length() : 0;
}

ZoDictionaryValue *rowEntry(const char *key, ZoDictionary *cells) {
  auto *v = new ZoDictionaryValue;
  v->set(const_cast<char *>(key), &cells, ZO_DICTIONARY);
  return v;
}

// The item of the "DeleteMadeDict" menu: deletes the user slot of its name.
class TblAction : public NxAction {
 public:
  // The model is passed on as the receiver, which is where Execute gets it back from.
  TblAction(ZoTableModel *model, const char *name) : NxAction(model, nullptr), name_(name) {}
  char Execute(void *) override {
    static_cast<ZoTableModel *>(GetReceiver())->delete_dict_slot(name_.c_str());
    return 1;
  }

 private:
  std::string name_;
};

}  // namespace

unsigned ZoTableModel::user_slot_count() {
  const unsigned n = get_slotsize();
  // Built-in slots take the lowest indices. The test keeps the unsigned subtraction from wrapping
  // when there are fewer slots than that.
  return n > kBuiltinSlots ? n - kBuiltinSlots : 0;
}

// Returns a new dictionary that the caller owns. The range is cut to the table: rows 1 to 5 and
// columns 2 to 9 of a table with 3 rows and 4 columns give rows 1 and 2 with columns 2 and 3.
ZoDictionary *ZoTableModel::extract_range(int row1, int col1, int row2, int col2) {
  auto *D = new ZoDictionary;
  if (!dictionary->length()) return D;
  const int lastCol = int(columnsOf(dictionary)) - 1;
  col2 = std::min(col2, lastCol);
  for (int i = row1; i <= row2; ++i) {
    if (i >= int(dictionary->length())) {
      // Reached with nothing gathered only when the range starts below the last row. One row of
      // empty cells then stands in and keeps the column keys.
      if (!D->length()) {
        ZoDictionary cells;
        for (int j = col1; j <= col2; ++j) {
          auto *v = new ZoDictionaryValue;
          char *text = emptyText();
          v->set(const_cast<char *>(key_of(1, j + 1)), &text, ZO_STRING);
          cells.append(v);
        }
        D->append(rowEntry(default_key(1), &cells));
      }
      break;
    }
    ZoDictionary *src = rowCells(dictionary, unsigned(i));
    ZoDictionary cells;
    // A range that starts right of the last column still yields its rows, each with a single empty
    // cell.
    if (col1 > lastCol || !src) {
      auto *v = new ZoDictionaryValue;
      char *text = emptyText();
      v->set(const_cast<char *>(default_key(1)), &text, ZO_STRING);
      cells.append(v);
    } else {
      for (int j = col1; j <= col2; ++j) cells.append(src->at(unsigned(j))->copy());
    }
    D->append(rowEntry(dictionary->at(unsigned(i))->get_key(), &cells));
  }
  return D;
}

// One flag byte stands for one row, and flags past the last row are ignored. The rows are copied
// whole, with their keys.
ZoDictionary *ZoTableModel::extract_rows(const std::uint8_t *flags, int n) {
  auto *D = new ZoDictionary;
  if (!dictionary->length()) return D;
  const int rows = std::min(n, int(dictionary->length()));
  for (int i = 0; i < rows; ++i)
    if (flags[i]) D->append(dictionary->at(unsigned(i))->copy());
  // With no row picked, a single empty row keeps the column keys in the result.
  if (!D->length()) {
    ZoDictionary cells;
    ZoDictionary *first = rowCells(dictionary, 0);
    for (unsigned j = 0; first && j < first->length(); ++j) {
      auto *v = new ZoDictionaryValue;
      char *text = emptyText();
      v->set(first->at(j)->get_key(), &text, ZO_STRING);
      cells.append(v);
    }
    D->append(rowEntry(default_key(1), &cells));
  }
  return D;
}

// Keeps all rows of the table and picks cells within them. A row that ends up with no cells gets
// one empty cell, so it stays in the result.
ZoDictionary *ZoTableModel::extract_cols(const std::uint8_t *flags, int n) {
  auto *D = new ZoDictionary;
  if (!dictionary->length()) return D;
  n = std::min(n, int(columnsOf(dictionary)));
  for (unsigned i = 0; i < dictionary->length(); ++i) {
    ZoDictionary *src = rowCells(dictionary, i);
    ZoDictionary cells;
    for (int k = 0; src && k < n; ++k)
      if (flags[k]) cells.append(src->at(unsigned(k))->copy());
    if (!cells.length()) {
      auto *v = new ZoDictionaryValue;
      char *text = emptyText();
      v->set(const_cast<char *>(default_key(1)), &text, ZO_STRING);
      cells.append(v);
    }
    D->append(rowEntry(dictionary->at(i)->get_key(), &cells));
  }
  return D;
}

// Returns a new dictionary in each mode, so whoever calls it must hand it to a slot or delete it.
ZoDictionary *ZoTableSelectList::build(const ZoTableSelectEntry &e) const {
  ZoTableModel *m = model_;
  switch (e.op_mode) {
    case 1: return m->extract_range(e.row1, e.col1, e.row2, e.col2);
    case 2: return m->extract_rows(e.flags.data(), int(e.flags.size()));
    case 3: return m->extract_cols(e.flags.data(), int(e.flags.size()));
    default: return m->dictionary->copy();
  }
}

void ZoTableSelectList::rebuild_select_slots() {
  for (auto &e : entries_) model_->replace_dict_slot_value(build(*e), e->name.c_str());
}

// The parts are cut from this list's own model and not from the source's table, so the copied
// slots show the new table's data.
void ZoTableSelectList::copy_selects(const ZoTableSelectList &source) {
  for (const auto &src : source.entries_) {
    auto e = std::make_unique<ZoTableSelectEntry>(*src);
    ZoDictionary *value = build(*e);
    // The name is copied before the move, which leaves e null.
    const std::string name = e->name;
    entries_.push_back(std::move(e));
    model_->add_dict_slot(value, name.c_str());
  }
}

// The slot's value is a heap cell that points to the dictionary, so the dictionary can be
// exchanged later without touching the slot. The slot takes over dict, except when a null argument
// makes this return 0.
unsigned ZoTableModel::add_dict_slot(ZoDictionary *dict, const char *name) {
  if (!dict || !name) return 0;
  auto **cell = new ZoDictionary *(dict);
  add_slot(new ZoSlot(NewString(name), ZO_DICTIONARY, cell, static_cast<ZoSlotAction>(&ZoTableModel::dict_slot_setter)));
  return get_slotsize();
}

void ZoTableModel::dict_slot_setter(void *) {}

// Takes over dict in either case: it is deleted if no such slot exists. Otherwise the old
// dictionary is deleted, so pointers into it must not be kept across a refresh.
void ZoTableModel::replace_dict_slot_value(ZoDictionary *dict, const char *name) {
  ZoSlot *slot = get_slot(const_cast<char *>(name));
  auto **cell = slot ? static_cast<ZoDictionary **>(slot->get_value()) : nullptr;
  if (!cell) {
    delete dict;
    return;
  }
  delete *cell;
  *cell = dict;
}

// Names must be unique because slots and their select entries are found by name. A taken name
// brings up a notice, an empty one is refused silently.
bool ZoTableModel::check_dict_slot_name(const char *name) {
  if (!name || !*name) return false;
  if (get_slot(const_cast<char *>(name))) {
    ZONotice(kSection, 1, name);
    return false;
  }
  return true;
}

void ZoTableModel::make_dict(const char *name) {
  ZoDictionary *d = nullptr;
  if (op_mode == 0) {
    d = dictionary->copy();
    select_list->add(0, name);
  } else if (op_mode == 1) {
    // The selection is turned into table positions here, and the entry stores those, so later
    // rebuilds don't depend on the current selection.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    locate(select_row1, select_col1, &r1, &c1);
    locate(select_row2, select_col2, &r2, &c2);
    d = extract_range(r1, c1, r2, c2);
    select_list->add(1, r1, c1, r2, c2, name);
  } else {
    // The flags are bounded by both the table's size and the length of selected_id, so neither is
    // overrun.
    const int n = std::min(op_mode == 2 ? int(data_rows) : int(data_cols), int(selected_id.size()));
    d = op_mode == 2 ? extract_rows(selected_id.data(), n) : extract_cols(selected_id.data(), n);
    select_list->add(op_mode, selected_id.data(), n, name);
  }
  add_dict_slot(d, name);
}

void ZoTableModel::cmd_MakeDict(void *) {
  const char *message = GetZOMessage(kSection, 36);
  std::string title = message ? message : "";
  int refusal = 0;
  // The tests form a chain, so only the first reason that applies is reported.
  if (!dictionary->length()) refusal = 2;
  else if (!TableEdit) refusal = 3;
  else if (user_slot_count() >= kMaxUserSlots) refusal = 22;
  else if (op_mode == 1 && locate(select_row1, select_col1, nullptr, nullptr) != 5) refusal = 21;
  else if ((op_mode == 2 || op_mode == 3) && !any_selected_id()) refusal = 3;
  if (refusal) {
    ZONotice(kSection, refusal);
    return;
  }
  std::string text;
  // Runs until the user cancels or gives a usable name. The last text is put back into the dialog,
  // and it is copied out because the dialog is destroyed at the end of each pass.
  for (;;) {
    NxInputDialog dialog;
    dialog.SetTitle(title.data());
    dialog.SetData(const_cast<char *>(text.c_str()));
    if (!dialog.Popup()) return;
    text = dialog.GetData() ? dialog.GetData() : "";
    if (text.size() > kMaxSlotName) {
      ZONotice(kSection, 23);
      // An overlong name is shortened and offered again instead of being used at once. If the
      // multibyte test on byte 63 gives 1, the cut is made before that byte.
      std::size_t cut = kMaxSlotName;
      if (NxIsMbyteType(reinterpret_cast<const unsigned char *>(text.c_str()), 63) == 1) cut = 63;
      text.resize(cut);
      continue;
    }
    if (!check_dict_slot_name(text.c_str())) continue;
    make_dict(text.c_str());
    return;
  }
}

ZoSlot *ZoTableModel::delete_dict_slot(const char *name) {
  const int index = name ? get_slot_index(const_cast<char *>(name)) : -1;
  // A single test covers both an unknown name, with index -1, and the built-in slots, which can't
  // be deleted.
  if (index < int(kBuiltinSlots)) return nullptr;
  ZoSlot *slot = get_slot_at(unsigned(index));
  // name may point at the slot's own text, which is freed below, while remove_select still needs
  // it.
  std::string kept = name;
  deleting_slot = kept.c_str();
  // Observers are told while the slot and its dictionary still exist, and can read the name from
  // deleting_slot. It stays set through the second notice and is cleared at the end.
  changed(ZOTV_BEFORE_DELETE_SLOT);
  auto **cell = static_cast<ZoDictionary **>(slot->get_value());
  char *slotName = slot->get_name();
  if (cell) delete *cell;
  delete cell;
  // The slot is removed by its name, so that text may be freed only afterwards.
  remove_slot(slotName);
  changed(ZOTV_AFTER_DELETE_SLOT);
  select_list->remove_select(kept.c_str());
  delete[] slotName;
  deleting_slot = nullptr;
  return slot;
}

void ZoTableModel::cmd_DeleteMadeDict(void *) {
  if (!user_slot_count()) {
    ZONotice(kSection, 4);
    return;
  }
  // The names are copied because choosing an item deletes a slot and its name while the menu is
  // still in use.
  std::vector<std::string> names;
  for (unsigned i = kBuiltinSlots; i < get_slotsize(); ++i) names.emplace_back(get_slot_at(i)->get_name());
  // items holds pointers into names, so it is filled only once names is complete; adding more
  // strings could move their text. A null ends the list.
  std::vector<char *> items;
  for (std::string &n : names) items.push_back(n.data());
  items.push_back(nullptr);
  char *title = GetZOMessage(kSection, 37);
  auto *menu = new NxPopupMenu(items.data(), title ? title : "");
  std::vector<TblAction *> actions;
  for (std::size_t i = 0; i < names.size(); ++i) {
    actions.push_back(new TblAction(this, names[i].c_str()));
    menu->AttachMenuAction(actions.back(), int(i));
  }
  delete_menu = menu;
  // delete_menu is set only during this call, so an observer must use the menu before it returns.
  changed(ZOTV_POPUP_DELETE_MENU);
  delete_menu = nullptr;
  // The actions are detached before the menu goes and deleted after it, so the menu never holds a
  // deleted action.
  for (std::size_t i = 0; i < names.size(); ++i) menu->DetachMenuAction(int(i));
  delete menu;
  for (TblAction *a : actions) delete a;
}

void ZoTableModel::refresh_dict_slots() { select_list->rebuild_select_slots(); }

void ZoTableModel::run_main() {
  if (program_text && *program_text) run_entry("main");
  // Refreshed even when there is no program, so the slots match the table in either case.
  refresh_dict_slots();
}

// Besides emptying the cells this gives their columns default keys, since put_cell renames on a
// given key. The range includes to, and does nothing if from is larger.
void ZoTableModel::empty_row_cells(int row, int from, int to) {
  for (int j = from; j <= to; ++j) put_cell(dictionary, row, j, default_key(j + 1), ZO_STRING, emptyText());
}

// Passes no key, so existing columns keep theirs.
void ZoTableModel::blank_row_cells(int row, int from, int to) {
  for (int j = from; j <= to; ++j) put_cell(dictionary, row, j, nullptr, ZO_STRING, emptyText());
}

void ZoTableModel::write_back_dict(ZoDictionary *D, const char *name) {
  ZoTableSelectEntry *e = select_list->find_select(name);
  if (!e || !D) return;
  const int Drows = int(D->length()), Dcols = int(columnsOf(D));
  auto dKey = [&](int i) { return D->at(unsigned(i))->get_key(); };
  auto dCell = [&](int i, int j) -> ZoDictionaryValue * {
    ZoDictionary *cells = rowCells(D, unsigned(i));
    return cells ? cells->at(unsigned(j)) : nullptr;
  };
  const int tableCols = int(columnsOf(dictionary));
  if (e->op_mode == 0) {
    dictionary->set_dict(D);
  } else if (e->op_mode == 1) {
    // The written part is bounded by both the range and the size of D. With row1 1, row2 4 and two
    // rows in D, rEnd is 2, and rows 3 and 4 are blanked further down.
    const int rEnd = std::min(e->row2, e->row1 + Drows - 1), cEnd = std::min(e->col2, e->col1 + Dcols - 1);
    for (int i = e->row1; i <= rEnd; ++i) {
      for (int j = e->col1; j <= cEnd; ++j) copy_cell_into(dictionary, i, j, dCell(i - e->row1, j - e->col1));
      if (unsigned(i) < dictionary->length()) set_key(dictionary, 0, i, dKey(i - e->row1));
      // The width is read again because the copies above may have widened the table.
      const int beyond = std::min(e->col2, std::max(tableCols, int(columnsOf(dictionary))) - 1);
      empty_row_cells(i, cEnd + 1, beyond);
    }
    const int lastRow = std::min(e->row2, int(dictionary->length()) - 1);
    for (int i = rEnd + 1; i <= lastRow; ++i) {
      // Blanked rather than emptied, so the column keys just taken from D survive.
      blank_row_cells(i, e->col1, std::min(e->col2, int(columnsOf(dictionary)) - 1));
      set_key(dictionary, 0, i, default_key(i + 1));
    }
  } else if (e->op_mode == 2) {
    // next counts the rows of D used so far. Flags 1,0,1 with one row in D fill table row 0 and
    // blank row 2; surplus rows of D are not written.
    int next = 0;
    for (int j = 0; j < int(e->flags.size()); ++j) {
      if (!e->flags[std::size_t(j)]) continue;
      const int cols = int(columnsOf(dictionary));
      if (next < Drows) {
        for (int c = 0; c < Dcols; ++c) copy_cell_into(dictionary, j, c, dCell(next, c));
        empty_row_cells(j, Dcols, cols - 1);
        set_key(dictionary, 0, j, dKey(next));
        ++next;
      } else if (j < int(dictionary->length())) {
        blank_row_cells(j, 0, cols - 1);
        set_key(dictionary, 0, j, default_key(j + 1));
      }
    }
  } else if (e->op_mode == 3) {
    const int flagged = int(e->flags.size());
    for (int i = 0; i < std::max(Drows, int(dictionary->length())); ++i) {
      int next = 0;
      for (int k = 0; k < flagged; ++k) {
        if (!e->flags[std::size_t(k)]) continue;
        // next moves on once per flagged column, so flags 0,1,1 send D's cells 0 and 1 to table
        // columns 1 and 2.
        ZoDictionaryValue *v = i < Drows ? dCell(i, next++) : nullptr;
        if (v) copy_cell_into(dictionary, i, k, v);
        else if (i < Drows) empty_row_cells(i, k, k);
        else if (i < int(dictionary->length())) blank_row_cells(i, k, k);
      }
      // Rows beyond the end of D fall back to default keys, although their unflagged cells keep
      // their contents.
      if (unsigned(i) < dictionary->length()) set_key(dictionary, 0, i, i < Drows ? dKey(i) : default_key(i + 1));
    }
  }
  dict_slot_region(*e, D);
}

// The key titles follow a write into a user slot's part of the table.
void ZoTableModel::dict_slot_region(const ZoTableSelectEntry &e, ZoDictionary *) {
  // A range touches known rows and columns, so only those titles are synced. The other modes can
  // change the table's size, and the full sync also empties surplus titles.
  if (e.op_mode == 1) {
    if (title_key_row > 0) sync_key_titles_range(1, e.col1, e.col2);
    if (title_key_col > 0) sync_key_titles_range(0, e.row1, e.row2);
  } else if (title_key_row > 0 || title_key_col > 0) {
    sync_key_titles(2);
  }
}

// Except in mode 0, which drops all rows, the table keeps its size: the cells are emptied, and the
// row and column keys concerned return to their defaults.
void ZoTableModel::clear_dict_region(const char *name) {
  ZoTableSelectEntry *e = select_list->find_select(name);
  if (!e) return;
  const int rows = int(dictionary->length()), cols = int(columnsOf(dictionary));
  if (e->op_mode == 0) {
    dictionary->clear();
  } else if (e->op_mode == 1) {
    for (int i = e->row1; i <= std::min(e->row2, rows - 1); ++i) {
      empty_row_cells(i, e->col1, std::min(e->col2, cols - 1));
      set_key(dictionary, 0, i, default_key(i + 1));
    }
  } else if (e->op_mode == 2) {
    for (int i = 0; i < std::min(int(e->flags.size()), rows); ++i)
      if (e->flags[std::size_t(i)]) {
        empty_row_cells(i, 0, cols - 1);
        set_key(dictionary, 0, i, default_key(i + 1));
      }
  } else {
    for (int i = 0; i < rows; ++i) {
      for (int k = 0; k < std::min(int(e->flags.size()), cols); ++k)
        if (e->flags[std::size_t(k)]) empty_row_cells(i, k, k);
      set_key(dictionary, 0, i, default_key(i + 1));
    }
  }
  dict_slot_region(*e, nullptr);
}
