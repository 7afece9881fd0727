/*
 * Makes the text lookups and the player-name setters callable from Lua. Each script function is a
 * small lambda that takes the localization component and passes it on as the manager that the C++
 * function expects, so the text rules themselves stay in LocalizationExtension.
 */
#include "game/localization/wrap_localization_extension.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/components/localization_component.h"
#include "game/localization/localization_extension.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLocalizationExtensionLua(lua_State* L) {
  using framework::LocalizationComponent;
  // The first Doc describes the class; each later one belongs to the Function just before it, and
  // its list names that function's arguments in order, so the two must be changed together.
  lua::ClassBuilder<LocalizationExtension>(L, "Brackenly.LocalizationExtension")
      .Doc(
          "Dictionary texts by integer text id, with the player-name placeholder; the localization manager "
          "(GameEntry.Localization) comes first.")
      .Function("SetPlayerNameKey",
                [](LocalizationComponent& localization, std::string_view name) {
                  // The component is only passed through: the placeholder is stored process-wide,
                  // not in the component.
                  LocalizationExtension::SetPlayerNameKey(localization, name);
                })
      .Doc("Sets the placeholder text that GetStringForintPlayerName replaces (such as \"{PlayerName}\").",
           {"localization", "placeholder"})
      .Function("SetPlayerName",
                [](LocalizationComponent& localization, std::string_view name) {
                  LocalizationExtension::SetPlayerName(localization, name);
                })
      .Doc("Sets the player name the placeholder is replaced with.", {"localization", "name"})
      .Function("GetStringForint",
                [](const LocalizationComponent& localization, std::int32_t key) {
                  // Id 1001 is looked up as "1001", the same decimal form under which
                  // CSVLocalizationHelper stores its integer keys.
                  return LocalizationExtension::GetStringForint(localization, key);
                })
      .Doc(
          "The dictionary text of that id, \\n turned into line feeds and Ω into quotes; \"<NoKey><id>\" when missing.",
          {"localization", "textId"})
      .Function("GetStringForintPlayerName",
                [](const LocalizationComponent& localization, std::int32_t key) {
                  // Until a script has set a placeholder, the text comes back with the placeholder
                  // still in it. The Ω rule of GetStringForint does not apply here.
                  return LocalizationExtension::GetStringForintPlayerName(localization, key);
                })
      .Doc("The dictionary text of that id with the placeholder replaced by the player name.",
           {"localization", "textId"})
      .Function("GetStringForintTextFormat",
                [](const LocalizationComponent& localization, std::int32_t key_1, std::int32_t key_2) {
                  // No separator is added: texts "Hello" and "World" give "HelloWorld".
                  return LocalizationExtension::GetStringForintTextFormat(localization, key_1, key_2);
                })
      .Doc("The texts of two ids, one right after the other.", {"localization", "textId1", "textId2"});
}

}  // namespace Brackenly
