// Brackenly.LocalizationExtension for the scripts.
#pragma once

struct lua_State;

namespace Brackenly {

// Registers Brackenly.LocalizationExtension; every function takes the
// localization component first (Brackenly.GameEntry.Localization).
// Brackenly.LocalizationComponent must be registered before.
void RegisterLocalizationExtensionLua(lua_State* L);

}  // namespace Brackenly
