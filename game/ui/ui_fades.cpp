// The three fades of UIExtension: one linear scheme over a value read and
// written through the target.
#include <algorithm>

#include "engine/scene/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "game/ui/ui_extension.h"

namespace Brackenly::UI {
namespace {

// Moves one value of the target in a straight line from whatever it is at the first Step to the
// end value. The three fades below differ only in target type, value type and the two accessors.
template <class Target, class Value>
class FadeRoutine final : public FrameRoutine {
 public:
  using Getter = Value (*)(const Target&);
  using Setter = void (*)(Target&, const Value&);

  FadeRoutine(Target& target, Value to, float duration, Getter get, Setter set)
      : m_Target(engine::WeakFrom(&target)), m_To(to), m_Duration(duration), m_Get(get), m_Set(set) {}

  // Returns true while time remains, and false once the end value is written or the target is
  // gone. With a duration of 1 and frames of 0.25, four steps write the fractions 0.25, 0.5, 0.75
  // and 1, and a fifth writes the end value and returns false.
  bool Step(float deltaTime) override {
    auto target = m_Target.lock();
    if (!target || !target->IsAlive()) return false;
    // The start is read here and not in the constructor, so a fade that waits before its first
    // step begins from the value of that moment.
    if (!m_Started) {
      m_Started = true;
      m_Time = 0.0F;
      m_From = m_Get(*target);
    }
    // A duration of zero or less skips this branch, and with it the division; the end value is
    // then set on the first step.
    if (m_Time < m_Duration) {
      m_Time += deltaTime;
      const float k = std::clamp(m_Time / m_Duration, 0.0F, 1.0F);
      m_Set(*target, m_From + k * (m_To - m_From));
      return true;
    }
    m_Set(*target, m_To);
    return false;
  }

 private:
  std::weak_ptr<Target> m_Target;
  Value m_To;
  Value m_From{};
  float m_Duration;
  float m_Time = 0.0F;
  bool m_Started = false;
  Getter m_Get;
  Setter m_Set;
};

}  // namespace

std::unique_ptr<FrameRoutine> UIExtension::FadeToAlpha(engine::CanvasGroup& canvasGroup, float alpha,
                                                       float duration) {
  return std::make_unique<FadeRoutine<engine::CanvasGroup, float>>(
      canvasGroup, alpha, duration, [](const engine::CanvasGroup& g) { return g.Alpha(); },
      [](engine::CanvasGroup& g, const float& v) { g.SetAlpha(v); });
}

std::unique_ptr<FrameRoutine> UIExtension::FadeToScale(engine::RectTransform& rectTransform, glm::vec3 scale,
                                                       float duration) {
  return std::make_unique<FadeRoutine<engine::RectTransform, glm::vec3>>(
      rectTransform, scale, duration, [](const engine::RectTransform& t) { return t.LocalScale(); },
      [](engine::RectTransform& t, const glm::vec3& v) { t.SetLocalScale(v); });
}

std::unique_ptr<FrameRoutine> UIExtension::SmoothValue(engine::Slider& slider, float value, float duration) {
  return std::make_unique<FadeRoutine<engine::Slider, float>>(
      slider, value, duration, [](const engine::Slider& s) { return s.Value(); },
      [](engine::Slider& s, const float& v) { s.SetValue(v); });
}

int UIExtension::StartFadeToScale(engine::RectTransform& rectTransform, glm::vec3 scale, float duration) {
  engine::SceneObject* object = rectTransform.GetSceneObject();
  auto* runner = object->GetComponent<RoutineRunner>();
  if (runner == nullptr) runner = object->AddComponent<RoutineRunner>();
  // The key is the address, not the character: every call passes the same one, and no other object
  // shares it.
  static const char scaleFadeKey = 0;
  return runner->StartKeyed(&scaleFadeKey, FadeToScale(rectTransform, scale, duration));
}

}  // namespace Brackenly::UI
