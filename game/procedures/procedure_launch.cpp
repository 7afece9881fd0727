/*
 * Applies the start-up settings in one pass from OnEnter, taking stored values where there are
 * some and defaults otherwise. The steps share no fields; they pass results on through the
 * components, so the language must be set before the resource variant is derived from it. A
 * missing component skips its own step and does not stop the others. OnUpdate then moves on
 * without any condition, since nothing here is awaited.
 */
#include "game/procedures/procedure_launch.h"

#include <charconv>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/quality_settings.h"
#include "game/entry/builtin_data_component.h"
#include "game/entry/constant.h"
#include "game/entry/game_entry.h"
#include "game/localizationhelper/rich_text_assets.h"
#include "game/procedures/procedure_splash.h"
#include "game/sound/sound_extension.h"

namespace Brackenly {
namespace {

using framework::Language;

// An enumeration name (exact case) or the decimal number of a value.
std::optional<Language> ParseLanguage(const std::string& text) {
  // Names are tried first; text that is no name falls through to the number.
  if (auto byName = framework::LanguageFromName(text)) return byName;
  int number = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, number);
  // from_chars stops at the first character that is not part of the number, so "6x" would read as
  // 6; comparing ptr with the end rejects it. A number too large for int comes back as an error
  // and is rejected as well.
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return framework::LanguageFromNumber(number);
}

// Without a base component the answer is false, so the start-up then behaves as it does outside
// the editor mode.
bool EditorResourceMode() {
  const framework::BaseComponent* base = GameEntry::Base();
  return base && base->EditorResourceMode();
}

}  // namespace

// Languages without a case of their own share the default variant. The views point at string
// literals and stay valid for the whole run.
std::string_view ProcedureLaunch::VariantOf(Language language) {
  switch (language) {
    case Language::ChineseTraditional:
      return "zh-tw";
    case Language::English:
      return "en-us";
    default:
      return "zh-cn";
  }
}

void ProcedureLaunch::OnEnter(ProcedureOwner& procedureOwner) {
  ProcedureBase::OnEnter(procedureOwner);
  engine::LogInfo("ProcedureLaunch: the start-up begins (build info, language, quality and sound settings).");
  // The host's own asset kinds are known before anything is loaded.
  if (framework::ResourceComponent* resources = GameEntry::Resource()) {
    // The decoder keeps the raw component pointer, so the resource component has to live as long
    // as the decoder can be called.
    RichTextAssets::RegisterDecoder(*resources, [resources](const std::string& name) {
      return resources->LoadAssetNow(name);
    });
  }

  BuiltinDataComponent* builtinData = GameEntry::BuiltinData();
  // Comes first among the settings; ProcedureCheckVersion later reads its address template and
  // version numbers from this build information.
  if (builtinData) builtinData->InitBuildInfo();
  InitLanguageSettings();
  InitCurrentVariant();
  InitQualitySettings();
  InitSoundSettings();
  // Runs after InitLanguageSettings, so the language is already chosen when the built-in texts are
  // set up.
  if (builtinData) builtinData->InitDefaultDictionary();
}

void ProcedureLaunch::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  engine::LogInfo("ProcedureLaunch done; entering ProcedureSplash.");
  ChangeState<ProcedureSplash>(procedureOwner);
}

void ProcedureLaunch::InitLanguageSettings() {
  const framework::BaseComponent* base = GameEntry::Base();
  framework::LocalizationComponent* localization = GameEntry::Localization();
  if (!localization) {
    engine::LogError("ProcedureLaunch: there is no localization component; the language can not be set.");
    return;
  }
  // A developer's editor language wins; nothing is stored for it. The
  // localization component starts on the device language, so it is applied here.
  if (base && base->EditorResourceMode() && base->EditorLanguage() != Language::Unspecified) {
    localization->SetLanguage(base->EditorLanguage());
    return;
  }
  framework::SettingComponent* settings = GameEntry::Setting();

  // The starting value is the device language, which remains if nothing usable is stored.
  Language language = localization->GetLanguage();
  if (settings && settings->HasSetting(Constant::Setting::Language)) {
    // A stored text that names no language is ignored: the device's stays.
    if (auto stored = ParseLanguage(settings->GetString(Constant::Setting::Language))) language = *stored;
  }
  // Tests the stored and the device language alike. English is written back by name, the form
  // ParseLanguage tries first, so the next start finds it as a stored choice. A supported device
  // language is not stored and is looked up afresh each time.
  if (!framework::IsSupportedLanguage(language)) {
    language = Language::English;
    if (settings) {
      settings->SetString(Constant::Setting::Language, std::string(framework::LanguageName(language)));
      settings->RequestSave();
    }
  }
  localization->SetLanguage(language);
  engine::LogInfo("Language: {}.", framework::LanguageName(language));
}

void ProcedureLaunch::InitCurrentVariant() {
  // The editor resource mode leaves the variant untouched.
  if (EditorResourceMode()) return;
  framework::ResourceComponent* resources = GameEntry::Resource();
  framework::LocalizationComponent* localization = GameEntry::Localization();
  if (!resources || !localization) return;
  // Reads the language back from the component rather than from the settings, so it sees the
  // English fallback too.
  resources->SetCurrentVariant(std::string(VariantOf(localization->GetLanguage())));
}

void ProcedureLaunch::InitQualitySettings() {
  const framework::SettingComponent* settings = GameEntry::Setting();
  // The same default serves a missing key and a missing settings component.
  const int level = settings ? settings->GetInt(Constant::Setting::QualityLevel,
                                                static_cast<int>(QualityLevelType::Fantastic))
                             : static_cast<int>(QualityLevelType::Fantastic);
  engine::QualitySettings::SetQualityLevel(level, true);
}

void ProcedureLaunch::InitSoundSettings() {
  framework::SoundComponent* sound = GameEntry::Sound();
  if (!sound) {
    engine::LogWarning("ProcedureLaunch: there is no sound component; the sound settings are not applied.");
    return;
  }
  const framework::SettingComponent* settings = GameEntry::Setting();
  // Group, mute key, volume key, default volume; nothing is muted by default.
  struct Group {
    const char* Name;
    const char* MutedKey;
    const char* VolumeKey;
    float DefaultVolume;
  };
  // The names select the sound groups, and the defaults count only while a key is absent. Because
  // the loop below writes each value back, the first start stores 0.8 for music; changing a
  // default here later does not reach players who already have a stored value.
  static constexpr Group kGroups[] = {
      {"Music", Constant::Setting::MusicMuted, Constant::Setting::MusicVolume, 0.8F},
      {"Sound", Constant::Setting::SoundMuted, Constant::Setting::SoundVolume, 1.0F},
      {"UISound", Constant::Setting::UISoundMuted, Constant::Setting::UISoundVolume, 1.0F},
  };
  for (const Group& group : kGroups) {
    // Without a settings component each group is unmuted and gets its default volume.
    const bool muted = settings ? settings->GetBool(group.MutedKey, false) : false;
    const float volume = settings ? settings->GetFloat(group.VolumeKey, group.DefaultVolume) : group.DefaultVolume;
    // Each call stores its value and saves the store.
    SoundExtension::Mute(*sound, group.Name, muted);
    SoundExtension::SetVolume(*sound, group.Name, volume);
  }
}

}  // namespace Brackenly
