// The table's drawing: the ruled lines of the visible part with their
// frames, every visible cell's text inside its lines, and the selection
// shown by inversion, so that drawing it again takes it away. Only the
// visible rows and columns are visited.
#include "veks/table/ZoTableVek.h"

#include "kernel/model/ZoVekView.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxView.h"

#include <algorithm>
#include <cstring>

namespace {

// Dash patterns in units of the line width: drawn, free, drawn, free.
struct Pattern {
  int n;
  int runs[4];
};
constexpr Pattern kPatterns[4] = {{1, {1, 0, 0, 0}}, {2, {10, 2, 0, 0}}, {2, {2, 2, 0, 0}}, {4, {5, 4, 2, 4}}};

}  // namespace

// One line from (a, at) to (b, at) across (horizontal) or down (vertical),
// w pixels wide about its place, in a style.
void ZoTableVek::draw_styled(bool vertical, int at, int a, int b, int width, int style) {
  if (width < 1 || b <= a || !draw) return;
  auto band = [&](int centre, int w, int from, int to) {
    const int first = centre - (w - 1) / 2;
    if (to <= from) return;
    if (vertical) draw->FillRectangle(first, from, unsigned(w), unsigned(to - from));
    else draw->FillRectangle(from, first, unsigned(to - from), unsigned(w));
  };
  if (style == 4) {
    const int h = width / 2, g = width % 2 ? width % 2 : 1;
    band(at - (h + g), width, a, b);
    band(at + (h + g), width, a, b);
    return;
  }
  const Pattern &p = kPatterns[style >= 0 && style < 4 ? style : 0];
  if (p.n == 1) {
    band(at, width, a, b);
    return;
  }
  for (int x = a, k = 0; x < b; k = (k + 1) % p.n) {
    const int run = p.runs[k] * width;
    if (k % 2 == 0) band(at, width, x, std::min(x + run, b));
    x += run;
  }
}

// Whether the cells on the two sides of a stretch belong to one merged block.
bool ZoTableVek::inside_block(int r1, int c1, int r2, int c2) const {
  ZoTableModel *m = table();
  int ra = 0, ca = 0, rb = 0, cb = 0;
  const int a = m->locate(r1, c1, &ra, &ca), b = m->locate(r2, c2, &rb, &cb);
  if (a != b) return false;
  ZoTableMergeList *merges = m->merges_of(a);
  if (!merges) return false;
  const ZoTableMerge *x = merges->find_merge(ra, ca);
  return x && x == merges->find_merge(rb, cb);
}

// Every visible boundary, stretch by stretch: the frame over the stretch or
// the default thin black line.
void ZoTableVek::paint_lines() {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!m || !gc || !row_lines || !col_lines || row_lines->empty() || col_lines->empty()) return;
  ZoTableFrameList &frames = *m->frame;
  NxColor *black = m->palette->palette_color(ZoTableFrameList::kBlack);
  NxColor *current = nullptr;
  auto colour = [&](int index) {
    NxColor *c = m->palette->palette_color(index);
    if (!c) c = black;
    if (c != current) gc->SetForeground(c), current = c;
  };
  const int rows = int(row_lines->size()) - 1, cols = int(col_lines->size()) - 1;
  for (int pass = 0; pass < 2; ++pass) {
    const bool vertical = pass == 1;
    const int lines = vertical ? cols : rows, cells = vertical ? rows : cols;
    const std::vector<ZoTableSegment> &own = vertical ? *col_lines : *row_lines;
    const std::vector<ZoTableSegment> &across = vertical ? *row_lines : *col_lines;
    for (int l = 0; l <= lines; ++l) {
      ZoTableAreaIndex pairs[3];
      const int n = frames.line_pairs(vertical, l, pairs);
      const int at = vertical ? own[std::size_t(l)].x1 : own[std::size_t(l)].y1;
      // Runs of cells under one frame are drawn as one stretch, so that
      // dashes go on across cell boundaries.
      const ZoTableFrame *runFrame = nullptr;
      int runFrom = 0, runTo = 0;
      auto flush = [&] {
        if (!runFrame || runTo <= runFrom) return;
        colour(runFrame->color);
        draw_styled(vertical, at, runFrom, runTo, runFrame->width, runFrame->style);
        runFrame = nullptr;
      };
      for (int i = 0; i < cells; ++i) {
        const int a = vertical ? across[std::size_t(i)].y1 : across[std::size_t(i)].x1;
        const int b = vertical ? across[std::size_t(i) + 1].y1 : across[std::size_t(i) + 1].x1;
        const int e = b + (i + 1 == cells ? 1 : 0);
        if (l > 0 && l < lines &&
            (vertical ? inside_block(i, l - 1, i, l) : inside_block(l - 1, i, l, i))) {
          flush();
          continue;
        }
        const ZoTableAreaIndex cell = frames.grid_cell(!vertical, i);
        const ZoTableFrame *f = nullptr;
        for (int k = 0; k < n; ++k) {
          const ZoTableFrame *x =
              frames.frame_for(vertical ? 1 : 0, pairs[k].area, pairs[k].index, cell.area, cell.index, cell.index + 1);
          if (x && (!f || (x->width > 0 && f->width == 0))) f = x;
        }
        if (f && f == runFrame && runTo == a) {
          runTo = e;
          continue;
        }
        flush();
        if (f) {
          runFrame = f, runFrom = a, runTo = e;
          continue;
        }
        colour(ZoTableFrameList::kBlack);
        draw->DrawLine(vertical ? at : a, vertical ? a : at, vertical ? at : b, vertical ? b : at);
      }
      flush();
    }
  }
  gc->SetForeground(get_foreground());
}

// The digit-place lines of the visible data columns: after every third
// integer digit (kind 0) or at the units digit (kind 1) of the column's
// numbers as its first data row's format lays them out.
void ZoTableVek::paint_sublines() {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!m || !gc || !draw || m->subline->lines().empty() || !row_lines || !col_lines || col_lines->size() < 2) return;
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  const int rows = int(row_lines->size()) - 1, cols = int(col_lines->size()) - 1;
  if (FR >= rows) return;
  const int digit = std::max(1, get_font()->GetWidth("0123456789") / 10);
  const int top = (*row_lines)[std::size_t(FR)].y1, bottom = (*row_lines)[std::size_t(rows)].y1;
  for (int c = FC; c < cols; ++c) {
    const int column = c - FC + m->first_data_col() + 1;
    const int left = (*col_lines)[std::size_t(c)].x1, right = (*col_lines)[std::size_t(c) + 1].x1;
    const int chars = (right - left + digit - 1) / digit;
    for (int kind : {0, 1}) {
      const ZoTableSubLine *s = m->subline->find(column, kind);
      if (!s || s->width <= 0) continue;
      int *positions = nullptr;
      const int n = subline_positions(m->da_attri->get_cell_format(0, column - 1), kind, chars, &positions);
      const int half = int(m->frame->widest_line(1, c + 1) / 2.0 + 0.5);
      if (NxColor *colour = m->palette->palette_color(s->color)) gc->SetForeground(colour);
      for (int k = 0; k < n; ++k) draw_styled(true, right - half - (positions[k] - 1) * digit, top, bottom, s->width, s->style);
      delete[] positions;
    }
  }
  gc->SetForeground(get_foreground());
}

// The pixels a cell's lines take from it on each side.
void ZoTableVek::line_insets(const ZoTableCellBox &box, int out[4]) const {
  ZoTableModel *m = table();
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!m) return;
  const int top = m->frame->widest_line(0, box.grid_row), bottom = m->frame->widest_line(0, box.grid_row + box.rows);
  const int left = m->frame->widest_line(1, box.grid_col), right = m->frame->widest_line(1, box.grid_col + box.cols);
  out[0] = left / 2, out[1] = top / 2, out[2] = right / 2, out[3] = bottom / 2;
}

// The selection, inverted over the visible part: a range of cells, runs of
// flagged rows or columns, or the whole table. The single cursor cell is
// shown by its outline instead.
void ZoTableVek::paint_selection() {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!m || !gc || !draw || !m->TableEdit || !row_lines || !col_lines || row_lines->size() < 2 ||
      col_lines->size() < 2)
    return;
  const int rows = int(row_lines->size()) - 1, cols = int(col_lines->size()) - 1;
  auto x = [&](int i) { return (*col_lines)[std::size_t(std::clamp(i, 0, cols))].x1; };
  auto y = [&](int j) { return (*row_lines)[std::size_t(std::clamp(j, 0, rows))].y1; };
  auto invert = [&](int x1, int y1, int x2, int y2) {
    if (x2 - x1 > 1 && y2 - y1 > 1) draw->FillRectangle(x1 + 1, y1 + 1, unsigned(x2 - x1 - 1), unsigned(y2 - y1 - 1));
  };
  gc->SetDrawMode(NXDRAWMODE_INVERT);
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  switch (m->op_mode) {
    case 0: invert(x(0), y(0), x(cols), y(rows)); break;
    case 1: {
      const int r1 = std::min(m->select_row1, m->select_row2), r2 = std::max(m->select_row1, m->select_row2);
      const int c1 = std::min(m->select_col1, m->select_col2), c2 = std::max(m->select_col1, m->select_col2);
      if (r1 == r2 && c1 == c2) break;
      invert(x(std::min(c1, cols - 1)), y(std::min(r1, rows - 1)), x(std::min(c2, cols - 1) + 1),
             y(std::min(r2, rows - 1) + 1));
      break;
    }
    case 2:
    case 3: {
      const bool byRows = m->op_mode == 2;
      const int first = byRows ? m->first_data_row() : m->first_data_col();
      const int shown = byRows ? rows - FR : cols - FC, fixed = byRows ? FR : FC;
      for (int i = 0; i < shown;) {
        const std::size_t k = std::size_t(first + i);
        if (k >= m->selected_id.size() || !m->selected_id[k]) {
          ++i;
          continue;
        }
        int j = i;
        while (j + 1 < shown && std::size_t(first + j + 1) < m->selected_id.size() &&
               m->selected_id[std::size_t(first + j + 1)])
          ++j;
        if (byRows) invert(x(0), y(fixed + i), x(cols), y(fixed + j + 1));
        else invert(x(fixed + i), y(0), x(fixed + j + 1), y(rows));
        i = j + 1;
      }
      break;
    }
    default: break;
  }
  gc->SetDrawMode(NXDRAWMODE_COPY);
}

void ZoTableVek::draw_cell_text(const ZoTableCellBox &box) {
  if (!box.text[0] || !draw) return;
  NxFont *f = get_font();
  ZoTableModel *m = table();
  NxGraphicContext *gc = view->GetGraphicContext();
  if (box.color && m && gc)
    if (NxColor *c = m->palette->palette_color(box.color)) gc->SetForeground(c);
  int inset[4];
  line_insets(box, inset);
  const int left = box.left + inset[0], right = box.right - inset[2];
  const int top = box.top + inset[1], bottom = box.bottom - inset[3];
  const int width = f->GetWidth(box.text);
  int pos = box.pos;
  if (box.is_text == 1 && width > right - left - 6) pos = 0;
  int x = left + 3;
  if (pos == 1) x = right - width - 3;
  else if (pos == 2) x = (left + right - width) / 2;
  const int y = (top + bottom - f->GetHeight()) / 2;
  draw->DrawTextA(x, y, box.text);
  if (box.color && gc) gc->SetForeground(get_foreground());
}

// The grid's lines, every visible cell's text, the selection and the
// cursor cell.
char ZoTableVek::display() {
  ZoSimpleVek::display();
  ZoTableModel *m = table();
  if (!view || !m) return 1;
  draw = view->GetDraw();
  if (!draw) return 1;
  // A new table takes its natural size at its first display.
  if (m->table_rect && m->table_rect->Width() == 0 && m->table_rect->Height() == 0) fit_table_rect();
  layout_lines();
  paint_lines();
  ZoTableCellBox &box = *scratch_cell;
  for (int r = 0; r + 1 < int(row_lines->size()); ++r)
    for (int c = 0; c + 1 < int(col_lines->size()); ++c) {
      fill_cell(&box, r, c);
      if (box.is_text < 0) continue;
      if (edit_state == 1 && r == edit_cell->grid_row && c == edit_cell->grid_col) {
        std::strcpy(box.text, edit_cell->text);
        box.pos = 0;
        box.is_text = 1;
      }
      draw_cell_text(box);
    }
  paint_sublines();
  m->resize_selected_ids();
  paint_selection();
  // The cursor cell while the table is edited.
  if (m->TableEdit && edit_cell) {
    fill_cell(&box, m->select_row1, m->select_col1);
    if (box.right > box.left && box.bottom > box.top)
      draw->DrawRectangle(box.vis_left + 1, box.vis_top + 1, unsigned(box.vis_right - box.vis_left - 1),
                          unsigned(box.vis_bottom - box.vis_top - 1));
  }
  paint_flags = 5;
  return 1;
}
