// The scripts' door to the entity manager for the game's display models:
// shows a model at a position under an entity id the script chooses, finds
// and hides it, and reports every show's outcome to two callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "framework/components/entity_component.h"
#include "framework/components/event_component.h"
#include "framework/event/event_pool.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

namespace Entity {
class BRKEntity;
class GameRoleEntityModel;
class GameVampireRoleEntityModel;
class GameLineEntityModel;
class GameRoleEmojiEntityModel;
class InvestBuildingEntity;
}  // namespace Entity

class LuaEntityHelper final : public engine::Component {
 public:
  // Load priority of every entity template the scripts ask for.
  static constexpr int kShowEntityPriority = 90;

  LuaEntityHelper() = default;
  ~LuaEntityHelper() override;
  const char* TypeName() const override { return "LuaEntityHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaEntityHelper>("LuaEntityHelper", {});
  }

  // Stores both callbacks (each called with an entity id; nil is none),
  // then Initialize.
  void LuaSetInit(lua::LuaFunction showEntitySuccess, lua::LuaFunction showEntityFailure);
  // Takes the entity and event managers from GameEntry and subscribes to
  // the show-success and show-failure events; stops (logged) when either
  // manager is missing. A second call subscribes afresh, never twice.
  void Initialize();
  // Forgets both callbacks; unsubscribes both handlers when the event pool
  // holds handlers of those events.
  void Shutdown();

  // Shows a model of DREntity row `typeId` as entity `entityId` in
  // `entityGroup` at (pointX, pointY, pointZ). A type id without a row does
  // nothing. Errors of the request (an id shown or loading, an unknown
  // group) raise the entity manager's message; a template that cannot be
  // loaded is reported to the failure callback. Throws when the helper has
  // no entity manager.
  void ShowGameRoleEntityModel(std::int32_t entityId, std::int32_t typeId, const std::string& entityGroup,
                               float pointX, float pointY, float pointZ);
  void ShowGameVampireRoleEntityModel(std::int32_t entityId, std::int32_t typeId, const std::string& entityGroup,
                                      float pointX, float pointY, float pointZ);
  void ShowGameLineEntityModel(std::int32_t entityId, std::int32_t typeId, const std::string& entityGroup,
                               float pointX, float pointY, float pointZ);
  void ShowGameRoleEmojiEntityModel(std::int32_t entityId, std::int32_t typeId, const std::string& entityGroup,
                                    float pointX, float pointY, float pointZ);
  void ShowInvestBuildingEntity(std::int32_t entityId, std::int32_t typeId, const std::string& entityGroup,
                                float pointX, float pointY, float pointZ);
  // The shown entity as that class, or null (none shown with that id, or
  // one of another class).
  Entity::GameRoleEntityModel* GetGameRoleEntityModel(std::int32_t entityId) const;
  Entity::GameVampireRoleEntityModel* GetGameVampireRoleEntityModel(std::int32_t entityId) const;
  Entity::GameLineEntityModel* GetGameLineEntityModel(std::int32_t entityId) const;
  Entity::GameRoleEmojiEntityModel* GetGameRoleEmojiEntityModel(std::int32_t entityId) const;
  Entity::InvestBuildingEntity* GetInvestBuildingEntity(std::int32_t entityId) const;
  // Hides a shown entity or cancels one being loaded; any other id raises
  // the entity manager's message.
  void HideEntity(std::int32_t entityId);

  // True while subscribed to the show events.
  bool IsSubscribed() const;

 protected:
  void OnDestroy() override;

 private:
  void Show(const char* operation, const char* logicType, std::int32_t entityId, std::int32_t typeId,
            const std::string& entityGroup, float x, float y, float z);
  template <class TModel>
  TModel* Get(std::int32_t entityId) const;
  framework::EntityComponent& RequireEntities(const char* operation, std::int32_t entityId) const;
  framework::EntityComponent* Entities() const;
  framework::EventComponent* Events() const;
  void Unsubscribe();
  void UnsubscribeRelease();

  std::weak_ptr<framework::EntityComponent> m_EntityComponent;
  std::weak_ptr<framework::EventComponent> m_EventComponent;
  lua::LuaFunction m_ShowEntitySuccessCallback;
  lua::LuaFunction m_ShowEntityFailureCallback;
  framework::EventToken m_SuccessToken = 0;
  framework::EventToken m_FailureToken = 0;
  // Gives the EntityData of failed shows back to the reference pool; stays
  // until the helper is destroyed, Shutdown or not.
  framework::EventToken m_ReleaseToken = 0;
  std::weak_ptr<framework::EventComponent> m_ReleaseEvents;
};

}  // namespace Brackenly
