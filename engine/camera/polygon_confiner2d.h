// Keeps a virtual camera's view inside a 2D polygon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics2d/polygon_collider2d.h"
#include "engine/scene/component_types.h"

namespace engine {

// Sits on a virtual camera's object. The outline of the bounding shape is
// read once into a world-space path and kept: moving the shape's object
// afterwards is not seen until InvalidatePathCache (editing its points is,
// by the collider's shape version). An unusable outline (fewer than three
// points, crossing edges, no area) is logged once per build and confines
// nothing.
class PolygonConfiner2D : public Component {
 public:
  const char* TypeName() const override { return "PolygonConfiner2D"; }
  static ComponentTypeInfo TypeInfo();

  PolygonCollider2D* BoundingShape2D() const;
  void SetBoundingShape2D(PolygonCollider2D* shape);
  // Forgets the cached path; the next confinement reads the shape again.
  void InvalidatePathCache();

  // `position` moved the least so that the view rectangle (half extents
  // `halfExtents` around it in x and y) lies inside the outline; on an axis
  // where the view is wider than the outline's box, the box's centre. z is
  // kept. Without a usable shape, `position` unchanged.
  glm::vec3 Confine(const glm::vec3& position, glm::vec2 halfExtents);

  // The cached world path (empty before the first confinement or when the
  // shape is unusable) and why the shape was refused ("" when usable).
  const std::vector<glm::vec2>& CachedPath() const { return m_Path; }
  const std::string& PathProblem() const { return m_Problem; }

 private:
  void EnsurePath();

  std::weak_ptr<PolygonCollider2D> m_BoundingShape2D;
  std::vector<glm::vec2> m_Path;
  glm::vec2 m_PathMin{0.0f}, m_PathMax{0.0f};
  std::string m_Problem;
  const PolygonCollider2D* m_CachedShape = nullptr;
  std::uint32_t m_CachedVersion = 0;
  bool m_CacheBuilt = false;
};

}  // namespace engine
