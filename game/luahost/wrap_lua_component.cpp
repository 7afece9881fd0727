// Brackenly.LuaComponent: its start operations and the helper properties.
// The loader, the buffer and Shutdown stay host-only.
#include <optional>
#include <string>

#include "game/luahost/wrap_lua_component.h"
#include "game/luahost/lua_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// The helper getters have names that read like functions but are bound as properties. A script
// writes GameEntry.LuaMgr.GetLuaSceneHelper without parentheses and has the helper; adding ()
// would try to call the helper object. StartLuaSceneHelper and StartUpLuaDataTableHelper are real
// methods, so they need the colon call, as in host:StartLuaSceneHelper().
void RegisterLuaComponentLua(lua_State* L) {
  // A getter raises when its helper is absent, unlike the GameEntry properties, which read as nil.
  // A nil test is therefore no protection here, and a script that may run under a reduced host
  // template has to use pcall. LuaTestRunner wraps its own use of GetLuaLooperHelper in a try
  // block for the same reason.
  lua::ClassBuilder<LuaComponent>(L, "Brackenly.LuaComponent")
      .Doc("The Lua host (GameEntry.LuaMgr): runs the launch module and gives the scripts their helpers.")
      .Base<engine::Component>()
      .Method("StartUpLuaFramework", &LuaComponent::StartUpLuaFramework)
      .Doc("Requires the launch module and calls its InitLuaFramework; runs once, later calls do nothing.")
      .Method("DoString",
              [](LuaComponent& host, const std::string& filePath, std::optional<std::string> chunkName) {
                // A lambda stands in for the member pointer so that the second argument can be
                // left out from Lua. DoString("Base/Greeting") reaches the host as
                // ("Base/Greeting", "chunk"). Only a missing name gets the default; an empty
                // string counts as given and is passed on as it is.
                return host.DoString(filePath, chunkName.value_or("chunk"));
              })
      .Doc(
          "Requires a script module (\"Base/Greeting\") in a fresh table whose lookups fall back to the globals, and "
          "returns that table.",
          {"filePath", "chunkName"})
      .Method("CallFunction", &LuaComponent::CallFunction)
      .Doc("Calls the parameterless function of that name in the table, when there is one.", {"table", "funcName"})
      // Helper registry, in registry order; a later helper adds its line here.
      .Property("GetLuaLooperHelper", &LuaComponent::GetLuaLooperHelper)
      .Doc("The looper helper (frame beats); raises when the host template lacks its child object.")
      .Property("GetLuaSceneHelper", &LuaComponent::GetLuaSceneHelper)
      .Doc("The scene helper (load and unload scenes); raises when the host template lacks its child object.")
      .Property("GetLuaDataTableHelper", &LuaComponent::GetLuaDataTableHelper)
      .Doc("The data-table helper (load tables, read rows); raises when the host template lacks its child object.")
      .Property("GetLuaPlayerPrefsHelper", &LuaComponent::GetLuaPlayerPrefsHelper)
      .Doc("The player-prefs helper (saved records); raises when the host template lacks its child object.")
      .Property("GetLuaLocalizationHelper", &LuaComponent::GetLuaLocalizationHelper)
      .Doc(
          "The localization helper (switch language, load dictionaries); raises when the host template lacks its child "
          "object.")
      .Property("GetLuaNetworkHelper", &LuaComponent::GetLuaNetworkHelper)
      .Doc("The network helper (TCP channels); raises when the host template lacks its child object.")
      .Property("GetLuaWebRequestHelper", &LuaComponent::GetLuaWebRequestHelper)
      .Doc("The web-request helper (HTTP messages); raises when the host template lacks its child object.")
      .Property("GetLuaUISpriteHelper", &LuaComponent::GetLuaUISpriteHelper)
      .Doc("The UI sprite helper (load sprites into images); raises when the host template lacks its child object.")
      .Property("GetLuaUITextureHelper", &LuaComponent::GetLuaUITextureHelper)
      .Doc(
          "The UI texture helper (load textures into raw images); raises when the host template lacks its child "
          "object.")
      .Property("GetLuaUIMaterialHelper", &LuaComponent::GetLuaUIMaterialHelper)
      .Doc(
          "The UI material helper (load materials into graphics); raises when the host template lacks its child "
          "object.")
      .Property("GetLuaEntityHelper", &LuaComponent::GetLuaEntityHelper)
      .Doc("The entity helper (show and hide entities); raises when the host template lacks its child object.")
      .Method("StartLuaSceneHelper", &LuaComponent::StartLuaSceneHelper)
      .Doc("Subscribes the scene helper to the scene events; only the first call does anything.")
      .Method("StartUpLuaDataTableHelper", &LuaComponent::StartUpLuaDataTableHelper)
      .Doc("Initialises the data-table helper; only the first call does anything.");
}

}  // namespace Brackenly
