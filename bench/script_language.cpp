// Procedure-language scripts compiled from their text, against the same
// programs in Lua 5.4 in the same run: builtin calls, and a dictionary
// filled and then read by key. The ratios engine/Lua follow the table.
#include "script/procedure/Procedure.h"

#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const char *kScript =
    "Number calls(Number n) { Number i, s; while (i < n) { i = i + 1; s = s + abs(-i) + floor(i / 2); } return s; }\n"
    "Number dict(Number n) { Dictionary d; Number i, s;\n"
    "  while (i < n) { i = i + 1; put(d, ftoa(i), i); }\n"
    "  i = 0; while (i < n) { i = i + 1; s = s + getNumber(d, ftoa(i)); }\n"
    "  return s; }\n";

const char *kLua = R"(
function calls(n) local i, s = 0, 0 while i < n do i = i + 1 s = s + math.abs(-i) + math.floor(i / 2) end return s end
function dict(n)
  local d, i, s = {}, 0, 0
  while i < n do i = i + 1 d[string.format("%.3f", i)] = i end
  i = 0
  while i < n do i = i + 1 s = s + d[string.format("%.3f", i)] end
  return s
end
)";

struct Engine {
  zoproc::Procedure p;
  Engine() {
    char *errors = nullptr;
    p._init();
    if (p._parse(kScript, &errors) < 0) std::fprintf(stderr, "%s", errors);
    delete[] errors;
  }
  double run(const char *name, double n) {
    zoproc::Datum arg{zoproc::IT_NUMBER, 0, 0, 0, &n, nullptr};
    zoproc::Datum *r = p._run(name, 1, &arg);
    return r ? *static_cast<double *>(r->value) : -1;
  }
};

struct Lua {
  lua_State *L = luaL_newstate();
  Lua() {
    luaL_openlibs(L);
    luaL_dostring(L, kLua);
  }
  ~Lua() { lua_close(L); }
  double run(const char *name, double n) {
    lua_getglobal(L, name);
    lua_pushnumber(L, n);
    lua_call(L, 1, 1);
    const double r = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return r;
  }
};

Engine &engine() {
  static Engine e;
  return e;
}
Lua &lua() {
  static Lua l;
  return l;
}

template <typename M>
void runOn(benchmark::State &state, M &machine, const char *name, double n) {
  double r = 0;
  for (auto _ : state) benchmark::DoNotOptimize(r = machine.run(name, n));
  state.counters["result"] = r;
}

void BM_Builtin_Engine(benchmark::State &s) { runOn(s, engine(), "calls", 100000); }
void BM_Builtin_Lua(benchmark::State &s) { runOn(s, lua(), "calls", 100000); }
void BM_Dictionary_Engine(benchmark::State &s) { runOn(s, engine(), "dict", 1000); }
void BM_Dictionary_Lua(benchmark::State &s) { runOn(s, lua(), "dict", 1000); }

BENCHMARK(BM_Builtin_Engine);
BENCHMARK(BM_Builtin_Lua);
BENCHMARK(BM_Dictionary_Engine);
BENCHMARK(BM_Dictionary_Lua);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const char *kind : {"Builtin", "Dictionary"}) {
    const std::string base = std::string("BM_") + kind + "_";
    const double e = reporter.ns[base + "Engine"], l = reporter.ns[base + "Lua"];
    if (e > 0 && l > 0) std::printf("%-10s engine/Lua %.2fx\n", kind, e / l);
  }
  benchmark::Shutdown();
  return 0;
}
