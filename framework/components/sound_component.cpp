/*
 * Sets up the sound manager from parallel lists in the scene and links it to the resource and
 * event components. Awake installs the loader and the notification handlers, then
 * AddConfiguredGroups checks the list lengths and goes through the groups one at a time, adding
 * each after its values pass. A bad value ends the set-up with a fatal error. Resources and events
 * are looked up at the moment of use, so either may be absent at that point.
 */
#include "framework/components/sound_component.h"


#include <fmt/format.h>

#include "engine/core/log.h"
#include "framework/components/event_component.h"
#include "framework/components/resource_component.h"
#include "framework/core/app_environment.h"
#include "framework/registry/component_registry.h"
#include "framework/sound/sound_events.h"

namespace framework {
namespace {

// Both are looked up at each use: either may be torn down first.
ResourceManager* RegisteredResources() { return ComponentRegistry::Get<ResourceComponent>().get(); }
// Null when no event component is registered. The shared pointer is released on return, so use the
// result at once and do not store it.
EventPool* RegisteredEvents() { return ComponentRegistry::Get<EventComponent>().get(); }

// Checks that a parallel list is empty or matches the names.
template <class T>
bool FitsNames(const std::vector<T>& list, std::size_t names, const char* field) {
  // With three groups, a list of 0 or 3 values passes and one of 2 is fatal.
  if (list.empty() || list.size() == names) return true;
  AppEnvironment::ReportFatal(fmt::format(
      "Invalid sound component field '{}': it lists {} values for {} sound groups; expected none or one per group.",
      field, list.size(), names));
  return false;
}

// Reads a 0/1 list entry as a flag.
bool Flag(const std::vector<int>& list, std::size_t index, const char* field, const std::string& group, bool& ok) {
  // An empty list means false for every group. Otherwise the index is in range only because
  // FitsNames has already matched the list's length to the names.
  if (list.empty()) return false;
  const int value = list[index];
  if (value != 0 && value != 1) {
    AppEnvironment::ReportFatal(fmt::format(
        "Invalid sound component field '{}' for sound group '{}': {}; expected 0 or 1.", field, group, value));
    // `ok` is only ever lowered, so one variable can collect the outcome of several calls. A value
    // such as 2 also returns false, which the caller discards once it sees `ok`.
    ok = false;
  }
  return value == 1;
}

}  // namespace

// Passes the look-up function, not its result, so no resource component has to exist yet when this
// one is constructed.
SoundComponent::SoundComponent() : m_Loader(&RegisteredResources) {}

engine::ComponentTypeInfo SoundComponent::TypeInfo() {
  return engine::DescribeComponent<SoundComponent>(
      "SoundComponent",
      {
          engine::Field("soundGroupNames", &SoundComponent::m_SoundGroupNames),
          engine::Field("soundGroupVoiceLimits", &SoundComponent::m_SoundGroupVoiceLimits),
          engine::Field("soundGroupAvoidBeingReplacedBySamePriority",
                        &SoundComponent::m_SoundGroupAvoidBeingReplacedBySamePriority),
          engine::Field("soundGroupMutes", &SoundComponent::m_SoundGroupMutes),
          engine::Field("soundGroupVolumes", &SoundComponent::m_SoundGroupVolumes),
      });
}

void SoundComponent::Awake() {
  // The manager is given a pointer to a member, so the loader belongs to this component and not to
  // the manager.
  SetSoundAssetLoader(&m_Loader);
  OnPlaySoundSuccess = [this](const PlaySoundSuccessArgs& args) {
    if (EventPool* events = RegisteredEvents()) {
      events->Fire(this, PlaySoundSuccessEventArgs::Create(args));
    } else {
      engine::LogDebug("Sound '{}' (serial id {}) plays in sound group '{}'.", args.SoundAssetName, args.SerialId,
                       args.SoundGroupName);
    }
  };
  OnPlaySoundFailure = [this](const PlaySoundFailureArgs& args) {
    if (EventPool* events = RegisteredEvents()) {
      events->Fire(this, PlaySoundFailureEventArgs::Create(args));
    } else {
      // Nobody can be told; a failure must still not pass unseen.
      engine::LogWarning("{} ({}, serial id {})", args.ErrorMessage, PlaySoundErrorCodeName(args.ErrorCode),
                         args.SerialId);
    }
  };
  OnPlaySoundDependencyAsset = [this](const PlaySoundDependencyAssetArgs& args) {
    // Unlike the other two notifications, this one has no log fallback: without an event component
    // it is dropped.
    if (EventPool* events = RegisteredEvents()) events->Fire(this, PlaySoundDependencyAssetEventArgs::Create(args));
  };
  // After a rejected configuration the base Awake is not run.
  if (!AddConfiguredGroups()) return;
  FrameworkComponent::Awake();
}

bool SoundComponent::AddConfiguredGroups() {
  const std::size_t count = m_SoundGroupNames.size();
  // All lengths are checked before the first group is added, so the loop can index each non-empty
  // list by the group's position.
  if (!FitsNames(m_SoundGroupVoiceLimits, count, "soundGroupVoiceLimits") ||
      !FitsNames(m_SoundGroupAvoidBeingReplacedBySamePriority, count, "soundGroupAvoidBeingReplacedBySamePriority") ||
      !FitsNames(m_SoundGroupMutes, count, "soundGroupMutes") ||
      !FitsNames(m_SoundGroupVolumes, count, "soundGroupVolumes")) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    SoundGroupConfig config;
    config.Name = m_SoundGroupNames[i];
    bool ok = true;
    // With an empty list the default already in SoundGroupConfig stands; the same goes for the
    // volume below.
    if (!m_SoundGroupVoiceLimits.empty()) config.VoiceLimit = m_SoundGroupVoiceLimits[i];
    config.AvoidBeingReplacedBySamePriority =
        Flag(m_SoundGroupAvoidBeingReplacedBySamePriority, i, "soundGroupAvoidBeingReplacedBySamePriority",
             config.Name, ok);
    config.Mute = Flag(m_SoundGroupMutes, i, "soundGroupMutes", config.Name, ok);
    if (!m_SoundGroupVolumes.empty()) config.Volume = m_SoundGroupVolumes[i];
    // Tested after both flags have been read, so a group with two bad flags can have both
    // reported.
    if (!ok) return false;
    if (config.Name.empty()) {
      AppEnvironment::ReportFatal(fmt::format("Invalid sound group name at index {} of 'soundGroupNames': it is empty.", i));
      return false;
    }
    if (config.VoiceLimit < 0) {
      AppEnvironment::ReportFatal(fmt::format(
          "Invalid voice limit {} of sound group '{}'; expected 0 or more.", config.VoiceLimit, config.Name));
      return false;
    }
    // Written as a negated range so that NaN is refused too: its comparisons are false, which
    // makes the whole condition true. Testing for below 0 or above 1 would let it through.
    if (!(config.Volume >= 0.0F && config.Volume <= 1.0F)) {
      AppEnvironment::ReportFatal(
          fmt::format("Invalid volume {} of sound group '{}'; expected 0 to 1.", config.Volume, config.Name));
      return false;
    }
    // A false result is taken as a repeated name and only warned about; the loop goes on with the
    // next group.
    if (!AddSoundGroup(config)) {
      engine::LogWarning("Sound group '{}' is listed twice in the sound component; it is added once.", config.Name);
    }
  }
  return true;
}

}  // namespace framework
