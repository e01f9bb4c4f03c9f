#pragma once
// The baseline of the script benchmarks: the same programs in Lua 5.4, run
// in the same process, and the timing loop both machines go through.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

// A Lua state holding the given program's functions; run calls one with a
// number and returns the number it gives back.
struct LuaBaseline {
  lua_State *L = luaL_newstate();
  explicit LuaBaseline(const char *program) {
    luaL_openlibs(L);
    luaL_dostring(L, program);
  }
  ~LuaBaseline() { lua_close(L); }
  LuaBaseline(const LuaBaseline &) = delete;
  LuaBaseline &operator=(const LuaBaseline &) = delete;
  double run(const char *name, double n) {
    lua_getglobal(L, name);
    lua_pushnumber(L, n);
    lua_call(L, 1, 1);
    const double r = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return r;
  }
};

// Times machine.run(name, n); the last result is shown as a counter, so a
// wrong program is seen in the table.
template <typename M>
void runOn(benchmark::State &state, M &machine, const char *name, double n) {
  double r = 0;
  for (auto _ : state) benchmark::DoNotOptimize(r = machine.run(name, n));
  state.counters["result"] = r;
}
