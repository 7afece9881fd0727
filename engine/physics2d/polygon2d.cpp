/*
 * Answers geometric questions about a polygon given as a list of points, with an implied edge from
 * the last point back to the first. The validity check and the containment test share one tolerant
 * orientation test, so both treat nearly collinear points alike. Nothing is stored between calls.
 * PolygonContains and ClosestPointOnOutline do not validate their input, so callers that need a
 * simple polygon run PolygonProblem first.
 */
#include "engine/physics2d/polygon2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace engine {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Gives 1 when a, b, c turn counter-clockwise, -1 when clockwise and 0 when nearly collinear. The
// cross product grows with the square of the lengths, so the tolerance does too: a longer side of
// 10 allows 1e-4.
int Orientation(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  float v = Cross(b - a, c - a);
  float scale = std::max({glm::length(b - a), glm::length(c - a), 1.0f});
  if (std::fabs(v) <= 1e-6f * scale * scale) return 0;
  return v > 0.0f ? 1 : -1;
}

// Tests only the bounding box of the segment, so the answer means "on the segment" only for a p
// already known to be collinear.
bool OnSegment(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

bool SegmentsTouch(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d), o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  // Collinear points defeat the side test above, so overlaps and touching ends are checked one
  // endpoint at a time.
  if (o1 == 0 && OnSegment(a, b, c)) return true;
  if (o2 == 0 && OnSegment(a, b, d)) return true;
  if (o3 == 0 && OnSegment(c, d, a)) return true;
  if (o4 == 0 && OnSegment(c, d, b)) return true;
  return false;
}

glm::vec2 ClosestOnSegment(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  glm::vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // Both ends coincide, and dividing by len2 would give NaN.
  if (len2 <= 0.0f) return a;
  float t = glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

}  // namespace

// Shoelace sum; the modulo supplies the closing edge. A counter-clockwise unit square gives 2, and
// an empty span gives 0.
float PolygonDoubleArea(std::span<const glm::vec2> points) {
  float sum = 0.0f;
  for (std::size_t i = 0, n = points.size(); i < n; ++i) sum += Cross(points[i], points[(i + 1) % n]);
  return sum;
}

std::string PolygonProblem(std::span<const glm::vec2> points) {
  const std::size_t n = points.size();
  if (n < 3) return fmt::format("it has {} point(s); a polygon needs at least 3", n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
      return fmt::format("point {} is not a finite number", i);
    }
  }
  // Must follow the finite check: a NaN area compares false here and would pass.
  if (std::fabs(PolygonDoubleArea(points)) <= 1e-9f) return "it encloses no area";
  // Every pair of edges that are not neighbours must stay apart; neighbours
  // share exactly their common point.
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec2 a = points[i], b = points[(i + 1) % n];
    if (a == b) return fmt::format("points {} and {} are the same", i, (i + 1) % n);
    for (std::size_t j = i + 1; j < n; ++j) {
      // The last edge meets edge 0 at point 0, so that pair counts as neighbours too. In a
      // triangle all pairs are neighbours.
      bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
      if (neighbours) continue;
      if (SegmentsTouch(a, b, points[j], points[(j + 1) % n])) {
        return fmt::format("edges {} and {} cross", i, j);
      }
    }
  }
  return {};
}

bool PolygonContains(std::span<const glm::vec2> points, glm::vec2 point) {
  const std::size_t n = points.size();
  if (n < 3) return false;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    glm::vec2 a = points[j], b = points[i];
    // The outline is settled first, because crossing counts are unreliable for points exactly on
    // an edge.
    if (Orientation(a, b, point) == 0 && OnSegment(a, b, point)) return true;
    // Follows a ray towards +x. The one-sided comparison counts a shared corner consistently and
    // skips horizontal edges, so the division below cannot be by zero. For a square from 0 to 2
    // and point (1, 1), only the edge at x = 2 toggles, giving inside.
    if ((b.y > point.y) != (a.y > point.y)) {
      float x = (a.x - b.x) * (point.y - b.y) / (a.y - b.y) + b.x;
      if (point.x < x) inside = !inside;
    }
  }
  return inside;
}

glm::vec2 ClosestPointOnOutline(std::span<const glm::vec2> points, glm::vec2 point) {
  const std::size_t n = points.size();
  if (n == 0) return point;
  if (n == 1) return points[0];
  glm::vec2 best = points[0];
  float bestDist = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec2 c = ClosestOnSegment(points[i], points[(i + 1) % n], point);
    float d = glm::dot(c - point, c - point);
    if (d < bestDist) {
      bestDist = d;
      best = c;
    }
  }
  return best;
}

}  // namespace engine
