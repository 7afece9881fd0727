// Rect transforms: the transform of UI objects, placed by anchors in the
// parent's rectangle.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/transform.h"

namespace engine {

// An axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  glm::vec2 Min() const { return {x, y}; }
  glm::vec2 Max() const { return {x + width, y + height}; }
  glm::vec2 Size() const { return {width, height}; }
  glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Relations kept (P: the parent's rect, or an empty rect at the origin when
// the parent is not a rect transform):
//   size           = P.size * (anchorMax - anchorMin) + sizeDelta
//   rect           = (-pivot * size, size), in this object's local space
//   localPosition  = P.min + P.size * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
//   offsetMin      = anchoredPosition - sizeDelta * pivot
//   offsetMax      = anchoredPosition + sizeDelta * (1 - pivot)
// The local position's x and y are derived; z is stored.
class RectTransform : public Transform {
 public:
  const char* TypeName() const override { return "RectTransform"; }

  glm::vec2 AnchorMin() const { return m_AnchorMin; }
  void SetAnchorMin(const glm::vec2& value) { m_AnchorMin = value; }
  glm::vec2 AnchorMax() const { return m_AnchorMax; }
  void SetAnchorMax(const glm::vec2& value) { m_AnchorMax = value; }
  glm::vec2 Pivot() const { return m_Pivot; }
  void SetPivot(const glm::vec2& value) { m_Pivot = value; }
  glm::vec2 AnchoredPosition() const { return m_AnchoredPosition; }
  void SetAnchoredPosition(const glm::vec2& value) { m_AnchoredPosition = value; }
  glm::vec2 SizeDelta() const { return m_SizeDelta; }
  void SetSizeDelta(const glm::vec2& value) { m_SizeDelta = value; }

  // Lower-left corner relative to the lower-left anchor.
  glm::vec2 OffsetMin() const;
  // Moves the lower-left corner only (the upper-right one stays).
  void SetOffsetMin(const glm::vec2& value);
  // Upper-right corner relative to the upper-right anchor.
  glm::vec2 OffsetMax() const;
  // Moves the upper-right corner only (the lower-left one stays).
  void SetOffsetMax(const glm::vec2& value);

  // The rectangle in local space, computed from the parent's rect.
  Rect GetRect() const;
  // The parent's rect, or an empty rect at the origin without a rect parent.
  Rect ParentRect() const;
  // Sets sizeDelta so the rect gets this size along the current anchors.
  void SetSizeWithCurrentAnchors(const glm::vec2& size);

  // Copies anchors, pivot, anchored position, size delta and local z.
  void CopyLayoutFrom(const RectTransform& other);

  glm::vec3 LocalPosition() const override;
  void SetLocalPosition(const glm::vec3& position) override;

 private:
  glm::vec2 AnchorReference() const;

  glm::vec2 m_AnchorMin{0.5f, 0.5f};
  glm::vec2 m_AnchorMax{0.5f, 0.5f};
  glm::vec2 m_Pivot{0.5f, 0.5f};
  glm::vec2 m_AnchoredPosition{0.0f};
  glm::vec2 m_SizeDelta{100.0f, 100.0f};
  float m_LocalZ = 0.0f;
};

}  // namespace engine
