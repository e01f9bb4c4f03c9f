// Table veks made as a palette click makes them: their 29 slots with their
// defaults and refusals, the grid layout and the selection that follows it.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystemFont.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using zotest::N;
using zotest::TableDesk;

TEST_F(TableDesk, ANewTableFromThePalette) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_NE(m, nullptr);
  const char *names[] = {"TableDesign",   "TableEdit",     "InputString",    "TableScroll",   "CursorNext",
                         "CursorDown",    "dictionary",    "ProgramText",    "ProgramError",  "cellsize_rows",
                         "cellsize_cols", "index_rows",    "index_cols",     "title_rows",    "title_cols",
                         "title_key_row", "title_key_col", "base_row",       "base_col",      "data_rows",
                         "data_cols",     "MakeDict",      "DeleteMadeDict", "ChangeFrame",   "ChangeDirection",
                         "MoveTable",     "ResizeTable",   "print",          "LanguageType"};
  const int types[] = {2, 2, 2, 2, 2, 2, 1, 4, 4, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 9, 9, 9, 9, 9, 9, 9, 4};
  ASSERT_EQ(m->get_slotsize(), 29u);
  for (unsigned i = 0; i < 29; ++i) {
    EXPECT_STREQ(m->get_slot_at(i)->get_name(), names[i]);
    EXPECT_EQ(m->get_slot_at(i)->get_type(), types[i]) << names[i];
  }
  // A 7 by 7 grid: index row and column, one title row and column, 5 by 5 data.
  EXPECT_EQ(m->first_grid_row(), 2);
  EXPECT_EQ(m->first_grid_col(), 2);
  EXPECT_EQ(m->data_rows, 5);
  EXPECT_EQ(m->data_cols, 5);
  EXPECT_EQ(m->select_row1, 2);
  EXPECT_EQ(m->select_col1, 2);
  EXPECT_EQ(m->op_mode, 1);
  EXPECT_EQ(m->TableScroll, 1);
  EXPECT_EQ(m->TableEdit, 0);
  EXPECT_STREQ(m->LanguageType, "BASIC");
  EXPECT_EQ(m->title_key_row, 1);
  EXPECT_EQ(m->max_id, 5);
  EXPECT_EQ(m->sheet->origin_x, 7);
  EXPECT_EQ(m->sheet->origin_y, 7);
  EXPECT_EQ(m->dictionary->length(), 0u);
  EXPECT_STREQ(v->get_output()->get_name(), "dictionary");
  unsigned short r = 1, g = 1, b = 1;
  v->get_foreground()->GetRGB(&r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  EXPECT_STREQ(v->get_font()->GetFontName(), NxGetDefaultFontName());
  EXPECT_STREQ(v->get_own_name(), "Table");
  // Its grid is drawn: the lines of the index row and column.
  EXPECT_GT(inked(v, QRect(7, 7, 700, 2)), 300);
  EXPECT_GT(inked(v, QRect(7, 7, 2, 200)), 150);
  // Each table has its own interpreter key.
  ZoTableVek *w = table({40, 440}, {400, 700});
  ASSERT_NE(w, nullptr);
  EXPECT_NE(model(w)->owner_key, m->owner_key);
  EXPECT_TRUE(boxes.texts.empty());
}

// Every built-in slot set as a connected vek or a script sets it; refusals
// show their notice and leave the value.
TEST_F(TableDesk, EveryBuiltInSlot) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);

  struct Flag {
    const char *slot;
    char *field;
  } flags[] = {{"TableDesign", &m->TableDesign}, {"InputString", &m->InputString}, {"TableScroll", &m->TableScroll},
               {"CursorNext", &m->CursorNext},   {"CursorDown", &m->CursorDown},   {"TableEdit", &m->TableEdit},
               {"cellsize_rows", &m->cellsize_rows}, {"cellsize_cols", &m->cellsize_cols},
               {"index_rows", &m->index_rows},   {"index_cols", &m->index_cols}};
  for (const Flag &f : flags) {
    const char before = *f.field;
    EXPECT_TRUE(set(v, f.slot, !before)) << f.slot;
    EXPECT_EQ(*f.field, !before) << f.slot;
    EXPECT_TRUE(set(v, f.slot, bool(before))) << f.slot;
    EXPECT_EQ(*f.field, before) << f.slot;
  }
  EXPECT_TRUE(boxes.texts.empty());

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Number {
    const char *slot;
    double value;
    double *field;
    double expected;
    int notice;
  } numbers[] = {
      {"title_rows", 3.7, &m->title_rows, 3, 0},     {"title_rows", 11, &m->title_rows, 3, 8},
      {"title_rows", -1, &m->title_rows, 3, 8},      {"title_rows", nan, &m->title_rows, 3, 8},
      {"title_rows", 3, &m->title_rows, 3, 0},       {"title_cols", 0, &m->title_cols, 0, 0},
      {"title_cols", 10.5, &m->title_cols, 0, 9},    {"title_key_row", 2, &m->title_key_row, 2, 0},
      {"title_key_row", 11, &m->title_key_row, 2, 33}, {"title_key_col", 0.5, &m->title_key_col, 0, 0},
      {"title_key_col", 12, &m->title_key_col, 0, 34}, {"data_cols", 300, &m->data_cols, 300, 0},
      {"data_rows", 300, &m->data_rows, 5, 30},      {"data_cols", 256, &m->data_cols, 256, 0},
      {"data_rows", 256, &m->data_rows, 256, 0},     {"data_cols", 257, &m->data_cols, 256, 31},
      {"data_rows", 0, &m->data_rows, 256, 10},      {"data_rows", 40000, &m->data_rows, 256, 10},
      {"data_cols", 0, &m->data_cols, 256, 11},      {"base_row", 3, &m->base_row, 3, 0},
      {"base_row", 3, &m->base_row, 3, 0},           {"base_row", 0, &m->base_row, 3, 6},
      {"base_row", 257, &m->base_row, 3, 6},         {"base_col", 4.9, &m->base_col, 4, 0},
      {"base_col", 999, &m->base_col, 4, 7},         {"data_rows", 2, &m->data_rows, 2, 0},
  };
  for (const Number &n : numbers) {
    SCOPED_TRACE(std::string(n.slot) + " " + std::to_string(n.value));
    EXPECT_TRUE(set(v, n.slot, n.value));
    EXPECT_EQ(*n.field, n.expected);
    if (n.notice) EXPECT_TRUE(lastBoxIs(n.notice));
    else EXPECT_TRUE(boxes.texts.empty());
    boxes.texts.clear();
  }
  // Fewer data rows than the first shown one: it follows the count.
  EXPECT_EQ(m->base_row, 2);
  EXPECT_EQ(m->sheet->data_heights.size(), 2u);
  EXPECT_EQ(m->sheet->title_heights.size(), 3u);
  EXPECT_EQ(m->sheet->title_widths.size(), 0u);
  EXPECT_EQ(m->max_id, 256);

  EXPECT_TRUE(set(v, "LanguageType", "basic"));
  EXPECT_STREQ(m->LanguageType, "BASIC");
  EXPECT_TRUE(set(v, "LanguageType", "c"));
  EXPECT_STREQ(m->LanguageType, "C");
  EXPECT_EQ(m->language_kind, 1);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(set(v, "LanguageType", "Lisp"));
  EXPECT_STREQ(m->LanguageType, "C");
  EXPECT_TRUE(lastBoxIs(60));

  EXPECT_TRUE(set(v, "ProgramError", "line 3"));
  EXPECT_STREQ(m->program_error, "line 3");
  EXPECT_TRUE(set(v, "ProgramText", ""));
  EXPECT_STREQ(m->program_text, "");
  EXPECT_EQ(m->program_state, 0);
  // A program of the other language does not parse in this one.
  EXPECT_TRUE(set(v, "ProgramText", "Sub main\nEnd Sub\n"));
  EXPECT_STREQ(m->program_text, "Sub main\nEnd Sub\n");
  EXPECT_EQ(m->program_state, 1);
  EXPECT_NE(std::string(m->program_error).find("Syntax error"), std::string::npos) << m->program_error;
  EXPECT_TRUE(lastBoxIs(29, "1"));
  EXPECT_TRUE(set(v, "ProgramText", ""));

  EXPECT_TRUE(command(v, "MoveTable"));
  EXPECT_EQ(m->move_requested, 1);
  EXPECT_TRUE(command(v, "ResizeTable"));
  EXPECT_EQ(m->resize_requested, 1);
  EXPECT_EQ(m->move_requested, 0);  // every slot write clears both
  EXPECT_TRUE(set(v, "CursorNext", true));
  EXPECT_EQ(m->resize_requested, 0);

  // The commands that act on the selection refuse a table not being edited.
  EXPECT_TRUE(set(v, "TableEdit", false));
  EXPECT_TRUE(command(v, "ChangeFrame"));
  EXPECT_TRUE(lastBoxIs(5));
  EXPECT_TRUE(command(v, "ChangeDirection"));
  EXPECT_TRUE(lastBoxIs(17));
  EXPECT_TRUE(command(v, "MakeDict"));
  EXPECT_TRUE(lastBoxIs(2));  // nothing in the table yet
  EXPECT_TRUE(command(v, "DeleteMadeDict"));
  EXPECT_TRUE(lastBoxIs(4));

  // A dictionary whose elements are not all rows is refused.
  ZoDictionary notRows;
  notRows.atPut(N("a"), 1.0);
  ZoDictionary *given = &notRows;
  EXPECT_TRUE(v->get_model()->set_value(N("dictionary"), &given));
  EXPECT_TRUE(lastBoxIs(20));
  EXPECT_EQ(m->dictionary->length(), 0u);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(TableDesk, LayoutLocateAndSelection) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  int row = -1, col = -1;
  struct Where {
    int r, c, area, row, col;
  } where[] = {{0, 0, 0, 0, 0}, {0, 3, 2, 0, 1}, {3, 0, 1, 1, 0}, {1, 4, 4, 0, 2},
               {4, 1, 3, 2, 0}, {6, 6, 5, 4, 4}, {1, 1, 0, 1, 1}};
  for (const Where &w : where) {
    EXPECT_EQ(m->locate(w.r, w.c, &row, &col), w.area) << w.r << "," << w.c;
    EXPECT_EQ(row, w.row);
    EXPECT_EQ(col, w.col);
  }
  // All headers hidden: the grid is the data.
  set(v, "index_rows", false), set(v, "index_cols", false), set(v, "title_rows", 0.0), set(v, "title_cols", 0.0);
  EXPECT_EQ(m->locate(3, 2, &row, &col), 5);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(m->select_row1, 0);
  EXPECT_EQ(m->select_col1, 0);
  // The cell-size row: area 7 counts columns past the cell-size column.
  set(v, "index_cols", true), set(v, "title_cols", 2.0), set(v, "cellsize_rows", true), set(v, "cellsize_cols", true);
  EXPECT_EQ(m->locate(0, 5, &row, &col), 7);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(m->locate(3, 0, &row, &col), 6);
  EXPECT_EQ(row, 2);
  // The selection on the cell-size row in the data columns goes to row index_rows when it hides.
  set(v, "index_rows", true);
  m->select_row1 = m->select_row2 = 0;
  m->select_col1 = m->select_col2 = m->first_grid_col();
  set(v, "cellsize_rows", false);
  EXPECT_EQ(m->select_row1, m->index_rows);
  // Scrolling keeps the selected data cell: it moves up the grid.
  set(v, "cellsize_cols", false);
  set(v, "title_rows", 1.0);
  m->select_row1 = m->select_row2 = m->first_grid_row() + 3;
  m->select_col1 = m->select_col2 = m->first_grid_col();
  set(v, "base_row", 3.0);
  EXPECT_EQ(m->select_row1, m->first_grid_row() + 1);
  m->locate(m->select_row1, m->select_col1, &row, &col);
  EXPECT_EQ(row, 3);
  // More title rows: the data cell stays the same one.
  set(v, "title_rows", 4.0);
  m->locate(m->select_row1, m->select_col1, &row, &col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(m->select_row1, m->first_grid_row() + 1);

  // Row and column sizes by grid row and column.
  m->set_row_size(m->first_grid_row(), 55);
  EXPECT_EQ(m->sheet->data_heights[2].size, 55);
  m->set_col_size(0, 120);
  EXPECT_EQ(m->sheet->index_width, 120);

  // The selection flags.
  m->toggle_selected_ids(1, 3);
  m->op_mode = 2;
  EXPECT_TRUE(m->any_selected_id());
  m->toggle_selected_ids(1, 3);
  EXPECT_FALSE(m->any_selected_id());
  m->toggle_selected_ids(1, 5);  // past the end: nothing
  EXPECT_FALSE(m->any_selected_id());
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
