// The steady-state entity frame allocates nothing: shown entities with
// repeating timers whose Lua callbacks fire, stepped by the entity manager
// (host allocations counted by this binary's operator new, Lua's by its
// heap size with the collector stopped).
#include <gtest/gtest.h>

#include "game/entity/game_role_entity_model.h"
#include "tests/framework/event/allocation_counter.h"
#include "tests/game/entity/entity_fixture.h"

namespace Brackenly::Entity::test {
namespace {

class EntityFrameAllocationTest : public EntityTest {};

TEST_F(EntityFrameAllocationTest, SteadyStateFrameAllocatesNothing) {
  BootEntities();
  Run("fired = 0 function onTimer(id) fired = fired + 1 end");
  lua::LuaFunction onTimer = GameEntry::LuaMgr()->GetLuaEnv()->Global().GetFunction("onTimer");
  constexpr int kEntities = 40;
  for (int id = 1; id <= kEntities; ++id) {
    const bool card = id % 2 == 0;
    EntityExtension::ShowEntity(Entities(), card ? "GameRoleEntityModel" : "GameRoleEmojiEntityModel",
                                card ? "Role" : "Emoji", 90, Data(id, card ? 3 : 1));
  }
  Frames(3);
  ASSERT_EQ(Entities().EntityCount(), kEntities);
  for (int id = 1; id <= kEntities; ++id) {
    auto* entity = EntityExtension::GetGameEntity(Entities(), id);
    entity->AddTimerTask(1, TimerType::Loop, 0.05F, onTimer);
    entity->AddTimerTask(2, TimerType::Loop, 0.1F, onTimer);
    entity->AddTimerTask(3, TimerType::Once, 100.0F, onTimer);
    if (auto* card = dynamic_cast<GameRoleEntityModel*>(entity)) card->PlayEventAnimation(0.5F);
  }
  framework::EntityManager& manager = Entities();
  for (int frame = 0; frame < 10; ++frame) manager.Update(0.02F, 0.02F);  // warm-up
  Run("fired = 0 collectgarbage('collect') collectgarbage('stop')");
  lua_State* L = GameEntry::LuaMgr()->GetLuaEnv()->State();
  const int luaBytesBefore = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);

  framework::test::StartCountingAllocations();
  for (int frame = 0; frame < 30; ++frame) manager.Update(0.02F, 0.02F);
  const long allocations = framework::test::StopCountingAllocations();
  const int luaBytesAfter = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
  Run("collectgarbage('restart')");

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(luaBytesAfter, luaBytesBefore);
  // 30 frames of 0.02 s: the 0.05 s timers fire every 3rd frame, the 0.1 s
  // ones every 6th (five float steps of 0.02 stay just below 0.1).
  EXPECT_EQ(Global<double>("fired").value_or(0), kEntities * (10 + 5));
}

}  // namespace
}  // namespace Brackenly::Entity::test
