// The table's mouse gestures: dragging out a selection of cells, rows,
// columns or the whole table (Control adds rows or columns), dragging grid
// lines in design mode, dragging a title cell's corner to merge titles,
// moving and resizing the table after its commands asked for it, and a
// click on a table not being edited handed to its program.
#include "veks/table/ZoTableVek.h"

#include "kernel/model/ZoVekView.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxMouse.h"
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

// The row counterpart of line_x, with the same clamping: row r spans line_y(r) to line_y(r + 1).
int ZoTableVek::line_y(int j) const {
  if (!row_lines || row_lines->empty()) return 0;
  return (*row_lines)[std::size_t(std::clamp(j, 0, int(row_lines->size()) - 1))].y1;
}

// Mode 0 refuses points past the last line, 1 clamps them to the last cell, 2 finds the column
// alone and 3 the row alone. Points above or left of the table fall into row or column 0 in every
// mode. The output that a mode skips is not written, and neither is written when false is
// returned, so callers set both beforehand.
bool ZoTableVek::cell_at_point(int x, int y, int *row, int *col, int mode) {
  const int rows = row_lines ? int(row_lines->size()) - 1 : 0, cols = col_lines ? int(col_lines->size()) - 1 : 0;
  if (rows < 1 || cols < 1) return false;
  if (mode == 0 && (y > line_y(rows) || x > line_x(cols))) return false;
  if (mode != 2) {
    int r = rows - 1;
    // A point on a line belongs to the cell after it. With lines at 0, 20 and 50, y = 20 gives row
    // 1 and y = 70 keeps the preset last row, also 1.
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

// As col_line_at, for the bottom edges of rows.
int ZoTableVek::row_line_at(int y) const {
  const int rows = row_lines ? int(row_lines->size()) - 1 : 0;
  for (int i = 1; i <= rows; ++i)
    if (std::abs(y - line_y(i)) < 4) return i;
  return 0;
}

// The program hears of a click: a code for the kind of cell, its row and column.
void ZoTableVek::button_press_entry(int gridRow, int gridCol) { table()->button_press_at(gridRow, gridCol); }

// The press point, or the point the pointer was moved to while a typed size
// is applied.
void ZoTableVek::drag_position(int *x, int *y) const {
  // A warped point wins over the event, because the event still holds the coordinates from before
  // the pointer was moved.
  if (warp_pointer && saved_point) {
    *x = saved_point[0], *y = saved_point[1];
  } else if (drag_event && view) {
    *x = drag_event->GetX(view), *y = drag_event->GetY(view);
  } else {
    *x = const_cast<NxPoint &>(drag_point).X(), *y = const_cast<NxPoint &>(drag_point).Y();
  }
}

// Sorts the press into op_mode: 0 the whole table, 1 cells, 2 rows, 3 columns. It changes no
// selection itself; start_selection later acts on the mode chosen here. On false op_mode is left
// as it was.
bool ZoTableVek::begin_selection(int x, int y) {
  ZoTableModel *m = table();
  // Kept so that drag_start_feedback can treat the old selection by its own kind once op_mode has
  // changed.
  saved_op_mode = m->op_mode;
  const int H_r = m->first_grid_row(), H_c = m->first_grid_col();
  int r = 0, c = 0;
  cell_at_point(x, y, &r, &c, 1);
  int kind = 1;
  // The corner before the grid in both directions. With one size and one index row and column
  // each, cell (1,1) selects the whole table, (0,1) and (1,0) are size cells and select as cells,
  // and (0,0) is refused because it is a size cell both ways.
  if (r < H_r && c < H_c) {
    const bool inIndex = c >= m->cellsize_cols && c < m->cellsize_cols + m->index_cols && r >= m->cellsize_rows &&
                         r < m->cellsize_rows + m->index_rows;
    const bool sizeCol = c < m->cellsize_cols, sizeRow = r < m->cellsize_rows;
    if (inIndex) kind = 0;
    else if (sizeCol != sizeRow) kind = 1;
    else return false;
  } else if (m->index_cols && c == m->cellsize_cols && c < H_c) {
    // Since the corner was dealt with above, an index column press here lies beside a grid row, so
    // it selects rows.
    kind = 2;
  } else if (m->index_rows && r == m->cellsize_rows && r < H_r) {
    kind = 3;
  }
  m->op_mode = kind;
  paint_flags = 64;
  redisplay();
  return true;
}

// Control only adds to a selection of the same kind: rows to rows or columns to columns. Cells and
// the whole table leave kind at 0 and are refused, and so is a press on a row index while columns
// are selected. op_mode is not touched.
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
  paint_flags = 64;
  redisplay();
  return true;
}

// The first inversion of a selection drag, by the new selection kind.
void ZoTableVek::start_selection(int x, int y) {
  ZoTableModel *m = table();
  int r = 0, c = 0;
  cell_at_point(x, y, &r, &c, 1);
  switch (m->op_mode) {
    case 0: invert_rect(line_x(0), line_y(0), line_x(shown_cols), line_y(shown_rows)); break;
    case 1: {
      int row = 0, col = 0;
      // locate gives the area and the position within it, which is what the merge list is keyed
      // by. The offset into the block is then taken off the grid position: for a block starting at
      // row 4, a press on its row 6 at grid row 8 selects grid row 6. The max keeps the result in
      // the grid when the block begins before the first shown row.
      const int area = m->locate(r, c, &row, &col);
      if (area == 3 || area == 4)
        if (const ZoTableMerge *b = m->merges_of(area)->find_merge(row, col)) {
          // A title block is selected at its anchor, or at its first shown row or column.
          if (area == 3) r = std::max(m->first_grid_row(), r - (row - b->row));
          else c = std::max(m->first_grid_col(), c - (col - b->col));
        }
      // The first corner stays fixed as the anchor for the whole drag; extend_selection moves only
      // the second.
      m->select_row1 = m->select_row2 = r;
      m->select_col1 = m->select_col2 = c;
      fill_cell(edit_cell, r, c);
      if (area >= 3 && area <= 7) {
        invert_cells(r, c, r, c);
        draw_outline();
      }
      break;
    }
    case 2:
    case 3: {
      const bool rows = m->op_mode == 2;
      const int at = rows ? r : c, H = rows ? m->first_grid_row() : m->first_grid_col();
      if (at < H) break;
      sel_anchor = sel_current = at;
      sel_anchor_pos = rows ? line_y(at) : line_x(at);
      // Turns a shown position into a data index: grid row 5 with the grid starting at 2 and data
      // row 10 shown first is 5 - 2 + 10 = 13.
      const int d = at - H + (rows ? m->first_data_row() : m->first_data_col());
      // Flags are toggled, not set, to stay in step with the inversion below: a Control press on
      // an already selected row takes it out of both the flags and the highlight.
      m->toggle_selected_ids(d, d);
      if (rows) invert_rect(line_x(0), line_y(at), line_x(shown_cols), line_y(at + 1));
      else invert_rect(line_x(at), line_y(0), line_x(at + 1), line_y(shown_rows));
      draw_outline();
      break;
    }
    default: break;
  }
}

// The selection follows the pointer: the old range or band is inverted
// back and the new one inverted.
void ZoTableVek::extend_selection(int x, int y) {
  ZoTableModel *m = table();
  int r = 0, c = 0;
  cell_at_point(x, y, &r, &c, 1);
  switch (m->op_mode) {
    case 1: {
      const int a1 = m->locate(m->select_row1, m->select_col1, nullptr, nullptr);
      const int a2 = m->locate(r, c, nullptr, nullptr);
      // A cell range must stay inside one area, and only titles and data cells can form one;
      // otherwise the last valid range stands.
      if (a1 != a2 || (a1 != 3 && a1 != 4 && a1 != 5)) return;
      // Ranges grow only down and right from the anchor. A pointer above or left of it leaves the
      // range as it was.
      if (r < m->select_row1 || c < m->select_col1) return;
      if (r == m->select_row2 && c == m->select_col2) return;
      // The old range must be inverted back before the corner moves, as its extent is known only
      // from these fields.
      invert_cells(m->select_row1, m->select_col1, m->select_row2, m->select_col2);
      m->select_row2 = r, m->select_col2 = c;
      invert_cells(m->select_row1, m->select_col1, m->select_row2, m->select_col2);
      break;
    }
    case 2:
    case 3: {
      const bool rows = m->op_mode == 2;
      const int at = rows ? r : c, H = rows ? m->first_grid_row() : m->first_grid_col();
      if (at < H || at == sel_current || at < sel_anchor || sel_anchor < H) return;
      // Covers the anchor through the given row or column inclusive, hence the line after it.
      auto band = [&](int to) {
        if (rows) invert_rect(line_x(0), line_y(sel_anchor), line_x(shown_cols), line_y(to + 1));
        else invert_rect(line_x(sel_anchor), line_y(0), line_x(to + 1), line_y(shown_rows));
      };
      // The part common to both bands is inverted twice and so unchanged. With the anchor at 4,
      // the current row at 6 and the pointer at 9, only rows 7 to 9 change on screen.
      band(sel_current);
      band(at);
      const int base = rows ? m->first_data_row() : m->first_data_col();
      // The same difference for the flags: 6 to 9 toggles 7, 8 and 9, and going back from 9 to 6
      // toggles those three again, restoring what they were.
      const int from = std::min(at, sel_current) + 1, to = std::max(at, sel_current);
      m->toggle_selected_ids(from - H + base, to - H + base);
      sel_current = at;
      draw_outline();
      break;
    }
    default: return;
  }
}

// A line or outline drawn by inverting, so that drawing it again removes it.
void ZoTableVek::invert_line(int x1, int y1, int x2, int y2) {
  NxGraphicContext *gc = view->GetGraphicContext();
  gc->SetDrawMode(NXDRAWMODE_INVERT);
  draw->DrawLine(x1, y1, x2, y2);
  // The graphic context is the view's own, so copy mode is put back for the drawing that follows.
  gc->SetDrawMode(NXDRAWMODE_COPY);
}

void ZoTableVek::invert_outline(int x, int y, int w, int h) {
  // A negative size would turn into a huge one when cast to unsigned.
  if (w <= 0 || h <= 0) return;
  NxGraphicContext *gc = view->GetGraphicContext();
  gc->SetDrawMode(NXDRAWMODE_INVERT);
  draw->DrawRectangle(x, y, unsigned(w), unsigned(h));
  gc->SetDrawMode(NXDRAWMODE_COPY);
}

// The table's outline as the display draws it.
void ZoTableVek::invert_ghost(NxRectangle *r) { invert_outline(r->X(), r->Y(), int(r->Width()) + 1, int(r->Height()) + 1); }

// The right end for dragged row lines: the table's edge or the last shown line, whichever comes
// first. Drawing and erasing must use the same end, or a piece of the line would be left behind.
int ZoTableVek::table_right() const {
  ZoTableModel *m = table();
  NxRectangle *t = m ? m->table_rect : nullptr;
  return t ? std::min(t->X() + int(t->Width()), line_x(shown_cols)) : line_x(shown_cols);
}

int ZoTableVek::table_bottom() const {
  ZoTableModel *m = table();
  NxRectangle *t = m ? m->table_rect : nullptr;
  return t ? std::min(t->Y() + int(t->Height()), line_y(shown_rows)) : line_y(shown_rows);
}

// The first feedback of a gesture, drawn at its press.
void ZoTableVek::drag_start_feedback() {
  ZoTableModel *m = table();
  if (!m || !draw) return;
  int x = 0, y = 0;
  drag_position(&x, &y);
  switch (drag_mode) {
    case 2: {
      // The grabbed crossing is the lower right corner of the cell one row and one column before
      // it.
      fill_cell(scratch_cell, boundary_row - 1, boundary_col - 1);
      // Only title cells merge.
      if (scratch_cell->area == 3) merge_row_limit = shown_rows, merge_col_limit = m->first_grid_col();
      else if (scratch_cell->area == 4) merge_row_limit = m->first_grid_row(), merge_col_limit = shown_cols;
      else {
        // Mode 7 means no gesture, so later motions and the release are ignored.
        drag_mode = 7;
        return;
      }
      // The motion's search starts at the cell's own far lines, so the band can't shrink below
      // that cell.
      merge_row = scratch_cell->grid_row + 1, merge_col = scratch_cell->grid_col + 1;
      clip_to_table();
      // Both edges are inclusive: left 10 and right 29 make a width of 20.
      merge_band->SetRectangle(scratch_cell->vis_left, scratch_cell->vis_top,
                               unsigned(scratch_cell->vis_right - scratch_cell->vis_left + 1),
                               unsigned(scratch_cell->vis_bottom - scratch_cell->vis_top + 1));
      invert_outline(merge_band->X(), merge_band->Y(), int(merge_band->Width()), int(merge_band->Height()));
      break;
    }
    case 3:
    case 4: {
      const bool rows = drag_mode == 3;
      const int at = rows ? line_y(boundary_row) : line_x(boundary_col);
      if (rows) invert_line(line_x(0), at, table_right(), at);
      else invert_line(at, line_y(0), at, table_bottom());
      // The pointer goes onto the line it holds.
      NxMouse mouse;
      mouse.SetMouseCursorXY(view, rows ? x : at, rows ? at : y);
      // Remembers where the line was drawn, so that the first motion can invert it away there.
      drag_point.X() = rows ? x : at, drag_point.Y() = rows ? at : y;
      break;
    }
    case 5: {
      // The old selection is painted under the mode it was made in, while its flags still exist.
      // The new mode must be back before start_selection, which switches on it.
      const int kept = m->op_mode;
      m->op_mode = saved_op_mode;
      paint_selection(0);
      m->op_mode = kept;
      saved_flags = m->selected_id;
      m->clear_selected_ids();
      draw_outline();
      start_selection(x, y);
      break;
    }
    case 6:
      // Unlike case 5, the existing flags are kept, and start_selection toggles on top of them.
      saved_flags = m->selected_id;
      start_selection(x, y);
      break;
    case 0:
    case 1:
      // For a resize ghost_rect already equals this rectangle, so the first track_table_resize
      // inverts this outline back. A move starts without a ghost and leaves it inverted.
      if (NxRectangle *t = m->table_rect) invert_ghost(t);
      drag_point.X() = x, drag_point.Y() = y;
      break;
    default: break;
  }
}

// The feedback of a motion: the band, line, selection or outline follows.
void ZoTableVek::drag_motion_feedback() {
  ZoTableModel *m = table();
  if (!m || !draw) return;
  int x = 0, y = 0;
  drag_position(&x, &y);
  switch (drag_mode) {
    case 2: {
      int i = merge_col, j = merge_row;
      while (i < merge_col_limit && x >= line_x(i)) ++i;
      while (j < merge_row_limit && y >= line_y(j)) ++j;
      if (i == boundary_col && j == boundary_row) break;
      invert_outline(merge_band->X(), merge_band->Y(), int(merge_band->Width()), int(merge_band->Height()));
      const int bx = merge_band->X(), by = merge_band->Y();
      merge_band->SetRectangle(bx, by, unsigned(std::max(1, line_x(i) - bx + 1)), unsigned(std::max(1, line_y(j) - by + 1)));
      invert_outline(bx, by, int(merge_band->Width()), int(merge_band->Height()));
      // table_release reads these as the lines where the merge ends.
      boundary_col = i, boundary_row = j;
      break;
    }
    case 3:
      if (y == drag_point.Y()) break;
      // The old line is inverted away at its remembered place before the new one is drawn.
      invert_line(line_x(0), drag_point.Y(), table_right(), drag_point.Y());
      invert_line(line_x(0), y, table_right(), y);
      drag_point.Y() = y;
      break;
    case 4:
      if (x == drag_point.X()) break;
      invert_line(drag_point.X(), line_y(0), drag_point.X(), table_bottom());
      invert_line(x, line_y(0), x, table_bottom());
      drag_point.X() = x;
      break;
    case 5:
    case 6: extend_selection(x, y); break;
    case 0:
    case 1:
      if (x == drag_point.X() && y == drag_point.Y()) break;
      drag_point.X() = x, drag_point.Y() = y;
      if (drag_mode == 0) track_table_resize(x, y);
      else track_table_move(x, y);
      break;
    default: break;
  }
}

// True means the table took the press, false leaves it to the vek. The order matters: an open edit
// is finished first, then a requested move or resize takes the press, then grid lines in design
// mode, then selection, and last the program's click.
bool ZoTableVek::table_press(NxEvent *e) {
  ZoTableModel *m = table();
  if (!m || !view) return false;
  drag_mode = 7;
  drag_event = e;
  warp_pointer = 0;
  // The hit tests below read the line positions, so these must be current.
  layout_lines();
  int x = e->GetX(view), y = e->GetY(view);
  if (m->TableEdit && edit_state == 1 && (edit_cell->area == 6 || edit_cell->area == 7)) {
    NxRectangle *t = m->table_rect;
    // A press 12 or more pixels beyond the right or bottom edge only finishes the size edit and
    // starts nothing.
    const bool far = t && (x >= t->X() + int(t->Width()) + 12 || y >= t->Y() + int(t->Height()) + 12);
    if (far) {
      commit_edit();
      reset_edit();
      return true;
    }
    // Must run before the commit, as it needs both the typed text and the lines of the old size.
    snap_size_edit_pointer(&x, &y);
  }
  if (edit_state == 1) {
    paint_flags = 2;
    redisplay();
    commit_edit();
    reset_edit();
    paint_flags = 4;
    redisplay();
    // The commit may have changed sizes, so the lines are laid out again before the press is
    // tested against them.
    layout_lines();
  }
  if (m->resize_requested || m->move_requested) {
    const bool resizing = m->resize_requested;
    // A press that misses the table or its handles cancels the request, so the next press acts
    // normally. If both requests are set, the resize wins.
    if (!begin_move_or_resize(x, y, resizing)) {
      NxMessage::Beep();
      m->resize_requested = m->move_requested = 0;
      return true;
    }
    drag_mode = resizing ? 0 : 1;
    paint_flags = 64;
    redisplay();
    return true;
  }
  NxRectangle *t = m->table_rect;
  const int right = t ? t->X() + int(t->Width()) : line_x(shown_cols);
  const int bottom = t ? t->Y() + int(t->Height()) : line_y(shown_rows);
  // The 4 pixels of slack on the right and bottom let the last grid lines be grabbed from just
  // outside.
  if (x < line_x(0) || x > right + 4 || y < line_y(0) || y > bottom + 4) {
    // Outside the table the press is the vek's own.
    return false;
  }
  const bool control = e->IsModifier(kControl);
  // With Control held the lines are not tested, so that the press can add to the selection even
  // close to a line.
  if (!control && m->TableDesign) {
    boundary_col = col_line_at(x), boundary_row = row_line_at(y);
    if (boundary_col || boundary_row) {
      // Near a crossing the gesture merges titles; near one line it resizes the column or row
      // before it.
      drag_mode = boundary_col && boundary_row ? 2 : boundary_col ? 4 : 3;
      drag_point.X() = x, drag_point.Y() = y;
      paint_flags = 64;
      redisplay();
      return true;
    }
  }
  if (m->TableEdit) {
    drag_mode = control ? 6 : 5;
    const bool ok = control ? begin_add_selection(x, y) : begin_selection(x, y);
    if (!ok) {
      drag_mode = 7;
      NxMessage::Beep();
      reset_edit();
    }
    return true;
  }
  int r = 0, c = 0;
  if (!control && cell_at_point(x, y, &r, &c, 0)) {
    // Title and data cells become the current cell, but the program hears of a click in any area.
    const int area = m->locate(r, c, nullptr, nullptr);
    if (area == 3 || area == 4 || area == 5) {
      m->select_row1 = m->select_row2 = r;
      m->select_col1 = m->select_col2 = c;
      m->op_mode = 1;
      fill_cell(edit_cell, r, c);
    }
    button_press_entry(r, c);
  }
  return true;
}

bool ZoTableVek::table_motion(NxEvent *e) {
  ZoTableModel *m = table();
  if (!m || !view || drag_mode == 7) return false;
  drag_event = e;
  // From the first motion on, the real pointer replaces the warped point.
  warp_pointer = 0;
  // With Control let go the selection stops growing, but the mode stays 6, so the release still
  // finishes the gesture.
  if (drag_mode == 6 && !e->IsModifier(kControl)) {
    additive_select = 0;
    return true;
  }
  paint_flags = 128;
  redisplay();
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
      // An x of -1000 means no motion came, so a plain click leaves the table where it is.
      if (ghost_rect->X() != -1000) end_table_move(x, y);
      m->move_requested = 0;
      break;
    case 2: {
      int row = 0, col = 0;
      // Spans are counted from the anchor of a block that already holds the cell. If the cell is
      // at grid row 5, one row into its block, the anchor is row 4, and an end line of 7 gives 7 -
      // 4 = 3 rows.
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
      // Measured from the line before, so dragging past that line gives the minimum: with it at
      // 100, a release at 60 makes -40, which becomes 5.
      const int size = std::clamp((rows ? y : x) - (rows ? line_y(line - 1) : line_x(line - 1)), 5, 20000);
      if (rows) m->set_row_size(line - 1, size);
      else m->set_col_size(line - 1, size);
      // If rows were resized while rows are selected, or columns while columns are, the flagged
      // ones take the same size. The count is held to the length of the flag list, so it is not
      // read past its end.
      if (m->TableEdit && m->op_mode == (rows ? 2 : 3)) {
        const int n = std::min(int(rows ? m->data_rows : m->data_cols), int(m->selected_id.size()));
        if (rows) m->sheet->set_data_rows_flagged(m->selected_id.data(), n, size);
        else m->sheet->set_data_cols_flagged(m->selected_id.data(), n, size);
      }
      m->changed(ZOTV_FIT);
      break;
    }
    case 5: saved_flags.clear(); break;
    case 6: {
      // The highlight counts as drawn when a shown row or column is selected.
      const bool rows = m->op_mode == 2;
      const int first = rows ? m->first_data_row() : m->first_data_col();
      const int shown = (rows ? shown_rows - m->first_grid_row() : shown_cols - m->first_grid_col());
      // Toggling may have taken out the last selected row or column, so the highlight is worked
      // out afresh.
      highlight_on = 0;
      for (int i = 0; i < shown; ++i)
        if (std::size_t(first + i) < m->selected_id.size() && m->selected_id[std::size_t(first + i)]) highlight_on = 1;
      additive_select = 0;
      saved_flags.clear();
      break;
    }
    default: break;
  }
  drag_mode = 7;
  // Selection drags have already inverted their own highlight; the other gestures changed the
  // table and ask for a repaint.
  if (mode != 5 && mode != 6) m->changed(ZOTV_REPAINT);
  reset_edit();
  return true;
}

// A size typed into a cell-size cell applies before the press acts: the
// pointer goes where the pressed cell will lie once the size is set.
void ZoTableVek::snap_size_edit_pointer(int *x, int *y) {
  ZoTableModel *m = table();
  // Text that is no number reads as 0 and fails the range test, leaving the point alone.
  const double v = std::atof(edit_cell->text);
  if (v < 5 || v > 20000) return;
  const bool rows = edit_cell->area == 6;
  int pr = 0, pc = 0;
  cell_at_point(*x, *y, &pr, &pc, 1);
  const int cursor = rows ? m->select_row1 : m->select_col1, pressed = rows ? pr : pc;
  // A new size moves only what comes after the edited row or column, so earlier cells need no
  // correction.
  if (pressed < cursor) return;
  const int at = rows ? *y : *x;
  const int line = rows ? line_y(cursor) : line_x(cursor);
  const int size = (rows ? line_y(cursor + 1) : line_x(cursor + 1)) - line;
  // Guards the division below.
  if (size <= 0) return;
  const int pLine = rows ? line_y(pressed) : line_x(pressed), pNext = rows ? line_y(pressed + 1) : line_x(pressed + 1);
  const int margin = std::abs(at - pLine) <= 4 || std::abs(at - pNext) <= 4 ? 0 : 4;
  int moved = pressed == cursor ? int(v * (at - line) / size) + line + margin : at + int(v) - size;
  // The point must not leave the view's inset region nor the size the table was last resized to;
  // beyond the limit it is set 2 pixels inside.
  NxRectangle *in = view->GetInsetRegion();
  int limit = in ? int(rows ? in->Height() : in->Width()) : moved + 1;
  if (m->resize_called && m->resize_rect)
    limit = std::min(limit, rows ? m->resize_rect->Y() + int(m->resize_rect->Height())
                                 : m->resize_rect->X() + int(m->resize_rect->Width()));
  // In the cursor's own row (column) the point stays inside its new size.
  if (moved >= limit) moved = limit - 2;
  else if (pressed == cursor) moved = std::min(moved, int(v) + line - margin);
  if (rows) *y = moved;
  else *x = moved;
  NxMouse mouse;
  mouse.SetMouseCursorXY(view, *x, *y);
  // drag_position returns this point for as long as warp_pointer is set.
  saved_point[0] = *x, saved_point[1] = *y;
  warp_pointer = 1;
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
  // Corners go first, since a point near a corner is also near two edges. In a table narrower than
  // the reach, left wins over right and top over bottom.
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
  // The offset keeps the table from jumping to the pointer: a table at x = 100 pressed at 130 and
  // released at 200 goes to 170.
  grab_dx = x - t->X(), grab_dy = y - t->Y();
  // The x of -1000 marks that no outline has been drawn yet; track_table_move and table_release
  // both test for it.
  ghost_rect->SetRectangle(-1000, 0, t->Width(), t->Height());
  return true;
}

// The outline of the table's new place follows the pointer.
void ZoTableVek::track_table_move(int x, int y) {
  ZoTableModel *m = table();
  if (ghost_rect->X() != -1000) invert_ghost(ghost_rect);
  ghost_rect->SetRectangle(x - grab_dx, y - grab_dy, m->table_rect->Width(), m->table_rect->Height());
  invert_ghost(ghost_rect);
}

// The edges the handle moves follow the pointer, the others stay.
void ZoTableVek::track_table_resize(int x, int y) {
  // table_rect stays unchanged during the drag, so each step is worked out from the original edges
  // and no error builds up.
  ZoTableModel *m = table();
  NxRectangle *t = m->table_rect;
  const int L = t->X(), T = t->Y(), W = int(t->Width()), H = int(t->Height()), R = L + W, B = T + H;
  int w = W, h = H;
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
  // The origin comes from the clamped size, which holds the opposite edge still. With the right
  // edge at 300 and the pointer at 295, the width becomes 10 and the left edge 290.
  const int nx = grab_handle == 0 || grab_handle == 3 || grab_handle == 5 ? R - w : L;
  const int ny = grab_handle <= 2 ? B - h : T;
  invert_ghost(ghost_rect);
  ghost_rect->SetRectangle(nx, ny, unsigned(w), unsigned(h));
  invert_ghost(ghost_rect);
}

void ZoTableVek::end_table_move(int x, int y) {
  ZoTableModel *m = table();
  const int nx = x - grab_dx, ny = y - grab_dy;
  m->table_rect->SetRectangle(nx, ny, m->table_rect->Width(), m->table_rect->Height());
  // The sheet keeps its own origin, so it is moved along with the rectangle.
  m->sheet->set_origin(nx, ny);
}

// Repeats the edge arithmetic of track_table_resize for the release point; the two must agree, or
// the table would not land where its outline was.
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
  // Created at the first resize and reused afterwards. It holds the size asked for, which
  // snap_size_edit_pointer later uses as a limit.
  if (!m->resize_rect) m->resize_rect = new NxRectangle(0, 0, 0, 0);
  m->resize_rect->SetRectangle(nx, ny, unsigned(w), unsigned(h));
  const int naturalW = m->sheet->total_width() + 1, naturalH = m->sheet->total_height() + 1;
  // The table itself gets no larger than its contents: asked for 500 with a total width of 320, it
  // becomes 321 wide, while resize_rect keeps the 500.
  t->SetRectangle(nx, ny, unsigned(std::min(w, naturalW)), unsigned(std::min(h, naturalH)));
  m->sheet->set_origin(nx, ny);
}

