// Procedure-language scripts compiled from their text, against the same
// programs in Lua 5.4 in the same run: builtin calls, and a dictionary
// filled and then read by key. The ratios engine/Lua follow the table.
#include "bench/lua_baseline.h"
#include "bench/ratios.h"
#include "script/procedure/Procedure.h"

#include <cstdio>
#include <string>

namespace {

// In calls, i = 3 adds 3 + 1 = 4 to s. In dict, i must be set back to 0 before the second loop,
// since the first leaves it at n; for n = 1000 the sum read back is 500500.
const char *kScript =
    "Number calls(Number n) { Number i, s; while (i < n) { i = i + 1; s = s + abs(-i) + floor(i / 2); } return s; }\n"
    "Number dict(Number n) { Dictionary d; Number i, s;\n"
    "  while (i < n) { i = i + 1; put(d, ftoa(i), i); }\n"
    "  i = 0; while (i < n) { i = i + 1; s = s + getNumber(d, ftoa(i)); }\n"
    "  return s; }\n";

// Keys are formatted anew in the reading loop, as the script does with ftoa, so building the key
// is part of both passes; 1 becomes "1.000".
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
  // The interpreter is initialised before it parses. A negative result prints the messages but
  // construction still completes, and the error text is released here on either path.
  Engine() {
    char *errors = nullptr;
    p._init();
    if (p._parse(kScript, &errors) < 0) std::fprintf(stderr, "%s", errors);
    delete[] errors;
  }
  // The argument refers to the local n by address, so it is valid only during this call. A null
  // result gives -1.
  double run(const char *name, double n) {
    zoproc::Datum arg{zoproc::IT_NUMBER, 0, 0, 0, &n, nullptr};
    zoproc::Datum *r = p._run(name, 1, &arg);
    return r ? *static_cast<double *>(r->value) : -1;
  }
};

Engine &engine() {
  static Engine e;
  return e;
}
LuaBaseline &lua() {
  static LuaBaseline l(kLua);
  return l;
}

// The sizes are fixed here and not registered with Arg, so the benchmark names carry no suffix and
// main can look them up bare.
void BM_Builtin_Engine(benchmark::State &s) { runOn(s, engine(), "calls", 100000); }
void BM_Builtin_Lua(benchmark::State &s) { runOn(s, lua(), "calls", 100000); }
void BM_Dictionary_Engine(benchmark::State &s) { runOn(s, engine(), "dict", 1000); }
void BM_Dictionary_Lua(benchmark::State &s) { runOn(s, lua(), "dict", 1000); }

BENCHMARK(BM_Builtin_Engine);
BENCHMARK(BM_Builtin_Lua);
BENCHMARK(BM_Dictionary_Engine);
BENCHMARK(BM_Dictionary_Lua);

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (const char *kind : {"Builtin", "Dictionary"}) {
      const std::string base = std::string("BM_") + kind + "_";
      r.ratio(std::string(kind) + " engine/Lua", base + "Engine", base + "Lua");
    }
  });
}
