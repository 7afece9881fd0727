/*
 * Opens a circular or rectangular hole in a mask by writing its centre and size to a material.
 * PlayGuide stores the callbacks and end sizes, then either sets the final size at once or leaves
 * Update to animate towards it, and both ways then run the completion callback. A click inside the
 * target rectangle is passed on and then reported through the second callback. Disabling or
 * destroying the component drops both callbacks.
 */
#include "game/ui/widgets/novice_guide_ui_effect.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/ui/widgets/widget_support.h"

namespace Brackenly::UI {
namespace {

void Call(const std::function<void()>& callback) {
  if (!callback) return;
  std::function<void()> keep = callback;  // the callback may replace itself
  keep();
}

}  // namespace

engine::ComponentTypeInfo NoviceGuideUIEffect::TypeInfo() {
  return engine::DescribeComponent<NoviceGuideUIEffect>(
      "NoviceGuideUIEffect",
      {engine::EnumField("m_guideShape", &NoviceGuideUIEffect::m_guideShape, {{"Circle", 1}, {"Rect", 2}}),
       engine::Field("m_CircleBG", &NoviceGuideUIEffect::m_CircleBG),
       engine::Field("m_RectBG", &NoviceGuideUIEffect::m_RectBG)});
}

// A material already on the image is used as it is. With no Graphic, m_Material stays empty and
// the guarded writes below do nothing.
void NoviceGuideUIEffect::Awake() {
  engine::Graphic* image = GetSceneObject()->GetComponent<engine::Graphic>();
  if (!image) return;
  if (!image->GetMaterial()) image->SetMaterial(std::make_shared<engine::Material>("NoviceGuideMask", kShader));
  m_Material = image->GetMaterial();
}

void NoviceGuideUIEffect::PlayGuide(bool isAnimation, std::int32_t guideShape, float positionX, float positionY,
                                    float frequency, float radius, float width, float height,
                                    std::function<void()> callback, std::function<void()> onClickCallback) {
  m_LuaCompleteCallback = std::move(callback);
  m_LuaOnClickSuccessCallback = std::move(onClickCallback);
  if (guideShape != static_cast<std::int32_t>(GuideShape::Rect) &&
      guideShape != static_cast<std::int32_t>(GuideShape::Circle)) {
    isScaling = isAnimation;
    return;
  }
  const bool rect = guideShape == static_cast<std::int32_t>(GuideShape::Rect);
  timer = 0.0f;
  m_Frequency = frequency;
  if (m_Material) m_Material->SetVector("_Center", {positionX, positionY, 0.0f, 0.0f});
  if (rect) {
    m_Width = width;
    m_Height = height;
    m_Target = m_RectBG;
  } else {
    m_Radius = radius;
    m_Target = m_CircleBG;
  }
  // The start size is written now, so the hole does not show the last guide's final size until the
  // first Update.
  if (isAnimation) {
    if (m_Material && rect) {
      m_Material->SetFloat("_SliderX", m_BeforeWidth);
      m_Material->SetFloat("_SliderY", m_BeforeHeight);
    } else if (m_Material) {
      m_Material->SetFloat("_Slider", m_BeforeRadius);
    }
    isScaling = true;
    return;
  }
  if (m_Material && rect) {
    m_Material->SetFloat("_SliderX", width);
    m_Material->SetFloat("_SliderY", height);
  } else if (m_Material) {
    m_Material->SetFloat("_Slider", radius);
  }
  // Cleared before the callback, which runs before PlayGuide returns and may itself start an
  // animated guide.
  isScaling = false;
  Call(m_LuaCompleteCallback);
}

// A linear mix of start and end size: from 1000 to 200, k = 0.25 gives 800, and k = 0 gives the
// start size.
void NoviceGuideUIEffect::ApplySize(float k) {
  if (!m_Material) return;
  if (m_guideShape == GuideShape::Rect) {
    m_Material->SetFloat("_SliderX", m_BeforeWidth + k * (m_Width - m_BeforeWidth));
    m_Material->SetFloat("_SliderY", m_BeforeHeight + k * (m_Height - m_BeforeHeight));
  } else if (m_guideShape == GuideShape::Circle) {
    m_Material->SetFloat("_Slider", m_BeforeRadius + k * (m_Radius - m_BeforeRadius));
  }
}

// The timer counts the fraction done, not seconds, so m_Frequency acts as a duration: at 0.5,
// frames of 0.125 each add 0.25 and finish in four.
void NoviceGuideUIEffect::Update() {
  if (!isScaling) return;
  const float dt = static_cast<float>(GetWorld().GetTime().DeltaTime());
  // A duration of 0 (or less) opens the hole in one frame.
  timer = m_Frequency > 0.0f ? timer + dt / m_Frequency : 1.0f;
  ApplySize(std::clamp(timer, 0.0f, 1.0f));
  if (timer >= 1.0f) {
    // The state is reset before the callback, so a guide started from there is not cancelled on
    // return.
    timer = 0.0f;
    isScaling = false;
    Call(m_LuaCompleteCallback);
  }
}

void NoviceGuideUIEffect::ResetPanelData() {
  m_LuaCompleteCallback = nullptr;
  m_LuaOnClickSuccessCallback = nullptr;
  m_IsOver = false;
  ApplySize(0.0f);
}

// The press position decides, not the release position, and the rectangle's borders count as
// inside.
void NoviceGuideUIEffect::OnPointerClick(engine::PointerEventData& data) {
  if (data.button != engine::PointerButton::Left || !m_IsOver) return;
  auto target = m_Target.lock();
  if (!target || !target->IsAlive()) return;
  glm::vec2 local;
  if (!ScreenPointToLocalPointInRectangle(target.get(), data.pressPosition, nullptr, local)) return;
  engine::Rect r = target->GetRect();
  if (local.x < r.x || local.x > r.x + r.width || local.y < r.y || local.y > r.y + r.height) return;
  PassEvent(*GetSceneObject(), data, engine::EventKind::PointerClick, result);
  Call(m_LuaOnClickSuccessCallback);
}

void NoviceGuideUIEffect::OnDisable() {
  m_LuaCompleteCallback = nullptr;
  m_LuaOnClickSuccessCallback = nullptr;
}

void NoviceGuideUIEffect::OnDestroy() { OnDisable(); }

}  // namespace Brackenly::UI
