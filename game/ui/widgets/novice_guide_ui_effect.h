// The tutorial overlay: its material masks everything but a round or
// rectangular hole ("_Center", "_Slider", "_SliderX", "_SliderY"), which
// may open from nothing; a tap inside the hole is passed to the control
// beneath, then reported.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_events.h"

namespace Brackenly::UI {

enum class GuideShape : std::int32_t { Circle = 1, Rect = 2 };

class NoviceGuideUIEffect : public engine::Component, public engine::IPointerClickHandler {
 public:
  // The shader a renderer draws the overlay with when its image had no material.
  static constexpr const char* kShader = "UI/NoviceGuideMask";

  const char* TypeName() const override { return "NoviceGuideUIEffect"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Shape 2: rectangle, 1: circle, anything else only sets the animation
  // flag. Without animation the hole gets its size and `callback` runs at once.
  void PlayGuide(bool isAnimation, std::int32_t guideShape, float positionX, float positionY, float frequency,
                 float radius, float width, float height, std::function<void()> callback,
                 std::function<void()> onClickCallback);
  // Drops both callbacks, stops taps and puts the hole back to its start size.
  void ResetPanelData();
  void SetIsOver(bool isOver) { m_IsOver = isOver; }
  // Template settings: the tap areas of the two shapes and the shape the
  // animation and the reset follow.
  void SetTapAreas(engine::RectTransform* circle, engine::RectTransform* rect) {
    m_CircleBG = engine::WeakFrom(circle);
    m_RectBG = engine::WeakFrom(rect);
  }
  void SetGuideShape(GuideShape shape) { m_guideShape = shape; }
  bool IsOver() const { return m_IsOver; }
  bool IsScaling() const { return isScaling; }
  GuideShape Shape() const { return m_guideShape; }
  const std::shared_ptr<engine::Material>& GetMaterial() const { return m_Material; }

  void OnPointerClick(engine::PointerEventData& data) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ApplySize(float k);

  GuideShape m_guideShape = GuideShape::Circle;
  std::shared_ptr<engine::Material> m_Material;
  std::function<void()> m_LuaCompleteCallback;
  std::function<void()> m_LuaOnClickSuccessCallback;
  std::weak_ptr<engine::RectTransform> m_Target;
  std::weak_ptr<engine::RectTransform> m_CircleBG;
  std::weak_ptr<engine::RectTransform> m_RectBG;
  bool m_IsOver = false;
  float timer = 0.0f;
  float m_Frequency = 0.0f;
  bool isScaling = false;
  float m_Radius = 0.0f;
  float m_Width = 0.0f;
  float m_Height = 0.0f;
  float m_BeforeRadius = 0.0f;
  float m_BeforeWidth = 0.0f;
  float m_BeforeHeight = 0.0f;
  std::vector<engine::RaycastResult> result;
};

}  // namespace Brackenly::UI
