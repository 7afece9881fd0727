// A boot scene in a real world over a temp asset root, and helpers to build
// the Lua host from its template and to write scripts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/world.h"
#include "game/entry/game_entry.h"
#include "game/luahost/lua_component.h"
#include "tests/framework/support/test_support.h"

namespace Brackenly::test {

// The template with every helper child that exists today.
inline constexpr const char* kHostTemplate = R"({
  "name": "LuaComponent",
  "components": [ { "type": "LuaComponent" } ],
  "children": [ { "name": "LuaLooperHelper", "components": [ { "type": "LuaLooperHelper" } ] },
                { "name": "LuaSceneHelper", "components": [ { "type": "LuaSceneHelper" } ] },
                { "name": "LuaDataTableHelper", "components": [ { "type": "LuaDataTableHelper" } ] },
                { "name": "LuaPlayerPrefsHelper", "components": [ { "type": "LuaPlayerPrefsHelper" } ] },
                { "name": "LuaLocalizationHelper", "components": [ { "type": "LuaLocalizationHelper" } ] },
                { "name": "LuaNetworkHelper", "components": [ { "type": "LuaNetworkHelper" } ] },
                { "name": "LuaWebRequestHelper", "components": [ { "type": "LuaWebRequestHelper" } ] },
                { "name": "LuaUISpriteHelper", "components": [ { "type": "LuaUISpriteHelper" } ] },
                { "name": "LuaUITextureHelper", "components": [ { "type": "LuaUITextureHelper" } ] },
                { "name": "LuaUIMaterialHelper", "components": [ { "type": "LuaUIMaterialHelper" } ] },
                { "name": "LuaEntityHelper", "components": [ { "type": "LuaEntityHelper" } ] } ] })";

class LuaHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the boot scene (managers on the root, an empty "Customs") and runs
  // its first frame. Packed mode (editorResourceMode false) reads scripts
  // through the resource manager's binary operations.
  void Boot(bool editorResourceMode = true);
  // The asset root (by default a fresh temp folder).
  const std::filesystem::path& AssetRoot() const { return m_AssetRoot; }
  void UseAssetRoot(const std::filesystem::path& root);

  // Writes Assets/GameMain/Lua/<module>.lua.bytes.
  void WriteScript(const std::string& module, const std::string& text);
  // Writes the host template Assets/GameMain/Templates/Component/LuaComponent.template.
  void WriteHostTemplate(const std::string& json = kHostTemplate);
  // InitCustomsLuaComponents plus the frame that delivers the template.
  LuaComponent* CreateHost();
  // CreateHost plus StartUpLuaFramework.
  LuaComponent* StartHost();

  // Runs Lua source in the host's environment (throws lua::LuaError).
  void Run(const std::string& code);
  // Reads a global of the host's environment.
  template <class T>
  std::optional<T> Global(const std::string& name) {
    return GameEntry::LuaMgr()->GetLuaEnv()->Global().Get<T>(name);
  }

  void Step(double dt = 0.02) { m_World->Step(dt); }
  engine::World& World() { return *m_World; }

  framework::test::TempDir m_Root;
  std::filesystem::path m_AssetRoot;
  std::unique_ptr<engine::World> m_World;
};

}  // namespace Brackenly::test
