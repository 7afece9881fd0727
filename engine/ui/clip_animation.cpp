/*
 * Plays one clip at a time on the component's own object. Play picks a clip and applies its first
 * pose, Update advances the time and samples again, and Sample writes the curve values to the
 * transform, canvas group or graphics. The playing clip is held apart from the clip list and the
 * default clip, so replacing either does not disturb playback.
 */
#include "engine/ui/clip_animation.h"

#include <cmath>

#include "engine/scene/rect_transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

ComponentTypeInfo ClipAnimation::TypeInfo() {
  return DescribeComponent<ClipAnimation>("ClipAnimation", {
      Field("clip", &ClipAnimation::m_Clip),
      Field("playAutomatically", &ClipAnimation::m_PlayAutomatically),
      Field("useUnscaledTime", &ClipAnimation::m_UseUnscaledTime),
  });
}

void ClipAnimation::AddClip(std::shared_ptr<AnimationClip> clip, std::string name) {
  for (auto& entry : m_Clips) {
    if (entry.first == name) {
      entry.second = std::move(clip);
      return;
    }
  }
  m_Clips.emplace_back(std::move(name), std::move(clip));
}

// Added clips are searched first, so one added under the default clip's name hides the default.
std::shared_ptr<AnimationClip> ClipAnimation::GetClip(std::string_view name) const {
  for (const auto& entry : m_Clips) {
    if (entry.first == name) return entry.second;
  }
  if (m_Clip && m_Clip->GetName() == name) return m_Clip;
  return nullptr;
}

// The default clip adds one only when no entry holds the same clip object: two entries plus an
// unlisted default give 3, but 2 if one of them is the default.
int ClipAnimation::ClipCount() const {
  bool listed = false;
  for (const auto& entry : m_Clips) listed = listed || entry.second == m_Clip;
  return static_cast<int>(m_Clips.size()) + (m_Clip && !listed ? 1 : 0);
}

bool ClipAnimation::Play() {
  if (!m_Clip) return false;
  m_Playing = m_Clip;
  m_PlayingName = m_Clip->GetName();
  m_Time = 0.0f;
  Sample(*m_Playing, 0.0f);
  return true;
}

bool ClipAnimation::Play(std::string_view name) {
  auto clip = GetClip(name);
  if (!clip) return false;
  m_Playing = std::move(clip);
  // Keeps the requested name, which may differ from the clip's own; IsPlaying compares against
  // this one.
  m_PlayingName = std::string(name);
  m_Time = 0.0f;
  Sample(*m_Playing, 0.0f);
  return true;
}

void ClipAnimation::Stop() {
  m_Playing.reset();
  m_PlayingName.clear();
}

bool ClipAnimation::IsPlaying(std::string_view name) const { return m_Playing && m_PlayingName == name; }

void ClipAnimation::Start() {
  // A clip that was already started by a Play call before Start is left running.
  if (m_PlayAutomatically && !m_Playing) Play();
}

void ClipAnimation::Update() {
  if (!m_Playing) return;
  const Time& time = GetWorld().GetTime();
  m_Time += static_cast<float>(m_UseUnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime());
  float length = m_Playing->Length();
  if (m_Playing->WrapMode() == ClipWrapMode::Loop) {
    // Carries the overshoot into the next pass: 2.3 s in a clip of 1 s becomes 0.3 s, even when
    // one frame spans several passes.
    if (length > 0) m_Time = std::fmod(m_Time, length);
    Sample(*m_Playing, m_Time);
    return;
  }
  if (m_Time >= length) {
    // Must come before Stop, which releases the clip that is sampled here.
    Sample(*m_Playing, length);  // the end values exactly
    Stop();
    return;
  }
  Sample(*m_Playing, m_Time);
}

void ClipAnimation::Sample(const AnimationClip& clip, float t) {
  SceneObject* owner = GetSceneObject();
  if (!owner) return;
  Transform* transform = owner->GetTransform();
  for (const ClipCurve& curve : clip.Curves()) {
    glm::vec3 value = curve.Evaluate(t);
    switch (curve.property) {
      case ClipProperty::Position:
        if (RectTransform* rect = owner->GetRectTransform()) rect->SetAnchoredPosition({value.x, value.y});
        else transform->SetLocalPosition(value);
        break;
      case ClipProperty::Scale:
        transform->SetLocalScale(value);
        break;
      case ClipProperty::Alpha:
        if (auto* group = owner->GetComponent<CanvasGroup>()) {
          group->SetAlpha(value.x);
        } else {
          // Without a group, each graphic on this object gets the alpha; children are not touched.
          for (Graphic* graphic : owner->GetComponents<Graphic>()) graphic->SetAlpha(value.x);
        }
        break;
    }
  }
}

}  // namespace engine
