// The frame store: stretches are cut, replaced and merged per line, the
// side flags choose edge and inner lines, the default line removes, and the
// widest line of each boundary follows; dashes and double lines in pixels.
#include "tests/veks/table/table_desk.h"

#include "wrapper/NxFont.h"

#include <set>
#include <tuple>

namespace {

using zotest::TableDesk;

std::set<std::tuple<int, int, int, int, int>> stretches(ZoTableModel *m) {
  std::set<std::tuple<int, int, int, int, int>> s;
  for (const ZoTableFrame &f : m->frame->frames()) s.insert({f.kind, f.pos, f.start, f.end, f.color});
  return s;
}

TEST_F(TableDesk, FramesAreKeptAsMergedStretches) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "data_cols", 12.0));
  ZoTableFrameList &f = *m->frame;
  const std::uint32_t top = 0x01, bottom = 0x0100, left = 0x010000;
  // [0, 10) red, then [2, 5) blue: three records.
  f.set_rect(ZOTL_DATA, 0, 0, ZOTL_DATA, 0, 9, top, 13, 1, 0);
  f.set_rect(ZOTL_DATA, 0, 0, ZOTL_DATA, 2, 4, top, 10, 1, 0);
  EXPECT_EQ(stretches(m), (std::set<std::tuple<int, int, int, int, int>>{
                              {0, 0, 0, 2, 13}, {0, 0, 2, 5, 10}, {0, 0, 5, 10, 13}}));
  // Black, one pixel, solid removes.
  f.set_rect(ZOTL_DATA, 0, 0, ZOTL_DATA, 0, 11, top, ZoTableFrameList::kBlack, 1, 0);
  EXPECT_TRUE(f.frames().empty());
  // [0, 3) then [3, 6) alike join into one.
  f.set_rect(ZOTL_DATA, 0, 0, ZOTL_DATA, 0, 2, top, 5, 2, 0);
  f.set_rect(ZOTL_DATA, 0, 0, ZOTL_DATA, 3, 5, top, 5, 2, 0);
  EXPECT_EQ(stretches(m), (std::set<std::tuple<int, int, int, int, int>>{{0, 0, 0, 6, 5}}));
  f.clear();
  // Top alone on three rows: the top edge and the two inner lines.
  f.set_rect(ZOTL_DATA, 1, 3, ZOTL_DATA, 0, 0, top, 5, 1, 0);
  EXPECT_EQ(stretches(m), (std::set<std::tuple<int, int, int, int, int>>{
                              {0, 1, 0, 1, 5}, {0, 2, 0, 1, 5}, {0, 3, 0, 1, 5}}));
  f.clear();
  // A range across two areas is refused.
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  EXPECT_EQ(f.set_range(FR - 1, FC, FR, FC, top, 5, 1, 0), -1);
  // Widest lines: a double line of width 3 takes 3 + 2 + 2; beyond the table 1.
  EXPECT_EQ(f.set_range(FR, FC, FR, FC, left | bottom, 5, 3, 4), 0);
  EXPECT_EQ(f.widest_line(1, FC), 7);
  EXPECT_EQ(f.widest_line(0, FR + 1), 7);
  EXPECT_EQ(f.widest_line(0, FR), 1);
  EXPECT_EQ(f.widest_line(1, 500), 1);
}

// A line drawn across a row of cells, as its pixels in one column show.
TEST_F(TableDesk, DashedAndDoubleLinesInPixels) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "data_cols", 3.0));
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  const QImage *image = &pf::widgetOf(host.View())->backing();
  // The view's inner area lies within the vek's one-pixel border.
  auto dark = [&](QPoint p) { return qGray(image->pixel(root(v) + QPoint(1, 1) + p)) < 100; };
  // A chain line of width 2 along the top of data row 1: 10 drawn, 8 free, 4 drawn, 8 free.
  m->frame->set_range(FR + 1, FC, FR + 1, FC + 2, 0x01, 2, 2, 3);
  m->changed(0);
  pf::processPendingMessages();
  const int y = (*v->row_lines)[std::size_t(FR + 1)].y1;
  const int x0 = (*v->col_lines)[std::size_t(FC)].x1;
  std::string run;
  for (int x = x0; x < x0 + 60; ++x) run += dark({x, y}) || dark({x, y + 1}) ? '#' : '.';
  EXPECT_EQ(run.substr(0, 30), std::string(10, '#') + std::string(8, '.') + std::string(4, '#') + std::string(8, '.'));
  EXPECT_EQ(run.substr(30, 30), run.substr(0, 30));
  // A double line of width 1: two lines with one free pixel between them.
  m->frame->set_range(FR + 1, FC, FR + 1, FC + 2, 0x01, 2, 1, 4);
  m->changed(0);
  pf::processPendingMessages();
  std::string across;
  for (int dy = -3; dy <= 3; ++dy) across += dark({x0 + 50, y + dy}) ? '#' : '.';
  EXPECT_EQ(across, "..#.#..");
  // A point sub-line in a column of I1F2 numbers: three digit widths left of
  // the column's right line, down the data rows.
  m->frame->clear();
  m->da_attri->set_format(0, 1, "I1F2");
  m->subline->set_subline(2, 1, 2, 1, 0);
  m->changed(0);
  pf::processPendingMessages();
  const int digit = v->get_font()->GetWidth("0123456789") / 10;
  const int x = (*v->col_lines)[std::size_t(FC + 2)].x1 - 1 - 3 * digit;
  for (int r = 0; r < 3; ++r) {
    const int yr = (*v->row_lines)[std::size_t(FR + r)].y1 + 15;
    EXPECT_TRUE(dark({x, yr})) << r;
    EXPECT_FALSE(dark({x - 2, yr})) << r;
  }
}

}  // namespace
