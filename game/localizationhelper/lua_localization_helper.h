// The scripts' side of localization: switching the language (and with it
// the main UI font), loading the shared and the story dictionaries one after
// another, and telling the scripts when each one is ready.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/component_types.h"
#include "framework/components/event_component.h"
#include "framework/core/language.h"
#include "lua/binding/lua_ref.h"

namespace Brackenly {

class LuaLocalizationHelper final : public engine::Component {
 public:
  // The dictionary of the texts every story shares.
  static constexpr const char* DefaultDictionaryName = "Default";

  LuaLocalizationHelper();
  ~LuaLocalizationHelper() override;
  const char* TypeName() const override { return "LuaLocalizationHelper"; }
  static engine::ComponentTypeInfo TypeInfo() {
    return engine::DescribeComponent<LuaLocalizationHelper>("LuaLocalizationHelper", {});
  }

  // Subscribes to the load-dictionary events (a repeated call replaces the
  // earlier subscriptions, so no dictionary is reported twice) and makes
  // direct loads possible again.
  void Initialize();
  // Forgets the dictionary being loaded directly.
  void ClearAll();

  // Script operations.
  // Initialize, an empty waiting list, and the two callbacks, each called
  // with a dictionary asset name.
  void LuaSetInit(lua::LuaFunction loadDictionarySuccess, lua::LuaFunction loadDictionaryFailure);
  // Drops the callbacks and the direct load; unsubscribes only while the
  // event queue holds undelivered events (destroying the helper always does).
  void Shutdown();
  // Reads dictionary `dictionaryName` of the current language (".bytes"
  // form) at once when no direct load runs, else queues its asset once.
  void LoadDictionary(const std::string& dictionaryName);
  // Empties the localization manager's texts.
  void RemoveAllDictionary();
  // The current language's number.
  std::int32_t GetLocalizationLanguage() const;
  // Switches to `language` (a language number): stores its name under
  // "Setting.Language", loads its main font at priority 60 and, once the
  // font is there, re-fonts every open form and loads "Default" and then
  // `storyLanguageDicName`. The current language does nothing. Throws
  // framework::FrameworkException for a number outside the enumeration.
  void SetLocalizationLanguage(std::int32_t language, const std::string& storyLanguageDicName);
  // RemoveAllDictionary, then "Default" and the story's dictionary.
  void GameingChangeStoryLanguage(const std::string& storyLanguageDicName);

  // State, for the host's tools and tests.
  const std::optional<std::string>& CurLoadDictionaryName() const { return m_CurLoadDictionaryName; }
  const std::vector<std::string>& NeedLoadDictionaryName() const { return m_NeedLoadDictionaryName; }

 protected:
  void OnDestroy() override;

 private:
  framework::EventComponent* Events() const;
  // Asks the localization manager to read `assetName` unless this helper's
  // read of it is still under way (whose outcome then answers both).
  void ReadDictionary(const std::string& assetName);
  void OnLoadDictionarySuccess(const framework::GameEventArgs& e);
  void OnLoadDictionaryFailure(const framework::GameEventArgs& e);
  void RemoveWaiting(const std::string& assetName);
  void OnFontLoaded(const std::shared_ptr<engine::Asset>& asset, const std::string& storyLanguageDicName);
  void Unsubscribe();

  std::optional<std::string> m_CurLoadDictionaryName;
  std::vector<std::string> m_NeedLoadDictionaryName;
  lua::LuaFunction m_LuaOnLoadDictionarySuccess;
  lua::LuaFunction m_LuaOnLoadDictionaryFailure;

  std::weak_ptr<framework::EventComponent> m_EventComponent;
  framework::EventSubscription m_SuccessSubscription;
  framework::EventSubscription m_FailureSubscription;
  // Dictionary assets this helper asked for and has not heard back about.
  std::set<std::string> m_Reading;
  // Counts language switches: a font that arrives after a later switch
  // began is not applied.
  std::uint64_t m_LanguageSwitch = 0;
  // Font callbacks hold this weakly: a destroyed helper is never called.
  std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace Brackenly
