// Relation lines: the curve that joins two role cards, leaving the start
// point downwards and arriving at the end point from above.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/line_renderer.h"
#include "game/entity/brk_entity.h"

namespace Brackenly::Entity {

class GameLineEntityModel final : public BRKEntity {
 public:
  const char* TypeName() const override { return "GameLineEntityModel"; }
  static engine::ComponentTypeInfo TypeInfo();

  void SetLineStartPoint(float x, float y, float z) { _linePoint[0] = {x, y, z}; }
  void SetLineEndPoint(float x, float y, float z) { _linePoint[1] = {x, y, z}; }
  // Draws the line between the two stored points.
  void ShowLine() { SetBezierCurve(_linePoint[0], _linePoint[1]); }

  // Ends with the same x: a straight 2-point line. Otherwise a cubic curve
  // of `_accuracy` segments whose inner control points lie in z = 0.
  void SetBezierCurve(const glm::vec3& start, const glm::vec3& end);
  // The curve at `t` by the number of control points: 4 cubic, 3
  // quadratic, any other count the origin.
  glm::vec3 Formula(float t) const;
  glm::vec3 LineBezier(float t) const;
  glm::vec3 QuardaticBezier(float t) const;
  glm::vec3 CubicBezier(float t) const;

  const std::vector<glm::vec3>& ControlPoints() const { return _position; }
  void SetControlPoints(std::vector<glm::vec3> points) { _position = std::move(points); }
  engine::LineRenderer* GetLineRenderer() const;

 protected:
  void OnInit(const std::any& userData) override;

 private:
  std::weak_ptr<engine::LineRenderer> _lineRenderer;
  std::array<glm::vec3, 2> _linePoint{glm::vec3(0.0F), glm::vec3(0.0F)};
  std::vector<glm::vec3> _position;
  std::int32_t _accuracy = 30;
  float xOffset = 0.5F;
  float yOffset = 1.5F;
};

}  // namespace Brackenly::Entity
