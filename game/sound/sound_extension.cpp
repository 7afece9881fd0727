/*
 * Plays music, world sounds and UI sounds by table row id, and reads or changes the mute state and
 * volume of sound groups. A play call finds the row, fills the play parameters from it, builds the
 * asset path and hands everything to the sound manager passed in, returning nothing when the row
 * is missing. Music is the one kind tracked in static state: the current serial id and the manager
 * that issued it, so a new track can replace the old one. Group changes act on the live group
 * first and are then stored as settings.
 */
#include "game/sound/sound_extension.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "framework/core/text_format.h"
#include "game/datatable/rows_presentation.h"
#include "game/entry/asset_utility.h"
#include "game/entry/constant.h"
#include "game/entry/game_entry.h"

namespace Brackenly {
namespace {

// These must match the group names known to the sound manager, as sounds are routed by name.
constexpr const char* kMusicGroup = "Music";
constexpr const char* kSoundGroup = "Sound";
constexpr const char* kUISoundGroup = "UISound";
// Music rows supply only the asset name here, so the priority is fixed; the other kinds take
// theirs from the row.
constexpr int kMusicPriority = 64;

// The row of `id` in the table of `T` (named `name`, or the unnamed one).
// A missing manager or table is a set-up fault worth a warning; an unknown
// id is an ordinary miss.
template <class T>
std::shared_ptr<const T> FindRow(std::int32_t id, const std::optional<std::string>& name, const char* what) {
  framework::DataTableComponent* dataTables = GameEntry::DataTable();
  if (dataTables == nullptr) {
    engine::LogWarning("Failed to play {} {}: there is no data-table manager.", what, id);
    return nullptr;
  }
  framework::DataTable* table = dataTables->GetDataTable<T>(name);
  // A missing named table does not fall back to the unnamed one. With the name "Boss", the warning
  // shows the row type followed by ".Boss".
  if (table == nullptr) {
    engine::LogWarning("Failed to play {} {}: there is no data table '{}'.", what, id,
                       std::string(T::StaticSchema().RowType.Name) + (name ? "." + *name : std::string()));
    return nullptr;
  }
  // No warning on a miss; callers test the pointer and return nullopt. Shared ownership keeps the
  // row valid while they read it.
  return table->GetDataRow<T>(id);
}

// PlaySystemSound and PlaySound share their rows' columns and parameters.
template <class Row>
std::optional<std::int32_t> PlayActorSound(framework::SoundManager& sound, const Row& row, std::any userData) {
  // Both kinds of row play in the Sound group, with loop and spatial blend under the control of
  // the table.
  framework::PlaySoundParams params;
  params.Priority = row.Priority;
  params.Loop = row.Loop;
  params.VolumeInSoundGroup = row.Volume;
  params.SpatialBlend = row.SpatialBlend;
  return sound.PlaySound(AssetUtility::GetSoundActorAsset(row.AssetDirectory, row.AssetName), kSoundGroup,
                         Constant::AssetPriority::SoundAsset, params, {}, std::move(userData));
}

// Stores one changed group setting; the store is saved at the end of the
// frame (once for every change of the frame), so a crash later keeps it.
template <class Store>
void StoreSetting(const char* keyFormat, const std::string& soundGroupName, Store&& store) {
  framework::SettingComponent* settings = GameEntry::Setting();
  // The key is built before the store is checked because the warning names it; each group gets its
  // own key from the format.
  const std::string key = framework::FormatText(keyFormat, {soundGroupName});
  if (settings == nullptr) {
    engine::LogWarning("Failed to store sound setting '{}': there is no settings store.", key);
    return;
  }
  // The caller's function picks the value type, boolean or float, while the key and the save
  // request stay common.
  store(*settings, key);
  settings->RequestSave();  // written at the end of the frame; a failed save logs the file and the reason
}

}  // namespace

std::optional<std::int32_t> SoundExtension::PlayMusic(framework::SoundManager& sound, std::int32_t musicId,
                                                      std::any userData) {
  // The old track stops before the row is looked up, so an unknown music id results in silence and
  // not in the previous track playing on.
  StopMusic(sound);
  const auto row = FindRow<DRMusic>(musicId, std::nullopt, "music");
  if (!row) return std::nullopt;
  framework::PlaySoundParams params;
  params.Priority = kMusicPriority;
  // Music loops until it is stopped or replaced. It fades in over the same duration StopMusic uses
  // to fade out, so the two tracks overlap in a cross-fade, and a spatial blend of zero keeps it
  // independent of position.
  params.Loop = true;
  params.VolumeInSoundGroup = 1.0F;
  params.FadeInSeconds = FadeVolumeDuration;
  params.SpatialBlend = 0.0F;
  s_MusicSerialId = sound.PlaySound(AssetUtility::GetMusicAsset(row->AssetName), kMusicGroup,
                                    Constant::AssetPriority::MusicAsset, params, {}, std::move(userData));
  // A serial id means something only to the manager that issued it, so the two are recorded
  // together.
  s_MusicSoundManagerId = sound.InstanceId();
  return s_MusicSerialId;
}

void SoundExtension::StopMusic(framework::SoundManager& sound) {
  if (!s_MusicSerialId) return;
  // If serial 5 came from an earlier manager, 5 may be an unrelated sound in this one, so it is
  // only forgotten and not stopped.
  if (s_MusicSoundManagerId == sound.InstanceId()) sound.StopSound(*s_MusicSerialId, FadeVolumeDuration);
  s_MusicSerialId.reset();
  s_MusicSoundManagerId = 0;
}

std::optional<std::int32_t> SoundExtension::PlaySystemSound(framework::SoundManager& sound, std::int32_t soundId,
                                                            std::any userData) {
  const auto row = FindRow<DRSystemSound>(soundId, std::nullopt, "system sound");
  if (!row) return std::nullopt;
  return PlayActorSound(sound, *row, std::move(userData));
}

std::optional<std::int32_t> SoundExtension::PlaySound(framework::SoundManager& sound, const std::string& flag,
                                                      std::int32_t soundId, std::any userData) {
  // An empty flag selects the unnamed sound table; any other flag is the name of the table to
  // search.
  const auto row = FindRow<DRSound>(soundId, flag.empty() ? std::nullopt : std::optional<std::string>(flag), "sound");
  if (!row) return std::nullopt;
  return PlayActorSound(sound, *row, std::move(userData));
}

void SoundExtension::StopSound(framework::SoundManager& sound, std::int32_t serialId, float fadeOutSeconds) {
  // Zero is treated as no sound, so callers may pass an unset id.
  if (serialId == 0) return;
  sound.StopSound(serialId, fadeOutSeconds);
}

std::optional<std::int32_t> SoundExtension::PlayUISound(framework::SoundManager& sound, std::int32_t uiSoundId,
                                                        std::any userData) {
  const auto row = FindRow<DRUISound>(uiSoundId, std::nullopt, "UI sound");
  if (!row) return std::nullopt;
  framework::PlaySoundParams params;
  // UI sounds play once and without position, whatever their row says; only priority and volume
  // come from the table.
  params.Loop = false;
  params.Priority = row->Priority;
  params.VolumeInSoundGroup = row->Volume;
  params.SpatialBlend = 0.0F;
  return sound.PlaySound(AssetUtility::GetUISoundAsset(row->AssetName), kUISoundGroup,
                         Constant::AssetPriority::UISoundAsset, params, {}, std::move(userData));
}

bool SoundExtension::IsMuted(framework::SoundManager& sound, const std::string& soundGroupName) {
  if (soundGroupName.empty()) return true;
  const framework::SoundGroup* group = sound.GetSoundGroup(soundGroupName);
  // An unknown group counts as muted, just as GetVolume reports it as 0, so both describe it as
  // silent.
  return group == nullptr || group->GetMute();
}

void SoundExtension::Mute(framework::SoundManager& sound, const std::string& soundGroupName, bool mute) {
  if (soundGroupName.empty()) return;
  framework::SoundGroup* group = sound.GetSoundGroup(soundGroupName);
  if (group == nullptr) return;
  // The live group changes first; without a settings store the change still takes effect and only
  // its storing is skipped, with a warning.
  group->SetMute(mute);
  StoreSetting(Constant::Setting::SoundGroupMuted, soundGroupName,
               [mute](framework::SettingStore& store, const std::string& key) { store.SetBool(key, mute); });
}

float SoundExtension::GetVolume(framework::SoundManager& sound, const std::string& soundGroupName) {
  if (soundGroupName.empty()) return 0.0F;
  const framework::SoundGroup* group = sound.GetSoundGroup(soundGroupName);
  return group == nullptr ? 0.0F : group->GetVolume();
}

void SoundExtension::SetVolume(framework::SoundManager& sound, const std::string& soundGroupName, float volume) {
  if (soundGroupName.empty()) return;
  framework::SoundGroup* group = sound.GetSoundGroup(soundGroupName);
  if (group == nullptr) return;
  group->SetVolume(volume);
  // Keeps NaN and infinity out of the settings: for those, the volume the group holds after the
  // call is stored. A finite value is stored as passed, so 0.5 is written as 0.5.
  const float stored = std::isfinite(volume) ? volume : group->GetVolume();
  StoreSetting(Constant::Setting::SoundGroupVolume, soundGroupName,
               [stored](framework::SettingStore& store, const std::string& key) { store.SetFloat(key, stored); });
}

}  // namespace Brackenly
