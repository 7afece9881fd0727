// The scripts' entity helper end to end: Lua shows, finds, attaches, hides
// and re-shows every display model, hears of each show's outcome, runs
// timers and receives clicks; bad requests raise clear errors and leave no
// pooled record behind.
#include "game/entity/lua_entity_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/entity/entity_events.h"
#include "game/entity/game_role_entity_model.h"
#include "tests/game/entity/entity_fixture.h"

namespace Brackenly::Entity::test {
namespace {

// Fixture whose Lua globals act as the observer: record(kind) returns a callback that appends
// "kind id" to log, and drain() joins the entries with ";" and empties the log, so each Drain
// covers only what happened since the previous one. Comparing that one string checks the
// callbacks, their ids and their order together.
class LuaEntityHelperTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    BootEntities();
    Run(R"(
      eh = Brackenly.GameEntry.LuaMgr.GetLuaEntityHelper
      ext = Brackenly.EntityExtension
      entities = Brackenly.GameEntry.Entity
      log = {}
      function record(kind) return function(id) log[#log + 1] = kind .. " " .. id end end
      function drain() local s = table.concat(log, ";") log = {} return s end
    )");
  }
  // Kept out of SetUp so that a test can call the helper before LuaSetInit has run. A show
  // requested without it raises an error.
  void Arm() { Run("eh:LuaSetInit(record('shown'), record('failed'))"); }
  std::string Drain() { return Eval("drain()"); }
  // Sums the handlers of both show events, so a subscription left behind on either one shows up in
  // the count.
  int ShowHandlers() {
    return GameEntry::Event()->Count(framework::ShowEntitySuccessEventArgs::EventId) +
           GameEntry::Event()->Count(framework::ShowEntityFailureEventArgs::EventId);
  }
};

TEST_F(LuaEntityHelperTest, ScriptsShowFindHideAndReShowEveryModel) {
  Arm();
  Run(R"(
    eh:ShowGameRoleEntityModel(1, 3, "Role", 1, 2, 0)
    eh:ShowGameVampireRoleEntityModel(2, 4, "Role", 0, 0, 0)
    eh:ShowGameLineEntityModel(3, 5, "Line", 0, 0, 0)
    eh:ShowGameRoleEmojiEntityModel(4, 1, "Emoji", 0, 1, 0)
    eh:ShowInvestBuildingEntity(5, 6, "Building", 30, 0, 0)
  )");
  // Shows finish in later frames, so the log has nothing to compare until these steps have run.
  Frames(3);
  EXPECT_EQ(Drain(), "shown 1;shown 2;shown 3;shown 4;shown 5");
  // The getters are typed lookups: id 2 is found both as a role card and as a vampire card, id 1
  // is no vampire card, and a wrong type (1 as a building) or an unused id (99) gives nil instead
  // of an error. The nil heads and sprite must be accepted as well, or the asserts after them
  // would not be reached.
  Run(R"(
    local role = eh:GetGameRoleEntityModel(1)
    assert(role.Id == 1 and role.TypeId == 3)
    role:SetAge(30) role:SetMoneyInfo("{0}{1}", 2.5, "K") role:SetJailState(true) role:SetDeathState()
    role:PlayMoneyAnimation() role:PlayEventAnimation(0.1) role:SetNormalState() role:SetHead(nil) role:SetPetHead(nil)
    local vampire = eh:GetGameVampireRoleEntityModel(2)
    vampire:SetBestialityValue(1.7) vampire:SetAge(300) vampire:SetDeathState()
    assert(eh:GetGameRoleEntityModel(2) ~= nil, "a vampire card is a role card")
    assert(eh:GetGameVampireRoleEntityModel(1) == nil, "a role card is no vampire")
    local line = eh:GetGameLineEntityModel(3)
    line:SetLineStartPoint(1, 2, 0) line:SetLineEndPoint(-1, 0, 0) line:ShowLine()
    assert(eh:GetGameRoleEmojiEntityModel(4).Id == 4)
    local building = eh:GetInvestBuildingEntity(5)
    building:SetGrayScale() building:SetNormal() building:SetSprite(nil)
    assert(building:GetUIState().SceneObject.Name == "UIState")
    assert(eh:GetInvestBuildingEntity(1) == nil and eh:GetGameLineEntityModel(99) == nil)
  )");
  auto* role = dynamic_cast<GameRoleEntityModel*>(Entities().GetEntity(1));
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(role->CachedTransform()->LocalPosition(), glm::vec3(1, 2, 0));

  // Attach the emoji to the role card, then hide the card: its child goes too.
  Run("ext.AttachEntity(entities, eh:GetGameRoleEmojiEntityModel(4), 1, 'Animation')");
  EXPECT_EQ(Entities().GetParentEntity(4), role);
  Run("eh:HideEntity(1)");
  Run("assert(eh:GetGameRoleEntityModel(1) == nil and eh:GetGameRoleEmojiEntityModel(4) == nil)");
  EXPECT_FALSE(Entities().HasEntity(4));

  Run("eh:ShowGameRoleEntityModel(1, 3, 'Role', 0, 0, 0) eh:ShowGameRoleEmojiEntityModel(4, 1, 'Emoji', 0, 0, 0)");
  Frames(2);
  EXPECT_EQ(Drain(), "shown 1;shown 4") << "pooled instances come back at once";
  // The same address as before the hide shows that the pooled instance was reused. Its position
  // must then be the requested (0, 0, 0), not the (1, 2, 0) left from its first showing.
  EXPECT_EQ(Entities().GetEntity(1), role);
  EXPECT_EQ(role->CachedTransform()->LocalPosition(), glm::vec3(0));
  // Ids 2, 3 and 5 have stayed shown since the first chunk, and 1 and 4 are shown again, so each
  // of the five hides meets a shown entity.
  for (int id = 1; id <= 5; ++id) Run("eh:HideEntity(" + std::to_string(id) + ")");
  EXPECT_EQ(Entities().EntityCount(), 0);
  // Data records and timer tasks are counted apart from the entities, so an entity count of zero
  // alone would not reveal one that was kept.
  EXPECT_EQ(InUse<EntityData>(), 0);
  EXPECT_EQ(InUse<TimerTask>(), 0);
}

TEST_F(LuaEntityHelperTest, FailedShowsReportTheIdAndUnknownTypesReportNothing) {
  Arm();
  // Two ways to fail: type 2 is accepted and fails later through the failure callback, while type
  // 404 is not even loading after the call, so id 8 has no outcome to report.
  Run("eh:ShowGameRoleEntityModel(7, 2, 'Role', 0, 0, 0) eh:ShowGameRoleEntityModel(8, 404, 'Role', 0, 0, 0)");
  EXPECT_FALSE(Entities().IsLoadingEntity(8));
  Frames(3);
  EXPECT_EQ(Drain(), "failed 7");
  Run("assert(eh:GetGameRoleEntityModel(7) == nil and eh:GetGameRoleEntityModel(8) == nil)");
  EXPECT_EQ(InUse<EntityData>(), 0) << "neither request keeps its record";
}

TEST_F(LuaEntityHelperTest, BadRequestsRaiseTheManagersMessagesAndLeakNothing) {
  Arm();
  Run("eh:ShowGameRoleEmojiEntityModel(1, 1, 'Emoji', 0, 0, 0)");
  Frames(2);
  // Drops the first "shown 1", so that the final check covers only the shows made further down.
  Drain();
  EXPECT_EQ(Eval("errorOf(function() eh:ShowGameRoleEmojiEntityModel(1, 1, 'Emoji', 0, 0, 0) end)"),
            "Failed to show entity 1: it is already shown.");
  EXPECT_EQ(Eval("errorOf(function() eh:ShowGameRoleEmojiEntityModel(2, 1, 'Nowhere', 0, 0, 0) end)"),
            "Failed to show entity 2: entity group 'Nowhere' does not exist.");
  EXPECT_EQ(Eval("errorOf(function() eh:HideEntity(9) end)"),
            "Failed to hide entity 9: it is neither shown nor being loaded.");
  Run("eh:HideEntity(1)");
  EXPECT_EQ(Eval("errorOf(function() eh:HideEntity(1) end)"),
            "Failed to hide entity 1: it is neither shown nor being loaded.");
  // Both ids must be free here: 1 has been hidden, and the refused show of 2 must not have
  // reserved it.
  Run("eh:ShowGameRoleEmojiEntityModel(1, 1, 'Emoji', 0, 0, 0) eh:ShowGameRoleEmojiEntityModel(2, 1, 'Emoji', 0, 0, 0)");
  Frames(2);
  // The script keeps child, so it can still pass it on after that entity is hidden. At first only
  // the parent is gone and the message names entity 1. Once id 2 is hidden too, both are gone, and
  // the message about the child shows that the child is checked before the parent.
  Run("child = eh:GetGameRoleEmojiEntityModel(2) eh:HideEntity(1)");
  EXPECT_EQ(Eval("errorOf(function() ext.AttachEntity(entities, child, 1, '') end)"),
            "Failed to attach to entity 1: it is not shown.");
  Run("eh:HideEntity(2)");
  EXPECT_EQ(Eval("errorOf(function() ext.AttachEntity(entities, child, 1, '') end)"),
            "Failed to attach entity 2 to entity 1: it is not a shown entity.");
  EXPECT_EQ(InUse<EntityData>(), 0);
  // A request that raises does not also call the failure callback, so the log holds just the two
  // successful shows.
  EXPECT_EQ(Drain(), "shown 1;shown 2");
}

TEST_F(LuaEntityHelperTest, HidingAnEntityWhileItLoadsCancelsItQuietly) {
  Arm();
  // Both calls run in one chunk with no frame between them, so the hide meets an entity that is
  // still loading. That is no error, and neither callback runs afterwards.
  Run("eh:ShowGameLineEntityModel(3, 5, 'Line', 0, 0, 0) eh:HideEntity(3)");
  Frames(3);
  EXPECT_EQ(Drain(), "");
  EXPECT_FALSE(Entities().HasEntity(3));
  EXPECT_EQ(InUse<EntityData>(), 0);
}

TEST_F(LuaEntityHelperTest, TimersAndClicksReachTheScriptsUntilTheCardIsHidden) {
  engine::EventSystem& pointer = PointerWorld();
  Arm();
  Run(R"(
    eh:ShowGameRoleEntityModel(1, 3, "Role", 2, 0, 0)
    eh:ShowGameRoleEmojiEntityModel(2, 1, "Emoji", 0, 0, 0)
  )");
  Frames(2);
  Run(R"(
    drain()
    local role = eh:GetGameRoleEntityModel(1)
    role:Initialize(record("click"))
    role:AddTimerTask(1, Brackenly.TimerType.Once, 0.05, record("once"))
    eh:GetGameRoleEmojiEntityModel(2):AddTimerTask(7, Brackenly.TimerType.Loop, 0.1, record("loop"))
  )");
  // Six steps of 0.02 s make 0.12 s: the 0.05 s timer fires in the third step (0.06) and does not
  // repeat, and the 0.1 s loop fires once, in the sixth.
  Frames(6, 0.02);
  EXPECT_EQ(Drain(), "once 1;loop 2");
  // The view maps 100 pixels to one world unit around x = 500, so (700 - 500) / 100 = 2 hits the
  // card placed at x = 2, and 300 gives -2, where nothing stands.
  pointer.Click({700, 500});  // world (2, 0): the card
  pointer.Click({300, 500});  // world (-2, 0): nothing
  EXPECT_EQ(Drain(), "click 1");

  // Hiding must drop the click callback along with the card, otherwise the pooled instance would
  // go on calling the function given for its earlier showing.
  Run("eh:HideEntity(1) eh:ShowGameRoleEntityModel(1, 3, 'Role', 2, 0, 0)");
  Frames(2);
  Drain();
  pointer.Click({700, 500});
  EXPECT_EQ(Drain(), "") << "a re-shown card clicks nothing until Initialize";
  Run("eh:GetGameRoleEntityModel(1):Initialize(function(id) error('click failed ' .. id) end)");
  framework::test::LogCapture log;
  pointer.Click({700, 500});
  EXPECT_TRUE(log.Contains({"click failed 1", "traceback"}));
  // The emoji's loop timer was never touched, so its firing shows that the error in the click
  // callback did not stop the updates.
  Frames(5, 0.02);
  EXPECT_EQ(Drain(), "loop 2") << "the host goes on";
}

TEST_F(LuaEntityHelperTest, CallbacksAreArmedOnceAndShutdownDisarmsThem) {
  // Runs before Arm, so the helper has no entity manager yet. The request must raise and still
  // return its data record.
  EXPECT_EQ(Eval("errorOf(function() eh:ShowGameRoleEmojiEntityModel(1, 1, 'Emoji', 0, 0, 0) end)"),
            "LuaEntityHelper.ShowGameRoleEmojiEntityModel of entity 1 failed: there is no entity manager "
            "(LuaSetInit has not run, found none, or it is gone).");
  EXPECT_EQ(InUse<EntityData>(), 0);
  // Arming twice and then calling Initialize must leave one subscription; with more, the single
  // show below would be logged more than once.
  Arm();
  Arm();
  Run("eh:Initialize()");
  Run("eh:ShowGameRoleEmojiEntityModel(1, 1, 'Emoji', 0, 0, 0)");
  Frames(2);
  EXPECT_EQ(Drain(), "shown 1") << "one report, however often it was armed";
  // Arming again replaces the callbacks, and nil is accepted for the failure one. The error raised
  // by the new success callback must end up in the log.
  Run("eh:LuaSetInit(function() error('shown badly') end, nil)");
  {
    framework::test::LogCapture log;
    Run("eh:ShowGameRoleEmojiEntityModel(2, 1, 'Emoji', 0, 0, 0)");
    Frames(2);
    EXPECT_TRUE(log.Contains({"shown badly", "traceback"}));
  }
  LuaEntityHelper* helper = GameEntry::LuaMgr()->GetLuaEntityHelper();
  EXPECT_TRUE(helper->IsSubscribed());
  Run("eh:Shutdown()");
  EXPECT_FALSE(helper->IsSubscribed());
  Arm();
  // The second Shutdown follows a fresh Arm, and the show after it is still accepted. Its type 2
  // fails, but with the helper unsubscribed no callback runs.
  Run("eh:Shutdown() eh:ShowGameRoleEmojiEntityModel(3, 2, 'Emoji', 0, 0, 0)");
  Frames(3);
  EXPECT_EQ(Drain(), "");
  // The two records in use belong to entities 1 and 2, which are still shown.
  EXPECT_EQ(InUse<EntityData>(), 2) << "the failed show after the shutdown still gave its record back";
  EXPECT_EQ(ShowHandlers(), 1) << "only the record keeper stays";
}

}  // namespace
}  // namespace Brackenly::Entity::test
