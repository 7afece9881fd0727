// The scripts' additive scenes: a DRScene row id becomes the scene asset,
// the scene manager loads or unloads it with the id as user data, and the
// outcome reaches four Lua callbacks as that id.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "framework/components/event_component.h"
#include "framework/components/scene_component.h"
#include "framework/event/event_pool.h"
#include "framework/event/game_event_args.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

struct LuaSceneHelperEvents;

class LuaSceneHelper final : public engine::Component {
 public:
  // Load priority of every scene the scripts ask for.
  static constexpr int kLoadScenePriority = 10;

  LuaSceneHelper();
  ~LuaSceneHelper() override;
  const char* TypeName() const override { return "LuaSceneHelper"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<LuaSceneHelper>("LuaSceneHelper", {}); }

  // Takes the scene and event components from GameEntry and subscribes to
  // the six scene events; without either it logs and stops. A second call
  // subscribes afresh (never twice).
  void Initialize();
  // Stores the four callbacks, each called with the scene id; nil is none.
  void LuaSetInit(lua::LuaFunction loadSceneSuccess, lua::LuaFunction loadSceneFailure,
                  lua::LuaFunction unloadSceneSuccess, lua::LuaFunction unloadSceneFailure);
  // The scene asset of the DRScene row `sceneAssetID` of the default scene
  // table, or nothing when there is no such row (or no table).
  std::optional<std::string> GetSceneAssetPath(std::int32_t sceneAssetID) const;
  // Asks the scene manager to load the row's scene at priority 10 with the id
  // as user data; an id without a row does nothing. Throws when the helper
  // has no scene manager (not initialised, or the manager is gone).
  void LoadScene(std::int32_t sceneAssetID);
  // Asks the scene manager to unload the row's scene, the id as user data.
  void UnLoadScene(std::int32_t sceneAssetID);
  // Forgets the callbacks; unsubscribes when the event pool holds handlers
  // of the scene events (destroying the helper always unsubscribes).
  void Shutdown();

  // True while subscribed to the scene events.
  bool IsSubscribed() const;

 protected:
  void OnDestroy() override;

 private:
  friend struct LuaSceneHelperEvents;

  framework::SceneManager& RequireSceneManager(const char* operation, std::int32_t sceneAssetID) const;
  framework::EventComponent* Events() const;
  void Subscribe(framework::EventComponent& events);
  void Unsubscribe();
  // Calls `callback` with the id carried as the event's user data; user data
  // of other requesters (not an int32) is not ours to report.
  static void Report(const lua::LuaFunction& callback, const std::any& userData);

  std::weak_ptr<framework::SceneComponent> m_SceneComponent;
  std::weak_ptr<framework::EventComponent> m_EventComponent;
  // One subscription per scene event, in the order of the event table
  // (lua_scene_helper.cpp); each removes its handler when reset or destroyed.
  std::array<framework::EventSubscription, 6> m_Subscriptions;
  lua::LuaFunction m_LoadSceneSuccessCallback;
  lua::LuaFunction m_LoadSceneFailureCallback;
  lua::LuaFunction m_UnloadSceneSuccessCallback;
  lua::LuaFunction m_UnloadSceneFailureCallback;
};

}  // namespace Brackenly
