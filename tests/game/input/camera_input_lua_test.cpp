// The scripts' side of the camera and input components: GameEntry.CameraMgr
// and GameEntry.InputMgr through the real bindings.
#include <gtest/gtest.h>

#include <string>

#include "game/luahost/host_lua_registry.h"
#include "lua/binding/binding.h"
#include "tests/framework/support/test_support.h"
#include "tests/game/input/input_fixture.h"

namespace Brackenly {
namespace {

// Runs Lua code against the real camera and input components and checks both sides. Scripts reach
// the components through GameEntry, which the InputFixture base has filled before the Lua
// environment is built, and leave their results in globals that Global reads back. C++ checks read
// the rig and the input component directly.
class CameraInputLuaTest : public ::testing::Test, public testing::InputFixture {
 protected:
  CameraInputLuaTest() { RegisterHostLuaClasses(env.State()); }
  // The body runs before the InputFixture base is torn down, so Lua is disposed while the camera
  // and input components still exist.
  ~CameraInputLuaTest() override { env.Dispose(); }
  void Run(const std::string& code) { env.DoString(code, "test"); }
  template <class T>
  T Global(const std::string& name) {
    // A global that cannot be read as T comes back as T{}, so a missing one looks like false, 0 or
    // an empty string.
    return env.Global().Get<T>(name).value_or(T{});
  }
  lua::LuaEnv env;
};

TEST_F(CameraInputLuaTest, ScriptsSwitchViewsZoomAndListen) {
  Run(R"(
    local camera = Brackenly.GameEntry.CameraMgr
    levels = {}
    camera:InitMainCameraAction(function(level) levels[#levels + 1] = level end)
    camera:ScaleMainCamera(30)
    size = camera.GetMainCamera ~= nil and 1 or 0
    invest = Brackenly.CameraType.Invest
  )");
  // Size falls by 0.1 per level: level 30 gives 12 and level 10 gives 14.
  EXPECT_FLOAT_EQ(rig->familyCamera->OrthographicSize(), 12.0f);
  rig->component->TouchScaleMainCamera(-40);  // 12 -> 14: level 10
  Run("count = #levels; first = levels[1]");
  // Only the touch zoom reached the listener. ScaleMainCamera ran after it was registered and
  // added no entry.
  EXPECT_EQ(Global<int>("count"), 1);
  EXPECT_NEAR(Global<double>("first"), 10.0, 1e-4);
  EXPECT_EQ(Global<int>("invest"), 2);
  Run("Brackenly.GameEntry.CameraMgr:SetCameraType(Brackenly.CameraType.Invest)");
  EXPECT_EQ(rig->component->CurrentCameraType(), CameraType::Invest);
}

TEST_F(CameraInputLuaTest, AFailingZoomListenerIsLoggedAndTheZoomGoesOn) {
  Run(R"(Brackenly.GameEntry.CameraMgr:InitMainCameraAction(function() error("listener broke") end))");
  // The capture has to be in place before the zoom, which is when the listener raises its error.
  framework::test::LogCapture log;
  rig->component->TouchScaleMainCamera(20);
  // From the starting size of 10, 20 x 0.05 is taken off although the listener failed.
  EXPECT_FLOAT_EQ(rig->familyCamera->OrthographicSize(), 9.0f);
  bool logged = false;
  for (const auto& line : log.Lines()) logged |= line.find("listener broke") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(CameraInputLuaTest, ScriptsReadActionsAndTheIdleTimer) {
  Frame([](engine::InputSystem& in) {
    in.TouchDown(0, {123, 456});
    in.KeyDown(engine::Key::Space);
  });
  // The finger is never lifted here, so the script turns recording on itself. The pcall turns the
  // unknown map name into a message that can be checked.
  Run(R"(
    local input = Brackenly.GameEntry.InputMgr
    x, y = input:ReadActionValue("Touch", "Touch1Pos")
    pressed = input:IsActionPressed("Touch", "Touch1Press")
    jump = input:IsActionPressed("Keyboard", "Jump")
    input:SetOpenFunctionPlayerNoOperation(true)
    input:SetCurSceneIsRecordPlayerNoOperation(true)
    input:SetIsRecordPlayerNoOperation(true)
    ok, message = pcall(function() return input:ReadActionValue("Nope", "Jump") end)
  )");
  EXPECT_FLOAT_EQ(Global<float>("x"), 123.0f);
  EXPECT_FLOAT_EQ(Global<float>("y"), 456.0f);
  EXPECT_TRUE(Global<bool>("pressed"));
  EXPECT_TRUE(Global<bool>("jump"));
  EXPECT_FALSE(Global<bool>("ok"));
  EXPECT_NE(Global<std::string>("message").find("'Nope'"), std::string::npos);
  Frame(0.5);
  Run("idle = Brackenly.GameEntry.InputMgr:GetPlayerNoOperationTime()");
  // Recording began after the first frame, so only the 0.5 s frame counts.
  EXPECT_NEAR(Global<double>("idle"), 0.5, 1e-5);
}

}  // namespace
}  // namespace Brackenly
