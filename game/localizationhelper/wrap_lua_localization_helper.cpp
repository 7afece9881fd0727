#include "game/localizationhelper/wrap_lua_localization_helper.h"

#include "game/localizationhelper/lua_localization_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLuaLocalizationHelperLua(lua_State* L) {
  using H = LuaLocalizationHelper;
  lua::ClassBuilder<H>(L, "Brackenly.LuaLocalizationHelper")
      .Method("LuaSetInit", &H::LuaSetInit)
      .Method("Shutdown", &H::Shutdown)
      .Method("LoadDictionary", &H::LoadDictionary)
      .Method("RemoveAllDictionary", &H::RemoveAllDictionary)
      .Method("GetLocalizationLanguage", &H::GetLocalizationLanguage)
      .Method("SetLocalizationLanguage", &H::SetLocalizationLanguage)
      .Method("GameingChangeStoryLanguage", &H::GameingChangeStoryLanguage);
}

}  // namespace Brackenly
