// BASIC programs compiled by the interpreter class against the same programs
// in Lua 5.4 in the same process and in yabasic and bwbasic (Debian
// packages) as processes, in the same run: a counting loop, arithmetic in a
// loop, recursive calls and string building. Each program is timed in
// processor time per step of its loop (per call for the recursion), so that
// other load on the machine does not count. The processes are given enough
// work that their start-up (the median of five empty programs, taken off)
// is a few percent of the time at most. The ratios are printed after the
// table.
#include "bench/lua_baseline.h"
#include "bench/ratios.h"
#include "script/basic/Tolvbasrun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace zobasic;

constexpr double kSteps = 200000;
constexpr int kFib = 20;
constexpr double kFibCalls = 21891;  // calls of fib(20)
// What the processes run: yabasic starts in about 10 ms, so its loops run ten
// times the steps and its recursion fib(25); bwbasic (16 us a step, start-up
// 2 ms) runs a tenth of the steps.
constexpr double kOutsideSteps = kSteps * 10;
constexpr int kOutsideFib = 25;
constexpr double kOutsideFibCalls = 242785;  // calls of fib(25)

const char *kLua = R"(
function loop(n) local i, s = 0, 0 while i < n do i = i + 1 s = s + i end return s end
function arith(n) local s = 0 for i = 1, n do s = s + (i * 2.5 - i / 3) % 7 end return s end
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function strings(n)
  local s, i = "", 0
  for k = 1, n do i = k s = s .. "ab" if k % 32 == 0 then s = "" end end
  return i
end
)";

const char *kProgram = R"(Function loop(Dim n As Number) As Number
Dim i As Number, s As Number
Do While i < n
i = i + 1
s = s + i
Loop
loop = s
End Function

Function arith(Dim n As Number) As Number
Dim i As Number, s As Number
For i = 1 To n
s = s + (i * 2.5 - i / 3) Mod 7
Next
arith = s
End Function

Function fib(Dim n As Number) As Number
If n < 2 Then
fib = n
Else
fib = fib(n - 1) + fib(n - 2)
End If
End Function

Function strings(Dim n As Number) As Number
Dim i As Number, s As String
For i = 1 To n
s = s & "ab"
If i Mod 32 = 0 Then s = ""
Next
strings = i
End Function
)";

struct Basic {
  BasicLanguage b;
  Basic() {
    b._init();
    char *errors = nullptr;
    if (b._parse(kProgram, &errors, nullptr, 0) < 0) std::fprintf(stderr, "compile: %s\n", errors);
    delete[] errors;
  }
  double run(const char *name, double n) {
    Datum arg{};
    arg.type = IT_NUMBER;
    arg.value = &n;
    Datum *r = b._run(0, name, 1, &arg);
    return r ? *static_cast<double *>(r->value) : -1;
  }
};

Basic &basic() {
  static Basic b;
  return b;
}

// Processor time of the finished child processes, and of this thread.
double childSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// One program for an outside interpreter, run as a process.
struct Outside {
  const char *command;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zobench-basic-" + std::to_string(getpid()));
  double startup = -1;

  explicit Outside(const char *c) : command(c) { std::filesystem::create_directories(dir); }
  ~Outside() { std::filesystem::remove_all(dir); }

  bool available() const {
    const std::string probe = std::string("command -v ") + command + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
  }
  double seconds(const std::string &source) const {
    const std::filesystem::path file = dir / "program.bas";
    std::ofstream(file) << source;
    const std::string line = std::string(command) + " " + file.string() + " </dev/null >/dev/null 2>&1";
    const double before = childSeconds();
    const int status = std::system(line.c_str());
    return status == 0 ? childSeconds() - before : -1;
  }
  double run(const std::string &source, const std::string &empty) {
    if (startup < 0) {
      std::vector<double> empties;
      for (int i = 0; i < 5; ++i) empties.push_back(seconds(empty));
      std::sort(empties.begin(), empties.end());
      startup = std::max(empties[2], 0.0);
    }
    const double t = seconds(source);
    return t < 0 ? -1 : std::max(t - startup, 1e-9);
  }
};

std::string yabasicProgram(const char *kind, double n) {
  char buf[2048];
  const std::string kinds = kind;
  if (kinds == "loop")
    std::snprintf(buf, sizeof buf, "i = 0 : s = 0\nwhile (i < %.0f)\ni = i + 1 : s = s + i\nwend\nprint s\n", n);
  else if (kinds == "arith")
    std::snprintf(buf, sizeof buf, "s = 0\nfor i = 1 to %.0f\ns = s + mod(i * 2.5 - i / 3, 7)\nnext i\nprint s\n", n);
  else if (kinds == "fib")
    std::snprintf(buf, sizeof buf,
                  "sub fib(n)\nif n < 2 return n\nreturn fib(n - 1) + fib(n - 2)\nend sub\nprint fib(%.0f)\n", n);
  else
    std::snprintf(buf, sizeof buf,
                  "s$ = \"\"\nfor i = 1 to %.0f\ns$ = s$ + \"ab\"\nif mod(i, 32) = 0 s$ = \"\"\nnext i\nprint i\n", n);
  return buf;
}

std::string bwbasicProgram(const char *kind, double n) {
  char buf[2048];
  const std::string kinds = kind;
  if (kinds == "loop")
    std::snprintf(buf, sizeof buf, "i = 0\ns = 0\nDO WHILE i < %.0f\ni = i + 1\ns = s + i\nLOOP\nSYSTEM\n", n);
  else if (kinds == "arith")
    std::snprintf(buf, sizeof buf,
                  "s = 0\nFOR i = 1 TO %.0f\nx = i * 2.5 - i / 3\ns = s + x - 7 * INT(x / 7)\nNEXT i\nSYSTEM\n", n);
  else
    std::snprintf(buf, sizeof buf,
                  "s$ = \"\"\nFOR i = 1 TO %.0f\ns$ = s$ + \"ab\"\nIF i MOD 32 = 0 THEN s$ = \"\"\nNEXT i\nSYSTEM\n", n);
  return buf;
}

// Time per step, so that interpreters run with different counts compare.
void BM_Basic(benchmark::State &state, const char *kind) {
  const bool fib = std::string(kind) == "fib";
  const double n = fib ? kFib : kSteps, steps = fib ? kFibCalls : kSteps;
  double r = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    benchmark::DoNotOptimize(r = basic().run(kind, n));
    state.SetIterationTime((threadSeconds() - start) / steps);
  }
  state.counters["result"] = r;
}

// The same programs in Lua, timed as BM_Basic is.
void BM_Lua(benchmark::State &state, const char *kind) {
  static LuaBaseline lua(kLua);
  const bool fib = std::string(kind) == "fib";
  const double n = fib ? kFib : kSteps, steps = fib ? kFibCalls : kSteps;
  double r = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    benchmark::DoNotOptimize(r = lua.run(kind, n));
    state.SetIterationTime((threadSeconds() - start) / steps);
  }
  state.counters["result"] = r;
}

void BM_Outside(benchmark::State &state, const char *command, const char *kind) {
  static std::map<std::string, Outside *> interpreters;
  Outside *&o = interpreters[command];
  if (!o) o = new Outside(command);
  if (!o->available()) {
    state.SkipWithError("interpreter not installed");
    for (auto _ : state) {
    }
    return;
  }
  const bool yab = std::string(command) == "yabasic";
  const bool fib = std::string(kind) == "fib";
  const double n = fib ? kOutsideFib : (yab ? kOutsideSteps : kSteps / 10), steps = fib ? kOutsideFibCalls : n;
  const std::string source = yab ? yabasicProgram(kind, n) : bwbasicProgram(kind, n);
  const std::string empty = yab ? "print 1\n" : "SYSTEM\n";
  for (auto _ : state) {
    const double t = o->run(source, empty);
    if (t < 0) {
      state.SkipWithError("interpreter failed");
      break;
    }
    state.SetIterationTime(t / steps);
  }
}

// Input # of one number a statement through a file of n numbers, timed per
// number: the cost must not grow with the file.
void BM_BasicInput(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zobench-input-" + std::to_string(getpid()) + "-" + std::to_string(n));
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= n; ++i) out << i << (i % 10 ? ", " : "\n");
  }
  const std::string program = "Dim p As String\np = \"" + path.string() +
                              "\"\nFunction inputs(Dim n As Number) As Number\n"
                              "Dim i As Number, a As Number, s As Number\nOpen p Access Read As #1\n"
                              "For i = 1 To n\nInput #1, a\ns = s + a\nNext\nClose #1\ninputs = s\nEnd Function\n";
  BasicLanguage b;
  b._init();
  char *errors = nullptr;
  if (b._parse(program.c_str(), &errors, nullptr, 0) < 0) state.SkipWithError("compile failed");
  delete[] errors;
  double r = 0;
  for (auto _ : state) {
    double count = n;
    Datum arg{};
    arg.type = IT_NUMBER;
    arg.value = &count;
    const double start = threadSeconds();
    Datum *d = b._run(0, "inputs", 1, &arg);
    state.SetIterationTime(threadSeconds() - start);
    r = d ? *static_cast<double *>(d->value) : -1;
  }
  state.counters["result"] = r;
  std::filesystem::remove(path);
}

BENCHMARK(BM_BasicInput)->Arg(20000)->Arg(160000)->UseManualTime()->Iterations(3);

BENCHMARK_CAPTURE(BM_Basic, Loop, "loop")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Lua, Loop, "loop")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Outside, Loop_yabasic, "yabasic", "loop")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Outside, Loop_bwbasic, "bwbasic", "loop")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Basic, Arithmetic, "arith")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Lua, Arithmetic, "arith")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Outside, Arithmetic_yabasic, "yabasic", "arith")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Outside, Arithmetic_bwbasic, "bwbasic", "arith")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Basic, Call, "fib")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Lua, Call, "fib")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Outside, Call_yabasic, "yabasic", "fib")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Basic, String, "strings")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Lua, String, "strings")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_Outside, String_yabasic, "yabasic", "strings")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Outside, String_bwbasic, "bwbasic", "strings")->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (const char *kind : {"Loop", "Arithmetic", "Call", "String"}) {
      const std::string basic = std::string("BM_Basic/") + kind + "/iterations:5/manual_time";
      r.ratio(std::string(kind) + " BASIC/Lua", basic, std::string("BM_Lua/") + kind + "/iterations:5/manual_time");
      for (const char *other : {"yabasic", "bwbasic"}) {
        // bwbasic runs no recursive program here, so the calls have no
        // bwbasic row to stand against.
        if (std::string(kind) == "Call" && std::string(other) == "bwbasic") continue;
        const std::string name = std::string("BM_Outside/") + kind + "_" + other + "/iterations:3/manual_time";
        r.ratio(std::string(kind) + " BASIC/" + other, basic, name);
      }
    }
    r.growth("Input # per number", "BM_BasicInput/20000/iterations:3/manual_time", 20000,
             "BM_BasicInput/160000/iterations:3/manual_time", 160000, "number");
  });
}
