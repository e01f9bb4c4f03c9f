// The table's record: a table with every store filled goes through both
// formats and comes back to the same bytes; the "2.0" layout leaves out what
// it does not know; a record of the oldest layout, written here item by item,
// reads back; hostile records are refused without harm; a long program is
// kept whole.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "tests/kernel/save/save_support.h"
#include "wrapper/NxRectangle.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using zotest::N;
using zotest::TableDesk;

// Rows and columns count from 0. A missing cell gives "(none)" and a value that is neither text
// nor number gives "?", so a failed comparison shows which case it met. Numbers go through
// std::to_string and carry six decimals: 7.0 reads "7.000000".
std::string cellText(ZoTableModel *m, int row, int col) {
  ZoDictionaryValue *v = m->get_cell(row, col);
  if (!v) return "(none)";
  if (v->get_type() == ZO_STRING) return *static_cast<char **>(v->get_value());
  if (v->get_type() == ZO_NUMBER) return std::to_string(*static_cast<double *>(v->get_value()));
  return "?";
}

// Frames, merges, attributes, sizes, sub-lines and slots of made selections.
void fill(TableDesk &t, ZoTableVek *v) {
  ZoTableModel *m = TableDesk::model(v);
  // A failing ASSERT in this helper returns from fill alone. The calling test goes on with a
  // half-filled table, so the first failure reported is the one to look at.
  ASSERT_TRUE(TableDesk::set(v, "data_rows", 40.0));
  ASSERT_TRUE(TableDesk::set(v, "data_cols", 6.0));
  ASSERT_TRUE(TableDesk::set(v, "title_rows", 2.0));
  ASSERT_TRUE(TableDesk::set(v, "title_cols", 2.0));
  ASSERT_TRUE(TableDesk::set(v, "cellsize_rows", true));
  ASSERT_TRUE(TableDesk::set(v, "TableEdit", true));
  ASSERT_TRUE(TableDesk::set(v, "TableScroll", false));
  ASSERT_TRUE(TableDesk::set(v, "LanguageType", "C"));
  for (int r = 0; r < 40; ++r) {
    // Row r gets r * 1.5 in column r % 6, which puts one number in each row and spreads them over
    // the six columns. Row 3 has 4.5 in column 3, so the text set below at (3, 4) does not replace
    // a number.
    double n = r * 1.5;
    m->set_cell(r, r % 6, &n, ZO_NUMBER);
  }
  m->set_cell(3, 4, N("text"), ZO_STRING);
  m->set_row_title(4, 1, "fourth");
  m->set_col_title(1, 2, "note");
  // Row and column sizes and frames count lines over the whole sheet, titles included, while
  // cells, merges and attributes count inside their own area. FR and FC convert between the two:
  // the height set at FR + 2 is read back as data_heights[2], the width at FC + 5 as
  // data_widths[5].
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  m->set_row_size(FR + 2, 44);
  m->set_col_size(FC + 5, 77);
  // The arguments are first row, first column, rows and columns. This merge covers data rows 5 to
  // 6 and columns 1 to 3, so a lookup at its far corner (6, 3) must find it and report row 5.
  EXPECT_TRUE(m->da_nofix->set_merge(5, 1, 2, 3));
  // Covers rows 7 to 9 and both title columns, which is why the test looks it up at (9, 1). It
  // needs title_cols to be 2 already.
  EXPECT_TRUE(m->rt_nofix->set_merge(7, 0, 3, 2));
  EXPECT_TRUE(m->ct_nofix->set_merge(0, 3, 2, 2));
  m->da_attri->set_color(1, 1, 4);
  m->da_attri->set_format(2, 0, "I1F2");
  m->da_attri->set_format(2, 1, "I3F1,");
  m->da_attri->set_position(9, 5, 1);
  m->da_attri->set_vertical(3, 4, 1);
  m->rt_attri->set_color(0, 0, 9);
  m->ct_attri->set_position(1, 1, 0);
  m->frame->set_range(FR, FC, FR + 3, FC + 2, 0x01010101u, 3, 2, 1);
  m->frame->set_range(FR + 1, FC, FR + 1, FC + 2, 0x00000100u, 5, 1, 4);
  // The two ranges above end at column FC + 2, so the line beyond the sixth data column takes its
  // width of 3 from this call. The test reads that line back with widest_line.
  m->frame->set_whole(0x01000000u, 7, 3, 3);
  m->subline->set_subline(2, 1, 6, 2, 0);
  m->subline->set_subline(3, 0, 1, 1, 2);
  // In this mode make_dict takes its cells from the select_row and select_col corners, which are
  // sheet lines and therefore start from FR and FC. They have to be set before the call.
  m->op_mode = 1;
  m->select_row1 = FR + 1, m->select_col1 = FC + 1, m->select_row2 = FR + 3, m->select_col2 = FC + 2;
  m->make_dict("part");
  m->op_mode = 2;
  // The flags need their array sized to the present table before entries 1 and 6 are written. Two
  // flags are set, so the slot "rows" must come back as a dictionary of length 2.
  m->resize_selected_ids();
  m->selected_id[1] = m->selected_id[6] = 1;
  m->make_dict("rows");
  m->op_mode = 1;
  m->broadcast_tables();
  m->changed(ZOTV_FIT);
  (void)t;
}

std::string saved(ZoSimpleVek *v, const std::string &file, ZOSAVEMODE mode) {
  // save takes a writable char pointer, so the converted path is kept in a local string and passed
  // through data().
  std::string name = pf::toSystemPath(file);
  // A failed save is recorded but does not stop the helper; the text returned is then whatever
  // readText finds at that path.
  EXPECT_TRUE(v->save(name.data(), 1, mode));
  return zotest::readText(file);
}

// Writes the model alone into memory, without the file's header or the vek's own items. That
// leaves out the identity fields that differ between two veks, so the bytes can be compared
// without filtering.
std::string modelBytes(ZoSimpleVek *v) {
  return zotest::writtenBy([&](ZoSave &s) { return v->get_model()->save(&s) != 0; });
}

std::string withoutIds(const std::string &text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline is still taken, and it gets one on output: "a\nb" becomes
    // "a\nb\n". Two texts that differ in nothing but the final newline therefore compare equal.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // The header's time stamp and the vek's identity (its number on the
    // desk top, serial and time of making) differ from save to save.
    const bool varies = line.rfind("\"Vekmosaicworks CommonFormat", 0) == 0 ||
                        line.find(":IDaa\"") != std::string::npos || line.find(":IDbb\"") != std::string::npos ||
                        line.find(":IDcc\"") != std::string::npos;
    if (!varies) out += line + "\n";
    // After an unterminated last line this passes the end of the text by one, which ends the loop.
    at = end + 1;
  }
  return out;
}

TEST_F(TableDesk, EveryStoreComesBackToTheSameBytes) {
  zotest::TempDir dir;
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  fill(*this, v);
  // The same filled table is saved in both formats, so saving must leave it unchanged for the
  // second round to start from the same content.
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    const std::string ext = mode == ZO_NATIVE_WRITE ? ".vek" : ".pcf";
    const std::string first = saved(v, dir.file("one" + ext), mode);
    std::string name = pf::toSystemPath(dir.file("one" + ext));
    ZoSimpleVek *back = load(name.data(), 0);
    // The message is evaluated when the assertion fails. A load can fail without showing a box, so
    // the list is tested for being empty before its last text is read.
    ASSERT_NE(back, nullptr) << (boxes.texts.empty() ? "" : boxes.texts.back().toStdString());
    ZoTableModel *b = model(back);
    // What a user sees of it.
    EXPECT_EQ(b->data_rows, 40);
    EXPECT_EQ(b->cellsize_rows, 1);
    EXPECT_EQ(b->TableScroll, 0);
    EXPECT_EQ(cellText(b, 3, 4), "text");
    EXPECT_EQ(b->sheet->data_heights[2].size, 44);
    EXPECT_EQ(b->sheet->data_widths[5].size, 77);
    // (6, 3) is the last cell of the merge, not its origin. Finding it there shows that the extent
    // came back as well as the starting cell.
    ASSERT_NE(b->da_nofix->find_merge(6, 3), nullptr);
    EXPECT_EQ(b->da_nofix->find_merge(6, 3)->row, 5);
    ASSERT_NE(b->rt_nofix->find_merge(9, 1), nullptr);
    int color = 0, ver = 0, pos = 0;
    b->da_attri->get_attr(1, 1, &color, &ver, &pos);
    EXPECT_EQ(color, 4);
    b->da_attri->get_attr(9, 5, &color, &ver, &pos);
    EXPECT_EQ(pos, 1);
    char text[kTableFormatText];
    // The format "I1F2" keeps two decimals, so 3.14159 must come out as "3.14". This checks the
    // format through its effect, not through its stored text.
    b->da_attri->format_value(2, 0, &color, &ver, text, 3.14159);
    EXPECT_STREQ(text, "3.14");
    EXPECT_EQ(b->frame->frames().size(), v->table()->frame->frames().size());
    EXPECT_EQ(b->frame->widest_line(1, b->first_grid_col() + 6), 3);
    ASSERT_NE(b->subline->find(2, 1), nullptr);
    EXPECT_EQ(b->subline->find(2, 1)->color, 6);
    ASSERT_NE(b->get_slot(N("part")), nullptr);
    ASSERT_NE(b->get_slot(N("rows")), nullptr);
    auto *rows = *static_cast<ZoDictionary **>(b->get_value(N("rows")));
    EXPECT_EQ(rows->length(), 2u);
    // And the bytes: the table's own record, and the files but for the
    // desk top's numbering of its veks.
    const std::string second = saved(back, dir.file("two" + ext), mode);
    // The common format is text and can be compared line by line once the varying lines are
    // dropped. The native format is compared through the model's record instead. EXPECT_TRUE on
    // the comparison keeps the raw bytes out of the failure message.
    if (mode == ZO_NATIVE_WRITE) {
      EXPECT_TRUE(modelBytes(v) == modelBytes(back));
    } else {
      EXPECT_EQ(withoutIds(first), withoutIds(second));
    }
    // The loaded vek is removed and the pending messages are handled before the next format is
    // tried, so the rounds do not pile up on the desk.
    back->destroy();
    pf::processPendingMessages();
  }
  // front() would be undefined on an empty list, but the streamed message is evaluated only when
  // the expectation fails, and then there is at least one text.
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// A program far longer than 32,767 characters is kept, as it was set.
TEST_F(TableDesk, ALongProgramIsKept) {
  zotest::TempDir dir;
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  // The repeated line is 32 characters with its newline, so the loop stops after 1,250 lines at
  // exactly 40,000 characters, well past the largest signed 16-bit length.
  std::string program;
  while (program.size() < 40000) program += "' a line of the table's program\n";
  ASSERT_TRUE(set(v, "ProgramText", program.c_str()));
  // Setting a program makes the table parse it, and that can raise a notice. Clearing here means
  // the last check speaks of saving and loading alone.
  boxes.texts.clear();
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    std::string name = pf::toSystemPath(dir.file(mode == ZO_NATIVE_WRITE ? "long.vek" : "long.pcf"));
    ASSERT_TRUE(v->save(name.data(), 1, mode));
    ZoSimpleVek *back = load(name.data(), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(model(back)->program_text), program);
    back->destroy();
    pf::processPendingMessages();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

// The option is given when the desk starts, so both formats are written in the "2.0" layout
// throughout a test built on this fixture.
struct Version2Desk : TableDesk {
  std::vector<std::string> options() override { return {"-v2save"}; }
};

// The "2.0" layout has no language, scrolling, positions or default format:
// they come back as a file without them gives them.
TEST_F(Version2Desk, TheOlderLayoutLeavesOutWhatItDoesNotKnow) {
  zotest::TempDir dir;
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(set(v, "LanguageType", "BASIC"));
  ASSERT_TRUE(set(v, "TableScroll", false));
  ZoTableModel *m = model(v);
  // Position and colour go to the same cell on purpose. The colour must return and the position
  // must not, which shows that the cell's entry was written and that just the one field was left
  // out.
  m->da_attri->set_position(1, 1, 1);
  m->da_attri->set_color(1, 1, 3);
  ASSERT_TRUE(m->da_attri->set_default_format("I2F1"));
  m->frame->set_range(m->first_grid_row(), m->first_grid_col(), m->first_grid_row(), m->first_grid_col(), 1, 2, 2, 0);
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    std::string name = pf::toSystemPath(dir.file(mode == ZO_NATIVE_WRITE ? "old.vek" : "old.pcf"));
    ASSERT_TRUE(v->save(name.data(), 1, mode));
    ZoSimpleVek *back = load(name.data(), 0);
    ASSERT_NE(back, nullptr) << (boxes.texts.empty() ? "" : boxes.texts.back().toStdString());
    ZoTableModel *b = model(back);
    // The table was saved with "BASIC" and with scrolling off. Getting "C" and 1 back proves that
    // the values come from the loader's defaults and not from the file.
    EXPECT_STREQ(b->LanguageType, "C");
    EXPECT_EQ(b->TableScroll, 1);
    int color = 0, ver = 0, pos = 0;
    b->da_attri->get_attr(1, 1, &color, &ver, &pos);
    EXPECT_EQ(color, 3);
    EXPECT_EQ(pos, 0);  // the list's default
    EXPECT_STREQ(b->da_attri->formats().default_text(), "I1F0-M<X>0");
    EXPECT_EQ(b->frame->frames().size(), 1u);
    back->destroy();
    pf::processPendingMessages();
  }
}

// The model's record in a native stream: the base model's frame around items.
std::string record(const std::function<bool(ZoSave &)> &items) {
  // Sub-records must be closed from the inside out: items closes its own with -5, then -4 and -3
  // close the two levels around them. The && chain stops at the first write that fails, so nothing
  // is added after it.
  return zotest::writtenBy([&](ZoSave &s) {
    return s.VekWrite(nullptr, 2, 0) && items(s) && s.ClassEndWrite(-4) && s.ClassEndWrite(-3);
  });
}

bool num(ZoSave &s, int tag, std::int32_t v) { return s.VekWrite(&v, tag, ZO_INT); }
// The values are packed as little-endian 32-bit words and written as one raw item, so {1, 2} takes
// 8 bytes. The item's length comes from the vector and not from a separate count, which lets the
// hostile cases below make the two disagree.
bool ints(ZoSave &s, int tag, std::vector<std::int32_t> v) {
  std::string raw;
  for (std::int32_t x : v) raw += zotest::le32(std::uint32_t(x));
  return s.VekWrite(raw.data(), tag, ULONG(raw.size()));
}

TEST_F(TableDesk, TheOldestLayoutReads) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  const std::string bytes = record([](ZoSave &s) {
    ZoDictionary cells;
    ZoDictionary row;
    row.atPut(N("A"), 7.0);
    cells.atPut(N("1"), &row);
    char program[] = "";
    std::string sizes;  // three words an element: size, reserved, running end
    // The three elements are 40, 41 and 42 high with running ends 40, 81 and 123. The checks on
    // data_heights[2] expect that last pair.
    for (int i = 0, end = 0; i < 3; ++i) {
      end += 40 + i;
      sizes += zotest::le32(40 + i) + zotest::le32(0) + zotest::le32(end);
    }
    // Old attribute entries keep their row and column in 16-bit words. With the rows 0 and 2
    // written under tag 2401 these columns make the cells (0, 1) and (2, 2), the two cells the
    // attribute checks look at.
    std::string cols16 = zotest::le16(1) + zotest::le16(2);
    // The order follows the table: counts and flags first, then cells, then the stores that are
    // laid over them. Tag 9999 stands among the known ones, and the record must still load. Byte
    // arrays are written with explicit lengths because they contain zero bytes, which would end a
    // string early.
    return num(s, 2001, 3) && num(s, 2002, 4) && num(s, 2003, 1) && num(s, 2004, 1) && num(s, 2009, 1) &&
           num(s, 2010, 1) && num(s, 9999, 5) && s.VekWrite(program, 2027, ZO_STRING) &&
           s.VekWrite(&cells, 2028, ZO_DICTIONARY) &&
           // The sheet.
           s.VekWrite(nullptr, 2032, 0) && num(s, 2200, 25) && num(s, 2201, 60) &&
           s.VekWrite(sizes.data(), 2204, ULONG(sizes.size())) && s.ClassEndWrite(-5) &&
           // A merged data block.
           s.VekWrite(nullptr, 2035, 0) && num(s, 2300, 1) && ints(s, 2301, {1}) && ints(s, 2302, {0}) &&
           ints(s, 2303, {2}) && ints(s, 2304, {2}) && s.ClassEndWrite(-5) &&
           // Data attributes with two formats.
           s.VekWrite(nullptr, 2038, 0) && num(s, 2400, 2) &&
           s.VekWrite(const_cast<char *>((zotest::le16(0) + zotest::le16(2)).data()), 2401, ULONG(4)) &&
           s.VekWrite(cols16.data(), 2402, ULONG(4)) && s.VekWrite(N("\x05\x00"), 2403, ULONG(2)) &&
           ints(s, 2404, {1, 2}) && s.VekWrite(N("\x00\x01"), 2405, ULONG(2)) && num(s, 2500, 2) &&
           s.VekWrite(N("I1F2"), 2501, ZO_STRING) && s.VekWrite(N("I1F3"), 2502, ZO_STRING) && s.ClassEndWrite(-5) &&
           // A red ruled line under the first data row.
           s.VekWrite(nullptr, 2039, 0) && num(s, 2600, 1) && ints(s, 2601, {0}) && ints(s, 2602, {2}) &&
           ints(s, 2603, {1}) && ints(s, 2604, {2}) && ints(s, 2605, {0}) && ints(s, 2606, {4}) &&
           ints(s, 2607, {0x0000ff}) && ints(s, 2608, {2}) && ints(s, 2609, {0}) && s.ClassEndWrite(-5) &&
           num(s, 2052, 0) && num(s, 2054, 1) && num(s, 2055, 1);
  });
  // One record is read under three version names and must give the same table. All rounds load
  // into the same model, so a load has to replace what the last one left; otherwise the frame
  // count checked below would grow beyond 1.
  for (const char *version : {"V00 L10", "V00 L20", "V00 L20d"}) {
    SCOPED_TRACE(version);
    zotest::ReadStream r(bytes);
    // The stream holds a bare model record without a file header, so the version has to be set by
    // hand before load reads from it.
    r.in.GetSaveImpl()->SetVersion(nullptr, version);
    ZoTableModel *m = model(v);
    ASSERT_TRUE(m->load(&r.in));
    EXPECT_EQ(m->data_rows, 3);
    EXPECT_EQ(m->data_cols, 4);
    EXPECT_EQ(m->TableEdit, 1);
    // The record carries no language item, so this is the default.
    EXPECT_STREQ(m->LanguageType, "C");
    EXPECT_EQ(cellText(m, 0, 0), std::to_string(7.0));
    EXPECT_EQ(m->sheet->data_heights[2].size, 42);
    EXPECT_EQ(m->sheet->data_heights[2].end, 123);
    EXPECT_EQ(m->sheet->index_width, 60);
    // The block starts at (1, 0) and is 2 by 2, so (2, 1) is its far corner.
    ASSERT_NE(m->da_nofix->find_merge(2, 1), nullptr);
    int color = 0, ver = 0, pos = 0;
    m->da_attri->get_attr(2, 2, &color, &ver, &pos);
    EXPECT_EQ(ver, 1);
    char text[kTableFormatText];
    // The entry at (0, 1) has colour 5 and format number 1, which picks the first listed format,
    // "I1F2". The entry at (2, 2) has number 2 and gets "I1F3", hence "1.00" here and "1.000"
    // below.
    m->da_attri->format_value(0, 1, &color, &ver, text, 1.0);
    EXPECT_EQ(color, 5);
    EXPECT_STREQ(text, "1.00");
    m->da_attri->format_value(2, 2, &color, &ver, text, 1.0);
    EXPECT_STREQ(text, "1.000");
    ASSERT_EQ(m->frame->frames().size(), 1u);
    // The old record stores the colour itself, 0x0000ff with red in the low byte. The loader has
    // to turn it into a place in the palette, which is what newer frames hold.
    EXPECT_EQ(m->frame->frames().front().color, m->palette->palette_index("Red"));
  }
}

// A record from before title keys: its first title row and column become
// the keys of the columns and rows and stay shown as titles.
TEST_F(TableDesk, TitlesOfAFileFromBeforeTitleKeysBecomeTheKeys) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  const std::string bytes = record([](ZoSave &s) {
    // Builds a dictionary of row dictionaries under made-up keys, r0, r1 for rows and k0, k1 for
    // columns. These must not survive the load, since the titles take their place. The caller owns
    // the result, so each call below goes straight into a unique_ptr.
    auto rows = [](std::vector<std::vector<const char *>> cells) {
      auto *d = new ZoDictionary;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        ZoDictionary row;
        for (std::size_t j = 0; j < cells[i].size(); ++j) {
          std::string key = "k" + std::to_string(j);
          row.atPut(key.data(), const_cast<char *>(cells[i][j]));
        }
        std::string key = "r" + std::to_string(i);
        d->atPut(key.data(), &row);
      }
      return d;
    };
    std::unique_ptr<ZoDictionary> cells(rows({{"1", "2"}, {"3", "4"}}));
    std::unique_ptr<ZoDictionary> rowTitles(rows({{"Apple"}, {"Pear"}}));
    // The second column has an empty title on purpose: it cannot serve as a key, so this column
    // takes the other path checked at the end of the test.
    std::unique_ptr<ZoDictionary> colTitles(rows({{"Price", ""}}));
    char program[] = "";
    return num(s, 2001, 2) && num(s, 2002, 2) && num(s, 2003, 1) && num(s, 2004, 1) &&
           s.VekWrite(program, 2027, ZO_STRING) && s.VekWrite(cells.get(), 2028, ZO_DICTIONARY) &&
           s.VekWrite(rowTitles.get(), 2029, ZO_DICTIONARY) && s.VekWrite(colTitles.get(), 2030, ZO_DICTIONARY);
  });
  zotest::ReadStream r(bytes);
  r.in.GetSaveImpl()->SetVersion(nullptr, "V00 L20");
  ZoTableModel *m = model(v);
  ASSERT_TRUE(m->load(&r.in));
  // These count from 1, while get_col_title and get_row_title count from 0: key row 1 is the title
  // row read as row 0.
  EXPECT_EQ(m->title_key_row, 1);
  EXPECT_EQ(m->title_key_col, 1);
  EXPECT_STREQ(m->get_col_title(0, 0), "Price");
  EXPECT_STREQ(m->get_row_title(0, 0), "Apple");
  EXPECT_STREQ(m->get_row_title(1, 0), "Pear");
  // A dictionary's value is reached through a pointer to its pointer, hence the double
  // dereference. Each row holds its own column keys, and the first row is taken as the sample.
  ZoDictionary *first = *static_cast<ZoDictionary **>(m->dictionary->at(0u)->get_value());
  EXPECT_STREQ(first->at(0u)->get_key(), "Price");
  EXPECT_STREQ(m->dictionary->at(1u)->get_key(), "Pear");
  // The untitled column keeps a key of its own, shown as its title.
  ASSERT_NE(m->get_col_title(0, 1), nullptr);
  EXPECT_STREQ(m->get_col_title(0, 1), first->at(1u)->get_key());
  // Cells are found by position, so the change of keys must leave the order of rows and columns as
  // it was. The value was written as text and stays text.
  EXPECT_EQ(cellText(m, 1, 1), "4");
}

// A common-format file from a later writer, with fields this one does not
// know among the table's and inside a sub-record, loads: they are passed over.
TEST_F(TableDesk, UnknownFieldsOfTheCommonFormatArePassedOver) {
  zotest::TempDir dir;
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  fill(*this, v);
  std::string text = saved(v, dir.file("later.pcf"), ZO_COMMON_WRITE);
  // Inserts after the first line break that follows the label, so it suits fields whose value ends
  // on the same line. The ASSERT leaves the lambda, not the test, when a label is missing.
  auto insertAfter = [&](const std::string &label, const std::string &lines) {
    const std::size_t at = text.find("\"ZoTableModel:" + label + "\"");
    ASSERT_NE(at, std::string::npos) << label;
    text.insert(text.find('\n', at) + 1, lines);
  };
  // The three values are awkward to skip: a number, a text with a quoted quote mark and a line
  // break inside, and a dictionary with a closing bracket inside a string. A reader that skipped
  // by lines or counted brackets blindly would lose its place and spoil the fields that follow.
  insertAfter("TableEdit", "\"ZoTableModel:LaterNumber\"00000001\n"
                           "\"ZoTableModel:LaterText\"\"a (quoted %\" text\n on two lines\"\n"
                           "\"ZoTableModel:LaterDictionary\"((\"k\"\"String\"\"v)\")(\"n\"\"int\"00000002))\n");
  // This one lands inside the sheet's sub-record, so passing it over must not end that sub-record
  // early. The height of 44 checked below would be lost if it did.
  insertAfter("sht_index_hi", "\"ZoTableModel:sht_later\"00000005\n");
  zotest::writeText(dir.file("later.pcf"), text);
  std::string name = pf::toSystemPath(dir.file("later.pcf"));
  ZoSimpleVek *back = load(name.data(), 0);
  ASSERT_NE(back, nullptr) << (boxes.texts.empty() ? "" : boxes.texts.back().toStdString());
  ZoTableModel *b = model(back);
  EXPECT_EQ(b->TableEdit, 1);
  EXPECT_EQ(b->data_rows, 40);
  EXPECT_EQ(cellText(b, 3, 4), "text");
  EXPECT_EQ(b->sheet->data_heights[2].size, 44);
  back->destroy();
  pf::processPendingMessages();
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// Records whose counts, sizes or indexes do not fit are refused whole.
TEST_F(TableDesk, HostileRecordsAreRefused) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  // This layout writes the counts as doubles under tags of its own, unlike the integers 2001 and
  // 2002 of the oldest layout.
  auto layout = [](ZoSave &s, double rows, double cols) {
    return s.VekWrite(&rows, 6011, ZO_NUMBER) && s.VekWrite(&cols, 6012, ZO_NUMBER);
  };
  // Each case breaks one thing and is named for it. The first asks for 32,767 by 32,767, or
  // 1,073,676,289 cells, so the product has to be checked and not just the two counts.
  const struct {
    const char *what;
    std::function<bool(ZoSave &)> items;
  } cases[] = {
      {"too many cells", [&](ZoSave &s) { return layout(s, 32767, 32767); }},
      {"a sheet array longer than its rows",
       [&](ZoSave &s) {
         // Three heights for a table of two rows; storing them unchecked would write past the row
         // array.
         return layout(s, 2, 2) && s.VekWrite(nullptr, 6700, 0) && ints(s, 6705, {30, 30, 30}) && s.ClassEndWrite(-5);
       }},
      {"a negative height",
       [&](ZoSave &s) {
         return layout(s, 2, 2) && s.VekWrite(nullptr, 6700, 0) && ints(s, 6705, {30, -9}) && s.ClassEndWrite(-5);
       }},
      {"a merge out of the table",
       [&](ZoSave &s) {
         // The merge starts at (2, 2) in a 3 by 3 table and is 5 long, so it would reach index 6
         // where the last is 2. In the next case a count of 2,147,483,647 comes with no arrays
         // behind it, so the count must not be believed before the data is seen.
         return layout(s, 3, 3) && s.VekWrite(nullptr, 7000, 0) && num(s, 7001, 1) && ints(s, 7002, {2}) &&
                ints(s, 7003, {2}) && ints(s, 7004, {5}) && ints(s, 7005, {1}) && s.ClassEndWrite(-5);
       }},
      {"a merge count beyond the file",
       [&](ZoSave &s) { return layout(s, 3, 3) && s.VekWrite(nullptr, 7000, 0) && num(s, 7001, 0x7fffffff); }},
      {"attribute arrays shorter than their count",
       [&](ZoSave &s) {
         // The count says two entries but the array holds one, so reading by the count would run
         // past its end.
         return s.VekWrite(nullptr, 7300, 0) && num(s, 7301, 2) && ints(s, 7302, {0}) && s.ClassEndWrite(-5) &&
                num(s, 7351, 0) && s.ClassEndWrite(-5);
       }},
      {"a format index beyond the list",
       [&](ZoSave &s) {
         std::string b = "\x01";
         // The entry asks for format 9 while the list that follows is written with a count of 0.
         // The list comes after the entries, so the index can be judged only once both have been
         // read.
         return s.VekWrite(nullptr, 7300, 0) && num(s, 7301, 1) && ints(s, 7302, {0}) && ints(s, 7303, {0}) &&
                s.VekWrite(b.data(), 7304, ULONG(1)) && ints(s, 7305, {9}) && s.VekWrite(N(""), 7306, ULONG(1)) &&
                s.VekWrite(N("\x03"), 7307, ULONG(1)) && s.ClassEndWrite(-5) && num(s, 7351, 0) &&
                s.ClassEndWrite(-5);
       }},
      {"a frame of a negative stretch",
       [&](ZoSave &s) {
         bool ok = s.VekWrite(nullptr, 7400, 0) && num(s, 7401, 1);
         const std::int32_t f[9] = {0, 2, 1, 2, 5, 1, 1, 1, 0};
         // Writes nine one-element arrays under the tags 7402 to 7410, in the order of f, to match
         // the count of 1 given before them.
         for (int k = 0; k < 9; ++k) ok = ok && ints(s, 7402 + k, {f[k]});
         return ok && s.ClassEndWrite(-5);
       }},
      {"twenty-one selections", [&](ZoSave &s) { return s.VekWrite(nullptr, 6200, 0) && num(s, 6201, 21); }},
      {"a selection named like a built-in slot",
       [&](ZoSave &s) {
         // A selection becomes a slot under its own name, as "part" and "rows" do in fill. This
         // name would collide with the slot that holds the table's cells.
         char *names[] = {N("dictionary")};
         return s.VekWrite(nullptr, 6200, 0) && num(s, 6201, 1) && s.VekWrite(names, 6202, ZO_STRING, 1u) &&
                ints(s, 6203, {0}) && ints(s, 6204, {0}) && s.ClassEndWrite(-5);
       }},
      {"a cut record", [&](ZoSave &s) { return layout(s, 2, 2) && s.VekWrite(nullptr, 6800, 0) && num(s, 6801, 1); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = record(c.items);
    // An items function can just append, so the cut is made here on the finished bytes. It is
    // chosen by the case's name: if that text is changed in the list, it must be changed here too.
    if (std::strcmp(c.what, "a cut record") == 0) bytes.resize(bytes.size() - 12);
    zotest::ReadStream r(bytes);
    // All cases load into the same model, so one refusal must also leave it fit to take the next
    // record.
    EXPECT_FALSE(model(v)->load(&r.in));
  }
  // The same stream with fitting values loads.
  zotest::ReadStream fine(record([&](ZoSave &s) { return layout(s, 3, 3); }));
  // This guards the cases above: it shows that record and layout produce a loadable stream, so the
  // refusals are not owed to the helpers, and that the model still loads after so many refused
  // records.
  EXPECT_TRUE(model(v)->load(&fine.in));
  EXPECT_EQ(model(v)->data_rows, 3);
}

}  // namespace
