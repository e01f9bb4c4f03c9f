// Cell values, titles and key titles, merged blocks and user dictionary
// slots of a table made from the palette, through its model and its slots.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using zotest::N;
using zotest::TableDesk;

ZoDictionary *rowOf(ZoDictionary *d, unsigned i) {
  ZoDictionaryValue *row = d->at(i);
  return row ? *static_cast<ZoDictionary **>(row->get_value()) : nullptr;
}

std::string keysOfRows(ZoDictionary *d) {
  std::string s;
  for (unsigned i = 0; i < d->length(); ++i) s += std::string(d->at(i)->get_key()) + " ";
  return s;
}

std::string keysOfColumns(ZoDictionary *d) {
  std::string s;
  ZoDictionary *first = d->length() ? rowOf(d, 0) : nullptr;
  for (unsigned j = 0; first && j < first->length(); ++j) s += std::string(first->at(j)->get_key()) + " ";
  return s;
}

std::string text(ZoDictionaryValue *v) {
  if (!v) return "(none)";
  if (v->get_type() == ZO_STRING) return *static_cast<char **>(v->get_value());
  if (v->get_type() == ZO_NUMBER) return std::to_string(int(*static_cast<double *>(v->get_value())));
  return "?";
}

// A table of rows r0.. with cells c0.. holding "r,c".
ZoDictionary *grid(int rows, int cols) {
  auto *d = new ZoDictionary;
  for (int i = 0; i < rows; ++i) {
    ZoDictionary cells;
    for (int j = 0; j < cols; ++j) {
      std::string key = "c" + std::to_string(j), value = std::to_string(i) + "," + std::to_string(j);
      cells.atPut(key.data(), value.data());
    }
    std::string key = "r" + std::to_string(i);
    d->atPut(key.data(), &cells);
  }
  return d;
}

void setDictionary(ZoSimpleVek *v, ZoDictionary *d) {
  ASSERT_TRUE(v->get_model()->set_value(N("dictionary"), &d));
  delete d;
}

ZoDictionary *slotDict(ZoSimpleVek *v, const char *slot) {
  void *value = v->get_model()->get_value(N(slot));
  return value ? *static_cast<ZoDictionary **>(value) : nullptr;
}

TEST_F(TableDesk, CellsGrowTheTableAndKeepRowsInStep) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  m->title_key_row = m->title_key_col = 0;
  ASSERT_TRUE(m->set_cell(2, 3, N("x"), ZO_STRING));
  EXPECT_EQ(keysOfRows(m->dictionary), "__1 __2 __3 ");
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(keysOfColumns(m->dictionary), "__1 __2 __3 __4 ");
  EXPECT_EQ(rowOf(m->dictionary, 1)->length(), 4u);
  EXPECT_EQ(text(m->get_cell(2, 3)), "x");
  EXPECT_EQ(text(m->get_cell(0, 0)), "");
  EXPECT_EQ(m->get_cell(3, 0), nullptr);
  EXPECT_EQ(m->get_cell(0, 4), nullptr);
  double n = 42;
  ASSERT_TRUE(m->set_cell(1, 5, &n, ZO_NUMBER));  // a new column in every row
  EXPECT_EQ(rowOf(m->dictionary, 0)->length(), 6u);
  EXPECT_EQ(rowOf(m->dictionary, 2)->length(), 6u);
  EXPECT_STREQ(rowOf(m->dictionary, 2)->at(5u)->get_key(), "__6");
  EXPECT_EQ(text(m->get_cell(1, 5)), "42");
  // A cell that changes type, and one given a key: the column is renamed in every row.
  ASSERT_TRUE(m->set_cell(1, 5, N("t"), ZO_STRING));
  EXPECT_EQ(text(m->get_cell(1, 5)), "t");
  ASSERT_TRUE(m->put_cell(m->dictionary, 0, 1, "price", ZO_STRING, N("9")));
  EXPECT_STREQ(rowOf(m->dictionary, 2)->at(1u)->get_key(), "price");

  // Rows whose cells carry keys of their own get the first row's.
  ZoDictionary *d = new ZoDictionary;
  ZoDictionary a, b;
  a.atPut(N("x"), 1.0), a.atPut(N("y"), 2.0);
  b.atPut(N("p"), 3.0);
  d->atPut(N("first"), &a), d->atPut(N("second"), &b);
  setDictionary(v, d);
  EXPECT_EQ(rowOf(m->dictionary, 1)->length(), 2u);
  EXPECT_STREQ(rowOf(m->dictionary, 1)->at(0u)->get_key(), "x");
  EXPECT_STREQ(rowOf(m->dictionary, 1)->at(1u)->get_key(), "y");
  EXPECT_EQ(text(m->get_cell(1, 0)), "3");
  EXPECT_EQ(text(m->get_cell(1, 1)), "");
}

TEST_F(TableDesk, TitlesAndKeyTitles) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  setDictionary(v, grid(3, 3));
  // The key title row and column show the keys.
  EXPECT_STREQ(m->get_col_title(0, 2), "c2");
  EXPECT_STREQ(m->get_row_title(1, 0), "r1");
  // A row title in the key column renames the row; an empty one gives its default key.
  m->set_row_title(0, 0, "alpha");
  EXPECT_STREQ(m->dictionary->at(0u)->get_key(), "alpha");
  m->set_row_title(0, 0, "");
  EXPECT_STREQ(m->dictionary->at(0u)->get_key(), "__1");
  EXPECT_EQ(m->get_row_title(0, 0), nullptr);
  m->set_col_title(0, 1, "beta");
  EXPECT_STREQ(rowOf(m->dictionary, 2)->at(1u)->get_key(), "beta");
  // Titles beginning with "__" show as none; one underscore is a title.
  m->set_row_title(1, 0, "__7");
  EXPECT_EQ(m->get_row_title(1, 0), nullptr);
  m->set_row_title(1, 0, "_x");
  EXPECT_STREQ(m->get_row_title(1, 0), "_x");
  // Without a key column, titles are only titles.
  ASSERT_TRUE(set(v, "title_key_col", 0.0));
  m->set_row_title(2, 0, "gamma");
  EXPECT_STREQ(m->dictionary->at(2u)->get_key(), "r2");
  EXPECT_STREQ(m->get_row_title(2, 0), "gamma");
  // The key row moved to the second title row shows the keys there.
  ASSERT_TRUE(set(v, "title_rows", 2.0));
  ASSERT_TRUE(set(v, "title_key_row", 2.0));
  EXPECT_STREQ(m->get_col_title(1, 1), "beta");
  EXPECT_EQ(m->get_row_title(5, 0), nullptr);
  EXPECT_TRUE(boxes.texts.empty());
  // What the table draws: the title text in its cell.
  const int x = 7 + 100, y = 7 + 30 + 30 * 2 + 30 * 2;  // title column, data row 2
  EXPECT_GT(inked(v, QRect(x + 2, y + 4, 96, 22)), 10);
}

TEST_F(TableDesk, MergedBlocksInEveryArea) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  setDictionary(v, grid(5, 5));
  const int blank = inked(v, QRect(207 + 100 + 2, 67 + 4, 96, 22));  // data cell (0, 1)
  EXPECT_GT(blank, 0);
  for (int area : {3, 4, 5}) {
    SCOPED_TRACE(area);
    m->add_nofix(0, 0, 2, area == 3 ? 1 : 2, area);
    const ZoTableMerge *b = m->merges_of(area)->find_merge(1, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rows, 2);
    // Overlapping it is refused; below 1 counts as 1, so 1 x 1 at the anchor unmerges.
    m->add_nofix(1, 0, 2, 2, area);
    EXPECT_EQ(m->merges_of(area)->find_merge(2, 0), nullptr);
    m->add_nofix(0, 0, 0, -3, area);
    EXPECT_EQ(m->merges_of(area)->find_merge(1, 0), nullptr);
  }
  // Other areas have no blocks.
  m->add_nofix(0, 0, 2, 2, 1);
  EXPECT_EQ(m->merges_of(1), nullptr);
  // A merged data block shows its first cell's text alone.
  m->add_nofix(0, 0, 1, 2, 5);
  m->changed(0);
  EXPECT_EQ(inked(v, QRect(207 + 100 + 2, 67 + 4, 96, 22)), 0);
  m->add_nofix(0, 0, 1, 1, 5);
  m->changed(0);
  EXPECT_EQ(inked(v, QRect(207 + 100 + 2, 67 + 4, 96, 22)), blank);
}

TEST_F(TableDesk, UserDictionarySlots) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  setDictionary(v, grid(5, 5));
  ASSERT_TRUE(set(v, "TableEdit", true));
  // A range over data rows 2..3 and columns 1..2.
  m->op_mode = 1;
  m->select_row1 = m->first_grid_row() + 2, m->select_col1 = m->first_grid_col() + 1;
  m->select_row2 = m->first_grid_row() + 3, m->select_col2 = m->first_grid_col() + 2;
  m->make_dict("part");
  ASSERT_EQ(m->get_slotsize(), 30u);
  ZoDictionary *part = slotDict(v, "part");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(keysOfRows(part), "r2 r3 ");
  EXPECT_EQ(keysOfColumns(part), "c1 c2 ");
  EXPECT_EQ(text(rowOf(part, 1)->at(1u)), "3,2");
  // A change of the table reaches the slot.
  ZoDictionary *changed = grid(5, 5);
  rowOf(changed, 2)->atPut(N("c1"), N("new"));
  setDictionary(v, changed);
  part = slotDict(v, "part");
  EXPECT_EQ(text(rowOf(part, 0)->at(0u)), "new");

  // A 1 by 1 dictionary written into it.
  ZoDictionary *one = new ZoDictionary;
  {
    ZoDictionary cells;
    cells.atPut(N("k"), N("only"));
    one->atPut(N("top"), &cells);
  }
  ASSERT_TRUE(v->get_model()->set_value(N("part"), &one));
  delete one;
  EXPECT_EQ(text(m->get_cell(2, 1)), "only");
  EXPECT_STREQ(m->dictionary->at(2u)->get_key(), "top");
  EXPECT_EQ(text(m->get_cell(2, 2)), "");
  EXPECT_EQ(text(m->get_cell(3, 1)), "");
  EXPECT_EQ(text(m->get_cell(3, 2)), "");
  EXPECT_STREQ(rowOf(m->dictionary, 0)->at(2u)->get_key(), "__3");
  EXPECT_STREQ(m->dictionary->at(3u)->get_key(), "__4");
  EXPECT_EQ(text(m->get_cell(4, 2)), "4,2");

  // Renaming column 2 renames the range slot's column 1; a slot of columns 3..4 is left alone.
  m->select_row1 = m->first_grid_row(), m->select_col1 = m->first_grid_col() + 3;
  m->select_row2 = m->first_grid_row() + 4, m->select_col2 = m->first_grid_col() + 4;
  m->make_dict("right");
  m->rename_key(1, 2, "renamed");
  EXPECT_EQ(keysOfColumns(slotDict(v, "part")), "k renamed ");
  EXPECT_EQ(keysOfColumns(slotDict(v, "right")), "c3 c4 ");

  // Flagged rows, all past the table's end: one row of empty cells with the table's column keys.
  m->op_mode = 2;
  m->resize_selected_ids();
  ASSERT_TRUE(set(v, "data_rows", 8.0));
  m->clear_selected_ids();
  m->toggle_selected_ids(6, 7);
  m->make_dict("rows");
  ZoDictionary *rows = slotDict(v, "rows");
  ASSERT_EQ(rows->length(), 1u);
  EXPECT_EQ(keysOfColumns(rows), keysOfColumns(m->dictionary));
  EXPECT_EQ(text(rowOf(rows, 0)->at(0u)), "");

  // The whole table: an empty dictionary written into it empties the table.
  m->op_mode = 0;
  m->make_dict("all");
  ZoDictionary empty;
  ZoDictionary *none = &empty;
  ASSERT_TRUE(v->get_model()->set_value(N("all"), &none));
  EXPECT_EQ(m->dictionary->length(), 0u);
  EXPECT_EQ(slotDict(v, "part")->length(), 0u);

  // A name in use is refused with its notice; the 21st slot is refused.
  EXPECT_FALSE(m->check_dict_slot_name("part"));
  EXPECT_TRUE(lastBoxIs(1, "part"));
  setDictionary(v, grid(2, 2));
  while (m->user_slot_count() < 20) m->make_dict(("s" + std::to_string(m->get_slotsize())).c_str());
  EXPECT_TRUE(command(v, "MakeDict"));
  EXPECT_TRUE(lastBoxIs(22));
  // Deleting the vek's output slot makes "dictionary" the output slot again.
  ASSERT_TRUE(v->set_output(N("part")));
  EXPECT_NE(m->delete_dict_slot("part"), nullptr);
  EXPECT_EQ(m->get_slot(N("part")), nullptr);
  EXPECT_STREQ(v->get_output()->get_name(), "dictionary");
  EXPECT_EQ(m->select_list->find_select("part"), nullptr);
  ASSERT_TRUE(v->set_output(N("right")));
  m->delete_dict_slot("rows");
  EXPECT_STREQ(v->get_output()->get_name(), "right");
  EXPECT_EQ(m->user_slot_count(), 18u);
  EXPECT_EQ(m->delete_dict_slot("TableEdit"), nullptr);

  // A copy of the table has the same user slots, with their own values.
  ZoSimpleVek *copy = v->copy();
  ASSERT_NE(copy, nullptr);
  ZoTableModel *cm = model(copy);
  ASSERT_NE(cm, m);
  EXPECT_EQ(cm->get_slotsize(), m->get_slotsize());
  EXPECT_NE(slotDict(copy, "right"), slotDict(v, "right"));
  EXPECT_EQ(keysOfRows(slotDict(copy, "all")), keysOfRows(m->dictionary));
  copy->destroy();
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
