// Music, system, game and UI sounds played by the id of their data rows,
// and the sound-group mute and volume settings, stored in the settings
// store on every change.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/sound/sound_manager.h"

namespace Brackenly {

// Static extension operations on the sound manager. Rows come from
// GameEntry.DataTable, settings go to GameEntry.Setting. Unknown row ids,
// tables and group names are ignored: an empty result, no change, nothing
// stored.
class SoundExtension {
 public:
  // Fade-out of the music StopMusic stops, and fade-in of new music, seconds.
  static constexpr float FadeVolumeDuration = 1.0F;

  // Stops the music, then plays the DRMusic row `musicId` looping in group
  // "Music" (priority 64, fade-in 1 s, load priority 20). Returns its serial
  // id, also kept as the music now playing; empty for an unknown id (the old
  // music stays stopped).
  static std::optional<std::int32_t> PlayMusic(framework::SoundManager& sound, std::int32_t musicId,
                                               std::any userData = {});
  // Fades the music out over FadeVolumeDuration and forgets it; nothing
  // when no music plays (or it played in another, earlier manager).
  static void StopMusic(framework::SoundManager& sound);

  // Plays the DRSystemSound row `soundId` in group "Sound" (load priority
  // 30) with the row's priority, loop, volume and spatial blend.
  static std::optional<std::int32_t> PlaySystemSound(framework::SoundManager& sound, std::int32_t soundId,
                                                     std::any userData = {});
  // Plays row `soundId` of the DRSound table named `flag` ("" is the
  // unnamed table) in group "Sound", as PlaySystemSound does.
  static std::optional<std::int32_t> PlaySound(framework::SoundManager& sound, const std::string& flag,
                                               std::int32_t soundId, std::any userData = {});
  // Stops the sound `serialId` over `fadeOutSeconds`; serial id 0 does nothing.
  static void StopSound(framework::SoundManager& sound, std::int32_t serialId, float fadeOutSeconds);
  // Plays the DRUISound row `uiSoundId` once in group "UISound" (load
  // priority 30) with the row's priority and volume, spatial blend 0.
  static std::optional<std::int32_t> PlayUISound(framework::SoundManager& sound, std::int32_t uiSoundId,
                                                 std::any userData = {});

  // The group's mute flag; true for an empty name or an unknown group.
  static bool IsMuted(framework::SoundManager& sound, const std::string& soundGroupName);
  // Sets the group's mute flag, stores it under "Setting.<group>Muted" and
  // saves the settings store.
  static void Mute(framework::SoundManager& sound, const std::string& soundGroupName, bool mute);
  // The group's volume; 0 for an empty name or an unknown group.
  static float GetVolume(framework::SoundManager& sound, const std::string& soundGroupName);
  // Sets the group's volume, stores `volume` under "Setting.<group>Volume"
  // and saves the settings store. A non-finite volume stores what the group
  // made of it (0), as the store holds finite numbers only.
  static void SetVolume(framework::SoundManager& sound, const std::string& soundGroupName, float volume);

  // The serial id of the music now playing; empty when none.
  static std::optional<std::int32_t> MusicSerialId() { return s_MusicSerialId; }
  // Forgets the music (tests, and a restarted game).
  static void ResetForTests() {
    s_MusicSerialId.reset();
    s_MusicSoundManagerId = 0;
  }

 private:
  static inline std::optional<std::int32_t> s_MusicSerialId;
  // The manager the music plays in: after a restart a new manager counts
  // serial ids from 1 again, and StopMusic must not stop its sound of the
  // same number.
  static inline std::uint64_t s_MusicSoundManagerId = 0;
};

}  // namespace Brackenly
