// Graphics: the drawable UI components (images, labels). Carries what all
// of them share: colour, material and whether they catch pointer rays.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"

namespace engine {

class Canvas;

class Graphic : public Component {
 public:
  const char* TypeName() const override { return "Graphic"; }
  static ComponentTypeInfo TypeInfo();

  Color GetColor() const { return m_Color; }
  void SetColor(const Color& color) { m_Color = color; }
  // Alpha only; red, green and blue stay.
  void SetAlpha(float alpha) { m_Color.a = alpha; }
  const std::shared_ptr<Material>& GetMaterial() const { return m_Material; }
  void SetMaterial(std::shared_ptr<Material> material) { m_Material = std::move(material); }
  bool RaycastTarget() const { return m_RaycastTarget; }
  void SetRaycastTarget(bool value) { m_RaycastTarget = value; }

  // The colour as drawn: alpha multiplied by the canvas groups above.
  Color EffectiveColor() const;
  // The nearest enabled canvas above (or on) the object, or null.
  Canvas* GetCanvas() const;
  // The object's rect transform, or null.
  RectTransform* GetRectTransform() const;

  // True when the screen point (overlay: world x, y) falls inside the
  // graphic's rect. Graphics without a rect transform are never hit.
  virtual bool IsRaycastHit(glm::vec2 screenPoint) const;

 protected:
  Color m_Color{1, 1, 1, 1};
  std::shared_ptr<Material> m_Material;
  bool m_RaycastTarget = true;
};

}  // namespace engine
