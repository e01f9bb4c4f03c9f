/*
 * Holds the state of a table model and exposes it as named slots that outside code and the table's
 * own script can set. A slot setter checks its value, stores the field, broadcasts the slot name,
 * passes new counts and header flags on to the sheet, and asks for a fit or repaint through
 * changed(). Changes to the header or the base are bracketed by two keep_selection calls, so that
 * the selection stays on the same cells. locate turns grid positions into an area code with a row
 * and column, which the attribute and merge lists share. New programs and table dictionaries are
 * followed by a script run, and in_script holds back most view updates and refuses changes to the
 * program or its language meanwhile.
 */
#include "veks/table/ZoTableModel.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "wrapper/NxRectangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char *kSection = "ZoTableModel";

// The slot names, in slot order.
constexpr const char *kSlotNames[ZoTableModel::kBuiltinSlots] = {
    "TableDesign",   "TableEdit",     "InputString",   "TableScroll",   "CursorNext",      "CursorDown",
    "dictionary",    "ProgramText",   "ProgramError",  "cellsize_rows", "cellsize_cols",   "index_rows",
    "index_cols",    "title_rows",    "title_cols",    "title_key_row", "title_key_col",   "base_row",
    "base_col",      "data_rows",     "data_cols",     "MakeDict",      "DeleteMadeDict",  "ChangeFrame",
    "ChangeDirection", "MoveTable",   "ResizeTable",   "print",         "LanguageType"};

// The first key handed out is 0. initialize and copy each take a fresh one, so a copy never shares
// its source's key.
int ownerCounter = 0;

// Any nonzero byte becomes exactly 1. The header flags are added up as row and column counts, so a
// stored 7 would shift the whole grid by seven lines.
char boolOf(void *v) { return *static_cast<char *>(v) ? 1 : 0; }

}  // namespace

int ZoTableNextOwnerKey() { return ownerCounter++; }

ZoTableModel::ZoTableModel() { LanguageType = NewString("BASIC"); }

// release keeps LanguageType, so the string is freed here in either case. After a release both
// tested pointers are null, which keeps the destructor from releasing a second time.
ZoTableModel::~ZoTableModel() {
  // A model freed without release still gives back what it holds.
  if (dictionary || sheet) release();
  FreeString(&LanguageType);
}

void ZoTableModel::broadcast(const char *name) { update_slot(const_cast<char *>(name)); }

// The fit goes out before the repaint so that drawing follows the new layout. During a script run
// neither is sent, and a program that sets many slots does not cause a layout for each one.
void ZoTableModel::redraw() {
  if (in_script) return;
  changed(ZOTV_FIT);
  changed(ZOTV_REPAINT);
}

// The sheet is sized from the current counts and flags, so those must be set before this call.
// Assigning the unique pointers frees any earlier store. The selection, frame and subline lists
// are tied to this model, which is why copy builds new lists and copies their contents into them.
void ZoTableModel::make_store() {
  sheet = std::make_unique<ZoTableSheet>(cellsize_rows, index_rows, int(title_rows), int(data_rows), cellsize_cols,
                                         index_cols, int(title_cols), int(data_cols));
  sheet->reset_sheet();
  rt_nofix = std::make_unique<ZoTableMergeList>();
  ct_nofix = std::make_unique<ZoTableMergeList>();
  da_nofix = std::make_unique<ZoTableMergeList>();
  rt_attri = std::make_unique<ZoTableAttrList>(2);
  ct_attri = std::make_unique<ZoTableAttrList>(2);
  da_attri = std::make_unique<ZoTableAttrList>(0);
  select_list = std::make_unique<ZoTableSelectList>(this);
  frame = std::make_unique<ZoTableFrameList>(this);
  subline = std::make_unique<ZoTableSubLineList>(this);
}

// The dictionaries and rectangles are stored over the old pointers without a delete, so a model
// that already holds them has to go through release first.
char ZoTableModel::initialize() {
  owner_key = ZoTableNextOwnerKey();
  cellsize_rows = cellsize_cols = 0;
  data_rows = data_cols = 5;
  title_rows = title_cols = 1;
  index_rows = index_cols = 1;
  base_row = base_col = 1;
  TableDesign = TableEdit = 0;
  move_requested = resize_requested = 0;
  dictionary = new ZoDictionary;
  title_row_dict = new ZoDictionary;
  title_col_dict = new ZoDictionary;
  CursorDown = 0, TableScroll = 1, CursorNext = 0, InputString = 0;
  make_store();
  SetNewString(&program_text, "");
  SetNewString(&program_error, "");
  SetNewString(&LanguageType, "BASIC");
  language_kind = 0;
  release_script_bridge();
  make_script_bridge();
  in_script = in_load_script = 0;
  // One flag array serves both rows and columns, so it takes the longer axis, which is 5 with the
  // default counts.
  max_id = int(std::max(data_rows, data_cols));
  selected_id.assign(std::size_t(max_id), 0);
  // The header flags and title counts above must be in place by now, because they decide where the
  // first data cell lies in the grid. The selection starts as that single cell.
  select_row1 = select_row2 = first_grid_row();
  select_col1 = select_col2 = first_grid_col();
  op_mode = 1;
  table_rect = new NxRectangle(7, 7, 0, 0);
  title_key_row = title_key_col = 1;
  program_state = 0;
  resize_called = 0;
  resize_rect = new NxRectangle(0, 0, 0, 0);
  palette = std::make_unique<ZoTablePalette>();
  return 1;
}

void ZoTableModel::init_slots() {
  if (slots_made) return;
  struct Def {
    int type;
    void *field;
    void (ZoTableModel::*setter)(void *);
  };
  // Row i here belongs to name i in kSlotNames, so both tables must change together, along with
  // kBuiltinSlots. Each slot gets the address of the field rather than its value, so replacing a
  // string or dictionary pointer needs no new slot. Commands have no field.
  const Def defs[kBuiltinSlots] = {
      {ZO_BOOLEAN, &TableDesign, &ZoTableModel::set_TableDesign},
      {ZO_BOOLEAN, &TableEdit, &ZoTableModel::set_TableEdit},
      {ZO_BOOLEAN, &InputString, &ZoTableModel::set_InputString},
      {ZO_BOOLEAN, &TableScroll, &ZoTableModel::set_TableScroll},
      {ZO_BOOLEAN, &CursorNext, &ZoTableModel::set_CursorNext},
      {ZO_BOOLEAN, &CursorDown, &ZoTableModel::set_CursorDown},
      {ZO_DICTIONARY, &dictionary, &ZoTableModel::set_dictionary},
      {ZO_STRING, &program_text, &ZoTableModel::set_ProgramText},
      {ZO_STRING, &program_error, &ZoTableModel::set_ProgramError},
      {ZO_BOOLEAN, &cellsize_rows, &ZoTableModel::set_cellsize_rows},
      {ZO_BOOLEAN, &cellsize_cols, &ZoTableModel::set_cellsize_cols},
      {ZO_BOOLEAN, &index_rows, &ZoTableModel::set_index_rows},
      {ZO_BOOLEAN, &index_cols, &ZoTableModel::set_index_cols},
      {ZO_NUMBER, &title_rows, &ZoTableModel::set_title_rows},
      {ZO_NUMBER, &title_cols, &ZoTableModel::set_title_cols},
      {ZO_NUMBER, &title_key_row, &ZoTableModel::set_title_key_row},
      {ZO_NUMBER, &title_key_col, &ZoTableModel::set_title_key_col},
      {ZO_NUMBER, &base_row, &ZoTableModel::set_base_row},
      {ZO_NUMBER, &base_col, &ZoTableModel::set_base_col},
      {ZO_NUMBER, &data_rows, &ZoTableModel::set_data_rows},
      {ZO_NUMBER, &data_cols, &ZoTableModel::set_data_cols},
      {ZO_COMMAND, nullptr, &ZoTableModel::cmd_MakeDict},
      {ZO_COMMAND, nullptr, &ZoTableModel::cmd_DeleteMadeDict},
      {ZO_COMMAND, nullptr, &ZoTableModel::cmd_ChangeFrame},
      {ZO_COMMAND, nullptr, &ZoTableModel::cmd_ChangeDirection},
      {ZO_COMMAND, nullptr, &ZoTableModel::cmd_MoveTable},
      {ZO_COMMAND, nullptr, &ZoTableModel::cmd_ResizeTable},
      {ZO_COMMAND, nullptr, &ZoTableModel::cmd_print},
      {ZO_STRING, &LanguageType, &ZoTableModel::set_LanguageType},
  };
  for (unsigned i = 0; i < kBuiltinSlots; ++i)
    add_slot(new ZoSlot(const_cast<char *>(kSlotNames[i]), defs[i].type, defs[i].field,
                        static_cast<ZoSlotAction>(defs[i].setter)));
  slots_made = 1;
}

void ZoTableModel::free_store() {
  sheet.reset();
  rt_nofix.reset(), ct_nofix.reset(), da_nofix.reset();
  rt_attri.reset(), ct_attri.reset(), da_attri.reset();
  select_list.reset();
  frame.reset(), subline.reset();
  palette.reset();
}

// Everything freed here by delete is also set to null, and the built-in slots stay registered
// because they point at members of the model.
char ZoTableModel::release() {
  FreeString(&program_text);
  FreeString(&program_error);
  FreeString(&error_text);
  release_script_bridge();
  free_store();
  delete table_rect, table_rect = nullptr;
  delete resize_rect, resize_rect = nullptr;
  delete dictionary, dictionary = nullptr;
  delete title_row_dict, title_row_dict = nullptr;
  delete title_col_dict, title_col_dict = nullptr;
  selected_id.clear();
  // Slots past the built-in ones are dictionary slots that own three things: the dictionary, the
  // heap cell pointing to it, and the name. They are taken from the end until only the built-in
  // slots are left.
  while (get_slotsize() > kBuiltinSlots) {
    ZoSlot *slot = get_slot_at(get_slotsize() - 1);
    auto **cell = static_cast<ZoDictionary **>(slot->get_value());
    char *name = slot->get_name();
    if (cell) delete *cell;
    delete cell;
    // The slot is looked up by this name, so the characters must live until the removal is done.
    remove_slot(name);
    delete[] name;
  }
  return 1;
}

// Area codes are those returned by locate: 3 for row titles, 4 for column titles and 5 for data.
// Other areas have no list and give null. The model keeps ownership, and the pointer dies with the
// next make_store or free_store.
ZoTableMergeList *ZoTableModel::merges_of(int area) const {
  return area == 3 ? rt_nofix.get() : area == 4 ? ct_nofix.get() : area == 5 ? da_nofix.get() : nullptr;
}

ZoTableAttrList *ZoTableModel::attrs_of(int area) const {
  return area == 3 ? rt_attri.get() : area == 4 ? ct_attri.get() : area == 5 ? da_attri.get() : nullptr;
}

// The caller receives a new model with its own dictionaries, store and script bridge. Nothing that
// is owned through a pointer is shared with the source.
ZoSimpleModel *ZoTableModel::copy() {
  auto *m = new ZoTableModel;
  m->init_slots();
  m->owner_key = ZoTableNextOwnerKey();
  m->data_rows = data_rows, m->data_cols = data_cols, m->title_rows = title_rows, m->title_cols = title_cols;
  m->index_rows = index_rows, m->index_cols = index_cols, m->base_row = base_row, m->base_col = base_col;
  m->TableDesign = TableDesign, m->TableEdit = TableEdit;
  m->cellsize_rows = cellsize_rows, m->cellsize_cols = cellsize_cols;
  m->table_rect = static_cast<NxRectangle *>(table_rect->Copy());
  m->dictionary = dictionary->copy();
  m->title_row_dict = title_row_dict->copy();
  m->title_col_dict = title_col_dict->copy();
  // The counts and flags copied above size the new store, and the copy calls below need its lists
  // to exist.
  m->make_store();
  m->sheet->copy_sheet(*sheet);
  m->rt_nofix->copy_merges(*rt_nofix), m->ct_nofix->copy_merges(*ct_nofix), m->da_nofix->copy_merges(*da_nofix);
  m->rt_attri->copy_attrs(*rt_attri), m->ct_attri->copy_attrs(*ct_attri), m->da_attri->copy_attrs(*da_attri);
  m->select_list->copy_selects(*select_list);
  m->frame->copy(*frame), m->subline->copy(*subline);
  // A null text becomes an empty one, so the test of its first character below can dereference it.
  m->program_text = NewString(program_text ? program_text : "");
  m->program_error = NewString(program_error ? program_error : "");
  SetNewString(&m->LanguageType, language_kind == 1 ? "C" : "BASIC");
  m->language_kind = language_kind;
  m->make_script_bridge();
  m->program_state = 0;
  // The program is parsed in the copy but its main entry is not run, since the table contents have
  // already been copied.
  if (*m->program_text) {
    m->program_state = -1;
    m->parse_program();
  }
  m->refresh_dict_slots();
  // The limit and the flags are copied as a pair, because toggle_selected_ids checks against
  // max_id and then indexes the vector.
  m->max_id = max_id;
  m->selected_id = selected_id;
  m->select_col1 = select_col1, m->select_row1 = select_row1, m->select_col2 = select_col2,
  m->select_row2 = select_row2;
  m->title_key_row = title_key_row, m->title_key_col = title_key_col;
  m->CursorDown = CursorDown, m->TableScroll = TableScroll, m->CursorNext = CursorNext,
  m->InputString = InputString;
  m->op_mode = op_mode;
  m->resize_called = resize_called;
  m->resize_rect = static_cast<NxRectangle *>(resize_rect->Copy());
  m->palette = std::make_unique<ZoTablePalette>();
  m->changed(ZOTV_END_EDIT);
  return m;
}

char ZoTableModel::set_slot_at(unsigned i, void *value) {
  // Both requests are dropped at the start of every assignment, so a pending move or resize does
  // not outlive the next slot that is set.
  move_requested = resize_requested = 0;
  if (i < kBuiltinSlots) return ZoSimpleModel::set_slot_at(i, value);
  ZoSlot *slot = get_slot_at(i);
  if (!slot) return 0;
  if (slot->get_type() == ZO_COMMAND) {
    ZONotice(static_cast<ZoSimpleVek *>(nullptr), "ZoSimpleModel", 1);
    return 0;
  }
  // The value is the address of a dictionary pointer, and null at either level is refused. An
  // empty dictionary skips the shape check and means that the region of this slot is to be
  // cleared.
  ZoDictionary *d = value ? *static_cast<ZoDictionary **>(value) : nullptr;
  if (!d) return 0;
  if (d->length() && !is_table_dict(d)) {
    ZONotice(kSection, 20);
    return 0;
  }
  if (d->length()) {
    // Filling the rows changes the dictionary, so it is done on a copy and the caller's dictionary
    // stays as it was.
    ZoDictionary *filled = d->copy();
    fill_rows(filled);
    write_back_dict(filled, slot->get_name());
    delete filled;
  } else {
    clear_dict_region(slot->get_name());
  }
  run_main();
  broadcast_tables();
  changed(ZOTV_REPAINT);
  return 1;
}

// Plain flags.

void ZoTableModel::set_TableDesign(void *v) { TableDesign = boolOf(v), broadcast("TableDesign"); }
void ZoTableModel::set_InputString(void *v) { InputString = boolOf(v), broadcast("InputString"); }
void ZoTableModel::set_TableScroll(void *v) { TableScroll = boolOf(v), broadcast("TableScroll"); }
void ZoTableModel::set_CursorNext(void *v) { CursorNext = boolOf(v), broadcast("CursorNext"); }
void ZoTableModel::set_CursorDown(void *v) { CursorDown = boolOf(v), broadcast("CursorDown"); }

// The highlight is hidden while the old mode is still stored and shown again only after the new
// one is in place. The final on or off message is sent even during a script run, unlike the
// others.
void ZoTableModel::set_TableEdit(void *v) {
  if (!in_script) changed(ZOTV_HIDE_HIGHLIGHT);
  TableEdit = boolOf(v);
  broadcast("TableEdit");
  if (!in_script) {
    if (in_load_script != 1) changed(ZOTV_END_EDIT);
    if (TableEdit) changed(ZOTV_SHOW_HIGHLIGHT);
  }
  changed(TableEdit ? ZOTV_EDIT_ON : ZOTV_EDIT_OFF);
}

void ZoTableModel::set_ProgramError(void *v) {
  SetNewString(&program_error, *static_cast<char **>(v) ? *static_cast<char **>(v) : "");
  broadcast("ProgramError");
}

void ZoTableModel::broadcast_tables() {
  broadcast("dictionary");
  for (unsigned i = kBuiltinSlots; i < get_slotsize(); ++i) update_slot(i);
}

// The entry runs only if the parse succeeded. The dictionary slots are refreshed before the
// broadcast because broadcast_tables walks the slot list by index.
void ZoTableModel::after_program_change() {
  if (parse_program() && run_entry("main")) {
    refresh_dict_slots();
    broadcast_tables();
    changed(ZOTV_REPAINT);
  }
}

void ZoTableModel::set_ProgramText(void *v) {
  const char *text = v ? *static_cast<char **>(v) : nullptr;
  if (!text) return;
  // The program under way stays as it is until its run ends.
  if (in_script) {
    add_error(25, "ProgramText");
    broadcast("ProgramText");
    return;
  }
  SetNewString(&program_text, text);
  broadcast("ProgramText");
  after_program_change();
}

void ZoTableModel::set_LanguageType(void *v) {
  char *text = v ? *static_cast<char **>(v) : nullptr;
  // Case does not matter, so "basic" is accepted and later stored as "BASIC". A null text matches
  // neither language and takes the refusal path, which broadcasts the slot so that listeners see
  // the kept value.
  const bool basic = text && strcasecmp(text, "BASIC") == 0, c = text && strcasecmp(text, "C") == 0;
  if (!basic && !c) {
    ZONotice(kSection, 60);
    broadcast("LanguageType");
    return;
  }
  // This test comes before the script check, so a program may assign the language already in use
  // without raising an error.
  if ((basic && language_kind == 0) || (c && language_kind == 1)) {
    broadcast("LanguageType");
    return;
  }
  // Changing the language deletes the interpreter, which must not happen
  // under the table's own run.
  if (in_script) {
    add_error(62);
    broadcast("LanguageType");
    return;
  }
  // The kind is set before the bridge is built, as in copy. The existing program text is then
  // parsed again under the new language.
  language_kind = basic ? 0 : 1;
  make_script_bridge();
  SetNewString(&LanguageType, basic ? "BASIC" : "C");
  broadcast("LanguageType");
  after_program_change();
}

void ZoTableModel::set_dictionary(void *v) {
  ZoDictionary *d = v ? *static_cast<ZoDictionary **>(v) : nullptr;
  if (!d) return;
  if (d->length() && !is_table_dict(d)) {
    ZONotice(kSection, 20);
    return;
  }
  // The slot can be handed the model's own dictionary, for instance after an edit in place, and
  // that one must not be copied onto itself.
  if (d != dictionary) dictionary->set_dict(d);
  if (dictionary->length()) {
    fill_rows(dictionary);
  } else {
    // With an empty table, titles that hold nothing but the key line are cleared too. If the
    // column titles have one entry and the key row is 1, or the first row title has one cell and
    // the key column is 1, no other title would be lost.
    if (title_key_row == 1 && title_col_dict->length() == 1) title_col_dict->clear();
    if (title_key_col == 1 && title_row_dict->length()) {
      ZoDictionaryValue *first = title_row_dict->at(0u);
      auto *cells = first && first->get_type() == ZO_DICTIONARY ? *static_cast<ZoDictionary **>(first->get_value())
                                                                : nullptr;
      if (cells && cells->length() == 1) title_row_dict->clear();
    }
  }
  // The program may change the dictionary, so keys are normalized and key titles synchronized only
  // after it has run, and the broadcast then carries the final state.
  run_main();
  normalize_keys(dictionary);
  if (title_key_row > 0 || title_key_col > 0) sync_key_titles(2);
  broadcast_tables();
  if (!in_script) changed(ZOTV_REPAINT);
}

// Keeping the selection while the header changes, for rows or, with the
// two axes exchanged, for columns: which 0 cell-size, 1 index, 2 title
// count, 3 base.
void ZoTableModel::keep_selection(bool rows, int phase, int which) {
  // s1 and s2 are the selection ends along the axis that changes, and x1 and x2 those on the other
  // axis. Phase 0 runs with the old header value and phase 1 with the new one, so the caller must
  // change the field between the two calls.
  int &s1 = rows ? select_row1 : select_col1, &s2 = rows ? select_row2 : select_col2;
  int &x1 = rows ? select_col1 : select_row1, &x2 = rows ? select_col2 : select_row2;
  const int cs = rows ? cellsize_rows : cellsize_cols, ix = rows ? index_rows : index_cols;
  const int titles = int(rows ? title_rows : title_cols);
  const int xHead = rows ? cellsize_cols + index_cols : cellsize_rows + index_rows;
  if (which == 1) {
    if (cs == 1 && s1 == 0) return;
    // The old flag is taken off and the new one added. Switching the index row off moves grid row
    // 3 to 2 in phase 0, and phase 1 then adds 0.
    const int by = phase == 0 ? -ix : ix;
    s1 += by, s2 += by;
    return;
  }
  if (which == 0) {
    // Between the phases the ends are counted as if there were no cell-size line. Row 3 becomes 2,
    // and returns to 3 only if the new flag is 1.
    if (phase == 1) {
      s1 += cs, s2 += cs;
    } else if (cs && s1 == 0) {
      // Off the cell-size row: to the index row over data, else to the first title.
      const int to = x1 >= (rows ? first_grid_col() : first_grid_row()) ? ix : titles + ix;
      // Here the selection began on the cell-size line itself, which may vanish. With one index
      // row and two title rows, the target is 1 when x1 is over the data columns and 3 otherwise.
      // An x1 still inside the cell-size or index columns is moved past them.
      if (x1 < xHead) x1 = x2 = xHead;
      s1 = to, s2 += to;
    } else {
      s1 -= cs, s2 -= cs;
    }
    return;
  }
  if (phase == 0) {
    // Title and base changes move the grid under the selection, so both ends are saved as area
    // positions: slots 0 and 1 for the first end, 2 and 3 for the second. Slot 4 keeps the area of
    // the second end, which decides for both.
    area_scratch[4] = locate(select_row2, select_col2, &area_scratch[2], &area_scratch[3]);
    locate(select_row1, select_col1, &area_scratch[0], &area_scratch[1]);
    return;
  }
  const int area = area_scratch[4], k = rows ? 0 : 1;
  const int B = rows ? first_data_row() : first_data_col(), F = rows ? first_grid_row() : first_grid_col();
  const bool fromData = area == 5 || area == (rows ? 3 : 4), inTitles = area == (rows ? 4 : 3);
  if (which == 2) {
    if (fromData) {
      // Data row 0 shown at grid row 2 goes to row 3 when a second title row moves the first data
      // line from 2 to 3.
      s1 = area_scratch[k] + F - B;
      s2 = area_scratch[k + 2] + F - B;
    } else if (inTitles) {
      const int head = cs + ix, last = head + titles - 1;
      // Ends inside the titles are limited to the last title left. Going from three titles to one,
      // with a header of one line, turns end 3 into 1. With no titles left, both ends fall on the
      // line after the header.
      s1 = titles == 0 ? head : std::min(head + area_scratch[k], last);
      s2 = titles == 0 ? head : std::min(head + area_scratch[k + 2], last);
    }
    return;
  }
  if (fromData) {
    // After a base change, ends scrolled off before the new base stay on the first data line. With
    // F at 2 and B moving from 0 to 2, data row 4 goes from grid row 6 to 4, while data row 1 goes
    // to 2.
    s1 = s2 = F;
    if (area_scratch[k] > B) s1 = std::min(F + area_scratch[k] - B, kMaxCount);
    if (area_scratch[k + 2] > B) s2 = std::min(F + area_scratch[k + 2] - B, kMaxCount);
  }
}

// The sheet is updated before redraw, since the views measure the new layout from it.
void ZoTableModel::flag_setter(void *v, char &field, const char *name, int which, bool rows) {
  auto keep = [&](int phase) { keep_selection(rows, phase, which); };
  keep(0);
  field = boolOf(v);
  keep(1);
  broadcast(name);
  if (which == 0) rows ? sheet->set_cellsize_rows(field) : sheet->set_cellsize_cols(field);
  else rows ? sheet->set_index_rows(field) : sheet->set_index_cols(field);
  redraw();
}

void ZoTableModel::set_cellsize_rows(void *v) { flag_setter(v, cellsize_rows, "cellsize_rows", 0, true); }
void ZoTableModel::set_cellsize_cols(void *v) { flag_setter(v, cellsize_cols, "cellsize_cols", 0, false); }
void ZoTableModel::set_index_rows(void *v) { flag_setter(v, index_rows, "index_rows", 1, true); }
void ZoTableModel::set_index_cols(void *v) { flag_setter(v, index_cols, "index_cols", 1, false); }

// The range is tested before the fraction is cut, so 2.9 is taken as 2 but -0.5 is refused. A
// refused or unchanged value is still broadcast, which puts listeners back on the stored count.
void ZoTableModel::title_count_setter(void *v, bool rows) {
  double &field = rows ? title_rows : title_cols;
  const char *name = rows ? "title_rows" : "title_cols";
  const double value = *static_cast<double *>(v);
  if (!std::isfinite(value) || value < 0 || value > kMaxTitles) {
    ZONotice(kSection, rows ? 8 : 9);
    broadcast(name);
    return;
  }
  const double n = std::trunc(value);
  if (n == field) {
    broadcast(name);
    return;
  }
  keep_selection(rows, 0, 2);
  field = n;
  keep_selection(rows, 1, 2);
  broadcast(name);
  rows ? sheet->set_title_row_count(int(n)) : sheet->set_title_col_count(int(n));
  redraw();
}

void ZoTableModel::set_title_rows(void *v) { title_count_setter(v, true); }
void ZoTableModel::set_title_cols(void *v) { title_count_setter(v, false); }

// Zero is allowed and means that no title line acts as the key, as the tests for values above zero
// in set_dictionary show.
void ZoTableModel::key_setter(void *v, bool row) {
  double &field = row ? title_key_row : title_key_col;
  const char *name = row ? "title_key_row" : "title_key_col";
  const double value = *static_cast<double *>(v);
  if (!std::isfinite(value) || value < 0 || value > kMaxTitles) {
    ZONotice(kSection, row ? 33 : 34);
    broadcast(name);
    return;
  }
  const double n = std::trunc(value);
  if (n == field) {
    broadcast(name);
    return;
  }
  field = n;
  sync_key_titles(row ? 1 : 0);
  broadcast(name);
  if (!in_script && n <= (row ? title_rows : title_cols)) changed(ZOTV_REPAINT);
}

void ZoTableModel::set_title_key_row(void *v) { key_setter(v, true); }
void ZoTableModel::set_title_key_col(void *v) { key_setter(v, false); }

// The slot value counts from 1 and the index functions from 0, so 4 becomes index 3. An invalid or
// unchanged value applies the current base again, which refits the view and broadcasts the old
// number.
void ZoTableModel::base_setter(void *v, bool row) {
  double &field = row ? base_row : base_col;
  const double count = row ? data_rows : data_cols;
  const double value = *static_cast<double *>(v);
  const bool valid = std::isfinite(value) && value >= 1 && value <= count;
  const double n = valid ? std::trunc(value) : 0;
  if (valid && n != field) {
    row ? set_base_row_index(int(n) - 1) : set_base_col_index(int(n) - 1);
    if (!in_script) changed(ZOTV_REPAINT);
    return;
  }
  if (!valid) ZONotice(kSection, row ? 6 : 7);
  row ? set_base_row_index(int(field) - 1) : set_base_col_index(int(field) - 1);
}

void ZoTableModel::set_base_row(void *v) { base_setter(v, true); }
void ZoTableModel::set_base_col(void *v) { base_setter(v, false); }

// The index is not checked here, so callers must keep it from 0 to one less than the data row
// count.
void ZoTableModel::set_base_row_index(int i) {
  keep_selection(true, 0, 3);
  base_row = i + 1;
  keep_selection(true, 1, 3);
  if (!in_script) changed(ZOTV_FIT);
  broadcast("base_row");
}

void ZoTableModel::set_base_col_index(int i) {
  keep_selection(false, 0, 3);
  base_col = i + 1;
  keep_selection(false, 1, 3);
  if (!in_script) changed(ZOTV_FIT);
  broadcast("base_col");
}

void ZoTableModel::data_count_setter(void *v, bool rows) {
  double &field = rows ? data_rows : data_cols;
  const double other = rows ? data_cols : data_rows;
  const char *name = rows ? "data_rows" : "data_cols";
  const double value = *static_cast<double *>(v);
  // NaN and infinity become 0 here, so later comparisons work on an ordinary number. The cell
  // limit is tested on doubles, where the product of two large counts cannot overflow an int.
  const double n = std::isfinite(value) ? std::trunc(value) : 0;
  if (std::isfinite(value) && n == field) {
    broadcast(name);
    return;
  }
  int notice = 0;
  if (!std::isfinite(value) || n < 1 || n > kMaxCount) notice = rows ? 10 : 11;
  else if (n * other > kMaxDataCells) notice = rows ? 30 : 31;
  if (notice) {
    ZONotice(kSection, notice);
    broadcast(name);
    return;
  }
  field = n;
  broadcast(name);
  double &base = rows ? base_row : base_col;
  // The base must stay inside the table. Cutting ten rows to four with the base at 7 leaves it at
  // 4, and its slot is broadcast as well.
  if (base > n) {
    base = n;
    broadcast(rows ? "base_row" : "base_col");
  }
  rows ? sheet->set_data_row_count(int(n)) : sheet->set_data_col_count(int(n));
  resize_selected_ids();
  redraw();
}

void ZoTableModel::set_data_rows(void *v) { data_count_setter(v, true); }
void ZoTableModel::set_data_cols(void *v) { data_count_setter(v, false); }

// The command only records the wish, and nothing is moved at this point.
void ZoTableModel::cmd_MoveTable(void *) { move_requested = 1; }
void ZoTableModel::cmd_ResizeTable(void *) { resize_requested = 1; }
void ZoTableModel::cmd_print(void *) { changed(ZOTV_PRINT); }

// The grid.

int ZoTableModel::locate(int r, int c, int *row, int *col) const {
  // The areas are 0 for the corner, 1 and 2 for the index column and row, 3 and 4 for row and
  // column titles, 5 for data, and 6 and 7 for the cell-size column and row. Either output pointer
  // may be null. Positions past the last data row or column are not refused.
  const int CR = cellsize_rows, IR = index_rows, CC = cellsize_cols, IC = index_cols;
  const int FR = first_grid_row(), FC = first_grid_col(), BR = first_data_row(), BC = first_data_col();
  auto give = [&](int area, int rr, int cc) {
    if (row) *row = rr;
    if (col) *col = cc;
    return area;
  };
  if (r < CR && c < CC) return give(0, r, c);
  if (r < CR) return give(7, r, c - CC + BC);
  if (c < CC) return give(6, r - CR + BR, c);
  // The corner is tested before the index lines, because the index row also crosses the title
  // columns and would otherwise claim those cells.
  if (r < FR && c < FC) return give(0, r, c);
  if (r < CR + IR) return give(2, r - CR, c - FC + BC);
  if (c < CC + IC) return give(1, r - FR + BR, c - CC);
  if (r < FR) return give(4, r - CR - IR, c - FC + BC);
  if (c < FC) return give(3, r - FR + BR, c - CC - IC);
  // Data positions are shifted by the base. With the first data line at grid row 2 and data row 2
  // scrolled to the top, grid row 4 is data row 4.
  return give(5, r - FR + BR, c - FC + BC);
}

// The row is a grid position, tested in the same order as in locate. For data the base is added,
// so the size goes to the row that is on screen and not to the one with the same number in an
// unscrolled table.
void ZoTableModel::set_row_size(int r, int size) {
  const int CR = cellsize_rows, IR = index_rows;
  if (r < CR) sheet->cell_height = size;
  else if (r < CR + IR) sheet->index_height = size;
  else if (r < first_grid_row()) sheet->set_title_row_height(r - CR - IR, size);
  else sheet->set_data_row_height(r - first_grid_row() + first_data_row(), size);
}

void ZoTableModel::set_col_size(int c, int size) {
  const int CC = cellsize_cols, IC = index_cols;
  if (c < CC) sheet->cell_width = size;
  else if (c < CC + IC) sheet->index_width = size;
  else if (c < first_grid_col()) sheet->set_title_col_width(c - CC - IC, size);
  else sheet->set_data_col_width(c - first_grid_col() + first_data_col(), size);
}

// Spans below 1 are raised to 1, so a block covers at least its own cell. Areas without a merge
// list are ignored.
void ZoTableModel::add_nofix(int row, int col, int rows, int cols, int area) {
  if (ZoTableMergeList *list = merges_of(area)) list->set_merge(row, col, std::max(rows, 1), std::max(cols, 1));
}

// Selection flags.

void ZoTableModel::clear_selected_ids() { std::fill(selected_id.begin(), selected_id.end(), 0); }

void ZoTableModel::toggle_selected_ids(int from, int to) {
  // A range that leaves the array is dropped whole, not cut to fit. The ends may come in either
  // order, so 3 to 1 flips flags 1, 2 and 3, and a second call with the same range restores them.
  if (from < 0 || to < 0 || from >= max_id || to >= max_id) return;
  if (from > to) std::swap(from, to);
  for (int i = from; i <= to; ++i) selected_id[std::size_t(i)] ^= 1;
}

// Flags that still fit keep their state and added ones start at 0. This has to follow the change
// of the counts, which it reads.
void ZoTableModel::resize_selected_ids() {
  max_id = int(std::max(data_rows, data_cols));
  selected_id.resize(std::size_t(max_id), 0);
}

bool ZoTableModel::any_selected_id() const {
  // Mode 2 reads the flags as rows, and other modes read them as columns. The limit matters
  // because the array has the length of the longer axis: with ten rows and three columns, a flag
  // at 7 says nothing about columns.
  const int n = std::min(op_mode == 2 ? int(data_rows) : int(data_cols), int(selected_id.size()));
  for (int i = 0; i < n; ++i)
    if (selected_id[std::size_t(i)] == 1) return true;
  return false;
}

// Turns the text direction of the selected cells that show a text: titles
// that exist and are not covered by another cell's block, data cells with a
// non-empty string.
void ZoTableModel::cmd_ChangeDirection(void *) {
  if (!TableEdit || ((op_mode == 2 || op_mode == 3) && !any_selected_id())) {
    ZONotice(kSection, 17);
    return;
  }
  const double keptRow = base_row, keptCol = base_col;
  // Outside mode 1 the loops cover the table from its first line, so the base is set to 1 while
  // locate maps positions. Mode 1 works on the selection as displayed and needs the current base.
  // The change is temporary and not broadcast, and the old base must be put back before the
  // repaint.
  if (op_mode != 1) base_row = base_col = 1;
  // Each call reverses the stored direction, so a loop must visit a cell once only, as a second
  // visit would undo the first.
  auto turn = [&](int r, int c) {
    int row = 0, col = 0;
    const int area = locate(r, c, &row, &col);
    ZoTableAttrList *attrs = attrs_of(area);
    if (!attrs) return;
    if (area == 3 || area == 4) {
      if (!(area == 3 ? get_row_title(row, col) : get_col_title(row, col))) return;
      // In a merged block only its first cell carries the text, so the covered titles are skipped.
      const ZoTableMerge *b = merges_of(area)->find_merge(row, col);
      if (b && (b->row != row || b->col != col)) return;
    } else {
      ZoDictionaryValue *v = get_cell(row, col);
      if (!v || v->get_type() != ZO_STRING || !**static_cast<char **>(v->get_value())) return;
    }
    int ver = 0;
    attrs->get_attr(row, col, nullptr, &ver, nullptr);
    attrs->set_vertical(row, col, !ver);
  };
  const int FR = first_grid_row(), FC = first_grid_col();
  // The loops run over grid positions, header included. The header lines fall out in turn, because
  // their areas have no attribute list.
  const int rows = FR + int(data_rows), cols = FC + int(data_cols);
  if (op_mode == 0) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) turn(r, c);
  } else if (op_mode == 1) {
    // The selection may have been drawn backwards, so its ends are put in order first.
    for (int r = std::min(select_row1, select_row2); r <= std::max(select_row1, select_row2); ++r)
      for (int c = std::min(select_col1, select_col2); c <= std::max(select_col1, select_col2); ++c) turn(r, c);
  } else {
    const int n = std::min(op_mode == 2 ? int(data_rows) : int(data_cols), int(selected_id.size()));
    for (int i = 0; i < n; ++i) {
      if (!selected_id[std::size_t(i)]) continue;
      if (op_mode == 2)
        for (int c = 0; c < cols; ++c) turn(FR + i, c);
      else
        for (int r = 0; r < rows; ++r) turn(r, FC + i);
    }
  }
  base_row = keptRow, base_col = keptCol;
  changed(ZOTV_REPAINT);
}
