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

// Publishes the numbers that members bound further down take and give: ShutdownType for
// Base:Shutdown, Language for Localization.Language.
void BindEnumerations(lua_State* L) {
  // The values are listed by hand, so a new enumerator of ShutdownType stays without a name in Lua
  // until it is added here.
  lua::EnumBuilder<framework::ShutdownType>(L, "Brackenly.ShutdownType")
      .Doc("How the game ends when Base:Shutdown is called.")
      .Value("None", framework::ShutdownType::None)
      .Value("Restart", framework::ShutdownType::Restart)
      .Value("Quit", framework::ShutdownType::Quit);
  // Every language the enumeration names (unnamed numbers stay plain numbers).
  lua::EnumBuilder<framework::Language> languages(L, "Brackenly.Language");
  // The builder is kept in a variable because the loop below adds the values one at a time.
  languages.Doc("The languages the game knows, by name; Localization.Language takes and gives these numbers.");
  // kLanguageCount is one past the highest number, so the loop covers 0 to kLanguageCount - 1, the
  // range the Language setter names in its error text.
  for (int number = 0; number < framework::kLanguageCount; ++number) {
    // The optional is dereferenced without a test, which relies on LanguageFromNumber accepting
    // every number below kLanguageCount. Keep the two in step when languages are added.
    const framework::Language language = *framework::LanguageFromNumber(number);
    const std::string_view name = framework::LanguageName(language);
    // An empty name would make a useless key, so that number gets no entry. The Language setter
    // tests the number and not the name, so it does not turn such a number away.
    if (!name.empty()) languages.Value(std::string(name), language);
  }
}

// Binds frame rate, game speed and shutdown. The first two can be assigned; the pause flags and
// the editor settings can only be read.
void BindBase(lua_State* L) {
  using framework::BaseComponent;
  // PauseGame and ResumeGame work as a pair through the remembered speed: from a speed of 2,
  // pausing gives 0 and resuming gives 2 again, while ResetNormalGameSpeed gives 1 whatever came
  // before. IsGamePaused and IsNormalGameSpeed follow from the speed, and at a speed of 2 both are
  // false. Shutdown takes effect after the current frame, so the script lines that follow the call
  // still run.
  lua::ClassBuilder<BaseComponent>(L, "Brackenly.BaseComponent")
      .Doc("The base manager (GameEntry.Base): frame rate, game speed, pause and shutdown.")
      .Base<engine::Component>()
      .Property("FrameRate", &BaseComponent::FrameRate, &BaseComponent::SetFrameRate)
      .Doc("The target frames per second.")
      .Property("GameSpeed", &BaseComponent::GameSpeed, &BaseComponent::SetGameSpeed)
      .Doc("How fast game time runs: 1 is normal, 0 pauses, 2 is twice as fast.")
      .Property("IsGamePaused", &BaseComponent::IsGamePaused)
      .Doc("True while the game speed is 0.")
      .Property("IsNormalGameSpeed", &BaseComponent::IsNormalGameSpeed)
      .Doc("True while the game speed is 1.")
      .Property("EditorResourceMode", &BaseComponent::EditorResourceMode)
      .Doc("True when assets are read from the loose asset root (editor mode) instead of packs.")
      .Property("EditorLanguage", &BaseComponent::EditorLanguage)
      .Doc("The language forced by the launch settings, or 0 (unspecified) to use the player's choice.")
      .Method("PauseGame", &BaseComponent::PauseGame)
      .Doc("Sets the game speed to 0, remembering the speed for ResumeGame; pausing twice does nothing.")
      .Method("ResumeGame", &BaseComponent::ResumeGame)
      .Doc("Restores the game speed from before PauseGame; resuming a running game does nothing.")
      .Method("ResetNormalGameSpeed", &BaseComponent::ResetNormalGameSpeed)
      .Doc("Sets the game speed back to 1.")
      .Method("Shutdown", [](BaseComponent& base, framework::ShutdownType type) { base.Shutdown(type); })
      .Doc("Ends the game (or restarts it) after the current frame; the host then calls DestroyLuaFramework.",
           {"type"});
}

// Exposes counts only: through this class a script can neither fire an event nor add a handler.
void BindEvent(lua_State* L) {
  using framework::EventComponent;
  // EventCount covers the whole queue, whereas Count looks at the handlers of one event id. An
  // event with no handlers can therefore still add to EventCount.
  lua::ClassBuilder<EventComponent>(L, "Brackenly.EventComponent")
      .Doc("The event pool (GameEntry.Event): how many handlers and queued events there are.")
      .Base<engine::Component>()
      .Property("EventCount", &EventComponent::EventCount)
      .Doc("How many fired events still wait for delivery.")
      .Method("Count", &EventComponent::Count)
      .Doc("How many live handlers the event id has.", {"eventId"});
}

// Exposes queries only; none of the members bound here starts or releases a load.
void BindResource(lua_State* L) {
  using framework::ResourceComponent;
  // The two counts separate loads under way from assets already held. HasAsset tells that a name
  // can be found, not that the asset is loaded.
  lua::ClassBuilder<ResourceComponent>(L, "Brackenly.ResourceComponent")
      .Doc("The resource manager (GameEntry.Resource): asset loads in progress and asset lookups.")
      .Base<engine::Component>()
      .Property("LoadingAssetCount", &ResourceComponent::LoadingAssetCount)
      .Doc("How many asset loads are under way.")
      .Property("LoadedAssetCount", &ResourceComponent::LoadedAssetCount)
      .Doc("How many assets are loaded and held.")
      .Method("HasAsset", [](const ResourceComponent& r, const std::string& name) { return r.HasAsset(name); })
      .Doc("True when an asset of that name exists in the asset root or the packs.", {"assetName"});
}

// Binds the one store in this group that scripts can write by key. Setters change values by key,
// Save writes them to the file, and Load replaces what is in memory, so changes made since the
// last Save are lost when Load succeeds.
void BindSetting(lua_State* L) {
  using framework::SettingComponent;
  // Each getter takes an optional second argument and fills in a fixed fallback when it is left
  // out. For a key with no value, GetInt(key) gives 0 and GetInt(key, 7) gives 7; a stored 0 is
  // still returned as 0, whatever the default. A script that must tell a missing key from a stored
  // default asks HasSetting. Integers go through std::int32_t here. Load and Save report failure
  // by returning false, so callers should look at the result.
  lua::ClassBuilder<SettingComponent>(L, "Brackenly.SettingComponent")
      .Doc("The settings store (GameEntry.Setting): named values kept between runs in the persistent folder.")
      .Base<engine::Component>()
      .Property("Count", &SettingComponent::Count)
      .Doc("How many settings are stored.")
      .Method("Load", &SettingComponent::Load)
      .Doc(
          "Replaces the values in memory by the file's; false when the file is unreadable or corrupt (logged with its "
          "path).")
      .Method("Save", &SettingComponent::Save)
      .Doc("Writes every value to the settings file atomically; false (logged with the path) when writing fails.")
      .Method("HasSetting", &SettingComponent::HasSetting)
      .Doc("True when a value is stored under that key.", {"key"})
      .Method("RemoveSetting", &SettingComponent::RemoveSetting)
      .Doc("Removes the value stored under that key.", {"key"})
      .Method("RemoveAllSettings", &SettingComponent::RemoveAllSettings)
      .Doc("Removes every stored value.")
      .Method("GetAllSettingNames", &SettingComponent::GetAllSettingNames)
      .Doc("Every key, in sorted order.")
      .Method("GetBool", [](const SettingComponent& s, const std::string& key,
                            std::optional<bool> def) { return s.GetBool(key, def.value_or(false)); })
      .Doc("The bool setting of that key, or the default (given, else false) when there is none.", {"key", "default"})
      .Method("SetBool", &SettingComponent::SetBool)
      .Doc("Stores a boolean under that key.", {"key", "value"})
      .Method("GetInt", [](const SettingComponent& s, const std::string& key,
                           std::optional<std::int32_t> def) { return s.GetInt(key, def.value_or(0)); })
      .Doc("The int setting of that key, or the default (given, else 0) when there is none.", {"key", "default"})
      .Method("SetInt", &SettingComponent::SetInt)
      .Doc("Stores an integer under that key.", {"key", "value"})
      .Method("GetFloat", [](const SettingComponent& s, const std::string& key,
                             std::optional<float> def) { return s.GetFloat(key, def.value_or(0.0F)); })
      .Doc("The float setting of that key, or the default (given, else 0) when there is none.", {"key", "default"})
      .Method("SetFloat", &SettingComponent::SetFloat)
      .Doc("Stores a number under that key.", {"key", "value"})
      .Method("GetString", [](const SettingComponent& s, const std::string& key,
                              std::optional<std::string> def) { return s.GetString(key, def.value_or("")); })
      .Doc("The string setting of that key, or the default (given, else \"\") when there is none.", {"key", "default"})
      .Method("SetString", &SettingComponent::SetString)
      .Doc("Stores a text under that key.", {"key", "value"});
}

// Binds the current language and text lookup. Language is the one property here with a setter, and
// that setter checks its number.
void BindLocalization(lua_State* L) {
  using framework::LocalizationComponent;
  // GetString gives a placeholder for a missing key and not nil, so a script can not test its
  // result for absence; HasRawString answers that question. Count is cast to int before it goes to
  // Lua.
  lua::ClassBuilder<LocalizationComponent>(L, "Brackenly.LocalizationComponent")
      .Doc("The localization manager (GameEntry.Localization): the current language and its dictionary texts.")
      .Base<engine::Component>()
      .Property("Language", &LocalizationComponent::GetLanguage,
                [](LocalizationComponent& l, int number) {
                  // The setter takes a plain int and not the enumeration, so that any number a
                  // script assigns can be checked before it becomes a Language.
                  const auto language = framework::LanguageFromNumber(number);
                  // The test comes before SetLanguage, so a refused number leaves the current
                  // language as it was.
                  if (!language) {
                    // The message gives the bad number and the accepted range. If kLanguageCount
                    // were 3, assigning 99 would report "Invalid language 99; expected 0..2."
                    throw framework::FrameworkException("Invalid language " + std::to_string(number) +
                                                        "; expected 0.." +
                                                        std::to_string(framework::kLanguageCount - 1) + ".");
                  }
                  // Reached only with a value in the optional, since the branch above throws.
                  l.SetLanguage(*language);
                })
      .Doc("The current language as a Brackenly.Language number; assigning a number outside the enumeration raises.")
      .Property("Count", [](const LocalizationComponent& l) { return static_cast<int>(l.Count()); })
      .Doc("How many texts the loaded dictionaries hold.")
      .Method("GetString", [](const LocalizationComponent& l, std::string_view key) { return l.GetString(key); })
      .Doc("The dictionary text of that key, or a placeholder naming the key when it is missing.", {"key"})
      .Method("HasRawString", &LocalizationComponent::HasRawString)
      .Doc("True when the loaded dictionaries have a text for that key.", {"key"});
}

// Scripts play sounds through Brackenly.SoundExtension; these are the
// manager's own queries and stops.
void BindSound(lua_State* L) {
  using framework::SoundComponent;
  // Sounds are addressed by serial id, and an id can be in the loading or the playing stage.
  // IsPlayingSound stays true for a paused sound and for one fading out, so it does not tell that
  // the sound can be heard. PauseSound and ResumeSound report through their result whether the
  // sound was in the right stage, so a script need not ask first.
  lua::ClassBuilder<SoundComponent>(L, "Brackenly.SoundComponent")
      .Doc("The sound manager (GameEntry.Sound): queries, stops and pauses of sounds by serial id.")
      .Base<engine::Component>()
      .Property("SoundGroupCount", &SoundComponent::SoundGroupCount)
      .Doc("How many sound groups exist.")
      .Method("HasSoundGroup", &SoundComponent::HasSoundGroup)
      .Doc("True when a sound group of that name exists.", {"groupName"})
      .Method("IsLoadingSound", &SoundComponent::IsLoadingSound)
      .Doc("True while the sound of that serial id is still loading.", {"serialId"})
      .Method("IsPlayingSound", &SoundComponent::IsPlayingSound)
      .Doc("True while the sound holds a voice (paused or fading out included).", {"serialId"})
      .Method("StopSound",
              [](SoundComponent& s, int serialId, std::optional<float> fadeOutSeconds) {
                // Without a fade time the sound stops with a fade of 0 seconds. The result is
                // passed back so that a script can tell a stopped sound from an id that was
                // neither loading nor playing.
                return s.StopSound(serialId, fadeOutSeconds.value_or(0.0F));
              })
      .Doc(
          "Cancels a loading sound or fades a playing one out over the seconds given (default 0); false when it is "
          "neither.",
          {"serialId", "fadeOutSeconds"})
      .Method("StopAllLoadingSounds", &SoundComponent::StopAllLoadingSounds)
      .Doc("Cancels every sound still loading.")
      .Method("StopAllLoadedSounds",
              [](SoundComponent& s, std::optional<float> fadeOutSeconds) {
                // Acts on sounds that already play; those still loading are left to
                // StopAllLoadingSounds. To silence everything a script calls both.
                s.StopAllLoadedSounds(fadeOutSeconds.value_or(0.0F));
              })
      .Doc("Stops every playing sound, fading out over the seconds given (default 0).", {"fadeOutSeconds"})
      .Method("PauseSound", &SoundComponent::PauseSound)
      .Doc("Pauses a playing sound, keeping its position; false when it is not playing.", {"serialId"})
      .Method("ResumeSound", &SoundComponent::ResumeSound)
      .Doc("Resumes a paused sound; false when it is not paused.", {"serialId"});
}

// Gives scripts a clock for the current procedure and no way to switch procedures.
void BindProcedure(lua_State* L) {
  using framework::ProcedureComponent;
  // The time counts from the start of the current procedure, so it is not a measure of the whole
  // run.
  lua::ClassBuilder<ProcedureComponent>(L, "Brackenly.ProcedureComponent")
      .Doc("The procedure manager (GameEntry.Procedure) that runs the start-up procedures.")
      .Base<engine::Component>()
      .Property("CurrentProcedureTime", &ProcedureComponent::CurrentProcedureTime)
      .Doc("Seconds spent in the current procedure.");
}

// Managers the scripts mostly pass around or query.
void BindSmallManagers(lua_State* L) {
  using namespace framework;
  // The getters follow the same pattern as the settings: GetFloat(name) falls back to 0,
  // GetFloat(name, 1.5) to 1.5. There are no setters, no Load and no Save, so scripts can not
  // change a config value here. HasConfig tells a missing name from a value that equals the
  // default.
  lua::ClassBuilder<ConfigComponent>(L, "Brackenly.ConfigComponent")
      .Doc("The config manager (GameEntry.Config): read-only configuration values by name.")
      .Base<engine::Component>()
      .Property("Count", &ConfigComponent::Count)
      .Doc("How many config values are loaded.")
      .Method("HasConfig", &ConfigComponent::HasConfig)
      .Doc("True when a config value of that name exists.", {"name"})
      .Method("GetBool", [](const ConfigComponent& c, const std::string& name,
                            std::optional<bool> def) { return c.GetBool(name, def.value_or(false)); })
      .Doc("The bool config value of that name, or the default (given, else false) when there is none.",
           {"name", "default"})
      .Method("GetInt", [](const ConfigComponent& c, const std::string& name,
                           std::optional<std::int32_t> def) { return c.GetInt(name, def.value_or(0)); })
      .Doc("The int config value of that name, or the default (given, else 0) when there is none.", {"name", "default"})
      .Method("GetFloat", [](const ConfigComponent& c, const std::string& name,
                             std::optional<float> def) { return c.GetFloat(name, def.value_or(0.0F)); })
      .Doc("The float config value of that name, or the default (given, else 0) when there is none.",
           {"name", "default"})
      .Method("GetString", [](const ConfigComponent& c, const std::string& name,
                              std::optional<std::string> def) { return c.GetString(name, def.value_or("")); })
      .Doc("The string config value of that name, or the default (given, else \"\") when there is none.",
           {"name", "default"});
  // Adds no members of its own; what scripts can use comes from Engine.Component. Having a class
  // is still needed for the object to be passed as a typed value.
  lua::ClassBuilder<DataNodeComponent>(L, "Brackenly.DataNodeComponent")
      .Doc("The data-node manager (GameEntry.DataNode); scripts only pass it on.")
      .Base<engine::Component>();
  // While ReadingDataCount is above 0, Count may still grow, so a script that needs its tables
  // should look at both.
  lua::ClassBuilder<DataTableComponent>(L, "Brackenly.DataTableComponent")
      .Doc("The data-table manager (GameEntry.DataTable); scripts read tables through the data-table helper.")
      .Base<engine::Component>()
      .Property("Count", &DataTableComponent::Count)
      .Doc("How many data tables are loaded.")
      .Property("ReadingDataCount", &DataTableComponent::ReadingDataCount)
      .Doc("How many table files are still being read.");
  // ActiveWindow is the one property in this function with a setter. It controls the window; the
  // component's own Enabled switch comes from the base class and is separate.
  lua::ClassBuilder<DebuggerComponent>(L, "Brackenly.DebuggerComponent")
      .Doc("The debugger component (GameEntry.Debugger): shows or hides the debug window.")
      .Base<engine::Component>()
      .Property("ActiveWindow", &DebuggerComponent::ActiveWindow, &DebuggerComponent::SetActiveWindow)
      .Doc("Whether the debug window shows.");
  // Gives the number of open containers and no access to their contents.
  lua::ClassBuilder<FileSystemComponent>(L, "Brackenly.FileSystemComponent")
      .Doc("The file-system manager (GameEntry.FileSystem) that holds the saved-game containers.")
      .Base<engine::Component>()
      .Property("Count", &FileSystemComponent::Count)
      .Doc("How many file-system containers are open.");
  // Gives the number of pools, not the number of objects in them.
  lua::ClassBuilder<ObjectPoolComponent>(L, "Brackenly.ObjectPoolComponent")
      .Doc("The object-pool manager (GameEntry.ObjectPool).")
      .Base<engine::Component>()
      .Property("Count", &ObjectPoolComponent::Count)
      .Doc("How many object pools exist.");
  // Scripts reach these through the game's helpers; the classes let the
  // registry's properties be read and passed on.
  lua::ClassBuilder<DownloadComponent>(L, "Brackenly.DownloadComponent")
      .Doc("The download manager (GameEntry.Download); scripts only pass it on.")
      .Base<engine::Component>();
  // Bound without members of its own, like the download, network and web-request managers around
  // it: scripts can hold and pass the manager, and the work goes through the helper named in the
  // text.
  lua::ClassBuilder<EntityComponent>(L, "Brackenly.EntityComponent")
      .Doc("The entity manager (GameEntry.Entity); scripts show entities through the entity helper.")
      .Base<engine::Component>();
  // Adding a method here would give scripts a second route beside the network helper.
  lua::ClassBuilder<NetworkComponent>(L, "Brackenly.NetworkComponent")
      .Doc("The network manager (GameEntry.Network); scripts use channels through the network helper.")
      .Base<engine::Component>();
  // The inherited members, such as Enabled and SceneObject, are still available on this manager.
  lua::ClassBuilder<WebRequestComponent>(L, "Brackenly.WebRequestComponent")
      .Doc("The web-request manager (GameEntry.WebRequest); scripts send through the web-request helper.")
      .Base<engine::Component>();
  // The UI manager's close by serial id, with an optional script function as
  // the close's user data (what a Lua form's close runs); the close by form
  // is UIExtension.CloseUIForm.
  auto closeData = [](std::optional<lua::LuaFunction> fn) {
    // The optional is tested before IsValid, which needs a value to be called on. The function is
    // moved into the std::any, which then holds exactly a lua::LuaFunction, so whoever reads the
    // user data must cast to that type. A missing or invalid function gives an empty std::any,
    // which the reader can detect with has_value.
    return fn && fn->IsValid() ? std::any(std::move(*fn)) : std::any();
  };
  // The CloseUIForm lambda captures closeData by value because the binding is called long after
  // this function has returned; a reference would dangle. HasUIForm and IsLoadingUIForm ask about
  // different stages, so a form that is still loading is looked up with the second.
  lua::ClassBuilder<UIComponent>(L, "Brackenly.UIComponent")
      .Doc(
          "The UI manager (GameEntry.UI): closes and queries forms by serial id; open forms with "
          "UIExtension.OpenUIForm.")
      .Base<engine::Component>()
      .Method("CloseUIForm",
              [closeData](UIComponent& ui, int serialId, std::optional<lua::LuaFunction> close) {
                // The script function is moved along the whole way, from the argument through
                // closeData into the user data of the close, and must not be used here afterwards.
                ui.CloseUIForm(serialId, closeData(std::move(close)));
              })
      .Doc("Closes the form of that serial id; a Lua form calls onClose first and, given no function, stays shown.",
           {"serialId", "onClose: fun()"})
      .Method("HasUIForm", [](const UIComponent& ui, int serialId) { return ui.HasUIForm(serialId); })
      .Doc("True when a form of that serial id is open.", {"serialId"})
      .Method("IsLoadingUIForm", [](const UIComponent& ui, int serialId) { return ui.IsLoadingUIForm(serialId); })
      .Doc("True while the form of that serial id is still loading.", {"serialId"});
  // Both members test Manager() first, because it can be null. SceneIsLoaded then gives false
  // through the short-circuit, and no call is made on a null pointer.
  lua::ClassBuilder<SceneComponent>(L, "Brackenly.SceneComponent")
      .Doc("The scene manager (GameEntry.Scene): which scenes are loaded.")
      .Base<engine::Component>()
      .Method("SceneIsLoaded", [](const SceneComponent& c,
                                  const std::string& name) { return c.Manager() && c.Manager()->SceneIsLoaded(name); })
      .Doc("True when the scene asset of that name is loaded.", {"sceneAssetName"})
      .Method("GetLoadedSceneAssetNames",
              [](const SceneComponent& c) {
                // Without a manager the script gets an empty list and not nil, so it can loop over
                // the result at once. That answer looks the same as a manager with no scenes
                // loaded.
                return c.Manager() ? c.Manager()->GetLoadedSceneAssetNames() : std::vector<std::string>();
              })
      .Doc("The asset names of every loaded scene.");
}

}  // namespace

// The one entry point for everything above; a new Bind function has no effect until it is called
// here. Each class bound names engine::Component as its base, and that class is bound in
// RegisterEngineSceneLua.
void RegisterFrameworkComponentsLua(lua_State* L) {
  // The enumerations come first, ahead of the classes whose members take their values.
  BindEnumerations(L);
  BindBase(L);
  BindEvent(L);
  BindResource(L);
  BindSetting(L);
  BindLocalization(L);
  BindSound(L);
  BindProcedure(L);
  // Covers the remaining managers in one go, including the UI and scene managers.
  BindSmallManagers(L);
}

}  // namespace Brackenly
