// Voices, ramps and the mix loop.
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/audio/wav_file.h"

namespace engine {

namespace {

// Everything about a voice; AudioMixer::Voice is this under its private name.
struct VoiceData {
  // The mixer issues ids from 1 upwards, so 0 here means the record has not been started by Play.
  VoiceId Id = 0;
  // Shared ownership keeps the samples alive for as long as the voice plays, even if the caller
  // drops its clip.
  std::shared_ptr<const AudioClip> Clip;
  std::size_t Position = 0;  // in frames
  float Volume = 1.0F;
  bool Loop = false;
  bool Paused = false;
  // Only reported through GetVoiceState; the mix loop fades by the sign of FadeStep alone.
  bool Stopping = false;
  int Priority = 0;
  float Pan = 0.0F;
  float SpatialBlend = 0.0F;
  float Pitch = 1.0F;
  float Fade = 1.0F;      // current ramp factor in [0, 1]
  float FadeStep = 0.0F;  // per frame: > 0 fading in, < 0 fading out
};

// A NaN or infinite value becomes 0, so it mutes the voice instead of spreading through the summed
// mix.
float Clamp01(float value) { return std::isfinite(value) ? std::clamp(value, 0.0F, 1.0F) : 0.0F; }
float ClampPan(float value) { return std::isfinite(value) ? std::clamp(value, -1.0F, 1.0F) : 0.0F; }
// Gain change per frame for a full 0 to 1 ramp: 0.5 seconds gives 1/22050. Callers must pass a
// finite value above 0.
float PerFrameStep(float seconds) { return 1.0F / (seconds * static_cast<float>(kAudioSampleRate)); }

// Adds one voice into `out`; returns true when the voice has ended.
bool MixVoice(VoiceData& voice, float* out, std::size_t frames) {
  // These three are references because the next mix call has to carry on from the values left
  // here.
  std::size_t& position = voice.Position;
  float& fade = voice.Fade;
  float& fadeStep = voice.FadeStep;
  const bool loop = voice.Loop;
  const float pan = voice.Pan;
  const float volume = voice.Volume;
  const AudioClip& clip = *voice.Clip;
  const std::vector<float>& samples = clip.Samples();
  const std::size_t length = clip.FrameCount();
  // Balance pan: the far side is attenuated, the centre keeps both at full gain.
  const float left = volume * (pan > 0.0F ? 1.0F - pan : 1.0F);
  // With volume 0.8 and pan -0.25, right is 0.8 * 0.75 = 0.6 while left stays at 0.8.
  const float right = volume * (pan < 0.0F ? 1.0F + pan : 1.0F);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    // Checked before the samples are read, so a loop wraps without a gap. The length test ends a
    // looping empty clip, which would otherwise read past its empty sample vector.
    if (position >= length) {
      if (!loop || length == 0) return true;
      position = 0;
    }
    out[2 * frame] += samples[2 * position] * left * fade;
    out[2 * frame + 1] += samples[2 * position + 1] * right * fade;
    ++position;
    // The ramp moves after the frame is written, so a fade-in starts on true silence. Reaching 1
    // clears the step, and later frames skip the ramp.
    if (fadeStep > 0.0F) {
      fade += fadeStep;
      if (fade >= 1.0F) {
        fade = 1.0F;
        fadeStep = 0.0F;
      }
    } else if (fadeStep < 0.0F) {
      fade += fadeStep;
      // A finished fade-out ends the voice in the middle of the block; the remaining frames get
      // nothing from it.
      if (fade <= 0.0F) return true;
    }
  }
  // A clip that ends exactly with the block is reported now, so its voice does not hold a slot
  // until the next mix.
  return position >= length && !loop;
}

}  // namespace

struct AudioMixer::Voice : VoiceData {};

// At least one voice is allowed, because Play dereferences the weakest entry of a full list and
// that list must not be empty.
AudioMixer::AudioMixer(std::size_t maxVoices) : m_MaxVoices(std::max<std::size_t>(maxVoices, 1)) {}

// The backend was given this pointer, so the device has to be detached before the members go away.
AudioMixer::~AudioMixer() { CloseDevice(); }

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  if (!clip) return 0;
  const std::size_t length = clip->FrameCount();
  const double start = std::isfinite(params.StartSeconds) ? std::max(0.0F, params.StartSeconds) : 0.0;
  std::size_t position = static_cast<std::size_t>(start * kAudioSampleRate);
  // For a 2 second clip (88200 frames), a start of 2.5 seconds is frame 110250. A looping voice
  // wraps to frame 22050; a non-looping one has nothing left to play.
  if (params.Loop && length > 0) position %= length;
  const bool nothingToHear = position >= length && !params.Loop;

  std::lock_guard lock(m_Mutex);
  // An id is still used up, so IsFinished is true for it at once, whereas 0 would tell the caller
  // that the voice was refused.
  if (nothingToHear) return m_NextId++;  // finished already; takes no voice from anyone
  if (m_Voices.size() >= m_MaxVoices) {
    // Least important first, then the oldest (voices are kept in start order).
    auto weakest = std::min_element(m_Voices.begin(), m_Voices.end(),
                                    [](const auto& a, const auto& b) { return a->Priority < b->Priority; });
    // A new voice of priority 0 replaces an old one of priority 0, but one of priority -1 is
    // refused here, before an id is spent.
    if ((*weakest)->Priority > params.Priority) return 0;
    m_Voices.erase(weakest);
  }
  auto voice = std::make_unique<Voice>();
  voice->Id = m_NextId++;
  voice->Clip = std::move(clip);
  voice->Position = position;
  voice->Volume = Clamp01(params.Volume);
  voice->Loop = params.Loop;
  voice->Paused = params.Paused;
  voice->Priority = params.Priority;
  voice->Pan = ClampPan(params.PanStereo);
  voice->SpatialBlend = Clamp01(params.SpatialBlend);
  voice->Pitch = params.Pitch;
  // Without a usable fade time the defaults stay: full gain and no ramp.
  if (params.FadeInSeconds > 0.0F && std::isfinite(params.FadeInSeconds)) {
    voice->Fade = 0.0F;
    voice->FadeStep = PerFrameStep(params.FadeInSeconds);
  }
  const VoiceId id = voice->Id;
  m_Voices.push_back(std::move(voice));
  return id;
}

bool AudioMixer::Stop(VoiceId id, float fadeOutSeconds) {
  std::lock_guard lock(m_Mutex);
  auto it = std::find_if(m_Voices.begin(), m_Voices.end(), [id](const auto& v) { return v->Id == id; });
  if (it == m_Voices.end()) return false;
  Voice& voice = **it;
  // The negated comparison also catches NaN. A voice still at gain 0 is removed at once, since its
  // step would be zero and the fade would never finish.
  if (!(fadeOutSeconds > 0.0F) || !std::isfinite(fadeOutSeconds) || voice.Fade <= 0.0F) {
    m_Voices.erase(it);
    return true;
  }
  // From the current gain down to silence in exactly the fade time.
  voice.Stopping = true;
  // Stopped at gain 0.5 over 1 second, the step is -0.5/44100 per frame. It replaces any fade-in
  // still running.
  voice.FadeStep = -voice.Fade * PerFrameStep(fadeOutSeconds);
  return true;
}

void AudioMixer::StopAll(float fadeOutSeconds) {
  // The ids are gathered first and the lock released, because Stop takes the same non-recursive
  // mutex. A voice that ends in between just makes Stop return false.
  std::vector<VoiceId> ids;
  {
    std::lock_guard lock(m_Mutex);
    for (const auto& voice : m_Voices) ids.push_back(voice->Id);
  }
  for (VoiceId id : ids) Stop(id, fadeOutSeconds);
}

// The caller must hold m_Mutex and be done with the pointer before releasing it, since a mix may
// erase the voice.
AudioMixer::Voice* AudioMixer::FindLocked(VoiceId id) {
  for (auto& voice : m_Voices) {
    if (voice->Id == id) return voice.get();
  }
  return nullptr;
}

const AudioMixer::Voice* AudioMixer::FindLocked(VoiceId id) const {
  return const_cast<AudioMixer*>(this)->FindLocked(id);
}

// Finds and changes the voice under one lock, so a mix sees the state before or after but not
// between. The callable must not call a locking member, which would deadlock.
template <class Change>
bool AudioMixer::ChangeVoice(VoiceId id, Change&& change) {
  std::lock_guard lock(m_Mutex);
  Voice* voice = FindLocked(id);
  if (voice == nullptr) return false;
  change(*voice);
  return true;
}

bool AudioMixer::SetPaused(VoiceId id, bool paused) {
  return ChangeVoice(id, [&](Voice& v) { v.Paused = paused; });
}
bool AudioMixer::SetVolume(VoiceId id, float volume) {
  return ChangeVoice(id, [&](Voice& v) { v.Volume = Clamp01(volume); });
}
// Turning looping off lets the voice play on to the end of the clip, where the next mix to get
// there removes it.
bool AudioMixer::SetLoop(VoiceId id, bool loop) {
  return ChangeVoice(id, [&](Voice& v) { v.Loop = loop; });
}
bool AudioMixer::SetPanStereo(VoiceId id, float pan) {
  return ChangeVoice(id, [&](Voice& v) { v.Pan = ClampPan(pan); });
}
bool AudioMixer::SetSpatialBlend(VoiceId id, float blend) {
  return ChangeVoice(id, [&](Voice& v) { v.SpatialBlend = Clamp01(blend); });
}
bool AudioMixer::SetPitch(VoiceId id, float pitch) {
  return ChangeVoice(id, [&](Voice& v) { v.Pitch = pitch; });
}
// Matters only when a later Play needs a slot; the voice keeps its place in start order.
bool AudioMixer::SetPriority(VoiceId id, int priority) {
  return ChangeVoice(id, [&](Voice& v) { v.Priority = priority; });
}

bool AudioMixer::IsPlaying(VoiceId id) const {
  std::lock_guard lock(m_Mutex);
  return FindLocked(id) != nullptr;
}

bool AudioMixer::IsFinished(VoiceId id) const {
  std::lock_guard lock(m_Mutex);
  // Comparing with m_NextId tells an ended voice from an id that was not handed out yet.
  return id != 0 && id < m_NextId && FindLocked(id) == nullptr;
}

std::optional<VoiceState> AudioMixer::GetVoiceState(VoiceId id) const {
  std::lock_guard lock(m_Mutex);
  const Voice* voice = FindLocked(id);
  if (voice == nullptr) return std::nullopt;
  VoiceState state;
  state.Id = voice->Id;
  state.PositionSeconds = static_cast<double>(voice->Position) / kAudioSampleRate;
  state.Volume = voice->Volume;
  state.FadeGain = voice->Fade;
  state.Loop = voice->Loop;
  state.Paused = voice->Paused;
  state.Stopping = voice->Stopping;
  state.Priority = voice->Priority;
  state.PanStereo = voice->Pan;
  state.SpatialBlend = voice->SpatialBlend;
  state.Pitch = voice->Pitch;
  return state;
}

std::size_t AudioMixer::PlayingCount() const {
  std::lock_guard lock(m_Mutex);
  return m_Voices.size();
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(m_Mutex);
  m_MasterVolume = Clamp01(volume);
}

float AudioMixer::MasterVolume() const {
  std::lock_guard lock(m_Mutex);
  return m_MasterVolume;
}

// Only the pause flag counts. A voice at volume 0 still has to be mixed so that its position and
// fade move on.
bool AudioMixer::HasAudibleVoiceLocked() const {
  return std::any_of(m_Voices.begin(), m_Voices.end(), [](const auto& voice) { return !voice->Paused; });
}

void AudioMixer::MixLocked(float* out, std::size_t frames) {
  // MixVoice adds to the buffer, so it has to start from zero.
  std::fill(out, out + frames * kAudioChannels, 0.0F);
  m_RenderedFrames += frames;
  if (!HasAudibleVoiceLocked()) {
    // Silence needs no mixing or clamping; paused voices keep their place.
    if (m_Capturing) m_Capture.insert(m_Capture.end(), out, out + frames * kAudioChannels);
    return;
  }
  m_MixedFrames += frames;
  // The predicate does the mixing itself, so ended voices go in the same pass. The survivors keep
  // their start order, which Play needs to find the oldest.
  std::erase_if(m_Voices, [&](const std::unique_ptr<Voice>& voice) {
    if (voice->Paused) return false;
    return MixVoice(*voice, out, frames);
  });
  // Clamping comes after the sum and the master gain: two voices at 0.8 under a master of 0.5 give
  // 0.8, with no clipping.
  for (std::size_t i = 0; i < frames * kAudioChannels; ++i) {
    out[i] = std::clamp(out[i] * m_MasterVolume, -1.0F, 1.0F);
  }
  if (m_Capturing) m_Capture.insert(m_Capture.end(), out, out + frames * kAudioChannels);
}

void AudioMixer::Mix(float* out, std::size_t frames) {
  std::lock_guard lock(m_Mutex);
  MixLocked(out, frames);
}

void AudioMixer::MixS16(std::int16_t* out, std::size_t frames) {
  std::vector<float> buffer(frames * kAudioChannels);
  Mix(buffer.data(), frames);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // Mix has already limited the samples to [-1, 1], so the result fits: 1 becomes 32767 and 0.5
    // becomes 16384.
    out[i] = static_cast<std::int16_t>(std::lround(buffer[i] * 32767.0F));
  }
}

void AudioMixer::Advance(double dt) {
  std::lock_guard lock(m_Mutex);
  // Time spent with a device open is not added to the clock, so closing the device leaves no
  // backlog to mix.
  if (m_DeviceOpen || !(dt > 0.0) || !std::isfinite(dt)) return;
  m_AdvancedSeconds += dt;
  // Frames due by the total time, so many small steps add up exactly.
  const auto due = static_cast<std::uint64_t>(std::floor(m_AdvancedSeconds * kAudioSampleRate + 1e-6));
  // A step too short for a whole frame stays in m_AdvancedSeconds. Two steps of 0.016 seconds
  // reach 705.6 and then 1411.2 frames, so they mix 705 and 706.
  if (due <= m_AdvancedFrames) return;
  const std::size_t frames = static_cast<std::size_t>(due - m_AdvancedFrames);
  m_AdvancedFrames = due;
  // Nobody hears a headless mix: with no voice to advance and no capture,
  // the frames only count, so an idle game pays nothing for its sound.
  if (!m_Capturing && !HasAudibleVoiceLocked()) {
    m_RenderedFrames += frames;
    return;
  }
  // Kept between frames, so a steady frame loop allocates nothing here.
  if (m_Scratch.size() < frames * kAudioChannels) m_Scratch.resize(frames * kAudioChannels);
  MixLocked(m_Scratch.data(), frames);
}

std::vector<float> AudioMixer::Render(double seconds) {
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return {};
  // 0.001 seconds is 44.1 frames and gives 44, or 88 floats. Advance's own clock is left alone.
  const auto frames = static_cast<std::size_t>(std::llround(seconds * kAudioSampleRate));
  std::vector<float> buffer(frames * kAudioChannels);
  Mix(buffer.data(), frames);
  return buffer;
}

std::uint64_t AudioMixer::RenderedFrames() const {
  std::lock_guard lock(m_Mutex);
  return m_RenderedFrames;
}

std::uint64_t AudioMixer::MixedFrames() const {
  std::lock_guard lock(m_Mutex);
  return m_MixedFrames;
}

void AudioMixer::StartCapture() {
  std::lock_guard lock(m_Mutex);
  m_Capturing = true;
}

// Samples gathered so far are kept, and a later StartCapture appends to them.
void AudioMixer::StopCapture() {
  std::lock_guard lock(m_Mutex);
  m_Capturing = false;
}

bool AudioMixer::IsCapturing() const {
  std::lock_guard lock(m_Mutex);
  return m_Capturing;
}

std::vector<float> AudioMixer::TakeCapture() {
  std::lock_guard lock(m_Mutex);
  std::vector<float> taken;
  // Swapping hands the buffer over without a copy, so the lock is held only briefly.
  taken.swap(m_Capture);
  return taken;
}

void AudioMixer::WriteCaptureWav(const std::filesystem::path& path) const {
  std::vector<float> copy;
  {
    std::lock_guard lock(m_Mutex);
    // Copied under the lock and written after it, so slow file output does not hold up mixing.
    copy = m_Capture;
  }
  WriteWavFile(path, copy, kAudioSampleRate, kAudioChannels);
}

void AudioMixer::DeviceCallback(void* user, std::uint8_t* stream, int length) {
  auto* mixer = static_cast<AudioMixer*>(user);
  // The length is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
  const std::size_t frames = static_cast<std::size_t>(length) / (sizeof(float) * kAudioChannels);
  mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

void AudioMixer::OpenDevice() {
  if (IsDeviceOpen()) return;
  // Called without the lock, which the callback needs for mixing. If opening throws, m_DeviceOpen
  // is still false and Advance keeps working.
  audio_backend::OpenOutput(&AudioMixer::DeviceCallback, this);
  std::lock_guard lock(m_Mutex);
  m_DeviceOpen = true;
}

void AudioMixer::CloseDevice() {
  if (!IsDeviceOpen()) return;
  // Detach first: the callback takes m_Mutex, and the backend waits for it.
  audio_backend::CloseOutput(this);
  std::lock_guard lock(m_Mutex);
  // Cleared only after the detach, so Advance cannot mix while the device may still be pulling.
  m_DeviceOpen = false;
}

bool AudioMixer::IsDeviceOpen() const {
  std::lock_guard lock(m_Mutex);
  return m_DeviceOpen;
}

}  // namespace engine
