// Clip animations: a component holding named clips, playing one at a time
// on its own object, advanced by the frame's scaled or unscaled time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component_types.h"
#include "engine/ui/animation_clip.h"

namespace engine {

class ClipAnimation : public Component {
 public:
  const char* TypeName() const override { return "ClipAnimation"; }
  static ComponentTypeInfo TypeInfo();

  // The default clip (also reachable by its name).
  const std::shared_ptr<AnimationClip>& DefaultClip() const { return m_Clip; }
  void SetDefaultClip(std::shared_ptr<AnimationClip> clip) { m_Clip = std::move(clip); }
  // Adds or replaces a clip under `name`.
  void AddClip(std::shared_ptr<AnimationClip> clip, std::string name);
  // The clip of that name (the default clip by its own name), or null.
  std::shared_ptr<AnimationClip> GetClip(std::string_view name) const;
  int ClipCount() const;

  // Plays the default clip from its start; false without one.
  bool Play();
  // Plays the named clip from its start; false when there is none.
  bool Play(std::string_view name);
  // Stops where it is (the values stay).
  void Stop();
  bool IsPlaying() const { return m_Playing != nullptr; }
  bool IsPlaying(std::string_view name) const;
  // Seconds into the playing clip.
  float PlayTime() const { return m_Time; }

  bool PlayAutomatically() const { return m_PlayAutomatically; }
  bool UseUnscaledTime() const { return m_UseUnscaledTime; }
  void SetUseUnscaledTime(bool value) { m_UseUnscaledTime = value; }

  // Applies the clip at time t to the object (used by Update; public for tools).
  void Sample(const AnimationClip& clip, float t);

 protected:
  void Start() override;
  void Update() override;

 private:
  std::shared_ptr<AnimationClip> m_Clip;
  bool m_PlayAutomatically = false;
  bool m_UseUnscaledTime = false;
  std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> m_Clips;
  std::shared_ptr<AnimationClip> m_Playing;
  std::string m_PlayingName;
  float m_Time = 0.0f;
};

}  // namespace engine
