// Software mixer of playing voices, heard through a device or rendered
// headless under the game clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// Identifies one playing voice; ids increase from 1 and are never reused,
// 0 means "no voice".
using VoiceId = std::uint32_t;

// How a voice starts playing.
struct VoiceParams {
  float Volume = 1.0F;        // linear gain, clamped to [0, 1]
  bool Loop = false;          // wrap to the start at the end of the clip
  float FadeInSeconds = 0.0F; // linear ramp from silence; 0 starts at full gain
  int Priority = 0;           // larger is more important (see AudioMixer::Play)
  float StartSeconds = 0.0F;  // start offset into the clip
  float PanStereo = 0.0F;     // -1 left .. 0 centre .. 1 right
  float SpatialBlend = 0.0F;  // 0 = 2D .. 1 = 3D; stored, see the class comment
  float Pitch = 1.0F;         // stored; playback is always at the clip's rate
  bool Paused = false;
};

// What a voice is doing now.
struct VoiceState {
  VoiceId Id = 0;
  double PositionSeconds = 0.0;  // play position in the clip
  float Volume = 1.0F;
  float FadeGain = 1.0F;         // current fade-in/fade-out factor
  bool Loop = false;
  bool Paused = false;
  bool Stopping = false;         // fading out after Stop
  int Priority = 0;
  float PanStereo = 0.0F;
  float SpatialBlend = 0.0F;
  float Pitch = 1.0F;
};

// Mixes voices into interleaved stereo at kAudioSampleRate.
//
// Two outputs: OpenDevice() lets the SDL audio callback pull mixed audio;
// without a device the owner drives mixing with Advance(dt) (game time) or
// Render(seconds), and may capture what was mixed to memory or a WAV file, so
// a headless run hears deterministically what a player would.
//
// Voice limit: when `maxVoices` voices play, Play() makes the least important
// voice yield (lowest priority, the oldest among equals) if its priority is
// not above the new one's; otherwise the new voice is refused.
//
// Spatial blend and pitch are kept per voice but there is no 3D listener yet:
// every voice is mixed as 2D with its stereo pan, at the clip's own rate.
//
// All public members lock the mixer, so the device callback and the main
// thread may use it together.
class AudioMixer {
 public:
  explicit AudioMixer(std::size_t maxVoices = 64);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Starts `clip`; returns its voice id, or 0 when the voice limit refused it
  // or the clip is null. A non-looping voice whose start offset is past the
  // end finishes at once.
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params = {});
  // Stops a voice: at once, or fading out linearly over `fadeOutSeconds`.
  // False when the voice is not playing.
  bool Stop(VoiceId id, float fadeOutSeconds = 0.0F);
  // Stops every voice (with the same fade).
  void StopAll(float fadeOutSeconds = 0.0F);
  // Pause keeps the position and the fade; false when not playing.
  bool SetPaused(VoiceId id, bool paused);
  // Changes a playing voice at once; false when not playing.
  bool SetVolume(VoiceId id, float volume);
  bool SetLoop(VoiceId id, bool loop);
  bool SetPanStereo(VoiceId id, float pan);
  bool SetSpatialBlend(VoiceId id, float blend);
  bool SetPitch(VoiceId id, float pitch);
  bool SetPriority(VoiceId id, int priority);

  // True while the voice plays (paused counts as playing).
  bool IsPlaying(VoiceId id) const;
  // True once an id this mixer gave out has ended (clip end, stop, yield).
  bool IsFinished(VoiceId id) const;
  std::optional<VoiceState> GetVoiceState(VoiceId id) const;
  std::size_t PlayingCount() const;
  std::size_t MaxVoices() const { return m_MaxVoices; }

  // Gain applied to the whole mix, clamped to [0, 1] (default 1).
  void SetMasterVolume(float volume);
  float MasterVolume() const;

  // Overwrites `out` with the next `frames` frames (2 floats each) and
  // advances every voice. Output samples are clamped to [-1, 1].
  void Mix(float* out, std::size_t frames);
  // The same as signed 16-bit samples.
  void MixS16(std::int16_t* out, std::size_t frames);

  // Headless drive from the frame loop: mixes the frames that `dt` seconds
  // cover (fractions carry over, so the total stays exact). Does nothing
  // while a device is open: the device pulls at its own pace.
  void Advance(double dt);
  // Mixes the next `seconds` of audio and returns the samples (rounded to
  // whole frames); also captured when capture is on.
  std::vector<float> Render(double seconds);
  // Frames mixed so far, by any output.
  std::uint64_t RenderedFrames() const;
  // Frames that went through the voice mix: silence (no voice, or only
  // paused ones) is counted as rendered but never mixed.
  std::uint64_t MixedFrames() const;

  // Capture keeps every mixed sample from now on (headless or device).
  void StartCapture();
  void StopCapture();
  bool IsCapturing() const;
  // The captured samples, and the buffer emptied.
  std::vector<float> TakeCapture();
  // Writes the captured samples (kept) as a 16-bit WAV file; throws AudioError.
  void WriteCaptureWav(const std::filesystem::path& path) const;

  // Device output through SDL (driver per SDL_AUDIODRIVER; "dummy" or "disk"
  // in CI). Throws AudioError naming the reason when the device cannot open.
  void OpenDevice();
  void CloseDevice();
  bool IsDeviceOpen() const;

 private:
  struct Voice;
  static void DeviceCallback(void* user, std::uint8_t* stream, int length);
  void MixLocked(float* out, std::size_t frames);
  bool HasAudibleVoiceLocked() const;
  template <class Change>
  bool ChangeVoice(VoiceId id, Change&& change);
  Voice* FindLocked(VoiceId id);
  const Voice* FindLocked(VoiceId id) const;

  mutable std::mutex m_Mutex;
  std::size_t m_MaxVoices;
  std::vector<std::unique_ptr<Voice>> m_Voices;  // playing, in start order
  VoiceId m_NextId = 1;
  float m_MasterVolume = 1.0F;
  std::uint64_t m_RenderedFrames = 0;
  std::uint64_t m_MixedFrames = 0;
  double m_AdvancedSeconds = 0.0;      // headless clock, for exact frame counts
  std::uint64_t m_AdvancedFrames = 0;  // frames mixed by Advance
  bool m_Capturing = false;
  std::vector<float> m_Capture;
  std::vector<float> m_Scratch;  // Advance's mix buffer
  bool m_DeviceOpen = false;
};

}  // namespace engine
