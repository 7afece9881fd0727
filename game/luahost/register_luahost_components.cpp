#include "game/luahost/register_luahost_components.h"

#include "game/localizationhelper/lua_localization_helper.h"
#include "game/luahost/lua_component.h"
#include "game/luahost/lua_host_loader.h"
#include "game/luahost/lua_looper_helper.h"
#include "game/playerprefs/lua_player_prefs_helper.h"
#include "game/scenehelper/lua_scene_helper.h"

namespace Brackenly {

void RegisterLuaHostComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(LuaComponent::TypeInfo());
  types.Register(LuaLooperHelper::TypeInfo());
  types.Register(LuaSceneHelper::TypeInfo());
  types.Register(LuaPlayerPrefsHelper::TypeInfo());
  types.Register(LuaLocalizationHelper::TypeInfo());
  // Where the host's component types are known, GameEntry can build the host.
  RegisterLuaHostLoader();
}

}  // namespace Brackenly
