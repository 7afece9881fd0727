/*
 * Keeps a UI element over a world point by projecting the point through a camera and converting
 * the result into the canvas's local space. The three update callbacks lead to the same placement
 * step, and UpdateMode lets one of them through. Awake has to run first, since placement needs the
 * rectangle and canvas it stores.
 */
#include "game/ui/widgets/ui_fixed_object.h"

#include "framework/components/ui_component.h"
#include "game/camera/camera_component.h"
#include "game/entry/game_entry.h"

namespace Brackenly::UI {

engine::ComponentTypeInfo UIFixedObject::TypeInfo() {
  return engine::DescribeComponent<UIFixedObject>(
      "UIFixedObject",
      {engine::EnumField("UpdateMode", &UIFixedObject::UpdateMode,
                         {{"PerFrame", 0}, {"PerPhysicsStep", 1}, {"AfterFrame", 2}}),
       engine::Field("offset", &UIFixedObject::offset), engine::Field("isOnce", &UIFixedObject::m_IsOnce),
       engine::Field("worldCamera", &UIFixedObject::worldCamera)});
}

void UIFixedObject::Awake() {
  rectTransform = engine::WeakFrom(GetSceneObject()->GetRectTransform());
  // The canvas of the UI forms; a form built outside the UI manager uses its own.
  engine::Canvas* canvas = nullptr;
  if (framework::UIComponent* ui = GameEntry::UI()) {
    if (engine::Transform* root = ui->InstanceRoot()) canvas = root->GetSceneObject()->GetComponent<engine::Canvas>();
  }
  if (!canvas) canvas = engine::Canvas::Find(GetSceneObject());
  m_ParentCanvas = engine::WeakFrom(canvas);
}

// Looked up anew for each placement, so a change of main camera counts from the next step on.
engine::Camera* UIFixedObject::WorldCamera() const {
  if (CameraComponent* cameras = GameEntry::CameraMgr()) {
    if (engine::Camera* main = cameras->GetMainCamera()) return main;
  }
  auto camera = worldCamera.lock();
  return camera && camera->IsAlive() ? camera.get() : nullptr;
}

engine::Canvas* UIFixedObject::ParentCanvas() const {
  auto canvas = m_ParentCanvas.lock();
  return canvas && canvas->IsAlive() ? canvas.get() : nullptr;
}

// Returns false and leaves the element and uiPosition as they were when the camera, canvas or
// rectangle is missing.
bool UIFixedObject::Place(const glm::vec3& worldPoint) {
  engine::Camera* camera = WorldCamera();
  engine::Canvas* canvas = ParentCanvas();
  auto rect = rectTransform.lock();
  if (!camera || !canvas || !rect || !rect->IsAlive()) return false;
  glm::vec3 screen = camera->WorldToScreenPoint(worldPoint);
  // Overlay canvas: a screen point is a world point on the canvas plane.
  engine::Transform* canvasTransform = canvas->GetSceneObject()->GetTransform();
  // With an unrotated canvas of scale 1 at (960, 540), the screen point (1000, 600) becomes (40,
  // 60).
  glm::vec3 local = canvasTransform->WorldToLocalPoint({screen.x, screen.y, canvasTransform->Position().z});
  uiPosition = {local.x, local.y};
  rect->SetLocalPosition({uiPosition, 0.0f});
  return true;
}

void UIFixedObject::SetTargetTransformPoint() {
  auto target = m_TargetTransform.lock();
  if (!target || !target->IsAlive()) return;
  // The target is dropped only after a successful placement, so a camera that is still missing
  // leaves it for a later step.
  if (Place(target->Position() + offset) && m_IsOnce) m_TargetTransform.reset();
}

// With m_IsOnce set and the placement done, the target is already null again on return.
void UIFixedObject::SetTargetTransform(engine::Transform* target) {
  m_TargetTransform = engine::WeakFrom(target);
  SetTargetTransformPoint();
}

// With an offset of (0, 2, 0), the call (3, 4) aims at the world point (3, 6, 0).
void UIFixedObject::SetShowPoint(float x, float y) { Place({x + offset.x, y + offset.y, offset.z}); }

void UIFixedObject::Update() {
  if (UpdateMode == UpdateModes::PerFrame) SetTargetTransformPoint();
}

void UIFixedObject::FixedUpdate() {
  if (UpdateMode == UpdateModes::PerPhysicsStep) SetTargetTransformPoint();
}

void UIFixedObject::LateUpdate() {
  if (UpdateMode == UpdateModes::AfterFrame) SetTargetTransformPoint();
}

}  // namespace Brackenly::UI
