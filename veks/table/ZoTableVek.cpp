/*
 * Keeps a table on the screen: it borrows the model's grid lines for the visible part, turns each
 * grid cell into a box of text, colour and rectangle, and answers model notices, operation hooks
 * and input events. A repaint is asked for by setting paint_flags and then calling redisplay, so
 * the flag has to be set first. The line vectors must be laid out before fill_cell can give a box
 * its place. Saving and loading carry the font and text colour beside the base part. The
 * controller offers an event to the vek and falls back to the base controller when the vek does
 * not take it.
 */
#include "veks/table/ZoTableVek.h"

#include "veks/table/ZoTableDict.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "script/engine/ZoVekLibrary.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxPopupMenu.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystemFont.h"
#include "wrapper/NxView.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr const char *kSection = "ZoTableModel";
// These are the platform's virtual-key codes for Shift (0x10) and Control (0x11) raised by 256, so
// 272 and 273, the form in which this code hands them to IsModifier.
constexpr unsigned kShift = 256 + 0x10, kControl = 256 + 0x11;


// The target must hold 2049 bytes, as ZoTableCellBox::text does: at most 2048 bytes are copied and
// the terminator takes the next one. A null source gives an empty text.
void copyText(char *to, const char *from) {
  std::size_t n = from ? std::strlen(from) : 0;
  if (n > 2048) n = 2048;
  if (n) std::memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

ZoTableVek::ZoTableVek() = default;

// This may run after release() has already freed the records; free_working_records leaves null
// pointers behind, so the second pass deletes nothing.
ZoTableVek::~ZoTableVek() { free_working_records(); }

const char *ZoTableVek::get_class_name() { return "ZoTableVek"; }

const char *ZoTableVek::get_vek_name() {
  const char *name = GetZOMessage("vekname", 100);
  return name ? name : "";
}

ZoSimpleModel *ZoTableVek::default_model() { return new ZoTableModel; }
ZoSimpleController *ZoTableVek::default_controller() { return new ZoTableController; }
ZoSimpleVek *ZoTableVek::basic_copy() { return new ZoTableVek; }

// Called at initialization, on a fresh copy and at the end of a load, so it has to work on a vek
// that already holds these objects: each rectangle is deleted before it is replaced. Font and
// colour are left alone, which lets the values just loaded survive.
void ZoTableVek::init_view_state() {
  delete ghost_rect;
  ghost_rect = new NxRectangle(-1000, 0, 0, 0);
  page_printing = 0;
  pending_lead_byte = highlight_on = additive_select = 0;
  delete merge_band;
  merge_band = new NxRectangle(0, 0, 0, 0);
  drag_point = NxPoint(0, 0);
  // 7 stands for no drag in progress; only in this mode does get_cursor_type look for a grid line
  // under the pointer.
  drag_mode = 7;
  text_entry = 0;
  edit_state = 0;
  if (view) NxRequestFocusEvent(view);
  set_protection(std::int32_t(get_protection() | 8));
  protect_protection() = 2056;
}

// Replaces the boxes and buffers that painting and typing share. paint_cell is only an alias of
// edit_cell, never an owner, so it must be pointed anew whenever edit_cell is remade.
void ZoTableVek::make_working_records() {
  delete edit_cell, delete scratch_cell, delete[] saved_point, delete text_rect;
  edit_cell = new ZoTableCellBox;
  scratch_cell = new ZoTableCellBox;
  paint_cell = edit_cell;
  saved_point = new int[2]{0, 0};
  text_rect = new NxRectangle(0, 0, 0, 0);
}

// Every pointer is nulled after its delete so that the method can run twice. paint_cell is only
// cleared, since its box went with edit_cell, and the line vectors are not touched because the
// model owns them.
void ZoTableVek::free_working_records() {
  delete font, font = nullptr;
  delete foreground, foreground = nullptr;
  delete ghost_rect, ghost_rect = nullptr;
  delete edit_cell, edit_cell = nullptr;
  delete scratch_cell, scratch_cell = nullptr;
  paint_cell = nullptr;
  delete[] saved_point, saved_point = nullptr;
  delete text_rect, text_rect = nullptr;
  delete merge_band, merge_band = nullptr;
  delete saved_cursor, saved_cursor = nullptr;
}

// The steps build on each other: the lines are laid out first, then the boxes are made, then
// edit_cell is filled from the lines, and only then can saved_point take its corner. Without a
// model the box keeps its zeros.
char ZoTableVek::initialize() {
  if (!ZoSimpleVek::initialize()) return 0;
  init_view_state();
  // layout_lines returns early without a model or view, so the pointers must already be null by
  // then.
  col_lines = row_lines = nullptr;
  delete foreground;
  foreground = new NxColor(0, 0, 0);
  delete font;
  font = new NxFont(NxGetDefaultFontName(), NxGetDefaultFontSize(), 0);
  if (ZoTableModel *m = table()) m->sheet->set_origin(7, 7);
  layout_lines();
  make_working_records();
  if (ZoTableModel *m = table()) fill_cell(edit_cell, m->select_row1, m->select_col1);
  reset_edit();
  paint_flags = 5;
  saved_point[0] = edit_cell->vis_left, saved_point[1] = edit_cell->vis_top;
  printing = 0;
  set_output(const_cast<char *>("dictionary"));
  return 1;
}

// The base class makes the copy; this method then gives it its own working state. Font and colour
// are duplicated because each vek deletes its own. A copy that is missing or of another class
// gives null.
ZoSimpleVek *ZoTableVek::single_copy() {
  auto *copy = dynamic_cast<ZoTableVek *>(ZoSimpleVek::single_copy());
  if (!copy) return nullptr;
  copy->init_view_state();
  // No lines are taken over, since those of this vek point into its model; layout_lines sets them
  // for the copy.
  copy->col_lines = copy->row_lines = nullptr;
  delete copy->foreground;
  copy->foreground = foreground ? static_cast<NxColor *>(foreground->Copy()) : new NxColor(0, 0, 0);
  delete copy->font;
  copy->font = font ? new NxFont(font->GetFontName(), font->GetFontSize(), font->GetStyle())
                    : new NxFont(NxGetDefaultFontName(), NxGetDefaultFontSize(), 0);
  copy->make_working_records();
  copy->paint_flags = paint_flags;
  if (saved_point) copy->saved_point[0] = saved_point[0], copy->saved_point[1] = saved_point[1];
  copy->printing = 0;
  copy->edit_state = 0;
  return copy;
}

char ZoTableVek::release() {
  // Focus events are turned off before the records go, so that the view no longer sends focus_in
  // or focus_out to a vek without its boxes.
  if (view) NxCancelFocusEvent(view);
  free_working_records();
  return 1;
}

char ZoTableVek::set_font(NxFont *f) {
  if (!f) return 0;
  // The new font is built before the old one is deleted, so the vek's own font, as returned by
  // get_font, can be passed in.
  NxFont *made = new NxFont(f->GetFontName(), f->GetFontSize(), f->GetStyle());
  delete font;
  font = made;
  return 1;
}

// Made on first use, so callers get a font even after release(). The vek keeps ownership, and the
// pointer ends with the next set_font.
NxFont *ZoTableVek::get_font() {
  if (!font) font = new NxFont(NxGetDefaultFontName(), NxGetDefaultFontSize(), 0);
  return font;
}

char ZoTableVek::set_foreground(NxColor *color) {
  unsigned short r = 0, g = 0, b = 0;
  // The components are read out before the delete, so the vek's own colour may be passed. A null
  // colour or a failed read returns 0 and keeps the present one.
  if (!color || !color->GetRGB(&r, &g, &b)) return 0;
  delete foreground;
  foreground = new NxColor(r, g, b);
  return 1;
}

NxColor *ZoTableVek::get_foreground() {
  if (!foreground) foreground = new NxColor(0, 0, 0);
  return foreground;
}

char ZoTableVek::set_Gproperties(NxGraphicContext *gc) {
  if (!gc) return 0;
  gc->SetForeground(get_foreground());
  gc->SetFont(get_font());
  return 1;
}

// The visible part's lines, within the view's inner area.
void ZoTableVek::layout_lines() {
  // Without a model or a view the earlier line pointers stay as they were.
  ZoTableModel *m = table();
  if (!m || !view) return;
  NxRectangle *in = view->GetInsetRegion();
  int right = in ? int(in->Width()) : 0, bottom = in ? int(in->Height()) : 0;
  // Both counts are taken before any line is built, because the sizes go in by address and are
  // used crosswise: column lines run down to bottom, row lines run across to right.
  shown_cols = m->visible_cols(&right);
  shown_rows = m->visible_rows(&bottom);
  // These point at vectors inside the model; they are borrowed and must not be deleted here.
  col_lines = &m->build_col_lines(shown_cols, bottom);
  row_lines = &m->build_row_lines(shown_rows, right);
}

// The table's rectangle follows the sheet.
void ZoTableVek::fit_table_rect() {
  ZoTableModel *m = table();
  if (!m || !m->table_rect) return;
  // The user's size only limits, it never enlarges: a sheet of 500 x 300 with a resize_rect of 400
  // x 350 gives 400 x 300. A resize_rect with a zero side sets no limit.
  unsigned w = unsigned(m->sheet->total_width()), h = unsigned(m->sheet->total_height());
  // A table the user sized keeps at most that size.
  if (m->resize_called && m->resize_rect && m->resize_rect->Width() && m->resize_rect->Height())
    w = std::min(w, m->resize_rect->Width()), h = std::min(h, m->resize_rect->Height());
  m->table_rect->SetRectangle(m->sheet->origin_x, m->sheet->origin_y, w, h);
  layout_lines();
}

bool ZoTableVek::grid_cell_at(int x, int y, int *gridRow, int *gridCol) {
  // The lines are laid out afresh so that the test uses the present sizes and scroll position.
  layout_lines();
  // Cells lie between neighbouring lines, so fewer than two lines in either direction leave no
  // cell to hit.
  if (!col_lines || !row_lines || col_lines->size() < 2 || row_lines->size() < 2) return false;
  int c = -1, r = -1;
  // A line belongs to the cell after it: with lines at 7, 57 and 107, x = 57 is column 1 while x =
  // 107 is outside.
  for (std::size_t i = 0; i + 1 < col_lines->size(); ++i)
    if (x >= (*col_lines)[i].x1 && x < (*col_lines)[i + 1].x1) c = int(i);
  for (std::size_t j = 0; j + 1 < row_lines->size(); ++j)
    if (y >= (*row_lines)[j].y1 && y < (*row_lines)[j + 1].y1) r = int(j);
  // On a miss the caller's two outputs are not written.
  if (r < 0 || c < 0) return false;
  *gridRow = r, *gridCol = c;
  return true;
}

// What one grid cell shows, with its place; a merged block's cells give the
// whole block.
void ZoTableVek::fill_cell(ZoTableCellBox *box, int gridRow, int gridCol) {
  // The box is filled in stages: reset, area and position from locate, a plain rectangle from the
  // lines, the whole block's rectangle if the cell is merged, and last the contents by area. Later
  // stages overwrite earlier ones, so their order matters.
  ZoTableModel *m = table();
  if (!m || !box) return;
  *box = ZoTableCellBox{};
  box->grid_row = gridRow, box->grid_col = gridCol;
  int row = 0, col = 0;
  box->area = m->locate(gridRow, gridCol, &row, &col);
  box->row = row, box->col = col;
  // A cell needs the line after it as well as its own. Where one is lacking, or no lines are laid
  // out, the rectangle stays zero.
  if (row_lines && col_lines && gridRow + 1 < int(row_lines->size()) && gridCol + 1 < int(col_lines->size())) {
    box->left = box->vis_left = (*col_lines)[std::size_t(gridCol)].x1;
    box->right = box->vis_right = (*col_lines)[std::size_t(gridCol) + 1].x1;
    box->top = box->vis_top = (*row_lines)[std::size_t(gridRow)].y1;
    box->bottom = box->vis_bottom = (*row_lines)[std::size_t(gridRow) + 1].y1;
  }
  if (ZoTableMergeList *merges = m->merges_of(box->area))
    if (const ZoTableMerge *b = merges->find_merge(row, col)) {
      box->rows = b->rows, box->cols = b->cols;
      int rect[4], clipped[4];
      // Both arrays come in the order left, top, right, bottom: rect is the whole block, clipped
      // the part used for the vis_ fields.
      m->sheet->merge_rect(box->area, *b, m->first_data_row(), m->first_data_col(), rect, clipped);
      box->left = rect[0], box->top = rect[1], box->right = rect[2], box->bottom = rect[3];
      box->vis_left = clipped[0], box->vis_top = clipped[1], box->vis_right = clipped[2],
      box->vis_bottom = clipped[3];
      // A title block printed page by page ends with the page.
      if (printing && page_printing && row_lines && col_lines) {
        // A row title block that reaches down to 400 on a page whose last row line is at 310 ends
        // at 310.
        if (box->area == 3 && shown_rows < int(row_lines->size()))
          box->bottom = std::min(box->bottom, int((*row_lines)[std::size_t(shown_rows)].y1));
        if (box->area == 4 && shown_cols < int(col_lines->size()))
          box->right = std::min(box->right, int((*col_lines)[std::size_t(shown_cols)].x1));
        // The visible edges follow, so that they never pass the shortened block.
        box->vis_bottom = std::min(box->vis_bottom, box->bottom);
        box->vis_right = std::min(box->vis_right, box->right);
      }
      // A title block whose anchor is scrolled away is drawn from its first
      // shown row (column).
      int drawRow = b->row, drawCol = b->col;
      // Take a row title block of rows 2 to 6 with row 4 as the first data row shown: the cell in
      // row 4 carries the text, and the one in row 5 is marked -1 below.
      if (box->area == 3) drawRow = std::max(b->row, m->first_data_row());
      if (box->area == 4) drawCol = std::max(b->col, m->first_data_col());
      if (drawRow != row || drawCol != col) {
        box->row = b->row, box->col = b->col;
        box->text[0] = 0;
        box->is_text = -1;  // shown by its block's first cell
        return;
      }
      // Text and attributes are read at the block's anchor, so a block drawn from a later row
      // still shows the anchor's contents.
      row = b->row, col = b->col;
    }
  box->pos = 0;
  // Areas 1 and 2 show running numbers, 3 and 4 the row and column titles, 5 the data. Another
  // area leaves the text empty.
  switch (box->area) {
    // Indexes are 0-based, so row 0 shows 1. to_chars writes no terminator; the reset at the start
    // left zeros behind the digits.
    case 1: std::to_chars(box->text, box->text + 16, row + 1); break;
    case 2: std::to_chars(box->text, box->text + 16, col + 1); break;
    case 3:
      copyText(box->text, m->get_row_title(row, col));
      m->rt_attri->get_attr(row, col, &box->color, &box->vertical, &box->pos);
      break;
    case 4:
      copyText(box->text, m->get_col_title(row, col));
      m->ct_attri->get_attr(row, col, &box->color, &box->vertical, &box->pos);
      break;
    case 5: {
      m->da_attri->get_attr(row, col, &box->color, &box->vertical, &box->pos);
      ZoDictionaryValue *cell = m->get_cell(row, col);
      // An empty data cell keeps the attributes just read and an empty text.
      if (!cell) break;
      if (cell->get_type() == ZO_NUMBER) {
        char text[kTableFormatText];
        // Colour and direction are passed by address again, so the format may replace what
        // get_attr gave for this value.
        m->da_attri->format_value(row, col, &box->color, &box->vertical, text,
                                  *static_cast<double *>(cell->get_value()));
        copyText(box->text, text);
        box->is_text = 0;
        box->pos = 1;
      } else if (cell->get_type() == ZO_STRING) {
        copyText(box->text, *static_cast<char **>(cell->get_value()));
      } else {
        // The printed form is allocated for the caller, so it is freed once the box has its copy.
        char *printed = PrintValue(cell->get_value(), cell->get_type());
        copyText(box->text, printed);
        FreeString(&printed);
      }
      break;
    }
    default: break;
  }
}

// The focus mark is drawn over the contents as they stand: the repaint that
// shows it paints no cell again, since anti-aliased text drawn over itself
// comes out bolder.
void ZoTableVek::show_focus_mark() {
  // The previous value is put back afterwards, so a partial repaint set up earlier keeps its kind.
  // The view is used without a test, so callers must make sure of it.
  const int kept = paint_flags;
  paint_flags = 0;
  view->DisplayFocus(static_cast<NXFOCUSMODE>(0));
  paint_flags = kept;
}

void ZoTableVek::focus_in() {
  ZoTableModel *m = table();
  // Mode 1 is the one in which a press moves the focus; in mode 0 it follows the pointer and no
  // mark is shown here.
  if (m && m->TableEdit && NxGetFocusMode() == 1 && view) show_focus_mark();
  reset_edit();
}

void ZoTableVek::focus_out() {
  ZoTableModel *m = table();
  if (m && m->TableEdit && view) view->CancelDisplayFocus();
  // An unfinished edit is completed when the focus goes. The highlight is taken off with flag 2
  // before the commit and put on again with flag 4 after it, as the hide and show notices do.
  if (edit_state == 1) {
    paint_flags = 2;
    redisplay();
    commit_edit();
    reset_edit();
    paint_flags = 4;
    redisplay();
  }
}

void ZoTableVek::update_view(int code) {
  ZoTableModel *m = table();
  // Without a real view or a model no notice is answered, those about deleted slots included.
  if (!get_real_view() || !m) return;
  switch (code) {
    case ZOTV_REPAINT:
      // Clearing wipes the inverted pixels too, so the record of a highlight on the screen must go
      // with them.
      highlight_on = 0;
      clear(nullptr);
      redisplay();
      break;
    case ZOTV_END_EDIT: reset_edit(); break;
    case ZOTV_FIT: fit_table_rect(); break;
    case ZOTV_PRINT: start_print(); break;
    case ZOTV_HIDE_HIGHLIGHT:
      // A hidden view has no pixels to change; only the state is kept for a later paint.
      if (view->IsVisible()) paint_flags = 2, redisplay();
      else highlight_on = 0;
      break;
    case ZOTV_SHOW_HIGHLIGHT:
      if (view->IsVisible()) paint_flags = 4, redisplay();
      else highlight_on = 1;
      break;
    case ZOTV_REPAINT_CELL:
      // The box is filled before the erase, which needs its rectangle.
      fill_cell(edit_cell, m->select_row1, m->select_col1);
      invalidate_cell(*edit_cell);
      // The erase took the cursor cell's inversion away with it.
      if (highlight_on && single_cell()) highlight_on = 0;
      saved_point[0] = m->select_row1, saved_point[1] = m->select_col1;
      paint_flags = 8;
      redisplay();
      break;
    case ZOTV_BEFORE_DELETE_SLOT: {
      ZoSlot *out = get_output();
      // The comparison has to be made while the slot still exists; the notice after the deletion
      // relies on the stored answer.
      output_was_deleted = out && m->deleting_slot && std::strcmp(out->get_name(), m->deleting_slot) == 0;
      break;
    }
    case ZOTV_AFTER_DELETE_SLOT:
      // An output slot that has been deleted is replaced by "dictionary", so the vek does not keep
      // naming a slot that is gone.
      if (output_was_deleted) set_output(const_cast<char *>("dictionary"));
      output_was_deleted = 0;
      break;
    case ZOTV_POPUP_DELETE_MENU:
      if (m->delete_menu) {
        NxMouse mouse;
        NxPoint at = mouse.GetMouseCursorXY(NxGWrap::GetBaseWindow());
        m->delete_menu->Popup(at.X(), at.Y());
      }
      break;
    case ZOTV_EDIT_ON:
      if (NxGetFocusView() == view && NxGetFocusMode() == 1) show_focus_mark();
      break;
    case ZOTV_EDIT_OFF:
      if (NxGetFocusView() == view) view->CancelDisplayFocus();
      break;
    default: break;
  }
}

char ZoTableVek::pre_userhooks(ZOOPERATIONTYPE code, void *argument) {
  // The typed value goes to the cursor cell, so it must be committed before a select or deselect
  // can change which cell that is.
  if ((code == ZOOP_SELECT || code == ZOOP_DESELECT) && edit_state == 1) {
    commit_edit();
    reset_edit();
  }
  return ZoSimpleVek::pre_userhooks(code, argument);
}

char ZoTableVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  ZoTableModel *m = table();
  if (code == 8 && view && view->GetTransparentMode()) {
    ZONotice(kSection, 32);
    view->SetTransparentMode(0);
  }
  // A load leaves the lines null and may bring another selection, so the setup of initialize is
  // repeated in the same order: origin, lines, boxes, then the cursor cell.
  if (code == ZOOP_LOAD && m) {
    if (m->sheet) m->sheet->set_origin(7, 7);
    fit_table_rect();
    make_working_records();
    fill_cell(edit_cell, m->select_row1, m->select_col1);
    saved_point[0] = edit_cell->vis_left, saved_point[1] = edit_cell->vis_top;
    reset_edit();
    paint_flags = 5;
    printing = 0;
  }
  if (code == ZOOP_LOADSHOWN && m && m->has_entry("load"))
    for (unsigned i = 0; i < ZoTableModel::kBuiltinSlots; ++i) m->update_slot(i);
  return ZoSimpleVek::post_userhooks(code, argument);
}

void ZoTableVek::operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) {
  ZoTableModel *m = table();
  // A child may be tied to one slot at most, counting "dictionary" and the slots after the
  // built-in ones. Without such further slots the count could not pass 1, so the test is skipped.
  if (child && code == ZOOP_CONNECT && m && m->get_slotsize() > ZoTableModel::kBuiltinSlots) {
    int count = 0;
    ZoVekList *sharers = child->get_model() ? child->get_model()->get_dependents() : nullptr;
    auto related = [&](const char *slot) {
      // A relation held by another vek on the child's model counts too, since they share the same
      // data.
      if (isRelated(child, const_cast<char *>(slot))) return true;
      for (unsigned k = 0; sharers && k < sharers->length(); ++k)
        if (sharers->at(k) != child && isRelated(sharers->at(k), const_cast<char *>(slot))) return true;
      return false;
    };
    if (related("dictionary")) ++count;
    for (unsigned i = ZoTableModel::kBuiltinSlots; i < m->get_slotsize(); ++i)
      if (related(m->get_slot_at(i)->get_name())) ++count;
    // A child related to "dictionary" and to one added slot gives 2: a notice is shown and the
    // child is disconnected. The base class is still told of the operation.
    if (count > 1) {
      ZONotice(this, "ZoSimpleVek", 4);
      child->disconnect();
    }
  }
  ZoSimpleVek::operation_notification(child, code);
}

int ZoTableVek::get_cursor_type(int x, int y) {
  // During a drag the shape depends on the mode alone, so it does not flicker as the pointer
  // leaves the line.
  switch (drag_mode) {
    case 2: return 10;
    case 3: return 8;
    case 4: return 12;
    case 7: break;
    default: return 1;
  }
  ZoTableModel *m = table();
  if (!m || m->move_requested || m->resize_requested || !m->TableDesign || !col_lines || !row_lines ||
      col_lines->empty() || row_lines->empty())
    return 1;
  const int left = col_lines->front().x1, right = col_lines->back().x1 + 4;
  const int top = row_lines->front().y1, bottom = row_lines->back().y1 + 4;
  if (x < left || x > right || y < top || y > bottom) return 1;
  int nearCol = 0, nearRow = 0;
  // The search begins at 1 because the outer left and top lines are not handles. A line at x = 57
  // catches 54 to 60.
  for (int i = 1; i <= shown_cols && i < int(col_lines->size()); ++i)
    if (std::abs(x - (*col_lines)[std::size_t(i)].x1) < 4) nearCol = i;
  for (int j = 1; j <= shown_rows && j < int(row_lines->size()); ++j)
    if (std::abs(y - (*row_lines)[std::size_t(j)].y1) < 4) nearRow = j;
  if (nearCol && !nearRow) return 12;
  if (nearRow && !nearCol) return 8;
  if (nearRow && nearCol) {
    // The pointer is at the lower right corner of the cell before both lines, hence the two
    // subtractions. Only a corner in a title area gets the shape of drag mode 2.
    const int area = m->locate(nearRow - 1, nearCol - 1, nullptr, nullptr);
    return area == 3 || area == 4 ? 10 : 1;
  }
  return 1;
}

// The vek's own record: its font and text colour.
char ZoTableVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  char *vekTable = const_cast<char *>("ZoTableVek"), *modelTable = const_cast<char *>("ZoTableModel");
  // The numbers and the table name must agree with those in local_save and local_load, which find
  // the two fields by them.
  if (!tags->entry(5001, const_cast<char *>("Font"), vekTable) ||
      !tags->entry(5002, const_cast<char *>("ForeGround"), vekTable))
    return 0;
  (void)modelTable;
  return ZoTableModel::tag_fields(tags);
}

char ZoTableVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  NxFont *f = get_font();
  NxColor *c = get_foreground();
  // The two modes order the parts differently: a common write puts the base part first and closes
  // with -2, the other writes font and colour first and the base part last. Each chain stops at
  // the first write that fails.
  if (save->GetSaveMode() == ZO_COMMON_WRITE)
    return ZoSimpleVek::local_save(save) && save->ClassEndWrite(-6) &&
           save->SetTagTable(const_cast<char *>("ZoTableVek")) && save->VekWrite(f, 5001, ZO_SAVE_FONT) &&
           save->VekWrite(c, 5002, ZO_SAVE_COLOR) && save->ClassEndWrite(-2) && save->ResetTagTable();
  return save->ClassEndWrite(-6) && save->VekWrite(f, 5001, ZO_SAVE_FONT) && save->VekWrite(c, 5002, ZO_SAVE_COLOR) &&
         ZoSimpleVek::local_save(save);
}

char ZoTableVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  // In common mode the base part comes first in the storage, so it must be read before the tags of
  // this class.
  if (common && (!ZoSimpleVek::local_load(save) || !save->SetTagTable(const_cast<char *>("ZoTableVek")))) return 0;
  // Fields are taken in whatever order they come, until -2 ends the record or a read fails.
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    if (tag == -2) {
      ok = save->ClassEndRead();
      init_view_state();
      col_lines = row_lines = nullptr;
      return ok;
    }
    if (tag == -6) continue;
    if (tag == 5001) {
      NxFont *f = nullptr;
      ok = save->VekRead(&f, ZO_SAVE_FONT);
      // The old font is given up only once a new one has arrived; the vek then owns the loaded
      // object.
      if (ok && f) delete font, font = f;
    } else if (tag == 5002) {
      NxColor *c = nullptr;
      ok = save->VekRead(&c, ZO_SAVE_COLOR);
      if (ok && c) delete foreground, foreground = c;
    } else {
      // A field with an unknown tag is still read, into nothing, so that the next tag is found.
      ok = save->VekRead(nullptr);
    }
    if (!ok) return 0;
  }
}

// The controller.

ZoTableController::~ZoTableController() = default;

char ZoTableController::button_press(NxEvent *e) {
  ZoTableVek *v = table_vek();
  if (!e || !v) return 0;
  // With Shift held the vek is not asked at all and the press goes straight to the base
  // controller.
  if (e->IsModifier(kShift) || !v->table_press(e)) return ZoSimpleController::button_press(e);
  return 1;
}

char ZoTableController::button_motion(NxEvent *e) {
  ZoTableVek *v = table_vek();
  if (e && v && v->table_motion(e)) return 1;
  return ZoSimpleController::button_motion(e);
}

char ZoTableController::button_release(NxEvent *e) {
  ZoTableVek *v = table_vek();
  if (e && v && v->table_release(e)) return 1;
  return ZoSimpleController::button_release(e);
}

char ZoTableController::dbl_click(NxEvent *e) {
  // A plain double click is used up here; only one with Control or Shift reaches the base
  // controller.
  if (e && (e->IsModifier(kControl) || e->IsModifier(kShift))) return ZoSimpleController::dbl_click(e);
  return 1;
}

char ZoTableController::key_press(NxEvent *e) {
  ZoTableVek *v = table_vek();
  if (!e || !v) return 0;
  return v->table_key(e) ? 1 : ZoSimpleController::key_press(e);
}

char ZoTableController::event_handler(NxEvent *e) {
  ZoTableVek *v = table_vek();
  if (!e || !v) return 0;
  // The type is a set of bits, since the window adds the focus bit to the event it is handling, so
  // each bit is tested by itself.
  if (e->GetEventType() & NXEVENT_FOCUSIN) v->focus_in();
  if (e->GetEventType() & NXEVENT_FOCUSOUT) v->focus_out();
  return 1;
}

// The library's entry points and the factory of its vek class.
ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoTableVek)
