// Compiling long procedure-language programs: many distinct globals, each
// declared and used twice, and three literals a statement, at two sizes. Each name
// must be found without walking the names and literals before it, so the
// time per global stays the same from one size to the next (growth 1.00).
// Baselines in the same run: a plain tokenizing pass over the same text, and
// the compile of a program of the same statements and literals in which
// every statement uses one and the same global.
#include "bench/ratios.h"
#include "script/procedure/Procedure.h"

#include <string>
#include <time.h>

namespace {

constexpr int kSmall = 1000, kLarge = 10000;
constexpr int kPerFunction = 100;  // statements a function

// Number g0; ... String t; Number f0() { g0 = g0 * 2 + 0.5; t = "l0"; ... return 0; } ...
// With one global, every statement reads and writes g0.
std::string procedureProgram(int globals, bool oneGlobal = false) {
  std::string s;
  for (int i = 0; i < (oneGlobal ? 1 : globals); ++i) s += "Number g" + std::to_string(i) + ";\n";
  s += "String t;\n";
  for (int i = 0; i < globals; ++i) {
    const std::string n = std::to_string(i), g = "g" + (oneGlobal ? std::string("0") : n);
    if (i % kPerFunction == 0) s += "Number f" + n + "() {\n";
    s += "  " + g + " = " + g + " * 2 + " + n + ".5; t = \"l" + n + "\";\n";
    if (i % kPerFunction == kPerFunction - 1 || i == globals - 1) s += "  return 0;\n}\n";
  }
  return s;
}

const std::string &procedureText(int globals, bool oneGlobal = false) {
  static const std::string small = procedureProgram(kSmall), large = procedureProgram(kLarge),
                           smallOne = procedureProgram(kSmall, true), largeOne = procedureProgram(kLarge, true);
  return oneGlobal ? (globals == kSmall ? smallOne : largeOne) : (globals == kSmall ? small : large);
}

// Processor time of this thread, so that other load on the machine does not
// count; each figure is the median of five repetitions.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The tokens of the text with each name and literal copied out, as a lexer
// reads them, and nothing looked up.
std::size_t tokenize(const std::string &text) {
  std::size_t tokens = 0, bytes = 0;
  std::string token;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t start = i;
    if (c == ' ' || c == '\n' || c == '\t') {
      ++i;
      continue;
    }
    if (isLetter(c)) {
      while (i < text.size() && (isLetter(text[i]) || isDigit(text[i]))) ++i;
    } else if (isDigit(c) || c == '.') {
      while (i < text.size() && (isDigit(text[i]) || text[i] == '.')) ++i;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
      }
      ++i;
    } else {
      ++i;
    }
    token.assign(text, start, i - start);
    bytes += token.size();
    ++tokens;
  }
  benchmark::DoNotOptimize(bytes);
  return tokens;
}

void compile(benchmark::State &state, bool oneGlobal) {
  const std::string &text = procedureText(static_cast<int>(state.range(0)), oneGlobal);
  zoproc::Procedure p;
  int cells = 0;
  for (auto _ : state) {
    p._init();
    char *errors = nullptr;
    const double start = threadSeconds();
    cells = p._parse(text.c_str(), &errors);
    state.SetIterationTime(threadSeconds() - start);
    if (cells < 0) state.SkipWithError(errors ? errors : "compile failed");
    delete[] errors;
    if (cells < 0) break;
  }
  state.counters["cells"] = cells;
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ProcedureCompile(benchmark::State &state) { compile(state, false); }
void BM_ProcedureCompileOneGlobal(benchmark::State &state) { compile(state, true); }

void BM_Tokenize(benchmark::State &state) {
  const std::string &text = procedureText(static_cast<int>(state.range(0)));
  std::size_t tokens = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    benchmark::DoNotOptimize(tokens = tokenize(text));
    state.SetIterationTime(threadSeconds() - start);
  }
  state.counters["tokens"] = static_cast<double>(tokens);
}

// Repeated five times: the summary takes the medians.
void sizes(benchmark::internal::Benchmark *b) {
  b->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseManualTime();
  b->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ProcedureCompile)->Apply(sizes);
BENCHMARK(BM_ProcedureCompileOneGlobal)->Apply(sizes);
BENCHMARK(BM_Tokenize)->Apply(sizes);

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    const auto name = [](const char *bench, int n) {
      return std::string(bench) + "/" + std::to_string(n) + "/repeats:5/manual_time_median";
    };
    r.growth("procedure compile per global", name("BM_ProcedureCompile", kSmall), kSmall,
             name("BM_ProcedureCompile", kLarge), kLarge, "global");
    r.growth("tokenizing pass per global", name("BM_Tokenize", kSmall), kSmall, name("BM_Tokenize", kLarge), kLarge,
             "global");
    r.growth("compile with one global per statement", name("BM_ProcedureCompileOneGlobal", kSmall), kSmall,
             name("BM_ProcedureCompileOneGlobal", kLarge), kLarge, "statement");
    for (int n : {kSmall, kLarge}) {
      const std::string at = " at " + std::to_string(n);
      r.ratio("procedure compile/tokenizing" + at, name("BM_ProcedureCompile", n), name("BM_Tokenize", n));
      r.ratio("distinct globals/one global" + at, name("BM_ProcedureCompile", n),
              name("BM_ProcedureCompileOneGlobal", n));
    }
  });
}
