// The steady frame of the whole runner allocates nothing: the real boot
// scene and the bundled demo run through the runner, and after a warm-up
// the host's allocations (this binary's operator new) and Lua's (a counting
// allocator put in front of the Lua state's own) are counted over a few
// hundred frames.
//
// kRunning lists what must be running while the frames are counted; a
// manager or component that joins the game adds its line there, so the test
// keeps guarding it.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/brackenly/runner.h"
#include "framework/components/sound_component.h"
#include "framework/components/ui_component.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"
#include "game/sound/sound_extension.h"
#include "lua/binding/lua_env.h"
#include "tests/framework/event/allocation_counter.h"
#include "tests/framework/support/test_support.h"

namespace {

using Brackenly::GameEntry;
using framework::test::TempDir;

// The demo's looping main theme (its Music table's row 1), started once the
// demo has finished its life so a sound plays through the counted frames.
constexpr int kMusicId = 1;
std::optional<int> g_MusicSerialId;

struct Running {
  const char* What;
  bool (*IsRunning)();
};

// What runs during the counted frames; every line must hold at their start
// and at their end.
const Running kRunning[] = {
    {"the Lua host with its beats", [] { return GameEntry::LuaMgr() && GameEntry::LuaMgr()->GetLuaEnv(); }},
    {"an open form (the demo's Lua main form)",
     [] { return GameEntry::UI() && !GameEntry::UI()->GetAllLoadedUIForms().empty(); }},
    {"a playing sound (the looping theme)",
     [] { return g_MusicSerialId && GameEntry::Sound() && GameEntry::Sound()->IsPlayingSound(*g_MusicSerialId); }},
};

// Lua's allocations: every new block and every growth of one.
struct LuaCounter {
  lua_Alloc Next = nullptr;
  void* NextData = nullptr;
  long Allocations = 0;
  static void* Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* self = static_cast<LuaCounter*>(ud);
    const std::size_t old = block != nullptr ? oldSize : 0;
    if (newSize > old) {
      ++self->Allocations;
      framework::test::CountedAllocation(newSize);
    }
    return self->Next(self->NextData, block, oldSize, newSize);
  }
};

lua_State* LuaState() {
  return GameEntry::LuaMgr() && GameEntry::LuaMgr()->GetLuaEnv() ? GameEntry::LuaMgr()->GetLuaEnv()->State() : nullptr;
}

std::vector<std::string> NotRunning() {
  std::vector<std::string> missing;
  for (const Running& running : kRunning) {
    if (!running.IsRunning()) missing.emplace_back(running.What);
  }
  return missing;
}

// The demo plays a whole life by itself (choices time out) and asks to quit
// on its end screen; the test keeps it on that screen, lets the theme load
// and fade in, and counts there.
TEST(RunnerFrameAllocationTest, SteadyFramesOfTheDemoAllocateNothing) {
  constexpr long long kSettle = 120;   // frames on the end screen before counting (the theme's load and fade-in)
  constexpr long long kCounted = 300;  // frames counted after that
  constexpr long long kBootFrames = 10;
  constexpr long long kFrameLimit = 20000;
  const char* binary = std::getenv("BRK_BINARY_DIR");
  ASSERT_NE(binary, nullptr) << "run through ctest";
  TempDir persistent;
  runner::RunOptions options;
  options.AssetRoot = std::filesystem::path(binary) / "demo/assets";
  options.PersistentDataPath = persistent.Path() / "demo";
  options.Frames = kFrameLimit;
  options.FixedDelta = 1.0 / 30;

  LuaCounter lua;
  lua_State* L = nullptr;
  long cppAllocations = -1;
  long bootCppAllocations = 0;
  long bootLuaAllocations = 0;
  long long luaFrom = 0;  // the frame the Lua allocator was first counted
  long long quitAsked = 0;
  std::vector<std::string> missingAtStart;
  std::vector<std::string> missingAtEnd;
  long long countFrom = 0;  // the first counted frame, once the demo asked to quit
  options.AfterFrame = [&](long long frame) {
    // The demo ends itself on its end screen; the test keeps it running
    // there until the counted frames are over, then lets it quit.
    if (auto* base = GameEntry::Base(); base && base->ShutdownRequest()) {
      if (quitAsked == 0) {
        quitAsked = frame;
        countFrom = frame + kSettle;
      }
      if (frame <= countFrom + kCounted) base->ClearShutdownRequest();
    }
    if (quitAsked > 0 && frame == quitAsked + 1 && GameEntry::Sound()) {
      g_MusicSerialId = Brackenly::SoundExtension::PlayMusic(*GameEntry::Sound(), kMusicId);
    }
    // The first frames build the demo's screen: they must be seen to
    // allocate, or the counters are not in place.
    if (frame == 1) {
      framework::test::StartCountingAllocations();
    } else if (frame == kBootFrames) {
      bootCppAllocations = framework::test::StopCountingAllocations();
    }
    if (luaFrom == 0 && frame < kBootFrames * 10) {
      if ((L = LuaState()) != nullptr) {  // the Lua host starts a few frames in
        lua.Next = lua_getallocf(L, &lua.NextData);
        lua_setallocf(L, &LuaCounter::Allocate, &lua);
        luaFrom = frame;
      }
    } else if (luaFrom > 0 && frame == luaFrom + kBootFrames) {
      lua_setallocf(L, lua.Next, lua.NextData);
      bootLuaAllocations = std::exchange(lua.Allocations, 0);
    }
    if (countFrom > 0 && frame == countFrom) {
      missingAtStart = NotRunning();
      L = LuaState();
      if (L != nullptr) {
        lua.Next = lua_getallocf(L, &lua.NextData);
        lua_setallocf(L, &LuaCounter::Allocate, &lua);
      }
      framework::test::StartCountingAllocations();
    } else if (countFrom > 0 && frame == countFrom + kCounted) {
      cppAllocations = framework::test::StopCountingAllocations();
      if (L != nullptr) lua_setallocf(L, lua.Next, lua.NextData);
      missingAtEnd = NotRunning();
    }
  };
  ::testing::internal::CaptureStdout();
  const int status = runner::RunGame(options);
  const std::string out = ::testing::internal::GetCapturedStdout();
  g_MusicSerialId.reset();

  EXPECT_EQ(status, runner::kExitOk) << out;
  ASSERT_NE(L, nullptr) << "the Lua host never started";
  ASSERT_GT(quitAsked, 0) << "the demo never reached its end screen in " << kFrameLimit << " frames";
  ASSERT_NE(cppAllocations, -1) << "the counted frames never ended";
  for (const std::string& what : missingAtStart) ADD_FAILURE() << "not running when counting began: " << what;
  for (const std::string& what : missingAtEnd) ADD_FAILURE() << "not running when counting ended: " << what;
  EXPECT_GT(bootCppAllocations, 0) << "the host's allocations are not counted";
  EXPECT_GT(bootLuaAllocations, 0) << "Lua's allocations are not counted";
  EXPECT_EQ(cppAllocations, 0) << "host allocations in " << kCounted << " steady frames";
  EXPECT_EQ(lua.Allocations, 0) << "Lua allocations in " << kCounted << " steady frames";
}

}  // namespace
