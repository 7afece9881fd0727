// Line renderers: a polyline through a list of points, with a width that
// runs from the start width to the end width along it and a colour gradient,
// drawn with a material on a sorting layer.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/gradient.h"
#include "engine/render/material.h"
#include "engine/scene/component_types.h"

namespace engine {

// Templates set "positions" as [x0, y0, z0, x1, ...], the widths, "startColor"
// and "endColor" (a two-key gradient), "material", "useWorldSpace",
// "sortingLayerName" and "sortingOrder".
class LineRenderer : public Component {
 public:
  const char* TypeName() const override { return "LineRenderer"; }
  static ComponentTypeInfo TypeInfo();

  int PositionCount() const { return static_cast<int>(m_Positions.size()); }
  // New points are at the origin; points beyond the count are dropped.
  // Throws EngineException for a negative count.
  void SetPositionCount(int count);
  // Throws EngineException for an index outside 0..PositionCount()-1.
  void SetPosition(int index, const glm::vec3& position);
  glm::vec3 GetPosition(int index) const;
  // Replaces every point (and the count).
  void SetPositions(std::span<const glm::vec3> positions);
  const std::vector<glm::vec3>& Positions() const { return m_Positions; }

  // Points are in world space, or in the object's local space.
  bool UseWorldSpace() const { return m_UseWorldSpace; }
  void SetUseWorldSpace(bool value) { m_UseWorldSpace = value; }
  // A point in world space, whichever space the points are kept in.
  glm::vec3 GetWorldPosition(int index) const;

  float StartWidth() const { return m_StartWidth; }
  void SetStartWidth(float width) { m_StartWidth = width; }
  float EndWidth() const { return m_EndWidth; }
  void SetEndWidth(float width) { m_EndWidth = width; }
  // The width at `t` (0 start, 1 end of the line), linear between the two.
  float WidthAt(float t) const;

  const Gradient& ColorGradient() const { return m_ColorGradient; }
  void SetColorGradient(Gradient gradient) { m_ColorGradient = std::move(gradient); }
  // The colour at `t` along the line.
  Color ColorAt(float t) const { return m_ColorGradient.Evaluate(t); }
  void SetColors(const Color& start, const Color& end) { m_ColorGradient = Gradient::TwoColors(start, end); }

  const std::shared_ptr<Material>& GetMaterial() const { return m_Material; }
  void SetMaterial(std::shared_ptr<Material> material) { m_Material = std::move(material); }
  // This renderer's own copy of its material (see SpriteRenderer).
  std::shared_ptr<Material> GetMaterialInstance();

  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  const std::string& SortingLayerName() const { return m_SortingLayerName; }
  void SetSortingLayerName(std::string_view name) { m_SortingLayerName = name; }
  int SortingLayerID() const;

  // Length of the polyline in world units.
  float Length() const;

 private:
  std::vector<glm::vec3> m_Positions;
  bool m_UseWorldSpace = true;
  float m_StartWidth = 0.1f;
  float m_EndWidth = 0.1f;
  Gradient m_ColorGradient;
  std::shared_ptr<Material> m_Material;
  std::weak_ptr<Material> m_MaterialInstance;
  int m_SortingOrder = 0;
  std::string m_SortingLayerName = "Default";
};

}  // namespace engine
