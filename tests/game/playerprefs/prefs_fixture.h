// The Lua host over a boot scene that also holds the managers the script
// services need (file systems, data tables, scenes), with the player-prefs
// helper reachable from Lua as the global `prefs`.
#pragma once

#include <string>

#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {

class ScriptServicesTest : public LuaHostTest {
 protected:
  // Boots with `managers` (JSON component objects, comma-separated) after
  // the event and resource components, starts the host with a launch module
  // that defines `prefs` and `scenes`, and runs the first frame.
  void BootServices(const std::string& managers, bool editorResourceMode = true) {
    const std::string scene = std::string(R"({
      "name": "Root",
      "components": [
        { "type": "GameEntry" },
        { "type": "BaseComponent", "editorResourceMode": )") +
                              (editorResourceMode ? "true" : "false") + R"( },
        { "type": "EventComponent" }, { "type": "ResourceComponent" }, { "type": "SettingComponent" })" +
                              (managers.empty() ? "" : ", " + managers) + R"( ],
      "children": [ { "name": "Customs" } ] })";
    engine::MemoryAssetSource assets(m_World->TypesPtr());
    auto boot = engine::TemplateAsset::Parse("Boot.scene", scene, m_World->TypesPtr(), &assets);
    engine::LoadScene(*boot, *m_World);
    Step();
    ASSERT_NE(GameEntry::CustomsObject(), nullptr);
    WriteScript("Base/LuaLaunch", R"(
      prefs = Brackenly.GameEntry.LuaMgr.GetLuaPlayerPrefsHelper
      scenes = Brackenly.GameEntry.LuaMgr.GetLuaSceneHelper
      -- The message of the error `f` raises, or "no error".
      function errorOf(f, ...)
        local ok, err = pcall(f, ...)
        return ok and "no error" or tostring(err)
      end
    )");
    ASSERT_NE(StartHost(), nullptr);
    ASSERT_TRUE(GameEntry::LuaMgr()->IsStartLuaFramework());
  }

  // Evaluates a Lua expression giving a string.
  std::string Eval(const std::string& expression) {
    Run("evaluated = " + expression);
    return Global<std::string>("evaluated").value_or("<not a string>");
  }
};

}  // namespace Brackenly::test
