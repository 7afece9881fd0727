// Brackenly.LuaComponent: its start operations and the helper properties.
// The loader, the buffer and Shutdown stay host-only.
#include <optional>
#include <string>

#include "game/luahost/wrap_lua_component.h"
#include "game/luahost/lua_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLuaComponentLua(lua_State* L) {
  lua::ClassBuilder<LuaComponent>(L, "Brackenly.LuaComponent")
      .Base<engine::Component>()
      .Method("StartUpLuaFramework", &LuaComponent::StartUpLuaFramework)
      .Method("DoString",
              [](LuaComponent& host, const std::string& filePath, std::optional<std::string> chunkName) {
                return host.DoString(filePath, chunkName.value_or("chunk"));
              })
      .Method("CallFunction", &LuaComponent::CallFunction)
      // Helper registry, in registry order; a later helper adds its line here.
      .Property("GetLuaLooperHelper", &LuaComponent::GetLuaLooperHelper)
      .Property("GetLuaSceneHelper", &LuaComponent::GetLuaSceneHelper)
      .Property("GetLuaDataTableHelper", &LuaComponent::GetLuaDataTableHelper)
      .Property("GetLuaPlayerPrefsHelper", &LuaComponent::GetLuaPlayerPrefsHelper)
      .Property("GetLuaLocalizationHelper", &LuaComponent::GetLuaLocalizationHelper)
      .Property("GetLuaNetworkHelper", &LuaComponent::GetLuaNetworkHelper)
      .Property("GetLuaWebRequestHelper", &LuaComponent::GetLuaWebRequestHelper)
      .Property("GetLuaUISpriteHelper", &LuaComponent::GetLuaUISpriteHelper)
      .Property("GetLuaUITextureHelper", &LuaComponent::GetLuaUITextureHelper)
      .Property("GetLuaUIMaterialHelper", &LuaComponent::GetLuaUIMaterialHelper)
      .Property("GetLuaEntityHelper", &LuaComponent::GetLuaEntityHelper)
      .Method("StartLuaSceneHelper", &LuaComponent::StartLuaSceneHelper)
      .Method("StartUpLuaDataTableHelper", &LuaComponent::StartUpLuaDataTableHelper);
}

}  // namespace Brackenly
