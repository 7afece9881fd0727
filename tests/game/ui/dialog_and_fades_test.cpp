/*
 * Drives the native dialog, the progress form and the fade routines through live engine objects
 * and reads the outcome back from them. The dialog tests boot a game world through the shared
 * fixture, open the dialog from a parameter struct and inspect named children below its transform,
 * so they depend on the object names in the dialog template. The fade tests skip that boot: a bare
 * world holds an object with a routine runner, and time moves only when a test steps it, which
 * makes progress predictable frame by frame.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/ui_types.h"
#include "game/ui/update_resource_form.h"
#include "tests/game/ui/game_ui_fixture.h"

namespace Brackenly::UI::test {
namespace {

class DialogTest : public GameUIFixture {
 protected:
  void SetUp() override { Boot(); }
  // Resolves the path below the open native dialog without a null check on the way, so call it
  // only while a dialog exists and with a path its template has.
  static engine::SceneObject* Part(const char* path) {
    return UIExtension::NativeDialog()->GetTransform()->Find(path)->GetSceneObject();
  }
  static std::string Text(const char* path) { return Part(path)->GetComponent<engine::TextLabel>()->GetText(); }
};

TEST_F(DialogTest, ModesShowOrHideTheCancelButton) {
  DialogParams params;
  // Mode 2 is the one-button form: cancel is hidden and confirm stays. Mode 1, used further down,
  // brings cancel back.
  params.Mode = 2;
  params.Title = "No network";
  UIExtension::OpenNativeDialog(params);
  DialogForm* dialog = UIExtension::NativeDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(dialog->DialogMode(), 2);
  EXPECT_FALSE(Part("Panel/ButtonCancel")->ActiveSelf());
  EXPECT_TRUE(Part("Panel/ButtonConfirm")->ActiveSelf());
  EXPECT_EQ(Text("Panel/Title"), "No network");

  dialog->OnConfirmButtonClick();  // no callback: skipped, still shown
  EXPECT_TRUE(dialog->GetSceneObject()->ActiveSelf());
  // Called as a method because the cancel button is hidden in this mode. Closing only deactivates
  // the object, so the dialog pointer stays usable afterwards.
  dialog->OnCancelButtonClick();
  EXPECT_FALSE(dialog->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(Part("Panel/ButtonCancel")->ActiveSelf());  // closing leaves the button alone

  params.Mode = 1;
  UIExtension::OpenDialog(*GameEntry::UI(), params);
  EXPECT_EQ(UIExtension::NativeDialog(), dialog);  // reused
  EXPECT_TRUE(Part("Panel/ButtonCancel")->ActiveSelf());

  params.Mode = 7;  // other modes leave the button as it is
  UIExtension::OpenNativeDialog(params);
  EXPECT_TRUE(Part("Panel/ButtonCancel")->ActiveSelf());
}

TEST_F(DialogTest, ButtonsRunTheirCallbacksWithTheUserDataAndCancelCloses) {
  std::vector<std::string> calls;
  DialogParams params;
  params.Message = "Update?";
  params.PauseGame = true;
  params.UserData = "ctx";
  params.ConfirmText = "Update";
  params.OnClickConfirm = [&](const std::any& u) { calls.push_back("confirm " + std::any_cast<std::string>(u)); };
  params.OnClickCancel = [&](const std::any& u) { calls.push_back("cancel " + std::any_cast<std::string>(u)); };
  UIExtension::OpenNativeDialog(params);
  DialogForm* dialog = UIExtension::NativeDialog();
  EXPECT_TRUE(GameEntry::Base()->IsGamePaused());
  EXPECT_EQ(Text("Panel/ButtonConfirm/Text"), "Update");
  EXPECT_EQ(Text("Panel/Message"), "Update?");

  // The template's buttons are wired to the handlers.
  Part("Panel/ButtonConfirm")->GetComponent<engine::Button>()->OnClick().Invoke();
  EXPECT_TRUE(dialog->GetSceneObject()->ActiveSelf());
  Part("Panel/ButtonCancel")->GetComponent<engine::Button>()->OnClick().Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"confirm ctx", "cancel ctx"}));
  EXPECT_FALSE(dialog->GetSceneObject()->ActiveSelf());
  // Cancelling lifts the pause that opening applied and resets the form, so the message and user
  // data of this opening cannot show up in the next one.
  EXPECT_FALSE(GameEntry::Base()->IsGamePaused());
  EXPECT_EQ(Text("Panel/Message"), "");
  EXPECT_FALSE(dialog->UserData().has_value());
  EXPECT_EQ(Text("Panel/ButtonConfirm/Text"), "OK");  // the default, text id 101

  // An empty confirm text shows the default too.
  UIExtension::OpenNativeDialog(DialogParams{});
  EXPECT_EQ(Text("Panel/ButtonConfirm/Text"), "OK");
}

TEST_F(DialogTest, ClosingTheNativeDialogDestroysItAndTheNextOpenBuildsAFreshOne) {
  DialogParams params;
  params.PauseGame = true;
  UIExtension::OpenNativeDialog(params);
  // A weak handle can still be asked about the object after it is destroyed; a raw pointer could
  // not.
  auto first = engine::WeakFrom(UIExtension::NativeDialog()->GetSceneObject());
  // Unlike the cancel button, this drops the dialog altogether and leaves the pause in place. The
  // static pointer is null at once, while the object need only be gone after a frame has run.
  UIExtension::CloseNativeDialog(*GameEntry::UI());
  EXPECT_EQ(UIExtension::NativeDialog(), nullptr);
  EXPECT_TRUE(GameEntry::Base()->IsGamePaused());  // not undone
  Frames(1);
  EXPECT_FALSE(engine::IsValid(first));
  UIExtension::OpenNativeDialog(DialogParams{});
  ASSERT_NE(UIExtension::NativeDialog(), nullptr);
}

TEST_F(DialogTest, TheProgressFormShowsProgressAndDescription) {
  auto* tree = GameEntry::BuiltinData()->UpdateResourceFormTemplate().get();
  ASSERT_NE(tree, nullptr);
  engine::SceneObject* instance = engine::Instantiate(*tree, m_World);
  auto* form = instance->GetComponent<UpdateResourceForm>();
  // The fraction reaches the slider unchanged, and the description is the caller's own text, not
  // worked out from the fraction.
  form->SetProgress(0.25F, "1/4");
  EXPECT_FLOAT_EQ(instance->GetTransform()->Find("Progress")->GetSceneObject()->GetComponent<engine::Slider>()->Value(), 0.25F);
  EXPECT_EQ(instance->GetTransform()->Find("Description")->GetSceneObject()->GetComponent<engine::TextLabel>()->GetText(), "1/4");
}

// Fades run on a routine runner in a world stepped at 30 frames per second.
class FadeTest : public ::testing::Test {
 protected:
  FadeTest() {
    engine::RegisterUiTypes(m_World.Types());
    // The rect transform is needed by the scale fade, which works on GetRectTransform().
    m_Object = m_World.CreateObject("Button", nullptr, engine::TransformKind::Rect);
    m_Runner = m_Object->AddComponent<RoutineRunner>();
    m_Group = m_Object->AddComponent<engine::CanvasGroup>();
  }
  // Frames until the routine finished (at most `limit`).
  int RunUntilDone(int id, int limit = 100) {
    // Returns 0 if the routine had already finished. Reaching the limit gives the same number as
    // finishing in that very frame, so a caller should also check the final value.
    int frames = 0;
    while (m_Runner->Routines().IsRunning(id) && frames < limit) {
      m_World.Step(1.0 / 30);
      ++frames;
    }
    return frames;
  }
  engine::World m_World;
  engine::SceneObject* m_Object;
  RoutineRunner* m_Runner;
  engine::CanvasGroup* m_Group;
};

TEST_F(FadeTest, AOneSecondFadeTakesAboutThirtyStepsAndEndsExactly) {
  m_Group->SetAlpha(0.0F);
  const int id = m_Runner->StartRoutine(UIExtension::FadeToAlpha(*m_Group, 1.0F, 1.0F));
  m_World.Step(1.0 / 30);
  // Going from 0 to 1 in one second adds 1/30, about 0.0333, per step, so the second step reads
  // about 0.0667.
  EXPECT_NEAR(m_Group->Alpha(), 1.0F / 30, 1e-5);  // the first step already advances
  m_World.Step(1.0 / 30);
  EXPECT_NEAR(m_Group->Alpha(), 2.0F / 30, 1e-5);
  const int frames = 2 + RunUntilDone(id);
  // The range leaves room for rounding: thirty additions of 1/30 may end just below 1 and need a
  // further step.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
  // Compared exactly, because the fade must land on its target and not on the accumulated sum.
  EXPECT_EQ(m_Group->Alpha(), 1.0F);
}

TEST_F(FadeTest, ScaleAndSliderFadesShareTheSchemeAndZeroDurationJumps) {
  auto* rect = m_Object->GetRectTransform();
  // The scale starts at 1, so the first step adds (1/30) / 0.5 = 1/15 on each axis.
  const int scale = m_Runner->StartRoutine(UIExtension::FadeToScale(*rect, {2, 2, 2}, 0.5F));
  engine::SceneObject* sliderObject = m_World.CreateObject("Slider", nullptr, engine::TransformKind::Rect);
  auto* slider = sliderObject->AddComponent<engine::Slider>();
  const int value = m_Runner->StartRoutine(UIExtension::SmoothValue(*slider, 0.5F, 0.0F));
  m_World.Step(1.0 / 30);
  EXPECT_EQ(slider->Value(), 0.5F);
  EXPECT_FALSE(m_Runner->Routines().IsRunning(value));
  EXPECT_NEAR(rect->LocalScale().x, 1.0F + 1.0F / 15, 1e-5);
  EXPECT_EQ(rect->LocalScale().x, rect->LocalScale().z);
  RunUntilDone(scale);
  EXPECT_EQ(rect->LocalScale(), glm::vec3(2, 2, 2));
}

TEST_F(FadeTest, APausedGameMakesNoProgressAndStoppedFadesStop) {
  m_World.GetTime().SetTimeScale(0.0);
  const int id = m_Runner->StartRoutine(UIExtension::FadeToAlpha(*m_Group, 0.0F, 0.2F));
  // Ten frames are longer than the fade, which needs about six (0.2 s at 30 per second), so a fade
  // running on unscaled time would be finished here.
  m_World.RunFrames(10, 1.0 / 30);
  EXPECT_EQ(m_Group->Alpha(), 1.0F);
  // True shows that the routine was still waiting and had not ended unnoticed.
  EXPECT_TRUE(m_Runner->StopRoutine(id));
  m_World.GetTime().SetTimeScale(1.0);
  m_World.RunFrames(10, 1.0 / 30);
  EXPECT_EQ(m_Group->Alpha(), 1.0F);
  // A destroyed target ends its routine.
  const int again = m_Runner->StartRoutine(UIExtension::FadeToAlpha(*m_Group, 0.0F, 1.0F));
  // Only the group is destroyed, since the runner sits on the same object and must live on to drop
  // the routine. m_Group dangles from here on.
  m_World.DestroyImmediate(m_Group);
  m_World.Step(1.0 / 30);
  EXPECT_FALSE(m_Runner->Routines().IsRunning(again));
}

}  // namespace
}  // namespace Brackenly::UI::test
