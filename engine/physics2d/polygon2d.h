// Plain 2D polygon geometry shared by colliders and camera confiners.
#pragma once

#include <span>
#include <string>

#include <glm/glm.hpp>

namespace engine {

// Why `points` is no usable simple polygon ("" when it is one): fewer than
// three points, a non-finite coordinate, no area, or edges that cross.
std::string PolygonProblem(std::span<const glm::vec2> points);

// True when `point` lies inside the closed polygon or on its outline
// (even-odd rule; the polygon closes from its last point to its first).
bool PolygonContains(std::span<const glm::vec2> points, glm::vec2 point);

// The point of the polygon's outline closest to `point`; `point` itself for
// an empty polygon.
glm::vec2 ClosestPointOnOutline(std::span<const glm::vec2> points, glm::vec2 point);

// Twice the signed area (positive counter-clockwise).
float PolygonDoubleArea(std::span<const glm::vec2> points);

}  // namespace engine
