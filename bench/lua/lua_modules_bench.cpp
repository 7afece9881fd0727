// The two native Lua modules against their C++ libraries used directly:
// "luaprotobuf" encode/decode of a Scene (nested messages, repeated and map
// fields, strings) against libprotobuf's generated code for the same
// schema, and "rapidjson" decode/encode against RapidJSON's DOM. Prints
// each Lua / C++ time ratio at the end.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "lua/modules/protobuf/pb_module.h"
#include "lua/modules/rapidjson/rapidjson_module.h"
#include "bench_scene.pb.h"

namespace {

// A Lua state with both modules, the schema loaded and `scene` (a table),
// `bytes` (its encoding), `text` (a JSON text) and `value` (it decoded).
lua_State* Lua() {
  // The lambda runs once, on the first call. The state is never closed, so its globals stay
  // available to every case until the process ends.
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    // Registers the module in package.loaded, which lets the script's require find it without a
    // file search. The call leaves a copy of the module on the stack, hence the pop.
    luaL_requiref(s, "luaprotobuf", &luaopen_pb, 1);
    lua_pop(s, 1);
    luaL_requiref(s, "rapidjson", &luaopen_rapidjson, 1);
    lua_pop(s, 1);
    // Binary mode and the explicit length in lua_pushlstring keep the schema's bytes exact,
    // including any zero bytes.
    std::ifstream in(BRK_BENCH_SCHEMA, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string schema = bytes.str();
    lua_pushlstring(s, schema.data(), schema.size());
    lua_setglobal(s, "schema");
    // The order matters: the schema is loaded before encoding, and bytes, text and value each
    // derive from what precedes them. The JSON text carries six of the scene's fields, so the
    // protobuf and JSON cases do not handle equal amounts of data. The four functions are globals
    // because CallLua looks them up by name.
    const char* setup = R"lua(
      pb = require "luaprotobuf"
      json = require "rapidjson"
      assert(pb.load(schema))
      scene = {
        title = "harbour at dusk", count = 42, color = "BLUE", flag = true, ratio = 0.75,
        nodes = {
          {name = "boat", child = {name = "sail", child = {name = "flag"}}},
          {name = "pier", child = {name = "lamp"}},
          {name = "gull"},
        },
        scores = {alice = 10, bob = 7, carol = 12, dave = 3},
        by_id = {[1] = {name = "one"}, [2] = {name = "two"}, [30] = {name = "thirty"}},
        weights = {0.5, 1.5, 2.25, 3.0, 4.125},
        palette = {"RED", "GREEN", "BLUE"},
        text = "payload text",
        owner = {name = "Harbour Master", id = 7, email = "master@example.org",
                 phones = {{number = "555-0100", kind = 1}, {number = "555-0199", kind = 2}}},
      }
      bytes = pb.encode("brkbench.modules.Scene", scene)
      text = json.encode({title = scene.title, nodes = scene.nodes, scores = scene.scores,
                          weights = scene.weights, palette = scene.palette, owner = scene.owner})
      value = json.decode(text)
      function encode_pb() return pb.encode("brkbench.modules.Scene", scene) end
      function decode_pb() return pb.decode("brkbench.modules.Scene", bytes) end
      function encode_json() return json.encode(value) end
      function decode_json() return json.decode(text) end
    )lua";
    // An error raised by the script, a failed assert included, ends the program, since no case can
    // run without these globals.
    if (luaL_dostring(s, setup) != LUA_OK) {
      std::fprintf(stderr, "bench setup: %s\n", lua_tostring(s, -1));
      std::abort();
    }
    return s;
  }();
  return L;
}

// Copies a global string by length, so zero bytes in encoded data survive. The global must hold a
// string, as lua_tolstring returns null for a table or nil. The copy is made before the pop, while
// the stack still keeps the string alive.
std::string LuaString(const char* global) {
  lua_getglobal(Lua(), global);
  size_t len = 0;
  const char* s = lua_tolstring(Lua(), -1, &len);
  std::string out(s, len);
  lua_pop(Lua(), 1);
  return out;
}

// Times one call of a global Lua function per iteration. The global lookup, the protected call and
// any collector work triggered along the way all count towards the Lua side.
void CallLua(benchmark::State& state, const char* function) {
  lua_State* L = Lua();
  for (auto _ : state) {
    lua_getglobal(L, function);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
      // The message is owned by the Lua string on the stack, so it is reported before the pop.
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
    lua_pop(L, 1);
  }
  // Collects the garbage of this case outside the timed loop, so the next case does not pay for
  // it.
  lua_gc(L, LUA_GCCOLLECT, 0);
}

void BM_PbEncodeLua(benchmark::State& state) {
  CallLua(state, "encode_pb");
  state.counters["bytes"] = static_cast<double>(LuaString("bytes").size());
}
void BM_PbDecodeLua(benchmark::State& state) { CallLua(state, "decode_pb"); }
void BM_JsonEncodeLua(benchmark::State& state) { CallLua(state, "encode_json"); }
void BM_JsonDecodeLua(benchmark::State& state) {
  CallLua(state, "decode_json");
  state.counters["bytes"] = static_cast<double>(LuaString("text").size());
}

void BM_PbEncodeCpp(benchmark::State& state) {
  brkbench::modules::Scene scene;
  // Parsing the bytes that the Lua module produced gives both sides the same content to encode. An
  // error reported before the loop keeps the loop from running.
  if (!scene.ParseFromString(LuaString("bytes"))) state.SkipWithError("libprotobuf refused the bytes");
  std::string out;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later iterations normally reuse the buffer.
    out.clear();
    scene.SerializeToString(&out);
    benchmark::DoNotOptimize(out);
  }
}

void BM_PbDecodeCpp(benchmark::State& state) {
  const std::string bytes = LuaString("bytes");
  for (auto _ : state) {
    // A new message each time, so its construction and destruction are timed, just as the Lua
    // decode returns a new table per call.
    brkbench::modules::Scene scene;
    if (!scene.ParseFromString(bytes)) state.SkipWithError("libprotobuf refused the bytes");
    benchmark::DoNotOptimize(scene);
  }
}

void BM_JsonEncodeCpp(benchmark::State& state) {
  rapidjson::Document doc;
  // Parse copies the strings into the document, so the temporary text may go away after this line.
  doc.Parse(LuaString("text").c_str());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
}

void BM_JsonDecodeCpp(benchmark::State& state) {
  const std::string text = LuaString("text");
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(doc);
  }
}

// The reporter finds its pairs by these function names, so a renamed case must keep the BM_ prefix
// and the Lua or Cpp ending and match the list in Finalize.
BENCHMARK(BM_PbEncodeLua);
BENCHMARK(BM_PbEncodeCpp);
BENCHMARK(BM_PbDecodeLua);
BENCHMARK(BM_PbDecodeCpp);
BENCHMARK(BM_JsonEncodeLua);
BENCHMARK(BM_JsonEncodeCpp);
BENCHMARK(BM_JsonDecodeLua);
BENCHMARK(BM_JsonDecodeCpp);

// Console output plus the Lua / C++ ratio of each pair: with repetitions,
// the ratio of the medians and the range of the repetitions' ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Takes a copy, so sorting leaves the caller's run order intact. An even count averages the
  // middle two: 4, 1, 3, 2 gives 2.5. The input must not be empty, which Finalize ensures by
  // skipping pairs without ratios.
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Keeps only real measurements; with repetitions the library also reports aggregates such as
      // mean and median, which would distort the figures.
      if (run.run_type == Run::RT_Iteration) m_Times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nLua module / C++: ratio of the medians (range of the repetitions' ratios, paired in turn):\n");
    for (const char* pair : {"PbEncode", "PbDecode", "JsonEncode", "JsonDecode"}) {
      // A case that was filtered out gets an empty list here, which leads to no ratios and no
      // line. Adding the second key does not invalidate the first reference, since map entries
      // stay in place.
      const std::vector<double>& lua = m_Times[std::string("BM_") + pair + "Lua"];
      const std::vector<double>& cpp = m_Times[std::string("BM_") + pair + "Cpp"];
      std::vector<double> ratios;
      // Pairs repetition i of one side with repetition i of the other; runs without a partner are
      // left out, and so is a zero C++ time.
      for (size_t i = 0; i < lua.size() && i < cpp.size(); ++i) {
        if (cpp[i] > 0) ratios.push_back(lua[i] / cpp[i]);
      }
      if (ratios.empty()) continue;
      std::sort(ratios.begin(), ratios.end());
      // Not the median of the ratios. Lua times 300, 200, 400 against C++ times 200, 100, 250 give
      // 300 / 200 = 1.50, with a range of 1.50 to 2.00.
      const double ratio = Median(lua) / Median(cpp);
      // The goal is tested on the unrounded ratio, so 2.004 prints as 2.00x and still counts as
      // not met.
      std::printf("  %-10s %.2fx (%.2f-%.2f, %zu runs)  goal <= 2.00x: %s\n", pair, ratio, ratios.front(),
                  ratios.back(), ratios.size(), ratio <= 2.0 ? "met" : "NOT met");
    }
  }

 private:
  // Times by benchmark function name, kept in the order the runs were reported; the pairing in
  // Finalize depends on that order.
  std::map<std::string, std::vector<double>> m_Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Lua();  // set up outside the timed runs
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
