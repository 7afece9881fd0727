// Lua-scripted forms opened by the UI manager from templates: the open and
// close hand-over to the scripts' functions, per-opening helpers from the
// pool, shutdown, destroy with the release function, list registrations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "engine/scene/rect_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rich_text_label.h"
#include "game/ui/dialog_form.h"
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

// The root carries the form logic itself. Title has the label that the open function writes to;
// Head has a rect and no component at all, which the list test needs: it exists as a sticky head
// but can not pass as a list view.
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

// Each test starts with an empty reference pool and its own Lua environment, so pool counts can be
// compared with exact numbers. Script globals such as log, opened and helper live in m_Env and
// carry over from one DoString to the next; a test that needs an older value has to save it under
// another name.
class LuaUGuiFormTest : public GameUIFixture {
 protected:
  // The pool is reset first, so helpers left by an earlier test do not show up in the counts. The
  // host classes are registered before any script runs, because the tests reach
  // Brackenly.UIExtension and Brackenly.GameEntry by name.
  void SetUp() override {
    framework::ReferencePool::ResetForTests();
    Write("Assets/GameMain/Templates/UI/UIPanel/Main.template", kLuaForm);
    Boot();
    RegisterHostLuaClasses(m_Env.State());
    m_Env.DoString(kScript, "=forms");
  }
  // The scene has to go while Lua is still running: destroying a form calls the release function
  // its script passed to LuaSetInit. The pool is reset last, after the destroyed forms have given
  // back their helpers and list segments.
  void TearDown() override {
    if (m_Scene != nullptr) m_World.DestroyImmediate(m_Scene);
    m_Scene = nullptr;
    m_Env.Dispose();
    framework::ReferencePool::ResetForTests();
  }

  // A Lua function made by calling the global `factory` with `tag`.
  lua::LuaFunction Make(const std::string& factory, const std::string& tag) {
    // The tag is pasted between single quotes into Lua source, so it must not contain a quote
    // itself. Make("Opener", "first") runs made = Opener('first'). The global is overwritten by
    // the next call, while the function returned here keeps its own tag as an upvalue.
    m_Env.DoString("made = " + factory + "('" + tag + "')", "=make");
    return m_Env.Global().GetFunction("made");
  }
  int Open(std::any userData) {
    // Frames() runs the loop far enough for the template to be loaded and the form to be opened,
    // so callers can pass the returned serial id straight to Form().
    const int serial = *UIExtension::OpenUIForm(*GameEntry::UI(), 100, std::move(userData));
    Frames();
    return serial;
  }
  LuaUGuiForm* Form(int serialId) {
    framework::UIForm* form = GameEntry::UI()->GetUIForm(serialId);
    // Null stands both for a serial id with no open form and for a form whose logic is another
    // class, which is why most tests assert the pointer before they use it.
    return form ? dynamic_cast<LuaUGuiForm*>(form->Logic()) : nullptr;
  }
  // Entries are joined with ";", as in "first open 1;first close 0 100". An empty log gives an
  // empty string, while "?" means that Log() returned no string.
  std::string Log() { return m_Env.Global().GetFunction("Log").CallFor<std::string>().value_or("?"); }
  // Returns the message instead of throwing, so that a test can match part of it. The text "(no
  // error)" makes a missing error show up as a readable mismatch. Exceptions other than
  // lua::LuaError pass through and fail the test.
  std::string LuaError(const std::string& code) {
    try {
      m_Env.DoString(code, "=test");
    } catch (const lua::LuaError& e) {
      return e.what();
    }
    return "(no error)";
  }
  // Counts the whole pool, not one form, so an expected value has to include the helpers of every
  // form that is open at that moment.
  static int HelpersInUse() { return framework::ReferencePool::GetInfo<LuaUGuiHelper>().UsingReferenceCount; }

  lua::LuaEnv m_Env;
};

// Follows one opening through the manager from start to end. The form pointer stays usable after
// the close because the instance is kept inactive, not destroyed.
TEST_F(LuaUGuiFormTest, OpenAndCloseHandOverToTheScriptsFunctions) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Log(), "first open " + std::to_string(serial));
  EXPECT_TRUE(form->GetSceneObject()->ActiveSelf());
  // rawequal is stricter than ==, which could be satisfied by an __eq metamethod: the script must
  // get the very same Lua value for the same scene object each time.
  m_Env.DoString(R"lua(
    assert(opened.form.GetSceneObject == opened.object)
    assert(rawequal(opened.form.GetSceneObject, opened.object))
    assert(opened.form.GetLuaUGuiHelper.GetUISerialId == opened.serial)
    assert(opened.form.OriginalDepth == 0)
  )lua", "=check");
  EXPECT_EQ(form->GetTransform()->Find("Title")->GetSceneObject()->GetComponent<engine::RichTextLabel>()->GetText(),
            "first");
  EXPECT_EQ(HelpersInUse(), 1);
  // In the expected entry "first close 0 100", 0 is the argument count from select("#", ...) and
  // 100 the form id given to LuaSetInit. Reading that id needs a live helper, so the close
  // function has to run before the helper is returned.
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
  // The second opening overwrites the globals helper and opened, so the first handle and object
  // are saved under other names to compare them later.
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
  // The text is still "second" after the write through firstHelper, so the stale call raised
  // before it could touch the label.
  EXPECT_EQ(form->GetTransform()->Find("Title")->GetSceneObject()->GetComponent<engine::RichTextLabel>()->GetText(),
            "second");
  EXPECT_EQ(HelpersInUse(), 1);
}

TEST_F(LuaUGuiFormTest, OpeningWithoutUserDataCallsNothingAndShowsNothing) {
  // A script passing no open function: the opening carries no user data.
  m_Env.DoString("silent = Brackenly.UIExtension.OpenUIForm(Brackenly.GameEntry.UI, 100)", "=open");
  Frames();
  LuaUGuiForm* form = Form(m_Env.Global().Get<int>("silent").value_or(0));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Available());
  EXPECT_FALSE(form->GetSceneObject()->ActiveSelf());  // the template's instance comes out active
  EXPECT_EQ(Log(), "");
  // Helpers are taken by LuaSetInit, which the open function calls. With no open function run, the
  // pool was not asked for one.
  EXPECT_EQ(HelpersInUse(), 0);
  // Its group resuming it does not show it either.
  form->OnPause();
  form->OnResume();
  EXPECT_FALSE(form->GetSceneObject()->ActiveSelf());
}

TEST_F(LuaUGuiFormTest, UserDataOtherThanAFunctionIsACastErrorAndCallsNoLua) {
  // The user data holds a std::string where the form expects a lua::LuaFunction. The instance
  // still exists under its serial id, but it does not become available.
  const int serial = Open(std::any(std::string("not a function")));
  LuaUGuiForm* form = Form(serial);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Available());
  EXPECT_EQ(Log(), "");
}

TEST_F(LuaUGuiFormTest, ClosingWithoutUserDataWhileRunningKeepsTheFormAndHelper) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  // OnClose is called directly, without the manager, to pass an empty std::any while no shutdown
  // is requested. In that state the form stays shown and keeps its helper, so the script's global
  // handle must go on working.
  form->OnClose(false, std::any());
  EXPECT_TRUE(form->GetSceneObject()->ActiveSelf());
  EXPECT_NE(form->GetLuaUGuiHelper(), nullptr);
  m_Env.DoString(R"(helper:SettingChildObjectRichTextText("Title", "still here"))", "=use");
  EXPECT_EQ(HelpersInUse(), 1);
}

TEST_F(LuaUGuiFormTest, ClosingDuringShutdownCallsNoLuaButHidesAndReturnsHelpers) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  // Shutdown only records the request here; the form and the Lua environment are still alive for
  // the lines below. The request changes what OnClose does: the close function passed to it is
  // left uncalled, yet hiding and returning the helper still happen.
  GameEntry::Base()->Shutdown(framework::ShutdownType::Quit);
  form->OnClose(false, std::any(Make("Closer", "first")));
  EXPECT_EQ(Log(), "first open " + std::to_string(serial));  // no close call
  EXPECT_FALSE(form->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(HelpersInUse(), 0);
  // Withdraws the request before TearDown destroys the scene, so that teardown runs under the same
  // conditions as in the other tests.
  GameEntry::Base()->ClearShutdownRequest();
}

TEST_F(LuaUGuiFormTest, SecondCloseWithoutLuaSetInitReturnsNothingTwice) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  const lua::LuaFunction close = Make("Closer", "first");
  form->OnClose(false, std::any(close));
  form->OnClose(false, std::any(close));  // the pool would throw on a second release
  const auto info = framework::ReferencePool::GetInfo<LuaUGuiHelper>();
  // This counts releases since the reset in SetUp. One opening took one helper, so 1 means the
  // first close returned it and the second found nothing left to return.
  EXPECT_EQ(info.ReleaseReferenceCount, 1);
  EXPECT_EQ(info.UsingReferenceCount, 0);
}

TEST_F(LuaUGuiFormTest, DestroyCallsTheReleaseFunctionOnceWithTheLastFormId) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  // The open function has already called LuaSetInit with 100. This second call replaces the id,
  // the release function and the helper, and the registered segment adds a second kind of pooled
  // object that the form must give back.
  m_Env.DoString(R"lua(
    opened.form:LuaSetInit(207, function(formId) log[#log + 1] = "release " .. formId end)
    opened.form:SetLuaUGuiLoopScrollViewDatas(3, 10, "Row", true, "UI/Row")
  )lua", "=again");
  EXPECT_EQ(HelpersInUse(), 1);  // the first helper of the opening went back
  engine::SceneObject* object = form->GetSceneObject();
  m_World.DestroyImmediate(object);
  // The object was destroyed without a close, so no close entry appears. A single "release 207"
  // shows that the replaced function for 100 was dropped and not called as well.
  EXPECT_EQ(Log(), "first open " + std::to_string(serial) + ";release 207");
  EXPECT_EQ(HelpersInUse(), 0);
  EXPECT_EQ(framework::ReferencePool::GetInfo<LoopScrollItemViewData>().UsingReferenceCount, 0);
}

TEST_F(LuaUGuiFormTest, ListSegmentsAreRegisteredOncePerViewModel) {
  const int serial = Open(Make("Opener", "first"));
  LuaUGuiForm* form = Form(serial);
  // The calls outside pcall must return without an error, or the chunk fails. In the last call
  // Head exists, so the sticky head check passes, but it has no list component and the list check
  // raises. The message is compared whole, so it must arrive without a chunk name or line in
  // front.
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
  // Three registrations leave two segments, for view models 3 and 4. Registering 3 again raises
  // its count from 10 to 12 and leaves the item name, script flag and script path of the first
  // call, RowA, in place.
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

// Both routes a script has to close its form with a close function: by the
// form's logic and by the opening's serial id.
TEST_F(LuaUGuiFormTest, ScriptsCloseTheirFormWithACloseFunctionByFormOrBySerialId) {
  const struct {
    const char* route;
    // Both snippets read the global opened, which the open function fills, so they can run only
    // after the form has opened.
    const char* close;
  } cases[] = {
      {"by form", "Brackenly.UIExtension.CloseUIForm(Brackenly.GameEntry.UI, opened.form, Closer('lua'))"},
      {"by serial id", "Brackenly.GameEntry.UI:CloseUIForm(opened.serial, Closer('lua'))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    // Both routes share one environment. Opener and Closer look up the global log when they run,
    // so a fresh table is enough to start each route with an empty log.
    m_Env.DoString("log = {}", "=reset");
    m_Env.DoString("serial = Brackenly.UIExtension.OpenUIForm(Brackenly.GameEntry.UI, 100, Opener('lua'))", "=open");
    Frames();
    const int serial = m_Env.Global().Get<int>("serial").value_or(0);
    LuaUGuiForm* form = Form(serial);
    ASSERT_NE(form, nullptr);
    m_Env.DoString("kept = helper; assert(Brackenly.GameEntry.UI:HasUIForm(serial))", "=keep");
    // Log() is read in the same chunk, right after the close call. The close function therefore
    // has to run inside that call and not in a later frame.
    m_Env.DoString(std::string(c.close) + "; afterClose = Log()", "=close");
    // Called once with no arguments while the helper still worked, then hidden.
    const std::string opened = "lua open " + std::to_string(serial);
    EXPECT_EQ(m_Env.Global().Get<std::string>("afterClose").value_or("?"), opened + ";lua close 0 100");
    EXPECT_FALSE(form->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(HelpersInUse(), 0);
    EXPECT_THAT(LuaError(R"(kept:SettingChildObjectRichTextText("Title", "late"))"), HasSubstr("no longer valid"));
    m_Env.DoString("assert(not Brackenly.GameEntry.UI:HasUIForm(serial))", "=closed");
    // A second close finds no open form and calls nothing.
    EXPECT_NE(LuaError(std::string(c.close)), "(no error)");
    EXPECT_EQ(Log(), opened + ";lua close 0 100");
    Frames();
  }
}

TEST_F(LuaUGuiFormTest, ScriptsFadeARectTransformsScaleFrameByFrameToItsExactTarget) {
  const int serial = Open(Make("Opener", "fade"));
  engine::RectTransform* rect = Form(serial)->GetTransform()->Find("Title")->GetSceneObject()->GetRectTransform();
  // math.type tells an integer from a float with the same value, so the returned id must reach Lua
  // as a true integer.
  m_Env.DoString(R"lua(
    title = opened.object.Transform:Find("Title")
    fade = title:FadeToScale(Engine.Vector3(2, 2, 2), 0.5)
    assert(math.type(fade) == "integer")
  )lua", "=fade");
  Frames(1);
  EXPECT_NEAR(rect->LocalScale().x, 1.0F + 1.0F / 15, 1e-5);  // a 30th of a second of half a second
  Frames(1);
  EXPECT_NEAR(rect->LocalScale().y, 1.0F + 2.0F / 15, 1e-5);
  // Half a second takes 15 frames and 22 have now run. The exact comparison demands that the fade
  // sets its target at the end and does not stop at a sum of rounded steps.
  Frames(20);
  EXPECT_EQ(rect->LocalScale(), glm::vec3(2, 2, 2));
  // A fade started while one runs replaces it instead of fighting it.
  m_Env.DoString("title:FadeToScale(Engine.Vector3(3, 3, 3), 1.0); title:FadeToScale(Engine.Vector3(1, 1, 1), 0.1)",
                 "=again");
  // The 0.1 second fade takes 3 frames, while the replaced one would need 30. Had it survived, it
  // would still be pulling the scale towards 3 at this point.
  Frames(10);
  EXPECT_EQ(rect->LocalScale(), glm::vec3(1, 1, 1));
  // With these the total is 40 frames, more than the full second of the replaced fade, so a late
  // write from it would show.
  Frames(30);
  EXPECT_EQ(rect->LocalScale(), glm::vec3(1, 1, 1));
}

TEST_F(LuaUGuiFormTest, ScriptsOpenTheNativeDialogWithButtonFunctions) {
  m_Env.DoString(R"lua(
    local p = Brackenly.UI.DialogParams()
    p.Mode = 2
    p.Message = "Retry?"
    p.UserData = "ctx"
    p.OnClickConfirm = function(data) log[#log + 1] = "confirm " .. data end
    Brackenly.UIExtension.OpenNativeDialog(p)
  )lua", "=dialog");
  // No frames are run in between: the native dialog must exist as soon as the script's call
  // returns.
  DialogForm* dialog = UIExtension::NativeDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DialogMode(), 2);
  // Invoke stands in for a click. The function set on the params must get their UserData as its
  // argument, which gives "confirm ctx".
  dialog->GetTransform()->Find("Panel/ButtonConfirm")->GetSceneObject()->GetComponent<engine::Button>()->OnClick().Invoke();
  EXPECT_EQ(Log(), "confirm ctx");
  UIExtension::CloseNativeDialog(*GameEntry::UI());
}

// A form whose template can not be built says why, naming the template,
// instead of leaving the script waiting in silence.
TEST_F(LuaUGuiFormTest, ATemplateThatFailsToBuildIsLoggedWithItsName) {
  const struct {
    const char* name;
    const char* json;
    const char* reason;
  } cases[] = {
      {"corrupt", R"({"name": "Main", )", "malformed JSON"},
      {"self-including", R"({"name": "Main", "children": [{"template": "Assets/GameMain/Templates/UI/UIPanel/Main.template"}]})",
       "itself"},
      {"escaping", R"({"name": "Main", "children": [{"template": "../../../etc/passwd"}]})", "../../../etc/passwd"},
      {"mixed fields", R"({"name": "Main", "children": [{"components": [{"type": "TextLabel", "text": ""}], "components": [{"type": "Slider"}]}]})",
       "duplicated key 'components'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the good template written by SetUp. No form has been opened in this test yet, so
    // there is no finished instance that could be reused in place of building from the new text.
    Write("Assets/GameMain/Templates/UI/UIPanel/Main.template", c.json);
    // Lives for one pass of the loop, so each case is matched against its own log lines. It is
    // separate from the Lua table of the same name.
    framework::test::LogCapture log;
    m_Env.DoString("log = {}; failed = Brackenly.UIExtension.OpenUIForm(Brackenly.GameEntry.UI, 100, Opener('bad'))",
                   "=open");
    Frames();
    const int serial = m_Env.Global().Get<int>("failed").value_or(0);
    // A failed opening must be neither open nor still loading; otherwise a script polling for it
    // would wait forever.
    EXPECT_FALSE(GameEntry::UI()->HasUIForm(serial));
    EXPECT_FALSE(GameEntry::UI()->IsLoadingUIForm(serial));
    EXPECT_TRUE(log.Contains({"Main.template", c.reason})) << (log.Lines().empty() ? "(no log)" : log.Lines().front());
    EXPECT_EQ(Log(), "");  // the open function never runs
  }
}

TEST_F(LuaUGuiFormTest, AScriptErrorInTheOpenFunctionIsLoggedAndTheFormStaysUsable) {
  m_Env.DoString("function Broken() return function() error('boom') end end", "=broken");
  const int serial = Open(Make("Broken", "x"));
  LuaUGuiForm* form = Form(serial);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Available());
  // Broken never sets the global helper, so this close function raises too when it reads
  // helper.GetFormID. The form still has to end up closed.
  GameEntry::UI()->CloseUIForm(serial, std::any(Make("Closer", "x")));
  EXPECT_FALSE(form->Available());
}

}  // namespace
}  // namespace Brackenly::UI::test
