// A UI element that stays over a point of the world: the followed point
// is projected by the world camera and placed in the form canvas's space.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/canvas.h"

namespace Brackenly::UI {

enum class UpdateModes : std::int32_t { PerFrame = 0, PerPhysicsStep = 1, AfterFrame = 2 };

class UIFixedObject : public engine::Component {
 public:
  const char* TypeName() const override { return "UIFixedObject"; }
  static engine::ComponentTypeInfo TypeInfo();

  UpdateModes UpdateMode = UpdateModes::PerFrame;
  glm::vec3 offset{0.0f};
  // The world camera when the scene has no camera component (tests,
  // stand-alone forms); the camera component's main camera wins.
  std::weak_ptr<engine::Camera> worldCamera;

  bool isOnce() const { return m_IsOnce; }
  void SetIsOnce(bool value) { m_IsOnce = value; }
  // Follows `target` (null stops following) and places the element at once.
  void SetTargetTransform(engine::Transform* target);
  engine::Transform* TargetTransform() const { return m_TargetTransform.lock().get(); }
  glm::vec2 UiPosition() const { return uiPosition; }

  // Places the element once over the world point (x + offset.x,
  // y + offset.y, offset.z); the target is left alone.
  void SetShowPoint(float x, float y);
  // One placement step; dropping the target afterwards when `isOnce`.
  void SetTargetTransformPoint();

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override { m_TargetTransform.reset(); }

 private:
  bool Place(const glm::vec3& worldPoint);
  engine::Camera* WorldCamera() const;
  engine::Canvas* ParentCanvas() const;

  bool m_IsOnce = false;
  glm::vec2 uiPosition{0.0f};
  std::weak_ptr<engine::Transform> m_TargetTransform;
  std::weak_ptr<engine::RectTransform> rectTransform;
  std::weak_ptr<engine::Canvas> m_ParentCanvas;
};

}  // namespace Brackenly::UI
