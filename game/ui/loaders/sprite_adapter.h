// SpriteAdapter: scales a world sprite so that it fits an orthographic
// camera's view, once at start or again whenever the view changes.
#pragma once

#include <memory>

#include "engine/scene/component_types.h"

namespace engine {
class Camera;
class SpriteRenderer;
}  // namespace engine

namespace Brackenly::UI {

class SpriteAdapter : public engine::Component {
 public:
  enum class EUpdateType { UpdateOnStart = 0, UpdateOnViewportChanged = 1 };
  // ShowAll keeps the whole sprite visible, Full covers the whole view,
  // WithHeight / WithWidth fit that axis.
  enum class EFillModel { ShowAll = 0, Full = 1, WithHeight = 2, WithWidth = 3 };

  const char* TypeName() const override { return "SpriteAdapter"; }
  static engine::ComponentTypeInfo TypeInfo();

  EUpdateType TickType = EUpdateType::UpdateOnStart;
  EFillModel Model = EFillModel::ShowAll;
  std::weak_ptr<engine::Camera> Viewport;
  // The camera's aspect and orthographic size (floored to two decimals) at
  // the last adaptation.
  float ScreenRatio = 0.0f;
  float CameraSize = 0.0f;

  // Scales the object to the camera now. False (and the scale untouched)
  // without a camera, a sprite renderer with a sprite, or a sprite of
  // some size on screen.
  bool Adapt();

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  std::weak_ptr<engine::SpriteRenderer> _spriteRenderer;
  bool m_Warned = false;  // a missing part is logged once, not every frame
};

}  // namespace Brackenly::UI
