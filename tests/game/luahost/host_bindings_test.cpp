// The host classes as the scripts see them, and the generated API list.
#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>

#include "framework/core/exception.h"
#include "game/luahost/host_lua_registry.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

// Runs small Lua scripts against a started host, lets them leave their results in globals, and
// reads those back in C++. The fixture boots, writes a launch module that does nothing and starts
// the host, so its scripts find GameEntry.LuaMgr in place. Globals last from one Run to the next,
// which lets C++ change the scene between two scripts. The tests at the end need no host: one
// compares the generated API list with the committed document, the other registers the classes in
// a bare environment.
class HostBindingsTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    Boot();
    // Written before StartHost, because a missing launch module leaves the host not started.
    WriteScript("Base/LuaLaunch", "-- nothing to start");
    m_Host = StartHost();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use m_Host
    // without checking it again.
    ASSERT_NE(m_Host, nullptr);
  }
  LuaComponent* m_Host = nullptr;
};

TEST_F(HostBindingsTest, GameEntryPropertiesAreReadableAndNotWritable) {
  const char* properties[] = {"Base", "Event", "Localization", "Procedure", "Resource", "Setting", "BuiltinData",
                              "LuaMgr"};
  for (const char* name : properties) {
    SCOPED_TRACE(name);
    // The write stands on the fourth line of this script, which is the 4 in the error text
    // expected below; a line added above it changes that text. BuiltinData may be nil, so readable
    // lets it through by name.
    Run(std::string("local GE = Brackenly.GameEntry\n") +
        "local before = GE." + name + "\n"
        "readable = before ~= nil or '" + name + "' == 'BuiltinData'\n"
        "local ok, err = pcall(function() GE." + name + " = 1 end)\n"
        "writeError = err\n"
        "unchanged = rawequal(GE." + name + ", before)\n");
    EXPECT_EQ(*Global<bool>("readable"), true);
    EXPECT_EQ(*Global<std::string>("writeError"),
              "[string \"test\"]:4: static property '" + std::string(name) + "' of GameEntry is read-only");
    EXPECT_EQ(*Global<bool>("unchanged"), true);
  }
  Run(R"(
    local GE = Brackenly.GameEntry
    sameHost = rawequal(GE.LuaMgr, GE.LuaMgr) and GE.LuaMgr.SceneObject.Name == "LuaComponent"
    GE.InitCustomsLuaComponents()  -- the host exists: nothing happens
    noBuiltinData = GE.BuiltinData == nil
  )");
  EXPECT_EQ(*Global<bool>("sameHost"), true);
  EXPECT_EQ(*Global<bool>("noBuiltinData"), true) << "the boot scene of these tests has none";
  // InitCustomsLuaComponents would start a template load if it did not see the host; none is under
  // way.
  EXPECT_EQ(GameEntry::Resource()->LoadingAssetCount(), 0);
}

TEST_F(HostBindingsTest, ManagerComponentsServeTheirMembers) {
  Run(R"(
    local GE = Brackenly.GameEntry
    GE.Base.GameSpeed = 2
    speed = GE.Base.GameSpeed
    GE.Base:PauseGame()
    paused = GE.Base.IsGamePaused
    GE.Base:ResumeGame()
    resumedSpeed = GE.Base.GameSpeed

    local s = GE.Setting
    s:SetInt("Volume", 7); s:SetString("Name", "Ada"); s:SetBool("On", true); s:SetFloat("Ratio", 0.5)
    settings = string.format("%d %s %s %.1f %d %s", s:GetInt("Volume"), s:GetString("Name"), tostring(s:GetBool("On")),
                             s:GetFloat("Ratio"), s:GetInt("Missing", 3), tostring(s:HasSetting("Volume")))
    removed = s:RemoveSetting("Volume") and not s:HasSetting("Volume")
    saved = s:Save()

    GE.Localization.Language = Brackenly.Language.ChineseSimplified
    language = GE.Localization.Language
    local ok, err = pcall(function() GE.Localization.Language = 99 end)
    languageError = err

    hasLaunch = GE.Resource:HasAsset("Assets/GameMain/Lua/Base/LuaLaunch.lua.bytes")
    quit = Brackenly.ShutdownType.Quit
    GE.Base:Shutdown(Brackenly.ShutdownType.Quit)
  )");
  EXPECT_EQ(*Global<double>("speed"), 2.0);
  EXPECT_EQ(*Global<bool>("paused"), true);
  // Read after PauseGame and ResumeGame: resuming brings back the 2 set before the pause.
  EXPECT_EQ(*Global<double>("resumedSpeed"), 2.0);
  // "Missing" was not set, so its 3 is the default passed in the call. The last value is read
  // while "Volume" still exists; it is removed afterwards.
  EXPECT_EQ(*Global<std::string>("settings"), "7 Ada true 0.5 3 true");
  EXPECT_EQ(*Global<bool>("removed"), true);
  EXPECT_EQ(*Global<bool>("saved"), true);
  EXPECT_EQ(*Global<int>("language"), static_cast<int>(framework::Language::ChineseSimplified));
  // Compared whole, as this error carries no chunk name or line number in front, unlike the
  // read-only error of the previous test.
  EXPECT_EQ(*Global<std::string>("languageError"), "Invalid language 99; expected 0..50.");
  EXPECT_EQ(*Global<bool>("hasLaunch"), true);
  // Shutdown called from a script leaves a request to be read here; the test itself runs on.
  EXPECT_EQ(GameEntry::Base()->ShutdownRequest(), framework::ShutdownType::Quit);
}

TEST_F(HostBindingsTest, EngineTypesReachTheSceneAndGuardDestroyedObjects) {
  Run(R"(
    local v = Engine.Vector3(1, 2, 3)
    v.x = 4
    vector = string.format("%g %g %g %g", v.x, Engine.Vector3.Add(v, Engine.Vector3.One).y,
                           Engine.Vector2(3, 4).Magnitude, Engine.Vector3.Dot(v, Engine.Vector3(1, 0, 0)))

    local host = Brackenly.GameEntry.LuaMgr
    local helperObject = host.Transform:Find("LuaLooperHelper").SceneObject
    local helper = helperObject:GetComponent("LuaLooperHelper")
    helperIsTyped = rawequal(helper, host.GetLuaLooperHelper) and helper.LuaSetInit ~= nil
    helperObject.Name = "Renamed"
    renamed = host.Transform:GetChild(0).SceneObject.Name
    helperObject.Name = "LuaLooperHelper"

    local t = helperObject.Transform
    t.LocalPosition = Engine.Vector3(1, 0, 0)
    worldX = t.Position.x
    keptObject = helperObject
  )");
  // v is (4, 2, 3) once x is set. Adding One makes y 2 + 1 = 3, the length of (3, 4) is 5, and the
  // dot product with (1, 0, 0) is 4.
  EXPECT_EQ(*Global<std::string>("vector"), "4 3 5 4");
  EXPECT_EQ(*Global<bool>("helperIsTyped"), true);
  EXPECT_EQ(*Global<std::string>("renamed"), "Renamed");
  // World x equals the local x of 1 because the objects above the helper add no offset.
  EXPECT_EQ(*Global<double>("worldX"), 1.0);

  // The script's keptObject global still refers to this object after C++ destroys it.
  // Engine.IsValid must then answer false, and reading Name must raise a Lua error that pcall can
  // catch.
  World().DestroyImmediate(m_Host->GetLuaLooperHelper()->GetSceneObject());
  Run(R"(
    valid = Engine.IsValid(keptObject)
    local ok, err = pcall(function() return keptObject.Name end)
    destroyedError = err
  )");
  EXPECT_EQ(*Global<bool>("valid"), false);
  EXPECT_THAT(*Global<std::string>("destroyedError"), ::testing::HasSubstr("attempt to use a destroyed SceneObject"));
}

TEST_F(HostBindingsTest, RectTransformsAnswerTheirLayout) {
  engine::SceneObject* panel =
      World().CreateObject("Panel", m_Host->GetTransform(), engine::TransformKind::Rect);
  (void)panel;
  Run(R"(
    local rect = Brackenly.GameEntry.LuaMgr.Transform:Find("Panel")
    rect.SizeDelta = Engine.Vector2(200, 100)
    rect.AnchoredPosition = Engine.Vector2(10, 0)
    layout = string.format("%g %g %g", rect.OffsetMin.x, rect.OffsetMax.x, rect.Size.y)
    isRect = rect.AnchorMin ~= nil and rect.Position ~= nil
  )");
  // With a pivot of 0.5, a width of 200 reaches 100 to each side of x = 10, which gives -90 and
  // 110. The height stays at the 100 of SizeDelta, so the anchors add nothing to it.
  EXPECT_EQ(*Global<std::string>("layout"), "-90 110 100");
  EXPECT_EQ(*Global<bool>("isRect"), true);
}

TEST(HostLuaApiTest, CommittedApiListMatchesTheRegistrations) {
  std::ostringstream generated;
  WriteHostLuaApi(generated);
  const char* source = std::getenv("BRK_SOURCE_DIR");
  // Fatal, because a path cannot be built from a null pointer.
  ASSERT_NE(source, nullptr) << "run through ctest (BRK_SOURCE_DIR names the source tree)";
  const std::filesystem::path committed = std::filesystem::path(source) / "docs/lua-api.md";
  // Any value of the variable, even an empty one, rewrites the file in the source tree first; the
  // comparison below then reads back what was just written.
  if (std::getenv("BRK_UPDATE_LUA_API")) framework::test::WriteFile(committed, generated.str());
  EXPECT_EQ(framework::test::ReadFile(committed), generated.str())
      << "docs/lua-api.md is out of date. Regenerate it with:\n"
         "  BRK_UPDATE_LUA_API=1 ctest --test-dir <build folder> -R game_luahost_test\n"
         "and commit the result.";
}

TEST(HostLuaApiTest, RegistrationLeavesTheStackBalanced) {
  lua::LuaEnv env;
  // Created after the environment and before the registration, so it measures the registration
  // alone.
  lua::StackBalance check(env.State());
  RegisterHostLuaClasses(env.State());
  EXPECT_TRUE(check.Balanced());
}

}  // namespace
}  // namespace Brackenly::test
