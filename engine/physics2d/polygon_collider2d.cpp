/*
 * Connects a stored local outline to the polygon functions. Bounds, validity and point tests each
 * rebuild the world points from the current transform, so they follow the object without a cache.
 * Edits go through SetPoints and SetOffset, which raise the shape version; moving the object does
 * not.
 */
#include "engine/physics2d/polygon_collider2d.h"

#include <limits>

#include "engine/core/exception.h"
#include "engine/physics2d/polygon2d.h"
#include "engine/scene/transform.h"

namespace engine {

ComponentTypeInfo PolygonCollider2D::TypeInfo() {
  FieldDescriptor points;
  points.name = "points";
  points.kind = FieldKind::FloatList;
  points.get = [](const Component& c) -> FieldValue {
    std::vector<float> flat;
    for (glm::vec2 p : static_cast<const PolygonCollider2D&>(c).m_Points) {
      flat.push_back(p.x);
      flat.push_back(p.y);
    }
    return flat;
  };
  // Goes through SetPoints rather than writing the member, so that an edit made through the field
  // also raises the version. An odd count throws before the collider changes.
  points.set = [](Component& c, const FieldValue& v) {
    const auto& flat = std::get<std::vector<float>>(v);
    if (flat.size() % 2 != 0) {
      throw EngineException("PolygonCollider2D field 'points' needs pairs of numbers (x, y); it has " +
                            std::to_string(flat.size()) + " numbers.");
    }
    std::vector<glm::vec2> pts;
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2) pts.emplace_back(flat[i], flat[i + 1]);
    static_cast<PolygonCollider2D&>(c).SetPoints(std::move(pts));
  };
  FieldDescriptor offset = Field("offset", &PolygonCollider2D::m_Offset);
  offset.set = [](Component& c, const FieldValue& v) {
    static_cast<PolygonCollider2D&>(c).SetOffset(std::get<glm::vec2>(v));
  };
  return DescribeComponent<PolygonCollider2D>("PolygonCollider2D", {points, offset});
}

// Accepts any list, even an empty or crossing one; Problem reports on it later. The version grows
// even when the points are equal to the old ones.
void PolygonCollider2D::SetPoints(std::vector<glm::vec2> points) {
  m_Points = std::move(points);
  ++m_ShapeVersion;
}

void PolygonCollider2D::SetOffset(glm::vec2 offset) {
  m_Offset = offset;
  ++m_ShapeVersion;
}

// Judges the transformed points, so a transform that flattens the outline onto a line makes a good
// local shape unusable.
std::string PolygonCollider2D::Problem() const {
  std::vector<glm::vec2> world = WorldPoints();
  return PolygonProblem(world);
}

void PolygonCollider2D::WorldPoints(std::vector<glm::vec2>& out) const {
  out.clear();
  out.reserve(m_Points.size());
  Transform* t = GetTransform();
  for (glm::vec2 p : m_Points) {
    // The offset is added before the transform, so it is in local units and is transformed along
    // with the point. Without a transform, local coordinates serve as world coordinates.
    glm::vec3 local(p + m_Offset, 0.0f);
    glm::vec3 w = t ? t->LocalToWorldPoint(local) : local;
    out.emplace_back(w.x, w.y);
  }
}

std::vector<glm::vec2> PolygonCollider2D::WorldPoints() const {
  std::vector<glm::vec2> out;
  WorldPoints(out);
  return out;
}

Bounds PolygonCollider2D::GetBounds() const {
  Transform* t = GetTransform();
  float z = t ? t->Position().z : 0.0f;
  std::vector<glm::vec2> world = WorldPoints();
  // With no points the limits below would stay at their inverted starting values.
  if (world.empty()) return {t ? t->Position() : glm::vec3(0.0f), glm::vec3(0.0f)};
  // Starts inside out, so the first point sets both corners.
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (glm::vec2 p : world) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax({lo, z}, {hi, z});
}

bool PolygonCollider2D::OverlapPoint(glm::vec2 worldPoint) const {
  std::vector<glm::vec2> world = WorldPoints();
  // The validity check compares edge pairs and runs on each call, so the cost grows with the
  // square of the point count.
  if (!PolygonProblem(world).empty()) return false;
  return PolygonContains(world, worldPoint);
}

void RegisterPhysics2DTypes(ComponentTypeRegistry& registry) { registry.Register<PolygonCollider2D>(); }

}  // namespace engine
