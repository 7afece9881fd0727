// The UI helper's widget operations from Lua: a form carrying the game's
// widgets, driven by scripts, with the callbacks coming back into Lua,
// missing widgets as quiet no-ops and bad arguments as Lua errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera.h"
#include "engine/ui/rich_text_label.h"
#include "game/ui/widgets/buttons.h"
#include "game/ui/widgets/novice_guide_ui_effect.h"
#include "game/ui/widgets/random_char_animation.h"
#include "game/ui/widgets/register_widget_types.h"
#include "game/ui/widgets/scratch_image.h"
#include "game/ui/widgets/typewriter_effect.h"
#include "game/ui/widgets/ui_fixed_object.h"
#include "tests/game/ui/lua/lua_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

using ::testing::HasSubstr;

// References such as "Roll/A#RichTextLabel" name an object by its path below the form root, then
// the component wanted on it. Plain carries a label but no TypewriterEffect, so tests can aim an
// operation at an object that exists but lacks the widget.
constexpr const char* kWidgetForm = R"({
  "name": "StoryForm",
  "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
  "children": [
    { "name": "Story", "rect": { "sizeDelta": [600, 200] },
      "components": [ { "type": "RichTextLabel", "fontSize": 20 }, { "type": "TypewriterEffect" } ] },
    { "name": "Plain", "rect": {}, "components": [ { "type": "RichTextLabel" } ] },
    { "name": "Roll", "rect": {},
      "components": [ { "type": "RandomCharAnimation", "richTextUGUIs": [ { "ref": "Roll/A#RichTextLabel" },
                                                                          { "ref": "Roll/B#RichTextLabel" } ] } ],
      "children": [ { "name": "A", "rect": {}, "components": [ { "type": "RichTextLabel" } ] },
                    { "name": "B", "rect": {}, "components": [ { "type": "RichTextLabel" } ] } ] },
    { "name": "Guide", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
      "components": [ { "type": "Image" }, { "type": "NoviceGuideUIEffect", "m_CircleBG": { "ref": "Guide/Hole#RectTransform" } } ],
      "children": [ { "name": "Hole", "rect": { "sizeDelta": [80, 80] } } ] },
    { "name": "Card", "rect": { "sizeDelta": [200, 100] },
      "components": [ { "type": "ScratchImage", "maskRawImage": { "ref": "Card/Cover#RawImage" } } ],
      "children": [ { "name": "Cover", "rect": { "sizeDelta": [200, 100] }, "components": [ { "type": "RawImage" } ] } ] },
    { "name": "Tag", "rect": { "sizeDelta": [40, 20] }, "components": [ { "type": "UIFixedObject" } ] },
    { "name": "Nick", "rect": {}, "components": [ { "type": "CustomRichTextInputField" } ] },
    { "name": "Volume", "rect": {}, "components": [ { "type": "CustomSlider", "maxValue": 10 } ] } ] })";

// Puts one helper, published to Lua as the global "helper", over an instance of the form above.
// Scripts start an operation, world.Step moves time on, and the tests then read the widgets
// directly in C++ and the callbacks through Calls(). A test that releases m_Helper itself must set
// it to null, or the destructor releases it a second time.
class LuaWidgetOpsTest : public LuaUiTest {
 protected:
  LuaWidgetOpsTest() {
    // The template names component types such as TypewriterEffect, so they are registered before
    // it is loaded and instantiated.
    RegisterUIWidgetTypes(world.Types());
    m_Assets->AddText("UI/StoryForm.template", kWidgetForm);
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(m_Assets->LoadAssetNow("UI/StoryForm.template"));
    m_Form = engine::Instantiate(*asset, *m_Canvas->GetTransform());
    m_Helper = LuaUGuiHelper::Create(m_Form, 2001, 3);
    SetGlobal("helper", LuaUGuiHelperRef(*m_Helper));
    // note("x") calls nothing yet: it returns a closure that appends "x" to the calls table when
    // the widget invokes it, so the table keeps the order of the callbacks.
    Run("calls = {}  function note(what) return function() calls[#calls + 1] = what end end");
  }
  // Runs before the base destructor, so the helper goes back to the pool while the Lua environment
  // still exists.
  ~LuaWidgetOpsTest() override {
    if (m_Helper) framework::ReferencePool::Release(m_Helper);
  }
  // Joins the recorded names in firing order, for example "done,timed", and gives an empty string
  // when no callback has run.
  std::string Calls() {
    Run("joined = table.concat(calls, ',')");
    return Global<std::string>("joined");
  }

  engine::SceneObject* m_Form = nullptr;
  LuaUGuiHelper* m_Helper = nullptr;
};

// At 4 characters a second, each 0.25 s step reveals one character. Markup does not count as
// characters: after three steps "c" is visible, and the closing tag is already supplied so that
// the partial text stays well formed. The quick show then completes the text and fires the
// callback without another step.
TEST_F(LuaWidgetOpsTest, TypewriterOperationsRevealAndCallBack) {
  auto* label = Widget<engine::RichTextLabel>(m_Form, "Story");
  Run(R"(helper:TypewriterWordByWord("Story", "ab<color=#ff0000ff>cd</color>", 4, 0, note("done")))");
  world.Step(0.25);
  EXPECT_EQ(label->GetText(), "a");
  world.Step(0.25);
  world.Step(0.25);
  EXPECT_EQ(label->GetText(), "ab<color=#ff0000ff>c</color>");
  // The random-character click on a typewriter label is its quick show.
  Run(R"(helper:OnClickRandomCharAnima("Story"))");
  EXPECT_EQ(label->GetText(), "ab<color=#ff0000ff>cd</color>");
  EXPECT_EQ(Calls(), "done");

  // The two times add up to 1.25 s, which is exactly the five steps of 0.25 s below.
  Run(R"(helper:TypewriterWordByWordToTime("Story", "xyz", 0.75, 0.5, note("timed")))");
  for (int i = 0; i < 5; ++i) world.Step(0.25);
  EXPECT_EQ(label->GetText(), "xyz");
  EXPECT_EQ(Calls(), "done,timed");
  Run(R"(helper:TypewriterShowByWord("Story", "shown") )");
  EXPECT_EQ(label->GetText(), "shown");
  Run(R"(helper:TypewriteClearContent("Story"))");
  EXPECT_EQ(label->GetText(), "");
}

// The targets either do not exist or lack the widget, except Roll in the last call, which has its
// animation but has not been started. Run would turn a Lua error into a failure, so passing also
// shows that none of these calls raises.
TEST_F(LuaWidgetOpsTest, MissingWidgetsAreQuietAndNeverCallBack) {
  Run(R"(
    helper:TypewriterWordByWord("Plain", "text", 10, 0, note("typewriter"))
    helper:TypewriterWordByWord("No/Such/Path", "text", 10, 0, note("typewriter"))
    helper:RandomCharAnimaStartPlay("Plain", "ab", 0.1, note("roll"))
    helper:NoviceGuideUIEffectPlayGuide("Story", false, 1, 0, 0, 1, 10, 0, 0, note("guide"), nil)
    helper:ScratchImageInit("Story")
    helper:SettingChildUIFixedObjectPoint("Story", 1, 2)
    helper:SettingChildCustomSliderValue("Plain", 3)
    helper:SetChildObjectJoystickInputEvent("Story")
    helper:ClearChildObjectRepositionableJoystickValue("Nowhere")
    helper:OnClickRandomCharAnima("Roll")
  )");
  // Five seconds is ample: "text" at 10 characters a second would be revealed, and its callback
  // fired, after 0.4 s.
  for (int i = 0; i < 20; ++i) world.Step(0.25);
  EXPECT_EQ(Calls(), "");
  // Plain does have a label, so this shows that the typewriter call does not fall back to writing
  // the text straight into it.
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Plain")->GetText(), "");
}

TEST_F(LuaWidgetOpsTest, RandomCharactersGuideAndControls) {
  Run(R"(helper:RandomCharAnimaStartPlay("Roll", "OK", 0.1, note("rolled")))");
  auto* roll = Widget<RandomCharAnimation>(m_Form, "Roll");
  ASSERT_TRUE(roll->IsActive());
  // A character is there before any step has run. It is random, so only the length is checked.
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Roll/A")->GetText().size(), 1u);
  // Finishing settles each label on its own character of "OK", so B shows "K", and fires the
  // "rolled" callback without waiting for time to pass.
  roll->Finish();
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Roll/B")->GetText(), "K");

  Run(R"(
    helper:NoviceGuideUIEffectPlayGuide("Guide", true, 1, 100, 200, 0.5, 60, 0, 0, note("opened"), note("tapped"))
    helper:NoviceGuideUIEffectSetIsOver("Guide", true)
  )");
  auto* guide = Widget<NoviceGuideUIEffect>(m_Form, "Guide");
  EXPECT_TRUE(guide->IsOver());
  // Four steps of 0.125 s make the 0.5 s given to the guide, so _Slider has just reached its end
  // value of 60.
  for (int i = 0; i < 4; ++i) world.Step(0.125);
  EXPECT_FLOAT_EQ(guide->GetMaterial()->GetFloat("_Slider"), 60.0f);
  EXPECT_EQ(guide->GetMaterial()->GetVector("_Center"), glm::vec4(100, 200, 0, 0));
  Run(R"(helper:NoviceGuideUIEffectResetPanelData("Guide"))");
  EXPECT_FALSE(guide->IsOver());
  EXPECT_EQ(guide->GetMaterial()->GetFloat("_Slider"), 0.0f);
  // "tapped" is missing because nothing taps the guide, and the reset does not call it either.
  EXPECT_EQ(Calls(), "rolled,opened");

  // The text goes in first, while letters are still accepted. Content type 1 then has something to
  // strip: "12ab" becomes "12".
  Run(R"(
    helper:SettingChildObjectCustomRichTextInputText("Nick", "12ab")
    helper:SettingChildObjectCustomRichTextInputContentType("Nick", 1)
    helper:SettingChildCustomSliderValue("Volume", 7.5)
  )");
  auto* nick = Widget<CustomRichTextInputField>(m_Form, "Nick");
  EXPECT_EQ(nick->GetContentType(), engine::ContentType::IntegerNumber);
  EXPECT_EQ(nick->GetText(), "12");  // re-filtered at once
  // A number of no listed type is kept and filters nothing away.
  Run(R"(
    helper:SettingChildObjectCustomRichTextInputContentType("Nick", 0)
    helper:SettingChildObjectCustomRichTextInputText("Nick", "Ann-1")
    helper:SettingChildObjectCustomRichTextInputContentType("Nick", 9)
  )");
  EXPECT_EQ(static_cast<int>(nick->GetContentType()), 9);
  // The script goes back to type 0 before setting this text, because IntegerNumber would have
  // removed the letters before type 9 was tried.
  EXPECT_EQ(nick->GetText(), "Ann-1");
  EXPECT_FLOAT_EQ(Widget<CustomSlider>(m_Form, "Volume")->Value(), 7.5f);
}

TEST_F(LuaWidgetOpsTest, ScratchCardAndFixedObjectOperations) {
  auto* camera = world.CreateObject("Camera")->AddComponent<engine::Camera>();
  auto* card = Widget<ScratchImage>(m_Form, "Card");
  // The template gives the card no camera, so the test supplies one before the script initialises
  // it.
  card->uiCamera = engine::WeakFrom(camera);
  Run(R"(
    helper:ScratchImageInit("Card")
    helper:ScratchImageResetMask("Card")
    helper:ScratchImageSetOpenInput("Card", true)
  )");
  // Fatal on failure, because the next line dereferences the mask.
  ASSERT_NE(card->Mask(), nullptr);
  EXPECT_EQ(card->Mask()->Width(), 80);
  EXPECT_TRUE(card->SetOpenInput());
  // Clearing has to undo both results of the script above, the mask and the open input flag.
  // SetOpenInput() without an argument reads that flag.
  Run(R"(helper:ScratchImageClearUserData("Card"))");
  EXPECT_EQ(card->Mask(), nullptr);
  EXPECT_FALSE(card->SetOpenInput());

  auto* tag = Widget<UIFixedObject>(m_Form, "Tag");
  tag->worldCamera = engine::WeakFrom(camera);
  engine::SceneObject* role = world.CreateObject("Role");
  SetGlobal("role", role);
  Run(R"(
    helper:SettingChildUIFixedObjectOffset("Tag", 1, 2)
    helper:SettingChildUIFixedObject("Tag", role.Transform, true)
  )");
  // The script passes only x and y, and z stays 0.
  EXPECT_EQ(tag->offset, glm::vec3(1, 2, 0));
  EXPECT_EQ(tag->TargetTransform(), role->GetTransform());
  EXPECT_TRUE(tag->isOnce());
  world.Step(0.02);  // placed once more, then let go
  EXPECT_EQ(tag->TargetTransform(), nullptr);
}

// Story, Guide and Nick all exist, so the errors come from the arguments and not from a missing
// widget. The bad values are a fractional speed, a number as callback, a string where a number
// belongs, and 2^40 = 1099511627776, a whole number too large for 32 bits.
TEST_F(LuaWidgetOpsTest, BadArgumentsRaiseErrorsNamingTheOperation) {
  EXPECT_THAT(RunExpectingError(R"(helper:TypewriterWordByWord("Story", "x", 1.5, 0, nil))"),
              HasSubstr("TypewriterWordByWord"));
  EXPECT_THAT(RunExpectingError(R"(helper:TypewriterWordByWord("Story", "x", 4, 0, 42))"),
              HasSubstr("TypewriterWordByWord"));
  EXPECT_THAT(RunExpectingError(R"(helper:NoviceGuideUIEffectPlayGuide("Guide", true, "round"))"),
              HasSubstr("NoviceGuideUIEffectPlayGuide"));
  EXPECT_THAT(RunExpectingError(R"(helper:SettingChildObjectCustomRichTextInputContentType("Nick", 2^40))"),
              HasSubstr("SettingChildObjectCustomRichTextInputContentType"));
}

TEST_F(LuaWidgetOpsTest, ACallbackErrorIsLoggedAndTheRevealEnds) {
  auto* typewriter = Widget<TypewriterEffect>(m_Form, "Story");
  Run(R"(helper:TypewriterWordByWord("Story", "ab", 4, 0, function() error("script bug") end))");
  // "ab" is complete after two steps, so the error is raised inside world.Step and not inside Run.
  // The further steps show that the world keeps running after it.
  for (int i = 0; i < 4; ++i) world.Step(0.25);
  EXPECT_FALSE(typewriter->isActive());
  EXPECT_EQ(Widget<engine::RichTextLabel>(m_Form, "Story")->GetText(), "ab");
}

TEST_F(LuaWidgetOpsTest, AHelperOfAClosedFormRaisesAndItsWidgetsStayQuiet) {
  Run(R"(old = helper)");
  framework::ReferencePool::Release(m_Helper);
  // Keeps the fixture's destructor from releasing the helper again if the test stops before a new
  // one is created.
  m_Helper = nullptr;
  EXPECT_FALSE(RunExpectingError(R"(old:TypewriterWordByWord("Story", "x", 4, 0, nil))").empty());
  // The form destroyed while a reveal with a Lua callback runs: nothing is called.
  m_Helper = LuaUGuiHelper::Create(m_Form, 2001, 4);
  // The global still referred to the released helper, so it has to be replaced before scripts can
  // use the new one.
  SetGlobal("helper", LuaUGuiHelperRef(*m_Helper));
  Run(R"(helper:TypewriterWordByWord("Story", "long text", 4, 0, note("never")))");
  // One of the nine characters is out, so the reveal is still under way when the form is
  // destroyed.
  world.Step(0.25);
  world.DestroyImmediate(m_Form);
  // The whole reveal takes 2.25 s, and these steps add 2.5 s, so a surviving reveal would have
  // called back by now.
  for (int i = 0; i < 10; ++i) world.Step(0.25);
  // This helper has not been released, only its form is gone, so the call must do nothing and not
  // raise.
  Run(R"(helper:TypewriterShowByWord("Story", "gone"))");
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace Brackenly::UI::test
