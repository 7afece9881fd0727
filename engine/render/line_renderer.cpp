/*
 * Keeps a polyline and answers questions about it: point positions, width, length, sorting layer
 * and material. The points sit in one list in either world or local space, and GetWorldPosition is
 * the step that converts them, so Length reads them through it. TypeInfo publishes the state as
 * named template fields; the positions and the two colour ends need hand-written accessors because
 * their template form differs from the member behind them.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/render/sorting_layers.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

// Points travel as one flat list: (1, 2, 3) and (4, 5, 6) read out as six numbers and are
// regrouped in threes when set.
FieldDescriptor PositionsField() {
  FieldDescriptor d;
  d.name = "positions";
  d.kind = FieldKind::FloatList;
  d.get = [](const Component& c) -> FieldValue {
    std::vector<float> flat;
    for (const glm::vec3& p : static_cast<const LineRenderer&>(c).Positions()) flat.insert(flat.end(), {p.x, p.y, p.z});
    return flat;
  };
  d.set = [](Component& c, const FieldValue& value) {
    const auto& flat = std::get<std::vector<float>>(value);
    // Checked before anything is stored, so a list of 7 numbers throws and leaves the old points
    // in place. An empty list passes and clears the line.
    if (flat.size() % 3 != 0) {
      throw EngineException(fmt::format("Invalid 'positions' of {} numbers; expected x, y, z for every point.",
                                        flat.size()));
    }
    std::vector<glm::vec3> points;
    for (std::size_t i = 0; i < flat.size(); i += 3) points.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
    static_cast<LineRenderer&>(c).SetPositions(points);
  };
  return d;
}

// A colour end of the gradient, as a template field.
FieldDescriptor ColorEndField(const char* name, bool start) {
  FieldDescriptor d;
  d.name = name;
  d.kind = FieldKind::Color;
  d.get = [start](const Component& c) -> FieldValue { return static_cast<const LineRenderer&>(c).ColorAt(start ? 0 : 1); };
  d.set = [start](Component& c, const FieldValue& value) {
    auto& line = static_cast<LineRenderer&>(c);
    const Color color = std::get<Color>(value);
    // The gradient is rebuilt from two colours, the other end being sampled from the current one,
    // so the two fields can be set in either order. Keys between the ends are lost.
    line.SetColors(start ? color : line.ColorAt(0), start ? line.ColorAt(1) : color);
  };
  return d;
}

}  // namespace

ComponentTypeInfo LineRenderer::TypeInfo() {
  return DescribeComponent<LineRenderer>("LineRenderer", {
      PositionsField(),
      Field("useWorldSpace", &LineRenderer::m_UseWorldSpace),
      Field("startWidth", &LineRenderer::m_StartWidth),
      Field("endWidth", &LineRenderer::m_EndWidth),
      ColorEndField("startColor", true),
      ColorEndField("endColor", false),
      Field("material", &LineRenderer::m_Material),
      Field("sortingOrder", &LineRenderer::m_SortingOrder),
      Field("sortingLayerName", &LineRenderer::m_SortingLayerName),
  });
}

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) throw EngineException(fmt::format("Invalid position count {}; expected 0 or more.", count));
  m_Positions.resize(static_cast<std::size_t>(count), glm::vec3(0.0f));
}

// Overwrites an existing point and does not grow the list, so the count must be set first.
void LineRenderer::SetPosition(int index, const glm::vec3& position) {
  if (index < 0 || index >= PositionCount()) {
    throw EngineException(fmt::format("Invalid line position index {}; expected 0 to {}.", index, PositionCount() - 1));
  }
  m_Positions[static_cast<std::size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    throw EngineException(fmt::format("Invalid line position index {}; expected 0 to {}.", index, PositionCount() - 1));
  }
  return m_Positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const glm::vec3> positions) {
  m_Positions.assign(positions.begin(), positions.end());
}

glm::vec3 LineRenderer::GetWorldPosition(int index) const {
  // GetPosition does the range check, so a bad index throws in either space. A local point with no
  // transform to apply comes back unchanged.
  const glm::vec3 p = GetPosition(index);
  if (m_UseWorldSpace) return p;
  const Transform* transform = GetTransform();
  return transform ? transform->LocalToWorldPoint(p) : p;
}

float LineRenderer::WidthAt(float t) const {
  // Widths 0.1 to 0.5 give 0.2 at t = 0.25; t = 2 is clamped to 1 and gives 0.5.
  return m_StartWidth + (m_EndWidth - m_StartWidth) * std::clamp(t, 0.0f, 1.0f);
}

std::shared_ptr<Material> LineRenderer::GetMaterialInstance() {
  // The weak pointer remembers which material was the copy made here. Once SetMaterial puts in
  // another one the two differ, and the next call copies that one instead of changing a shared
  // material.
  if (m_Material && m_Material == m_MaterialInstance.lock()) return m_Material;
  auto instance = m_Material ? std::make_shared<Material>(*m_Material)
                             : std::make_shared<Material>("Line-Default (Instance)", "Sprites/Default");
  m_MaterialInstance = instance;
  m_Material = instance;
  return instance;
}

// An unknown layer name looks up as -1, which is raised to 0, the id of Default.
int LineRenderer::SortingLayerID() const { return std::max(SortingLayers::NameToID(m_SortingLayerName), 0); }

float LineRenderer::Length() const {
  float length = 0.0f;
  // Starts at the second point, so a line of no points or one has length 0. World points (0, 0,
  // 0), (3, 4, 0), (3, 4, 2) give 5 + 2 = 7.
  for (int i = 1; i < PositionCount(); ++i) length += glm::distance(GetWorldPosition(i - 1), GetWorldPosition(i));
  return length;
}

}  // namespace engine
