// The table's cell work at 1,000 and at 65,536 data cells: reading, writing,
// merging and formatting one cell at scattered places, which should cost the
// same whatever the table's size; and formatting a number against snprintf
// of the same number, with the heap allocations the formatter makes.
#include "bench/malloc_count.h"
#include "bench/ratios.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoSave.h"
#include "veks/table/Tolvgrid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Shape {
  int rows, cols;
};
// 40 by 25 makes 1,000 cells and 256 by 256 makes 65,536. Another count falls to 5 by 5, which is
// right for 25 alone, so a new benchmark size needs its own case here.
Shape shapeOf(int cells) { return cells == 1000 ? Shape{40, 25} : cells == 65536 ? Shape{256, 256} : Shape{5, 5}; }

// A table of numbers of the shape, made through its "dictionary" slot.
struct Table {
  std::unique_ptr<ZoTableModel> m = std::make_unique<ZoTableModel>();
  std::vector<std::pair<int, int>> places;
  // The slots are created and initialised first, then the column and row counts are set, and only
  // then the dictionary that fills the cells.
  explicit Table(int cells) {
    const Shape s = shapeOf(cells);
    m->init_slots();
    m->initialize();
    double rows = s.rows, cols = s.cols;
    m->set_value(const_cast<char *>("data_cols"), &cols);
    m->set_value(const_cast<char *>("data_rows"), &rows);
    auto *d = new ZoDictionary;
    // Each row gets a fresh dictionary, which hides the parameter of the same name. Keys run from
    // "r0" and "c0", and row 2, column 3 holds 2003.25; with fewer than 1,000 columns no two cells
    // share a value.
    for (int i = 0; i < s.rows; ++i) {
      ZoDictionary cells;
      for (int j = 0; j < s.cols; ++j) {
        std::string key = "c" + std::to_string(j);
        cells.atPut(key.data(), i * 1000.0 + j + 0.25);
      }
      std::string key = "r" + std::to_string(i);
      d->atPut(key.data(), &cells);
    }
    // The slot receives the address of the pointer, not the dictionary itself. The constructor
    // keeps ownership of d and deletes it once the slot is set.
    m->set_value(const_cast<char *>("dictionary"), &d);
    delete d;
    // The fixed seed gives the same 1,024 places in each run, so results for one size can be
    // compared between runs.
    std::mt19937 random(7);
    for (int k = 0; k < 1024; ++k) places.emplace_back(int(random() % unsigned(s.rows)), int(random() % unsigned(s.cols)));
    // Every other cell has a format of its own.
    for (int i = 0; i < s.rows; ++i)
      for (int j = i % 2; j < s.cols; j += 2) m->da_attri->set_format(i, j, "I1F2S,");
  }
};

void BM_Read(benchmark::State &state) {
  Table t(int(state.range(0)));
  for (auto _ : state)
    for (auto [r, c] : t.places) benchmark::DoNotOptimize(t.m->get_cell(r, c));
  // One iteration visits all 1,024 places, so the rate is per cell and not per pass.
  state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_Write(benchmark::State &state) {
  Table t(int(state.range(0)));
  double v = 1;
  for (auto _ : state)
    for (auto [r, c] : t.places) t.m->set_cell(r, c, &v, ZO_NUMBER);
  state.SetItemsProcessed(state.iterations() * 1024);
}

// A 2 by 2 block made and taken away again at each place.
void BM_Merge(benchmark::State &state) {
  Table t(int(state.range(0)));
  const Shape s = shapeOf(int(state.range(0)));
  for (auto _ : state)
    for (auto [r, c] : t.places) {
      // The corner is moved inward so that the 2 by 2 block fits: in 40 rows, row 39 becomes 38.
      const int row = std::min(r, s.rows - 2), col = std::min(c, s.cols - 2);
      t.m->add_nofix(row, col, 2, 2, 5);
      // The lookup asks for the cell diagonally opposite the block's corner, which is found only
      // through the merge. The 1 by 1 call after it undoes the block, so merges do not pile up
      // over the iterations.
      benchmark::DoNotOptimize(t.m->da_nofix->find_merge(row + 1, col + 1));
      t.m->add_nofix(row, col, 1, 1, 5);
    }
  state.SetItemsProcessed(state.iterations() * 1024);
}

// What a cell shows: its value through its format.
void BM_FormatCell(benchmark::State &state) {
  // Table gives about half the cells a format of their own, in a checkerboard, so the places mix
  // cells with and without one.
  Table t(int(state.range(0)));
  char text[kTableFormatText];
  int color = 0, ver = 0;
  for (auto _ : state)
    for (auto [r, c] : t.places) {
      ZoDictionaryValue *v = t.m->get_cell(r, c);
      // The cast holds because Table fills the cells with doubles.
      t.m->da_attri->format_value(r, c, &color, &ver, text, *static_cast<double *>(v->get_value()));
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(state.iterations() * 1024);
}

std::vector<double> numbers() {
  std::mt19937 random(11);
  std::vector<double> v;
  // The values lie between -400000.00 and 599999.99 in steps of a hundredth, so both signs and
  // differing lengths occur.
  for (int k = 0; k < 1024; ++k) v.push_back(double(random() % 100000000) / 100.0 - 400000.0);
  return v;
}

void BM_FormatNumber(benchmark::State &state) {
  const std::vector<double> values = numbers();
  ZoTableFormat f;
  // The format is parsed once, outside the timed loop, so that only the formatting is set against
  // snprintf.
  parse_format("I1F2", &f);
  char text[kTableFormatText];
  for (auto _ : state)
    for (double v : values) {
      format_number(text, v, f);
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_Snprintf(benchmark::State &state) {
  const std::vector<double> values = numbers();
  char text[kTableFormatText];
  for (auto _ : state)
    for (double v : values) {
      std::snprintf(text, sizeof text, "%.2f", v);
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(state.iterations() * 1024);
}

// The table's record written to memory and read back into a fresh model,
// per cell.
std::string savedRecord(ZoTableModel *m) {
  // With no name and no buffer the record goes to memory. It is closed before its bytes are
  // fetched, and they are copied by length into the string before out is destroyed.
  ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
  out.Open();
  m->save(&out);
  out.Close();
  std::uint32_t size = 0;
  const char *bytes = out.GetMemoryFile(&size);
  return std::string(bytes ? bytes : "", size);
}

void BM_Save(benchmark::State &state) {
  Table t(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(savedRecord(t.m.get()));
  // Each iteration handles the whole table, so the items are its cells, not the 1,024 places.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Load(benchmark::State &state) {
  Table t(int(state.range(0)));
  // The record is made once before timing. Creating and initialising the fresh model falls inside
  // the loop, so it is part of the load's time.
  std::string bytes = savedRecord(t.m.get());
  for (auto _ : state) {
    auto fresh = std::make_unique<ZoTableModel>();
    fresh->init_slots();
    fresh->initialize();
    ZoSave in(bytes.data(), ULONG(bytes.size()), ZO_NATIVE_READ);
    in.Open();
    if (!fresh->load(&in)) state.SkipWithError("the record did not load");
    in.Close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Save)->Arg(1000)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1000)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(25)->Arg(1000)->Arg(65536);
BENCHMARK(BM_Write)->Arg(25)->Arg(1000)->Arg(65536);
BENCHMARK(BM_Merge)->Arg(25)->Arg(1000)->Arg(65536);
BENCHMARK(BM_FormatCell)->Arg(25)->Arg(1000)->Arg(65536);
BENCHMARK(BM_FormatNumber);
BENCHMARK(BM_Snprintf);

// Heap allocations of formatting 1,024 numbers, every letter in use.
long formatAllocations() {
  const std::vector<double> values = numbers();
  ZoTableFormat f;
  parse_format("H$12I3Fz4^S,2T%M>X<1", &f);
  char text[kTableFormatText];
  // The numbers and the parsed format are ready before counting starts, and counting stops
  // straight after the loop, so only allocations made during the format_number calls are included.
  malloccount::allocations = 0;
  malloccount::counting = true;
  for (double v : values) format_number(text, v, f);
  malloccount::counting = false;
  return malloccount::allocations;
}

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (const char *work : {"Read", "Write", "Merge", "FormatCell"}) {
      const std::string base = std::string("BM_") + work + "/";
      // Both sizes count 1,024 cells because the number of places visited does not change with the
      // table. Save and Load below divide by the full cell count instead.
      r.growth(std::string(work) + " of a cell, 25 to 65,536 cells", base + "25", 1024, base + "65536", 1024, "cell");
      r.growth(std::string(work) + " of a cell, 1,000 to 65,536 cells", base + "1000", 1024, base + "65536", 1024,
               "cell");
    }
    r.ratio("Format a number, format_number / snprintf", "BM_FormatNumber", "BM_Snprintf");
    for (const char *work : {"Save", "Load"}) {
      const std::string base = std::string("BM_") + work + "/";
      r.growth(std::string(work) + " of the record, 1,000 to 65,536 cells", base + "1000", 1000, base + "65536",
               65536, "cell");
    }
    std::printf("%-48s %ld for 1024 numbers\n", "Heap allocations of format_number", formatAllocations());
  });
}
