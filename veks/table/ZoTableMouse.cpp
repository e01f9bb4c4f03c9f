// The table's mouse gestures: dragging out a selection of cells, rows,
// columns or the whole table (Control adds rows or columns), dragging grid
// lines in design mode, dragging a title cell's corner to merge titles,
// moving and resizing the table after its commands asked for it, and a
// click on a table not being edited handed to its program.
#include "veks/table/ZoTableVek.h"

#include "kernel/model/ZoVekView.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxView.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr unsigned kControl = 256 + 0x11;
}

int ZoTableVek::line_x(int i) const {
  if (!col_lines || col_lines->empty()) return 0;
  return (*col_lines)[std::size_t(std::clamp(i, 0, int(col_lines->size()) - 1))].x1;
}

int ZoTableVek::line_y(int j) const {
  if (!row_lines || row_lines->empty()) return 0;
  return (*row_lines)[std::size_t(std::clamp(j, 0, int(row_lines->size()) - 1))].y1;
}

bool ZoTableVek::cell_at_point(int x, int y, int *row, int *col, int mode) {
  const int rows = row_lines ? int(row_lines->size()) - 1 : 0, cols = col_lines ? int(col_lines->size()) - 1 : 0;
  if (rows < 1 || cols < 1) return false;
  if (mode == 0 && (y > line_y(rows) || x > line_x(cols))) return false;
  if (mode != 2) {
    int r = rows - 1;
    for (int i = 1; i <= rows; ++i)
      if (y < line_y(i)) {
        r = i - 1;
        break;
      }
    *row = r;
    if (mode == 3) return true;
  }
  int c = cols - 1;
  for (int i = 1; i <= cols; ++i)
    if (x < line_x(i)) {
      c = i - 1;
      break;
    }
  *col = c;
  return true;
}

int ZoTableVek::col_line_at(int x) const {
  const int cols = col_lines ? int(col_lines->size()) - 1 : 0;
  for (int i = 1; i <= cols; ++i)
    if (std::abs(x - line_x(i)) < 4) return i;
  return 0;
}

int ZoTableVek::row_line_at(int y) const {
  const int rows = row_lines ? int(row_lines->size()) - 1 : 0;
  for (int i = 1; i <= rows; ++i)
    if (std::abs(y - line_y(i)) < 4) return i;
  return 0;
}

// The program hears of a click: a code for the kind of cell, its row and column.
void ZoTableVek::button_press_entry(int gridRow, int gridCol) { table()->button_press_at(gridRow, gridCol); }

bool ZoTableVek::begin_selection(int x, int y) {
  ZoTableModel *m = table();
  saved_op_mode = m->op_mode;
  const int H_r = m->first_grid_row(), H_c = m->first_grid_col();
  int r = 0, c = 0;
  cell_at_point(x, y, &r, &c, 1);
  int kind = 1;
  if (r < H_r && c < H_c) {
    const bool inIndex = c >= m->cellsize_cols && c < m->cellsize_cols + m->index_cols && r >= m->cellsize_rows &&
                         r < m->cellsize_rows + m->index_rows;
    const bool sizeCol = c < m->cellsize_cols, sizeRow = r < m->cellsize_rows;
    if (inIndex) kind = 0;
    else if (sizeCol != sizeRow) kind = 1;
    else return false;
  } else if (m->index_cols && c == m->cellsize_cols && c < H_c) {
    kind = 2;
  } else if (m->index_rows && r == m->cellsize_rows && r < H_r) {
    kind = 3;
  }
  m->op_mode = kind;
  m->resize_selected_ids();
  m->clear_selected_ids();
  start_selection(x, y);
  return true;
}

bool ZoTableVek::begin_add_selection(int x, int y) {
  ZoTableModel *m = table();
  const int H_r = m->first_grid_row(), H_c = m->first_grid_col();
  int r = 0, c = 0;
  cell_at_point(x, y, &r, &c, 1);
  int kind = 0;
  if (r >= H_r && m->index_cols && c == m->cellsize_cols) kind = 2;
  else if (c >= H_c && m->index_rows && r == m->cellsize_rows) kind = 3;
  if (!kind || kind != m->op_mode) return false;
  additive_select = 1;
  start_selection(x, y);
  return true;
}

void ZoTableVek::start_selection(int x, int y) {
  ZoTableModel *m = table();
  int r = 0, c = 0;
  cell_at_point(x, y, &r, &c, 1);
  switch (m->op_mode) {
    case 1: {
      int row = 0, col = 0;
      const int area = m->locate(r, c, &row, &col);
      if (area == 3 || area == 4)
        if (const ZoTableMerge *b = m->merges_of(area)->find_merge(row, col)) {
          // A title block is selected at its anchor, or at its first shown row or column.
          if (area == 3) r = std::max(m->first_grid_row(), r - (row - b->row));
          else c = std::max(m->first_grid_col(), c - (col - b->col));
        }
      m->select_row1 = m->select_row2 = r;
      m->select_col1 = m->select_col2 = c;
      fill_cell(edit_cell, r, c);
      break;
    }
    case 2:
    case 3: {
      const bool rows = m->op_mode == 2;
      const int at = rows ? r : c, H = rows ? m->first_grid_row() : m->first_grid_col();
      if (at < H) break;
      sel_anchor = sel_current = at;
      sel_anchor_pos = rows ? line_y(at) : line_x(at);
      const int d = at - H + (rows ? m->first_data_row() : m->first_data_col());
      m->toggle_selected_ids(d, d);
      break;
    }
    default: break;
  }
  m->changed(ZOTV_REPAINT);
}

void ZoTableVek::extend_selection(int x, int y) {
  ZoTableModel *m = table();
  int r = 0, c = 0;
  cell_at_point(x, y, &r, &c, 1);
  switch (m->op_mode) {
    case 1: {
      const int a1 = m->locate(m->select_row1, m->select_col1, nullptr, nullptr);
      const int a2 = m->locate(r, c, nullptr, nullptr);
      if (a1 != a2 || (a1 != 3 && a1 != 4 && a1 != 5)) return;
      if (r < m->select_row1 || c < m->select_col1) return;
      if (r == m->select_row2 && c == m->select_col2) return;
      m->select_row2 = r, m->select_col2 = c;
      break;
    }
    case 2:
    case 3: {
      const bool rows = m->op_mode == 2;
      const int at = rows ? r : c, H = rows ? m->first_grid_row() : m->first_grid_col();
      if (at < H || at == sel_current || at < sel_anchor || sel_anchor < H) return;
      const int base = rows ? m->first_data_row() : m->first_data_col();
      const int from = std::min(at, sel_current) + 1, to = std::max(at, sel_current);
      m->toggle_selected_ids(from - H + base, to - H + base);
      sel_current = at;
      break;
    }
    default: return;
  }
  m->changed(ZOTV_REPAINT);
}

bool ZoTableVek::table_press(NxEvent *e) {
  ZoTableModel *m = table();
  if (!m || !view) return false;
  drag_mode = 7;
  drag_event = e;
  warp_pointer = 0;
  layout_lines();
  const int x = e->GetX(view), y = e->GetY(view);
  if (edit_state == 1) {
    commit_edit();
    reset_edit();
  }
  if (m->resize_requested || m->move_requested) {
    const bool resizing = m->resize_requested;
    if (!begin_move_or_resize(x, y, resizing)) {
      NxMessage::Beep();
      m->resize_requested = m->move_requested = 0;
      return true;
    }
    drag_mode = resizing ? 0 : 1;
    return true;
  }
  NxRectangle *t = m->table_rect;
  const int right = t ? t->X() + int(t->Width()) : line_x(shown_cols);
  const int bottom = t ? t->Y() + int(t->Height()) : line_y(shown_rows);
  if (x < line_x(0) || x > right + 4 || y < line_y(0) || y > bottom + 4) {
    // Outside the table the press is the vek's own.
    return false;
  }
  const bool control = e->IsModifier(kControl);
  if (!control && m->TableDesign) {
    boundary_col = col_line_at(x), boundary_row = row_line_at(y);
    if (boundary_col || boundary_row) {
      drag_mode = boundary_col && boundary_row ? 2 : boundary_col ? 4 : 3;
      if (drag_mode == 2) {
        fill_cell(scratch_cell, boundary_row - 1, boundary_col - 1);
        if (scratch_cell->area != 3 && scratch_cell->area != 4) drag_mode = 7;
        merge_row = boundary_row, merge_col = boundary_col;
      }
      drag_point.X() = x, drag_point.Y() = y;
      if (drag_mode != 7) return true;
    }
  }
  if (m->TableEdit) {
    const bool ok = control ? begin_add_selection(x, y) : begin_selection(x, y);
    if (!ok) {
      NxMessage::Beep();
      reset_edit();
      return true;
    }
    drag_mode = control ? 6 : 5;
    return true;
  }
  int r = 0, c = 0;
  if (!control && cell_at_point(x, y, &r, &c, 0)) {
    const int area = m->locate(r, c, nullptr, nullptr);
    if (area == 3 || area == 4 || area == 5) {
      m->select_row1 = m->select_row2 = r;
      m->select_col1 = m->select_col2 = c;
      m->op_mode = 1;
      fill_cell(edit_cell, r, c);
    }
    button_press_entry(r, c);
    m->changed(ZOTV_REPAINT);
  }
  return true;
}

bool ZoTableVek::table_motion(NxEvent *e) {
  ZoTableModel *m = table();
  if (!m || !view || drag_mode == 7) return false;
  drag_event = e;
  const int x = e->GetX(view), y = e->GetY(view);
  switch (drag_mode) {
    case 5: extend_selection(x, y); break;
    case 6:
      if (!e->IsModifier(kControl)) additive_select = 0;
      else extend_selection(x, y);
      break;
    case 2: {
      // The merge band follows the pointer over title cells.
      const int H_r = m->first_grid_row(), H_c = m->first_grid_col();
      const int rowLimit = scratch_cell->area == 3 ? shown_rows : H_r;
      const int colLimit = scratch_cell->area == 3 ? H_c : shown_cols;
      int i = merge_col, j = merge_row;
      while (i < colLimit && x >= line_x(i)) ++i;
      while (j < rowLimit && y >= line_y(j)) ++j;
      boundary_col = i, boundary_row = j;
      break;
    }
    default: drag_point.X() = x, drag_point.Y() = y; break;
  }
  return true;
}

bool ZoTableVek::table_release(NxEvent *e) {
  ZoTableModel *m = table();
  if (!m || !view) return false;
  const int mode = drag_mode;
  if (mode == 7) return false;
  const int x = e->GetX(view), y = e->GetY(view);
  switch (mode) {
    case 0:
      end_table_resize(x, y);
      m->resize_called = 1;
      m->resize_requested = 0;
      break;
    case 1:
      end_table_move(x, y);
      m->move_requested = 0;
      break;
    case 2: {
      int row = 0, col = 0;
      const int area = m->locate(scratch_cell->grid_row, scratch_cell->grid_col, &row, &col);
      int anchorRow = scratch_cell->grid_row, anchorCol = scratch_cell->grid_col;
      if (const ZoTableMerge *b = m->merges_of(area)->find_merge(row, col)) {
        anchorRow -= row - b->row, anchorCol -= col - b->col;
        row = b->row, col = b->col;
      }
      m->add_nofix(row, col, boundary_row - anchorRow, boundary_col - anchorCol, area);
      break;
    }
    case 3:
    case 4: {
      const bool rows = mode == 3;
      const int line = rows ? boundary_row : boundary_col;
      const int size = std::clamp((rows ? y : x) - (rows ? line_y(line - 1) : line_x(line - 1)), 5, 20000);
      if (rows) m->set_row_size(line - 1, size);
      else m->set_col_size(line - 1, size);
      if (m->TableEdit && m->op_mode == (rows ? 2 : 3)) {
        const int n = std::min(int(rows ? m->data_rows : m->data_cols), int(m->selected_id.size()));
        if (rows) m->sheet->set_data_rows_flagged(m->selected_id.data(), n, size);
        else m->sheet->set_data_cols_flagged(m->selected_id.data(), n, size);
      }
      m->changed(ZOTV_FIT);
      break;
    }
    case 6: additive_select = 0; break;
    default: break;
  }
  drag_mode = 7;
  if (mode != 5 && mode != 6) m->changed(ZOTV_REPAINT);
  reset_edit();
  return true;
}

// Moving and resizing.

int ZoTableVek::resize_handle_at(int x, int y) const {
  ZoTableModel *m = table();
  const NxRectangle *t = m->table_rect;
  if (!t) return -1;
  const int L = const_cast<NxRectangle *>(t)->X(), T = const_cast<NxRectangle *>(t)->Y();
  const int R = L + int(const_cast<NxRectangle *>(t)->Width()), B = T + int(const_cast<NxRectangle *>(t)->Height());
  auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
  const bool inX = x >= L - 12 && x <= R + 12, inY = y >= T - 12 && y <= B + 12;
  if (!inX || !inY) return -1;
  const bool l = near(x, L), r = near(x, R), t0 = near(y, T), b = near(y, B);
  if (t0 && l) return 0;
  if (t0 && r) return 2;
  if (b && l) return 5;
  if (b && r) return 7;
  if (t0) return 1;
  if (l) return 3;
  if (r) return 4;
  if (b) return 6;
  return -1;
}

bool ZoTableVek::begin_move_or_resize(int x, int y, bool resizing) {
  ZoTableModel *m = table();
  NxRectangle *t = m->table_rect;
  if (!t) return false;
  if (resizing) {
    grab_handle = resize_handle_at(x, y);
    if (grab_handle < 0) return false;
    ghost_rect->SetRectangle(t->X(), t->Y(), t->Width(), t->Height());
    return true;
  }
  if (x < t->X() || y < t->Y() || x > t->X() + int(t->Width()) || y > t->Y() + int(t->Height())) return false;
  grab_dx = x - t->X(), grab_dy = y - t->Y();
  ghost_rect->SetRectangle(-1000, 0, t->Width(), t->Height());
  return true;
}

void ZoTableVek::end_table_move(int x, int y) {
  ZoTableModel *m = table();
  const int nx = x - grab_dx, ny = y - grab_dy;
  m->table_rect->SetRectangle(nx, ny, m->table_rect->Width(), m->table_rect->Height());
  m->sheet->set_origin(nx, ny);
}

void ZoTableVek::end_table_resize(int x, int y) {
  ZoTableModel *m = table();
  NxRectangle *t = m->table_rect;
  const int L = t->X(), T = t->Y(), W = int(t->Width()), H = int(t->Height()), R = L + W, B = T + H;
  int nx = L, ny = T, w = W, h = H;
  switch (grab_handle) {
    case 0: w = R - x, h = B - y; break;
    case 1: h = B - y; break;
    case 2: w = x - L, h = B - y; break;
    case 3: w = R - x; break;
    case 4: w = x - L; break;
    case 5: w = R - x, h = y - T; break;
    case 6: h = y - T; break;
    default: w = x - L, h = y - T; break;
  }
  w = std::max(w, 10), h = std::max(h, 10);
  if (grab_handle == 0 || grab_handle == 3 || grab_handle == 5) nx = R - w;
  if (grab_handle <= 2) ny = B - h;
  if (!m->resize_rect) m->resize_rect = new NxRectangle(0, 0, 0, 0);
  m->resize_rect->SetRectangle(nx, ny, unsigned(w), unsigned(h));
  const int naturalW = m->sheet->total_width() + 1, naturalH = m->sheet->total_height() + 1;
  t->SetRectangle(nx, ny, unsigned(std::min(w, naturalW)), unsigned(std::min(h, naturalH)));
  m->sheet->set_origin(nx, ny);
}

