#pragma once
// The table vek: its model holds the table; the vek keeps the screen side
// (the laid-out lines of the visible part, the cell being typed into, the
// font and the text colour) and answers the model's change notices. Its
// controller hands mouse, key and focus events to it.
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleVek.h"
#include "veks/table/ZoTableModel.h"
#include "wrapper/NxObject.h"

#include <cstdint>
#include <vector>

class NxColor;
class NxDraw;
class NxEvent;
class NxFont;
class NxRectangle;
class NxCursor;
class ZoPrintInf;
class ZoDriverPrintInf;

// One visible cell for painting, typing and hit-testing.
struct ZoTableCellBox {
  int left = 0, right = 0, top = 0, bottom = 0;
  int vis_left = 0, vis_right = 0, vis_top = 0, vis_bottom = 0;
  int row = 0, col = 0;
  int grid_row = 0, grid_col = 0;
  int rows = 1, cols = 1;
  char text[2049] = {};
  int area = 0;
  int pos = 0;
  int vertical = 0;
  int color = 0;
  int is_text = 1;
};

class ZoTableVek : public ZoSimpleVek {
 public:
  ZoTableVek();
  ~ZoTableVek() override;

  const char *get_class_name() override;
  const char *get_vek_name() override;
  char set_foreground(NxColor *color) override;
  char set_font(NxFont *font) override;
  NxFont *get_font() override;
  NxColor *get_foreground() override;
  void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) override;
  int get_cursor_type(int x, int y) override;

  ZoTableModel *table() const { return dynamic_cast<ZoTableModel *>(get_model()); }
  // The grid cell under a point of the view, false outside the grid.
  bool grid_cell_at(int x, int y, int *gridRow, int *gridCol);
  // Typing into the cursor cell: a character, Backspace, the commit of the
  // typed value into the cell and the end of the edit.
  void type_char(char c);
  void erase_char();
  void commit_edit();
  void reset_edit();
  void append_edit_char(char c);
  bool single_cell() const;
  // Cursor moves: back (up, or left when cols) and forward (down or right),
  // by Enter or by an arrow key; the scroll that makes a data row or column
  // (0-based) the first shown; Enter's wrap to the next column or row.
  void cursor_back(bool cols);
  void cursor_forward(bool cols, bool byEnter);
  void scroll_to_row(int r);
  void scroll_to_col(int c);
  void wrap_next(bool cols, bool finish);
  // Printing page by page: the job for the print slot, the vek's own print.
  void start_print();
  char print() override;
  bool table_press(NxEvent *e);
  bool table_motion(NxEvent *e);
  bool table_release(NxEvent *e);
  bool cell_at_point(int x, int y, int *row, int *col, int mode);
  int col_line_at(int x) const;
  int row_line_at(int y) const;
  int resize_handle_at(int x, int y) const;
  // The text box of a cell inside its ruled lines (into text_rect), false
  // when there is no room; the erase of that box before a partial paint.
  bool text_box(const ZoTableCellBox &box);
  void invalidate_cell(const ZoTableCellBox &box);
  // The selection highlight: 0 removes it, 1 draws it, 2 clears its area.
  void paint_selection(int mode);
  void snap_size_edit_pointer(int *x, int *y);
  bool table_key(NxEvent *e);
  void focus_in();
  void show_focus_mark();
  void focus_out();

  int drag_mode = 7;
  NxEvent *drag_event = nullptr;
  NxPoint drag_point;
  NxRectangle *merge_band = nullptr;
  int merge_row = 0, merge_col = 0, merge_row_limit = 0, merge_col_limit = 0;
  int sel_anchor = 0, sel_current = 0;
  int boundary_col = 0, boundary_row = 0;
  int sel_anchor_pos = 0;
  NxColor *foreground = nullptr;
  NxFont *font = nullptr;
  const std::vector<ZoTableSegment> *col_lines = nullptr;
  const std::vector<ZoTableSegment> *row_lines = nullptr;
  ZoTableCellBox *edit_cell = nullptr;
  ZoTableCellBox *scratch_cell = nullptr;
  ZoTableCellBox *paint_cell = nullptr;
  int *saved_point = nullptr;
  int paint_flags = 5;
  int shown_cols = 0, shown_rows = 0;
  int edit_state = 0;
  int saved_op_mode = 0;
  std::vector<std::uint8_t> saved_flags;
  char key_char = 0;
  int text_entry = 0;
  NxRectangle *ghost_rect = nullptr;
  int grab_dx = 0, grab_dy = 0, grab_handle = 0;
  int page_printing = 0;
  int printing = 0;
  NxRectangle *text_rect = nullptr;
  int page_first_row = 0;
  ZoPrintInf *print_info = nullptr;
  int pending_lead_byte = 0;
  int highlight_on = 0;
  int additive_select = 0;
  std::uint8_t warp_pointer = 0;
  std::uint8_t output_was_deleted = 0;
  NxDraw *draw = nullptr;
  NxCursor *saved_cursor = nullptr;
  // The one text colour of a page printed without colours.
  NxColor *print_text = nullptr;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char display() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  ZoSimpleController *default_controller() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char set_Gproperties(NxGraphicContext *gc) override;
  char release() override;
  void update_view(int code) override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  void init_view_state();
  void layout_lines();
  void fit_table_rect();
  void fill_cell(ZoTableCellBox *box, int gridRow, int gridCol);
  void make_working_records();
  void free_working_records();
  void repaint_edit_cell();
  int page_data_rows();
  std::vector<int> page_starts();
  int line_x(int i) const;
  int line_y(int j) const;
  void button_press_entry(int gridRow, int gridCol);
  bool begin_selection(int x, int y);
  bool begin_add_selection(int x, int y);
  void start_selection(int x, int y);
  void extend_selection(int x, int y);
  bool begin_move_or_resize(int x, int y, bool resizing);
  void end_table_move(int x, int y);
  void end_table_resize(int x, int y);
  void end_move(bool scrolled);
  bool cut_off(bool cols, int gridIndex);
  void paint_lines(int rows, int cols);
  void paint_sublines(int first, int last, int rows);
  void paint_cells();
  void paint_cell_text(int gridRow, int gridCol);
  void paint_horizontal_text(const ZoTableCellBox &box);
  void paint_vertical_text(const ZoTableCellBox &box);
  void paint_edit_cell(const ZoTableCellBox &box);
  void print_cells(int rows, int cols, ZoDriverPrintInf *driver);
  void text_colour_on(const ZoTableCellBox &box);
  void text_colour_off();
  void clip_to(int x, int y, int w, int h);
  void clip_to_table();
  void clip_to_box(int x, int y, int w, int h);
  void xor_fill(const int *rects, int n);
  void invert_rects(const int *rects, int n);
  void erase_rects(const int *rects, int n);
  void invert_rect(int x1, int y1, int x2, int y2);
  void cells_rect(int row1, int col1, int row2, int col2, int out[4]);
  void invert_cells(int row1, int col1, int row2, int col2);
  void draw_outline();
  void invert_line(int x1, int y1, int x2, int y2);
  void invert_outline(int x, int y, int w, int h);
  void invert_ghost(NxRectangle *r);
  int table_right() const;
  int table_bottom() const;
  void drag_position(int *x, int *y) const;
  void drag_start_feedback();
  void drag_motion_feedback();
  void track_table_move(int x, int y);
  void track_table_resize(int x, int y);
  void draw_styled(bool vertical, int at, int a, int b, int width, int style);
  bool inside_block(int r1, int c1, int r2, int c2) const;
};

class ZoTableController : public ZoSimpleController {
 public:
  ~ZoTableController() override;
  char button_press(NxEvent *e) override;
  char button_motion(NxEvent *e) override;
  char button_release(NxEvent *e) override;
  char dbl_click(NxEvent *e) override;
  char key_press(NxEvent *e) override;
  char event_handler(NxEvent *e) override;

 private:
  ZoTableVek *table_vek() const { return dynamic_cast<ZoTableVek *>(get_vek()); }
};
