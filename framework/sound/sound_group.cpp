// Voice accounting, replacement and volume of one sound group.
#include "framework/sound/sound_group.h"

#include <algorithm>
#include <cmath>

namespace framework {
namespace {

// Infinity counts as invalid and gives 0, not 1; 1.5 gives 1.
float Clamp01(float value) { return std::isfinite(value) ? std::clamp(value, 0.0F, 1.0F) : 0.0F; }

}  // namespace

// A negative voice limit becomes 0, which makes Play refuse every sound. The mixer is held by
// reference and must outlive the group, whose destructor still stops voices on it.
SoundGroup::SoundGroup(const SoundGroupConfig& config, engine::AudioMixer& mixer)
    : m_Name(config.Name),
      m_Mixer(mixer),
      m_VoiceLimit(std::max(config.VoiceLimit, 0)),
      m_AvoidBeingReplacedBySamePriority(config.AvoidBeingReplacedBySamePriority),
      m_Mute(config.Mute),
      m_Volume(Clamp01(config.Volume)) {}

SoundGroup::~SoundGroup() {
  for (const PlayingSound& sound : m_Playing) m_Mixer.Stop(sound.Voice);
}

int SoundGroup::GetPlayingCount() const {
  return static_cast<int>(std::count_if(m_Playing.begin(), m_Playing.end(),
                                        [this](const PlayingSound& s) { return m_Mixer.IsPlaying(s.Voice); }));
}

void SoundGroup::SetMute(bool mute) {
  m_Mute = mute;
  ApplyVolumes();
}

void SoundGroup::SetVolume(float volume) {
  m_Volume = Clamp01(volume);
  ApplyVolumes();
}

void SoundGroup::StopAllLoadedSounds(float fadeOutSeconds) {
  for (PlayingSound& sound : m_Playing) {
    // Sounds already stopping are skipped, so a second call does not restart or shorten their
    // fade.
    if (sound.Stopping) continue;
    sound.Stopping = true;
    m_Mixer.Stop(sound.Voice, fadeOutSeconds);
  }
  Reap();
}

// A mute yields volume 0 instead of stopping the voice: the sound runs on silently, still holds
// its voice and is heard again after unmuting. Group volume 0.5 and own volume 0.5 give 0.25.
float SoundGroup::EffectiveVolume(const PlayingSound& sound) const {
  if (m_Mute || sound.MuteInGroup) return 0.0F;
  return m_Volume * sound.VolumeInGroup;
}

void SoundGroup::ApplyVolumes() {
  for (const PlayingSound& sound : m_Playing) m_Mixer.SetVolume(sound.Voice, EffectiveVolume(sound));
}

void SoundGroup::Reap() {
  std::erase_if(m_Playing, [this](const PlayingSound& s) { return !m_Mixer.IsPlaying(s.Voice); });
}

bool SoundGroup::Play(int serialId, std::shared_ptr<const engine::AudioClip> clip, const PlaySoundParams& params) {
  // Ended sounds must go first, or they would count against the voice limit and cost a live sound
  // its place.
  Reap();
  if (m_VoiceLimit <= 0) return false;
  if (static_cast<int>(m_Playing.size()) >= m_VoiceLimit) {
    // A fading-out sound gives way first; then the least important, oldest.
    auto victim = std::find_if(m_Playing.begin(), m_Playing.end(), [](const PlayingSound& s) { return s.Stopping; });
    if (victim == m_Playing.end()) {
      // min_element returns the first of equals, and the list is in start order, so this is the
      // oldest. With priorities 5, 2, 2, a new sound of priority 2 takes the second entry's place
      // unless same-priority replacement is avoided; one of priority 1 is refused.
      victim = std::min_element(m_Playing.begin(), m_Playing.end(),
                                [](const PlayingSound& a, const PlayingSound& b) { return a.Priority < b.Priority; });
      const bool replaceable = victim->Priority < params.Priority ||
                               (victim->Priority == params.Priority && !m_AvoidBeingReplacedBySamePriority);
      if (!replaceable) return false;
    }
    m_Mixer.Stop(victim->Voice);
    m_Playing.erase(victim);
  }
  PlayingSound sound;
  sound.SerialId = serialId;
  sound.Priority = params.Priority;
  sound.MuteInGroup = params.MuteInSoundGroup;
  sound.VolumeInGroup = Clamp01(params.VolumeInSoundGroup);
  engine::VoiceParams voice;
  // Uses the same rule as later volume changes, so a sound started in a muted group begins silent.
  voice.Volume = EffectiveVolume(sound);
  voice.Loop = params.Loop;
  voice.FadeInSeconds = params.FadeInSeconds;
  voice.Priority = params.Priority;
  voice.StartSeconds = params.Time;
  voice.PanStereo = params.PanStereo;
  voice.SpatialBlend = params.SpatialBlend;
  voice.Pitch = params.Pitch;
  sound.Voice = m_Mixer.Play(std::move(clip), voice);
  if (sound.Voice == 0) return false;  // the mixer's own voice limit said no
  m_Playing.push_back(sound);
  return true;
}

// The pointer leads into m_Playing and is good only until that vector changes. A sound whose voice
// has ended is not found, even before Reap removes it.
SoundGroup::PlayingSound* SoundGroup::Find(int serialId) {
  for (PlayingSound& sound : m_Playing) {
    if (sound.SerialId == serialId && m_Mixer.IsPlaying(sound.Voice)) return &sound;
  }
  return nullptr;
}

bool SoundGroup::Stop(int serialId, float fadeOutSeconds) {
  PlayingSound* sound = Find(serialId);
  if (sound == nullptr || sound->Stopping) return false;
  sound->Stopping = true;
  m_Mixer.Stop(sound->Voice, fadeOutSeconds);
  // Must stay after the last use of `sound`, as erasing shifts the vector's elements.
  Reap();
  return true;
}

}  // namespace framework
