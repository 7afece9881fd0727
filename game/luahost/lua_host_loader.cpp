/*
 * Builds the Lua host object from a template asset and hands it to GameEntry.
 * RegisterLuaHostLoader gives GameEntry the function to run; that function requests the template,
 * and the success callback passes it to BuildLuaHost. A missing resource manager throws at once,
 * while later failures are reported through GameEntry::FailLuaHost, since they arise in callbacks.
 */
#include "game/luahost/lua_host_loader.h"

#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "engine/template/template_asset.h"
#include "framework/components/resource_component.h"
#include "framework/core/exception.h"
#include "game/entry/asset_utility.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"

namespace Brackenly {
namespace {

// Builds the loaded host template under "Customs"; the template's own root
// name does not matter.
void BuildLuaHost(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset) {
  // The instance copies what it needs from the template; `asset` keeps it
  // alive until this returns, so the manager's reference is given back now.
  if (auto* resources = GameEntry::Resource()) resources->UnloadAsset(asset);

  // The cast gives null for an asset of another type; otherwise the result shares ownership of the
  // template.
  auto hostTemplate = std::dynamic_pointer_cast<engine::TemplateAsset>(asset);
  if (!hostTemplate) {
    GameEntry::FailLuaHost(fmt::format("The Lua host template '{}' is not a template asset.", assetName));
    return;
  }
  engine::SceneObject* customs = GameEntry::CustomsObject();
  if (!customs) {
    GameEntry::FailLuaHost(fmt::format("Failed to build the Lua host from '{}': there is no 'Customs' object.", assetName));
    return;
  }
  // Instantiated as a child of "Customs", then renamed so that the object has a fixed name
  // whatever the template's root is called.
  engine::SceneObject* instance = engine::Instantiate(*hostTemplate, *customs->GetTransform());
  instance->SetName("LuaComponent");
  auto* host = instance->GetComponent<LuaComponent>();
  if (!host) {
    GameEntry::FailLuaHost(fmt::format("The Lua host template '{}' has no LuaComponent on its root object.", assetName));
    return;
  }
  // The weak reference goes along with the raw pointer because it expires with the host, which the
  // pointer alone can not show.
  GameEntry::SetLuaMgr(host, host->weak_from_this());
  engine::LogInfo("Lua host built from '{}'.", assetName);
}

}  // namespace

void InitCustomsLuaComponents() {
  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) {
    throw framework::FrameworkException(
        "GameEntry.InitCustomsLuaComponents can not load the Lua host: no resource manager is registered.");
  }
  // Neither callback captures anything, so they stay valid even when they run after this function
  // has returned.
  framework::LoadAssetCallbacks callbacks;
  callbacks.LoadAssetSuccess = [](const std::string& assetName, const std::shared_ptr<engine::Asset>& asset, float,
                                  const framework::UserData&) { BuildLuaHost(assetName, asset); };
  callbacks.LoadAssetFailure = [](const std::string& assetName, framework::LoadResourceStatus,
                                  const std::string& errorMessage, const framework::UserData&) {
    GameEntry::FailLuaHost(fmt::format("Failed to load the Lua host template '{}': {}", assetName, errorMessage));
  };
  resources->LoadAsset(AssetUtility::GetCustomsTemplates("LuaComponent"), std::move(callbacks));
}

// Only stores the function; no loading starts here. It has to run before GameEntry is asked to
// build the host.
void RegisterLuaHostLoader() { GameEntry::SetLuaHostLoader(&InitCustomsLuaComponents); }

}  // namespace Brackenly
