// A table program filling a 100 x 100 table cell by cell through the
// table's builtin, in each script language, against the same fill done
// directly in C++ through the model; and one builtin call against the
// script engine's own builtin of the same arguments in the same loop, so
// the bridge's part of a call shows. The ratios are printed after the table.
#include "bench/ratios.h"
#include "fuzz/fuzz_desk.h"
#include "veks/table/Tolvgrid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The script texts below write this bound out as 100, so a change here has to be made in their
// loops too, or the fills stop covering the same cells.
constexpr int kSide = 100;

// Builds a table model without a view: slots and initialization first, then the size, the language
// and last the program text. A program that is refused still yields a table; the caller learns of
// it from program_state.
std::unique_ptr<ZoTableModel> makeTable(const char *language, const char *program) {
  auto m = std::make_unique<ZoTableModel>();
  m->init_slots();
  m->initialize();
  double n = kSide;
  m->set_value(const_cast<char *>("data_cols"), &n);
  m->set_value(const_cast<char *>("data_rows"), &n);
  // set_value is given the address of the value, for text the address of a char pointer, hence
  // these two named variables.
  char *l = const_cast<char *>(language), *p = const_cast<char *>(program);
  m->set_value(const_cast<char *>("LanguageType"), &l);
  m->set_value(const_cast<char *>("ProgramText"), &p);
  if (m->program_state != 0) std::fprintf(stderr, "%s: %s\n", language, m->program_error);
  return m;
}

// Three entries with the same loop of 100 x 100 = 10,000 passes. calls and own differ only in the
// builtin they call, so the loop and the assignment weigh equally on both sides of their ratio.
const char *kProcedure =
    "Void fill() { Number r, c; for (r = 1; r <= 100; r = r + 1) for (c = 1; c <= 100; c = c + 1) "
    "SetNCell(r, c, r * c); }\n"
    "Void calls() { Number r, c, x; for (r = 1; r <= 100; r = r + 1) for (c = 1; c <= 100; c = c + 1) "
    "x = GetNCell(r, c); }\n"
    "Void own() { Number r, c, x; for (r = 1; r <= 100; r = r + 1) for (c = 1; c <= 100; c = c + 1) "
    "x = abs(r); }\n";

const char *kBasic =
    "Sub fill()\nDim r As Number, c As Number, x As Number\nFor r = 1 To 100\nFor c = 1 To 100\n"
    "x = SetNCell(r, c, r * c)\nNext\nNext\nEnd Sub\n"
    "Sub calls()\nDim r As Number, c As Number, x As Number\nFor r = 1 To 100\nFor c = 1 To 100\n"
    "x = GetNCell(r, c)\nNext\nNext\nEnd Sub\n"
    "Sub own()\nDim r As Number, c As Number, x As Number\nFor r = 1 To 100\nFor c = 1 To 100\n"
    "x = Abs(r)\nNext\nNext\nEnd Sub\n";

// Hands out a reference to the static pointer, so main can assign and later delete the table
// through the same call the benchmarks read it with. It is null until main fills it.
ZoTableModel *&procedureTable() {
  static ZoTableModel *m = nullptr;
  return m;
}
ZoTableModel *&basicTable() {
  static ZoTableModel *m = nullptr;
  return m;
}

void runEntry(benchmark::State &state, ZoTableModel *m, const char *entry) {
  for (auto _ : state)
    if (!m->run_entry(entry)) state.SkipWithError("the entry did not run");
  // One iteration runs an entry once, which is 100 x 100 = 10,000 cells or calls, so the item rate
  // is per cell or call.
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ProcedureFill(benchmark::State &state) { runEntry(state, procedureTable(), "fill"); }
void BM_BasicFill(benchmark::State &state) { runEntry(state, basicTable(), "fill"); }
void BM_ProcedureTableBuiltin(benchmark::State &state) { runEntry(state, procedureTable(), "calls"); }
void BM_ProcedureOwnBuiltin(benchmark::State &state) { runEntry(state, procedureTable(), "own"); }
void BM_BasicTableBuiltin(benchmark::State &state) { runEntry(state, basicTable(), "calls"); }
void BM_BasicOwnBuiltin(benchmark::State &state) { runEntry(state, basicTable(), "own"); }

// The same cells and values, set through the model.
void BM_DirectFill(benchmark::State &state) {
  ZoTableModel *m = procedureTable();
  for (auto _ : state)
    for (int r = 1; r <= kSide; ++r)
      for (int c = 1; c <= kSide; ++c) {
        // The loops count from 1 as the scripts do, to give the same products, while set_cell is
        // passed indices from 0: r = 3, c = 4 stores 12 at row 2, column 3.
        double v = double(r) * c;
        m->set_cell(r - 1, c - 1, &v, ZO_NUMBER);
      }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

}  // namespace

int main(int argc, char **argv) {
  fuzzdesk::start("bench_table_script", {"-ZODIR", pf::toSystemPath(ZO_BENCH_HOME)});
  // release passes ownership to the static pointer; the deletes at the end of main take it back.
  procedureTable() = makeTable("C", kProcedure).release();
  basicTable() = makeTable("BASIC", kBasic).release();
  // A non-zero state in either table ends the run before a benchmark is registered, as a ratio
  // against a program that cannot run would mean nothing.
  if (procedureTable()->program_state || basicTable()->program_state) return 1;
  // The names given here are the keys the ratios below look up, so the two lists must be changed
  // together.
  for (auto *b : {benchmark::RegisterBenchmark("DirectFill", BM_DirectFill),
                  benchmark::RegisterBenchmark("ProcedureFill", BM_ProcedureFill),
                  benchmark::RegisterBenchmark("BasicFill", BM_BasicFill),
                  benchmark::RegisterBenchmark("ProcedureTableBuiltin", BM_ProcedureTableBuiltin),
                  benchmark::RegisterBenchmark("ProcedureOwnBuiltin", BM_ProcedureOwnBuiltin),
                  benchmark::RegisterBenchmark("BasicTableBuiltin", BM_BasicTableBuiltin),
                  benchmark::RegisterBenchmark("BasicOwnBuiltin", BM_BasicOwnBuiltin)})
    b->Unit(benchmark::kMillisecond);
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("100 x 100 fill, procedure script / C++", "ProcedureFill", "DirectFill");
    r.ratio("100 x 100 fill, BASIC script / C++", "BasicFill", "DirectFill");
    r.ratio("GetNCell / abs loop, procedure", "ProcedureTableBuiltin", "ProcedureOwnBuiltin");
    r.ratio("GetNCell / Abs loop, BASIC", "BasicTableBuiltin", "BasicOwnBuiltin");
  });
  // Released while the interpreter libraries are still loaded.
  delete procedureTable();
  delete basicTable();
  return result;
}
