// The Lua host: owns the game's one Lua environment, loads scripts from the
// assets through one reusable buffer, runs the launch module, keeps the
// environment's maintenance going and serves the scripts their helper
// objects. Destroying it shuts everything down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "game/luahost/lua_helper_slot.h"
#include "game/datatablehelper/lua_data_table_helper.h"
#include "game/entity/lua_entity_helper.h"
#include "game/localizationhelper/lua_localization_helper.h"
#include "game/luahost/lua_looper_helper.h"
#include "game/luahost/lua_module_reload.h"
#include "game/network/lua_network_helper.h"
#include "game/playerprefs/lua_player_prefs_helper.h"
#include "game/scenehelper/lua_scene_helper.h"
#include "game/webrequest/lua_web_request_helper.h"
#include "game/ui/loaders/lua_ui_loader_helpers.h"
#include "lua/binding/lua_env.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

class LuaLimits;

class LuaComponent final : public framework::FrameworkComponent {
 public:
  // Seconds of game time between two maintenance steps.
  static constexpr float _GCInterval = 60.0F;
  // The script buffer's capacity is always a multiple of this.
  static constexpr int m_BlockSize = 4096;

  LuaComponent();
  ~LuaComponent() override;
  const char* TypeName() const override { return "LuaComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Creates the environment (host classes, "rapidjson", "luaprotobuf", the
  // script loader), requires "Base/LuaLaunch" and calls its
  // InitLuaFramework. Runs once; a Lua error while requiring the launch
  // module is logged, the environment is dropped again and the guard stays
  // unset.
  void StartUpLuaFramework();
  // Why the last StartUpLuaFramework did not start the scripts (the launch
  // module failed to load, or InitLuaFramework raised), or empty.
  const std::string& StartUpError() const { return m_StartUpError; }
  // The module StartUpLuaFramework requires.
  static constexpr const char* LaunchModule = "Base/LuaLaunch";
  // Requires module `filePath` inside a fresh table whose lookups fall back
  // to the globals, and returns that table. Throws lua::LuaError on a Lua
  // error, framework::FrameworkException without an environment.
  lua::LuaTable DoString(const std::string& filePath, const std::string& chunkName = "chunk");
  // Calls the parameterless function lt[funcName] when there is one.
  void CallFunction(const lua::LuaTable& lt, const std::string& funcName);

  // Helper registry: the helper on the child of the same name, looked up on
  // first use (throws framework::FrameworkException naming a missing child).
  LuaLooperHelper* GetLuaLooperHelper() { return mLuaLooperHelper.Get(*this); }
  LuaSceneHelper* GetLuaSceneHelper() { return mLuaSceneHelper.Get(*this); }
  LuaDataTableHelper* GetLuaDataTableHelper() { return mLuaDataTableHelper.Get(*this); }
  LuaPlayerPrefsHelper* GetLuaPlayerPrefsHelper() { return mLuaPlayerPrefsHelper.Get(*this); }
  LuaLocalizationHelper* GetLuaLocalizationHelper() { return mLuaLocalizationHelper.Get(*this); }
  Network::LuaNetworkHelper* GetLuaNetworkHelper() { return mLuaNetworkHelper.Get(*this); }
  Network::LuaWebRequestHelper* GetLuaWebRequestHelper() { return mLuaWebRequestHelper.Get(*this); }
  UI::LuaUISpriteHelper* GetLuaUISpriteHelper() { return mLuaUISpriteHelper.Get(*this); }
  UI::LuaUITextureHelper* GetLuaUITextureHelper() { return mLuaUITextureHelper.Get(*this); }
  UI::LuaUIMaterialHelper* GetLuaUIMaterialHelper() { return mLuaUIMaterialHelper.Get(*this); }
  LuaEntityHelper* GetLuaEntityHelper() { return mLuaEntityHelper.Get(*this); }

  // Once only: initialises the scene helper.
  void StartLuaSceneHelper();
  // Once only: initialises the data-table helper.
  void StartUpLuaDataTableHelper();

  // The environment's script loader: the module's bytes in the shared buffer
  // (only the first `length` bytes belong to the script), or null when the
  // script does not exist. `fileName` is left unchanged. Throws
  // framework::FrameworkException on a short read.
  const std::vector<std::uint8_t>* CustomLoader(std::string& fileName, int& length);
  // Grows the script buffer to hold `ensureSize` bytes, in steps of
  // m_BlockSize; never shrinks it. A negative size throws.
  void EnsureCachedBytesSize(int ensureSize);
  // Hot reload: runs the new version of module `moduleName` if a script has
  // required it (ReloadLuaModule), logs what happened, and after a reload
  // calls the launch module's optional global OnReload(moduleName).
  ModuleReloadResult ReloadModule(const std::string& moduleName);

  // Shuts the live cached helpers down (registry order), calls the launch
  // module's DestroyLuaFramework, then disposes of the environment.
  void Shutdown();

  // State, for the host's own tools and tests.
  lua::LuaEnv* GetLuaEnv() const { return m_LuaEnv.get(); }
  const lua::LuaTable& GetLuaLoader() const { return m_LuaLoader; }
  std::size_t CachedBytesSize() const { return m_CachedBytes.size(); }
  bool IsStartLuaFramework() const { return mIsStartLuaFramework; }
  float LastGCTime() const { return _LastGCTime; }

 protected:
  // The maintenance step, at most once per _GCInterval seconds of game time.
  void Update() override;
  void OnDestroy() override;

 private:
  // Every helper slot in registry order (shutdown runs in this order). A
  // helper joins the registry with its slot field below, its property above,
  // its entry here and its property line in wrap_lua_component.cpp.
  auto CachedHelpers() {
    return std::tie(mLuaLooperHelper, mLuaSceneHelper, mLuaDataTableHelper, mLuaPlayerPrefsHelper,
                    mLuaLocalizationHelper, mLuaNetworkHelper,
                    mLuaWebRequestHelper, mLuaUISpriteHelper, mLuaUITextureHelper,
                    mLuaUIMaterialHelper, mLuaEntityHelper);
  }
  lua::LuaEnv& RequireEnv(const char* operation) const;
  bool EditorResourceMode() const;
  const std::vector<std::uint8_t>* ReadEditorFile(const std::string& assetName, const std::string& path, int& length);

  std::unique_ptr<LuaLimits> m_Limits;  // before the environment: it must outlive it
  std::unique_ptr<lua::LuaEnv> m_LuaEnv;
  bool disposeLuaEnv = false;
  lua::LuaTable m_LuaLoader;
  float _LastGCTime = 0.0F;
  std::vector<std::uint8_t> m_CachedBytes;

  LuaHelperSlot<LuaLooperHelper> mLuaLooperHelper{"LuaLooperHelper"};
  LuaHelperSlot<LuaSceneHelper> mLuaSceneHelper{"LuaSceneHelper"};
  LuaHelperSlot<LuaDataTableHelper> mLuaDataTableHelper{"LuaDataTableHelper"};
  LuaHelperSlot<LuaPlayerPrefsHelper> mLuaPlayerPrefsHelper{"LuaPlayerPrefsHelper"};
  LuaHelperSlot<LuaLocalizationHelper> mLuaLocalizationHelper{"LuaLocalizationHelper"};
  LuaHelperSlot<Network::LuaNetworkHelper> mLuaNetworkHelper{"LuaNetworkHelper"};
  LuaHelperSlot<Network::LuaWebRequestHelper> mLuaWebRequestHelper{"LuaWebRequestHelper"};
  LuaHelperSlot<UI::LuaUISpriteHelper> mLuaUISpriteHelper{"LuaUISpriteHelper"};
  LuaHelperSlot<UI::LuaUITextureHelper> mLuaUITextureHelper{"LuaUITextureHelper"};
  LuaHelperSlot<UI::LuaUIMaterialHelper> mLuaUIMaterialHelper{"LuaUIMaterialHelper"};
  LuaHelperSlot<LuaEntityHelper> mLuaEntityHelper{"LuaEntityHelper"};

  bool mIsStartLuaFramework = false;
  bool mIsStartLuaScene = false;      // guard of StartLuaSceneHelper
  bool mIsStartLuaDataTable = false;  // guard of StartUpLuaDataTableHelper
  std::string m_StartUpError;
  bool m_Starting = false;  // StartUpLuaFramework under way: a nested call from the launch module does nothing
};

}  // namespace Brackenly
