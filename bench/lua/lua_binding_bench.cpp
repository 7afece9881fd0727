// Binding overhead against hand-written Lua C API code doing the same work.
// Every case runs its bound and its hand-written variant interleaved in the
// same benchmark loop (alternating which goes first), so both see the same
// machine load; each run reports both times and their ratio as counters, and
// the run ends with a summary of every ratio (median and spread over the
// repetitions) against its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
  Counter* Partner() const { return m_Partner; }
  void SetPartner(Counter* partner) { m_Partner = partner; }

 private:
  int m_Total = 0;
  Counter* m_Partner = nullptr;
};

// A host object with state read and written as a property.
class Gauge : public engine::Object {
 public:
  using Object::Object;
  int GetLevel() const { return m_Level; }
  void SetLevel(int level) { m_Level = level; }
  int Add(int n) {
    m_Level += n;
    return m_Level;
  }

 private:
  int m_Level = 0;
};

struct Point {
  float x = 0, y = 0;
};

int Twice(int n) { return n * 2; }

constexpr int kOpsPerBatch = 1000;

// One side of a case: runs kOpsPerBatch operations.
using Batch = std::function<void()>;

// A Lua loop `for i = 1, n do <body> end` over the globals of L, as a batch.
Batch LuaLoop(lua_State* L, const std::string& body) {
  const std::string code = "local n = ...\nreturn function()\n  for i = 1, n do " + body + " end\nend";
  if (luaL_loadstring(L, code.c_str()) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
  lua_pushinteger(L, kOpsPerBatch);
  lua_call(L, 1, 1);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return [L, ref] {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_call(L, 0, 0);
  };
}

double Nanoseconds(const Batch& batch) {
  const auto start = std::chrono::steady_clock::now();
  batch();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The ratio of every run of every case with its iteration count. The runs
// that are reported (one per repetition) are those with the largest count;
// smaller ones are the library's estimation runs.
std::map<std::string, std::vector<std::pair<benchmark::IterationCount, double>>>& Ratios() {
  static std::map<std::string, std::vector<std::pair<benchmark::IterationCount, double>>> ratios;
  return ratios;
}

// Runs both sides alternately; reports ns per operation of each and their ratio.
void RunInterleaved(benchmark::State& state, const char* name, const Batch& bound, const Batch& raw) {
  bound();  // warm both before timing
  raw();
  double boundNs = 0, rawNs = 0;
  bool boundFirst = true;
  for (auto _ : state) {
    if (boundFirst) {
      boundNs += Nanoseconds(bound);
      rawNs += Nanoseconds(raw);
    } else {
      rawNs += Nanoseconds(raw);
      boundNs += Nanoseconds(bound);
    }
    boundFirst = !boundFirst;
  }
  const double ops = static_cast<double>(state.iterations()) * kOpsPerBatch;
  state.counters["bound_ns"] = boundNs / ops;
  state.counters["raw_ns"] = rawNs / ops;
  state.counters["ratio"] = rawNs > 0 ? boundNs / rawNs : 0;
  Ratios()[name].emplace_back(state.iterations(), rawNs > 0 ? boundNs / rawNs : 0);
}

// --- hand-written bindings -------------------------------------------------

int RawAdd(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
  const lua_Integer n = luaL_checkinteger(L, 2);
  lua_pushinteger(L, c->Add(static_cast<int>(n)));
  return 1;
}

// Checks its argument as the binding does: a number with an integer value
// (strings refused) within the 32-bit range.
int RawTwice(lua_State* L) {
  int isInt = 0;
  const lua_Integer n = lua_tointegerx(L, 1, &isInt);
  if (!isInt || lua_type(L, 1) != LUA_TNUMBER) return luaL_typeerror(L, 1, "number");
  if (n < INT32_MIN || n > INT32_MAX) return luaL_argerror(L, 1, "value out of range for a 32-bit integer");
  lua_pushinteger(L, Twice(static_cast<int>(n)));
  return 1;
}

// The usual hand-written property access: a C __index comparing the key.
int RawGaugeIndex(lua_State* L) {
  auto* g = *static_cast<Gauge**>(luaL_checkudata(L, 1, "RawGauge"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "Level") == 0) {
    lua_pushinteger(L, g->GetLevel());
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));  // methods
  return 1;
}

int RawGaugeNewIndex(lua_State* L) {
  auto* g = *static_cast<Gauge**>(luaL_checkudata(L, 1, "RawGauge"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "Level") != 0) return luaL_error(L, "no writable member '%s'", key);
  g->SetLevel(static_cast<int>(luaL_checkinteger(L, 3)));
  return 0;
}

int RawGaugeAdd(lua_State* L) {
  auto* g = *static_cast<Gauge**>(luaL_checkudata(L, 1, "RawGauge"));
  lua_pushinteger(L, g->Add(static_cast<int>(luaL_checkinteger(L, 2))));
  return 1;
}

// Returns the partner's userdata from a pointer-keyed cache (upvalue 1),
// making it on first use, as a hand-written binding keeps object identity.
void RawPushCounter(lua_State* L, Counter* c, int cacheIdx) {
  if (lua_rawgetp(L, cacheIdx, c) == LUA_TUSERDATA) return;
  lua_pop(L, 1);
  *static_cast<Counter**>(lua_newuserdatauv(L, sizeof(Counter*), 0)) = c;
  luaL_setmetatable(L, "RawCounter");
  lua_pushvalue(L, -1);
  lua_rawsetp(L, cacheIdx, c);
}

int RawPartner(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
  RawPushCounter(L, c->Partner(), lua_upvalueindex(1));
  return 1;
}

int RawWhere(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
  auto* p = static_cast<Point*>(lua_newuserdatauv(L, sizeof(Point), 0));
  *p = Point{static_cast<float>(c->Total()), 1.0f};
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  return 1;
}

// --- the cases -------------------------------------------------------------

// Both environments of a case; the objects outlive the loops.
struct Fixture {
  lua::LuaEnv bound;
  lua::LuaEnv raw;
  std::shared_ptr<Counter> counter = std::make_shared<Counter>("c");
  std::shared_ptr<Counter> partner = std::make_shared<Counter>("p");
  std::shared_ptr<Gauge> gauge = std::make_shared<Gauge>("g");

  Fixture() {
    counter->SetPartner(partner.get());
    lua::ClassBuilder<Point>(bound.State(), "Bench.Point").Property("x", &Point::x).Property("y", &Point::y);
    lua::ClassBuilder<Counter>(bound.State(), "Bench.Counter")
        .Method("Add", &Counter::Add)
        .Method("Partner", &Counter::Partner)
        .Method("Where", [](const Counter& c) { return Point{static_cast<float>(c.Total()), 1.0f}; })
        .Function<&Twice>("Twice")
        .Function("TwiceByPointer", &Twice);
    lua::ClassBuilder<Gauge>(bound.State(), "Bench.Gauge")
        .Property("Level", &Gauge::GetLevel, &Gauge::SetLevel)
        .Method("Add", &Gauge::Add);
    bound.Global().Set("c", counter);
    bound.Global().Set("g", gauge);
    bound.DoString("F = Bench.Counter", "=bench");
    SetUpRaw();
  }

  void SetUpRaw() {
    lua_State* L = raw.State();
    luaL_newmetatable(L, "RawPoint");
    lua_pop(L, 1);
    luaL_newmetatable(L, "RawCounter");
    lua_newtable(L);  // methods
    lua_pushcfunction(L, &RawAdd);
    lua_setfield(L, -2, "Add");
    lua_newtable(L);  // the partner cache, weak-valued
    const int cache = lua_gettop(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, cache);
    lua_pushcclosure(L, &RawPartner, 1);
    lua_setfield(L, -3, "Partner");
    luaL_getmetatable(L, "RawPoint");
    lua_pushcclosure(L, &RawWhere, 1);
    lua_setfield(L, -3, "Where");
    lua_pushvalue(L, -2);
    lua_setfield(L, -4, "__index");
    RawPushCounter(L, counter.get(), cache);
    lua_setglobal(L, "c");
    lua_pop(L, 3);

    luaL_newmetatable(L, "RawGauge");
    lua_newtable(L);
    lua_pushcfunction(L, &RawGaugeAdd);
    lua_setfield(L, -2, "Add");
    lua_pushcclosure(L, &RawGaugeIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &RawGaugeNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 1);
    *static_cast<Gauge**>(lua_newuserdatauv(L, sizeof(Gauge*), 0)) = gauge.get();
    luaL_setmetatable(L, "RawGauge");
    lua_setglobal(L, "g");

    lua_newtable(L);
    lua_pushcfunction(L, &RawTwice);
    lua_setfield(L, -2, "Twice");
    lua_pushcfunction(L, &RawTwice);
    lua_setfield(L, -2, "TwiceByPointer");
    lua_setglobal(L, "F");
  }
};

void LuaCase(benchmark::State& state, const char* name, const char* body) {
  Fixture f;
  RunInterleaved(state, name, LuaLoop(f.bound.State(), body), LuaLoop(f.raw.State(), body));
}

void BM_Method(benchmark::State& state) { LuaCase(state, "BM_Method", "c:Add(1)"); }
void BM_FreeFunction(benchmark::State& state) { LuaCase(state, "BM_FreeFunction", "F.Twice(i)"); }
// The function pointer given at run time: the closure reads it from an upvalue.
void BM_FreeFunctionByPointer(benchmark::State& state) {
  LuaCase(state, "BM_FreeFunctionByPointer", "F.TwiceByPointer(i)");
}
void BM_PropertyGet(benchmark::State& state) { LuaCase(state, "BM_PropertyGet", "local v = g.Level"); }
void BM_PropertySet(benchmark::State& state) { LuaCase(state, "BM_PropertySet", "g.Level = i"); }
void BM_ObjectReturn(benchmark::State& state) { LuaCase(state, "BM_ObjectReturn", "local p = c:Partner()"); }
void BM_ValueReturn(benchmark::State& state) { LuaCase(state, "BM_ValueReturn", "local p = c:Where()"); }
// A method of a class that also has properties: found by the __index function.
void BM_MethodWithProperties(benchmark::State& state) { LuaCase(state, "BM_MethodWithProperties", "g:Add(1)"); }

void BM_Callback(benchmark::State& state) {
  Fixture f;
  const char* script = "total = 0 function onTick(n) total = total + n end";
  f.bound.DoString(script, "=bench");
  f.raw.DoString(script, "=bench");
  lua::LuaFunction callback = f.bound.Global().GetFunction("onTick");
  lua_State* L = f.raw.State();
  lua_getglobal(L, "onTick");
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  // The hand-written side: the same protected call with the same traceback handler.
  RunInterleaved(
      state, "BM_Callback",
      [&] {
        for (int i = 0; i < kOpsPerBatch; ++i) callback.Call(1);
      },
      [&] {
        for (int i = 0; i < kOpsPerBatch; ++i) {
          lua_pushcfunction(L, &lua::MessageHandler);
          lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
          lua_pushinteger(L, 1);
          if (lua_pcall(L, 1, 0, -3) != LUA_OK) lua_pop(L, 1);
          lua_pop(L, 1);
        }
      });
}

struct Goal {
  const char* name;
  const char* label;
  double limit;
};
const Goal kGoals[] = {
    {"BM_Method", "Lua calls a host method", 1.10},
    {"BM_FreeFunction", "Lua calls a host free function", 1.10},
    {"BM_Callback", "host calls a stored Lua callback", 1.10},
    {"BM_PropertyGet", "property get", 1.10},
    {"BM_PropertySet", "property set", 1.10},
    {"BM_ObjectReturn", "a host object returned to Lua", 1.10},
    {"BM_ValueReturn", "a value type returned to Lua", 1.10},
    {"BM_MethodWithProperties", "method of a class with properties", 0},
    {"BM_FreeFunctionByPointer", "free function by run-time pointer", 0},
};

}  // namespace

BENCHMARK(BM_Method);
BENCHMARK(BM_FreeFunction);
BENCHMARK(BM_Callback);
BENCHMARK(BM_PropertyGet);
BENCHMARK(BM_PropertySet);
BENCHMARK(BM_ObjectReturn);
BENCHMARK(BM_ValueReturn);
BENCHMARK(BM_MethodWithProperties);
BENCHMARK(BM_FreeFunctionByPointer);

namespace {

// Every ratio against its goal: median and range of the reported runs.
void PrintSummary() {
  std::printf("\nbound / hand-written, median (min-max) of the repetitions:\n");
  for (const Goal& goal : kGoals) {
    auto it = Ratios().find(goal.name);
    if (it == Ratios().end()) continue;
    benchmark::IterationCount most = 0;
    for (const auto& [iterations, ratio] : it->second) most = std::max(most, iterations);
    std::vector<double> r;
    for (const auto& [iterations, ratio] : it->second)
      if (iterations == most) r.push_back(ratio);
    std::sort(r.begin(), r.end());
    const double median = r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
    std::printf("  %-36s %.2fx (%.2f-%.2f, %zu runs)", goal.label, median, r.front(), r.back(), r.size());
    if (goal.limit > 0) std::printf("  goal <= %.2fx: %s", goal.limit, median <= goal.limit ? "met" : "NOT met");
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
