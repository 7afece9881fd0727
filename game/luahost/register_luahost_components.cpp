/*
 * Adds the TypeInfo of the Lua host component, its helpers and the UI binding types to the
 * registry passed in, then registers the host's loader. The loader goes last, so the types are
 * already in the registry when GameEntry builds the host through it. A component type missing from
 * the list stays unknown to that registry.
 */
#include "game/luahost/register_luahost_components.h"

#include "game/localizationhelper/lua_localization_helper.h"
#include "game/luahost/lua_component.h"
#include "game/luahost/lua_host_loader.h"
#include "game/luahost/lua_looper_helper.h"
#include "game/network/lua_network_helper.h"
#include "game/playerprefs/lua_player_prefs_helper.h"
#include "game/scenehelper/lua_scene_helper.h"
#include "game/webrequest/brk_web_request_agent_helper.h"
#include "game/webrequest/lua_web_request_helper.h"
#include "game/ui/binding/view_binding.h"
#include "game/ui/loaders/lua_ui_loader_helpers.h"
#include "game/ui/loaders/sprite_adapter.h"

namespace Brackenly {

void RegisterLuaHostComponentTypes(engine::ComponentTypeRegistry& types) {
  types.Register(LuaComponent::TypeInfo());
  types.Register(LuaLooperHelper::TypeInfo());
  types.Register(LuaSceneHelper::TypeInfo());
  types.Register(LuaPlayerPrefsHelper::TypeInfo());
  types.Register(LuaLocalizationHelper::TypeInfo());
  types.Register(Network::LuaNetworkHelper::TypeInfo());
  types.Register(Network::LuaWebRequestHelper::TypeInfo());
  // Register takes no argument, so unlike its neighbours this helper does not go into `types`
  // here.
  BRKWebRequestAgentHelper::Register();
  types.Register(UI::LuaUISpriteHelper::TypeInfo());
  types.Register(UI::LuaUITextureHelper::TypeInfo());
  types.Register(UI::LuaUIMaterialHelper::TypeInfo());
  types.Register(UI::SpriteAdapter::TypeInfo());
  types.Register(UI::Binding::ViewBinding::TypeInfo());
  // Where the host's component types are known, GameEntry can build the host.
  RegisterLuaHostLoader();
}

}  // namespace Brackenly
