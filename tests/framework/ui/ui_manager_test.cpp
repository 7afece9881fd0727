/*
 * Drives the UI manager through opening, covering, closing, pooling and shutdown of forms. `Open`
 * only requests a form; `Frame` lets the resource load arrive and updates the manager, after which
 * the form can be looked up by serial id. The tests judge the results by the order of the logic
 * hooks in a shared log, the depths each form was given, and the reference counts of the assets.
 * Closing takes effect at once, but the instance returns to the pool at the manager's next update,
 * and several tests depend on that gap.
 */
#include <gtest/gtest.h>

#include "framework/event/event_pool.h"
#include "framework/pool/reference_pool.h"
#include "framework/ui/ui_events.h"
#include "tests/framework/ui/ui_test_fixture.h"

namespace framework::test {
namespace {

using Log = std::vector<std::string>;

// Empties the shared log as it reads it, so each expectation sees just the hooks since the
// previous call. Calling it without using the result drops the hooks of the setup.
Log TakeLog() {
  Log log = HookLog();
  HookLog().clear();
  return log;
}

TEST_F(UIManagerFixture, OpeningLoadsAsynchronouslyAndReportsSuccessWithUserData) {
  std::vector<std::pair<int, std::string>> successes;
  UIManagerCallbacks callbacks;
  callbacks.OpenUIFormSuccess = [&](UIForm& form, float, const std::any& userData) {
    successes.emplace_back(form.SerialId(), std::any_cast<std::string>(userData));
  };
  m_Manager.SetCallbacks(callbacks);

  EXPECT_EQ(Open("A", false, std::string("first")), 1);
  EXPECT_EQ(Open("B", false, std::string("second")), 2);
  EXPECT_TRUE(m_Manager.IsLoadingUIForm(1));
  // A form can be looked up by asset name as well as by serial id, also while loading.
  EXPECT_TRUE(m_Manager.IsLoadingUIForm("B.template"));
  EXPECT_FALSE(m_Manager.HasUIForm(1));

  Frame();
  EXPECT_FALSE(m_Manager.IsLoadingUIForm(1));
  ASSERT_TRUE(m_Manager.HasUIForm(1));
  EXPECT_EQ(m_Manager.GetUIForm("B.template")->SerialId(), 2);
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{1, "first"}, {2, "second"}}), successes);
  UIForm* form = m_Manager.GetUIForm(1);
  EXPECT_EQ(form->GetUIGroup()->Name(), "Default");
  EXPECT_EQ(form->GetTransform()->GetParent(), m_GroupHelper->GetTransform());
  // The open form keeps one reference to its template.
  EXPECT_EQ(m_Resources.GetAssetReferenceCount("A.template"), 1);
  EXPECT_EQ(m_GroupHelper->DepthsSet, std::vector<int>{2});
}

TEST_F(UIManagerFixture, FailuresAreReportedWithTheRequestAndFiredAsEvents) {
  EventPool events;
  // The second argument becomes the sender that the handler checks.
  m_Manager.SetEventPool(&events, this);
  std::vector<std::string> seen;
  EventSubscription failure(events, OpenUIFormFailureEventArgs::EventId, [&](const void* sender, const GameEventArgs& e) {
    const auto& args = static_cast<const OpenUIFormFailureEventArgs&>(e);
    EXPECT_EQ(sender, this);
    seen.push_back(std::to_string(args.Request.SerialId) + " " + args.Request.UIGroupName + " " +
                   std::any_cast<std::string>(args.Request.UserData) + " " + args.ErrorMessage);
  });
  LogCapture log;

  Open("Missing", true, std::string("why"));
  Frame();
  events.Update(0, 0);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_NE(seen[0].find("1 Default why"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("Missing.template"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("NotExist"), std::string::npos) << seen[0];
  EXPECT_FALSE(m_Manager.IsLoadingUIForm(1));

  // Not an object tree: the helper refuses it; the asset is given back.
  WriteFile(m_Root.Path() / "Plain.bytes", "x");
  // The file exists, so the load succeeds and the refusal comes afterwards. That path has an asset
  // to return, hence the reference count check.
  m_Manager.OpenUIForm("Plain.bytes", "Default", 0, false, std::string("plain"));
  Frame();
  events.Update(0, 0);
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_NE(seen[1].find("not a template"), std::string::npos) << seen[1];
  EXPECT_EQ(m_Resources.GetAssetReferenceCount("Plain.bytes"), 0);
}

TEST_F(UIManagerFixture, CoveredFormsArePausedOnlyBelowAFormThatPausesThem) {
  const int a = Open("A");
  const int b = Open("B", /*pauseCovered=*/true);
  Frame();
  TakeLog();
  const int c = Open("C");
  Frame();
  // C on top, B covered but running, A below B paused and covered.
  EXPECT_EQ(TakeLog(), (Log{"C(Clone):OnInit", "C(Clone):OnOpen", "C(Clone):OnResume", "C(Clone):OnReveal",
                            "B(Clone):OnCover"}));
  // A paused form is inactive, while B is covered but stays visible.
  EXPECT_FALSE(m_Manager.GetUIForm(a)->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(m_Manager.GetUIForm(b)->GetSceneObject()->ActiveSelf());

  m_Manager.CloseUIForm(c);
  // C runs through its own hooks before B is revealed. A logs nothing, as B still pauses it.
  EXPECT_EQ(TakeLog(), (Log{"C(Clone):OnCover", "C(Clone):OnPause", "C(Clone):OnClose", "B(Clone):OnReveal"}));

  // A to the top: it resumes and B (which does not pause A anymore) is covered.
  m_Manager.RefocusUIForm(*m_Manager.GetUIForm(a));
  EXPECT_EQ(TakeLog(), (Log{"A(Clone):OnResume", "A(Clone):OnReveal", "B(Clone):OnCover", "A(Clone):OnRefocus"}));

  // A paused group pauses everything; unpausing restores the same state.
  m_Manager.GetUIGroup("Default")->SetPause(true);
  // B was already covered, so it is only paused; A, on top, is covered as well.
  EXPECT_EQ(TakeLog(), (Log{"A(Clone):OnCover", "A(Clone):OnPause", "B(Clone):OnPause"}));
  m_Manager.GetUIGroup("Default")->SetPause(false);
  EXPECT_EQ(TakeLog(), (Log{"A(Clone):OnResume", "A(Clone):OnReveal", "B(Clone):OnResume"}));
}

TEST_F(UIManagerFixture, DepthsFollowTheStackAndTheGroupDepth) {
  const int a = Open("A");
  const int b = Open("B");
  Frame();
  // Each pair is the group's depth, then the form's place in the stack counted from 1 at the
  // bottom. Forms opened later are higher.
  EXPECT_EQ(Logic(a)->Depths.back(), std::make_pair(2, 1));
  EXPECT_EQ(Logic(b)->Depths.back(), std::make_pair(2, 2));
  EXPECT_EQ(m_Manager.GetUIForm(b)->DepthInUIGroup(), 2);

  m_Manager.RefocusUIForm(*m_Manager.GetUIForm(a));
  // Refocusing A swaps the places: A moves to 2 and B drops to 1.
  EXPECT_EQ(Logic(a)->Depths.back(), std::make_pair(2, 2));
  EXPECT_EQ(Logic(b)->Depths.back(), std::make_pair(2, 1));

  m_Manager.GetUIGroup("Default")->SetDepth(5);
  EXPECT_EQ(m_GroupHelper->DepthsSet, (std::vector<int>{2, 5}));
  EXPECT_EQ(Logic(a)->Depths.back(), std::make_pair(5, 2));

  m_Manager.CloseUIForm(a);
  // B is alone now and stays at 1, with the group's new depth of 5.
  EXPECT_EQ(Logic(b)->Depths.back(), std::make_pair(5, 1));
}

TEST_F(UIManagerFixture, OpenFormsUpdateOncePerFrameAndPausedOnesNot) {
  const int a = Open("A");
  const int b = Open("B", /*pauseCovered=*/true);
  Frame();  // both open during the resource frame, then one update each
  for (int i = 0; i < 4; ++i) m_Manager.Update(0.1F, 0.1F);
  // One update from `Frame` plus four from the loop.
  EXPECT_EQ(Logic(b)->Updates, 5);
  EXPECT_EQ(Logic(a)->Updates, 0);  // paused below B
}

TEST_F(UIManagerFixture, ClosedInstancesAreRecycledAtTheNextUpdateAndReused) {
  const int first = Open("A");
  Frame();
  engine::SceneObject* instance = m_Manager.GetUIForm(first)->GetSceneObject();
  m_Manager.CloseUIForm(first);
  // The instance is hidden on closing, though it is not recycled until the update below.
  EXPECT_FALSE(instance->ActiveSelf());
  EXPECT_FALSE(m_Manager.HasUIForm(first));
  TakeLog();

  m_Manager.Update(0.1F, 0.1F);
  EXPECT_EQ(TakeLog(), Log{"A(Clone):OnRecycle"});
  EXPECT_EQ(m_Manager.InstanceCount(), 1);

  // The pooled instance opens at once, without a load or a second init.
  const int second = Open("A");
  EXPECT_FALSE(m_Manager.IsLoadingUIForm(second));
  ASSERT_TRUE(m_Manager.HasUIForm(second));
  EXPECT_EQ(m_Manager.GetUIForm(second)->GetSceneObject(), instance);
  EXPECT_TRUE(instance->ActiveSelf());
  EXPECT_EQ(TakeLog(), (Log{"A(Clone):OnOpen", "A(Clone):OnResume", "A(Clone):OnReveal"}));
  // Reuse takes no further reference: the pooled instance still holds the one from its first load.
  EXPECT_EQ(m_Resources.GetAssetReferenceCount("A.template"), 1);

  // Closed and reopened in one frame: the instance is not back yet.
  m_Manager.CloseUIForm(second);
  // The closed instance is still waiting for its recycling, so this request needs a second one,
  // which makes the count 2.
  Open("A");
  Frame();
  EXPECT_EQ(m_Manager.InstanceCount(), 2);
}

TEST_F(UIManagerFixture, ThePoolReleasesBeyondCapacityAndAfterExpiry) {
  m_Manager.SetInstanceCapacity(1);
  const int a = Open("A");
  const int b = Open("B");
  Frame();
  m_Manager.CloseUIForm(a);
  m_Manager.CloseUIForm(b);
  m_Manager.Update(0, 0);  // both back in the pool: one over capacity
  EXPECT_EQ(m_Manager.InstanceCount(), 1);
  EXPECT_EQ(m_FormHelper->Released, 1);
  // The two counts are added because the test leaves open which of the two instances was released.
  EXPECT_EQ(m_Resources.GetAssetReferenceCount("A.template") + m_Resources.GetAssetReferenceCount("B.template"), 1);

  m_Manager.SetInstanceExpireTime(2.0F);
  m_Manager.SetInstanceAutoReleaseInterval(1.0F);
  // The release interval of 1 s has passed, but the instance has been idle for 1.5 s, short of the
  // 2 s expiry, so it stays.
  m_Manager.Update(1.5F, 1.5F);
  EXPECT_EQ(m_Manager.InstanceCount(), 1);
  // Idle time is now 2.5 s and another interval is over, so the last instance goes.
  m_Manager.Update(1.0F, 1.0F);
  EXPECT_EQ(m_Manager.InstanceCount(), 0);
  EXPECT_EQ(m_FormHelper->Released, 2);
}

TEST_F(UIManagerFixture, ClosingALoadingFormCancelsItAndGivesTheAssetBack) {
  int successes = 0;
  UIManagerCallbacks callbacks;
  callbacks.OpenUIFormSuccess = [&](UIForm&, float, const std::any&) { ++successes; };
  m_Manager.SetCallbacks(callbacks);
  const int a = Open("A");
  m_Manager.CloseUIForm(a);
  EXPECT_FALSE(m_Manager.IsLoadingUIForm(a));
  const int b = Open("B");
  m_Manager.CloseAllLoadingUIForms();
  // The loads of both cancelled forms arrive here; they must give back their assets without
  // creating an instance or reporting a success.
  Frame();
  EXPECT_EQ(successes, 0);
  EXPECT_FALSE(m_Manager.HasUIForm(a));
  EXPECT_FALSE(m_Manager.HasUIForm(b));
  EXPECT_EQ(m_Resources.GetAssetReferenceCount("A.template"), 0);
  EXPECT_EQ(m_Manager.InstanceCount(), 0);
}

TEST_F(UIManagerFixture, MisuseThrowsNamingWhatIsWrong) {
  // Returns the text of the exception, or "no exception", so a call that fails to throw shows up
  // as a plain mismatch. Other exception types pass through and fail the test.
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const FrameworkException& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  EXPECT_EQ(message([&] { m_Manager.OpenUIForm("A.template", "Nowhere"); }), "UI group 'Nowhere' is not exist.");
  EXPECT_EQ(message([&] { m_Manager.CloseUIForm(42); }), "Can not find UI form '42'.");
  const int a = Open("A");
  Frame();
  // The reference is used again after closing. That works because no update runs in between, so
  // the instance has not been recycled.
  UIForm& form = *m_Manager.GetUIForm(a);
  m_Manager.CloseUIForm(form);
  EXPECT_EQ(message([&] { m_Manager.CloseUIForm(form); }), "UI form [1] 'A.template' is not open.");
  // A duplicate group name is reported by the return value, not by an exception.
  EXPECT_FALSE(m_Manager.AddUIGroup("Default", 1, m_GroupHelper));
}

TEST_F(UIManagerFixture, ShutdownClosesFormsAsShutdownAndReleasesEveryInstance) {
  Open("A");
  Open("B");
  Frame();
  TakeLog();
  Open("C");  // still loading at shutdown: its asset comes back on arrival
  m_Manager.Shutdown();
  Log log = TakeLog();
  // Searches the log instead of comparing all of it, so the closing order of the forms is not
  // fixed here.
  EXPECT_NE(std::find(log.begin(), log.end(), "A(Clone):OnClose(shutdown)"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "B(Clone):OnClose(shutdown)"), log.end());
  EXPECT_EQ(m_Manager.InstanceCount(), 0);
  EXPECT_EQ(m_Manager.UIGroupCount(), 0);
  // Lets the load of C finish after the shutdown; its reference must be returned although the
  // manager has no groups left.
  m_Resources.Update(0, 0);
  EXPECT_EQ(m_Resources.GetAssetReferenceCount("C.template"), 0);
}

}  // namespace
}  // namespace framework::test
