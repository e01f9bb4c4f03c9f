// The chart's data and settings slots: the limits each setter puts on a
// value, the data it refuses with the notice it shows, and the scale it
// computes from the data when automatic scaling is on.
#include "tests/veks/media/chart/chart_desk.h"

#include "kernel/services/ZOMessage.h"

#include <functional>

namespace {

using zotest::N;
using zotest::Rows;

// Fixture for the slot tests: the chart starts unconnected, and a test that feeds rows through the
// source connects it first. Values are written to slots and read back from the chart's own model,
// so the checks see what was stored after limits and refusals.
struct ChartModel : zotest::ChartDesk {
  void SetUp() override {
    ChartDesk::SetUp();
    makeChart(false);
  }
  // Looks the expected text up by number in the message table, so the tests depend on the notice's
  // number and not on its wording.
  QString notice(int n) { return QString::fromLatin1(GetZOMessage("ZoMChartModel", n)); }
  // Reads the table back in stored order. A slot's value is the address of what it holds, hence
  // the pointer to a pointer for dictionaries. Cells are cast to double unchecked, so this may
  // only be called while each cell is a number.
  Rows data() {
    Rows out;
    ZoDictionary *d = *static_cast<ZoDictionary **>(vek->get_model()->get_value(N("Dictionary")));
    for (unsigned r = 0; r < d->length(); ++r) {
      ZoDictionary *row = *static_cast<ZoDictionary **>(d->at(r)->get_value());
      out.emplace_back();
      for (unsigned c = 0; c < row->length(); ++c) out.back().push_back(*static_cast<double *>(row->at(c)->get_value()));
    }
    return out;
  }
};

// Until it is connected: connecting takes the source's (empty) dictionary.
TEST_F(ChartModel, StartsWithThreeRowsOfFourAndItsDefaults) {
  EXPECT_EQ(data(), (Rows{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
  EXPECT_EQ(number("GridMax"), 20);
  EXPECT_EQ(number("GridMin"), 0);
  EXPECT_EQ(number("BarWidth"), 0.8);
  EXPECT_EQ(number("Grids"), 5);
  EXPECT_EQ(number("GridType"), 2);
  EXPECT_EQ(number("LineWidth"), 3);
  EXPECT_EQ(number("GlyphSize"), 8);
  EXPECT_TRUE(boolean("AutoScaling") && boolean("GuidanceOnOff") && boolean("DictDirection") && boolean("GraphDirection"));
  EXPECT_EQ(vek->get_model()->get_slotsize(), 16u);
  EXPECT_STREQ(vek->get_model()->get_slot_at(0)->get_name(), "Dictionary");
  EXPECT_STREQ(vek->get_model()->get_slot_at(15)->get_name(), "GraphDirection");
  ASSERT_TRUE(vek->connect(source, N("data")));
  EXPECT_EQ(data(), Rows{});
  // The empty table also went through automatic scaling, which brought GridMax from 20 down to 1.
  EXPECT_EQ(number("GridMax"), 1);
}

TEST_F(ChartModel, SettersKeepValuesWithinTheirLimits) {
  ASSERT_TRUE(vek->connect(source, N("data")));
  // With automatic scaling off, GridMax and GridMin show what their setters stored and not a scale
  // computed from the data.
  setBoolean("AutoScaling", 0);
  const struct {
    const char *slot;
    double given, stored;
  } cases[] = {
      {"ChartType", 7.4, 6}, {"ChartType", -1, 0},   {"ChartType", 2.9, 2},   {"Grids", 3.9, 3},
      {"Grids", 11, 10},     {"GridMax", 0.5, 1},    {"GridMax", 12.7, 12},   {"GridMax", 2e15, 999999999999999},
      {"GridMin", -3.2, -3}, {"GridMin", 4, 0},      {"GridMin", -2e15, -999999999999999},
      {"BarWidth", 0.55, 0.55}, {"BarWidth", 1.5, 1}, {"BarWidth", -0.1, 0}, {"BarType", 5.7, 5},
      {"BarType", -2, 0},    {"LineWidth", 60, 50},  {"LineType", 6.2, 6},    {"GlyphSize", 51, 50},
      {"GlyphType", 8.9, 8}, {"GridType", 3.5, 3},
  };
  // Values are limited and, except for BarWidth, cut towards zero: -3.2 becomes -3, not -4, and
  // 7.4 becomes 6, the highest ChartType. GridMax stays at 1 or above and GridMin at 0 or below.
  // The 15-digit limits are exact in a double, so comparing with == is sound.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.slot) + " " + std::to_string(c.given));
    setNumber(c.slot, c.given);
    EXPECT_EQ(number(c.slot), c.stored);
  }
  // A value that is no number is not taken.
  setNumber("GridMax", std::nan(""));
  // Still the limit left by the last GridMax row of the table, 2e15, so this check depends on the
  // order of the cases.
  EXPECT_EQ(number("GridMax"), 999999999999999);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ChartModel, RefusedDataKeepTheOldDataAndSayWhy) {
  ASSERT_TRUE(vek->connect(source, N("data")));
  feed({{1, 2}, {3, 4}});
  ASSERT_EQ(data(), (Rows{{1, 2}, {3, 4}}));
  auto big = [](std::size_t rows, std::size_t cols) { return Rows(rows, std::vector<double>(cols, 1)); };
  // Changes the row held inside the new dictionary in place. That row already has k0 and k1, so
  // putting k2 adds a third cell. As it is the only row, its length cannot be the reason for a
  // refusal. The caller owns the result.
  auto withCell = [](std::function<void(ZoDictionary *)> put) {
    ZoDictionary *d = zotest::dictionaryOf({{1, 2}});
    ZoDictionary *row = *static_cast<ZoDictionary **>(d->at(0u)->get_value());
    put(row);
    return d;
  };
  const struct {
    const char *what;
    std::function<ZoDictionary *()> make;
    int notice;  // 0: refused without a notice
  } cases[] = {
      {"rows of other lengths", [] { return zotest::dictionaryOf({{1, 2}, {3}}); }, 1},
      {"an empty row", [] { return zotest::dictionaryOf({{1, 2}, {}}); }, 1},
      {"a row that is a number",
       [] {
         ZoDictionary *d = zotest::dictionaryOf({{1, 2}});
         d->atPut(N("x"), 3.0);
         return d;
       },
       1},
      {"257 rows", [&] { return zotest::dictionaryOf(big(257, 2)); }, 4},
      {"a row of 257", [&] { return zotest::dictionaryOf(big(2, 257)); }, 4},
      {"a cell of 1e15", [] { return zotest::dictionaryOf({{1, 1e15}}); }, 5},
      {"a cell of -1e15", [] { return zotest::dictionaryOf({{-1e15, 1}}); }, 5},
      {"a cell that is a dictionary",
       [&] { return withCell([](ZoDictionary *row) { ZoDictionary inner; row->atPut(N("k2"), &inner); }); }, 1},
      {"a cell that is a string", [&] { return withCell([](ZoDictionary *row) { row->atPut(N("k2"), N("two")); }); }, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    boxes.texts.clear();
    ZoDictionary *d = c.make();
    // Written to the source directly because feed() takes only rows of numbers and could not
    // express the malformed tables. The data still reach the chart through the connection.
    source->get_model()->set_value(N("data"), &d);
    delete d;
    pf::processPendingMessages();
    // Since each case is refused, the next one starts from these same two rows.
    EXPECT_EQ(data(), (Rows{{1, 2}, {3, 4}}));
    if (c.notice) {
      ASSERT_EQ(boxes.texts.size(), 1u);
      EXPECT_EQ(boxes.texts[0], notice(c.notice));
    } else {
      EXPECT_TRUE(boxes.texts.empty());
    }
  }
  boxes.texts.clear();
  // The largest table and values inside the limits are taken.
  feed(big(256, 256));
  EXPECT_EQ(data().size(), 256u);
  EXPECT_EQ(model()->series_count(), 256u);
  // One below the refused 1e15, on both sides of zero.
  feed({{999999999999999, -999999999999999}});
  EXPECT_EQ(data(), (Rows{{999999999999999, -999999999999999}}));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ChartModel, AutomaticScaleFollowsTheDataAndTheKind) {
  ASSERT_TRUE(vek->connect(source, N("data")));
  const struct {
    double type;
    Rows rows;
    double max, min;
  } cases[] = {
      {0, {{-3, 7}}, 10, -5},
      {0, {{3, 7}}, 10, 0},
      {0, {{0.3}}, 1, 0},
      {0, {{12, 1}}, 20, 0},
      {0, {{95}}, 100, 0},
      {0, {{101}}, 200, 0},
      {0, {{-0.5, 0.5}}, 1, -1},
      {0, {{-12, -3}}, 1, -20},
      {0, {{9.5e14}}, 999999999999999, 0},
      {1, {{2, 4}, {8, 6}}, 10, 0},
      {2, {{4, 1}, {5, 2}}, 10, 0},
      {3, {{-5, 2}, {3, 1}}, 5, 0},
      {4, {{4, 1}, {5, 2}}, 100, 0},
      {5, {{4, 1}, {5, 2}}, 100, 0},
      {6, {{2, 8}}, 10, 0},
      {0, {}, 1, 0},
  };
  // Kind 0 takes the extremes of the cells: 12 gives 20, 101 gives 200, and -3 gives -5. Kind 2
  // takes the sums over the series, here 4 + 5 = 9, which gives 10. Kinds 4 and 5 have a fixed 0
  // to 100. The maximum is at least 1 even when all cells are negative, and 9.5e14 stops at the
  // slot's limit instead of reaching 1e15.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " rows " << c.rows.size());
    setNumber("ChartType", c.type);
    feed(c.rows);
    EXPECT_EQ(number("GridMax"), c.max);
    EXPECT_EQ(number("GridMin"), c.min);
  }
  // Off, the scale stays where it was; on again, it follows at once.
  setNumber("ChartType", 0);
  feed({{3, 7}});
  setBoolean("AutoScaling", 0);
  feed({{30, -70}});
  EXPECT_EQ(number("GridMax"), 10);
  EXPECT_EQ(number("GridMin"), 0);
  // No new data are fed here: switching the slot on must itself rescale from the rows that arrived
  // while it was off. 30 and -70 are already round and stay as they are.
  setBoolean("AutoScaling", 1);
  EXPECT_EQ(number("GridMax"), 30);
  EXPECT_EQ(number("GridMin"), -70);
}

// Which level is a series: rows, but the percent kind turns it round, and
// so does DictDirection.
TEST_F(ChartModel, DirectionDecidesWhatASeriesIs) {
  ASSERT_TRUE(vek->connect(source, N("data")));
  feed({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  EXPECT_EQ(model()->series_count(), 3u);
  EXPECT_EQ(model()->point_count(), 4u);
  setNumber("ChartType", 4);
  EXPECT_EQ(model()->series_count(), 4u);
  EXPECT_EQ(model()->point_count(), 3u);
  // Turned round, series 1 is the second column, 2, 6, 10, and its point 2 is 10.
  EXPECT_EQ(model()->value_at(1, 2), 10);
  setBoolean("DictDirection", 0);
  // The two turns cancel out, so rows are series again.
  EXPECT_EQ(model()->series_count(), 3u);
  setNumber("ChartType", 0);
  EXPECT_EQ(model()->series_count(), 4u);
  // Now only DictDirection turns the table: series 3 is the last column, 4, 8, 12.
  EXPECT_EQ(model()->value_at(3, 0), 4);
  // The point tables follow the counts.
  ASSERT_NE(model()->top_points(), nullptr);
  pf::processPendingMessages();
  // Four series of three points: the last entry of both indices is read. Each point lies in the
  // middle of its third of the width, so point 2 is at 2.5 thirds, measured without the plot
  // area's left margin.
  EXPECT_EQ(model()->top_points()[3][2].x, model()->GraphWidth / 3 * 2.5);
}

// A connected vek sees a value the chart keeps after its limits.
TEST_F(ChartModel, SettingsAreBroadcastToConnectedVeks) {
  ASSERT_TRUE(vek->connect(source, N("data")));
  ZoSimpleVek *entry = create("ZoTestNumberEntry", QPoint(480, 80), QPoint(660, 112));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->get_parent(), source);
  // The entry is created on the procedure vek and then moved into the chart, so that the chart is
  // its parent when it connects to Grids.
  entry->paste(vek, 330, 230);
  pf::processPendingMessages();
  ASSERT_EQ(entry->get_parent(), vek);
  ASSERT_TRUE(entry->connect(vek, N("Grids")));
  setNumber("Grids", 7.8);
  // The entry shows the 7 that was stored, not the 7.8 that was given, so the broadcast carries
  // the value after the setter's cut.
  EXPECT_STREQ(text(entry), "7");
}

}  // namespace
