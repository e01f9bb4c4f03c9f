#pragma once
// The model of the table vek: cell values as a dictionary of rows, row and
// column titles, the layout of the grid (cell-size, index, title and data
// rows and columns, the first shown data row and column), the selection,
// the cell store of each area, the sheet, the table program and the user
// dictionary slots made from parts of the table. Its 29 built-in slots are
// the table's interface to connected veks and to its own script; the vek
// hears of every change through changed(code) as update_view(code).
#include "kernel/model/ZoSimpleModel.h"
#include "veks/table/ZoTableFrames.h"
#include "veks/table/ZoTableStore.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZoDictionary;
class ZoDictionaryValue;
class NxRectangle;
class NxPopupMenu;
class ZoSimpleVek;
class ZoTableSlotBridge;
class ZoSave;
class ZoTagList;
struct ZoTableRecordRead;

// update_view codes the model sends.
enum ZoTableViewCode : int {
  ZOTV_REPAINT = 0,
  ZOTV_END_EDIT = 1,
  ZOTV_FIT = 2,
  ZOTV_PRINT = 3,
  ZOTV_HIDE_HIGHLIGHT = 4,
  ZOTV_SHOW_HIGHLIGHT = 5,
  ZOTV_REPAINT_CELL = 6,
  ZOTV_BEFORE_DELETE_SLOT = 9,
  ZOTV_AFTER_DELETE_SLOT = 10,
  ZOTV_POPUP_DELETE_MENU = 11,
  ZOTV_EDIT_ON = 12,
  ZOTV_EDIT_OFF = 13,
};

class ZoTableModel : public ZoSimpleModel {
 public:
  static constexpr unsigned kBuiltinSlots = 29;
  static constexpr unsigned kMaxUserSlots = 20;
  static constexpr int kMaxDataCells = 65536;
  static constexpr int kMaxCount = 32767;
  static constexpr int kMaxTitles = 10;
  static constexpr unsigned kMaxSlotName = 64;

  ZoTableModel();
  ~ZoTableModel() override;

  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  // The record's parts: what a load read, checked and taken; the oldest
  // layout's reader; the field names of the common format.
  bool apply_record(ZoTableRecordRead &record);
  bool read_old_record(ZoSave *save, ZoTableRecordRead &record);
  static char tag_fields(ZoTagList *tags);
  // Frames on the selection, as the frame command's dialog gave them.
  void apply_frame(int width, int style, int color, std::uint32_t sides);
  void init_slots() override;
  char initialize() override;
  char release() override;
  char set_slot_at(unsigned i, void *value) override;
  ZoSimpleModel *copy() override;

  // Slot setters, in slot order.
  void set_TableDesign(void *v);
  void set_TableEdit(void *v);
  void set_InputString(void *v);
  void set_TableScroll(void *v);
  void set_CursorNext(void *v);
  void set_CursorDown(void *v);
  void set_dictionary(void *v);
  void set_ProgramText(void *v);
  void set_ProgramError(void *v);
  void set_cellsize_rows(void *v);
  void set_cellsize_cols(void *v);
  void set_index_rows(void *v);
  void set_index_cols(void *v);
  void set_title_rows(void *v);
  void set_title_cols(void *v);
  void set_title_key_row(void *v);
  void set_title_key_col(void *v);
  void set_base_row(void *v);
  void set_base_col(void *v);
  void set_data_rows(void *v);
  void set_data_cols(void *v);
  void cmd_MakeDict(void *v);
  void cmd_DeleteMadeDict(void *v);
  void cmd_ChangeFrame(void *v);
  void cmd_ChangeDirection(void *v);
  void cmd_MoveTable(void *v);
  void cmd_ResizeTable(void *v);
  void cmd_print(void *v);
  void set_LanguageType(void *v);
  void dict_slot_setter(void *v);

  // The grid.
  int locate(int gridRow, int gridCol, int *row, int *col) const;
  void set_row_size(int gridRow, int size);
  void set_col_size(int gridCol, int size);
  void add_nofix(int row, int col, int rows, int cols, int area);
  void set_base_row_index(int i);
  void set_base_col_index(int i);
  int first_data_row() const { return int(base_row) - 1; }
  int first_data_col() const { return int(base_col) - 1; }
  int first_grid_row() const { return cellsize_rows + index_rows + int(title_rows); }
  int first_grid_col() const { return cellsize_cols + index_cols + int(title_cols); }
  int visible_rows(int *limit) const { return sheet->visible_rows(first_data_row(), limit); }
  int visible_cols(int *limit) const { return sheet->visible_cols(first_data_col(), limit); }
  int visible_rows_started(int *limit) const { return sheet->visible_rows_started(first_data_row(), limit); }
  int visible_cols_started(int *limit) const { return sheet->visible_cols_started(first_data_col(), limit); }
  const std::vector<ZoTableSegment> &build_row_lines(int count, int right) {
    return sheet->build_row_lines(first_data_row(), count, right);
  }
  const std::vector<ZoTableSegment> &build_col_lines(int count, int bottom) {
    return sheet->build_col_lines(first_data_col(), count, bottom);
  }

  // Selection flags.
  void clear_selected_ids();
  void toggle_selected_ids(int from, int to);
  void resize_selected_ids();
  bool any_selected_id() const;

  // Cells and titles (rows and columns 0-based).
  ZoDictionaryValue *get_cell(int row, int col) const;
  bool set_cell(int row, int col, void *value, int type);
  bool put_cell(ZoDictionary *dict, int row, int col, const char *key, int type, void *value);
  void copy_cell_into(ZoDictionary *dict, int row, int col, ZoDictionaryValue *value);
  static void replace_at(ZoDictionary *dict, unsigned index, ZoDictionaryValue *value);
  void set_key(ZoDictionary *dict, int is_col, int index, const char *text);
  const char *default_key(int n);
  const char *key_of(int is_col, int n);
  void normalize_keys(ZoDictionary *dict);
  int fill_rows(ZoDictionary *dict);
  static bool is_table_dict(ZoDictionary *dict);
  bool set_row_title(int row, int titleCol, const char *text);
  bool set_col_title(int titleRow, int col, const char *text);
  const char *get_row_title(int row, int titleCol) const;
  const char *get_col_title(int titleRow, int col) const;
  void sync_key_titles(int which);
  void sync_key_titles_range(int which, int from, int to);
  void rename_key(int is_col, int index, const char *text);
  static ZoDictionaryValue *make_cell_value(char *key, void *value, int type);

  // User dictionary slots.
  void make_dict(const char *name);
  unsigned add_dict_slot(ZoDictionary *dict, const char *name);
  void replace_dict_slot_value(ZoDictionary *dict, const char *name);
  bool check_dict_slot_name(const char *name);
  ZoSlot *delete_dict_slot(const char *name);
  ZoDictionary *extract_range(int row1, int col1, int row2, int col2);
  ZoDictionary *extract_rows(const std::uint8_t *flags, int n);
  ZoDictionary *extract_cols(const std::uint8_t *flags, int n);
  void refresh_dict_slots();
  void run_main();
  void write_back_dict(ZoDictionary *dict, const char *name);
  void clear_dict_region(const char *name);
  unsigned user_slot_count();
  void broadcast_tables();

  // The table program (its interpreter is the script bridge's).
  bool parse_program();
  bool run_entry(const char *name, int count = 0, void *cells = nullptr);
  bool has_entry(const char *name);
  void run_button_press(double a, double b, double c);
  void button_press_at(int gridRow, int gridCol);
  void run_save_entry();
  void run_load_entry();
  void add_error(int n, const char *a1 = nullptr, const char *a2 = nullptr, const char *a3 = nullptr);
  static int count_lines(const char *text);
  bool check_index_arg(double x, int n, const char *builtin);
  // The interpreter of language_kind with its library, made anew when the
  // kind changed; released with the model.
  void make_script_bridge();
  void release_script_bridge();
  ZoTableSlotBridge *script_bridge = nullptr;

  void vek_notice(ZoSimpleVek *, int) {}

  // Fields, in the order of the table's record.
  void *library = nullptr;
  char *LanguageType = nullptr;
  int language_kind = 0;
  int stored_language_kind = -1;
  char TableDesign = 0;
  char TableEdit = 0;
  int owner_key = 0;
  ZoDictionary *dictionary = nullptr;
  char *program_text = nullptr;
  int function_tokens[2] = {0, 0};
  char index_rows = 1, index_cols = 1;
  double title_rows = 1, title_cols = 1;
  double data_rows = 5, data_cols = 5;
  double base_row = 1, base_col = 1;
  double title_key_row = 1, title_key_col = 1;
  char cellsize_rows = 0, cellsize_cols = 0;
  char *program_error = nullptr;
  char TableScroll = 1;
  char CursorNext = 0;
  char InputString = 0;
  char move_requested = 0, resize_requested = 0;
  NxRectangle *table_rect = nullptr;
  ZoDictionary *title_row_dict = nullptr;
  ZoDictionary *title_col_dict = nullptr;
  std::unique_ptr<ZoTableSelectList> select_list;
  std::unique_ptr<ZoTableMergeList> rt_nofix, ct_nofix, da_nofix;
  std::unique_ptr<ZoTableAttrList> rt_attri, ct_attri, da_attri;
  std::unique_ptr<ZoTableSheet> sheet;
  std::unique_ptr<ZoTableFrameList> frame;
  std::unique_ptr<ZoTableSubLineList> subline;
  int in_script = 0;
  int in_load_script = 0;
  char slots_made = 0;
  int select_col1 = 0, select_row1 = 0, select_col2 = 0, select_row2 = 0;
  std::vector<std::uint8_t> selected_id;
  int max_id = 5;
  int op_mode = 1;
  int area_scratch[5] = {0, 0, 0, 0, 0};
  char *error_text = nullptr;
  int program_state = 0;
  char resize_called = 0;
  NxRectangle *resize_rect = nullptr;
  std::unique_ptr<ZoTablePalette> palette;
  char CursorDown = 0;
  const char *deleting_slot = nullptr;
  NxPopupMenu *delete_menu = nullptr;
  char key_buffer[16] = {};

  ZoTableMergeList *merges_of(int area) const;
  ZoTableAttrList *attrs_of(int area) const;

 private:
  void broadcast(const char *name);
  void redraw();
  void make_store();
  void free_store();
  void keep_selection(bool rows, int phase, int which);
  void title_count_setter(void *v, bool rows);
  void key_setter(void *v, bool row);
  void base_setter(void *v, bool row);
  void data_count_setter(void *v, bool rows);
  void flag_setter(void *v, char &field, const char *name, int which, bool rows);
  void after_program_change();
  void dict_slot_region(const ZoTableSelectEntry &e, ZoDictionary *src);
  void empty_row_cells(int row, int from, int to);
  void blank_row_cells(int row, int from, int to);
};

// Language kinds and the process-wide key of each table's interpreter instance.
int ZoTableNextOwnerKey();
