// The cell store: attributes with their formats, the palette, merged blocks
// and the sheet's sizes and lines.
#include "veks/table/ZoTableStore.h"
#include "wrapper/NxColor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CellStore, AttributesKeepOnlyWhatIsSet) {
  ZoTableAttrList data(0);
  // Colour 0 on a cell without attributes stores nothing.
  EXPECT_EQ(data.set_color(1, 1, 0), 0);
  EXPECT_EQ(data.find_attr(1, 1), nullptr);
  EXPECT_EQ(data.set_color(1, 1, 13), 1);
  int color = 0, ver = 0, pos = 0;
  data.get_attr(1, 1, &color, &ver, &pos);
  EXPECT_EQ(color, 13);
  EXPECT_EQ(pos, 0);  // the list's default
  // Back to none: the entry goes.
  EXPECT_EQ(data.set_color(1, 1, 0), 1);
  EXPECT_EQ(data.find_attr(1, 1), nullptr);
  // The default position is stored as "not set".
  EXPECT_EQ(data.set_position(2, 2, 0), 0);
  EXPECT_EQ(data.find_attr(2, 2), nullptr);
  EXPECT_EQ(data.set_position(2, 2, 1), 1);
  EXPECT_EQ(data.set_vertical(2, 2, 1), 1);
  data.get_attr(2, 2, &color, &ver, &pos);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(ver, 1);
  data.clear_positions();
  data.get_attr(2, 2, &color, &ver, &pos);
  EXPECT_EQ(pos, 0);
  EXPECT_NE(data.find_attr(2, 2), nullptr);  // still vertical

  ZoTableAttrList titles(2);
  titles.get_attr(0, 0, &color, &ver, &pos);
  EXPECT_EQ(pos, 2);
}

TEST(CellStore, FormatsByCellAndList) {
  ZoTableAttrList data(0);
  ZoTableFormatList &formats = data.formats();
  // The default's text added to an empty list is an entry of its own.
  EXPECT_EQ(formats.find_or_add_format("I1F0-M<X>0"), 1);
  EXPECT_EQ(formats.find_or_add_format("F2"), 2);
  EXPECT_EQ(formats.find_or_add_format("F2"), 2);
  EXPECT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats.find_or_add_format("Q"), -1);
  EXPECT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats.find_or_add_format(nullptr), 0);
  EXPECT_EQ(formats.format_at(7).int_digits, 1);  // past the end: the default

  char text[kTableFormatText];
  int color = 0, ver = 0;
  EXPECT_EQ(data.set_format(0, 0, "F2S,"), 1);
  data.format_value(0, 0, &color, &ver, text, 1234.5);
  EXPECT_STREQ(text, "1,234.50");
  EXPECT_EQ(data.set_format(0, 0, "nope"), 0);  // the cell keeps its format
  data.format_value(0, 0, &color, &ver, text, 1234.5);
  EXPECT_STREQ(text, "1,234.50");
  data.format_value(3, 3, &color, &ver, text, 1234.5);
  EXPECT_STREQ(text, "1235");
  EXPECT_EQ(data.set_default_format("X"), 1);
  EXPECT_EQ(data.set_default_format("bad"), 0);
  EXPECT_STREQ(formats.default_text(), "X");
  data.reset_default_format();
  EXPECT_STREQ(data.formats().default_text(), "I1F0-M<X>0");

  ZoTableAttrList copy(0);
  copy.copy_attrs(data);
  copy.format_value(0, 0, &color, &ver, text, 2);
  EXPECT_STREQ(text, "2.00");
  data.clear_formats();
  EXPECT_EQ(data.find_attr(0, 0), nullptr);
  EXPECT_EQ(data.formats().size(), 0u);
}

TEST(CellStore, PaletteNames) {
  ZoTablePalette palette;
  EXPECT_EQ(palette.palette_index("Red"), 13);
  EXPECT_EQ(palette.palette_index("red"), 0);
  EXPECT_EQ(palette.palette_index("DarkYellow"), 7);
  EXPECT_EQ(palette.palette_index("White"), 16);
  NxColor gray(192, 192, 192);
  EXPECT_EQ(palette.color_index(&gray), 9);
  EXPECT_EQ(palette.rgb_index(0x800000), 2);  // blue in the third byte
  unsigned short r = 0, g = 0, b = 0;
  palette.palette_color(6)->GetRGB(&r, &g, &b);
  EXPECT_EQ(r, 128);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 128);
}

TEST(CellStore, MergedBlocks) {
  ZoTableMergeList merges;
  EXPECT_EQ(merges.set_merge(1, 1, 1, 1), 0);  // 1 x 1 is no block
  EXPECT_EQ(merges.set_merge(1, 1, 2, 3), 1);
  ASSERT_NE(merges.find_merge(2, 3), nullptr);
  EXPECT_EQ(merges.find_merge(2, 3)->row, 1);
  EXPECT_EQ(merges.find_merge(3, 1), nullptr);
  // Overlapping the block's edges, or lying inside it: refused.
  EXPECT_EQ(merges.set_merge(0, 0, 2, 2), 0);
  EXPECT_EQ(merges.set_merge(2, 2, 1, 2), 0);
  // The same anchor resizes it; 1 x 1 removes it.
  EXPECT_EQ(merges.set_merge(1, 1, 3, 1), 1);
  EXPECT_EQ(merges.find_merge(2, 3), nullptr);
  EXPECT_NE(merges.find_merge(3, 1), nullptr);
  EXPECT_EQ(merges.set_merge(5, 5, 2, 2), 1);
  EXPECT_EQ(merges.blocks().size(), 2u);
  EXPECT_EQ(merges.set_merge(1, 1, 1, 1), 1);
  EXPECT_EQ(merges.find_merge(1, 1), nullptr);
  EXPECT_EQ(merges.blocks().size(), 1u);
  ZoTableMergeList copy;
  copy.copy_merges(merges);
  EXPECT_NE(copy.find_merge(6, 6), nullptr);
}

TEST(CellStore, SheetSizesAndLines) {
  ZoTableSheet sheet(0, 1, 1, 5, 0, 1, 1, 5);
  sheet.reset_sheet();
  EXPECT_EQ(sheet.index_height, 30);
  EXPECT_EQ(sheet.index_width, 100);
  EXPECT_EQ(sheet.set_data_row_height(1, 50), 5 * 30 + 20);
  sheet.set_data_row_count(8);
  ASSERT_EQ(sheet.data_heights.size(), 8u);
  EXPECT_EQ(sheet.data_heights[1].size, 50);
  EXPECT_EQ(sheet.data_heights[7].size, 30);
  EXPECT_EQ(sheet.data_heights[7].end, 7 * 30 + 50);
  sheet.set_data_row_count(2);
  EXPECT_EQ(sheet.data_heights.size(), 2u);
  EXPECT_EQ(sheet.data_heights[1].end, 80);
  // Hidden and shown again: the default; a height set while shown is kept.
  sheet.set_index_rows(0);
  EXPECT_EQ(sheet.index_height, 0);
  sheet.set_index_rows(1);
  EXPECT_EQ(sheet.index_height, 30);
  sheet.index_height = 44;
  sheet.set_index_rows(1);
  EXPECT_EQ(sheet.index_height, 44);

  sheet.set_origin(7, 7);
  int limit = 1000;
  EXPECT_EQ(sheet.visible_rows(0, &limit), 4);  // index, title, two data rows
  EXPECT_EQ(limit, 7 + 44 + 30 + 30 + 50);
  const auto &lines = sheet.build_row_lines(0, 4, 300);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].y1, 7);
  EXPECT_EQ(lines[1].y1, 51);
  EXPECT_EQ(lines[4].y1, 161);
  EXPECT_EQ(lines[4].x2, 300);
  limit = 100;
  EXPECT_EQ(sheet.visible_cols_started(0, &limit), 1);
  EXPECT_EQ(sheet.row_height_at(3), 50);
  EXPECT_EQ(sheet.col_width_at(0), 100);
  std::uint8_t flags[5] = {1, 0, 1, 0, 0};
  EXPECT_EQ(sheet.set_data_cols_flagged(flags, 5, 60), 60 + 100 + 60 + 100 + 100);
}

}  // namespace
