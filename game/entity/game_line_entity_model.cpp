/*
 * Turns two end points into the positions of a line renderer. SetBezierCurve derives four control
 * points and samples them through Formula, which picks the curve by the number of points stored.
 * The renderer is looked up once in OnInit and held weakly, so each draw asks GetLineRenderer and
 * copes with null.
 */
#include "game/entity/game_line_entity_model.h"

#include "engine/scene/scene_object.h"

namespace Brackenly::Entity {
namespace {

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

}  // namespace

engine::ComponentTypeInfo GameLineEntityModel::TypeInfo() {
  return engine::DescribeComponent<GameLineEntityModel>("GameLineEntityModel", {}, "BRKEntity");
}

void GameLineEntityModel::OnInit(const std::any& userData) {
  BRKEntity::OnInit(userData);
  if (auto* line = GetSceneObject()->GetComponent<engine::LineRenderer>()) _lineRenderer = engine::WeakFrom(line);
}

engine::LineRenderer* GameLineEntityModel::GetLineRenderer() const {
  auto locked = _lineRenderer.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

void GameLineEntityModel::SetBezierCurve(const glm::vec3& start, const glm::vec3& end) {
  engine::LineRenderer* line = GetLineRenderer();
  if (start.x == end.x) {
    if (line) {
      line->SetPositionCount(2);
      line->SetPosition(0, start);
      line->SetPosition(1, end);
    }
    return;
  }
  // The inner points lean towards each other in x. From (0, 0) to (2, -4) they are (0.5, -1.5) and
  // (1.5, -2.5).
  const float towardsEnd = start.x > end.x ? -xOffset : xOffset;
  _position = {start, glm::vec3(start.x + towardsEnd, start.y - yOffset, 0.0F),
               glm::vec3(end.x - towardsEnd, end.y + yOffset, 0.0F), end};
  // The control points are stored before this check, so they are current even without a renderer.
  if (!line) return;
  line->SetPositionCount(_accuracy + 1);
  // Both ends count: 30 segments need 31 points, with t running from 0 to 1.
  for (int i = 0; i <= _accuracy; ++i) {
    line->SetPosition(i, Formula(static_cast<float>(i) / static_cast<float>(_accuracy)));
  }
}

glm::vec3 GameLineEntityModel::Formula(float t) const {
  switch (_position.size()) {
    case 4: return CubicBezier(t);
    case 3: return QuardaticBezier(t);
    default: return glm::vec3(0.0F);
  }
}

glm::vec3 GameLineEntityModel::LineBezier(float t) const {
  if (_position.size() < 2) return glm::vec3(0.0F);
  return Lerp(_position[0], _position[1], t);
}

// Needs at least three control points, which Formula's switch ensures.
glm::vec3 GameLineEntityModel::QuardaticBezier(float t) const {
  const glm::vec3 a = Lerp(_position[0], _position[1], t);
  const glm::vec3 b = Lerp(_position[1], _position[2], t);
  return Lerp(a, b, t);
}

// Needs four control points. At t = 0.5 they weigh 1/8, 3/8, 3/8 and 1/8.
glm::vec3 GameLineEntityModel::CubicBezier(float t) const {
  const glm::vec3 a = Lerp(_position[0], _position[1], t);
  const glm::vec3 b = Lerp(_position[1], _position[2], t);
  const glm::vec3 c = Lerp(_position[2], _position[3], t);
  return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

}  // namespace Brackenly::Entity
