/*
 * Loads assets by name for Lua and stores one per name. Load answers at once for a stored name,
 * ignores one in flight, and otherwise asks the resource manager, whose callbacks lead to OnLoaded
 * or OnFailed. LuaSetInit must come first, as it supplies the manager and the Lua callbacks.
 */
#include "game/ui/loaders/lua_ui_asset_loader.h"

#include <utility>

#include "engine/core/log.h"
#include "game/entry/game_entry.h"

namespace Brackenly::UI {

void LuaUIAssetLoader::LuaSetInit(lua::LuaFunction success, lua::LuaFunction failure) {
  m_ResourceComponent = engine::WeakFrom(GameEntry::Resource());
  m_BeingLoaded.clear();
  m_Dic.clear();  // not unloaded: a second LuaSetInit starts again with empty tables
  m_LuaLoadAssetSuccessCallback = std::move(success);
  m_LuaLoadAssetFailureCallback = std::move(failure);
}

void LuaUIAssetLoader::Shutdown() {
  ClearAll();
  m_LuaLoadAssetSuccessCallback = {};
  m_LuaLoadAssetFailureCallback = {};
}

const LuaUIAssetLoader::Entry* LuaUIAssetLoader::Stored(std::string_view name) const {
  auto it = m_Dic.find(name);
  return it == m_Dic.end() ? nullptr : &it->second;
}

void LuaUIAssetLoader::Load(const std::string& name, const std::string& assetPath) {
  if (m_Dic.find(name) != m_Dic.end()) {
    if (m_LuaLoadAssetSuccessCallback) m_LuaLoadAssetSuccessCallback.Call(name);  // at once, inside the call
    return;
  }
  if (IsLoading(name)) return;  // the pending load answers
  auto resources = m_ResourceComponent.lock();
  if (!resources || !resources->IsAlive()) {
    throw framework::FrameworkException(std::string(KindName()) + " cannot load '" + name +
                                        "': it has no resource manager (call LuaSetInit first).");
  }
  // Marked before the request, so that a callback run inside LoadAsset would find the name and
  // erase it; marking afterwards would leave the name blocked.
  m_BeingLoaded.insert(name);
  framework::LoadAssetCallbacks callbacks;
  // `this` may dangle by the time the load ends, so the weak `life` is tested before a member is
  // touched; the manager is then fetched from GameEntry, not from the helper.
  callbacks.LoadAssetSuccess = [this, life = std::weak_ptr<int>(m_Life), name](
                                   const std::string&, const std::shared_ptr<engine::Asset>& asset, float,
                                   const framework::UserData&) {
    if (life.expired()) {  // the helper is gone: give the load back
      if (auto* r = GameEntry::Resource()) r->UnloadAsset(asset);
      return;
    }
    OnLoaded(name, asset);
  };
  callbacks.LoadAssetFailure = [this, life = std::weak_ptr<int>(m_Life), name](
                                   const std::string&, framework::LoadResourceStatus, const std::string&,
                                   const framework::UserData&) {
    if (!life.expired()) OnFailed(name);
  };
  resources->LoadAsset(assetPath, std::move(callbacks), name);
}

void LuaUIAssetLoader::Unload(const std::shared_ptr<engine::Asset>& asset) const {
  auto resources = m_ResourceComponent.lock();
  if (resources && resources->IsAlive() && asset) resources->UnloadAsset(asset);
}

void LuaUIAssetLoader::OnLoaded(const std::string& name, const std::shared_ptr<engine::Asset>& asset) {
  m_BeingLoaded.erase(name);
  std::shared_ptr<engine::Asset> value = Adopt(asset);
  if (!value) {
    engine::LogWarning("{}: the asset loaded for '{}' is a {}, which it cannot use.", KindName(), name,
                       asset ? asset->TypeName() : "nothing");
    Unload(asset);
    OnFailed(name);
    return;
  }
  // Possible after LuaSetInit empties the in-flight set: the same name can then be requested
  // twice. The first asset stays, the second load is given back, and the success callback still
  // runs.
  if (m_Dic.find(name) != m_Dic.end()) {
    Unload(asset);  // a second load of a stored name: one load per stored asset
  } else {
    m_Dic.emplace(name, Entry{asset, std::move(value)});
  }
  if (m_LuaLoadAssetSuccessCallback) m_LuaLoadAssetSuccessCallback.Call(name);
}

void LuaUIAssetLoader::OnFailed(const std::string& name) {
  m_BeingLoaded.erase(name);
  if (m_LuaLoadAssetFailureCallback) m_LuaLoadAssetFailureCallback.Call(name);
}

void LuaUIAssetLoader::ClearOne(std::string_view name) {
  auto it = m_Dic.find(name);
  if (it == m_Dic.end()) return;
  // Moved out before the erase, so the entry outlives its slot and the table no longer lists the
  // name when OnForget runs.
  Entry entry = std::move(it->second);
  m_Dic.erase(it);
  OnForget(entry);
  Unload(entry.loaded);
}

void LuaUIAssetLoader::ClearAll() {
  // The hooks see an empty table while the local copy is walked.
  auto dic = std::move(m_Dic);
  m_Dic.clear();
  for (auto& [name, entry] : dic) {
    OnForget(entry);
    Unload(entry.loaded);
  }
}

void LuaUIAssetLoader::OnDestroy() {
  ClearAll();
  m_LuaLoadAssetSuccessCallback = {};
  m_LuaLoadAssetFailureCallback = {};
  // Expires the callbacks' weak copies: a late success unloads its asset, a late failure does
  // nothing.
  m_Life.reset();
}

}  // namespace Brackenly::UI
