/*
 * Computes a UI object's rectangle and local position from its anchors, pivot, anchored position
 * and size delta. Nothing derived is cached: a query asks the parent for its rect, which recurses
 * up the chain of rect parents, so a change to an ancestor shows at the next call. The setters
 * work backwards and turn a wanted corner, size or position into the stored fields.
 */
#include "engine/scene/rect_transform.h"

namespace engine {

glm::vec2 RectTransform::OffsetMin() const { return m_AnchoredPosition - m_SizeDelta * m_Pivot; }

glm::vec2 RectTransform::OffsetMax() const {
  return m_AnchoredPosition + m_SizeDelta * (glm::vec2(1.0f) - m_Pivot);
}

void RectTransform::SetOffsetMin(const glm::vec2& value) {
  glm::vec2 shift = value - OffsetMin();
  // With size 100, pivot 0.5 and position 0, offsetMin is -50; setting -30 gives shift 20, size 80
  // and position 10, so offsetMax stays at 50.
  m_SizeDelta -= shift;
  m_AnchoredPosition += shift * (glm::vec2(1.0f) - m_Pivot);
}

void RectTransform::SetOffsetMax(const glm::vec2& value) {
  glm::vec2 shift = value - OffsetMax();
  m_SizeDelta += shift;
  m_AnchoredPosition += shift * m_Pivot;
}

Rect RectTransform::ParentRect() const {
  if (auto* parent = dynamic_cast<const RectTransform*>(GetParent())) return parent->GetRect();
  return {};
}

Rect RectTransform::GetRect() const {
  Rect parent = ParentRect();
  glm::vec2 size = parent.Size() * (m_AnchorMax - m_AnchorMin) + m_SizeDelta;
  glm::vec2 min = -m_Pivot * size;
  return {min.x, min.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(const glm::vec2& size) {
  Rect parent = ParentRect();
  // The delta may be negative: a parent width of 200 with anchors 0 and 1 and a wanted width of
  // 150 stores -50.
  m_SizeDelta = size - parent.Size() * (m_AnchorMax - m_AnchorMin);
}

glm::vec2 RectTransform::AnchorReference() const {
  Rect parent = ParentRect();
  glm::vec2 anchor = m_AnchorMin + (m_AnchorMax - m_AnchorMin) * m_Pivot;
  return parent.Min() + parent.Size() * anchor;
}

void RectTransform::CopyLayoutFrom(const RectTransform& other) {
  m_AnchorMin = other.m_AnchorMin;
  m_AnchorMax = other.m_AnchorMax;
  m_Pivot = other.m_Pivot;
  m_AnchoredPosition = other.m_AnchoredPosition;
  m_SizeDelta = other.m_SizeDelta;
  m_LocalZ = other.m_LocalZ;
}

glm::vec3 RectTransform::LocalPosition() const {
  glm::vec2 xy = AnchorReference() + m_AnchoredPosition;
  return {xy.x, xy.y, m_LocalZ};
}

void RectTransform::SetLocalPosition(const glm::vec3& position) {
  // Solved against the current anchors, pivot and parent rect, so changing any of those afterwards
  // can move the object again.
  m_AnchoredPosition = glm::vec2(position) - AnchorReference();
  m_LocalZ = position.z;
}

}  // namespace engine
