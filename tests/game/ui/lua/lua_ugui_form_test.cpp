// Lua-scripted forms opened by the UI manager from templates: the open and
// close hand-over to the scripts' functions, per-opening helpers from the
// pool, shutdown, destroy with the release function, list registrations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "engine/ui/rich_text_label.h"
#include "framework/components/base_component.h"
#include "framework/pool/reference_pool.h"
#include "framework/ui/ui_form.h"
#include "game/luahost/host_lua_registry.h"
#include "game/ui/lua/lua_ugui_form.h"
#include "game/ui/lua/lua_ugui_helper.h"
#include "lua/binding/binding.h"
#include "tests/game/ui/game_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* kLuaForm = R"({"name": "Main", "rect": {},
  "components": [ { "type": "Canvas" }, { "type": "LuaUGuiForm" } ],
  "children": [ { "name": "Title", "rect": {}, "components": [ { "type": "RichTextLabel" } ] },
                { "name": "Head", "rect": {} } ] })";

// The script side of a form: what each hand-over saw.
constexpr const char* kScript = R"lua(
  log = {}
  function Opener(tag)
    return function(serialId, object, form)
      log[#log + 1] = tag .. " open " .. serialId
      opened = { serial = serialId, object = object, form = form }
      form:LuaSetInit(100, function(formId) log[#log + 1] = "release " .. formId end)
      helper = form.GetLuaUGuiHelper
      helper:SettingChildObjectRichTextText("Title", tag)
    end
  end
  function Closer(tag)
    return function(...)
      -- the opening's helper still works inside the close function
      log[#log + 1] = tag .. " close " .. select("#", ...) .. " " .. helper.GetFormID
    end
  end
  function Log() return table.concat(log, ";") end
)lua";

class LuaUGuiFormTest : public GameUIFixture {
 protected:
  void SetUp() override {
    framework::ReferencePool::ResetForTests();
    Write("Assets/GameMain/Templates/UI/UIPanel/Main.template", kLuaForm);
    Boot();
    RegisterHostLuaClasses(m_Env.State());
    m_Env.DoString(kScript, "=forms");
  }
  void TearDown() override {
    if (m_Scene != nullptr) m_World.DestroyImmediate(m_Scene);
    m_Scene = nullptr;
    m_Env.Dispose();
    framework::ReferencePool::ResetForTests();
  }

  // A Lua function made by calling the global `factory` with `tag`.
  lua::LuaFunction Make(const std::string& factory, const std::string& tag) {
    m_Env.DoString("made = " + factory + "('" + tag + "')", "=make");
    return m_Env.Global().GetFunction("made");
  }
  int Open(std::any userData) {
    const int serial = *UIExtension::OpenUIForm(*GameEntry::UI(), 100, std::move(userData));
    Frames();
    return serial;
  }
  LuaUGuiForm* Form(int serialId) {
    framework::UIForm* form = GameEntry::UI()->GetUIForm(serialId);
    return form ? dynamic_cast<LuaUGuiForm*>(form->Logic()) : nullptr;
  }
  std::string Log() { return m_Env.Global().GetFunction("Log").CallFor<std::string>().value_or("?"); }
  std::string LuaError(const std::string& code) {
    try {
      m_Env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      return e.what();
    }
    return "(no error)";
  }
  static int HelpersInUse() { return framework::ReferencePool::GetInfo<LuaUGuiHelper>().UsingReferenceCount; }

  lua::LuaEnv m_Env;
};

TEST_F(LuaUGuiFormTest, OpenAndCloseHandOverToTheScriptsFunctions) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Log(), "first open " + std::to_string(serial));
  EXPECT_TRUE(form->GetSceneObject()->ActiveSelf());
  m_Env.DoString(R"lua(
    assert(opened.form.GetSceneObject == opened.object)
    assert(rawequal(opened.form.GetSceneObject, opened.object))
    assert(opened.form.GetLuaUGuiHelper.GetUISerialId == opened.serial)
    assert(opened.form.OriginalDepth == 0)
  )lua", "=check");
  EXPECT_EQ(form->GetTransform()->Find("Title")->GetSceneObject()->GetComponent<engine::RichTextLabel>()->GetText(),
            "first");
  EXPECT_EQ(HelpersInUse(), 1);
  GameEntry::UI()->CloseUIForm(serial, std::any(Make("Closer", "first")));
  // Called with no arguments, before the helpers went back.
  EXPECT_EQ(Log(), "first open " + std::to_string(serial) + ";first close 0 100");
  EXPECT_FALSE(form->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(HelpersInUse(), 0);
  EXPECT_EQ(form->GetLuaUGuiHelper(), nullptr);
  EXPECT_THAT(LuaError(R"(helper:SettingChildObjectRichTextText("Title", "late"))"), HasSubstr("no longer valid"));
  m_Env.DoString("assert(opened.form.GetLuaUGuiHelper == nil)", "=check");
}

TEST_F(LuaUGuiFormTest, ReopenedInstanceCallsTheNewFunctionWithTheNewSerialId) {
  const int first = Open(Make("Opener", "first"));
  m_Env.DoString("firstHelper, firstObject = helper, opened.object", "=keep");
  GameEntry::UI()->CloseUIForm(first, std::any(Make("Closer", "first")));
  Frames();
  const int second = Open(Make("Opener", "second"));
  ASSERT_NE(first, second);
  EXPECT_THAT(Log(), HasSubstr(";second open " + std::to_string(second)));
  m_Env.DoString("assert(rawequal(firstObject, opened.object))", "=same instance");
  // The old handle may be the same pooled object, now serving the new opening.
  EXPECT_THAT(LuaError(R"(firstHelper:SettingChildObjectRichTextText("Title", "stale"))"), HasSubstr("no longer valid"));
  LuaUGuiForm* form = Form(second);
  EXPECT_EQ(form->GetTransform()->Find("Title")->GetSceneObject()->GetComponent<engine::RichTextLabel>()->GetText(),
            "second");
  EXPECT_EQ(HelpersInUse(), 1);
}

TEST_F(LuaUGuiFormTest, OpeningWithoutUserDataCallsNothingAndShowsNothing) {
  const int serial = Open(std::any());
  LuaUGuiForm* form = Form(serial);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Available());
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(HelpersInUse(), 0);
}

TEST_F(LuaUGuiFormTest, UserDataOtherThanAFunctionIsACastErrorAndCallsNoLua) {
  const int serial = Open(std::any(std::string("not a function")));
  LuaUGuiForm* form = Form(serial);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Available());
  EXPECT_EQ(Log(), "");
}

TEST_F(LuaUGuiFormTest, ClosingWithoutUserDataWhileRunningKeepsTheFormAndHelper) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  form->OnClose(false, std::any());
  EXPECT_TRUE(form->GetSceneObject()->ActiveSelf());
  EXPECT_NE(form->GetLuaUGuiHelper(), nullptr);
  m_Env.DoString(R"(helper:SettingChildObjectRichTextText("Title", "still here"))", "=use");
  EXPECT_EQ(HelpersInUse(), 1);
}

TEST_F(LuaUGuiFormTest, ClosingDuringShutdownCallsNoLuaButHidesAndReturnsHelpers) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  GameEntry::Base()->Shutdown(framework::ShutdownType::Quit);
  form->OnClose(false, std::any(Make("Closer", "first")));
  EXPECT_EQ(Log(), "first open " + std::to_string(serial));  // no close call
  EXPECT_FALSE(form->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(HelpersInUse(), 0);
  GameEntry::Base()->ClearShutdownRequest();
}

TEST_F(LuaUGuiFormTest, SecondCloseWithoutLuaSetInitReturnsNothingTwice) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  const lua::LuaFunction close = Make("Closer", "first");
  form->OnClose(false, std::any(close));
  form->OnClose(false, std::any(close));  // the pool would throw on a second release
  const auto info = framework::ReferencePool::GetInfo<LuaUGuiHelper>();
  EXPECT_EQ(info.ReleaseReferenceCount, 1);
  EXPECT_EQ(info.UsingReferenceCount, 0);
}

TEST_F(LuaUGuiFormTest, DestroyCallsTheReleaseFunctionOnceWithTheLastFormId) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  m_Env.DoString(R"lua(
    opened.form:LuaSetInit(207, function(formId) log[#log + 1] = "release " .. formId end)
    opened.form:SetLuaUGuiLoopScrollViewDatas(3, 10, "Row", true, "UI/Row")
  )lua", "=again");
  EXPECT_EQ(HelpersInUse(), 1);  // the first helper of the opening went back
  engine::SceneObject* object = form->GetSceneObject();
  m_World.DestroyImmediate(object);
  EXPECT_EQ(Log(), "first open " + std::to_string(serial) + ";release 207");
  EXPECT_EQ(HelpersInUse(), 0);
  EXPECT_EQ(framework::ReferencePool::GetInfo<LoopScrollItemViewData>().UsingReferenceCount, 0);
}

TEST_F(LuaUGuiFormTest, ListSegmentsAreRegisteredOncePerViewModel) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  m_Env.DoString(R"lua(
    local form = opened.form
    -- before any segment: nothing happens
    form:SetLuaUGuiLoopScrollViewHelper(100, 1, "List", false, 0, nil, false, "", 0, {3})
    form:SetLuaUGuiLoopScrollViewDatas(3, 10, "RowA", true, "UI/RowA")
    form:SetLuaUGuiLoopScrollViewDatas(3, 12, "RowB", false, "UI/RowB")
    form:SetLuaUGuiLoopScrollViewDatas(4, 1, "Head", false, "")
    -- a missing sticky head makes the whole call do nothing
    form:SetLuaUGuiLoopScrollViewHelperByArray(100, 1, "List", false, 0, nil, true, "NoHead", 1, {3, 4})
    local ok, err = pcall(form.SetLuaUGuiLoopScrollViewHelper, form, 100, 1, "Head", false, 0, nil, true, "Head", 1, {3, 4})
    assert(not ok and err == "loopListView is invalid.", err)
  )lua", "=list");
  const auto& segments = form->LoopScrollViewDatas();
  ASSERT_EQ(segments.size(), 2u);
  const LoopScrollItemViewData& three = *segments.at(3);
  EXPECT_EQ(three.ViewModel(), 3);
  EXPECT_EQ(three.TotalDataCount, 12);
  EXPECT_EQ(three.ItemName, "RowA");
  EXPECT_TRUE(three.IsItemNeedScript);
  EXPECT_EQ(three.ItemScriptPath, "UI/RowA");
  // Segments survive closing.
  GameEntry::UI()->CloseUIForm(serial, std::any(Make("Closer", "first")));
  EXPECT_EQ(form->LoopScrollViewDatas().size(), 2u);
}

TEST_F(LuaUGuiFormTest, AScriptErrorInTheOpenFunctionIsLoggedAndTheFormStaysUsable) {
  m_Env.DoString("function Broken() return function() error('boom') end end", "=broken");
  const int serial = Open(Make("Broken", "x"));
  LuaUGuiForm* form = Form(serial);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Available());
  GameEntry::UI()->CloseUIForm(serial, std::any(Make("Closer", "x")));
  EXPECT_FALSE(form->Available());
}

}  // namespace
}  // namespace Brackenly::UI::test
