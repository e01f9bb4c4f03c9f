// The table's drawing: the ruled lines of the visible part with their
// frames, every visible cell's text inside its lines, and the selection
// shown by inversion, so that drawing it again takes it away. What a
// display draws is what paint_flags asks for: the whole table, only the
// highlight, one cell, the cell being typed into or a drag's feedback, so
// that typing and moving the cursor do not redraw the grid. Only the
// visible rows and columns are visited.
#include "veks/table/ZoTableVek.h"

#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Dash patterns in units of the line width: drawn, free, drawn, free.
struct Pattern {
  int n;
  int runs[4];
};
constexpr Pattern kPatterns[4] = {{1, {1, 0, 0, 0}}, {2, {10, 2, 0, 0}}, {2, {2, 2, 0, 0}}, {4, {5, 4, 2, 4}}};

enum : int {
  kPaintAll = 1,
  kHideHighlight = 2,
  kShowHighlight = 4,
  kPaintOneCell = 8,
  kPaintEditCell = 32,
  kDragStart = 64,
  kDragMotion = 128,
};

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
    // A device printer's double line keeps a visible gap at any scale.
    const bool device = printing && print_info && print_info->get_type() == 1;
    const int h = width / 2, g = device ? 2 : (width % 2 ? width % 2 : 1);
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

// Every boundary of the first rows and cols grid cells, stretch by stretch:
// the frame over the stretch or the default thin black line. A boundary
// that a merged block spans is left out, the edge of the page included
// (the printer closes a block cut there itself).
void ZoTableVek::paint_lines(int rows, int cols) {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!m || !gc || !row_lines || !col_lines || rows < 1 || cols < 1 || int(row_lines->size()) <= rows ||
      int(col_lines->size()) <= cols)
    return;
  ZoTableFrameList &frames = *m->frame;
  NxColor *black = m->palette->palette_color(ZoTableFrameList::kBlack);
  NxColor *current = nullptr;
  auto colour = [&](int index) {
    NxColor *c = m->palette->palette_color(index);
    if (!c) c = black;
    if (c != current) gc->SetForeground(c), current = c;
  };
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
        if (l > 0 && (vertical ? inside_block(i, l - 1, i, l) : inside_block(l - 1, i, l, i))) {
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

// The digit-place lines of the data columns from first to last (grid
// columns, last excluded): after every third integer digit (kind 0) or at
// the units digit (kind 1) of the column's numbers as its first data row's
// format lays them out, down to the row line of rows.
void ZoTableVek::paint_sublines(int first, int last, int rows) {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!m || !gc || !draw || m->subline->lines().empty() || !row_lines || !col_lines) return;
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  rows = std::min(rows, int(row_lines->size()) - 1);
  last = std::min(last, int(col_lines->size()) - 1);
  if (FR >= rows) return;
  const int digit = std::max(1, get_font()->GetWidth("0123456789") / 10);
  const int top = (*row_lines)[std::size_t(FR)].y1, bottom = (*row_lines)[std::size_t(rows)].y1;
  for (int c = std::max(first, FC); c < last; ++c) {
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

// The rectangle inside a cell's (or block's) ruled lines in which its text
// is placed, into text_rect; false when there is no room.
bool ZoTableVek::text_box(const ZoTableCellBox &box) {
  ZoTableModel *m = table();
  if (!m || !text_rect) return false;
  const int wt = m->frame->widest_line(0, box.grid_row), wb = m->frame->widest_line(0, box.grid_row + box.rows);
  const int wl = m->frame->widest_line(1, box.grid_col), wr = m->frame->widest_line(1, box.grid_col + box.cols);
  if (wt < 0 || wb < 0 || wl < 0 || wr < 0) return false;
  const float hl = float(wl) * 0.5f, ht = float(wt) * 0.5f;
  const int x = int(std::trunc(hl + float(box.left) + 0.5f));
  const int w = int(std::trunc(std::trunc(float(box.right - box.left) - (hl + 0.5f)) - (float(wr) * 0.5f + 0.5f)));
  const int y = int(std::trunc(ht + float(box.top) + 0.5f));
  const int h = int(std::trunc(std::trunc(float(box.bottom - box.top) - (ht + 0.5f)) - (float(wb) * 0.5f + 0.5f)));
  if (w <= 0 || h <= 0) return false;
  text_rect->SetRectangle(x, y, unsigned(w), unsigned(h));
  return true;
}

// Erases a cell's text box and one pixel more, so that the next partial
// paint draws it afresh.
void ZoTableVek::invalidate_cell(const ZoTableCellBox &box) {
  if (printing || !view || !text_box(box)) return;
  NxRectangle area(text_rect->X(), text_rect->Y(), text_rect->Width() + 1, text_rect->Height() + 1);
  view->Clear(&area);
}

void ZoTableVek::clip_to(int x, int y, int w, int h) {
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!gc) return;
  gc->SetClipRegion(nullptr);
  if (w <= 0 || h <= 0) w = h = 0;
  NxRectangle r(x, y, unsigned(w), unsigned(h));
  gc->SetClipRegion(&r);
}

void ZoTableVek::clip_to_table() {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!m || !gc) return;
  gc->SetClipRegion(nullptr);
  if (NxRectangle *t = m->table_rect) clip_to(t->X() - 1, t->Y() - 1, int(t->Width()) + 3, int(t->Height()) + 3);
}

// Clips to the table and the text box.
void ZoTableVek::clip_to_box(int x, int y, int w, int h) {
  ZoTableModel *m = table();
  NxRectangle *t = m ? m->table_rect : nullptr;
  if (!t) return clip_to(x, y, w, h);
  const int x1 = std::max(x, t->X() - 1), y1 = std::max(y, t->Y() - 1);
  const int x2 = std::min(x + w, t->X() + int(t->Width()) + 2), y2 = std::min(y + h, t->Y() + int(t->Height()) + 2);
  clip_to(x1, y1, x2 - x1, y2 - y1);
}

// The colour of a cell's text: its palette colour on the screen and when
// printing in colour, else the one colour the print mode gives every text.
void ZoTableVek::text_colour_on(const ZoTableCellBox &box) {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view->GetGraphicContext();
  if (!gc || !m) return;
  if (printing && !(print_info && print_info->get_color() == 3)) {
    if (print_text) gc->SetForeground(print_text);
    return;
  }
  NxColor *c = box.color ? m->palette->palette_color(box.color) : nullptr;
  gc->SetForeground(c ? c : get_foreground());
}

void ZoTableVek::text_colour_off() {
  NxGraphicContext *gc = view->GetGraphicContext();
  if (!gc) return;
  if (printing && !(print_info && print_info->get_color() == 3)) {
    if (print_text) gc->SetForeground(print_text);
    return;
  }
  gc->SetForeground(get_foreground());
}

void ZoTableVek::paint_cell_text(int gridRow, int gridCol) {
  if (gridRow >= shown_rows || gridCol >= shown_cols || !scratch_cell) return;
  fill_cell(scratch_cell, gridRow, gridCol);
  if (!scratch_cell->text[0] || scratch_cell->is_text < 0) return;
  if (scratch_cell->vertical) paint_vertical_text(*scratch_cell);
  else paint_horizontal_text(*scratch_cell);
}

void ZoTableVek::paint_horizontal_text(const ZoTableCellBox &box) {
  NxFont *f = get_font();
  const int fh = f->GetHeight(), tw = f->GetWidth(box.text);
  if (!text_box(box)) return;
  const int bx = text_rect->X(), by = text_rect->Y(), bw = int(text_rect->Width()), bh = int(text_rect->Height());
  int pos = box.pos;
  if (box.is_text == 1 && tw > bw) pos = 0;
  int x = bx + 1;
  if (pos == 1) x = bx + bw - tw - 1;
  else if (pos == 2) x = bx + (bw - tw) / 2;
  const int y = by + (bh - fh) / 2;
  text_colour_on(box);
  const bool clip = tw >= bw || fh >= bh;
  if (clip) clip_to_box(bx, by, bw, bh);
  draw->DrawTextA(x, y, box.text);
  if (clip) clip_to_table();
  text_colour_off();
}

// Characters stacked from the top, in columns from the left.
void ZoTableVek::paint_vertical_text(const ZoTableCellBox &box) {
  NxFont *f = get_font();
  const int lh = f->GetHeight() + 2;
  const char *sample = GetZOMessage("ZoTableModel", 38);
  const int cw = f->GetWidth(sample && *sample ? sample : "W") + 4;
  if (!text_box(box) || !box.text[0]) return;
  const int bx = text_rect->X(), by = text_rect->Y(), bw = int(text_rect->Width()), bh = int(text_rect->Height());
  const auto *text = reinterpret_cast<const unsigned char *>(box.text);
  const unsigned n = unsigned(std::strlen(box.text));
  auto length = [&](unsigned i) { return NxIsMbyteType(text, i) == 1 && i + 1 < n ? 2u : 1u; };
  int chars = 0;
  for (unsigned i = 0; i < n; i += length(i)) ++chars;
  const int perColumn = std::max(1, (bh - 4) / lh);
  const int columns = (chars + perColumn - 1) / perColumn;
  const int firstX = bx + (bw - cw * columns + 4) / 2, firstY = by + 2;
  text_colour_on(box);
  const bool clip = bx >= firstX || bh - 4 < f->GetHeight();
  if (clip) clip_to_box(bx, by, bw, bh);
  int x = firstX, y = firstY;
  char one[3] = {};
  for (unsigned i = 0; i < n;) {
    const unsigned len = length(i);
    one[0] = char(text[i]);
    one[1] = len == 2 ? char(text[i + 1]) : 0;
    one[2] = 0;
    draw->DrawTextA(x, y, one);
    i += len;
    y += lh;
    if (y > firstY + (bh - 4) - lh) x += cw, y = firstY;
  }
  text_colour_off();
  if (clip) clip_to_table();
}

// Every visible cell with the lines and sub-lines.
void ZoTableVek::paint_cells() {
  NxGraphicContext *gc = view->GetGraphicContext();
  gc->SetForeground(get_foreground());
  gc->SetBackground(view->GetBackground());
  paint_lines(shown_rows, shown_cols);
  for (int r = 0; r < shown_rows; ++r)
    for (int c = 0; c < shown_cols; ++c) paint_cell_text(r, c);
  clip_to_table();
  paint_sublines(0, shown_cols, shown_rows);
  gc->SetForeground(get_foreground());
}

// Two exclusive-or fills, in the background and then the text colour,
// swap the two colours; a second call restores the pixels. The rectangles
// lie inside the ruled lines.
void ZoTableVek::xor_fill(const int *rects, int n) {
  NxGraphicContext *gc = view ? view->GetGraphicContext() : nullptr;
  if (!gc || !draw) return;
  gc->SetDrawMode(NXDRAWMODE_XOR);
  for (NxColor *c : {view->GetBackground(), get_foreground()}) {
    gc->SetForeground(c);
    for (int k = 0; k < n; ++k) {
      const int *r = rects + 4 * k;
      if (r[2] - r[0] > 1 && r[3] - r[1] > 1)
        draw->FillRectangle(r[0] + 1, r[1] + 1, unsigned(r[2] - r[0] - 1), unsigned(r[3] - r[1] - 1));
    }
  }
  gc->SetDrawMode(NXDRAWMODE_COPY);
  gc->SetForeground(get_foreground());
}

void ZoTableVek::invert_rects(const int *rects, int n) {
  xor_fill(rects, n);
  if (!additive_select) highlight_on = !highlight_on;
}

void ZoTableVek::erase_rects(const int *rects, int n) {
  if (!draw || !view) return;
  NxGraphicContext *gc = view->GetGraphicContext();
  gc->SetForeground(view->GetBackground());
  for (int k = 0; k < n; ++k) {
    const int *r = rects + 4 * k;
    if (r[2] - r[0] > 1 && r[3] - r[1] > 1)
      draw->FillRectangle(r[0] + 1, r[1] + 1, unsigned(r[2] - r[0] - 1), unsigned(r[3] - r[1] - 1));
  }
  gc->SetForeground(get_foreground());
}

void ZoTableVek::invert_rect(int x1, int y1, int x2, int y2) {
  const int r[4] = {x1, y1, x2, y2};
  invert_rects(r, 1);
}

// The visible rectangle of a cell, or of a range from the first cell's top
// left to the second's bottom right.
void ZoTableVek::cells_rect(int row1, int col1, int row2, int col2, int out[4]) {
  fill_cell(scratch_cell, std::min(row1, row2), std::min(col1, col2));
  out[0] = scratch_cell->vis_left, out[1] = scratch_cell->vis_top;
  if (row1 != row2 || col1 != col2) fill_cell(scratch_cell, std::max(row1, row2), std::max(col1, col2));
  out[2] = scratch_cell->vis_right, out[3] = scratch_cell->vis_bottom;
}

void ZoTableVek::invert_cells(int row1, int col1, int row2, int col2) {
  int r[4];
  cells_rect(row1, col1, row2, col2, r);
  invert_rects(r, 1);
}

// The selection, inverted over the visible part: mode 0 takes it away, 1
// draws it, 2 clears its area to the background.
void ZoTableVek::paint_selection(int mode) {
  ZoTableModel *m = table();
  if (!m || !draw || !view || !m->TableEdit || !row_lines || !col_lines || shown_rows < 1 || shown_cols < 1) return;
  if ((mode == 0 && !highlight_on) || (mode == 1 && highlight_on)) return;
  const int rows = shown_rows, cols = shown_cols;
  std::vector<int> rects;
  switch (m->op_mode) {
    case 0: rects = {line_x(0), line_y(0), line_x(cols), line_y(rows)}; break;
    case 1: {
      int *corners[4] = {&m->select_row1, &m->select_col1, &m->select_row2, &m->select_col2};
      bool clamped = false;
      for (int k = 0; k < 4; ++k) {
        const int limit = (k % 2 ? cols : rows) - 1;
        if (*corners[k] > limit) *corners[k] = limit, clamped = true;
      }
      if (clamped) reset_edit();
      rects.resize(4);
      cells_rect(m->select_row1, m->select_col1, m->select_row2, m->select_col2, rects.data());
      break;
    }
    case 2:
    case 3: {
      const bool byRows = m->op_mode == 2;
      const int first = byRows ? m->first_data_row() : m->first_data_col();
      const int fixed = byRows ? m->first_grid_row() : m->first_grid_col();
      const int shown = (byRows ? rows : cols) - fixed;
      auto flagged = [&](int i) {
        const std::size_t k = std::size_t(first + i);
        return k < m->selected_id.size() && m->selected_id[k];
      };
      for (int i = 0; i < shown;) {
        if (!flagged(i)) {
          ++i;
          continue;
        }
        int j = i;
        while (j + 1 < shown && flagged(j + 1)) ++j;
        if (byRows) rects.insert(rects.end(), {line_x(0), line_y(fixed + i), line_x(cols), line_y(fixed + j + 1)});
        else rects.insert(rects.end(), {line_x(fixed + i), line_y(0), line_x(fixed + j + 1), line_y(rows)});
        i = j + 1;
      }
      break;
    }
    default: return;
  }
  if (mode == 2) erase_rects(rects.data(), int(rects.size() / 4));
  else invert_rects(rects.data(), int(rects.size() / 4));
}

// The cell being typed into, in inverse: its text in the background
// colour on the text colour.
void ZoTableVek::paint_edit_cell(const ZoTableCellBox &box) {
  if (!text_box(box)) return;
  NxGraphicContext *gc = view->GetGraphicContext();
  const int bx = text_rect->X(), by = text_rect->Y();
  const int bw = int(text_rect->Width()) + 1, bh = int(text_rect->Height()) + 1;
  clip_to_box(bx, by, bw, bh);
  NxFont *f = get_font();
  const int x = text_entry ? bx + 1 : bx + bw - f->GetWidth(box.text) - 1;
  // The box's rectangle as a cell's: the fills keep one pixel inside it.
  const int r[4] = {bx - 1, by - 1, bx + bw, by + bh};
  erase_rects(r, 1);
  highlight_on = 0;
  invert_rects(r, 1);
  gc->SetForeground(view->GetBackground());
  draw->DrawTextA(x, by + (bh - f->GetHeight()) / 2, box.text);
  gc->SetForeground(get_foreground());
  clip_to_table();
}

void ZoTableVek::draw_outline() {
  ZoTableModel *m = table();
  if (NxRectangle *t = m ? m->table_rect : nullptr)
    draw->DrawRectangle(t->X(), t->Y(), t->Width() + 1, t->Height() + 1);
}

// What paint_flags asks for, on the screen or for the printer.
char ZoTableVek::display() {
  ZoSimpleVek::display();
  ZoTableModel *m = table();
  if (!view || !m) return 1;
  draw = view->GetDraw();
  NxGraphicContext *gc = view->GetGraphicContext();
  if (!draw || !gc) return 1;
  // A new table takes its natural size at its first display.
  if (m->table_rect && m->table_rect->Width() == 0 && m->table_rect->Height() == 0) fit_table_rect();
  ZoDeskTop *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  printing = desk && desk->print_mode() ? 1 : 0;
  if (printing) {
    print_info = ZoDeskTop::get_printinfo();
    ZoDriverPrintInf *driver = print_info && print_info->get_type() == 1 ? desk->get_drvprtinf() : nullptr;
    ZoPrintList *list = desk->get_printlist();
    if (!(page_printing == 1 && list && list->get_user_list())) layout_lines();
    clip_to_table();
    print_cells(shown_rows, shown_cols, driver);
    gc->SetClipRegion(nullptr);
    printing = 0;
    paint_flags = 5;
    return 1;
  }
  print_info = nullptr;
  layout_lines();
  const int flags = paint_flags;
  const bool feedback = flags & (kDragStart | kDragMotion);
  if (!feedback || drag_mode == 2 || drag_mode == 5 || drag_mode == 6) clip_to_table();
  if ((flags & kHideHighlight) && edit_state != 2) paint_selection(0);
  if ((flags & kShowHighlight) && (flags & kPaintAll) && edit_state != 2) {
    paint_selection(2);
    highlight_on = 0;
  }
  if (flags & kPaintAll) paint_cells();
  m->resize_selected_ids();
  if ((flags & kPaintEditCell) && paint_cell) paint_edit_cell(*paint_cell);
  if ((flags & kPaintOneCell) && saved_point) {
    paint_cell_text(saved_point[0], saved_point[1]);
    clip_to_table();
    paint_sublines(saved_point[1], saved_point[1] + 1, shown_rows);
  }
  if ((flags & kShowHighlight) && edit_state != 2) paint_selection(1);
  if (flags & kDragStart) drag_start_feedback();
  if (flags & kDragMotion) drag_motion_feedback();
  clip_to_table();
  if (!feedback) draw_outline();
  gc->SetClipRegion(nullptr);
  paint_flags = 5;
  return 1;
}

// A page for the printer: lines and texts of the page's rows and columns
// in the colours the print settings ask for, closing lines where a merged
// title goes on to the next page, the table's borders where it ends.
void ZoTableVek::print_cells(int rows, int cols, ZoDriverPrintInf *driver) {
  ZoTableModel *m = table();
  NxGraphicContext *gc = view->GetGraphicContext();
  if (!m || !gc || !row_lines || !col_lines) return;
  rows = std::min(rows, int(row_lines->size()) - 1);
  cols = std::min(cols, int(col_lines->size()) - 1);
  if (rows < 1 || cols < 1) return;
  const bool device = print_info && print_info->get_type() == 1;
  unsigned short r = 0, g = 0, b = 0;
  get_foreground()->GetRGB(&r, &g, &b);
  const int mode = print_info ? print_info->get_color() : 3;
  if (device && mode == 2 && driver) {
    const int grey = driver->get_print_grey(r, g, b);
    const auto level = static_cast<unsigned short>(grey);
    print_text = new NxColor(level, level, level);
  } else if (device && mode != 3 && mode != 2) {
    print_text = new NxColor(0, 0, 0);
  } else {
    print_text = new NxColor(r, g, b);
  }
  gc->SetForeground(get_foreground());
  paint_lines(rows, cols);
  gc->SetForeground(print_text);
  const int keptRows = shown_rows, keptCols = shown_cols;
  shown_rows = rows, shown_cols = cols;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) paint_cell_text(i, j);
  paint_sublines(0, cols, rows);
  shown_rows = keptRows, shown_cols = keptCols;
  gc->SetForeground(print_text);
  // A merged title cut by the page's bottom or right edge is closed there.
  NxColor *black = m->palette->palette_color(ZoTableFrameList::kBlack);
  gc->SetForeground(black ? black : print_text);
  auto inTitleBlock = [&](int gr, int gc2, int area) {
    int row = 0, col = 0;
    if (m->locate(gr, gc2, &row, &col) != area) return false;
    ZoTableMergeList *merges = m->merges_of(area);
    return merges && merges->find_merge(row, col);
  };
  for (int i = 0; i < cols; ++i)
    if (inTitleBlock(rows, i, 3)) draw->DrawLine(line_x(i), line_y(rows), line_x(i + 1), line_y(rows));
  for (int i = 0; i < rows; ++i)
    if (inTitleBlock(i, cols, 4)) draw->DrawLine(line_x(cols), line_y(i), line_x(cols), line_y(i + 1));
  // The table's own bottom and right borders, on the page where it ends.
  gc->SetClipRegion(nullptr);
  NxRectangle *in = view->GetInsetRegion();
  NxRectangle *t = m->table_rect;
  if (in && t) {
    const int bottom = t->Y() + int(t->Height()), right = t->X() + int(t->Width());
    const bool lastRow = m->first_data_row() + rows - m->first_grid_row() >= int(m->data_rows);
    const bool lastCol = m->first_data_col() + cols - m->first_grid_col() >= int(m->data_cols);
    if (bottom <= int(in->Height()) && lastRow)
      draw->DrawLine(t->X(), bottom, page_printing ? line_x(cols) : right, bottom);
    if (right <= int(in->Width()) && lastCol) draw->DrawLine(right, t->Y(), right, bottom);
  }
  gc->SetForeground(get_foreground());
  delete print_text;
  print_text = nullptr;
}
