// Buildings of the investment scene: a sprite with a grey-scale switch and
// an anchor for the building's state UI.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/entity/brk_entity.h"

namespace Brackenly::Entity {

class InvestBuildingEntity final : public BRKEntity {
 public:
  const char* TypeName() const override { return "InvestBuildingEntity"; }
  static engine::ComponentTypeInfo TypeInfo();

  void SetSprite(std::shared_ptr<engine::Sprite> sprite);
  void SetNormal();
  void SetGrayScale();
  // The "UIState" child, or null when the template has none.
  engine::Transform* GetUIState() const;

  const std::shared_ptr<engine::Material>& SpriteMaterial() const { return _materialSprite; }

 protected:
  void OnInit(const std::any& userData) override;
  // The material instance this building made goes with it.
  void OnDestroy() override;

 private:
  std::weak_ptr<engine::SpriteRenderer> _spriteRenderer;
  std::shared_ptr<engine::Material> _materialSprite;
  std::weak_ptr<engine::Transform> _uiState;
};

}  // namespace Brackenly::Entity
