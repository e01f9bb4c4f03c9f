// The script engine against Lua 5.4 on the same programs, in the same run:
// a counting loop, arithmetic in a loop, recursive calls and string
// building. Engine programs are laid out cell by cell as the compiler lays
// them out; the ratios engine/Lua are printed after the table.
#include "bench/lua_baseline.h"
#include "bench/ratios.h"
#include "tests/script/engine/assembler.h"

#include <map>
#include <memory>
#include <string>


namespace {

using namespace zotest;

// Kept as a double, yet both sizes made from it, 100,000 and 1,000,000, are whole numbers, so the
// casts to long further down lose nothing.
constexpr double kLoop = 100000;

// while (i < n) { i = i + 1; s = s + i; } return s;
Symtab *loopProgram(Assembler &a) {
  // Cell 1 is the argument n, cell 2 is i and cell 3 is s, the locals numbered on after the
  // arguments. No code is emitted to set i or s, so the loop relies on both starting at zero.
  Symtab *f = a.begin("loop", IT_NUMBER, {IT_NUMBER}, {IT_NUMBER, IT_NUMBER});
  auto arg = [&](int k) { a.op(op_push_arg), a.cell(k); };
  Symtab *one = a.number(1);
  a.loopWhile([&] { arg(2), arg(1), a.op(op_num_lt); },
              [&] {
                // The target is pushed first and its value again as the left operand: i, i, 1
                // becomes i, i + 1 after the add, and the assignment takes those two. The pop then
                // drops what the assignment leaves, so the stack does not grow from round to
                // round.
                arg(2), arg(2), a.push(one), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
                // This reads i after its increment, so n = 3 adds 1, 2 and 3 and returns 6.
                arg(3), arg(3), arg(2), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
              });
  // Pushed last before the end, s becomes the function's result.
  arg(3);
  a.end(f);
  return f;
}

// while (i < n) { i = i + 1; s = s + (i * 2.5 - i / 3) % 7; } return s;
Symtab *arithmeticProgram(Assembler &a) {
  Symtab *f = a.begin("arith", IT_NUMBER, {IT_NUMBER}, {IT_NUMBER, IT_NUMBER});
  auto arg = [&](int k) { a.op(op_push_arg), a.cell(k); };
  Symtab *one = a.number(1), *k25 = a.number(2.5), *three = a.number(3), *seven = a.number(7);
  a.loopWhile([&] { arg(2), arg(1), a.op(op_num_lt); },
              [&] {
                arg(2), arg(2), a.push(one), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
                arg(3), arg(3);
                // Both copies of s already lie below this expression, the lower one as the target
                // and the upper one for the final add. For i = 6 the line leaves 15 - 2 = 13, and
                // the modulo that follows makes it 6.
                arg(2), a.push(k25), a.op(op_mul), arg(2), a.push(three), a.op(op_div), a.op(op_sub);
                a.push(seven), a.op(op_mod), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
              });
  arg(3);
  a.end(f);
  return f;
}

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2)
Symtab *callProgram(Assembler &a) {
  Symtab *fib = a.begin("fib", IT_NUMBER, {IT_NUMBER});
  Symtab *one = a.number(1), *two = a.number(2);
  // The else part emits nothing, so for n of 2 or more control falls through to the two recursive
  // calls.
  a.ifElse([&] { a.op(op_push_arg), a.cell(1), a.push(two), a.op(op_num_lt); },
           [&] { a.op(op_push_arg), a.cell(1), a.op(op_return_value); }, [] {}, false);
  // The argument is computed on the stack before the call, and the cell after op_call names fib
  // itself, which works because begin has already returned its symbol. The first result stays on
  // the stack while the second call runs, and op_add then joins the two: fib(2) is 1 + 0.
  a.op(op_push_arg), a.cell(1), a.push(one), a.op(op_sub), a.op(op_copy_arg), a.op(op_call), a.sym(fib);
  a.op(op_push_arg), a.cell(1), a.push(two), a.op(op_sub), a.op(op_copy_arg), a.op(op_call), a.sym(fib);
  a.op(op_add);
  a.end(fib);
  return fib;
}

// while (i < n) { i = i + 1; s = s + "ab"; if (i % 32 == 0) s = ""; } return i;
Symtab *stringProgram(Assembler &a) {
  // Cell 3 is a string here, so its assignments below use op_assign_string, while the counter in
  // cell 2 keeps op_assign_number.
  Symtab *f = a.begin("strings", IT_NUMBER, {IT_NUMBER}, {IT_NUMBER, IT_STRING});
  auto arg = [&](int k) { a.op(op_push_arg), a.cell(k); };
  Symtab *one = a.number(1), *ab = a.text("ab"), *empty = a.text(""), *limit = a.number(32), *zero = a.number(0);
  a.loopWhile([&] { arg(2), arg(1), a.op(op_num_lt); },
              [&] {
                arg(2), arg(2), a.push(one), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
                arg(3), arg(3), a.push(ab), a.op(op_concat), a.op(op_assign_string), a.op(op_pop);
                // The test comes after the append, so s reaches 32 times 2, or 64 characters,
                // before it is emptied. That bounds the cost of each concatenation however large n
                // is.
                a.ifElse([&] { arg(2), a.push(limit), a.op(op_mod), a.push(zero), a.op(op_num_eq); },
                         [&] { arg(3), a.push(empty), a.op(op_assign_string), a.op(op_pop); }, [] {}, false);
              });
  arg(2);
  a.end(f);
  return f;
}

// The function names must equal the keys of Engine::functions, since each pair of benchmarks
// passes the same name to both sides. A change to a program above needs the same change here, or
// the ratio compares different work.
const char *kLua = R"(
function loop(n) local i, s = 0, 0 while i < n do i = i + 1 s = s + i end return s end
function arith(n) local i, s = 0, 0 while i < n do i = i + 1 s = s + (i * 2.5 - i / 3) % 7 end return s end
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function strings(n)
  local i, s = 0, ""
  while i < n do i = i + 1 s = s .. "ab" if i % 32 == 0 then s = "" end end
  return i
end
)";

struct Engine {
  Assembler a;
  std::map<std::string, Symtab *> functions;
  Engine() {
    functions["loop"] = loopProgram(a);
    functions["arith"] = arithmeticProgram(a);
    functions["fib"] = callProgram(a);
    functions["strings"] = stringProgram(a);
  }
  // The name must be one of the four keys set in the constructor, because operator[] would add a
  // null entry for another. A null result is reported as -1.
  double run(const char *name, double n) {
    Datum arg = numberArg(n);
    Datum *r = runFunction(&a.program, functions[name], 1, &arg, nullptr);
    return r ? zotest::numberOf(r) : -1;
  }
};

// The static is built on first use and shared by later benchmarks. It is evaluated as an argument,
// so the programs are assembled before runOn is entered.
Engine &engineInstance() {
  static Engine e;
  return e;
}
LuaBaseline &luaInstance() {
  static LuaBaseline l(kLua);
  return l;
}

// Each row at two sizes: the loops at 100,000 and 1,000,000 rounds, the
// calls as fib(20) and fib(25).
void BM_Loop_Engine(benchmark::State &s) { runOn(s, engineInstance(), "loop", double(s.range(0))); }
void BM_Loop_Lua(benchmark::State &s) { runOn(s, luaInstance(), "loop", double(s.range(0))); }
void BM_Arithmetic_Engine(benchmark::State &s) { runOn(s, engineInstance(), "arith", double(s.range(0))); }
void BM_Arithmetic_Lua(benchmark::State &s) { runOn(s, luaInstance(), "arith", double(s.range(0))); }
void BM_Call_Engine(benchmark::State &s) { runOn(s, engineInstance(), "fib", double(s.range(0))); }
void BM_Call_Lua(benchmark::State &s) { runOn(s, luaInstance(), "fib", double(s.range(0))); }
void BM_String_Engine(benchmark::State &s) { runOn(s, engineInstance(), "strings", double(s.range(0))); }
void BM_String_Lua(benchmark::State &s) { runOn(s, luaInstance(), "strings", double(s.range(0))); }

constexpr long kSmall = long(kLoop), kLarge = long(10 * kLoop);
BENCHMARK(BM_Loop_Engine)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Loop_Lua)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Arithmetic_Engine)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Arithmetic_Lua)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Call_Engine)->Arg(20)->Arg(25);
BENCHMARK(BM_Call_Lua)->Arg(20)->Arg(25);
BENCHMARK(BM_String_Engine)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_String_Lua)->Arg(kSmall)->Arg(kLarge);

}  // namespace

// The names put together here must match the registered ones exactly, including the argument the
// library appends, as in BM_Loop_Engine/100000.
int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (const char *kind : {"Loop", "Arithmetic", "Call", "String"}) {
      // Calls have their own sizes because the work of fib grows exponentially with n, while the
      // loops grow in proportion to it.
      const bool call = std::string(kind) == "Call";
      for (long n : {call ? 20L : kSmall, call ? 25L : kLarge}) {
        const std::string base = std::string("BM_") + kind + "_", size = "/" + std::to_string(n);
        r.ratio(std::string(kind) + " engine/Lua at " + std::to_string(n), base + "Engine" + size,
                base + "Lua" + size);
      }
    }
  });
}
