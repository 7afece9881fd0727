// Brackenly.LuaSceneHelper: scenes by DRScene row id, outcomes as callbacks.
#include "game/scenehelper/wrap_lua_scene_helper.h"

#include "game/scenehelper/lua_scene_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// Binds the scene helper under its Lua name; the quoted strings, not the C++ identifiers, are what
// scripts call, so a method can be renamed in C++ as long as its string stays.
void RegisterLuaSceneHelperLua(lua_State* L) {
  using H = LuaSceneHelper;
  // Each Doc describes the entry before it: the first one the class, the later ones the preceding
  // Method. Keep the pairs together when adding or moving a method. IsSubscribed is left out, so
  // this table gives scripts no way to ask whether the helper is subscribed.
  lua::ClassBuilder<H>(L, "Brackenly.LuaSceneHelper")
      .Doc("Loads and unloads scenes by the id of a DRScene row and reports each outcome with that id.")
      .Base<engine::Component>()
      .Method("Initialize", &H::Initialize)
      .Doc("Subscribes to the scene events; LuaMgr:StartLuaSceneHelper() calls it once for you.")
      .Method("LuaSetInit", &H::LuaSetInit)
      .Doc("Stores the four functions, each called with the scene id; nil for one not needed.",
           {"onLoaded: fun(sceneId: integer)", "onLoadFailed: fun(sceneId: integer)",
            "onUnloaded: fun(sceneId: integer)", "onUnloadFailed: fun(sceneId: integer)"})
      .Method("GetSceneAssetPath", &H::GetSceneAssetPath)
      .Doc("The scene asset of the DRScene row of that id, or nil.", {"sceneId"})
      .Method("LoadScene", &H::LoadScene)
      .Doc(
          "Loads the scene of the DRScene row of that id (an id without a row does nothing); raises before Initialize.",
          {"sceneId"})
      .Method("UnLoadScene", &H::UnLoadScene)
      .Doc("Unloads the scene of the DRScene row of that id.", {"sceneId"})
      .Method("Shutdown", &H::Shutdown)
      .Doc("Forgets the four functions.");
}

}  // namespace Brackenly
