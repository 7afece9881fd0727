// 2D polygon colliders: an outline in the object's x-y plane with its world
// bounds and point tests. There is no simulation; shapes serve queries and
// camera confiners.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/bounds.h"
#include "engine/scene/component_types.h"

namespace engine {

// Templates give the points as "points": [x0, y0, x1, y1, ...] (local
// coordinates) and an "offset" added to each.
class PolygonCollider2D : public Component {
 public:
  const char* TypeName() const override { return "PolygonCollider2D"; }
  static ComponentTypeInfo TypeInfo();

  const std::vector<glm::vec2>& Points() const { return m_Points; }
  void SetPoints(std::vector<glm::vec2> points);
  glm::vec2 Offset() const { return m_Offset; }
  void SetOffset(glm::vec2 offset);

  // Why the outline is unusable, or "" (see PolygonProblem).
  std::string Problem() const;

  // The points in world space (x, y of the transformed local points).
  std::vector<glm::vec2> WorldPoints() const;
  // Same, into `out` (cleared first) so callers can reuse their storage.
  void WorldPoints(std::vector<glm::vec2>& out) const;
  // The world-space box around the outline; its z is the object's world z
  // with zero depth. An empty box at the object without points.
  Bounds GetBounds() const;
  // True when the world point lies inside or on the outline (false for an
  // unusable outline).
  bool OverlapPoint(glm::vec2 worldPoint) const;

  // Grows by one each time the points or offset change, so users that cache
  // the world outline can tell an edit.
  std::uint32_t ShapeVersion() const { return m_ShapeVersion; }

 private:
  std::vector<glm::vec2> m_Points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  glm::vec2 m_Offset{0.0f};
  std::uint32_t m_ShapeVersion = 0;
};

// Registers the 2D physics component types.
void RegisterPhysics2DTypes(ComponentTypeRegistry& registry);

}  // namespace engine
