// What a sound plays with, and what the sound manager reports back.
#pragma once

#include <any>
#include <string>

namespace framework {

// How a sound plays; built fresh for each sound. Fields keep these defaults
// unless the caller sets them.
struct PlaySoundParams {
  float Time = 0.0F;                // start offset into the sound, seconds
  bool MuteInSoundGroup = false;    // muted on its own, whatever the group says
  bool Loop = false;
  int Priority = 0;                 // play priority: larger wins a voice
  float VolumeInSoundGroup = 1.0F;  // [0, 1], multiplied by the group volume
  float FadeInSeconds = 0.0F;       // linear fade from silence; 0 starts at full volume
  float Pitch = 1.0F;               // kept; playback is at the sound's own rate
  float PanStereo = 0.0F;           // -1 left .. 1 right
  float SpatialBlend = 0.0F;        // 0 = 2D .. 1 = 3D; kept, mixed as 2D (no listener yet)
  float MaxDistance = 100.0F;       // kept for 3D attenuation
  float DopplerLevel = 1.0F;        // kept for 3D sounds
};

// Why a sound did not play.
enum class PlaySoundErrorCode {
  SoundGroupNotExist = 1,   // no group of that name
  SoundGroupHasNoVoice,     // the group's voice limit is 0
  LoadAssetFailure,         // the loader could not load the asset, or it is not audio
  DecodeAssetFailure,       // the asset's bytes are not decodable audio
  IgnoredDueToLowPriority,  // every voice of the group plays something that may not be replaced
};

// Readable name of an error code ("SoundGroupNotExist").
const char* PlaySoundErrorCodeName(PlaySoundErrorCode code);

// The sound started playing.
struct PlaySoundSuccessArgs {
  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  float Duration = 0.0F;  // real seconds from PlaySound to playback
  std::any BindingEntity;
  std::any UserData;
};

// The sound will not play; ErrorMessage names the asset (and group).
struct PlaySoundFailureArgs {
  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  PlaySoundParams Params;
  PlaySoundErrorCode ErrorCode = PlaySoundErrorCode::LoadAssetFailure;
  std::string ErrorMessage;
  std::any UserData;
};

// A dependency of the sound's asset finished loading.
struct PlaySoundDependencyAssetArgs {
  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  std::string DependencyAssetName;
  int LoadedCount = 0;
  int TotalCount = 0;
  std::any UserData;
};

}  // namespace framework
