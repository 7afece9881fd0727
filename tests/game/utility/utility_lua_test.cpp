// The utilities through their Lua tables in a real environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/platform/platform_services.h"
#include "engine/scene/transform.h"
#include "engine/ui/rich_text_label.h"
#include "game/utility/wrap_utility.h"
#include "lua/binding/binding.h"
#include "tests/engine/ui/ui_test_support.h"

namespace Brackenly {
namespace {

// The engine classes the utilities take and return, registered here as the
// host's engine bindings would (only what the scripts below use).
void BindEngineStandIns(lua_State* L, bool withLabel) {
  // The accessors are getters without setters, because the scripts below construct vectors and
  // read their components but do not assign to them. This binding has to run before
  // RegisterUtilityLua, which throws when Engine.Vector2 is not registered yet.
  lua::ClassBuilder<glm::vec2>(L, "Engine.Vector2")
      .Constructor<float, float>()
      .Property("x", [](const glm::vec2& v) { return v.x; })
      .Property("y", [](const glm::vec2& v) { return v.y; });
  lua::ClassBuilder<glm::vec3>(L, "Engine.Vector3")
      .Constructor<float, float, float>()
      .Property("x", [](const glm::vec3& v) { return v.x; })
      .Property("y", [](const glm::vec3& v) { return v.y; })
      .Property("z", [](const glm::vec3& v) { return v.z; });
  lua::ClassBuilder<engine::Transform>(L, "Engine.Transform");
  // The label class is optional for registration: the text and math tests pass false and still
  // register the utilities. The rich text test needs it, since it hands a label straight to Lua.
  if (withLabel) lua::ClassBuilder<engine::RichTextLabel>(L, "Engine.RichTextLabel");
}

// Prepares one canvas with a two-line label and an environment without bindings, so each test
// registers the classes it wants. The Lua environment is a member of the derived class and is
// therefore destroyed before the base fixture.
class UtilityLuaTest : public engine::test::UiFixture {
 protected:
  UtilityLuaTest() {
    auto launcher = std::make_unique<engine::RecordingLauncher>();
    // The raw pointer is taken before the move because the unique_ptr is empty afterwards. The
    // platform owns the launcher from then on, and the fixture just reads its records.
    m_Launcher = launcher.get();
    engine::Platform().SetLauncher(std::move(launcher));

    engine::Canvas* canvas = MakeCanvas();
    engine::SceneObject* title = MakeRect("Title", canvas->GetSceneObject(), 0, 0, 400, 300);
    m_Label = title->AddComponent<engine::RichTextLabel>();
    m_Label->SetFont(engine::test::DejaVu());
    m_Label->SetFontSize(20);
    // The break counts as a character: "Hello" and the break make 6, and "World" brings the total
    // to 11. These are the line ends the rich text test expects.
    m_Label->SetText("Hello\nWorld");
    m_Root = canvas->GetSceneObject()->GetTransform();
  }

  // Turns a Lua error into a non-fatal failure with the script's message, so the host-side checks
  // after the call still run.
  void Run(const std::string& code) {
    try {
      m_Env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      ADD_FAILURE() << e.what();
    }
  }

  lua::LuaEnv m_Env;
  engine::RecordingLauncher* m_Launcher = nullptr;
  engine::RichTextLabel* m_Label = nullptr;
  engine::Transform* m_Root = nullptr;
};

TEST_F(UtilityLuaTest, TextAndTimeFunctions) {
  BindEngineStandIns(m_Env.State(), false);
  RegisterUtilityLua(m_Env.State());
  // Created after the registration, so the balance covers the script and not what the bindings do
  // to the stack.
  lua::StackBalance balance(m_Env.State());
  // The emoji counts as two UTF-16 units, so "a" plus the emoji has length 3. A limit of 6 keeps
  // five characters before the suffix. A placeholder without an argument stays as written, and a
  // list entry that is no number leaves a zero at the end: "1,a,2" gives 1, 2, 0. The timestamp is
  // 23 hours past a UTC midnight, which leaves 3600 seconds to the next day.
  Run(R"lua(
    local U = Brackenly.UIUtility
    assert(U.GetStringLength("a\u{1F600}") == 3)
    assert(U.GetOverlengthString("0123456789", 6, "...") == "01234...")
    assert(U.GetStringFormat("{0}-{1:D2}-{2}-{3}", {"a", 5, true, 1.5}) == "a-05-True-1.5")
    assert(U.GetStringFormatByArray("{3}", {"a"}) == "{3}")
    local ok, err = pcall(U.GetStringFormat, "{0}", {{}})
    assert(not ok and err:find("bad argument #2 to 'GetStringFormat' (string, number or boolean expected, got table in element [1])", 1, true), err)
    local ints = U.GetStringdelimiterToIntArrays("1,a,2", ",")
    assert(#ints == 3 and ints[1] == 1 and ints[2] == 2 and ints[3] == 0)
    assert(U.GetStringdelimiterToIntArrays("", ",") == nil)
    local floats = U.GetStringdelimiterToFloatArrays("0.5;x", ";")
    assert(#floats == 2 and floats[1] == 0.5 and floats[2] == 0)
    assert(U.CheckTheUserName("\u{4E00}\u{9FA5}_a1") and not U.CheckTheUserName("a b"))
    assert(U.GetMd5Hash("abc") == "900150983cd24fb0d6963f7d28e17f72")
    assert(U.GetRealScreenWidth() == 1080 and U.GetRealScreenHeight() == 1920)
    assert(U.StringBuilderCapacity == 1024)

    local S = Brackenly.SystemDataUtility
    assert(S.SecondToHMS(3661) == "01:01:01")
    assert(S.GetCustomTimestampToNextDayTime(19675 * 86400 + 23 * 3600) == 3600)
    assert(S.CoustomEscapeURL("a b+c") == "a%20b%2Bc")
    assert(math.type(S.GetSystemTimestamp()) == "integer")
    assert(S.GetBatteryLevel() == 1)
    S.SendEmail("me@example.org", "Hi there", "Body")
    local ok2, err2 = pcall(S.OpenAppUrl, "file:///etc/passwd")
    assert(not ok2 and err2:find("Refused to open URL 'file:///etc/passwd'", 1, true), err2)
  )lua");
  EXPECT_TRUE(balance.Balanced());
  // A single launch is expected: the mail was opened, and the refused file URL must not have
  // reached the launcher. This is an ASSERT because the next line indexes the first record.
  ASSERT_EQ(m_Launcher->Launches().size(), 1u);
  EXPECT_EQ(m_Launcher->Launches()[0][1], "mailto:me@example.org?subject=Hi%20there&body=Body");
}

TEST_F(UtilityLuaTest, MathFunctionsWithVectorsAndOutValues) {
  BindEngineStandIns(m_Env.State(), false);
  RegisterUtilityLua(m_Env.State());
  // LerpRate gives 0.49 because 0.7 squared is the share left after two sixtieths of a second at
  // 0.3 each. The spring has frequency 1, so its acceleration is (2 pi)^2 times the distance, and
  // the position then moves by the new velocity times 0.05. Reseeding with 7 must replay the same
  // 50 numbers. 2^40 is a whole number, yet it does not fit in 32 bits and is refused.
  Run(R"lua(
    local M = Brackenly.MathUtility
    local function near(a, b) return math.abs(a - b) < 1e-4 end
    assert(near(M.Lerp(0, 10, 0.5, 1/60), 5))
    assert(M.Lerp(3, 7, 0.5, 0) == 3)
    local v = M.Lerp(Engine.Vector2(0, 20), Engine.Vector2(10, 0), 0.5, 1/60)
    assert(near(v.x, 5) and near(v.y, 10))
    assert(near(M.LerpRate(0.3, 1/30), 0.49))
    assert(near(M.Remap(5, 0, 10, 100, 200), 150))
    local w2 = 4 * math.pi * math.pi
    assert(near(M.SpringVelocity(0, 1, 0, 0, 1, 0, 0.05), w2 * 0.05))
    -- Spring hands back the new value and velocity (no game world: t = dt).
    local cur, vel = M.Spring(Engine.Vector3(0, 0, 0), Engine.Vector3(1, 2, 0), Engine.Vector3(0, 0, 0), 0, 1, 1, 0.05)
    assert(near(vel.x, w2 * 0.05) and near(vel.y, 2 * w2 * 0.05) and near(vel.z, 0))
    assert(near(cur.x, w2 * 0.05 * 0.05))
    M.SetRandomSeed(7)
    local first = {}
    for i = 1, 50 do
      local r = M.GetRandom(1, 5)
      assert(r >= 1 and r < 5)
      first[i] = r
    end
    M.SetRandomSeed(7)
    for i = 1, 50 do assert(M.GetRandom(1, 5) == first[i]) end
    local d = M.GetRandomDouble()
    assert(d >= 0 and d < 1)
    local ok, err = pcall(M.GetRandom, 1, 2^40)
    assert(not ok and err:find("32-bit", 1, true), err)
  )lua");
}

TEST_F(UtilityLuaTest, RichTextThroughTransformsAndLabels) {
  BindEngineStandIns(m_Env.State(), true);
  RegisterUtilityLua(m_Env.State());
  m_Env.Global().Set("root", m_Root);
  m_Env.Global().Set("label", m_Label);
  // The expected corner is read from the label's own layout, so the test does not depend on font
  // metrics. A float converts to a Lua number exactly, which is why the script can compare with ==
  // and no tolerance.
  const glm::vec2 corner = m_Label->GetTextInfo().characters[0].topRight;
  m_Env.Global().Set("cornerX", corner.x);
  m_Env.Global().Set("cornerY", corner.y);
  // Lookups that fail have fixed answers instead of errors: nil for the line ends, 1 for the line
  // count and a zero vector for a position out of range.
  Run(R"lua(
    local U = Brackenly.UIUtility
    local ends = U.GetRichTextLineInfo(root, "Title")
    assert(#ends == 2 and ends[1] == 6 and ends[2] == 11)
    local direct = U.GetRichTextLineInfo(label)
    assert(#direct == 2 and direct[2] == 11)
    assert(U.GetRichTextLineInfo(root, "Missing") == nil)
    assert(U.GetRichTextLineInfo(nil, "Title") == nil)
    assert(U.GetRichTextLineNumber(root, "Title") == 2)
    assert(U.GetRichTextLineNumber(nil, "Title") == 1)
    local p = U.GetLocalPositionAtRichText(root, "Title", 1, 2)
    assert(p.x == cornerX and p.y == cornerY and p.z == 0)
    local q = U.GetLocalPositionAtRichText(label, 1, 2)
    assert(q.x == cornerX and q.y == cornerY)
    local z = U.GetLocalPositionAtRichText(root, "Title", 99, 1)
    assert(z.x == 0 and z.y == 0 and z.z == 0)
  )lua");
}

TEST(UtilityLuaRegistrationTest, NeedsTheEngineClassesFirst) {
  lua::LuaEnv env;
  // Nothing is registered in this environment, so the call has to throw, and Engine.Vector2 is the
  // class the message names.
  try {
    RegisterUtilityLua(env.State());
    ADD_FAILURE() << "registered without Engine.Vector2";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "RegisterUtilityLua needs Engine.Vector2 registered first.");
  }
}

}  // namespace
}  // namespace Brackenly
