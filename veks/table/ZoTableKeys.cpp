// Typing into the table: the cursor cell takes a number or a text (a
// double-byte character arrives as two bytes and is never split), Enter and
// the arrow keys store the typed value and move the cursor, scrolling the
// table or wrapping to the next column or row as its settings ask.
#include "veks/table/ZoTableVek.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekView.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
enum : unsigned {
  kBackspace = 264,
  kTab = 265,
  kEnter = 269,
  kControl = 273,
  kCapsLock = 276,
  kEscape = 283,
  kLeft = 293,
  kUp = 294,
  kRight = 295,
  kDown = 296,
  kExecute = 299,
  kDelete = 302,
  kImeProcess = 0x8100,
};

// Kinds of cursor cell as commit_edit treats them: 3 row title, 4 column title, 5 data, 6 row
// size, 7 column size.
bool sizeCell(int kind) { return kind == 6 || kind == 7; }
bool titleCell(int kind) { return kind == 3 || kind == 4; }
}  // namespace

// Both corners of the selection coincide. Typing and erasing require this, because there is one
// editor cell and one place to store its text.
bool ZoTableVek::single_cell() const {
  ZoTableModel *m = table();
  return m && m->op_mode == 1 && m->select_row1 == m->select_row2 && m->select_col1 == m->select_col2;
}

// Drops the typed text and points the editor cell at the current selection. Whatever is to be kept
// must have been stored with commit_edit before, and the selection must already be the new one.
void ZoTableVek::reset_edit() {
  ZoTableModel *m = table();
  edit_state = 0;
  pending_lead_byte = 0;
  if (!edit_cell) return;
  text_entry = m && m->InputString ? 1 : 0;
  if (m) fill_cell(edit_cell, m->select_row1, m->select_col1);
  // Has to follow fill_cell, which brings the area of the new cell; sizes are typed as numbers
  // even when InputString is set.
  if (sizeCell(edit_cell->area)) text_entry = 0;
  // Typing starts from an empty text and so replaces the cell's contents; erase_char is the way to
  // edit what is there.
  edit_cell->text[0] = 0;
}

void ZoTableVek::append_edit_char(char c) {
  edit_state = 1;
  const std::size_t n = std::strlen(edit_cell->text);
  // The text holds at most 2048 bytes, with the terminating zero at index 2048.
  if (n >= 2048) return;
  edit_cell->text[n] = c;
  edit_cell->text[n + 1] = 0;
}

// The editor cell alone is erased and drawn again; a title cell is drawn
// from a copy of its record with the typed text.
void ZoTableVek::repaint_edit_cell() {
  ZoTableModel *m = table();
  invalidate_cell(*edit_cell);
  paint_cell = edit_cell;
  if (m && (edit_cell->area == 3 || edit_cell->area == 4)) {
    fill_cell(scratch_cell, m->select_row1, m->select_col1);
    std::memcpy(scratch_cell->text, edit_cell->text, sizeof scratch_cell->text);
    paint_cell = scratch_cell;
  }
  paint_flags = 32;
  redisplay();
}

void ZoTableVek::type_char(char c) {
  ZoTableModel *m = table();
  if (!m || !edit_cell) return;
  if (!single_cell()) {
    NxMessage::Beep();
    return;
  }
  // The first character after a move starts a fresh entry.
  if (edit_state == 0) reset_edit();
  const int kind = m->locate(m->select_row1, m->select_col1, nullptr, nullptr);
  if (kind == 0 || kind == 1 || kind == 2) {
    NxMessage::Beep();
    return;
  }
  // erase_char can leave text_entry at 0 by loading a value that is not a string. With InputString
  // set, nothing can be added to such a text until it has been erased completely, which turns text
  // entry on again.
  if (m->InputString && !text_entry && !sizeCell(edit_cell->area)) {
    NxMessage::Beep();
    return;
  }
  char *text = edit_cell->text;
  const std::size_t n = std::strlen(text);
  const unsigned char byte = static_cast<unsigned char>(c);
  // A byte that completes a pair is not classified on its own, since its value may look like a
  // plain character or another lead byte.
  int cls = 2;
  if (pending_lead_byte != 1) {
    // The byte's class on its own: a lead byte is one that a second follows.
    const unsigned char probe[3] = {byte, 'x', 0};
    cls = NxIsMbyteType(probe, 0);
  }
  if (cls < 0) return;
  if (!text_entry) {
    const bool digit = c >= '0' && c <= '9';
    // A sign is taken only as the first character and a point only once.
    const bool numeric = cls == 0 && (digit || ((c == '+' || c == '-') && n == 0) || (c == '.' && !std::strchr(text, '.')));
    if (numeric) {
      if (titleCell(kind)) {
        NxMessage::Beep();
        return;
      }
      // Points and minus signs do not count: "-12.5" has three digits. From 15 digits on, further
      // digits and a point are dropped without a beep, 15 being what a double keeps reliably.
      int counted = 0;
      for (const char *p = text; *p; ++p)
        if (*p != '.' && *p != '-') ++counted;
      if (counted < 15 && c != '+') append_edit_char(c);
      else if (c == '+') edit_state = 1;
      edit_cell->pos = 1;
      repaint_edit_cell();
      return;
    }
    // Only the very first character can turn a number entry into a text, and never in a size cell.
    if (sizeCell(edit_cell->area) || n > 0) {
      NxMessage::Beep();
      return;
    }
    text_entry = 1;
    // A leading quote is swallowed and switches to text, so "12 typed after it is stored as a
    // string. edit_state must become 1 here, or the next character would call reset_edit and lose
    // the switch.
    if (c == '"') {
      edit_state = 1;
      return;
    }
  } else {
    if (sizeCell(edit_cell->area)) {
      NxMessage::Beep();
      return;
    }
    // With 2047 bytes present one more fits, so a lead byte is refused there rather than stored
    // without its partner.
    if (n > 2047 || (n == 2047 && cls == 1)) return;
  }
  if (n == 0) edit_cell->pos = titleCell(kind) ? 2 : 0;
  append_edit_char(c);
  pending_lead_byte = cls == 1 ? 1 : 0;
  if (pending_lead_byte) return;  // the character's second byte comes next
  repaint_edit_cell();
}

void ZoTableVek::erase_char() {
  ZoTableModel *m = table();
  if (!m || !edit_cell) return;
  if (!single_cell()) {
    NxMessage::Beep();
    return;
  }
  char *text = edit_cell->text;
  // Nothing typed yet, so the key works on what the cell shows.
  if (!*text && edit_state == 0) {
    // The cell's own contents become the text being edited.
    fill_cell(edit_cell, m->select_row1, m->select_col1);
    edit_state = 1;
    if (sizeCell(edit_cell->area)) {
      std::size_t n = std::strlen(text);
      // A size comes in brackets: "[120]" becomes "120" before its last digit is removed.
      if (n >= 2 && text[0] == '[' && text[n - 1] == ']') {
        std::memmove(text, text + 1, n - 2);
        text[n - 2] = 0;
      }
    }
    // An empty cell has nothing to erase; going back to state 0 keeps commit_edit from storing an
    // empty string in it.
    if (!*text) {
      edit_state = 0;
      return;
    }
    if (titleCell(edit_cell->area)) text_entry = 1;
    else if (edit_cell->area == 5) {
      // The entry mode follows the stored type, so a shortened string is stored as a string again
      // and a number as a number.
      ZoDictionaryValue *v = m->get_cell(edit_cell->row, edit_cell->col);
      text_entry = v && v->get_type() == ZO_STRING ? 1 : 0;
    }
  }
  std::size_t n = std::strlen(text);
  if (n) {
    // A double-byte character goes whole.
    std::size_t cut = n - 1;
    // Characters are measured from the start of the text, because the last byte alone does not
    // tell whether it is a character or the second half of one.
    for (std::size_t i = 0; i < n;) {
      const int cls = NxIsMbyteType(reinterpret_cast<const unsigned char *>(text), unsigned(i));
      const std::size_t len = cls == 1 && i + 1 < n ? 2 : 1;
      if (i + len >= n) {
        cut = i;
        break;
      }
      i += len;
    }
    text[cut] = 0;
  }
  if (!*text) text_entry = m->InputString ? 1 : 0;
  // Stays set even when the text is now empty, so leaving a data cell stores the empty text and
  // does not restore the old value.
  edit_state = 1;
  repaint_edit_cell();
}

// The typed text goes where the cursor cell's kind says.
void ZoTableVek::commit_edit() {
  ZoTableModel *m = table();
  if (!m || edit_state == 0 || !edit_cell) return;
  const char *text = edit_cell->text;
  const int area = edit_cell->area, row = edit_cell->row, col = edit_cell->col;
  switch (area) {
    case 3: m->set_row_title(row, col, text); break;
    case 4: m->set_col_title(row, col, text); break;
    case 5:
      // An empty text is stored as an empty string and not as the number 0.
      if (!text_entry && *text) {
        double number = std::atof(text);
        m->set_cell(row, col, &number, ZO_NUMBER);
      } else {
        m->set_cell(row, col, const_cast<char *>(text), ZO_STRING);
      }
      // Both follow the store, so that main runs on the new value.
      m->sync_key_titles(2);
      m->run_main();
      break;
    case 6:
    case 7: {
      const double v = area == 7 ? double(float(std::atof(text))) : std::atof(text);
      // A size outside 5 to 20000, which includes an emptied text, is ignored and the old one
      // stays.
      if (v >= 5 && v <= 20000) {
        if (area == 6) m->set_row_size(edit_cell->grid_row, int(v));
        else m->set_col_size(edit_cell->grid_col, int(v));
      }
      m->changed(ZOTV_FIT);
      m->changed(ZOTV_REPAINT);
      // Sizes end here: the single-cell repaint and the broadcast below are for titles and data.
      return;
    }
    default: return;
  }
  // A main program may have changed other cells, so with one present the whole table is repainted.
  m->changed(m->program_text && *m->program_text && m->has_entry("main") ? ZOTV_REPAINT : ZOTV_REPAINT_CELL);
  // A title matters to the other tables only in the key row or column; these count from 1, row and
  // col from 0.
  if (area == 5 || (area == 4 && row + 1 == int(m->title_key_row)) || (area == 3 && col + 1 == int(m->title_key_col))) {
    // State 2 marks the time of the broadcast; the former state is put back for the rest of the
    // move.
    const int kept = edit_state;
    edit_state = 2;
    m->broadcast_tables();
    edit_state = kept;
  }
  if (highlight_on) {
    paint_flags = 2;
    redisplay();
  }
}

// Cursor moves.

void ZoTableVek::scroll_to_row(int r) {
  ZoTableModel *m = table();
  if (r < 0 || r >= int(m->data_rows) || r == int(m->base_row) - 1) {
    m->set_base_row_index(int(m->base_row) - 1);
    return;
  }
  m->set_base_row_index(r);
  m->changed(ZOTV_REPAINT);
}

// Same rules as scroll_to_row, for columns.
void ZoTableVek::scroll_to_col(int c) {
  ZoTableModel *m = table();
  if (c < 0 || c >= int(m->data_cols) || c == int(m->base_col) - 1) {
    m->set_base_col_index(int(m->base_col) - 1);
    return;
  }
  m->set_base_col_index(c);
  m->changed(ZOTV_REPAINT);
}

// A move draws the highlight on the new cursor cell; a scroll has
// repainted the table already.
void ZoTableVek::end_move(bool scrolled) {
  ZoTableModel *m = table();
  if (!scrolled) m->changed(ZOTV_SHOW_HIGHLIGHT);
  // Comes after the selection has changed, since reset_edit fills the editor cell from it.
  reset_edit();
}

// The row (column when cols) bottom edge of a grid row past the table or the view.
bool ZoTableVek::cut_off(bool cols, int gridIndex) {
  ZoTableModel *m = table();
  const std::vector<ZoTableSegment> *lines = cols ? col_lines : row_lines;
  // Without a laid-out far edge the line is taken as cut off.
  if (!lines || std::size_t(gridIndex) + 1 >= lines->size()) return true;
  const int edge = cols ? (*lines)[std::size_t(gridIndex) + 1].x1 : (*lines)[std::size_t(gridIndex) + 1].y1;
  NxRectangle *in = view ? view->GetInsetRegion() : nullptr;
  const int viewEdge = in ? int(cols ? in->Width() : in->Height()) : 0;
  // A table not yet sized is not a limit.
  const bool sized = m->table_rect && (m->table_rect->Width() || m->table_rect->Height());
  const int tableEdge = sized ? (cols ? m->table_rect->X() + int(m->table_rect->Width())
                                              : m->table_rect->Y() + int(m->table_rect->Height()))
                                      : viewEdge;
  // An edge exactly on the limit already counts as cut off.
  return edge >= tableEdge || edge >= viewEdge;
}

void ZoTableVek::cursor_back(bool cols) {
  ZoTableModel *m = table();
  // Highlight and typed text belong to the old cell, so both are dealt with before the selection
  // moves.
  m->changed(ZOTV_HIDE_HIGHLIGHT);
  commit_edit();
  // A reference into the model: assigning to it moves the selection itself.
  int &at = cols ? m->select_col1 : m->select_row1;
  const int other = cols ? m->select_row1 : m->select_col1;
  const int H = cols ? m->first_grid_col() : m->first_grid_row();
  const int kind = m->locate(m->select_row1, m->select_col1, nullptr, nullptr);
  // The header lines above (left of) the cursor that it may not enter.
  const int c = cols ? m->cellsize_cols : m->cellsize_rows;
  const int otherH = cols ? m->first_grid_row() : m->first_grid_col();
  const int otherC = cols ? m->cellsize_rows : m->cellsize_cols;
  const int next = at - 1;
  bool refused = next < 0;
  if (!refused) {
    // How far back depends on where the cursor stands crosswise. Beside data it may enter the
    // titles: with one size and one index column it reaches grid column 2 but not 1. In a title or
    // index line it stops at the first data line, in the size line behind the size corner.
    if (other >= otherH) refused = next < c + (cols ? m->index_cols : m->index_rows);  // data: not the index or size
    else if (other >= otherC) refused = next < H;                                        // titles or index
    else refused = next < c;                                                             // the size line
  }
  if (!refused) {
    at = next;
    (cols ? m->select_col2 : m->select_row2) = at;
    (cols ? m->select_row2 : m->select_col2) = other;
    end_move(false);
    return;
  }
  const double base = cols ? m->base_col : m->base_row;
  // Nothing to scroll back to, or the cursor is in a header line, which does not scroll.
  if (base == 1 || kind == (cols ? 6 : 7) || at < H) {
    NxMessage::Beep();
    if (cols) {
      m->changed(ZOTV_SHOW_HIGHLIGHT);
      return;
    }
    end_move(false);
    return;
  }
  m->op_mode = 1;
  // Base counts from 1, so base 5 becomes index 3, that is base 4. The cursor keeps its grid line
  // and the previous data line slides under it.
  cols ? scroll_to_col(int(base) - 2) : scroll_to_row(int(base) - 2);
  end_move(true);
}

void ZoTableVek::cursor_forward(bool cols, bool byEnter) {
  ZoTableModel *m = table();
  m->changed(ZOTV_HIDE_HIGHLIGHT);
  commit_edit();
  // Must run before shown_rows, shown_cols and the line positions are read, as the commit may have
  // changed sizes.
  layout_lines();
  int &at = cols ? m->select_col1 : m->select_row1;
  const int H = cols ? m->first_grid_col() : m->first_grid_row();
  const int shown = cols ? shown_cols : shown_rows;
  const int kind = m->locate(m->select_row1, m->select_col1, nullptr, nullptr);
  // The kinds swap roles with the direction: going right, 6 and 3 are the cells left of the data
  // and 7 and 4 those above it; going down it is the reverse.
  const int sizeKind = cols ? 6 : 7, titleKind = cols ? 3 : 4, endKind = cols ? 4 : 3, endSize = cols ? 7 : 6;
  auto move = [&] {
    at += 1;
    (cols ? m->select_col2 : m->select_row2) = at;
    (cols ? m->select_row2 : m->select_col2) = cols ? m->select_row1 : m->select_col1;
    m->op_mode = 1;
  };
  // The index from 0 of the next line equals the present base from 1, so this scrolls on by one.
  auto scroll = [&] {
    const double base = cols ? m->base_col : m->base_row;
    cols ? scroll_to_col(int(base)) : scroll_to_row(int(base));
  };
  if (kind == sizeKind) {
    NxMessage::Beep();
    end_move(false);
    return;
  }
  // Moves inside the header lines step from cell to cell and never scroll.
  if (kind == titleKind || (at < H && kind == (cols ? 7 : 6))) {
    if (at + 1 >= shown) NxMessage::Beep();
    else move();
    end_move(false);
    return;
  }
  if (at + 1 < shown) {
    move();
    // Arrow keys may scroll in any case, Enter only with TableScroll.
    const bool scrolls = cols ? m->TableScroll || !byEnter : m->TableScroll || !byEnter;
    if (scrolls && at - 1 >= H && cut_off(cols, at)) {
      // The new line is not fully visible: the step is taken back and the table scrolled, so the
      // cursor stays in place on screen and still advances by one data line.
      at -= 1;
      (cols ? m->select_col2 : m->select_row2) = at;
      scroll();
      end_move(true);
      return;
    }
    end_move(false);
    return;
  }
  // On the last shown line.
  int area = 0;
  int idx = 0;
  {
    int r = 0, c = 0;
    area = m->locate(m->select_row1, m->select_col1, &r, &c);
    idx = cols ? c : r;
  }
  (void)area;
  // Index from 0 of the following data line, which is also the number of lines up to the cursor.
  const int d = idx + 1;
  const int count = int(cols ? m->data_cols : m->data_rows);
  const int firstShown = H;
  // Either more data follows, or this is the last line but partly hidden. The last test ends the
  // scrolling once that line is the first one shown, where it would gain nothing.
  if (d < count || (d == count && cut_off(cols, at) && at != firstShown)) {
    m->op_mode = 1;
    if (!byEnter) {
      scroll();
      end_move(true);
      return;
    }
    if (kind != endKind && kind != endSize) {
      // Negated because wrap_next takes the direction of the wrap: going down ends in the next
      // column.
      wrap_next(!cols, false);
      reset_edit();
      return;
    }
    if (m->TableScroll) {
      scroll();
      end_move(true);
      return;
    }
    NxMessage::Beep();
    end_move(false);
    return;
  }
  if (d == count) {
    // Enter on the last data line wraps only with CursorNext; arrow keys stop there.
    if (byEnter && m->CursorNext && kind != endKind && kind != endSize) {
      wrap_next(!cols, true);
      reset_edit();
      return;
    }
    NxMessage::Beep();
    end_move(false);
    return;
  }
  reset_edit();
}

// Enter at the end of a column goes to the top of the next column (cols),
// at the end of a row to the start of the next row.
void ZoTableVek::wrap_next(bool cols, bool finish) {
  ZoTableModel *m = table();
  const int Hr = m->first_grid_row(), Hc = m->first_grid_col();
  if (m->TableScroll) {
    // Data remain in the running direction, so the table scrolls on and the wrap waits for the
    // end.
    if (!finish) {
      cols ? scroll_to_row(int(m->base_row)) : scroll_to_col(int(m->base_col));
      end_move(true);
      return;
    }
    int r = 0, c = 0;
    m->locate(m->select_row1, m->select_col1, &r, &c);
    const int current = cols ? c : r;
    const int count = int(cols ? m->data_cols : m->data_rows);
    // After the last column (row) the cursor starts over at the first.
    const int next = current + 1 >= count ? 0 : current + 1;
    const double oldRow = m->base_row, oldCol = m->base_col;
    if (cols) {
      m->set_base_row_index(0);
      const int shownCols = shown_cols - Hc;
      // Scrolls across only if the target is out of sight: with base_col 3 and four data columns
      // shown, indexes 2 to 5 need no scrolling.
      if (next < int(m->base_col) - 1 || next >= int(m->base_col) - 1 + shownCols) m->set_base_col_index(next);
      m->select_row1 = m->select_row2 = Hr;
      // Reads the base again after it may have been set: base 3 and next 4 give the third shown
      // data column, Hc + 2.
      m->select_col1 = m->select_col2 = Hc + next - (int(m->base_col) - 1);
    } else {
      m->set_base_col_index(0);
      const int shownRows = shown_rows - Hr;
      if (next < int(m->base_row) - 1 || next >= int(m->base_row) - 1 + shownRows) m->set_base_row_index(next);
      m->select_col1 = m->select_col2 = Hc;
      m->select_row1 = m->select_row2 = Hr + next - (int(m->base_row) - 1);
    }
    m->op_mode = 1;
    if (oldRow != m->base_row || oldCol != m->base_col) m->changed(ZOTV_REPAINT);
  } else if (m->CursorNext) {
    // Without TableScroll the cursor circles within the shown cells and returns to the first data
    // column (row) after the last.
    if (cols) {
      m->select_row1 = m->select_row2 = Hr;
      const int c = m->select_col1 + 1;
      m->select_col1 = m->select_col2 = c < shown_cols ? c : Hc;
    } else {
      m->select_col1 = m->select_col2 = Hc;
      const int r = m->select_row1 + 1;
      m->select_row1 = m->select_row2 = r < shown_rows ? r : Hr;
    }
    m->op_mode = 1;
  } else {
    NxMessage::Beep();
  }
  end_move(false);
}

// True means the key is used up, which includes refused and ignored keys; false hands it back to
// the caller.
bool ZoTableVek::table_key(NxEvent *e) {
  ZoTableModel *m = table();
  unsigned code = 0;
  char ch = 0;
  if (!m || !e->GetChar(&code, &ch)) return false;
  if (!m->TableEdit) {
    NxMessage::Beep();
    return true;
  }
  // With a larger selection keys are swallowed without a beep.
  if (!single_cell()) return true;
  key_char = ch;
  switch (code) {
    case kBackspace:
    case kDelete: erase_char(); return true;
    case kTab:
    case kControl:
    case kCapsLock:
    case kEscape:
    case kImeProcess: return true;
    case kEnter:
    case kExecute:
      // CursorDown decides whether Enter moves down or right; the second argument applies Enter's
      // stricter scrolling and its wrap.
      if (m->CursorDown) cursor_forward(false, true);
      else cursor_forward(true, true);
      return true;
    case kLeft: cursor_back(true); return true;
    case kUp: cursor_back(false); return true;
    case kRight: cursor_forward(true, false); return true;
    case kDown: cursor_forward(false, false); return true;
    default: break;
  }
  // Keys without a character come first with their code alone.
  if (ch == 0) return false;
  type_char(ch);
  return true;
}
