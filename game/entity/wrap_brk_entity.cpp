/*
 * Publishes the entity base to Lua: the timer kinds, the entity class with its position and
 * timers, and a set of free functions that work on the entity manager. Scripts address a timer by
 * an id of their own choice, and the calls go straight to the bound C++ methods, except where a
 * small lambda first converts or checks an argument. Each Doc text describes the entry just before
 * it, so an entry that is moved must take its Doc along.
 */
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

// Turns the raw number from a script into a TimerType: 0 and 1 pass, 2 raises. The test relies on
// Loop being the highest enumerator and on the values having no gaps, so a new kind placed after
// Loop must also move this bound and the message.
TimerType CheckTimerType(std::uint8_t value) {
  if (value > static_cast<std::uint8_t>(TimerType::Loop)) {
    throw framework::FrameworkException("Invalid timer type " + std::to_string(value) +
                                        "; expected 0 (Once) or 1 (Loop).");
  }
  return static_cast<TimerType>(value);
}

}  // namespace

void RegisterBRKEntityLua(lua_State* L) {
  lua::EnumBuilder<TimerType>(L, "Brackenly.TimerType")
      .Doc("How an entity timer repeats.")
      .Value("Once", TimerType::Once)
      .Doc("The timer fires one time, then stays out of the run list.")
      .Value("Loop", TimerType::Loop)
      .Doc("The timer fires every interval.");

  using E = BRKEntity;
  // Other entity classes name this one as their Lua base, so what is bound here is offered by them
  // too. TypeId raises without entity data, while GetTimerTaskNowTime answers 0 for an unknown id,
  // which looks the same as a timer that has just started.
  lua::ClassBuilder<E>(L, "Brackenly.BRKEntity")
      .Doc("A shown game entity: its ids, position and timers that run on real frame time.")
      .Base<engine::Component>()
      .Property("Id", [](const E& e) { return static_cast<std::int32_t>(e.Id()); })
      .Doc("The entity's id.")
      .Property("TypeId", &E::TypeId)
      .Doc("The DREntity row id of the current show; raises when the show carried no entity data.")
      .Method("SetPosition", &E::SetPosition)
      .Doc("Moves the entity to a world position.", {"x", "y", "z"})
      .Method("AddTimerTask",
              [](E& e, std::int32_t id, std::uint8_t timerType, float intervalTime, lua::LuaFunction action) {
                // The kind is taken as a number and checked here, because a plain cast would let a
                // value outside the enum reach the entity.
                e.AddTimerTask(id, CheckTimerType(timerType), intervalTime, std::move(action));
              })
      .Doc(
          "Adds (or restarts with a new interval) the timer of that id, calling action every interval seconds (Once: "
          "one time); raises for an unknown timer type.",
          {"timerId", "timerType", "intervalSeconds", "action: fun(entityId: integer)"})
      .Method("StartTimerTask", &E::StartTimerTask)
      .Doc("Lets the timer of that id run again.", {"timerId"})
      .Method("RestartTimerTask", &E::RestartTimerTask)
      .Doc("Runs the timer of that id again from 0.", {"timerId"})
      .Method("PauseTimerTask", &E::PauseTimerTask)
      .Doc("Stops the timer of that id where it is.", {"timerId"})
      .Method("GetTimerTaskNowTime", &E::GetTimerTaskNowTime)
      .Doc("Seconds the timer of that id has run, or 0 for an unknown id.", {"timerId"});

  using framework::EntityComponent;
  // These are functions without an object of their own, so scripts pass the manager as the first
  // argument. GetGameEntity answers nil for an id that is not shown, whereas HideEntity and
  // AttachEntity raise.
  lua::ClassBuilder<EntityExtension>(L, "Brackenly.EntityExtension")
      .Doc("Finds, hides and attaches shown entities; the entity manager (GameEntry.Entity) comes first.")
      .Function("GetGameEntity",
                [](EntityComponent& entities, std::int32_t entityId) {
                  return EntityExtension::GetGameEntity(entities, entityId);
                })
      .Doc("The shown entity of that id, or nil.", {"entities", "entityId"})
      .Function("HideEntity", [](EntityComponent& entities,
                                 const BRKEntity& entity) { EntityExtension::HideEntity(entities, entity); })
      .Doc("Hides a shown entity; raises when it is not shown by this manager.", {"entities", "entity"})
      .Function("AttachEntity",
                [](EntityComponent& entities, const BRKEntity& entity, std::int32_t ownerId,
                   const std::string& parentTransformPath) {
                  EntityExtension::AttachEntity(entities, entity, ownerId, parentTransformPath);
                })
      .Doc(
          "Attaches an entity to the shown entity ownerId under the transform at a child path (\"\" for its root); "
          "raises for hidden entities or a missing path.",
          {"entities", "entity", "ownerId", "parentTransformPath"});
}

}  // namespace Brackenly::Entity
