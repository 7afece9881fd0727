// The steady-state frame of many Lua forms allocates nothing: neither the
// host (counted by this binary's operator new) nor Lua (its heap size with
// the collector stopped).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "tests/framework/event/allocation_counter.h"
#include "tests/game/ui/lua/lua_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

// The script must see the same counts: its loops use the literal 50 for kWidgets, while the number
// of forms reaches it only through the OpenForm calls.
constexpr int kForms = 20;
constexpr int kWidgets = 50;

// Each form script keeps its helper and sets 50 labels and 50 images per
// frame through cached paths; the texts alternate, so labels really change.
constexpr const char* kFormScripts = R"lua(
  local labelPaths, imagePaths = {}, {}
  for i = 1, 50 do
    labelPaths[i] = "Rows/Row" .. i .. "/Label"
    imagePaths[i] = "Rows/Row" .. i .. "/Icon"
  end
  local texts = { "Gold 100", "Gold 250", "Wood 7", "Stone 12" }
  forms = {}
  function OpenForm(helper)
    forms[#forms + 1] = helper
  end
  function UpdateForms(frame)
    local alpha = (frame % 10) / 10
    for f = 1, #forms do
      local helper = forms[f]
      for i = 1, 50 do
        helper:SettingChildObjectRichTextText(labelPaths[i], texts[(frame + i) % 4 + 1])
        helper:SettingChildObjectImageColor(imagePaths[i], 1, 0.5, 0.25, alpha)
      end
    end
  end
)lua";

class LuaUiFrameAllocationTest : public LuaUiTest {
 protected:
  // Rows are numbered from 1, like the Lua loops, so a script path such as "Rows/Row5/Label"
  // resolves below the form's root. Starting at 0 would leave Row50 without an object.
  engine::SceneObject* MakeForm(int index) {
    engine::SceneObject* form =
        world.CreateObject("Form" + std::to_string(index), m_Canvas->GetTransform(), engine::TransformKind::Rect);
    engine::SceneObject* rows = world.CreateObject("Rows", form->GetTransform(), engine::TransformKind::Rect);
    for (int i = 1; i <= kWidgets; ++i) {
      engine::SceneObject* row =
          world.CreateObject("Row" + std::to_string(i), rows->GetTransform(), engine::TransformKind::Rect);
      world.CreateObject("Label", row->GetTransform(), engine::TransformKind::Rect)
          ->AddComponent<engine::RichTextLabel>();
      world.CreateObject("Icon", row->GetTransform(), engine::TransformKind::Rect)->AddComponent<engine::Image>();
    }
    return form;
  }
};

TEST_F(LuaUiFrameAllocationTest, SteadyStateFrameAllocatesNothing) {
  Run(kFormScripts);
  std::vector<LuaUGuiHelper*> helpers;
  lua::LuaFunction open = m_Env.Global().GetFunction("OpenForm");
  for (int i = 0; i < kForms; ++i) {
    helpers.push_back(LuaUGuiHelper::Create(MakeForm(i), 2000 + i, i + 1));
    open.Call(LuaUGuiHelperRef(*helpers.back()));
  }
  lua::LuaFunction update = m_Env.Global().GetFunction("UpdateForms");
  // Warm-up: the first frames fill the caches and the text buffers.
  for (int frame = 0; frame < 8; ++frame) {
    ASSERT_TRUE(update.Call(frame));
    world.Step(1.0 / 30.0);
  }
  // Collecting first removes the warm-up garbage. Stopping the collector then makes the heap size
  // a record of new allocations, because nothing can be freed to hide them.
  Run("collectgarbage('collect') collectgarbage('stop')");
  lua_State* L = m_Env.State();
  // Lua reports its heap as whole kilobytes plus the remaining bytes. 300 KB and 12 bytes, for
  // example, give 1024 * 300 + 12 = 307212.
  const int luaBytesBefore = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);

  framework::test::StartCountingAllocations();
  // Frames 8 to 19 run three full text cycles, and every label gets a different text each frame.
  for (int frame = 8; frame < 20; ++frame) {
    update.Call(frame);
    world.Step(1.0 / 30.0);
  }
  // Counting stops before the next Run and the assertions, whose own allocations would otherwise
  // be included.
  const long allocations = framework::test::StopCountingAllocations();
  const int luaBytesAfter = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
  Run("collectgarbage('restart')");

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(luaBytesAfter, luaBytesBefore);
  for (LuaUGuiHelper* helper : helpers) EXPECT_EQ(helper->CachedPathCount(), 2 * kWidgets);
  auto* label = m_Canvas->GetTransform()->Find("Form3/Rows/Row5/Label")->GetSceneObject()->GetComponent<engine::RichTextLabel>();
  EXPECT_EQ(label->GetText(), "Gold 100");  // frame 19: (19 + 5) % 4 + 1 == 1
  for (LuaUGuiHelper* helper : helpers) framework::ReferencePool::Release(helper);
}

}  // namespace
}  // namespace Brackenly::UI::test
