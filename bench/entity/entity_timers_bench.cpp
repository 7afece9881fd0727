// One frame of the entity manager with 500 shown game entities holding three
// timers each (two repeating, one long one-shot), against a bare loop that
// steps 1500 plain timer records by the same rules and calls the same Lua
// callback. Counts the heap allocations of the measured frames (none is the
// goal) and prints the cost ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/framework/event/allocation_counter.h"
#include "engine/scene/world.h"
#include "engine/template/template_asset.h"
#include "framework/components/entity_component.h"
#include "framework/core/app_environment.h"
#include "framework/pool/reference_pool.h"
#include "framework/registry/component_registry.h"
#include "game/entity/brk_entity.h"
#include "game/entity/entity_data.h"
#include "game/host/game_types.h"
#include "lua/binding/lua_env.h"

namespace {

// Measures what the entity manager adds to the plain work of stepping timers. Both benchmarks use
// the same counts, intervals, kinds and Lua callback, warm up for 120 frames and then time single
// frames while counting heap allocations. The managed one builds a whole scene first and drives
// only the manager's Update; the bare one walks a flat array. Allocation figures travel through a
// global map and frame times through the reporter, both keyed by function name, and the ratio is
// printed after the last run.
constexpr int kEntities = 500;
constexpr int kTimersPerEntity = 3;
constexpr float kFrame = 1.0F / 60.0F;
// Paired by index with kKinds. At 60 frames a second the repeating timers fire about every 30 and
// 60 frames, while the one-shot needs about 60000.
constexpr float kIntervals[kTimersPerEntity] = {0.5F, 1.0F, 1000.0F};
constexpr Brackenly::Entity::TimerType kKinds[kTimersPerEntity] = {
    Brackenly::Entity::TimerType::Loop, Brackenly::Entity::TimerType::Loop, Brackenly::Entity::TimerType::Once};

constexpr const char* kCallback = "fired = 0 function onTimer(id) fired = fired + 1 end";

// A world with the event, resource and entity managers over a temp asset
// root holding one entity template, and 500 shown entities with timers.
struct EntityScene {
  // The order counts: the asset root and the game types are set before the scene is parsed and
  // loaded, the world steps once before the entity component is fetched, and timers are added
  // after the entities have been given frames to appear.
  EntityScene() {
    // The process id keeps two runs at the same time out of each other's folder.
    root = std::filesystem::temp_directory_path() / ("brk-entity-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Assets/Entities");
    std::ofstream(root / "Assets/Entities/Bubble.template") << R"({ "name": "Bubble" })";
    framework::ComponentRegistry::ResetForTests();
    framework::AppEnvironment::Current().AssetRoot = root;
    Brackenly::RegisterGameTypes(world.Types());
    // The instance capacity of 1000 is twice the number of entities shown.
    const std::string scene = R"({ "name": "Root", "components": [ { "type": "BaseComponent" },
        { "type": "EventComponent" }, { "type": "ResourceComponent" },
        { "type": "EntityComponent", "entityGroups": ["Emoji"], "instanceAutoReleaseInterval": 1000000,
          "instanceCapacity": 1000, "instanceExpireTime": 1000000 } ] })";
    auto boot = engine::TemplateAsset::Parse("Boot.scene", scene, world.TypesPtr(), nullptr);
    engine::LoadScene(*boot, world);
    world.Step(kFrame);
    // A borrowed pointer, used only while this scene and its world exist.
    entities = framework::ComponentRegistry::Get<framework::EntityComponent>().get();
    env.DoString(kCallback, "=bench");
    callback = env.Global().GetFunction("onTimer");
    for (int id = 1; id <= kEntities; ++id) {
      auto* data = framework::ReferencePool::Acquire<Brackenly::Entity::EntityData>();
      data->Init(id, 1);
      entities->ShowEntity(id, "GameRoleEmojiEntityModel", "Assets/Entities/Bubble.template", "Emoji", 90,
                           std::any(data));
    }
    // Showing may need further frames, so up to five are stepped, ending early once all 500 are
    // present. The benchmark checks the count again before it measures.
    for (int i = 0; i < 5 && entities->EntityCount() < kEntities; ++i) world.Step(kFrame);
    for (int id = 1; id <= kEntities; ++id) {
      auto* entity = dynamic_cast<Brackenly::Entity::BRKEntity*>(entities->GetEntity(id));
      // All 1500 timers share one Lua function, and the task ids 0 to 2 repeat from entity to
      // entity.
      for (int t = 0; t < kTimersPerEntity; ++t) entity->AddTimerTask(t, kKinds[t], kIntervals[t], callback);
    }
  }
  ~EntityScene() {
    callback.Reset();
    std::error_code ignored;
    // The error_code form does not report a failed removal by throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
  engine::World world;
  framework::EntityComponent* entities = nullptr;
  // Declared before callback, so it is destroyed after it and the function reference is released
  // while its Lua state still exists.
  lua::LuaEnv env;
  lua::LuaFunction callback;
};

// Filled by the benchmark functions and read by the reporter. The library may call a function
// several times to settle the iteration count; each call overwrites the entry, so the last one
// stands.
std::map<std::string, double> g_AllocationsPerFrame;

void BM_EntityManagerFrame(benchmark::State& state) {
  EntityScene scene;
  if (scene.entities->EntityCount() != kEntities) {
    state.SkipWithError("the entities did not show");
    return;
  }
  // Update is called directly instead of stepping the world, which keeps the other components out
  // of the measured time.
  framework::EntityManager& manager = *scene.entities;
  // 120 frames are about two seconds of game time, enough for the half-second timer to fire
  // several times and the one-second timer at least once. Allocations made by first calls thus
  // fall before the counter is read.
  for (int i = 0; i < 120; ++i) manager.Update(kFrame, kFrame);  // warm-up: every repeating timer has fired
  const long long before = framework::test::TotalAllocations();
  for (auto _ : state) manager.Update(kFrame, kFrame);
  const double perFrame = static_cast<double>(framework::test::TotalAllocations() - before) / static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = perFrame;
  g_AllocationsPerFrame["BM_EntityManagerFrame"] = perFrame;
  // One item is one timer step, 1500 per frame.
  state.SetItemsProcessed(state.iterations() * kEntities * kTimersPerEntity);
}
BENCHMARK(BM_EntityManagerFrame)->Unit(benchmark::kMicrosecond);

// The same timer rules over plain records in one array.
struct PlainTimer {
  Brackenly::Entity::TimerType type;
  float nowTime = 0.0F;
  float intervalTime;
  // A timer runs only while both flags are true. This one stays true throughout and is tested so
  // that the loop pays for the same rule; inRunList turns false once a one-shot has fired.
  bool isAction = true;
  bool inRunList = true;
};

void BM_BareTimerLoop(benchmark::State& state) {
  lua::LuaEnv env;
  env.DoString(kCallback, "=bench");
  lua::LuaFunction callback = env.Global().GetFunction("onTimer");
  std::vector<PlainTimer> timers;
  for (int e = 0; e < kEntities; ++e)
    for (int t = 0; t < kTimersPerEntity; ++t) timers.push_back({kKinds[t], 0.0F, kIntervals[t]});
  auto frame = [&] {
    for (int e = 0; e < kEntities; ++e) {
      for (int t = 0; t < kTimersPerEntity; ++t) {
        // Timers of one entity lie side by side: entity 2, timer 1 is element 7.
        PlainTimer& timer = timers[static_cast<std::size_t>(e * kTimersPerEntity + t)];
        if (!timer.inRunList || !timer.isAction) continue;
        timer.nowTime += kFrame;
        if (timer.nowTime < timer.intervalTime) continue;
        // Passes ids from 1 to 500, the same range the scene gives its entities.
        callback.Call(e + 1);
        if (timer.type == Brackenly::Entity::TimerType::Loop) {
          // Restarts from zero and drops any overshoot: with an interval of 1.0 and steps of 0.3
          // it fires at 1.2, and the extra 0.2 is not carried over.
          timer.nowTime = 0.0F;
        } else {
          timer.inRunList = false;
          // Ends this entity's pass for the frame after a one-shot fires. The one-shot is the last
          // of the three, so no timer is skipped here.
          break;
        }
      }
    }
  };
  for (int i = 0; i < 120; ++i) frame();
  const long long before = framework::test::TotalAllocations();
  for (auto _ : state) {
    frame();
    // Makes the compiler treat the timer array as read by others, so the writes of a frame cannot
    // be optimised away.
    benchmark::ClobberMemory();
  }
  const double perFrame = static_cast<double>(framework::test::TotalAllocations() - before) / static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = perFrame;
  g_AllocationsPerFrame["BM_BareTimerLoop"] = perFrame;
  state.SetItemsProcessed(state.iterations() * kEntities * kTimersPerEntity);
}
BENCHMARK(BM_BareTimerLoop)->Unit(benchmark::kMicrosecond);

// Console output plus the frame-time ratio of the two benchmarks.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // A median replaces whatever is stored, while a single run is taken only when nothing is
      // there yet. Without repetitions the one run is used; with them, the median.
      if (median || (run.run_type == Run::RT_Iteration && !m_Frame.count(run.run_name.function_name))) {
        // This time is in the unit set at registration, microseconds for both, which the "us" in
        // the printed line relies on.
        m_Frame[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A benchmark that was filtered out or gave no time reads as 0 here, and the comparison is
    // then left out instead of dividing by zero.
    const double managed = m_Frame["BM_EntityManagerFrame"], bare = m_Frame["BM_BareTimerLoop"];
    if (managed > 0 && bare > 0) {
      std::printf("frame of %d entities x %d timers: entity manager %.1f us (%.2f allocations per frame), "
                  "bare loop %.1f us, ratio %.1fx\n",
                  kEntities, kTimersPerEntity, managed, g_AllocationsPerFrame["BM_EntityManagerFrame"], bare,
                  managed / bare);
    }
  }

 private:
  std::map<std::string, double> m_Frame;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
