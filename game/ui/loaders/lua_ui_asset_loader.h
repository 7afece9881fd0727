// The shared core of the three Lua loader helpers (sprite tables, textures,
// materials): asynchronous loads through the framework's resource manager,
// at most one request in flight per name, one stored asset per name (each
// holding exactly one load, given back by the matching clear), and a Lua
// callback with the name on success or failure.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/scene/component.h"
#include "framework/components/resource_component.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly::UI {

class LuaUIAssetLoader : public engine::Component {
 public:
  // (Re)initialises: takes the resource manager, empties the in-flight set
  // and the asset table (assets stored before stay loaded), then stores the
  // two callbacks, each called with the name.
  void LuaSetInit(lua::LuaFunction success, lua::LuaFunction failure);
  // Clears all, then forgets both callbacks.
  void Shutdown();

  int StoredCount() const { return static_cast<int>(m_Dic.size()); }
  bool IsLoading(std::string_view name) const { return m_BeingLoaded.find(name) != m_BeingLoaded.end(); }
  bool IsStored(std::string_view name) const { return m_Dic.find(name) != m_Dic.end(); }

 protected:
  struct Entry {
    std::shared_ptr<engine::Asset> loaded;  // what the resource manager handed out
    std::shared_ptr<engine::Asset> value;   // what the helper serves
  };

  // The loading algorithm for `name` at `assetPath`.
  void Load(const std::string& name, const std::string& assetPath);
  const Entry* Stored(std::string_view name) const;
  // Unloads and forgets one / every stored asset.
  void ClearOne(std::string_view name);
  void ClearAll();

  // Turns a loaded asset into what is stored, or null when it is of the
  // wrong kind (then reported as a failed load).
  virtual std::shared_ptr<engine::Asset> Adopt(const std::shared_ptr<engine::Asset>& asset) = 0;
  // Runs before a stored asset is unloaded.
  virtual void OnForget(Entry& /*entry*/) {}
  // The helper's name in messages.
  virtual const char* KindName() const = 0;

  void OnDestroy() override;

 private:
  void OnLoaded(const std::string& name, const std::shared_ptr<engine::Asset>& asset);
  void OnFailed(const std::string& name);
  void Unload(const std::shared_ptr<engine::Asset>& asset) const;

  std::weak_ptr<framework::ResourceComponent> m_ResourceComponent;
  std::set<std::string, std::less<>> m_BeingLoaded;
  std::map<std::string, Entry, std::less<>> m_Dic;
  lua::LuaFunction m_LuaLoadAssetSuccessCallback;
  lua::LuaFunction m_LuaLoadAssetFailureCallback;
  std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace Brackenly::UI
