// Brackenly.BuildInfo (a copied record) and Brackenly.BuiltinDataComponent.
#include "game/entry/build_info.h"
#include "game/entry/builtin_data_component.h"
#include "game/luahost/wrap_builtin_data_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterBuiltinDataComponentLua(lua_State* L) {
  lua::ClassBuilder<BuildInfo>(L, "Brackenly.BuildInfo")
      .Property("GameVersion", [](const BuildInfo& b) { return b.GameVersion; })
      .Property("InternalGameVersion", [](const BuildInfo& b) { return b.InternalGameVersion; })
      .Property("CheckVersionUrl", [](const BuildInfo& b) { return b.CheckVersionUrl; });

  lua::ClassBuilder<BuiltinDataComponent>(L, "Brackenly.BuiltinDataComponent")
      .Base<engine::Component>()
      .Property("BuildInfo", &BuiltinDataComponent::BuildInfo)
      .Method("InitBuildInfo", &BuiltinDataComponent::InitBuildInfo)
      .Method("InitDefaultDictionary", &BuiltinDataComponent::InitDefaultDictionary);
}

}  // namespace Brackenly
