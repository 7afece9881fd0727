// Sound loading, playback hand-off and notifications.
#include "framework/sound/sound_manager.h"

#include <atomic>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "framework/core/exception.h"

namespace framework {

const char* PlaySoundErrorCodeName(PlaySoundErrorCode code) {
  // Without a default case, compilers can warn when a new enumerator has no name here. The
  // fallback below is for values outside the enum.
  switch (code) {
    case PlaySoundErrorCode::SoundGroupNotExist: return "SoundGroupNotExist";
    case PlaySoundErrorCode::SoundGroupHasNoVoice: return "SoundGroupHasNoVoice";
    case PlaySoundErrorCode::LoadAssetFailure: return "LoadAssetFailure";
    case PlaySoundErrorCode::DecodeAssetFailure: return "DecodeAssetFailure";
    case PlaySoundErrorCode::IgnoredDueToLowPriority: return "IgnoredDueToLowPriority";
  }
  return "Unknown";
}

namespace {
// Atomic, so managers created on different threads still get different ids.
std::atomic<std::uint64_t> g_NextInstanceId{1};
}  // namespace

// Without a mixer from the caller, the manager makes its own. The inbox is a shared object so that
// loader callbacks can watch it weakly and notice when the manager is gone.
SoundManager::SoundManager(std::shared_ptr<engine::AudioMixer> mixer)
    : m_Mixer(mixer ? std::move(mixer) : std::make_shared<engine::AudioMixer>()),
      m_Inbox(std::make_shared<Inbox>()),
      m_InstanceId(g_NextInstanceId.fetch_add(1)) {}

SoundManager::~SoundManager() = default;

bool SoundManager::AddSoundGroup(const SoundGroupConfig& config) {
  if (config.Name.empty() || m_Groups.contains(config.Name)) return false;
  // Groups sit behind unique_ptr, so pointers handed out by GetSoundGroup stay valid while more
  // groups are added.
  m_Groups.emplace(config.Name, std::make_unique<SoundGroup>(config, *m_Mixer));
  return true;
}

bool SoundManager::HasSoundGroup(const std::string& soundGroupName) const { return m_Groups.contains(soundGroupName); }

SoundGroup* SoundManager::GetSoundGroup(const std::string& soundGroupName) {
  auto it = m_Groups.find(soundGroupName);
  return it == m_Groups.end() ? nullptr : it->second.get();
}

std::vector<SoundGroup*> SoundManager::GetAllSoundGroups() {
  std::vector<SoundGroup*> groups;
  for (auto& [name, group] : m_Groups) groups.push_back(group.get());
  return groups;
}

// Only starts the work and returns the serial id; success or failure is reported from a later
// Update. The caller thus has the id before any notification mentions it. An empty name or a
// missing loader throws before an id is used up.
int SoundManager::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int loadPriority,
                            const PlaySoundParams& params, std::any bindingEntity, std::any userData) {
  if (soundAssetName.empty()) throw FrameworkException("Sound asset name is invalid.");
  if (m_Loader == nullptr) throw FrameworkException("You must set a sound asset loader first.");
  const int serialId = m_NextSerialId++;
  LoadingSound sound{soundAssetName, soundGroupName, params, std::move(bindingEntity), std::move(userData), m_RealTime};

  const SoundGroup* group = GetSoundGroup(soundGroupName);
  // Checked before loading, so a request that can not play costs no load. It never enters
  // m_Loading: IsLoadingSound is false for it and StopSound can not cancel it. The completion
  // therefore carries the sound's data itself.
  if (group == nullptr || group->GetVoiceLimit() <= 0) {
    Completion early;
    early.What = Completion::Kind::EarlyFailure;
    early.SerialId = serialId;
    if (group == nullptr) {
      early.ErrorCode = PlaySoundErrorCode::SoundGroupNotExist;
      early.Message = "Failed to play sound '" + soundAssetName + "': sound group '" + soundGroupName + "' does not exist.";
    } else {
      early.ErrorCode = PlaySoundErrorCode::SoundGroupHasNoVoice;
      early.Message = "Failed to play sound '" + soundAssetName + "': sound group '" + soundGroupName + "' has no voice.";
    }
    early.Sound = std::make_shared<LoadingSound>(std::move(sound));
    m_Inbox->push_back(std::move(early));
    return serialId;
  }

  m_Loading.emplace(serialId, std::move(sound));
  // The callbacks hold the inbox weakly: once the manager is destroyed, lock() gives null and a
  // late completion is dropped. They also never touch the manager directly, so a loader that
  // answers before Load returns still only queues its result.
  std::weak_ptr<Inbox> inbox = m_Inbox;
  auto post = [inbox](Completion completion) {
    if (auto alive = inbox.lock()) alive->push_back(std::move(completion));
  };
  m_Loader->Load(
      soundAssetName, loadPriority,
      [post, serialId](std::shared_ptr<engine::Asset> asset) {
        Completion done;
        done.What = Completion::Kind::Loaded;
        done.SerialId = serialId;
        done.Asset = std::move(asset);
        post(std::move(done));
      },
      [post, serialId](const std::string& message) {
        Completion failed;
        failed.What = Completion::Kind::LoadFailed;
        failed.SerialId = serialId;
        failed.Message = message;
        post(std::move(failed));
      },
      [post, serialId](const std::string& dependency, int loaded, int total) {
        Completion progress;
        progress.What = Completion::Kind::Dependency;
        progress.SerialId = serialId;
        progress.DependencyAssetName = dependency;
        progress.LoadedCount = loaded;
        progress.TotalCount = total;
        post(std::move(progress));
      });
  return serialId;
}

// A sound still loading is cancelled by dropping its entry, and the fade does not matter. The
// loader is not told; its completion finds no entry in Handle and is ignored, so neither success
// nor failure is reported.
bool SoundManager::StopSound(int serialId, float fadeOutSeconds) {
  if (m_Loading.erase(serialId) > 0) return true;
  SoundGroup* group = FindPlaying(serialId);
  return group != nullptr && group->Stop(serialId, fadeOutSeconds);
}

void SoundManager::StopAllLoadingSounds() { m_Loading.clear(); }

void SoundManager::StopAllLoadedSounds(float fadeOutSeconds) {
  for (auto& [name, group] : m_Groups) group->StopAllLoadedSounds(fadeOutSeconds);
}

bool SoundManager::PauseSound(int serialId) {
  SoundGroup* group = FindPlaying(serialId);
  // Find can not return null here, because FindPlaying chose the group by the same lookup just
  // before.
  return group != nullptr && m_Mixer->SetPaused(group->Find(serialId)->Voice, true);
}

bool SoundManager::ResumeSound(int serialId) {
  SoundGroup* group = FindPlaying(serialId);
  return group != nullptr && m_Mixer->SetPaused(group->Find(serialId)->Voice, false);
}

bool SoundManager::IsLoadingSound(int serialId) const { return m_Loading.contains(serialId); }

std::vector<int> SoundManager::GetAllLoadingSoundSerialIds() const {
  std::vector<int> ids;
  for (const auto& [serialId, sound] : m_Loading) ids.push_back(serialId);
  return ids;
}

bool SoundManager::IsPlayingSound(int serialId) { return FindPlaying(serialId) != nullptr; }

// Searches group by group, since the serial id alone does not tell which group plays the sound.
SoundGroup* SoundManager::FindPlaying(int serialId) {
  for (auto& [name, group] : m_Groups) {
    if (group->Find(serialId) != nullptr) return group.get();
  }
  return nullptr;
}

void SoundManager::Update(float /*elapseSeconds*/, float realElapseSeconds) {
  // Advanced before the completions are handled, so the reported duration includes this frame. A
  // sound requested at real time 2.0 and handled in an update of 0.5 seconds reports 0.5.
  m_RealTime += realElapseSeconds;
  // Only what arrived before this update: handlers may play more sounds,
  // whose notifications then come with the next update.
  // The two buffers trade places, so a steady frame allocates nothing.
  if (!m_Inbox->empty()) {
    // Handlers that call PlaySound push into the inbox; pushing into the list being walked could
    // invalidate the loop.
    m_Pending.swap(*m_Inbox);
    for (Completion& completion : m_Pending) Handle(completion);
    // Also releases the loaded assets that the completions still hold.
    m_Pending.clear();
  }
  // Runs before the mixer advances, so a voice that ends during this Advance leaves its group in
  // the next update, or earlier if its group reaps by itself.
  for (auto& [name, group] : m_Groups) group->Reap();
  m_Mixer->Advance(realElapseSeconds);
}

// Drops pending loads and queued completions without notifications. Loads still running in the
// loader may post later, but no entry is left for them to match.
void SoundManager::Shutdown() {
  StopAllLoadingSounds();
  StopAllLoadedSounds();
  m_Inbox->clear();
}

void SoundManager::Handle(Completion& completion) {
  // Handled before the lookup, because these sounds were never in m_Loading and would look
  // cancelled.
  if (completion.What == Completion::Kind::EarlyFailure) {
    Fail(completion.SerialId, *completion.Sound, completion.ErrorCode, completion.Message);
    return;
  }
  auto it = m_Loading.find(completion.SerialId);
  if (it == m_Loading.end()) return;  // cancelled while loading
  LoadingSound& sound = it->second;
  switch (completion.What) {
    case Completion::Kind::Dependency:
      if (OnPlaySoundDependencyAsset) {
        // The arguments are copies, so the handler may stop this very sound, which erases the
        // entry, while it runs. User data is copied rather than moved because the final
        // notification still needs it.
        OnPlaySoundDependencyAsset({completion.SerialId, sound.AssetName, sound.GroupName,
                                    completion.DependencyAssetName, completion.LoadedCount, completion.TotalCount,
                                    sound.UserData});
      }
      return;
    case Completion::Kind::LoadFailed: {
      // Moved out and erased before the handler is told. The handler then sees the sound as no
      // longer loading, and may start or stop other sounds without disturbing a reference into the
      // map.
      LoadingSound failed = std::move(sound);
      m_Loading.erase(it);
      std::string message = "Failed to load sound asset '" + failed.AssetName + "'";
      if (!completion.Message.empty()) message += ": " + completion.Message;
      Fail(completion.SerialId, failed, PlaySoundErrorCode::LoadAssetFailure, message);
      return;
    }
    case Completion::Kind::Loaded: {
      LoadingSound loaded = std::move(sound);
      // Erased before playback, so the success handler finds the sound playing and not loading.
      m_Loading.erase(it);
      PlayLoaded(completion.SerialId, loaded, completion.Asset);
      return;
    }
    // Already dealt with above; the case keeps the switch complete.
    case Completion::Kind::EarlyFailure: return;
  }
}

void SoundManager::PlayLoaded(int serialId, LoadingSound& sound, const std::shared_ptr<engine::Asset>& asset) {
  // A clip is shared as it is, while encoded bytes are decoded below. Casting a null asset gives
  // null in both attempts, and it is then reported as "nothing".
  std::shared_ptr<const engine::AudioClip> clip = std::dynamic_pointer_cast<const engine::AudioClip>(asset);
  if (!clip) {
    const auto bytes = std::dynamic_pointer_cast<const engine::BytesAsset>(asset);
    if (!bytes) {
      const std::string got = asset ? asset->TypeName() : "nothing";
      Fail(serialId, sound, PlaySoundErrorCode::LoadAssetFailure,
           "Failed to play sound '" + sound.AssetName + "': the loaded asset is " + got + ", not audio.");
      return;
    }
    try {
      // Decoding runs inside Update, so a long sound holds up that frame. Only AudioError becomes
      // a failure notification; other exceptions pass through.
      clip = engine::AudioClip::Decode(sound.AssetName, bytes->Bytes());
    } catch (const engine::AudioError& error) {
      Fail(serialId, sound, PlaySoundErrorCode::DecodeAssetFailure, error.what());
      return;
    }
  }
  // Looked up again by name instead of keeping a group pointer across the load.
  SoundGroup* group = GetSoundGroup(sound.GroupName);
  if (group == nullptr) {
    Fail(serialId, sound, PlaySoundErrorCode::SoundGroupNotExist,
         "Failed to play sound '" + sound.AssetName + "': sound group '" + sound.GroupName + "' does not exist.");
    return;
  }
  if (!group->Play(serialId, clip, sound.Params)) {
    Fail(serialId, sound, PlaySoundErrorCode::IgnoredDueToLowPriority,
         "Failed to play sound '" + sound.AssetName + "': every voice of sound group '" + sound.GroupName +
             "' plays a sound that may not be replaced.");
    return;
  }
  if (OnPlaySoundSuccess) {
    // Moving the entity and user data is fine here: the sound is Handle's local copy, and every
    // path that could still fail has returned.
    OnPlaySoundSuccess({serialId, sound.AssetName, sound.GroupName, static_cast<float>(m_RealTime - sound.StartTime),
                        std::move(sound.BindingEntity), std::move(sound.UserData)});
  }
}

// Every failure ends in exactly one place: the handler when one is set, otherwise the log. With a
// handler set nothing is logged, so the handler must do its own reporting.
void SoundManager::Fail(int serialId, const LoadingSound& sound, PlaySoundErrorCode code, const std::string& message) {
  if (!OnPlaySoundFailure) {
    engine::LogWarning("{} ({}, serial id {})", message, PlaySoundErrorCodeName(code), serialId);
    return;
  }
  OnPlaySoundFailure({serialId, sound.AssetName, sound.GroupName, sound.Params, code, message, sound.UserData});
}

}  // namespace framework
