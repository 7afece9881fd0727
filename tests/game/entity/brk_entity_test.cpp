// The entity base over the real entity manager: placement from the pooled
// EntityData, the timers' step rules, their life with the show, and the
// pool's books after every path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/transform.h"
#include "framework/entity/entity_events.h"
#include "tests/game/entity/entity_fixture.h"

namespace Brackenly::Entity::test {
namespace {

// Exercises an entity's timers and pooled record on the real manager, with Lua callbacks as the
// probe. A test shows an entity through the fixture, which takes a record from the pool and steps
// two frames, then adds timers and advances them directly with ExecuteTimerTask or through whole
// frames. Callbacks append their tag and the entity id to the Lua table fired, and Fired reads and
// empties it, so a check sees only what fired since the previous one. BootEntities must come first
// in SetUp: it resets the reference pool, which lets InUse be compared with exact counts, and
// starts the Lua host that the helpers are defined in.
class BRKEntityTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    BootEntities();
    Run(R"(
      fired = {}
      function note(tag) return function(id) fired[#fired + 1] = tag .. id end end
      function drain() local s = table.concat(fired, " ") fired = {} return s end
    )");
  }
  // Reading clears the list, so a second call gives an empty string unless something fired in
  // between.
  std::string Fired() { return Eval("drain()"); }
  // The tag is pasted into Lua source between single quotes, so it must not contain a quote or a
  // backslash.
  lua::LuaFunction Note(const std::string& tag) { return Function("note('" + tag + "')"); }
};

TEST_F(BRKEntityTest, EntityDataStartsClearsAndInitsLikeAFreshRecord) {
  EntityData data;
  EXPECT_EQ(data.Id(), 0);
  EXPECT_EQ(data.Rotation(), glm::quat(1, 0, 0, 0));
  // The position is set before Init to prove that Init keeps it, which Clear later does not.
  data.SetPosition({1, 2, 3});
  data.Init(7, 9);
  EXPECT_EQ(data.Id(), 7);
  EXPECT_EQ(data.TypeId(), 9);
  EXPECT_EQ(data.Position(), glm::vec3(1, 2, 3)) << "Init leaves the position alone";
  data.SetRotation(glm::quat(0, 0, 1, 0));
  data.Clear();
  EXPECT_EQ(data.Id(), 0);
  EXPECT_EQ(data.TypeId(), 0);
  EXPECT_EQ(data.Position(), glm::vec3(0));
  EXPECT_EQ(data.Rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(BRKEntityTest, AShowPlacesTheInstanceAndResetsItsScale) {
  BRKEntity* entity = Show(5, 1, "GameRoleEmojiEntityModel", "Emoji", {1, 2, 3});
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->TypeId(), 1);
  EXPECT_EQ(entity->CachedTransform()->LocalPosition(), glm::vec3(1, 2, 3));
  // Leaves an unusual scale on the instance, so the check after its reuse proves that the show
  // resets it.
  entity->CachedTransform()->SetLocalScale({1.5F, 1.5F, 0});
  entity->SetPosition(4, 5, 6);
  EXPECT_EQ(entity->CachedTransform()->Position(), glm::vec3(4, 5, 6));

  // No frame is stepped before the count is read, so the record has to return within the hide
  // itself.
  Entities().HideEntity(5);
  EXPECT_EQ(InUse<EntityData>(), 0) << "the record went back when the instance was recycled";
  BRKEntity* again = Show(6, 1, "GameRoleEmojiEntityModel", "Emoji", {0, 1, 0});
  ASSERT_EQ(again, entity) << "the pooled instance is reused";
  EXPECT_EQ(again->CachedTransform()->LocalScale(), glm::vec3(1));
  EXPECT_EQ(again->CachedTransform()->LocalPosition(), glm::vec3(0, 1, 0));
  EXPECT_EQ(InUse<EntityData>(), 1);
}

TEST_F(BRKEntityTest, UnknownTypeIdsShowNothingReportNothingAndLeakNothing) {
  std::vector<std::string> events;
  GameEntry::Event()->Subscribe(framework::ShowEntitySuccessEventArgs::EventId,
                                [&](const void*, const framework::GameEventArgs&) { events.push_back("success"); });
  GameEntry::Event()->Subscribe(framework::ShowEntityFailureEventArgs::EventId,
                                [&](const void*, const framework::GameEventArgs&) { events.push_back("failure"); });
  // No row has type id 404, so the show must hand the acquired record back itself. The next call
  // covers a missing record.
  EntityExtension::ShowEntity(Entities(), "GameRoleEmojiEntityModel", "Emoji", 90, Data(1, 404));
  EntityExtension::ShowEntity(Entities(), "GameRoleEmojiEntityModel", "Emoji", 90, nullptr);
  // Gives a load or a queued event time to arrive before the lists are checked for emptiness.
  Frames(3);
  EXPECT_THAT(events, testing::IsEmpty());
  EXPECT_FALSE(Entities().HasEntity(1));
  EXPECT_FALSE(Entities().IsLoadingEntity(1));
  EXPECT_EQ(InUse<EntityData>(), 0);
}

TEST_F(BRKEntityTest, ARefusedShowGivesTheRecordBackAndRaisesTheManagersMessage) {
  ASSERT_NE(Show(3), nullptr);
  EXPECT_THROW(
      {
        try {
          EntityExtension::ShowEntity(Entities(), "GameRoleEmojiEntityModel", "Emoji", 90, Data(3, 1));
        } catch (const framework::FrameworkException& e) {
          EXPECT_THAT(e.what(), testing::HasSubstr("Failed to show entity 3: it is already shown"));
          // The inner catch only reads the message. Without the rethrow, EXPECT_THROW would see no
          // exception and fail.
          throw;
        }
      },
      framework::FrameworkException);
  // NoGroup is not among the entity groups of the boot scene. With this call three records have
  // been acquired and two refused, which leaves one in use.
  EXPECT_THROW(EntityExtension::ShowEntity(Entities(), "GameRoleEmojiEntityModel", "NoGroup", 90, Data(4, 1)),
               framework::FrameworkException);
  EXPECT_EQ(InUse<EntityData>(), 1) << "only the shown entity's record is out";
}

TEST_F(BRKEntityTest, AShowWithoutEntityDataKeepsTheTemplatePlacementAndHasNoTypeId) {
  // Calls the manager directly, bypassing EntityExtension, so no record is attached to the entity.
  Entities().ShowEntity(8, "GameRoleEmojiEntityModel", "Assets/GameMain/Templates/Entities/Emoji.template", "Emoji");
  Frames(2);
  auto* entity = EntityExtension::GetGameEntity(Entities(), 8);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetEntityData(), nullptr);
  try {
    (void)entity->TypeId();
    // Reached only if TypeId returns instead of throwing.
    ADD_FAILURE() << "TypeId without a record";
  } catch (const framework::FrameworkException& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("Entity 8 was shown without an EntityData record"));
  }
}

TEST_F(BRKEntityTest, AOneShotTimerOfZeroFiresOnTheFirstStepAndLeavesTheRunList) {
  BRKEntity* entity = Show(1);
  entity->AddTimerTask(10, TimerType::Once, 0.0F, Note("once"));
  entity->ExecuteTimerTask(0.016F);
  EXPECT_EQ(Fired(), "once1");
  EXPECT_THAT(entity->RunList(), testing::IsEmpty());
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(10), 0.016F) << "the fired record keeps its time until the hide";
  entity->ExecuteTimerTask(0.016F);
  entity->RestartTimerTask(10);
  entity->ExecuteTimerTask(0.016F);
  EXPECT_EQ(Fired(), "") << "a restart does not put a fired one-shot timer back";
  // Once fired, a one-shot timer takes the kind and callback of a re-add. A timer that is still in
  // the run list keeps its own, as a later test shows.
  entity->AddTimerTask(10, TimerType::Loop, 0.0F, Note("other"));
  entity->ExecuteTimerTask(0.016F);
  EXPECT_EQ(Fired(), "once1") << "re-adding runs it again, with its own kind and callback";
}

TEST_F(BRKEntityTest, ARepeatingTimerDropsItsOvershoot) {
  BRKEntity* entity = Show(2);
  entity->AddTimerTask(1, TimerType::Loop, 1.0F, Note("loop"));
  std::vector<std::string> seen;
  for (int frame = 1; frame <= 4; ++frame) {
    // The time goes 0.6, 1.2 (fires, back to 0), 0.6, 1.2 (fires, back to 0).
    entity->ExecuteTimerTask(0.6F);
    seen.push_back(Fired());
  }
  EXPECT_THAT(seen, testing::ElementsAre("", "loop2", "", "loop2")) << "fires at 1.2 s and at 2.4 s";
  // This value tells the two rules apart: carrying the overshoot would fire in the same frames but
  // leave 0.4 here.
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(1), 0.0F);
}

TEST_F(BRKEntityTest, AFiringOneShotTimerHoldsBackTheTimersAfterIt) {
  BRKEntity* entity = Show(1);
  entity->AddTimerTask(1, TimerType::Loop, 5.0F, Note("before"));
  entity->AddTimerTask(2, TimerType::Once, 0.1F, Note("once"));
  entity->AddTimerTask(3, TimerType::Loop, 5.0F, Note("after"));
  // Timers are stepped in the order they were added. Timer 1 advances, timer 2 reaches its
  // interval exactly, which is enough to fire, and the step ends before timer 3.
  entity->ExecuteTimerTask(0.1F);
  EXPECT_EQ(Fired(), "once1");
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(1), 0.1F);
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(3), 0.0F) << "not advanced in the frame the one-shot fired";
  entity->ExecuteTimerTask(0.1F);
  // Timer 3 stays one step behind timer 1, which is at 0.2 by now; the skipped time is not made
  // up.
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(3), 0.1F);
  EXPECT_THAT(entity->RunList(), testing::ElementsAre(1, 3));
}

TEST_F(BRKEntityTest, PauseKeepsTheTimeStartContinuesRestartBeginsAgain) {
  BRKEntity* entity = Show(1);
  entity->AddTimerTask(1, TimerType::Loop, 10.0F, Note("t"));
  entity->ExecuteTimerTask(0.5F);
  entity->PauseTimerTask(1);
  entity->ExecuteTimerTask(0.5F);
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(1), 0.5F);
  entity->StartTimerTask(1);
  // Continues from the 0.5 kept through the pause: 0.5 + 0.25 = 0.75.
  entity->ExecuteTimerTask(0.25F);
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(1), 0.75F);
  entity->RestartTimerTask(1);
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(1), 0.0F);
  entity->PauseTimerTask(1);
  entity->RestartTimerTask(1);
  entity->ExecuteTimerTask(0.25F);
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(1), 0.25F) << "a restart also resumes";
  // Unknown ids are ignored.
  entity->StartTimerTask(99);
  entity->PauseTimerTask(99);
  entity->RestartTimerTask(99);
  // An unknown id reads as zero, just like a timer that has not advanced, so the count below is
  // what shows that no timer was created.
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(99), 0.0F);
  EXPECT_EQ(entity->TimerTaskCount(), 1);
}

TEST_F(BRKEntityTest, ReAddingAKnownIdTakesOnlyTheNewIntervalAndStepsItOncePerFrame) {
  BRKEntity* entity = Show(4);
  entity->AddTimerTask(1, TimerType::Loop, 1.0F, Note("first"));
  // Paused first, so the re-add can be seen not to resume it.
  entity->PauseTimerTask(1);
  entity->AddTimerTask(1, TimerType::Once, 0.5F, Note("second"));
  const TimerTask* task = entity->FindTimerTask(1);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, TimerType::Loop);
  EXPECT_FALSE(task->isAction) << "its run state stays";
  EXPECT_FLOAT_EQ(task->intervalTime, 0.5F);
  EXPECT_THAT(entity->RunList(), testing::ElementsAre(1)) << "one entry per id";
  entity->StartTimerTask(1);
  // A second run list entry would advance the timer to 0.6, past the 0.5 interval, and fire it
  // already here.
  entity->ExecuteTimerTask(0.3F);
  EXPECT_FLOAT_EQ(entity->GetTimerTaskNowTime(1), 0.3F) << "advanced once, not once per add";
  // 0.3 + 0.3 = 0.6 passes the new interval of 0.5, and the first callback answers with the entity
  // id 4.
  entity->ExecuteTimerTask(0.3F);
  EXPECT_EQ(Fired(), "first4");
  EXPECT_EQ(InUse<TimerTask>(), 1);
}

TEST_F(BRKEntityTest, HidingGivesEveryTimerBackAndAReShowStartsWithout) {
  BRKEntity* entity = Show(1);
  for (int id = 1; id <= 3; ++id) entity->AddTimerTask(id, TimerType::Loop, 1.0F, Note("t"));
  EXPECT_EQ(InUse<TimerTask>(), 3);
  Entities().HideEntity(1);
  EXPECT_EQ(InUse<TimerTask>(), 0);
  // The same id and the same instance come back, so a timer that survived the hide would show up
  // here.
  BRKEntity* again = Show(1);
  ASSERT_EQ(again, entity);
  EXPECT_EQ(again->TimerTaskCount(), 0);
  EXPECT_THAT(again->RunList(), testing::IsEmpty());
  EXPECT_FLOAT_EQ(again->GetTimerTaskNowTime(2), 0.0F);
}

TEST_F(BRKEntityTest, ACallbackMayHideItsOwnEntityOrReArmItself) {
  BRKEntity* entity = Show(1);
  Run("entities = Brackenly.GameEntry.Entity");
  // The callback gets only the entity id and looks the entity up again. Kind 0 is Once, and the
  // nil callback leaves the earlier one in place.
  entity->AddTimerTask(1, TimerType::Once, 0.1F,
                       Function("function(id) fired[#fired + 1] = 'rearm' .. id "
                                "Brackenly.EntityExtension.GetGameEntity(entities, id):AddTimerTask(1, 0, 0.2, nil) end"));
  // Firing takes the timer off the run list while its callback adds it again; the removal must not
  // undo that add.
  entity->ExecuteTimerTask(0.1F);
  EXPECT_EQ(Fired(), "rearm1");
  EXPECT_THAT(entity->RunList(), testing::ElementsAre(1)) << "re-added by its own callback: still runs";
  entity->ExecuteTimerTask(0.2F);
  EXPECT_EQ(Fired(), "rearm1") << "kept its callback";

  entity->AddTimerTask(2, TimerType::Loop, 0.1F,
                       Function("function(id) fired[#fired + 1] = 'hide' .. id "
                                "Brackenly.EntityExtension.HideEntity(entities, "
                                "Brackenly.EntityExtension.GetGameEntity(entities, id)) end"));
  entity->AddTimerTask(3, TimerType::Loop, 0.1F, Note("later"));
  // Timer 1 was re-armed with 0.2 when it last fired and counts from zero, so it only reaches 0.1
  // here. Timer 2 is the first to fire, and its hide ends the step before timer 3.
  entity->ExecuteTimerTask(0.1F);
  EXPECT_EQ(Fired(), "hide1") << "the hidden entity's later timers do not run";
  EXPECT_FALSE(Entities().HasEntity(1));
  EXPECT_EQ(InUse<TimerTask>(), 0);
  EXPECT_EQ(InUse<EntityData>(), 0);
}

TEST_F(BRKEntityTest, ARaisingCallbackIsLoggedAndTheStepGoesOn) {
  BRKEntity* entity = Show(1);
  // Both timers repeat on purpose: a firing one-shot timer would hold back the next one even
  // without an error.
  entity->AddTimerTask(1, TimerType::Loop, 0.1F, Function("function(id) error('boom ' .. id) end"));
  entity->AddTimerTask(2, TimerType::Loop, 0.1F, Note("next"));
  framework::test::LogCapture log;
  entity->ExecuteTimerTask(0.1F);
  EXPECT_TRUE(log.Contains({"boom 1", "traceback"}));
  EXPECT_EQ(Fired(), "next1");
}

TEST_F(BRKEntityTest, FramesStepTimersOnRealTimeWhateverTheTimeScale) {
  BRKEntity* entity = Show(1);
  entity->AddTimerTask(1, TimerType::Loop, 100.0F, Note("t"));
  World().GetTime().SetTimeScale(0.5);
  // Five frames of 0.1 s give 0.5; scaled time would give 0.25. The tolerance absorbs the rounding
  // of repeated float addition.
  Frames(5, 0.1);
  EXPECT_NEAR(entity->GetTimerTaskNowTime(1), 0.5F, 1e-4F);
}

TEST_F(BRKEntityTest, LuaDrivesTheTimersAndRefusesUnknownTimerKinds) {
  ASSERT_NE(Show(7), nullptr);
  Run(R"(
    entities = Brackenly.GameEntry.Entity
    e = Brackenly.EntityExtension.GetGameEntity(entities, 7)
    assert(e.Id == 7 and e.TypeId == 1)
    e:AddTimerTask(1, Brackenly.TimerType.Loop, 0.05, note("lua"))
    assert(Brackenly.EntityExtension.GetGameEntity(entities, 8) == nil)
  )");
  // Three frames of 0.02 s reach 0.06, past the 0.05 interval, so the timer fires once.
  Frames(3, 0.02);
  EXPECT_EQ(Fired(), "lua7");
  EXPECT_EQ(Eval("errorOf(function() e:AddTimerTask(2, 2, 1, nil) end)"),
            "Invalid timer type 2; expected 0 (Once) or 1 (Loop).");
  // The first hide succeeds, and the error comes from the second one on the same entity.
  EXPECT_THAT(Eval("errorOf(function() Brackenly.EntityExtension.HideEntity(entities, e) "
                   "Brackenly.EntityExtension.HideEntity(entities, e) end)"),
              testing::HasSubstr("Failed to hide entity 7: it is not a shown entity."));
}

}  // namespace
}  // namespace Brackenly::Entity::test
