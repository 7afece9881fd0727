// Brackenly.BuildInfo (a copied record) and Brackenly.BuiltinDataComponent.
#include "game/entry/build_info.h"
#include "game/entry/builtin_data_component.h"
#include "game/luahost/wrap_builtin_data_component.h"
#include "lua/binding/binding.h"

namespace Brackenly {

// Binds the record first and then the component whose BuildInfo property hands it out. Both
// classes are bound without setters.
void RegisterBuiltinDataComponentLua(lua_State* L) {
  // Each lambda returns its member by value, so a script gets its own copy of the text or number
  // and can not reach into the record through it.
  lua::ClassBuilder<BuildInfo>(L, "Brackenly.BuildInfo")
      .Doc("The build's version record, read from the built-in build-info text (a copy).")
      .Property("GameVersion", [](const BuildInfo& b) { return b.GameVersion; })
      .Doc("The game's version text shown to players.")
      .Property("InternalGameVersion", [](const BuildInfo& b) { return b.InternalGameVersion; })
      .Doc("The internal build number the version check compares.")
      .Property("CheckVersionUrl", [](const BuildInfo& b) { return b.CheckVersionUrl; })
      .Doc("The address the version check asks.");

  // A script calls InitBuildInfo before it reads BuildInfo and still has to test the result for
  // nil, since a text that fails to parse leaves it unset. InitDefaultDictionary is a separate
  // call and returns its texts through the localization manager, not through this class.
  lua::ClassBuilder<BuiltinDataComponent>(L, "Brackenly.BuiltinDataComponent")
      .Doc("Data shipped inside the game: the build info and the built-in dictionary.")
      .Base<engine::Component>()
      .Property("BuildInfo", &BuiltinDataComponent::BuildInfo)
      .Doc("The parsed build info, or nil until InitBuildInfo has read a valid text.")
      .Method("InitBuildInfo", &BuiltinDataComponent::InitBuildInfo)
      .Doc("Parses the build-info text; a missing or malformed text (logged with its asset name) leaves BuildInfo nil.")
      .Method("InitDefaultDictionary", &BuiltinDataComponent::InitDefaultDictionary)
      .Doc("Hands the built-in dictionary to the localization manager, so start-up texts show before any download.");
}

}  // namespace Brackenly
