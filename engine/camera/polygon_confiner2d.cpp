/*
 * Confine shifts a view rectangle's centre until its corners pass the containment test against a
 * cached world-space outline, or until the pass limit is reached. EnsurePath runs first and
 * rebuilds that outline and its box when the shape or its version has changed. An empty path is
 * the shared signal for "nothing to confine against", whether the shape is missing or was refused.
 */
#include "engine/camera/polygon_confiner2d.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/physics2d/polygon2d.h"

namespace engine {
namespace {

// Bounds the correction loop, since in a narrow or concave outline the pushes of opposite corners
// may keep undoing each other.
constexpr int kMaxPushes = 8;

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

ComponentTypeInfo PolygonConfiner2D::TypeInfo() {
  return DescribeComponent<PolygonConfiner2D>("PolygonConfiner2D",
                                              {Field("boundingShape2D", &PolygonConfiner2D::m_BoundingShape2D)});
}

PolygonCollider2D* PolygonConfiner2D::BoundingShape2D() const {
  auto shape = m_BoundingShape2D.lock();
  return shape && shape->IsAlive() ? shape.get() : nullptr;
}

void PolygonConfiner2D::SetBoundingShape2D(PolygonCollider2D* shape) {
  m_BoundingShape2D = WeakFrom(shape);
  InvalidatePathCache();
}

void PolygonConfiner2D::InvalidatePathCache() {
  m_CacheBuilt = false;
  m_Path.clear();
  m_Problem.clear();
}

void PolygonConfiner2D::EnsurePath() {
  PolygonCollider2D* shape = BoundingShape2D();
  // A missing shape counts as a built result too. m_CachedShape is only compared, never
  // dereferenced, so it may outlive its collider.
  if (m_CacheBuilt && shape == m_CachedShape && (!shape || shape->ShapeVersion() == m_CachedVersion)) return;
  m_CacheBuilt = true;
  m_CachedShape = shape;
  m_Path.clear();
  m_Problem.clear();
  if (!shape) return;
  m_CachedVersion = shape->ShapeVersion();
  shape->WorldPoints(m_Path);
  m_Problem = PolygonProblem(m_Path);
  if (!m_Problem.empty()) {
    LogWarning("The camera confiner on '{}' ignores the bounding shape of '{}': {}.", GetSceneObject()->GetName(),
               shape->GetSceneObject()->GetName(), m_Problem);
    // The empty path makes Confine return its input, while m_CacheBuilt stays true so the warning
    // is not repeated every frame.
    m_Path.clear();
    return;
  }
  m_PathMin = glm::vec2(std::numeric_limits<float>::max());
  m_PathMax = glm::vec2(std::numeric_limits<float>::lowest());
  for (glm::vec2 p : m_Path) {
    m_PathMin = glm::min(m_PathMin, p);
    m_PathMax = glm::max(m_PathMax, p);
  }
}

glm::vec3 PolygonConfiner2D::Confine(const glm::vec3& position, glm::vec2 halfExtents) {
  EnsurePath();
  if (m_Path.empty() || !Finite(position)) return position;
  halfExtents = glm::max(halfExtents, glm::vec2(0.0f));
  // One non-finite extent zeroes both, which leaves just the centre to be confined.
  if (!std::isfinite(halfExtents.x) || !std::isfinite(halfExtents.y)) halfExtents = glm::vec2(0.0f);

  glm::vec2 boxHalf = (m_PathMax - m_PathMin) * 0.5f;
  glm::vec2 boxCentre = (m_PathMax + m_PathMin) * 0.5f;
  // With an outline box from 0 to 10 in x and a half width of 6, 6 >= 5 fixes x at 5 and later
  // corner pushes skip that axis.
  bool fixed[2] = {halfExtents.x >= boxHalf.x, halfExtents.y >= boxHalf.y};

  glm::vec2 p(position.x, position.y);
  for (int axis = 0; axis < 2; ++axis) {
    if (fixed[axis]) p[axis] = boxCentre[axis];
  }
  if (!PolygonContains(m_Path, p)) p = ClosestPointOnOutline(m_Path, p);

  // Push the view back in corner by corner; per axis the largest push wins.
  for (int pass = 0; pass < kMaxPushes; ++pass) {
    glm::vec2 push(0.0f);
    bool outside = false;
    for (int corner = 0; corner < 4; ++corner) {
      glm::vec2 c = p + glm::vec2(corner & 1 ? halfExtents.x : -halfExtents.x,
                                  corner & 2 ? halfExtents.y : -halfExtents.y);
      if (PolygonContains(m_Path, c)) continue;
      // For a square from 0 to 10, half extents 2 and centre (9, 5), the right corners at x = 11
      // each give d = (-1, 0). Taking the largest instead of the sum moves the centre to x = 8,
      // not 7.
      glm::vec2 d = ClosestPointOnOutline(m_Path, c) - c;
      for (int axis = 0; axis < 2; ++axis) {
        if (!fixed[axis] && std::fabs(d[axis]) > std::fabs(push[axis])) push[axis] = d[axis];
      }
      outside = true;
    }
    // A zero push with a corner still outside means that no free axis can improve, so further
    // passes would repeat the same result.
    if (!outside || push == glm::vec2(0.0f)) break;
    p += push;
  }
  // In a concave outline the pushes can carry the centre itself outside. This last step works on
  // both axes, fixed ones included.
  if (!PolygonContains(m_Path, p)) p = ClosestPointOnOutline(m_Path, p);
  return {p, position.z};
}

}  // namespace engine
