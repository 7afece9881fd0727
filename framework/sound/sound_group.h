// A named group of sounds sharing mute, volume and a number of voices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "framework/sound/play_sound_params.h"

namespace framework {

// How a group is set up (the game's groups: "Music", "Sound", "UISound").
struct SoundGroupConfig {
  std::string Name;
  int VoiceLimit = 1;  // sounds that may play at once
  bool AvoidBeingReplacedBySamePriority = false;
  bool Mute = false;
  float Volume = 1.0F;
};

// Every sound of a group plays at group volume × its volume in the group,
// and silent while the group or the sound itself is muted. Mute and volume
// changes reach playing sounds at once.
//
// When all voices are busy, a new sound takes the voice of the sound that
// is already fading out, else of the least important one (lowest priority,
// the oldest among equals) when that one's priority is lower, or equal and
// the group does not avoid same-priority replacement.
class SoundGroup {
 public:
  SoundGroup(const SoundGroupConfig& config, engine::AudioMixer& mixer);
  ~SoundGroup();
  SoundGroup(const SoundGroup&) = delete;
  SoundGroup& operator=(const SoundGroup&) = delete;

  const std::string& GetName() const { return m_Name; }
  int GetVoiceLimit() const { return m_VoiceLimit; }
  // Sounds holding a voice now (fading-out ones included).
  int GetPlayingCount() const;

  bool GetAvoidBeingReplacedBySamePriority() const { return m_AvoidBeingReplacedBySamePriority; }
  void SetAvoidBeingReplacedBySamePriority(bool avoid) { m_AvoidBeingReplacedBySamePriority = avoid; }

  bool GetMute() const { return m_Mute; }
  void SetMute(bool mute);
  // Volume in [0, 1]; other values are clamped (NaN becomes 0).
  float GetVolume() const { return m_Volume; }
  void SetVolume(float volume);

  // Stops every sound of the group, fading out over `fadeOutSeconds`.
  void StopAllLoadedSounds(float fadeOutSeconds = 0.0F);

 private:
  friend class SoundManager;

  struct PlayingSound {
    int SerialId = 0;
    engine::VoiceId Voice = 0;
    int Priority = 0;
    bool MuteInGroup = false;
    float VolumeInGroup = 1.0F;
    bool Stopping = false;
  };

  // Starts `clip` for a sound; false when no voice may be had.
  bool Play(int serialId, std::shared_ptr<const engine::AudioClip> clip, const PlaySoundParams& params);
  PlayingSound* Find(int serialId);
  // Stops one sound; false when it is not playing or already stopping.
  bool Stop(int serialId, float fadeOutSeconds);
  // Forgets sounds whose voice has ended.
  void Reap();
  float EffectiveVolume(const PlayingSound& sound) const;
  void ApplyVolumes();

  std::string m_Name;
  engine::AudioMixer& m_Mixer;
  int m_VoiceLimit;
  bool m_AvoidBeingReplacedBySamePriority;
  bool m_Mute;
  float m_Volume;
  std::vector<PlayingSound> m_Playing;  // in start order
};

}  // namespace framework
