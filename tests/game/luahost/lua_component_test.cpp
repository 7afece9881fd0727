// The Lua host: script loading through the shared buffer, the start
// sequence, DoString environments, launch errors, maintenance and the helper
// registry.
#include <gmock/gmock.h>

#include "framework/core/exception.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

using ::testing::HasSubstr;

// A syntactically valid script of exactly `size` bytes that sets `global`.
std::string ScriptOfSize(std::size_t size, const std::string& global) {
  // The rest of the script is one Lua comment that fills it up to its closing newline. For size
  // 100 and "tiny" the head has 14 characters, so 85 x follow and the newline makes 100. The size
  // must be at least one more than the head's length, since the unsigned subtraction would wrap
  // around below that.
  const std::string head = global + " = true\n--";
  return head + std::string(size - head.size() - 1, 'x') + "\n";
}

// The parameter goes straight to Boot; the suite names below call true the Editor mode and false
// the Packed mode.
class LuaComponentTest : public LuaHostTest, public ::testing::WithParamInterface<bool> {};

// Both resource modes read every script into the one buffer.
TEST_P(LuaComponentTest, ScriptBufferGrowsInBlocksAndIsReused) {
  Boot(GetParam());
  LuaComponent* host = CreateHost();
  ASSERT_NE(host, nullptr);
  const std::string small = ScriptOfSize(3000, "small");
  const std::string large = ScriptOfSize(5000, "large");
  const std::string tiny = ScriptOfSize(100, "tiny");
  ASSERT_EQ(small.size(), 3000u);
  ASSERT_EQ(large.size(), 5000u);
  ASSERT_EQ(tiny.size(), 100u);
  WriteScript("Small", small);
  WriteScript("Large", large);
  WriteScript("Tiny", tiny);

  // The order of the cases matters, as capacity carries over. 3000 bytes fit one block of 4096,
  // 5000 need two and give 8192, and the 100 bytes of the last script leave the larger buffer as
  // it is.
  struct Case {
    std::string module;
    const std::string* text;
    std::size_t capacity;
  } cases[] = {{"Small", &small, 4096}, {"Large", &large, 8192}, {"Tiny", &tiny, 8192}};
  // Holds the address of the vector, not of its data: growing may move the bytes, but the vector
  // stays the same object.
  const std::vector<std::uint8_t>* first = nullptr;
  for (const Case& c : cases) {
    std::string fileName = c.module;
    // No script has this length, so a loader that forgets to set it is noticed.
    int length = -1;
    const std::vector<std::uint8_t>* bytes = host->CustomLoader(fileName, length);
    ASSERT_NE(bytes, nullptr) << c.module;
    if (!first) first = bytes;
    EXPECT_EQ(bytes, first) << "one buffer for every script";
    EXPECT_EQ(fileName, c.module);
    EXPECT_EQ(length, static_cast<int>(c.text->size())) << c.module;
    EXPECT_EQ(host->CachedBytesSize(), c.capacity) << c.module;
    // Only the first length bytes belong to this script. The buffer is larger, and what follows
    // may be left from an earlier one.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + length), *c.text) << c.module;
  }
}

TEST_P(LuaComponentTest, EmptyAndAbsentScriptsAreMissing) {
  Boot(GetParam());
  LuaComponent* host = CreateHost();
  ASSERT_NE(host, nullptr);
  // A file of zero bytes counts as no file at all: the loader returns null for both, and neither
  // makes the buffer grow.
  WriteScript("Empty", "");
  for (const char* module : {"Empty", "Absent"}) {
    std::string fileName = module;
    int length = 77;
    EXPECT_EQ(host->CustomLoader(fileName, length), nullptr) << module;
    EXPECT_EQ(length, 77) << "length is left as it was";
  }
  EXPECT_EQ(host->CachedBytesSize(), 0u);

  // A null from the loader becomes Lua's own "not found" error. The pcall keeps that error from
  // ending the launch module, so its text reaches a global.
  WriteScript("Base/LuaLaunch", R"(
    local ok, err = pcall(require, "Empty")
    emptyError = err
  )");
  host->StartUpLuaFramework();
  EXPECT_THAT(*Global<std::string>("emptyError"), HasSubstr("module 'Empty' not found"));
}

INSTANTIATE_TEST_SUITE_P(ResourceModes, LuaComponentTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Editor" : "Packed"; });

using LuaHostBasicsTest = LuaHostTest;

TEST_F(LuaHostBasicsTest, EnsureCachedBytesSizeRoundsUpAndNeverShrinks) {
  Boot();
  LuaComponent* host = CreateHost();
  ASSERT_NE(host, nullptr);
  // Each step builds on the one before. 1 rounds up to a block of 4096, 4096 fits exactly, and
  // 4097 needs a second block. 10 then changes nothing, and 8193 needs a third block, which makes
  // 12288.
  const std::pair<int, std::size_t> steps[] = {{0, 0}, {1, 4096}, {4096, 4096}, {4097, 8192}, {10, 8192}, {8193, 12288}};
  for (const auto& [ensure, capacity] : steps) {
    host->EnsureCachedBytesSize(ensure);
    EXPECT_EQ(host->CachedBytesSize(), capacity) << ensure;
  }
  try {
    // A negative size throws before the buffer is touched, so the capacity checked at the end is
    // still the one of the last step.
    host->EnsureCachedBytesSize(-1);
    ADD_FAILURE() << "a negative size was accepted";
  } catch (const framework::FrameworkException& e) {
    EXPECT_STREQ(e.what(), "LuaScriptAsset Ensure size is invalid.");
  }
  EXPECT_EQ(host->CachedBytesSize(), 12288u);
}

TEST_F(LuaHostBasicsTest, NestedRequiresShareTheBufferSafely) {
  Boot(false);
  // The outer module is consumed before the inner one overwrites the buffer.
  WriteScript("Base/LuaLaunch", "local inner = require 'Inner'\nouter = 'outer:' .. inner\n--" + std::string(6000, 'o'));
  WriteScript("Inner", "return 'inner'");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(*Global<std::string>("outer"), "outer:inner");
  // The outer script is a little over 6000 bytes and needs two blocks; the inner one fits into
  // what is already there.
  EXPECT_EQ(host->CachedBytesSize(), 8192u);
}

TEST_F(LuaHostBasicsTest, StartRunsTheLaunchModuleOnceWithBuiltinModules) {
  Boot();
  WriteScript("Base/LuaLaunch", R"(
    launches = (launches or 0) + 1
    jsonText = require("rapidjson").encode({ 1, 2 })
    pbType = type(require("luaprotobuf").load)
    submodules = type(require("pb.slice").new) .. type(require("pb.buffer").pack) .. type(require("pb.conv").encode_int32)
      .. type(require("pb.io").read) .. tostring(pcall(require, "pb.unsafe"))  -- left out of the sandbox
    function InitLuaFramework() inits = (inits or 0) + 1 end
  )");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  // Two more starts, one from C++ and one from Lua. Both must return without running the module or
  // InitLuaFramework again, so the counters below stay at 1.
  host->StartUpLuaFramework();
  Run("Brackenly.GameEntry.LuaMgr:StartUpLuaFramework()");
  EXPECT_TRUE(host->IsStartLuaFramework());
  EXPECT_TRUE(host->GetLuaLoader().IsValid());
  EXPECT_EQ(*Global<int>("launches"), 1);
  EXPECT_EQ(*Global<int>("inits"), 1);
  EXPECT_EQ(*Global<std::string>("jsonText"), "[1,2]");
  EXPECT_EQ(*Global<std::string>("pbType"), "function");
  // Four modules give "function" each. The closing "false" is the first result of the pcall for
  // pb.unsafe; tostring ignores the error that follows it.
  EXPECT_EQ(*Global<std::string>("submodules"), "functionfunctionfunctionfunctionfalse");
}

TEST_F(LuaHostBasicsTest, LaunchModuleStartingTheHostAgainDoesNothing) {
  Boot();
  // The module calls back into the start that is running it. The start must count as made before
  // the module runs, or the module would run itself again without end.
  WriteScript("Base/LuaLaunch", R"(
    launches = (launches or 0) + 1
    Brackenly.GameEntry.LuaMgr:StartUpLuaFramework()
  )");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->IsStartLuaFramework());
  EXPECT_EQ(*Global<int>("launches"), 1);
}

TEST_F(LuaHostBasicsTest, DoStringOfARequiredModuleGivesAFreshTableWithoutRerunningIt) {
  Boot();
  WriteScript("Base/LuaLaunch", "launches = (launches or 0) + 1\nfunction InitLuaFramework() end");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  // The module has already been loaded by the start, so it is not run again; the caller gets a new
  // table, distinct from the one the start keeps as its loader.
  lua::LuaTable again = host->DoString("Base/LuaLaunch");
  EXPECT_TRUE(again.IsValid());
  EXPECT_FALSE(again == host->GetLuaLoader());
  EXPECT_EQ(*Global<int>("launches"), 1);
  // Lookups fall back to the globals; the table itself stays empty.
  EXPECT_TRUE(again.GetFunction("InitLuaFramework").IsValid());
  // Get sees only what the table itself holds, unlike GetFunction above. The value_or makes a
  // missing value and an invalid function count alike.
  EXPECT_FALSE(again.Get<lua::LuaFunction>("InitLuaFramework").value_or(lua::LuaFunction()).IsValid());

  // The same seen from Lua, now with a second argument: rawget finds nothing in the table, while a
  // plain lookup reaches the global function. The other chunk name does not make the module run
  // again.
  Run(R"(
    local t = Brackenly.GameEntry.LuaMgr:DoString("Base/LuaLaunch", "other chunk")
    fresh = type(t) == "table" and rawget(t, "InitLuaFramework") == nil and t.InitLuaFramework == InitLuaFramework
  )");
  EXPECT_EQ(*Global<bool>("fresh"), true);
  EXPECT_EQ(*Global<int>("launches"), 1);
}

TEST_F(LuaHostBasicsTest, ModuleNameNeverBecomesCode) {
  Boot();
  WriteScript("Base/LuaLaunch", "function InitLuaFramework() end");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  // Pasted between quotes into a line of Lua, such names could end the string early and set the
  // global. Passed as a plain value, each is just the name of a module that does not exist.
  for (const char* name : {"x') injected = true --", "x'\ninjected = true\n--", "x\\' injected = true --"}) {
    try {
      host->DoString(name);
      ADD_FAILURE() << "a module named " << name << " was found";
    } catch (const lua::LuaError& e) {
      EXPECT_THAT(e.what(), HasSubstr(name)) << "the name reached require unchanged";
    }
  }
  // Reading a global that was not set gives an empty optional, so this shows that no part of a
  // name was run.
  EXPECT_FALSE(Global<bool>("injected").has_value());
}

TEST_F(LuaHostBasicsTest, LaunchErrorsLeaveTheHostNotStarted) {
  struct Case {
    const char* name;
    const char* script;  // null: no launch module at all
    const char* logged;
  } cases[] = {
      {"syntax error", "function InitLuaFramework() ", "'end' expected"},
      {"runtime error",
       "function InitLuaFramework() Brackenly.GameEntry.Setting:SetBool('initCalled', true) end\nerror('launch broke')",
       "launch broke"},
      {"missing module", nullptr, "module 'Base/LuaLaunch' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test, so each starts from a new world and new settings and cannot pass
    // on what an earlier one left.
    TearDown();
    SetUp();
    Boot();
    // Clears the folder so that the case without a script really has no launch module; the other
    // cases write theirs afterwards.
    std::filesystem::remove_all(AssetRoot() / "Assets/GameMain/Lua");
    if (c.script) WriteScript("Base/LuaLaunch", c.script);
    LuaComponent* host = CreateHost();
    ASSERT_NE(host, nullptr);
    framework::test::LogCapture log;
    host->StartUpLuaFramework();
    EXPECT_FALSE(host->IsStartLuaFramework());
    EXPECT_FALSE(host->GetLuaLoader().IsValid());
    // A failed start drops its environment again, so the second attempt below begins with a new
    // one.
    EXPECT_EQ(host->GetLuaEnv(), nullptr);
    // The script with the runtime error defines InitLuaFramework before it fails, and the function
    // must still not be called. The flag is a setting because the environment is gone by now.
    EXPECT_FALSE(GameEntry::Setting()->GetBool("initCalled"));
    EXPECT_TRUE(log.Contains({"Failed to start the Lua framework", c.logged}));

    // The host keeps running, and a fixed launch module starts it.
    Step();
    WriteScript("Base/LuaLaunch", "function InitLuaFramework() started = true end");
    host->StartUpLuaFramework();
    EXPECT_TRUE(host->IsStartLuaFramework());
    EXPECT_EQ(*Global<bool>("started"), true);
  }
}

TEST_F(LuaHostBasicsTest, InitLuaFrameworkErrorsAreLoggedAndTheStartCompletes) {
  // These errors come after the launch module itself has loaded, so they are logged and the host
  // still counts as started. A value of the wrong type is reported in the same way as a function
  // that fails.
  const std::pair<const char*, const char*> cases[] = {
      {"function InitLuaFramework() error('init broke') end", "init broke"},
      {"InitLuaFramework = 5", "Field 'InitLuaFramework' is a number, not a function."},
  };
  for (const auto& [script, logged] : cases) {
    SCOPED_TRACE(script);
    TearDown();
    SetUp();
    Boot();
    WriteScript("Base/LuaLaunch", script);
    framework::test::LogCapture log;
    LuaComponent* host = StartHost();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->IsStartLuaFramework());
    EXPECT_TRUE(host->GetLuaLoader().IsValid());
    EXPECT_TRUE(log.Contains({logged}));
  }
}

TEST_F(LuaHostBasicsTest, MaintenanceRunsOnlyAfterMoreThanSixtySecondsOfGameTime) {
  Boot();
  // With the collector stopped, only the host's maintenance step clears the
  // weak entry.
  WriteScript("Base/LuaLaunch", R"(
    collectgarbage("stop")
    probe = setmetatable({}, { __mode = "v" })
    function Arm() probe.value = {} end
    function Collected() return probe.value == nil end
    Arm()
  )");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  // Asks the script whether the weak entry has been cleared. With the automatic collector stopped,
  // asking does not clear it.
  auto collected = [&] {
    return *GameEntry::LuaMgr()->GetLuaEnv()->Global().GetFunction("Collected").CallFor<bool>();
  };
  // Some game time may have passed before this point. Steps of 30 and 30 - startTime bring the
  // clock to 60 whatever the start was.
  const double startTime = World().GetTime().GameTime();
  Step(30.0);
  Step(30.0 - startTime);  // game time is now exactly 60 s
  EXPECT_DOUBLE_EQ(World().GetTime().GameTime(), 60.0);
  EXPECT_FALSE(collected()) << "not more than 60 s yet";
  // Still the initial zero: at exactly 60 s the interval has been reached but not exceeded.
  EXPECT_EQ(host->LastGCTime(), 0.0F);
  Step(0.5);
  EXPECT_TRUE(collected());
  // 60.5 - 0 is more than 60, so the step ran and noted the time of this frame.
  EXPECT_FLOAT_EQ(host->LastGCTime(), 60.5F);

  Run("Arm()");
  // The clock reaches 119.5, which is 59 s after the last run.
  Step(59.0);
  EXPECT_FALSE(collected()) << "the next step waits for another interval";
  // The clock reaches 121.5, which is 61 s after the last run, so the next one is due.
  Step(2.0);
  EXPECT_TRUE(collected());
  EXPECT_FLOAT_EQ(host->LastGCTime(), 121.5F);
}

TEST_F(LuaHostBasicsTest, HelperPropertyNeedsItsChild) {
  Boot();
  // The host itself does not need the helper to start; the child is looked for when the property
  // is read.
  WriteHostTemplate(R"({ "name": "LuaComponent", "components": [ { "type": "LuaComponent" } ],
                         "children": [ { "name": "Other" } ] })");
  WriteScript("Base/LuaLaunch", R"(
    local ok, err = pcall(function() return Brackenly.GameEntry.LuaMgr.GetLuaLooperHelper end)
    helperError = err
  )");
  LuaComponent* host = StartHost();
  ASSERT_NE(host, nullptr);
  // Lua and C++ get the same text, with no script position in front of it on the Lua side.
  const std::string expected = "The Lua host 'LuaComponent' has no child object named 'LuaLooperHelper'.";
  EXPECT_EQ(*Global<std::string>("helperError"), expected);
  try {
    host->GetLuaLooperHelper();
    ADD_FAILURE() << "a missing helper child was accepted";
  } catch (const framework::FrameworkException& e) {
    EXPECT_EQ(e.what(), expected);
  }

  // A child without its helper component, then with one.
  engine::SceneObject* child = World().CreateObject("LuaLooperHelper", host->GetTransform());
  // The inner catch checks the text and throws the exception on, so that EXPECT_THROW can check
  // its type as well.
  EXPECT_THROW(
      {
        try {
          host->GetLuaLooperHelper();
        } catch (const framework::FrameworkException& e) {
          EXPECT_STREQ(e.what(),
                       "The child object 'LuaLooperHelper' of the Lua host 'LuaComponent' has no LuaLooperHelper "
                       "component.");
          throw;
        }
      },
      framework::FrameworkException);
  auto* helper = child->AddComponent<LuaLooperHelper>();
  // The failed lookups before this one are not remembered: once the child has its component, the
  // same host finds it without a new start.
  EXPECT_EQ(host->GetLuaLooperHelper(), helper);
}

TEST_F(LuaHostBasicsTest, DestroyedHelperIsLookedUpAgain) {
  Boot();
  LuaComponent* host = CreateHost();
  ASSERT_NE(host, nullptr);
  LuaLooperHelper* first = host->GetLuaLooperHelper();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(host->GetLuaLooperHelper(), first);
  engine::SceneObject* child = first->GetSceneObject();
  // Only the component is destroyed, and its object stays as the child. A pointer kept from the
  // first lookup would now dangle, so the host must find the replacement on the same object.
  World().DestroyImmediate(first);
  auto* second = child->AddComponent<LuaLooperHelper>();
  EXPECT_EQ(host->GetLuaLooperHelper(), second);
}

}  // namespace
}  // namespace Brackenly::test
