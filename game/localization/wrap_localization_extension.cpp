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
  lua::ClassBuilder<LocalizationExtension>(L, "Brackenly.LocalizationExtension")
      .Function("SetPlayerNameKey", [](LocalizationComponent& localization, std::string_view name) {
        LocalizationExtension::SetPlayerNameKey(localization, name);
      })
      .Function("SetPlayerName", [](LocalizationComponent& localization, std::string_view name) {
        LocalizationExtension::SetPlayerName(localization, name);
      })
      .Function("GetStringForint", [](const LocalizationComponent& localization, std::int32_t key) {
        return LocalizationExtension::GetStringForint(localization, key);
      })
      .Function("GetStringForintPlayerName", [](const LocalizationComponent& localization, std::int32_t key) {
        return LocalizationExtension::GetStringForintPlayerName(localization, key);
      })
      .Function("GetStringForintTextFormat",
                [](const LocalizationComponent& localization, std::int32_t key_1, std::int32_t key_2) {
                  return LocalizationExtension::GetStringForintTextFormat(localization, key_1, key_2);
                });
}

}  // namespace Brackenly
