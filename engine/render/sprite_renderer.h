// Sprite renderers: a sprite drawn in the scene (not on a UI canvas).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/bounds.h"
#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/component_types.h"

namespace engine {

class SpriteRenderer : public Component {
 public:
  const char* TypeName() const override { return "SpriteRenderer"; }
  static ComponentTypeInfo TypeInfo();

  const std::shared_ptr<Sprite>& GetSprite() const { return m_Sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { m_Sprite = std::move(sprite); }
  Color GetColor() const { return m_Color; }
  void SetColor(const Color& color) { m_Color = color; }
  const std::shared_ptr<Material>& GetMaterial() const { return m_Material; }
  void SetMaterial(std::shared_ptr<Material> material) { m_Material = std::move(material); }
  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  // The sorting layer (see SortingLayers); an unknown name draws on Default.
  const std::string& SortingLayerName() const { return m_SortingLayerName; }
  void SetSortingLayerName(std::string_view name) { m_SortingLayerName = name; }
  int SortingLayerID() const;
  void SetSortingLayerID(int id);
  // This renderer's own copy of its material, made on first use from the
  // shared one (from a default sprite material when there is none) and
  // set as its material. Changing it changes no other renderer, except
  // those it is handed to. Whoever asks for it destroys it when done.
  std::shared_ptr<Material> GetMaterialInstance();
  // True while the renderer draws with the copy GetMaterialInstance made.
  bool HasMaterialInstance() const;
  bool FlipX() const { return m_FlipX; }
  void SetFlipX(bool flip) { m_FlipX = flip; }
  bool FlipY() const { return m_FlipY; }
  void SetFlipY(bool flip) { m_FlipY = flip; }

  // The sprite's quad in local space (rect size / pixelsPerUnit, placed by
  // the pivot); an empty box at the origin without a sprite.
  Bounds LocalBounds() const;
  // The world-space box around the transformed quad.
  Bounds WorldBounds() const;

 private:
  std::shared_ptr<Sprite> m_Sprite;
  Color m_Color{1, 1, 1, 1};
  std::shared_ptr<Material> m_Material;
  int m_SortingOrder = 0;
  std::string m_SortingLayerName = "Default";
  std::weak_ptr<Material> m_MaterialInstance;
  bool m_FlipX = false;
  bool m_FlipY = false;
};

}  // namespace engine
