/*
 * Lets scripts load and unload scenes by numeric id and hear the outcome through four Lua
 * callbacks. LoadScene and UnLoadScene turn the id into an asset path and pass the id along as
 * user data; the scene events bring user data back, and Report hands the id to the matching
 * callback. Initialize must find the components before a load can work, whereas LuaSetInit may
 * come before or after it, since callbacks are looked up when an event arrives.
 */
#include "game/scenehelper/lua_scene_helper.h"

#include <algorithm>

#include <any>
#include <utility>

#include "engine/core/log.h"
#include "framework/core/exception.h"
#include "framework/scene/scene_events.h"
#include "game/datatable/rows_presentation.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"
#include "lua/binding/callback_errors.h"

namespace Brackenly {
namespace {

// The temporary lock ends on return, so the pointer does not keep the object alive and is meant
// for immediate use.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// The cast is unchecked: Args has to be the type that belongs to the event id, which the table
// below ensures by naming both in one row.
template <class Args>
const std::any& UserDataOf(const framework::GameEventArgs& e) {
  return static_cast<const Args&>(e).UserData;
}

}  // namespace

// The six scene events and the callback each reports to (null: subscribed,
// reports nothing). A friend of the helper, so the table names its fields.
struct LuaSceneHelperEvents {
  struct SceneEvent {
    int Id;
    // A pointer to the member, not a copy of the function, so callbacks replaced later by
    // LuaSetInit take effect without a new subscription.
    lua::LuaFunction LuaSceneHelper::*Callback;
    const std::any& (*UserData)(const framework::GameEventArgs&);
  };
  static constexpr std::size_t kCount = 6;
  static const std::array<SceneEvent, kCount>& Table() {
    using namespace framework;
    static const std::array<SceneEvent, kCount> kEvents = {{
        {LoadSceneSuccessEventArgs::EventId, &LuaSceneHelper::m_LoadSceneSuccessCallback,
         &UserDataOf<LoadSceneSuccessEventArgs>},
        {LoadSceneFailureEventArgs::EventId, &LuaSceneHelper::m_LoadSceneFailureCallback,
         &UserDataOf<LoadSceneFailureEventArgs>},
        {LoadSceneUpdateEventArgs::EventId, nullptr, &UserDataOf<LoadSceneUpdateEventArgs>},
        {LoadSceneDependencyAssetEventArgs::EventId, nullptr, &UserDataOf<LoadSceneDependencyAssetEventArgs>},
        {UnloadSceneSuccessEventArgs::EventId, &LuaSceneHelper::m_UnloadSceneSuccessCallback,
         &UserDataOf<UnloadSceneSuccessEventArgs>},
        {UnloadSceneFailureEventArgs::EventId, &LuaSceneHelper::m_UnloadSceneFailureCallback,
         &UserDataOf<UnloadSceneFailureEventArgs>},
    }};
    return kEvents;
  }
};

LuaSceneHelper::LuaSceneHelper() = default;

// The event handlers capture this, so they must not outlive the helper.
LuaSceneHelper::~LuaSceneHelper() { Unsubscribe(); }

framework::EventComponent* LuaSceneHelper::Events() const { return Live(m_EventComponent); }

// One active subscription is enough, but a dead event component means false whatever the
// subscriptions say.
bool LuaSceneHelper::IsSubscribed() const {
  if (!Events()) return false;
  return std::any_of(m_Subscriptions.begin(), m_Subscriptions.end(),
                     [](const framework::EventSubscription& s) { return s.IsActive(); });
}

void LuaSceneHelper::Initialize() {
  Unsubscribe();  // a second Initialize must not double every report
  framework::SceneComponent* scenes = GameEntry::Scene();
  framework::EventComponent* events = GameEntry::Event();
  // Both components are needed. The warning names the event component when both are missing, and
  // the references are cleared so that later calls do not use those of an earlier Initialize.
  if (!scenes || !scenes->Manager() || !events) {
    engine::LogWarning("LuaSceneHelper: the {} is missing; scenes are not available to the scripts.",
                       events ? "scene component" : "event component");
    m_SceneComponent.reset();
    m_EventComponent.reset();
    return;
  }
  m_SceneComponent = engine::WeakFrom(scenes);
  m_EventComponent = engine::WeakFrom(events);
  Subscribe(*events);
}

void LuaSceneHelper::Subscribe(framework::EventComponent& events) {
  const auto& table = LuaSceneHelperEvents::Table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const LuaSceneHelperEvents::SceneEvent& event = table[i];
    // Slot i belongs to table row i. The row is captured by value, so the handler does not depend
    // on the loop's reference.
    m_Subscriptions[i] =
        framework::EventSubscription(events, event.Id, [this, event](const void*, const framework::GameEventArgs& e) {
          if (event.Callback) Report(this->*event.Callback, event.UserData(e));
        });
  }
}

void LuaSceneHelper::Unsubscribe() {
  for (auto& subscription : m_Subscriptions) subscription.Reset();
}

void LuaSceneHelper::LuaSetInit(lua::LuaFunction loadSceneSuccess, lua::LuaFunction loadSceneFailure,
                                lua::LuaFunction unloadSceneSuccess, lua::LuaFunction unloadSceneFailure) {
  m_LoadSceneSuccessCallback = std::move(loadSceneSuccess);
  m_LoadSceneFailureCallback = std::move(loadSceneFailure);
  m_UnloadSceneSuccessCallback = std::move(unloadSceneSuccess);
  m_UnloadSceneFailureCallback = std::move(unloadSceneFailure);
}

// Returns no value when the component, the table or the row is missing, so callers can treat an
// unknown id as nothing to do.
std::optional<std::string> LuaSceneHelper::GetSceneAssetPath(std::int32_t sceneAssetID) const {
  framework::DataTableComponent* dataTables = GameEntry::DataTable();
  if (!dataTables) return std::nullopt;
  const framework::DataTable* table = dataTables->GetDataTable<DRScene>();
  if (!table) return std::nullopt;
  auto row = table->GetDataRow<DRScene>(sceneAssetID);
  if (!row) return std::nullopt;
  return AssetUtility::GetSceneAsset(row->AssetName);
}

// Never returns without a usable manager: it throws, naming the operation and scene id, which
// turns a call made too early into a readable error.
framework::SceneManager& LuaSceneHelper::RequireSceneManager(const char* operation, std::int32_t sceneAssetID) const {
  framework::SceneComponent* scenes = Live(m_SceneComponent);
  if (!scenes || !scenes->Manager()) {
    throw framework::FrameworkException(
        std::string("LuaSceneHelper.") + operation + " of scene " + std::to_string(sceneAssetID) +
        " failed: there is no scene manager (StartLuaSceneHelper has not run, found none, or it is gone).");
  }
  return *scenes->Manager();
}

void LuaSceneHelper::LoadScene(std::int32_t sceneAssetID) {
  const std::optional<std::string> path = GetSceneAssetPath(sceneAssetID);
  // The path is resolved before the manager is required, so an id without a path returns quietly
  // even when there is no manager.
  if (!path || path->empty()) return;
  // The id is stored as exactly std::int32_t, the type Report asks for. With LoadScene(7), an
  // event carrying this user data calls the callback with 7.
  RequireSceneManager("LoadScene", sceneAssetID).LoadScene(*path, kLoadScenePriority, std::any(sceneAssetID));
}

void LuaSceneHelper::UnLoadScene(std::int32_t sceneAssetID) {
  const std::optional<std::string> path = GetSceneAssetPath(sceneAssetID);
  if (!path || path->empty()) return;
  RequireSceneManager("UnLoadScene", sceneAssetID).UnloadScene(*path, std::any(sceneAssetID));
}

void LuaSceneHelper::Report(const lua::LuaFunction& callback, const std::any& userData) {
  // any_cast matches the exact type and gives null otherwise, so events whose user data is
  // something else are ignored.
  const auto* id = std::any_cast<std::int32_t>(&userData);
  if (!id || !callback) return;
  // Copied: the callback may replace the stored callbacks while it runs.
  lua::LuaFunction call = callback;
  const std::string role = "scene callback of the scene helper (scene " + std::to_string(*id) + ")";
  // A named object, so the role stays in force during the call below. It is declared after the
  // role string and is therefore destroyed before it.
  lua::CallbackRole scope(role);
  call.Call(*id);
}

void LuaSceneHelper::Shutdown() {
  // The callbacks are released first, even if the event component is already gone; an event that
  // still arrives then finds an empty function and reports nothing.
  m_LoadSceneSuccessCallback = {};
  m_LoadSceneFailureCallback = {};
  m_UnloadSceneSuccessCallback = {};
  m_UnloadSceneFailureCallback = {};
  framework::EventComponent* events = Events();
  if (!events) return;
  // True as soon as one of the six events has a handler in the event component, whoever subscribed
  // it.
  bool holdsHandlers = false;
  for (const LuaSceneHelperEvents::SceneEvent& event : LuaSceneHelperEvents::Table())
    holdsHandlers = holdsHandlers || events->Count(event.Id) > 0;
  if (holdsHandlers) Unsubscribe();
}

void LuaSceneHelper::OnDestroy() {
  // Unlike Shutdown, this resets the subscriptions without first asking the event component.
  Unsubscribe();
  m_LoadSceneSuccessCallback = {};
  m_LoadSceneFailureCallback = {};
  m_UnloadSceneSuccessCallback = {};
  m_UnloadSceneFailureCallback = {};
}

}  // namespace Brackenly
