// The framework's sound manager: named sound groups, sounds played by asset
// name with asynchronous loading, and the notifications of how that went.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "framework/sound/play_sound_params.h"
#include "framework/sound/sound_asset_loader.h"
#include "framework/sound/sound_group.h"

namespace framework {

// Every notification is raised from Update on the main thread, never from
// inside PlaySound, so a caller always has its serial id first.
class SoundManager {
 public:
  // `mixer` is where sounds are heard; null makes a headless mixer of our
  // own. The loader must outlive the manager's use of it.
  explicit SoundManager(std::shared_ptr<engine::AudioMixer> mixer = nullptr);
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Where sound assets come from; required before PlaySound.
  void SetSoundAssetLoader(SoundAssetLoader* loader) { m_Loader = loader; }
  engine::AudioMixer& GetMixer() { return *m_Mixer; }
  // Unique among every manager of the process (never reused), so a serial
  // id kept elsewhere can be told apart from the same number of a later
  // manager.
  std::uint64_t InstanceId() const { return m_InstanceId; }

  // Adds a group; false when the name is empty or already taken.
  bool AddSoundGroup(const SoundGroupConfig& config);
  bool HasSoundGroup(const std::string& soundGroupName) const;
  // The group, or null when there is none of that name.
  SoundGroup* GetSoundGroup(const std::string& soundGroupName);
  std::vector<SoundGroup*> GetAllSoundGroups();
  int SoundGroupCount() const { return static_cast<int>(m_Groups.size()); }

  // Starts loading `soundAssetName` (with `loadPriority`) and plays it in the
  // group once loaded. Returns the sound's serial id (1, 2, ...; every call
  // takes one, even when the play then fails). An unknown group, a group
  // without voices, a failed load, undecodable data or a refused voice end
  // in OnPlaySoundFailure; a started sound in OnPlaySoundSuccess. Throws
  // FrameworkException for an empty asset name or a missing loader.
  int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int loadPriority = 0,
                const PlaySoundParams& params = {}, std::any bindingEntity = {}, std::any userData = {});

  // Stops a sound: a loading one is cancelled (nothing plays when its load
  // completes), a playing one fades out over `fadeOutSeconds`. False when the
  // id is neither loading nor playing (or already fading out).
  bool StopSound(int serialId, float fadeOutSeconds = 0.0F);
  // Cancels every sound still loading.
  void StopAllLoadingSounds();
  // Stops every playing sound of every group.
  void StopAllLoadedSounds(float fadeOutSeconds = 0.0F);
  // Pause keeps the play position; false when the sound is not playing.
  bool PauseSound(int serialId);
  bool ResumeSound(int serialId);

  bool IsLoadingSound(int serialId) const;
  // Serial ids of the sounds still loading, ascending.
  std::vector<int> GetAllLoadingSoundSerialIds() const;
  // True while the sound holds a voice (paused or fading out included).
  bool IsPlayingSound(int serialId);

  // Delivers completed loads (playing them), raises notifications, forgets
  // ended sounds and, for a headless mixer, mixes `realElapseSeconds` of
  // audio: sound follows the unscaled clock.
  void Update(float elapseSeconds, float realElapseSeconds);
  // Stops everything and cancels all loads.
  void Shutdown();

  // Notifications; a failure with no handler is logged as a warning.
  std::function<void(const PlaySoundSuccessArgs&)> OnPlaySoundSuccess;
  std::function<void(const PlaySoundFailureArgs&)> OnPlaySoundFailure;
  std::function<void(const PlaySoundDependencyAssetArgs&)> OnPlaySoundDependencyAsset;

 private:
  struct LoadingSound {
    std::string AssetName;
    std::string GroupName;
    PlaySoundParams Params;
    std::any BindingEntity;
    std::any UserData;
    double StartTime = 0.0;
  };
  // A loader callback or an early failure, held until Update.
  struct Completion {
    enum class Kind { Loaded, LoadFailed, Dependency, EarlyFailure } What = Kind::Loaded;
    int SerialId = 0;
    std::shared_ptr<engine::Asset> Asset;
    std::string Message;
    std::string DependencyAssetName;
    int LoadedCount = 0;
    int TotalCount = 0;
    PlaySoundErrorCode ErrorCode = PlaySoundErrorCode::LoadAssetFailure;
    // Set for EarlyFailure, which has no loading entry.
    std::shared_ptr<LoadingSound> Sound;
  };
  using Inbox = std::vector<Completion>;

  void Handle(Completion& completion);
  void PlayLoaded(int serialId, LoadingSound& sound, const std::shared_ptr<engine::Asset>& asset);
  void Fail(int serialId, const LoadingSound& sound, PlaySoundErrorCode code, const std::string& message);
  SoundGroup* FindPlaying(int serialId);

  std::shared_ptr<engine::AudioMixer> m_Mixer;
  SoundAssetLoader* m_Loader = nullptr;
  std::map<std::string, std::unique_ptr<SoundGroup>> m_Groups;
  std::map<int, LoadingSound> m_Loading;
  // Shared with the loader callbacks, which hold it weakly: a completion
  // after the manager is gone is dropped.
  std::shared_ptr<Inbox> m_Inbox;
  Inbox m_Pending;  // Update's batch; its buffer is kept between frames
  std::uint64_t m_InstanceId;
  int m_NextSerialId = 1;
  double m_RealTime = 0.0;
};

}  // namespace framework
