// Binding overhead against hand-written Lua C API code doing the same work,
// measured in one run: a Lua call of a bound host method, and a host call of
// a stored Lua callback.
#include <benchmark/benchmark.h>

#include "engine/core/object.h"
#include "lua/binding/binding.h"

namespace {

class Counter : public engine::Object {
 public:
  using Object::Object;
  int Add(int n) {
    m_Total += n;
    return m_Total;
  }
  int Total() const { return m_Total; }

 private:
  int m_Total = 0;
};

constexpr int kCallsPerLoop = 1000;

const char* kLoop =
    "local c, n = ...\n"
    "return function()\n"
    "  for i = 1, n do c:Add(1) end\n"
    "end";

// Runs the Lua loop that calls c:Add `kCallsPerLoop` times per iteration.
void RunLoop(benchmark::State& state, lua::LuaEnv& env) {
  lua_State* L = env.State();
  luaL_loadstring(L, kLoop);
  lua_getglobal(L, "c");
  lua_pushinteger(L, kCallsPerLoop);
  lua_call(L, 2, 1);
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    lua_call(L, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
}

void BM_LuaCallsBoundMethod(benchmark::State& state) {
  lua::LuaEnv env;
  lua::ClassBuilder<Counter>(env.State(), "Engine.Counter").Method("Add", &Counter::Add);
  auto counter = std::make_shared<Counter>("c");
  env.Global().Set("c", counter);
  RunLoop(state, env);
  benchmark::DoNotOptimize(counter->Total());
}
BENCHMARK(BM_LuaCallsBoundMethod);

// The hand-written baseline: a userdata holding the pointer, a methods table
// as __index and a raw lua_CFunction.
int RawAdd(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
  const lua_Integer n = luaL_checkinteger(L, 2);
  lua_pushinteger(L, c->Add(static_cast<int>(n)));
  return 1;
}

void BM_LuaCallsRawCFunction(benchmark::State& state) {
  lua::LuaEnv env;
  lua_State* L = env.State();
  auto counter = std::make_shared<Counter>("c");
  *static_cast<Counter**>(lua_newuserdatauv(L, sizeof(Counter*), 0)) = counter.get();
  luaL_newmetatable(L, "RawCounter");
  lua_newtable(L);
  lua_pushcfunction(L, &RawAdd);
  lua_setfield(L, -2, "Add");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "c");
  RunLoop(state, env);
  benchmark::DoNotOptimize(counter->Total());
}
BENCHMARK(BM_LuaCallsRawCFunction);

void BM_HostCallsLuaFunction(benchmark::State& state) {
  lua::LuaEnv env;
  env.DoString("total = 0 function onTick(n) total = total + n end", "=bench");
  lua::LuaFunction callback = env.Global().GetFunction("onTick");
  for (auto _ : state) callback.Call(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostCallsLuaFunction);

// Baseline: the same protected call with a traceback handler, by hand.
void BM_HostCallsRawPcall(benchmark::State& state) {
  lua::LuaEnv env;
  env.DoString("total = 0 function onTick(n) total = total + n end", "=bench");
  lua_State* L = env.State();
  lua_getglobal(L, "onTick");
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_pushcfunction(L, &lua::MessageHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, 1);
    if (lua_pcall(L, 1, 0, -3) != LUA_OK) lua_pop(L, 1);
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations());
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_HostCallsRawPcall);

}  // namespace

BENCHMARK_MAIN();
