/*
 * Turns script calls into requests to the entity manager and passes the results of shows back to
 * two script callbacks. Initialize looks up both managers, keeps weak references to them and
 * subscribes; a show then takes a data record from the reference pool, fills it and hands it over
 * with the request. A failed show gives its record back through a separate release handler, a
 * cancelled load gives it back in HideEntity. Showing and hiding throw until Initialize has found
 * an entity manager, while the getters fall back to GameEntry.
 */
#include "game/entity/lua_entity_helper.h"

#include <any>
#include <utility>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/entity/entity_events.h"
#include "framework/pool/reference_pool.h"
#include "game/entity/entity_data.h"
#include "game/entity/entity_extension.h"
#include "game/entity/game_line_entity_model.h"
#include "game/entity/game_role_emoji_entity_model.h"
#include "game/entity/game_role_entity_model.h"
#include "game/entity/invest_building_entity.h"
#include "game/entry/game_entry.h"

namespace Brackenly {
namespace {

template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

void Report(const lua::LuaFunction& callback, std::int32_t entityId) {
  if (!callback) return;
  lua::LuaFunction call = callback;  // the callback may replace the stored ones while it runs
  call.Call(entityId);
}

}  // namespace

// The two report handlers capture this, so they must leave the event manager before the object
// goes. After OnDestroy the tokens are zero and both calls find nothing to remove.
LuaEntityHelper::~LuaEntityHelper() {
  Unsubscribe();
  UnsubscribeRelease();
}

framework::EntityComponent* LuaEntityHelper::Entities() const { return Live(m_EntityComponent); }
framework::EventComponent* LuaEntityHelper::Events() const { return Live(m_EventComponent); }

bool LuaEntityHelper::IsSubscribed() const {
  // A stored token is not enough: it is checked against the event manager, and one live handler of
  // the two makes the answer true.
  framework::EventComponent* events = Events();
  if (!events) return false;
  return (m_SuccessToken != 0 && events->Check(framework::ShowEntitySuccessEventArgs::EventId, m_SuccessToken)) ||
         (m_FailureToken != 0 && events->Check(framework::ShowEntityFailureEventArgs::EventId, m_FailureToken));
}

void LuaEntityHelper::LuaSetInit(lua::LuaFunction showEntitySuccess, lua::LuaFunction showEntityFailure) {
  // The callbacks are in place before Initialize subscribes, so the first event already finds
  // them.
  m_ShowEntitySuccessCallback = std::move(showEntitySuccess);
  m_ShowEntityFailureCallback = std::move(showEntityFailure);
  Initialize();
}

void LuaEntityHelper::Initialize() {
  Unsubscribe();  // a second Initialize must not double every report
  framework::EntityComponent* entities = GameEntry::Entity();
  if (!entities) {
    engine::LogWarning("LuaEntityHelper: there is no entity component; entities are not available to the scripts.");
    return;
  }
  // Stored before the event manager is looked up, so shows and hides can still reach the entity
  // manager when there is no event manager.
  m_EntityComponent = engine::WeakFrom(entities);
  framework::EventComponent* events = GameEntry::Event();
  if (!events) {
    engine::LogWarning("LuaEntityHelper: there is no event component; show outcomes are not reported.");
    return;
  }
  m_EventComponent = engine::WeakFrom(events);
  using framework::GameEventArgs;
  // The handler reads the callback member when the event arrives, so callbacks replaced or cleared
  // later take effect without a new subscription.
  m_SuccessToken = events->Subscribe(framework::ShowEntitySuccessEventArgs::EventId,
                                     [this](const void*, const GameEventArgs& e) {
                                       const auto& args = static_cast<const framework::ShowEntitySuccessEventArgs&>(e);
                                       Report(m_ShowEntitySuccessCallback, args.EntityId);
                                     });
  m_FailureToken = events->Subscribe(framework::ShowEntityFailureEventArgs::EventId,
                                     [this](const void*, const GameEventArgs& e) {
                                       const auto& args = static_cast<const framework::ShowEntityFailureEventArgs&>(e);
                                       Report(m_ShowEntityFailureCallback, args.EntityId);
                                     });
  // One release handler per event manager, kept over a repeated Initialize; two of them would each
  // try to give back the same failed record. When the event manager has changed, the old handler
  // is removed first.
  if (Live(m_ReleaseEvents) != events) {
    UnsubscribeRelease();
    m_ReleaseEvents = engine::WeakFrom(events);
    m_ReleaseToken = events->Subscribe(framework::ShowEntityFailureEventArgs::EventId,
                                       [](const void*, const GameEventArgs& e) {
                                         const auto& args = static_cast<const framework::ShowEntityFailureEventArgs&>(e);
                                         Entity::EntityExtension::ReleaseFailedShowData(args.UserData);
                                       });
  }
}

void LuaEntityHelper::Unsubscribe() {
  if (framework::EventComponent* events = Events()) {
    if (m_SuccessToken != 0) events->Unsubscribe(framework::ShowEntitySuccessEventArgs::EventId, m_SuccessToken);
    if (m_FailureToken != 0) events->Unsubscribe(framework::ShowEntityFailureEventArgs::EventId, m_FailureToken);
  }
  // Zero means not subscribed. The tokens are cleared even when the event manager is gone, so a
  // repeated call does nothing.
  m_SuccessToken = 0;
  m_FailureToken = 0;
}

void LuaEntityHelper::UnsubscribeRelease() {
  if (framework::EventComponent* events = Live(m_ReleaseEvents); events && m_ReleaseToken != 0) {
    events->Unsubscribe(framework::ShowEntityFailureEventArgs::EventId, m_ReleaseToken);
  }
  m_ReleaseToken = 0;
  m_ReleaseEvents.reset();
}

void LuaEntityHelper::Shutdown() {
  // With empty callbacks Report returns early, so an event that still reaches a handler is not
  // passed on. The release handler stays, as shows still loading may yet fail.
  m_ShowEntitySuccessCallback = {};
  m_ShowEntityFailureCallback = {};
  framework::EventComponent* events = Events();
  if (!events) return;
  if (events->Count(framework::ShowEntitySuccessEventArgs::EventId) > 0 ||
      events->Count(framework::ShowEntityFailureEventArgs::EventId) > 0) {
    Unsubscribe();
  }
}

void LuaEntityHelper::OnDestroy() {
  Unsubscribe();
  UnsubscribeRelease();
  m_ShowEntitySuccessCallback = {};
  m_ShowEntityFailureCallback = {};
}

framework::EntityComponent& LuaEntityHelper::RequireEntities(const char* operation, std::int32_t entityId) const {
  framework::EntityComponent* entities = Entities();
  if (!entities) {
    throw framework::FrameworkException(std::string("LuaEntityHelper.") + operation + " of entity " +
                                        std::to_string(entityId) +
                                        " failed: there is no entity manager (LuaSetInit has not run, found none, "
                                        "or it is gone).");
  }
  return *entities;
}

void LuaEntityHelper::Show(const char* operation, const char* logicType, std::int32_t entityId, std::int32_t typeId,
                           const std::string& entityGroup, float x, float y, float z) {
  // Checked before a record is acquired, so a throw here leaves nothing to give back to the pool.
  framework::EntityComponent& entities = RequireEntities(operation, entityId);
  auto* data = framework::ReferencePool::Acquire<Entity::EntityData>();
  data->Init(entityId, typeId);
  data->SetPosition({x, y, z});
  // The record is handed over here and not touched again by this method.
  Entity::EntityExtension::ShowEntity(entities, logicType, entityGroup, kShowEntityPriority, data);
}

template <class TModel>
TModel* LuaEntityHelper::Get(std::int32_t entityId) const {
  // The fallback lets lookups work before Initialize has run. The cast turns an entity of another
  // class into null, but a derived class passes: asking for GameRoleEntityModel also finds a
  // GameVampireRoleEntityModel.
  framework::EntityComponent* entities = Entities();
  if (!entities) entities = GameEntry::Entity();
  return entities ? dynamic_cast<TModel*>(entities->GetEntity(entityId)) : nullptr;
}

void LuaEntityHelper::HideEntity(std::int32_t entityId) {
  framework::EntityComponent& entities = RequireEntities("HideEntity", entityId);
  // A cancelled load raises no event: its record is given back here.
  Entity::EntityData* loadingData = nullptr;
  // Read before the hide, because the user data belongs to the loading entry that the hide
  // cancels. Without loading data the pointer stays null and nothing is released below.
  if (const std::any* userData = entities.GetLoadingUserData(entityId)) {
    if (auto* const* data = std::any_cast<Entity::EntityData*>(userData)) loadingData = *data;
  }
  entities.HideEntity(entityId);
  // Released only after the hide, so the manager does not work with a record that is already back
  // in the pool. If HideEntity throws, this line is not reached.
  if (loadingData && loadingData->IsAcquiredFromPool()) framework::ReferencePool::Release(loadingData);
}

// One show and one get operation per model class.
#define BRK_ENTITY_MODEL_OPERATIONS(Model)                                                                        \
  void LuaEntityHelper::Show##Model(std::int32_t entityId, std::int32_t typeId, const std::string& entityGroup,  \
                                    float pointX, float pointY, float pointZ) {                                   \
    Show("Show" #Model, #Model, entityId, typeId, entityGroup, pointX, pointY, pointZ);                          \
  }                                                                                                               \
  Entity::Model* LuaEntityHelper::Get##Model(std::int32_t entityId) const { return Get<Entity::Model>(entityId); }

// Expands to ShowGameRoleEntityModel and GetGameRoleEntityModel. The argument is used both as the
// class in Entity and, as text, as the logic type given to ShowEntity, so the two names must
// agree.
BRK_ENTITY_MODEL_OPERATIONS(GameRoleEntityModel)
BRK_ENTITY_MODEL_OPERATIONS(GameVampireRoleEntityModel)
BRK_ENTITY_MODEL_OPERATIONS(GameLineEntityModel)
BRK_ENTITY_MODEL_OPERATIONS(GameRoleEmojiEntityModel)
BRK_ENTITY_MODEL_OPERATIONS(InvestBuildingEntity)

#undef BRK_ENTITY_MODEL_OPERATIONS

}  // namespace Brackenly
