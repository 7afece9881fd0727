#include "game/entity/wrap_brk_entity.h"

#include <cstdint>
#include <string>

#include "framework/components/entity_component.h"
#include "framework/core/exception.h"
#include "game/entity/brk_entity.h"
#include "game/entity/entity_extension.h"
#include "lua/binding/binding.h"

namespace Brackenly::Entity {
namespace {

TimerType CheckTimerType(std::uint8_t value) {
  if (value > static_cast<std::uint8_t>(TimerType::Loop)) {
    throw framework::FrameworkException("Invalid timer type " + std::to_string(value) +
                                        "; expected 0 (Once) or 1 (Loop).");
  }
  return static_cast<TimerType>(value);
}

}  // namespace

void RegisterBRKEntityLua(lua_State* L) {
  lua::EnumBuilder<TimerType>(L, "Brackenly.TimerType").Value("Once", TimerType::Once).Value("Loop", TimerType::Loop);

  using E = BRKEntity;
  lua::ClassBuilder<E>(L, "Brackenly.BRKEntity")
      .Base<engine::Component>()
      .Property("Id", [](const E& e) { return static_cast<std::int32_t>(e.Id()); })
      .Property("TypeId", &E::TypeId)
      .Method("SetPosition", &E::SetPosition)
      .Method("AddTimerTask",
              [](E& e, std::int32_t id, std::uint8_t timerType, float intervalTime, lua::LuaFunction action) {
                e.AddTimerTask(id, CheckTimerType(timerType), intervalTime, std::move(action));
              })
      .Method("StartTimerTask", &E::StartTimerTask)
      .Method("RestartTimerTask", &E::RestartTimerTask)
      .Method("PauseTimerTask", &E::PauseTimerTask)
      .Method("GetTimerTaskNowTime", &E::GetTimerTaskNowTime);


  using framework::EntityComponent;
  lua::ClassBuilder<EntityExtension>(L, "Brackenly.EntityExtension")
      .Function("GetGameEntity",
                [](EntityComponent& entities, std::int32_t entityId) {
                  return EntityExtension::GetGameEntity(entities, entityId);
                })
      .Function("HideEntity",
                [](EntityComponent& entities, const BRKEntity& entity) { EntityExtension::HideEntity(entities, entity); })
      .Function("AttachEntity", [](EntityComponent& entities, const BRKEntity& entity, std::int32_t ownerId,
                                   const std::string& parentTransformPath) {
        EntityExtension::AttachEntity(entities, entity, ownerId, parentTransformPath);
      });
}

}  // namespace Brackenly::Entity
