// The framework's manager components as the scripts see them: a few members
// each, the ones game scripts need (game speed, settings, language).
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/base_manager.h"
#include "framework/components/base_component.h"
#include "framework/components/data_table_component.h"
#include "framework/components/download_component.h"
#include "framework/components/entity_component.h"
#include "framework/components/network_component.h"
#include "framework/components/ui_component.h"
#include "framework/components/web_request_component.h"
#include "framework/components/event_component.h"
#include "framework/components/localization_component.h"
#include "framework/components/procedure_component.h"
#include "framework/components/resource_component.h"
#include "framework/components/scene_component.h"
#include "framework/components/setting_component.h"
#include "framework/components/small_manager_components.h"
#include "framework/components/sound_component.h"
#include "framework/core/exception.h"
#include "framework/core/language.h"
#include "game/luahost/wrap_framework_components.h"
#include "lua/binding/binding.h"

namespace Brackenly {
namespace {

void BindEnumerations(lua_State* L) {
  lua::EnumBuilder<framework::ShutdownType>(L, "Brackenly.ShutdownType")
      .Value("None", framework::ShutdownType::None)
      .Value("Restart", framework::ShutdownType::Restart)
      .Value("Quit", framework::ShutdownType::Quit);
  // Every language the enumeration names (unnamed numbers stay plain numbers).
  lua::EnumBuilder<framework::Language> languages(L, "Brackenly.Language");
  for (int number = 0; number < framework::kLanguageCount; ++number) {
    const framework::Language language = *framework::LanguageFromNumber(number);
    const std::string_view name = framework::LanguageName(language);
    if (!name.empty()) languages.Value(std::string(name), language);
  }
}

void BindBase(lua_State* L) {
  using framework::BaseComponent;
  lua::ClassBuilder<BaseComponent>(L, "Brackenly.BaseComponent")
      .Base<engine::Component>()
      .Property("FrameRate", &BaseComponent::FrameRate, &BaseComponent::SetFrameRate)
      .Property("GameSpeed", &BaseComponent::GameSpeed, &BaseComponent::SetGameSpeed)
      .Property("IsGamePaused", &BaseComponent::IsGamePaused)
      .Property("IsNormalGameSpeed", &BaseComponent::IsNormalGameSpeed)
      .Property("EditorResourceMode", &BaseComponent::EditorResourceMode)
      .Property("EditorLanguage", &BaseComponent::EditorLanguage)
      .Method("PauseGame", &BaseComponent::PauseGame)
      .Method("ResumeGame", &BaseComponent::ResumeGame)
      .Method("ResetNormalGameSpeed", &BaseComponent::ResetNormalGameSpeed)
      .Method("Shutdown", [](BaseComponent& base, framework::ShutdownType type) { base.Shutdown(type); });
}

void BindEvent(lua_State* L) {
  using framework::EventComponent;
  lua::ClassBuilder<EventComponent>(L, "Brackenly.EventComponent")
      .Base<engine::Component>()
      .Property("EventCount", &EventComponent::EventCount)
      .Method("Count", &EventComponent::Count);
}

void BindResource(lua_State* L) {
  using framework::ResourceComponent;
  lua::ClassBuilder<ResourceComponent>(L, "Brackenly.ResourceComponent")
      .Base<engine::Component>()
      .Property("LoadingAssetCount", &ResourceComponent::LoadingAssetCount)
      .Property("LoadedAssetCount", &ResourceComponent::LoadedAssetCount)
      .Method("HasAsset", [](const ResourceComponent& r, const std::string& name) { return r.HasAsset(name); });
}

void BindSetting(lua_State* L) {
  using framework::SettingComponent;
  lua::ClassBuilder<SettingComponent>(L, "Brackenly.SettingComponent")
      .Base<engine::Component>()
      .Property("Count", &SettingComponent::Count)
      .Method("Load", &SettingComponent::Load)
      .Method("Save", &SettingComponent::Save)
      .Method("HasSetting", &SettingComponent::HasSetting)
      .Method("RemoveSetting", &SettingComponent::RemoveSetting)
      .Method("RemoveAllSettings", &SettingComponent::RemoveAllSettings)
      .Method("GetAllSettingNames", &SettingComponent::GetAllSettingNames)
      .Method("GetBool", [](const SettingComponent& s, const std::string& key,
                            std::optional<bool> def) { return s.GetBool(key, def.value_or(false)); })
      .Method("SetBool", &SettingComponent::SetBool)
      .Method("GetInt", [](const SettingComponent& s, const std::string& key,
                           std::optional<std::int32_t> def) { return s.GetInt(key, def.value_or(0)); })
      .Method("SetInt", &SettingComponent::SetInt)
      .Method("GetFloat", [](const SettingComponent& s, const std::string& key,
                             std::optional<float> def) { return s.GetFloat(key, def.value_or(0.0F)); })
      .Method("SetFloat", &SettingComponent::SetFloat)
      .Method("GetString", [](const SettingComponent& s, const std::string& key,
                              std::optional<std::string> def) { return s.GetString(key, def.value_or("")); })
      .Method("SetString", &SettingComponent::SetString);
}

void BindLocalization(lua_State* L) {
  using framework::LocalizationComponent;
  lua::ClassBuilder<LocalizationComponent>(L, "Brackenly.LocalizationComponent")
      .Base<engine::Component>()
      .Property("Language", &LocalizationComponent::GetLanguage,
                [](LocalizationComponent& l, int number) {
                  const auto language = framework::LanguageFromNumber(number);
                  if (!language) {
                    throw framework::FrameworkException("Invalid language " + std::to_string(number) +
                                                        "; expected 0.." +
                                                        std::to_string(framework::kLanguageCount - 1) + ".");
                  }
                  l.SetLanguage(*language);
                })
      .Property("Count", [](const LocalizationComponent& l) { return static_cast<int>(l.Count()); })
      .Method("GetString", [](const LocalizationComponent& l, std::string_view key) { return l.GetString(key); })
      .Method("HasRawString", &LocalizationComponent::HasRawString);
}

// Scripts play sounds through Brackenly.SoundExtension; these are the
// manager's own queries and stops.
void BindSound(lua_State* L) {
  using framework::SoundComponent;
  lua::ClassBuilder<SoundComponent>(L, "Brackenly.SoundComponent")
      .Base<engine::Component>()
      .Property("SoundGroupCount", &SoundComponent::SoundGroupCount)
      .Method("HasSoundGroup", &SoundComponent::HasSoundGroup)
      .Method("IsLoadingSound", &SoundComponent::IsLoadingSound)
      .Method("IsPlayingSound", &SoundComponent::IsPlayingSound)
      .Method("StopSound", [](SoundComponent& s, int serialId,
                              std::optional<float> fadeOutSeconds) { return s.StopSound(serialId, fadeOutSeconds.value_or(0.0F)); })
      .Method("StopAllLoadingSounds", &SoundComponent::StopAllLoadingSounds)
      .Method("StopAllLoadedSounds", [](SoundComponent& s, std::optional<float> fadeOutSeconds) {
        s.StopAllLoadedSounds(fadeOutSeconds.value_or(0.0F));
      })
      .Method("PauseSound", &SoundComponent::PauseSound)
      .Method("ResumeSound", &SoundComponent::ResumeSound);
}

void BindProcedure(lua_State* L) {
  using framework::ProcedureComponent;
  lua::ClassBuilder<ProcedureComponent>(L, "Brackenly.ProcedureComponent")
      .Base<engine::Component>()
      .Property("CurrentProcedureTime", &ProcedureComponent::CurrentProcedureTime);
}

// Managers the scripts mostly pass around or query.
void BindSmallManagers(lua_State* L) {
  using namespace framework;
  lua::ClassBuilder<ConfigComponent>(L, "Brackenly.ConfigComponent")
      .Base<engine::Component>()
      .Property("Count", &ConfigComponent::Count)
      .Method("HasConfig", &ConfigComponent::HasConfig)
      .Method("GetBool", [](const ConfigComponent& c, const std::string& name,
                            std::optional<bool> def) { return c.GetBool(name, def.value_or(false)); })
      .Method("GetInt", [](const ConfigComponent& c, const std::string& name,
                           std::optional<std::int32_t> def) { return c.GetInt(name, def.value_or(0)); })
      .Method("GetFloat", [](const ConfigComponent& c, const std::string& name,
                             std::optional<float> def) { return c.GetFloat(name, def.value_or(0.0F)); })
      .Method("GetString", [](const ConfigComponent& c, const std::string& name,
                              std::optional<std::string> def) { return c.GetString(name, def.value_or("")); });
  lua::ClassBuilder<DataNodeComponent>(L, "Brackenly.DataNodeComponent").Base<engine::Component>();
  lua::ClassBuilder<DataTableComponent>(L, "Brackenly.DataTableComponent")
      .Base<engine::Component>()
      .Property("Count", &DataTableComponent::Count)
      .Property("ReadingDataCount", &DataTableComponent::ReadingDataCount);
  lua::ClassBuilder<DebuggerComponent>(L, "Brackenly.DebuggerComponent")
      .Base<engine::Component>()
      .Property("ActiveWindow", &DebuggerComponent::ActiveWindow, &DebuggerComponent::SetActiveWindow);
  lua::ClassBuilder<FileSystemComponent>(L, "Brackenly.FileSystemComponent")
      .Base<engine::Component>()
      .Property("Count", &FileSystemComponent::Count);
  lua::ClassBuilder<ObjectPoolComponent>(L, "Brackenly.ObjectPoolComponent")
      .Base<engine::Component>()
      .Property("Count", &ObjectPoolComponent::Count);
  // Scripts reach these through the game's helpers; the classes let the
  // registry's properties be read and passed on.
  lua::ClassBuilder<DownloadComponent>(L, "Brackenly.DownloadComponent").Base<engine::Component>();
  lua::ClassBuilder<EntityComponent>(L, "Brackenly.EntityComponent").Base<engine::Component>();
  lua::ClassBuilder<NetworkComponent>(L, "Brackenly.NetworkComponent").Base<engine::Component>();
  lua::ClassBuilder<WebRequestComponent>(L, "Brackenly.WebRequestComponent").Base<engine::Component>();
  // The UI manager's close by serial id, with an optional script function as
  // the close's user data (what a Lua form's close runs); the close by form
  // is UIExtension.CloseUIForm.
  auto closeData = [](std::optional<lua::LuaFunction> fn) {
    return fn && fn->IsValid() ? std::any(std::move(*fn)) : std::any();
  };
  lua::ClassBuilder<UIComponent>(L, "Brackenly.UIComponent")
      .Base<engine::Component>()
      .Method("CloseUIForm",
              [closeData](UIComponent& ui, int serialId, std::optional<lua::LuaFunction> close) {
                ui.CloseUIForm(serialId, closeData(std::move(close)));
              })
      .Method("HasUIForm", [](const UIComponent& ui, int serialId) { return ui.HasUIForm(serialId); })
      .Method("IsLoadingUIForm", [](const UIComponent& ui, int serialId) { return ui.IsLoadingUIForm(serialId); });
  lua::ClassBuilder<SceneComponent>(L, "Brackenly.SceneComponent")
      .Base<engine::Component>()
      .Method("SceneIsLoaded", [](const SceneComponent& c, const std::string& name) {
        return c.Manager() && c.Manager()->SceneIsLoaded(name);
      })
      .Method("GetLoadedSceneAssetNames", [](const SceneComponent& c) {
        return c.Manager() ? c.Manager()->GetLoadedSceneAssetNames() : std::vector<std::string>();
      });
}

}  // namespace

void RegisterFrameworkComponentsLua(lua_State* L) {
  BindEnumerations(L);
  BindBase(L);
  BindEvent(L);
  BindResource(L);
  BindSetting(L);
  BindLocalization(L);
  BindSound(L);
  BindProcedure(L);
  BindSmallManagers(L);
}

}  // namespace Brackenly
