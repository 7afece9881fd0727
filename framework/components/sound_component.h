// The sound manager as a scene component: groups come from its fields,
// sound assets load through the resource component, notifications become
// events on the event component, and the world's frame drives the mix.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/component_types.h"
#include "framework/components/manager_component.h"
#include "framework/components/resource_sound_asset_loader.h"
#include "framework/sound/sound_manager.h"

namespace framework {

// Fields (parallel lists; each list other than the names is either empty,
// giving every group the default, or exactly as long as the names):
//   soundGroupNames                       group names, in order
//   soundGroupVoiceLimits                 int, default 1, at least 0
//   soundGroupAvoidBeingReplacedBySamePriority  0/1, default 0
//   soundGroupMutes                       0/1, default 0
//   soundGroupVolumes                     0..1, default 1
// A bad list is a fatal start-up error naming the field (and the group).
//
// Play outcomes are fired (EventPool::Fire, sender = this component) as
// PlaySoundSuccessEventArgs, PlaySoundFailureEventArgs and
// PlaySoundDependencyAssetEventArgs; without an event component a failure
// is logged as a warning. Mixing is headless: every frame mixes the
// world's unscaled delta time of audio.
class SoundComponent final : public UpdatedManagerComponent<SoundManager> {
 public:
  SoundComponent();
  const char* TypeName() const override { return "SoundComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

 protected:
  // Connects the loader and the events and adds the configured groups.
  void Awake() override;

 private:
  // False (after reporting the fatal error) when the fields do not fit.
  bool AddConfiguredGroups();

  ResourceSoundAssetLoader m_Loader;
  std::vector<std::string> m_SoundGroupNames;
  std::vector<int> m_SoundGroupVoiceLimits;
  std::vector<int> m_SoundGroupAvoidBeingReplacedBySamePriority;
  std::vector<int> m_SoundGroupMutes;
  std::vector<float> m_SoundGroupVolumes;
};

}  // namespace framework
