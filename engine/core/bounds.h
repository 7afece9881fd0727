// Axis-aligned boxes by centre and full size.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};

  // Half the size.
  glm::vec3 Extents() const { return size * 0.5f; }
  glm::vec3 Min() const { return center - Extents(); }
  glm::vec3 Max() const { return center + Extents(); }
  // Grows the box (if needed) so that it contains `point`.
  void Encapsulate(const glm::vec3& point) {
    glm::vec3 lo = glm::min(Min(), point);
    glm::vec3 hi = glm::max(Max(), point);
    center = (lo + hi) * 0.5f;
    size = hi - lo;
  }
  // True when `point` lies inside or on the box.
  bool Contains(const glm::vec3& point) const {
    glm::vec3 lo = Min(), hi = Max();
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x && point.y <= hi.y &&
           point.z <= hi.z;
  }
  // The box from its corners.
  static Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

}  // namespace engine
