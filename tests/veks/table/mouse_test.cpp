// Mouse gestures on a table with real mouse input through the window:
// selections of cells, rows and columns dragged out and shown inverted,
// Control adding rows, grid lines dragged in design mode, title cells
// merged by dragging a corner, the table moved and resized after its
// commands.
#include "tests/veks/table/table_desk.h"

#include <QTest>

namespace {

using zotest::TableDesk;

struct MouseDesk : TableDesk {
  // A point of the table's view on the desk top's window; the inner area
  // lies inside the vek's one-pixel border.
  QPoint at(ZoSimpleVek *v, int x, int y) { return root(v) + QPoint(1 + x, 1 + y); }
  void drag(ZoSimpleVek *v, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseMove(widget, at(v, from.x(), from.y()));
    zotest::mouseDrag(widget, at(v, from.x(), from.y()), at(v, to.x(), to.y()), mods);
  }
  // Grid line positions of the table as laid out.
  static int X(ZoTableVek *v, int i) { return (*v->col_lines)[std::size_t(i)].x1; }
  static int Y(ZoTableVek *v, int j) { return (*v->row_lines)[std::size_t(j)].y1; }
};

TEST_F(MouseDesk, DraggedSelectionsAreShownInverted) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableEdit", true));
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  const QRect inner(X(v, FC + 1) + 3, Y(v, FR + 1) + 3, 90, 20);  // data cell (1, 1)
  const int before = inked(v, inner.translated(1, 1));
  // Cells (0, 0) to (2, 3).
  drag(v, {X(v, FC) + 20, Y(v, FR) + 10}, {X(v, FC + 3) + 20, Y(v, FR + 2) + 10});
  EXPECT_EQ(m->op_mode, 1);
  EXPECT_EQ(m->select_row1, FR);
  EXPECT_EQ(m->select_col1, FC);
  EXPECT_EQ(m->select_row2, FR + 2);
  EXPECT_EQ(m->select_col2, FC + 3);
  EXPECT_GT(inked(v, inner.translated(1, 1)), before + 1000);  // inverted
  // Rows 1 to 3 by the index column, then Control adds row 5.
  const int indexX = X(v, m->cellsize_cols) + 20;
  drag(v, {indexX, Y(v, FR + 1) + 10}, {indexX, Y(v, FR + 3) + 10});
  EXPECT_EQ(m->op_mode, 2);
  drag(v, {indexX, Y(v, FR + 4) + 10}, {indexX, Y(v, FR + 4) + 12}, Qt::ControlModifier);
  ASSERT_EQ(m->selected_id.size(), 5u);
  EXPECT_EQ(m->selected_id, (std::vector<std::uint8_t>{0, 1, 1, 1, 1}));
  EXPECT_GT(inked(v, inner.translated(1, 1)), before + 1000);
  // Columns 2 and 3 by the index row.
  const int indexY = Y(v, m->cellsize_rows) + 10;
  drag(v, {X(v, FC + 2) + 20, indexY}, {X(v, FC + 3) + 20, indexY});
  EXPECT_EQ(m->op_mode, 3);
  EXPECT_EQ(m->selected_id, (std::vector<std::uint8_t>{0, 0, 1, 1, 0}));
  EXPECT_EQ(inked(v, inner.translated(1, 1)), before);  // column 1 no longer inverted
}

TEST_F(MouseDesk, DesignModeDragsLinesAndMergesTitles) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableDesign", true));
  ASSERT_TRUE(set(v, "title_rows", 2.0));
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  // The right line of data column 0 dragged 40 pixels right, the bottom of data row 0 12 down.
  drag(v, {X(v, FC + 1), Y(v, FR) + 15}, {X(v, FC + 1) + 40, Y(v, FR) + 15});
  EXPECT_EQ(m->sheet->data_widths[0].size, 140);
  drag(v, {X(v, FC) + 50, Y(v, FR + 1)}, {X(v, FC) + 50, Y(v, FR + 1) + 12});
  EXPECT_EQ(m->sheet->data_heights[0].size, 42);
  // The bottom right corner of column title (0, 0) dragged over two columns and both title rows.
  const int titleRow = m->cellsize_rows + m->index_rows;
  drag(v, {X(v, FC + 1), Y(v, titleRow + 1)}, {X(v, FC + 1) + 30, Y(v, titleRow + 1) + 20});
  const ZoTableMerge *b = m->ct_nofix->find_merge(1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->row, 0);
  EXPECT_EQ(b->col, 0);
  EXPECT_EQ(b->rows, 2);
  EXPECT_EQ(b->cols, 2);
}

TEST_F(MouseDesk, TheTableMovesAndResizesAfterItsCommands) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  v->redisplay();
  pf::processPendingMessages();
  const int x0 = m->table_rect->X(), y0 = m->table_rect->Y();
  const int w0 = int(m->table_rect->Width()), h0 = int(m->table_rect->Height());
  // The bottom right corner dragged in: the user's size.
  ASSERT_TRUE(command(v, "ResizeTable"));
  drag(v, {x0 + w0, y0 + h0}, {x0 + w0 - 200, y0 + h0 - 100});
  EXPECT_EQ(int(m->table_rect->Width()), w0 - 200);
  EXPECT_EQ(int(m->table_rect->Height()), h0 - 100);
  EXPECT_EQ(m->resize_called, 1);
  EXPECT_EQ(int(m->resize_rect->Width()), w0 - 200);
  // The size holds when the table is laid out again.
  m->changed(ZOTV_FIT);
  EXPECT_EQ(int(m->table_rect->Width()), w0 - 200);
  // Moved by a drag inside it.
  ASSERT_TRUE(command(v, "MoveTable"));
  drag(v, {x0 + 150, y0 + 50}, {x0 + 170, y0 + 80});
  EXPECT_EQ(m->table_rect->X(), x0 + 20);
  EXPECT_EQ(m->table_rect->Y(), y0 + 30);
  EXPECT_EQ(m->sheet->origin_x, x0 + 20);
  // Without a command a drag selects nothing and moves nothing.
  drag(v, {x0 + 150, y0 + 50}, {x0 + 170, y0 + 80});
  EXPECT_EQ(m->table_rect->X(), x0 + 20);
}

}  // namespace
