/*
 * Loads dictionaries for the scripts and carries out a language switch. A request starts a read at
 * once when no current dictionary is set and otherwise waits in a list; the success event calls
 * the script back and starts the next waiting read. A switch clears the old strings, stores and
 * sets the language, loads its font, and only then requests the dictionaries. LuaSetInit has to
 * run first, since it subscribes to the events and stores the callbacks that report each load.
 */
#include "game/localizationhelper/lua_localization_helper.h"

#include <algorithm>
#include <any>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/ui/text/font_asset.h"
#include "framework/core/exception.h"
#include "framework/localization/localization_events.h"
#include "framework/registry/component_registry.h"
#include "game/entry/asset_utility.h"
#include "game/entry/constant.h"
#include "game/entry/game_entry.h"
#include "game/localizationhelper/language_font_table.h"
#include "game/localizationhelper/ui_fonts.h"
#include "lua/binding/callback_errors.h"

namespace Brackenly {
namespace {

// Gives null both for an expired reference and for an object that exists but is no longer alive.
// The pointer owns nothing, so fetch it anew for each use instead of keeping it.
template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// The user data of every read this helper starts.
struct HelperRead {
  // Only compared with this to recognise the helper's own reads, never dereferenced.
  const LuaLocalizationHelper* Helper;
};

}  // namespace

LuaLocalizationHelper::LuaLocalizationHelper() = default;

// The event handlers capture this, so they must be gone before the members are.
LuaLocalizationHelper::~LuaLocalizationHelper() { Unsubscribe(); }

framework::EventComponent* LuaLocalizationHelper::Events() const { return Live(m_EventComponent); }

void LuaLocalizationHelper::Initialize() {
  Unsubscribe();  // a second LuaSetInit must not report every dictionary twice
  m_EventComponent = framework::ComponentRegistry::Get<framework::EventComponent>();
  framework::EventComponent* events = Events();
  if (!events) {
    engine::LogWarning("LuaLocalizationHelper: there is no event component; dictionary loads are not reported.");
  } else {
    m_SuccessSubscription = framework::EventSubscription(*events, framework::LoadDictionarySuccessEventArgs::EventId,
                                       [this](const void*, const framework::GameEventArgs& e) {
                                         OnLoadDictionarySuccess(e);
                                       });
    m_FailureSubscription = framework::EventSubscription(*events, framework::LoadDictionaryFailureEventArgs::EventId,
                                       [this](const void*, const framework::GameEventArgs& e) {
                                         OnLoadDictionaryFailure(e);
                                       });
  }
  // LoadDictionary treats an empty name like no name at all: both mean that a request may start at
  // once.
  m_CurLoadDictionaryName = std::string();
}

void LuaLocalizationHelper::ClearAll() { m_CurLoadDictionaryName.reset(); }

// The waiting list is emptied but m_Reading is kept: a read already under way is not started a
// second time, and its result goes to the new callbacks.
void LuaLocalizationHelper::LuaSetInit(lua::LuaFunction loadDictionarySuccess, lua::LuaFunction loadDictionaryFailure) {
  Initialize();
  m_NeedLoadDictionaryName.clear();
  m_LuaOnLoadDictionarySuccess = std::move(loadDictionarySuccess);
  m_LuaOnLoadDictionaryFailure = std::move(loadDictionaryFailure);
}

void LuaLocalizationHelper::Shutdown() {
  m_CurLoadDictionaryName.reset();
  m_LuaOnLoadDictionarySuccess = {};
  m_LuaOnLoadDictionaryFailure = {};
  framework::EventComponent* events = Events();
  if (events && events->EventCount() > 0) Unsubscribe();
}

void LuaLocalizationHelper::OnDestroy() {
  Unsubscribe();
  m_LuaOnLoadDictionarySuccess = {};
  m_LuaOnLoadDictionaryFailure = {};
}

void LuaLocalizationHelper::Unsubscribe() {
  m_SuccessSubscription.Reset();
  m_FailureSubscription.Reset();
}

// With nothing current, a request for A becomes current and is read at once. A request for B now
// waits; when A succeeds, the current name is cleared and B is read from the front of the list.
void LuaLocalizationHelper::LoadDictionary(const std::string& dictionaryName) {
  if (!m_CurLoadDictionaryName || m_CurLoadDictionaryName->empty()) {
    m_CurLoadDictionaryName = dictionaryName;
    ReadDictionary(AssetUtility::GetDictionaryAsset(dictionaryName, true));
    return;
  }
  // The list holds asset names rather than dictionary names, because the load events report asset
  // names and RemoveWaiting compares against them.
  std::string assetName = AssetUtility::GetDictionaryAsset(dictionaryName, true);
  if (std::find(m_NeedLoadDictionaryName.begin(), m_NeedLoadDictionaryName.end(), assetName) ==
      m_NeedLoadDictionaryName.end()) {
    m_NeedLoadDictionaryName.push_back(std::move(assetName));
  }
}

void LuaLocalizationHelper::ReadDictionary(const std::string& assetName) {
  framework::LocalizationComponent* localization = GameEntry::Localization();
  if (!localization) {
    throw framework::FrameworkException("LuaLocalizationHelper can not read dictionary '" + assetName +
                                        "': there is no localization component.");
  }
  // An asset already being read is not requested again; the one event it raises answers both
  // requests.
  if (!m_Reading.insert(assetName).second) return;
  try {
    localization->ReadData(assetName, Constant::AssetPriority::DictionaryAsset, HelperRead{this});
  } catch (...) {
    // Without this, a read that failed to start would stay marked, and later requests for the
    // asset would be dropped at the insert above.
    m_Reading.erase(assetName);
    throw;
  }
}

void LuaLocalizationHelper::RemoveWaiting(const std::string& assetName) {
  m_NeedLoadDictionaryName.erase(
      std::remove(m_NeedLoadDictionaryName.begin(), m_NeedLoadDictionaryName.end(), assetName),
      m_NeedLoadDictionaryName.end());
}

void LuaLocalizationHelper::OnLoadDictionarySuccess(const framework::GameEventArgs& e) {
  // The cast relies on the subscription, which ties this handler to the EventId of that argument
  // type.
  const auto& args = static_cast<const framework::LoadDictionarySuccessEventArgs&>(e);
  // Reads started by others (the preload, the scripts' own) are not ours to report.
  const auto* read = std::any_cast<HelperRead>(&args.UserData);
  if (!read || read->Helper != this) return;
  const std::string assetName = args.DictionaryAssetName;
  // Cleared ahead of the callback; while the mark stands, ReadDictionary ignores this asset.
  m_Reading.erase(assetName);
  lua::LuaFunction callback = m_LuaOnLoadDictionarySuccess;  // the callback may replace it
  const std::string role = "dictionary success callback of the localization helper ('" + assetName + "')";
  lua::CallbackRole scope(role);
  callback.Call(assetName);
  // Cleared only after the callback, so a dictionary requested from inside it while a current name
  // is set joins the waiting list, which is looked at next.
  m_CurLoadDictionaryName.reset();
  RemoveWaiting(assetName);
  // The entry stays listed until its own success removes it.
  if (!m_NeedLoadDictionaryName.empty()) ReadDictionary(m_NeedLoadDictionaryName.front());
}

// Takes only this helper's own reads, like the success handler, and logs the reason, since the
// script callback receives just the asset name.
void LuaLocalizationHelper::OnLoadDictionaryFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::LoadDictionaryFailureEventArgs&>(e);
  const auto* read = std::any_cast<HelperRead>(&args.UserData);
  if (!read || read->Helper != this) return;
  const std::string assetName = args.DictionaryAssetName;
  m_Reading.erase(assetName);
  engine::LogWarning("LuaLocalizationHelper: {}", args.ErrorMessage);
  lua::LuaFunction callback = m_LuaOnLoadDictionaryFailure;
  const std::string role = "dictionary failure callback of the localization helper ('" + assetName + "')";
  lua::CallbackRole scope(role);
  callback.Call(assetName);
  m_CurLoadDictionaryName.reset();
  // The failed asset leaves the waiting list too, so it is not tried again unless it is requested
  // anew.
  RemoveWaiting(assetName);
}

void LuaLocalizationHelper::RemoveAllDictionary() {
  if (framework::LocalizationComponent* localization = GameEntry::Localization()) localization->RemoveAllRawStrings();
}

std::int32_t LuaLocalizationHelper::GetLocalizationLanguage() const {
  const framework::LocalizationComponent* localization = GameEntry::Localization();
  return static_cast<std::int32_t>(localization ? localization->GetLanguage() : framework::Language::Unspecified);
}

// The number and the component are checked before anything changes, so a throw from these checks
// leaves the old language and its strings in place. Choosing the current language again does
// nothing, not even a reload.
void LuaLocalizationHelper::SetLocalizationLanguage(std::int32_t language, const std::string& storyLanguageDicName) {
  const std::optional<framework::Language> next = framework::LanguageFromNumber(language);
  if (!next) {
    throw framework::FrameworkException(fmt::format(
        "SetLocalizationLanguage: {} is not a language number (0 to {}).", language, framework::kLanguageCount - 1));
  }
  framework::LocalizationComponent* localization = GameEntry::Localization();
  if (!localization) {
    throw framework::FrameworkException("SetLocalizationLanguage: there is no localization component.");
  }
  if (*next == localization->GetLanguage()) return;

  // The old strings must go before new dictionaries arrive: both share their keys, and a key that
  // already exists stops the parsing.
  RemoveAllDictionary();
  if (framework::SettingComponent* settings = GameEntry::Setting()) {
    settings->SetString(Constant::Setting::Language, std::string(framework::LanguageName(*next)));
    settings->RequestSave();
  }
  // Must come before the dictionaries are loaded, because the XML reader picks entries by the
  // manager's current language.
  localization->SetLanguage(*next);

  framework::ResourceComponent* resources = GameEntry::Resource();
  if (!resources) {
    engine::LogWarning("SetLocalizationLanguage: there is no resource component to load the font of {}.",
                       framework::LanguageName(*next));
    return;
  }
  // Marks this switch so that a late font can be told apart. If French is switch 1 and German
  // follows as switch 2 before the French font arrives, the French callback holds 1, finds 2 and
  // does nothing.
  const std::uint64_t languageSwitch = ++m_LanguageSwitch;
  framework::LoadAssetCallbacks callbacks;
  callbacks.LoadAssetSuccess = [this, life = std::weak_ptr<int>(m_Life), languageSwitch, storyLanguageDicName](
                                   const std::string&, const std::shared_ptr<engine::Asset>& asset, float,
                                   const framework::UserData&) {
    // The life token is tested first: once the helper is gone, m_LanguageSwitch can not be read
    // through this. The dictionary name was captured by value because the caller's string may be
    // gone by now.
    if (life.expired() || languageSwitch != m_LanguageSwitch) return;
    OnFontLoaded(asset, storyLanguageDicName);
  };
  // A missing font leaves the dictionaries empty until the scripts load them.
  callbacks.LoadAssetFailure = [](const std::string& assetName, framework::LoadResourceStatus,
                                  const std::string& errorMessage, const framework::UserData&) {
    engine::LogWarning("SetLocalizationLanguage: failed to load the font '{}': {}", assetName, errorMessage);
  };
  resources->LoadAsset(AssetUtility::GetRichTextFontAsset(LanguageFontTable::GetFontAssetName(*next)),
                       Constant::AssetPriority::RichTextFontAsset, std::move(callbacks));
}

// The font is in place, also on forms already open, before texts of the new language are
// requested. If no dictionary is current, the default one is read first and the story one waits
// for it.
void LuaLocalizationHelper::OnFontLoaded(const std::shared_ptr<engine::Asset>& asset,
                                         const std::string& storyLanguageDicName) {
  UiFonts::SetMainRichTextFont(asset);
  UiFonts::ChangeRichTextFontOfOpenForms();
  LoadDictionary(DefaultDictionaryName);
  LoadDictionary(storyLanguageDicName);
}

// Reloads both dictionaries without touching the language or the font. The strings are removed
// first, since the default dictionary would otherwise meet its own keys as duplicates.
void LuaLocalizationHelper::GameingChangeStoryLanguage(const std::string& storyLanguageDicName) {
  RemoveAllDictionary();
  LoadDictionary(DefaultDictionaryName);
  LoadDictionary(storyLanguageDicName);
}

}  // namespace Brackenly
