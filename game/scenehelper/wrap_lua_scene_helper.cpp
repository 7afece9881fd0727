// Brackenly.LuaSceneHelper: scenes by DRScene row id, outcomes as callbacks.
#include "game/scenehelper/wrap_lua_scene_helper.h"

#include "game/scenehelper/lua_scene_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLuaSceneHelperLua(lua_State* L) {
  using H = LuaSceneHelper;
  lua::ClassBuilder<H>(L, "Brackenly.LuaSceneHelper")
      .Base<engine::Component>()
      .Method("Initialize", &H::Initialize)
      .Method("LuaSetInit", &H::LuaSetInit)
      .Method("GetSceneAssetPath", &H::GetSceneAssetPath)
      .Method("LoadScene", &H::LoadScene)
      .Method("UnLoadScene", &H::UnLoadScene)
      .Method("Shutdown", &H::Shutdown);
}

}  // namespace Brackenly
