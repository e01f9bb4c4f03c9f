// Mouse gestures on a table with real mouse input through the window:
// selections of cells, rows and columns dragged out and shown inverted,
// Control adding rows, grid lines dragged in design mode, title cells
// merged by dragging a corner, the table moved and resized after its
// commands.
#include "tests/veks/table/table_desk.h"

#include <QMouseEvent>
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
  // Pressed and moved in steps, not yet released.
  void hold(ZoSimpleVek *v, QPoint from, QPoint to) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseMove(widget, at(v, from.x(), from.y()));
    QTest::mousePress(widget, Qt::LeftButton, {}, at(v, from.x(), from.y()));
    for (int i = 1; i <= 4; ++i) {
      const QPoint p = at(v, from.x(), from.y()) + (at(v, to.x(), to.y()) - at(v, from.x(), from.y())) * i / 4;
      QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(widget, &move);
    }
    pf::processPendingMessages();
  }
  void release(ZoSimpleVek *v, QPoint to) {
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at(v, to.x(), to.y()));
    pf::processPendingMessages();
  }
  // Dark pixels along a row (horizontal) or a column of the view, from a to b.
  int darkAlong(ZoSimpleVek *v, bool horizontal, int at_, int a, int b) {
    const QImage &image = pf::widgetOf(host.View())->backing();
    int n = 0;
    for (int k = a; k < b; ++k)
      if (qGray(image.pixel(horizontal ? at(v, k, at_) : at(v, at_, k))) < 100) ++n;
    return n;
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

// While a line, a title corner or the table is dragged, the line, the band
// or the outline is drawn where the pointer is (by inversion: where it
// crosses a black grid line that line shows light), and the result is
// applied at the release.
TEST_F(MouseDesk, DragsShowTheirFeedbackWhileTheButtonIsHeld) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableDesign", true));
  ASSERT_TRUE(set(v, "title_rows", 2.0));
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  const int left = X(v, FC) + 2, right = X(v, FC + 4) - 2, top = Y(v, FR) + 2, bottom = Y(v, FR + 3) - 2;
  // A row line held 12 pixels lower: a line is drawn there.
  const int line = Y(v, FR + 1);
  hold(v, {X(v, FC) + 50, line}, {X(v, FC) + 50, line + 12});
  EXPECT_GT(darkAlong(v, true, line + 12, left, right), (right - left) * 9 / 10);
  EXPECT_LT(darkAlong(v, true, line + 6, left, right), (right - left) / 10);  // not a band
  EXPECT_EQ(m->sheet->data_heights[0].size, 30);                              // nothing applied yet
  release(v, {X(v, FC) + 50, line + 12});
  EXPECT_EQ(m->sheet->data_heights[0].size, 42);
  EXPECT_GT(darkAlong(v, true, Y(v, FR + 1), left, right), (right - left) * 9 / 10);
  // A column line held 30 pixels right.
  const int col = X(v, FC + 2);
  hold(v, {col, Y(v, FR) + 15}, {col + 30, Y(v, FR) + 15});
  EXPECT_GT(darkAlong(v, false, col + 30, top, bottom), (bottom - top) * 9 / 10);
  release(v, {col + 30, Y(v, FR) + 15});
  EXPECT_EQ(m->sheet->data_widths[1].size, 130);
  // The corner of column title (0, 0) held over two columns and both title
  // rows: the band's right edge lies on column line FC + 2, shown light.
  const int titleRow = m->cellsize_rows + m->index_rows;
  hold(v, {X(v, FC + 1), Y(v, titleRow + 1)}, {X(v, FC + 1) + 30, Y(v, titleRow + 1) + 20});
  EXPECT_LT(darkAlong(v, false, X(v, FC + 2), Y(v, titleRow) + 2, Y(v, titleRow + 2) - 2), 5);
  EXPECT_GT(darkAlong(v, false, X(v, FC + 3), Y(v, titleRow) + 2, Y(v, titleRow + 2) - 2), 50);
  EXPECT_EQ(m->ct_nofix->find_merge(1, 1), nullptr);
  release(v, {X(v, FC + 1) + 30, Y(v, titleRow + 1) + 20});
  EXPECT_NE(m->ct_nofix->find_merge(1, 1), nullptr);
  // The table held by MoveTable: its outline follows the pointer.
  ASSERT_TRUE(set(v, "TableDesign", false));
  const int x0 = m->table_rect->X(), y0 = m->table_rect->Y(), w0 = int(m->table_rect->Width());
  ASSERT_TRUE(command(v, "MoveTable"));
  hold(v, {x0 + 150, y0 + 50}, {x0 + 170, y0 + 95});
  const int ghostTop = y0 + 45;  // inside a row, away from the grid lines
  EXPECT_GT(darkAlong(v, true, ghostTop, x0 + 25, x0 + w0 - 20), (w0 - 45) * 9 / 10);
  EXPECT_EQ(m->table_rect->X(), x0);
  release(v, {x0 + 170, y0 + 95});
  EXPECT_EQ(m->table_rect->X(), x0 + 20);
  EXPECT_EQ(m->table_rect->Y(), y0 + 45);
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
