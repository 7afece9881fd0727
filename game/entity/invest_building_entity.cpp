/*
 * Takes hold of a building's renderer, its own material instance and the "UIState" anchor at init,
 * then changes the sprite and the grey-scale flag through them, doing nothing where a part is
 * absent.
 */
#include "game/entity/invest_building_entity.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Brackenly::Entity {
namespace {

template <class T>
T* Live(const std::weak_ptr<T>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

constexpr const char* kGrayScale = "_IsGrayScale";

}  // namespace

engine::ComponentTypeInfo InvestBuildingEntity::TypeInfo() {
  return engine::DescribeComponent<InvestBuildingEntity>("InvestBuildingEntity", {}, "BRKEntity");
}

void InvestBuildingEntity::OnInit(const std::any& userData) {
  BRKEntity::OnInit(userData);
  if (auto* renderer = GetSceneObject()->GetComponent<engine::SpriteRenderer>()) {
    _spriteRenderer = engine::WeakFrom(renderer);
    // Holding the instance lets SetNormal and SetGrayScale act on this building's own material;
    // OnDestroy has to give it back.
    _materialSprite = renderer->GetMaterialInstance();
  }
  if (engine::Transform* state = CachedTransform()->Find("UIState")) _uiState = engine::WeakFrom(state);
}

void InvestBuildingEntity::OnDestroy() {
  BRKEntity::OnDestroy();
  // Destroy comes before the reset, which would only drop this reference. The null pointer left
  // behind makes later SetNormal and SetGrayScale calls do nothing.
  if (_materialSprite) _materialSprite->Destroy();
  _materialSprite.reset();
}

void InvestBuildingEntity::SetSprite(std::shared_ptr<engine::Sprite> sprite) {
  if (engine::SpriteRenderer* renderer = Live(_spriteRenderer)) renderer->SetSprite(std::move(sprite));
}

void InvestBuildingEntity::SetNormal() {
  if (_materialSprite) _materialSprite->SetInt(kGrayScale, 0);
}

void InvestBuildingEntity::SetGrayScale() {
  if (_materialSprite) _materialSprite->SetInt(kGrayScale, 1);
}

engine::Transform* InvestBuildingEntity::GetUIState() const { return Live(_uiState); }

}  // namespace Brackenly::Entity
