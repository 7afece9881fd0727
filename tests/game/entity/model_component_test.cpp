// The model component as GameEntry.ModelMgr, driven from Lua over the real
// resource and data-table managers: one instance per model id, callbacks
// with (asset type, id), and released models destroyed one per frame.
#include "game/entity/model_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/transform.h"
#include "tests/game/entity/entity_fixture.h"

namespace Brackenly::Entity::test {
namespace {

// DRModel rows: 1..6 Invest models whose templates exist, 7 an Invest model
// without a template, 8 a model of type None.
constexpr const char* kModelRows =
    "#\tId\tNote\tAssetType\tAssetDirectory\tAssetName\n"
    "\t1\ttree\t1\tInvest\tTree\n\t2\ttree\t1\tInvest\tTree\n\t3\ttree\t1\tInvest\tTree\n"
    "\t4\ttree\t1\tInvest\tTree\n\t5\ttree\t1\tInvest\tTree\n\t6\thouse\t1\tInvest\tHouse\n"
    "\t7\tgone\t1\tInvest\tMissing\n\t8\trock\t0\tInvest\tTree\n";

// Fixture that writes two templates, boots the entities and then fills the model table, since
// CreateDataTable needs the booted data-table component. Every test starts with the Lua callbacks
// armed, and the log entries read "kind type id": "ok 1 6" would be a loaded model 6 of asset type
// 1.
class ModelComponentTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    WriteTemplate("Invest/Tree", R"({ "name": "Tree", "children": [ { "name": "Leaves" } ] })");
    WriteTemplate("Invest/House", R"({ "name": "House", "children": [ { "name": "Roof",
                                       "children": [ { "name": "Chimney" } ] } ] })");
    BootEntities();
    framework::DataTable& models = GameEntry::DataTable()->CreateDataTable<DRModel>();
    const auto result = models.ParseData("Model.txt", kModelRows);
    ASSERT_TRUE(result.Ok) << result.ErrorMessage;
    Run(R"(
      mm = Brackenly.GameEntry.ModelMgr
      log = {}
      function record(kind) return function(t, id) log[#log + 1] = kind .. " " .. t .. " " .. id end end
      function drain() local s = table.concat(log, ";") log = {} return s end
      mm:LuaSetInit(record("ok"), record("fail"))
    )");
  }
  std::string Drain() { return Eval("drain()"); }
  ModelComponent& Models() { return *GameEntry::ModelMgr(); }
  // Counts the children of the pool's transform, so it sees the instances that exist in the scene,
  // including released ones still waiting in the recycle queue.
  int Instances() { return Models().InvestModelPool()->ChildCount(); }
};

TEST_F(ModelComponentTest, IsTheRegistrysModelMgrOverItsPool) {
  ASSERT_NE(GameEntry::ModelMgr(), nullptr);
  EXPECT_EQ(Models().InvestModelPool()->GetSceneObject()->GetName(), "InvestModelPool");
  EXPECT_EQ(Models().InvestModelPool()->GetParent(), GameEntry::CustomsObject()->GetTransform());
}

TEST_F(ModelComponentTest, TwoRequestsBeforeTheArrivalMakeOneLoadAndOneCallback) {
  // The second call finds id 1 marked as loading and adds nothing, hence a single "ok 1 1" and a
  // single instance.
  Run("mm:LoadModel(1) mm:LoadModel(1)");
  EXPECT_TRUE(Models().IsLoadingModel(1));
  Frames(3);
  EXPECT_EQ(Drain(), "ok 1 1");
  EXPECT_FALSE(Models().IsLoadingModel(1));
  EXPECT_EQ(Instances(), 1);
  engine::SceneObject* tree = Models().GetModelSceneObject(1);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetTransform()->GetParent(), Models().InvestModelPool());

  // No frame runs between this call and the Drain, so the callback must come from inside LoadModel
  // itself.
  Run("mm:LoadModel(1)");
  EXPECT_EQ(Drain(), "ok 1 1") << "a loaded model is reported at once";
  EXPECT_FALSE(Models().IsLoadingModel(1));
  Run("assert(mm:GetModelSceneObject(1) ~= nil)");
}

TEST_F(ModelComponentTest, UnknownIdsAreIgnoredAndFailedLoadsReportTheirId) {
  // Id 99 has no table row, so no load starts and no callback follows. Id 7 has a row but no
  // template, so its load starts, fails and reports type 1 with id 7.
  Run("mm:LoadModel(99) mm:LoadModel(7)");
  EXPECT_FALSE(Models().IsLoadingModel(99));
  Frames(3);
  EXPECT_EQ(Drain(), "fail 1 7");
  EXPECT_EQ(Models().GetModelSceneObject(7), nullptr);
  EXPECT_FALSE(Models().IsLoadingModel(7));
  // This works because the failure cleared the loading mark; a mark left behind would make the
  // call look like a duplicate.
  Run("mm:LoadModel(7)");
  EXPECT_TRUE(Models().IsLoadingModel(7)) << "a failed model may be asked for again";
}

TEST_F(ModelComponentTest, AModelOfNoInstantiableTypeHasAnEntryButNoInstance) {
  Run("mm:LoadModel(8)");
  Frames(3);
  // The load itself succeeds and reports type 0, although no object is built for it.
  EXPECT_EQ(Drain(), "ok 0 8");
  EXPECT_EQ(Instances(), 0);
  // With an entry but no instance the setters have nothing to act on and must return without
  // raising. The repeated LoadModel is answered at once, from the entry.
  Run(R"(
    assert(mm:GetModelSceneObject(8) == nil)
    mm:SetLayerRecursively(8, 5) mm:ShowOrHiddenModelForID(8, false) mm:SetModelLocalPoint(8, 1, 2, 3)
    mm:LoadModel(8)
  )");
  EXPECT_EQ(Drain(), "ok 0 8") << "the entry answers like a loaded model";
}

TEST_F(ModelComponentTest, SettersActOnTheInstanceAndItsDescendants) {
  Run("mm:LoadModel(6)");
  Frames(3);
  // The layer has to reach Roof/Chimney, two levels below the root, so a loop over the direct
  // children alone would not pass.
  Run("mm:SetLayerRecursively(6, 20) mm:SetModelLocalPoint(6, 1, 2, 3) mm:ShowOrHiddenModelForID(6, false)");
  engine::SceneObject* house = Models().GetModelSceneObject(6);
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->GetLayer(), 20);
  EXPECT_EQ(house->GetTransform()->Find("Roof/Chimney")->GetSceneObject()->GetLayer(), 20);
  EXPECT_EQ(house->GetTransform()->LocalPosition(), glm::vec3(1, 2, 3));
  EXPECT_FALSE(house->ActiveSelf());
  // Id 42 was never loaded; a setter for an unknown id must do nothing rather than raise.
  Run("mm:ShowOrHiddenModelForID(6, true) mm:SetLayerRecursively(42, 1)");
  EXPECT_TRUE(house->ActiveSelf());
}

TEST_F(ModelComponentTest, FiveReleasedModelsGoOverFiveFrames) {
  Run("mm:LoadModel({1, 2, 3, 4, 5})");
  Frames(3);
  EXPECT_EQ(Drain(), "ok 1 1;ok 1 2;ok 1 3;ok 1 4;ok 1 5");
  ASSERT_EQ(Instances(), 5);
  // Releasing removes the models from the lookup at once but only queues their instances, so all
  // five are still in the pool until the next frame.
  Run("mm:ReadyModelRelease({1, 2, 3, 4, 5})");
  EXPECT_EQ(Models().RecycleQueueCount(), 5);
  Run("assert(mm:GetModelSceneObject(3) == nil, 'forgotten at once')");
  std::vector<int> left;
  // Each step destroys one queued instance, giving 4, 3, 2, 1, 0. The sixth step runs with the
  // queue already empty and must change nothing.
  for (int frame = 0; frame < 6; ++frame) {
    Step();
    left.push_back(Instances());
  }
  EXPECT_THAT(left, testing::ElementsAre(4, 3, 2, 1, 0, 0));
}

TEST_F(ModelComponentTest, ReleaseAllDestroysLoadedAndQueuedModelsAtOnce) {
  Run("mm:LoadModel({1, 2, 3}) ");
  Frames(3);
  // Brings three states together: model 1 is queued for recycling, 2 and 3 are loaded, and 4 is
  // still loading. ReleaseAll clears them all without waiting for a frame.
  Run("mm:ReadyModelRelease(1) mm:LoadModel(4) mm:ReleaseAll()");
  EXPECT_EQ(Instances(), 0);
  EXPECT_EQ(Models().RecycleQueueCount(), 0);
  EXPECT_FALSE(Models().IsLoadingModel(4));
  Drain();
  // ReleaseAll drops the loading mark of model 4 but does not cancel its load, so the arrival
  // still builds one instance and reports it.
  Frames(3);
  EXPECT_EQ(Drain(), "ok 1 4") << "a forgotten load still arrives, and is registered";
  EXPECT_EQ(Instances(), 1);
}

TEST_F(ModelComponentTest, AReleaseDuringTheLoadOnlyDropsTheMarkAndADuplicateArrivalBuildsNothingMore) {
  // The release clears the mark while the first load goes on, so the next LoadModel sees no load
  // and starts another. Both arrivals report, but the second finds the entry of the first and
  // builds no second instance.
  Run("mm:LoadModel(1) mm:ReadyModelRelease(1)");
  EXPECT_FALSE(Models().IsLoadingModel(1));
  Run("mm:LoadModel(1)");
  EXPECT_TRUE(Models().IsLoadingModel(1)) << "a second load is in flight beside the first";
  Frames(3);
  EXPECT_EQ(Drain(), "ok 1 1;ok 1 1");
  EXPECT_EQ(Instances(), 1) << "one instance per id, never an orphan";
  // One release is enough, because the two arrivals share one entry and one instance.
  Run("mm:ReadyModelRelease(1)");
  Frames(2);
  EXPECT_EQ(Instances(), 0);
}

TEST_F(ModelComponentTest, ARaisingCallbackIsLoggedAndTheComponentGoesOn) {
  // Model 1 loads and its callback raises, while model 7 fails with no failure callback set. The
  // instance of model 1 must exist in spite of the error.
  Run("mm:LuaSetInit(function(t, id) error('bad model ' .. id) end, nil)");
  framework::test::LogCapture log;
  Run("mm:LoadModel(1) mm:LoadModel(7)");
  Frames(3);
  EXPECT_TRUE(log.Contains({"bad model 1", "traceback"}));
  EXPECT_EQ(Instances(), 1);
  EXPECT_FALSE(Models().IsLoadingModel(7)) << "no failure callback: the failure is only unmarked";
}

}  // namespace
}  // namespace Brackenly::Entity::test
