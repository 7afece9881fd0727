// The tween helper driven from Lua on a form instance: every kind of tween,
// ids, loops, the completion callback, and late completions after the
// helper went back to the pool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/tween_engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/slider.h"
#include "game/ui/lua/lua_ugui_tween_helper.h"
#include "tests/game/ui/lua/lua_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

using ::testing::HasSubstr;

// Each test plays one or more openings of form 12. Open takes both helpers from the pool and
// publishes the global "tweens"; Close gives them back. When a tween that asked for it completes,
// Lua's OnTween appends "formId/serialId" to a list that Done() joins, so "12/7" means one report
// from the first opening. The list is kept across openings, which lets a test see a report that
// arrives late.
class TweenHelperTest : public LuaUiTest {
 protected:
  TweenHelperTest() {
    m_Form = InstantiateForm();
    Run(R"lua(
      done = {}
      function OnTween(formId, serialId) done[#done + 1] = formId .. "/" .. serialId end
      function Done() return table.concat(done, ",") end
    )lua");
    // Must follow the script above, because Open looks up OnTween by name.
    Open(7);
  }
  ~TweenHelperTest() override { Close(); }

  // A new opening with serial id `serial`: UI helper and tween helper from the pool.
  void Open(int serial) {
    m_Helper = LuaUGuiHelper::Create(m_Form, 12, serial);
    // The function is fetched once, here. A script that redefines OnTween later affects only
    // helpers opened afterwards.
    m_Tweens = LuaUGuiTweenHelper::Create(m_Helper, m_Env.Global().GetFunction("OnTween"));
    // The handle carries a lease on this use of the pooled helper, plus the two ids that its error
    // message names. A copy kept in another Lua variable stays tied to its own opening.
    SetGlobal("tweens", LuaUGuiTweenHelperRef(m_Tweens->Lease(), 12, serial));
  }
  // The tween helper goes first because it was created on top of the UI helper. Each pointer is
  // set to null as it is released, so the destructor may call this again after a test has closed
  // early.
  void Close() {
    if (m_Tweens) framework::ReferencePool::Release(std::exchange(m_Tweens, nullptr));
    if (m_Helper) framework::ReferencePool::Release(std::exchange(m_Helper, nullptr));
  }
  // Frames of 1/8 s.
  void Frames(int n) { world.RunFrames(n, 0.125); }
  // The "?" stands for a call that gave no string, so it cannot be mistaken for an empty list.
  std::string Done() { return m_Env.Global().GetFunction("Done").CallFor<std::string>().value_or("?"); }
  // The path must exist in the form, since the result of Find is used without a check.
  engine::RectTransform* Rect(const std::string& path) {
    return m_Form->GetTransform()->Find(path)->GetSceneObject()->GetRectTransform();
  }
  // Counts the tweens of the whole world, including those left running by an earlier opening.
  int Running() { return engine::tween::Tweens(world).ActiveCount(); }

  engine::SceneObject* m_Form = nullptr;
  LuaUGuiHelper* m_Helper = nullptr;
  LuaUGuiTweenHelper* m_Tweens = nullptr;
};

TEST_F(TweenHelperTest, FadeGivesItsIdAndObeysPlayStopAndKill) {
  Run(R"lua(id = tweens:DOFadeToImage("Panel/Icon", 0, 1, 1, true))lua");
  // The id is built from form id, serial id, widget path and operation, joined by underscores.
  EXPECT_EQ(Global<std::string>("id"), "12_7_Panel/Icon_DOFadeToImage");
  auto* icon = Widget<engine::Image>(m_Form, "Panel/Icon");
  // Alpha falls from 1 to 0 in 8 frames, so 4 frames give 0.5. The stop holds it there, and 2 more
  // frames after the restart give 0.25, which shows that the tween resumes and does not start
  // over.
  Frames(4);
  EXPECT_FLOAT_EQ(icon->GetColor().a, 0.5f);
  Run("tweens:StopTweenForID(id)");
  Frames(4);
  EXPECT_FLOAT_EQ(icon->GetColor().a, 0.5f);
  Run("tweens:PlayTweenForID(id)");
  Frames(2);
  EXPECT_FLOAT_EQ(icon->GetColor().a, 0.25f);
  Run("tweens:KillTweenForID(id)");
  Frames(8);
  EXPECT_FLOAT_EQ(icon->GetColor().a, 0.25f);
  EXPECT_EQ(Done(), "");  // killed tweens do not complete
  // Ids nobody carries, empty and missing ones change nothing.
  Run(R"lua(tweens:KillTweenForID("12_7_Nope_DOFadeToImage"); tweens:PlayTweenForID(""); tweens:StopTweenForID(nil))lua");
}

// Three loops of 0.25 s take 6 frames, so the report is due on the sixth and not at the end of an
// earlier loop. The Title move ends after 2 frames but passed false, so it adds nothing to the
// list.
TEST_F(TweenHelperTest, CompletionCallsBackOnceAfterTheLastLoopOnlyWhenAsked) {
  Run(R"lua(
    tweens:DOLocalMoveX("Panel", 50, 0.25, false, 1, 3, true)
    tweens:DOLocalMoveY("Title", 50, 0.25, false, 1, 1, false)
  )lua");
  Frames(5);
  EXPECT_EQ(Done(), "");
  Frames(1);
  EXPECT_EQ(Done(), "12/7");
  Frames(10);
  EXPECT_EQ(Done(), "12/7");
  EXPECT_EQ(Running(), 0);
}

TEST_F(TweenHelperTest, EveryKindMovesItsWidgetToTheEnd) {
  auto* title = Widget<engine::RichTextLabel>(m_Form, "Title");
  auto* icon = Widget<engine::Image>(m_Form, "Panel/Icon");
  // Taken before the tween starts, because the jump of Panel is checked as a rise of 40 from its
  // starting height.
  const glm::vec3 panelWorld = Rect("Panel")->Position();
  // A known start makes the height in the middle of the jump predictable.
  Rect("Switch")->SetLocalPosition({0, 0, 0});
  Run(R"lua(
    tweens:DOLocalJump("Switch", 10, 20, 0, 5, 2, 1, false, 1, 1, false)
    tweens:DOMove("Volume", 100, 200, 0, 1, false, 6, 1, false)
    tweens:DOLocalMove("Choice", 1, 2, 3, 1, false, 1, 1, false)
    tweens:DOLocalMoveZ("Input", 9, 1, false, 1, 1, false)
    tweens:DOLocalPositionJumpY("Panel", 40, 10, 1, 1, false, 1, 1, false)
    tweens:DORectTransformLocalRotate("Pulse", 0, 0, 90, 1, 1, 1, false)
    tweens:DORectTransformScale("Fit", 2, 2, 1, 1, 1, 1, false)
    tweens:DORectTransformSize("Hidden", 30, 40, 0.5, 0.5, true, 1, 1, false)
    tweens:DOAnchoredPositionMove("Panel/Photo", 7, 8, 1, false, 1, 1, false)
    tweens:DOAnchoredPositionPath("Panel/Name", 0, 0, 10, 0, 10, 10, 1, 1, false)
    tweens:DORichTextFontSize("Title", 40, 1, 1, 1, false)
    tweens:DOColorToImage("Panel/Icon", 0, 1, 0, 0.5, 1, 1, false)
  )lua");
  Frames(2);
  // The jump makes 2 hops in 1 s, so at 0.25 s the first hop is at its full height of 5. A quarter
  // of the climb to 20 adds another 5, giving 10.
  EXPECT_NEAR(Rect("Switch")->LocalPosition().y, 5.0f + 5.0f, 1e-3) << "on top of the first hop";
  Frames(2);
  // After 4 frames only the 0.5 s delay has passed, so the size is still the default one. The
  // object is inactive in the template, yet its tween runs to the end below.
  EXPECT_EQ(Rect("Hidden")->SizeDelta(), glm::vec2(100, 100)) << "still in its delay";
  // Nine frames in all make 1.125 s, one frame more than the longest tween here needs.
  Frames(5);
  EXPECT_NEAR(glm::distance(Rect("Switch")->LocalPosition(), glm::vec3(10, 20, 0)), 0.0f, 1e-3);
  EXPECT_NEAR(glm::distance(Rect("Volume")->Position(), glm::vec3(100, 200, 0)), 0.0f, 1e-3);
  EXPECT_NEAR(glm::distance(Rect("Choice")->LocalPosition(), glm::vec3(1, 2, 3)), 0.0f, 1e-3);
  EXPECT_FLOAT_EQ(Rect("Input")->LocalPosition().z, 9.0f);
  EXPECT_NEAR(Rect("Panel")->Position().y, panelWorld.y + 40.0f, 1e-3);
  EXPECT_NEAR(Rect("Pulse")->LocalEulerAngles().z, 90.0f, 1e-3);
  EXPECT_EQ(Rect("Fit")->LocalScale(), glm::vec3(2, 2, 1));
  EXPECT_EQ(Rect("Hidden")->SizeDelta(), glm::vec2(30, 40));
  EXPECT_EQ(Rect("Panel/Photo")->AnchoredPosition(), glm::vec2(7, 8));
  // The path runs through three points, (0, 0), (10, 0) and (10, 10), and must end on the last.
  EXPECT_NEAR(glm::distance(Rect("Panel/Name")->LocalPosition(), glm::vec3(10, 10, 0)), 0.0f, 1e-4);
  EXPECT_EQ(title->FontSize(), 40.0f);
  EXPECT_EQ(icon->GetColor(), (engine::Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(Running(), 0);
}

TEST_F(TweenHelperTest, AnchoredMovesKeepTheOtherAxisAndMoveYGivesItsId) {
  // The y of 4 is not zero, so a move along x that also reset y would be noticed.
  Rect("Panel/Photo")->SetAnchoredPosition({3, 4});
  Run(R"lua(
    tweens:DOAnchoredPositionMoveX("Panel/Photo", 30, 1, false, 1, 1, false)
    idY = tweens:DOAnchoredPositionMoveY("Panel/Name", 50, 1, false, 1, 1, false)
  )lua");
  EXPECT_EQ(Global<std::string>("idY"), "12_7_Panel/Name_DOAnchoredPositionMoveY");
  Frames(8);
  EXPECT_EQ(Rect("Panel/Photo")->AnchoredPosition(), glm::vec2(30, 4));
  EXPECT_FLOAT_EQ(Rect("Panel/Name")->AnchoredPosition().y, 50.0f);
}

// One round is 0.5 s of shaking and 0.5 s of pause, or 8 frames, so two rounds take 16. The
// rotation starts at 10 rather than 0, to tell a return to the start from a reset to zero.
TEST_F(TweenHelperTest, ShakeLoopsWithItsPauseAndEndsWhereItStarted) {
  Rect("Pulse")->SetLocalEulerAngles({0, 0, 10});
  Run(R"lua(id = tweens:DORectTransformShakeRotation("Pulse", 0.5, 0, 0, 20, 0.5, 10, 30, true, 2, true))lua");
  EXPECT_EQ(Global<std::string>("id"), "12_7_Pulse_DORectTransformShakeRotation");
  float widest = 0.0f;
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    // The largest deviation over the shaking frames is kept, because a single sample might fall
    // close to the starting angle.
    widest = std::max(widest, std::fabs(Rect("Pulse")->LocalEulerAngles().z - 10.0f));
  }
  EXPECT_GT(widest, 1.0f);
  Frames(4);  // 1 s: the first round with its pause
  EXPECT_NEAR(Rect("Pulse")->LocalEulerAngles().z, 10.0f, 1e-3);
  EXPECT_EQ(Done(), "");
  Frames(8);
  EXPECT_EQ(Done(), "12/7");
}

TEST_F(TweenHelperTest, SequenceMoveRepeatsUntilItsIdIsKilled) {
  Rect("Panel/Photo")->SetAnchoredPosition({0, 0});
  Run(R"lua(id = tweens:DOSequenceMoveAnchoredPositionPath("Panel/Photo", 10, 0, 0.5, 0.25, 0, 0, 0.5))lua");
  // The id ends in DOSequenceMove, which is shorter than the method's name, so scripts need the
  // returned id and cannot build it from the call.
  EXPECT_EQ(Global<std::string>("id"), "12_7_Panel/Photo_DOSequenceMove");
  // 12.5 s is far longer than the times passed, which add up to 1.25 s, so a sequence without
  // repeats would have ended.
  Frames(100);
  EXPECT_EQ(Running(), 1);
  Run("tweens:KillTweenForID(id)");
  Frames(1);
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(Done(), "");
}

TEST_F(TweenHelperTest, SliderCountsInTheLabelAndRemovesItsTween) {
  auto* slider = Widget<engine::Slider>(m_Form, "Volume");
  // The template's maximum is 10, below the target of 100.
  slider->SetMaxValue(100);
  auto* label = Widget<engine::RichTextLabel>(m_Form, "Panel/Name");
  Run(R"lua(id = tweens:DOValueForSlider("Volume", "Panel/Name", 100, 1))lua");
  // The suffix here is DOFadeToRichText although the call was DOValueForSlider, another reason to
  // use the returned id.
  EXPECT_EQ(Global<std::string>("id"), "12_7_Volume_DOFadeToRichText");
  std::vector<std::string> shown;
  for (int i = 0; i < 9; ++i) {
    Frames(1);
    shown.push_back(label->GetText());
  }
  EXPECT_EQ(shown.back(), "100");
  EXPECT_EQ(std::to_string(static_cast<int>(std::trunc(slider->Value()))), "100");
  // The label may repeat a number between frames but must not count backwards.
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(std::stoi(shown[i - 1]), std::stoi(shown[i]));
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(Done(), "");
  // Both widgets are needed.
  Run(R"lua(assert(tweens:DOValueForSlider("Volume", "Nope", 1, 1) == ""))lua");
}

// A failed Lua assert raises an error, which Run reports as a test failure. Title and Panel/Icon
// do exist, so those calls cover a widget of the wrong kind.
TEST_F(TweenHelperTest, MissingWidgetsStartNothingAndIdsComeBackEmpty) {
  Run(R"lua(
    assert(tweens:DOFadeToImage("Nope", 0, 1, 1, true) == "")
    assert(tweens:DOFadeToImage("Title", 0, 1, 1, true) == "")  -- a label, not an image
    assert(tweens:DOFadeToRichText("Panel/Icon", 0, 1, 1, true) == "")
    assert(tweens:DOAnchoredPositionMoveY("Nope", 1, 1, false, 1, 1, true) == "")
    tweens:DOLocalMove("Nope", 1, 1, 1, 1, false, 1, 1, true)
  )lua");
  EXPECT_EQ(Running(), 0);
}

TEST_F(TweenHelperTest, ADestroyedWidgetTakesItsTweensAlong) {
  Run(R"lua(tweens:DOFadeToImage("Panel/Icon", 0, 1, 1, true))lua");
  Frames(1);
  world.Destroy(m_Form->GetTransform()->Find("Panel/Icon")->GetSceneObject());
  // Eleven frames in all exceed the tween's 8, so it would have completed and reported had it
  // survived its widget.
  Frames(10);
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(Done(), "");
}

TEST_F(TweenHelperTest, ALateCompletionNeverReachesTheNextOpening) {
  Run(R"lua(
    tweens:DOFadeToImage("Panel/Icon", 0, 1, 1, true)
    old = tweens
  )lua");
  Frames(2);
  Close();  // the opening ends; its tween goes on
  Open(8);  // the next opening may get the same pooled helpers
  Frames(10);
  // Alpha at 0 proves that the old tween ran to its end. The empty list below therefore means its
  // report was dropped, not that it was still to come.
  EXPECT_FLOAT_EQ(Widget<engine::Image>(m_Form, "Panel/Icon")->GetColor().a, 0.0f);
  EXPECT_EQ(Done(), "");
  // A handle of the ended opening raises instead of acting.
  try {
    // Calls DoString directly because Run would count the expected error as a failure.
    m_Env.DoString(R"lua(old:DOFadeToImage("Panel/Icon", 1, 1, 1, true))lua", "=late");
    ADD_FAILURE() << "no error";
  } catch (const lua::LuaError& e) {
    EXPECT_THAT(e.what(), HasSubstr("LuaUGuiTweenHelper of form 12 (serial id 7) is no longer valid"));
  }
  // The new opening's own tweens still report, with its ids.
  Run(R"lua(tweens:DOFadeToImage("Panel/Icon", 1, 0.25, 1, true))lua");
  Frames(3);
  EXPECT_EQ(Done(), "12/8");
}

TEST_F(TweenHelperTest, AnErroringCallbackIsLoggedAndTweensGoOn) {
  // Redefining the function is not enough: the open helper holds the old one, so the test closes
  // and opens again.
  Run(R"lua(function OnTween() error("bad callback") end)lua");
  Close();
  Open(9);
  Run(R"lua(
    tweens:DOFadeToImage("Panel/Icon", 0, 0.25, 1, true)
    tweens:DOFadeToRichText("Title", 0, 0.5, 1, true)
  )lua");
  // The icon's callback fails at frame 2, while the title still has 2 frames to go. Its alpha
  // reaching 0 shows that the error did not stop the other tween.
  Frames(5);
  EXPECT_EQ(Running(), 0);
  EXPECT_FLOAT_EQ(Widget<engine::RichTextLabel>(m_Form, "Title")->GetColor().a, 0.0f);
}

// Needs no fixture, as the null helper is refused without a world or a Lua environment.
TEST(TweenHelperCreate, RefusesAMissingUIHelper) {
  try {
    LuaUGuiTweenHelper::Create(nullptr, {});
    ADD_FAILURE() << "no error";
  } catch (const framework::FrameworkException& e) {
    EXPECT_STREQ(e.what(), "luaUGuiHelper is invalid.");
  }
}

}  // namespace
}  // namespace Brackenly::UI::test
