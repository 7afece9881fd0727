/*
 * Rescales a sprite's object by the ratio between the camera's view and the sprite's present world
 * size, along the one axis the fill model picks. Awake looks up the renderer, Start adapts once,
 * and LateUpdate adapts again while the camera's values differ from those Adapt stored last.
 */
#include "game/ui/loaders/sprite_adapter.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/scene/field.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Brackenly::UI {

engine::ComponentTypeInfo SpriteAdapter::TypeInfo() {
  using A = SpriteAdapter;
  return engine::DescribeComponent<A>(
      "SpriteAdapter",
      {
          engine::EnumField("TickType", &A::TickType, {{"UpdateOnStart", 0}, {"UpdateOnViewportChanged", 1}}),
          engine::EnumField("Model", &A::Model, {{"ShowAll", 0}, {"Full", 1}, {"WithHeight", 2}, {"WithWidth", 3}}),
          engine::Field("Viewport", &A::Viewport),
          engine::Field("ScreenRatio", &A::ScreenRatio),
          engine::Field("CameraSize", &A::CameraSize),
      });
}

void SpriteAdapter::Awake() {
  // The renderer is looked up only here, so one added later is not noticed.
  if (auto* renderer = GetComponent<engine::SpriteRenderer>()) _spriteRenderer = engine::WeakFrom(renderer);
}

void SpriteAdapter::Start() { Adapt(); }

// A failed Adapt leaves the stored values alone, so the next frame tries again while they differ
// from the camera's.
void SpriteAdapter::LateUpdate() {
  if (TickType != EUpdateType::UpdateOnViewportChanged) return;
  auto camera = Viewport.lock();
  if (!camera) return;
  // CameraSize is kept floored while the live size is not, so a size that
  // is no multiple of 0.01 adapts every frame (to the same scale).
  if (camera->Aspect() != ScreenRatio || camera->OrthographicSize() != CameraSize) Adapt();
}

bool SpriteAdapter::Adapt() {
  auto camera = Viewport.lock();
  auto renderer = _spriteRenderer.lock();
  const auto* sprite = renderer ? renderer->GetSprite().get() : nullptr;
  const auto* texture = sprite ? sprite->GetTexture().get() : nullptr;
  // The first missing part is the one named. The height test also guards the division below.
  const char* missing = !camera                                    ? "a viewport camera"
                        : !renderer                                ? "a SpriteRenderer on its object"
                        : !texture || texture->Height() <= 0       ? "a sprite with a texture"
                                                                   : nullptr;
  if (missing) {
    if (!m_Warned) engine::LogWarning("SpriteAdapter on '{}' has no {}; it does not adapt.", GetSceneObject()->GetName(), missing);
    m_Warned = true;
    return false;
  }
  // The orthographic size is half the view's height: size 5 with aspect 2 gives a view 10 high and
  // 20 wide.
  const float viewHeight = 2.0f * camera->OrthographicSize();
  const float viewWidth = viewHeight * camera->Aspect();
  const float textureRatio = static_cast<float>(texture->Width()) / static_cast<float>(texture->Height());
  const float viewRatio = viewWidth / viewHeight;
  bool byWidth = false;
  switch (Model) {
    // With that view (ratio 2) and a square texture (ratio 1), ShowAll fits the height, making it
    // 10 by 10, and Full fits the width, making it 20 by 20.
    case EFillModel::ShowAll: byWidth = viewRatio < textureRatio; break;
    case EFillModel::Full: byWidth = viewRatio >= textureRatio; break;
    case EFillModel::WithHeight: byWidth = false; break;
    case EFillModel::WithWidth: byWidth = true; break;
  }
  const engine::Bounds bounds = renderer->WorldBounds();
  const float current = byWidth ? bounds.size.x : bounds.size.y;
  // Written as a negated test so that NaN is refused as well.
  if (!(current > 0.0f) || !std::isfinite(current)) {
    if (!m_Warned) engine::LogWarning("SpriteAdapter on '{}': the sprite has no size on screen; it does not adapt.", GetSceneObject()->GetName());
    m_Warned = true;
    return false;
  }
  // The bounds include the present scale, so the factor multiplies it: 4 high in a view of 10
  // gives 2.5.
  const float factor = (byWidth ? viewWidth : viewHeight) / current;
  GetTransform()->SetLocalScale(GetTransform()->LocalScale() * factor);
  ScreenRatio = camera->Aspect();
  CameraSize = std::floor(camera->OrthographicSize() * 100.0f) / 100.0f;
  return true;
}

}  // namespace Brackenly::UI
