/*
 * Publishes the localization helper to scripts as Brackenly.LuaLocalizationHelper, giving each
 * bound method a help text and, where it takes arguments, their names.
 */
#include "game/localizationhelper/wrap_lua_localization_helper.h"

#include "game/localizationhelper/lua_localization_helper.h"
#include "lua/binding/binding.h"

namespace Brackenly {

void RegisterLuaLocalizationHelperLua(lua_State* L) {
  using H = LuaLocalizationHelper;
  // A Doc call describes what precedes it: the first one the class, each later one the Method just
  // above. The braces name the parameters in order, so "storyDictionaryName" is the scripts' name
  // for the C++ `storyLanguageDicName`. Scripts call the methods by these literals, so changing
  // one breaks its callers. Initialize is not bound, because LuaSetInit runs it.
  lua::ClassBuilder<H>(L, "Brackenly.LuaLocalizationHelper")
      .Doc("Switches the language and loads dictionaries, reporting each dictionary by asset name.")
      .Method("LuaSetInit", &H::LuaSetInit)
      .Doc("Sets the functions told about each dictionary load, by asset name.",
           {"onLoaded: fun(assetName: string)", "onFailed: fun(assetName: string)"})
      .Method("Shutdown", &H::Shutdown)
      .Doc("Forgets both functions and any dictionary load under way.")
      .Method("LoadDictionary", &H::LoadDictionary)
      .Doc("Loads the dictionary of that name in the current language.", {"dictionaryName"})
      .Method("RemoveAllDictionary", &H::RemoveAllDictionary)
      .Doc("Empties every loaded text.")
      .Method("GetLocalizationLanguage", &H::GetLocalizationLanguage)
      .Doc("The current language as a Brackenly.Language number.")
      .Method("SetLocalizationLanguage", &H::SetLocalizationLanguage)
      .Doc(
          "Switches to a Brackenly.Language, saves it as the player's choice, loads its font, then the \"Default\" and "
          "the story's dictionaries; raises for an unknown number.",
          {"language", "storyDictionaryName"})
      .Method("GameingChangeStoryLanguage", &H::GameingChangeStoryLanguage)
      .Doc("Empties the texts and loads \"Default\" and the story's dictionary again.", {"storyDictionaryName"});
}

}  // namespace Brackenly
