// Transforms: placement of a scene object relative to its parent, and the
// scene tree itself (parent and children).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/component.h"

namespace engine {

// Euler angles in degrees, applied z, then x, then y (left-handed, y up).
glm::quat EulerToQuaternion(const glm::vec3& degrees);
// The inverse of EulerToQuaternion, each angle in [0, 360).
glm::vec3 QuaternionToEuler(const glm::quat& rotation);

// Every scene object has exactly one, created with it and never removed
// alone. World values are computed from the parent chain on each call.
class Transform : public Component {
 public:
  const char* TypeName() const override { return "Transform"; }

  // Tree. The parent's object owns this object; null for a root object.
  Transform* GetParent() const { return m_Parent; }
  // Moves this object under `parent` (null: to the world's roots), last
  // among its new siblings. worldPositionStays keeps the world placement
  // (local values are recomputed); otherwise the local values are kept.
  // Throws EngineException when parent is this object, one of its
  // descendants, dead, or in another world.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(m_Children.size()); }
  // Throws EngineException when index is out of range.
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  // Moves this object among its siblings (clamped to the valid range).
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Child by slash-separated path of names ("A/B/C"): each step looks only
  // at direct children, inactive ones included; the first match wins. Null
  // when a step has no match or the path is empty or has empty segments.
  Transform* Find(std::string_view path) const;
  // True when this is `other` or below it.
  bool IsChildOf(const Transform* other) const;

  // Local placement (relative to the parent).
  virtual glm::vec3 LocalPosition() const { return m_LocalPosition; }
  virtual void SetLocalPosition(const glm::vec3& position) { m_LocalPosition = position; }
  glm::quat LocalRotation() const { return m_LocalRotation; }
  void SetLocalRotation(const glm::quat& rotation);
  glm::vec3 LocalEulerAngles() const { return QuaternionToEuler(m_LocalRotation); }
  void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuaternion(degrees)); }
  glm::vec3 LocalScale() const { return m_LocalScale; }
  void SetLocalScale(const glm::vec3& scale) { m_LocalScale = scale; }

  // World placement.
  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& position);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& rotation);
  glm::vec3 EulerAngles() const { return QuaternionToEuler(Rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
  // World scale as far as a scale vector can express it (exact without
  // rotated non-uniform parents).
  glm::vec3 LossyScale() const;

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorldMatrix() const;
  glm::mat4 WorldToLocalMatrix() const;
  // Point conversions between this transform's space and the world.
  glm::vec3 LocalToWorldPoint(const glm::vec3& point) const;
  glm::vec3 WorldToLocalPoint(const glm::vec3& point) const;
  // Direction conversions (rotation only).
  glm::vec3 LocalToWorldDirection(const glm::vec3& direction) const;
  glm::vec3 WorldToLocalDirection(const glm::vec3& direction) const;

 private:
  friend class World;
  friend class SceneObject;

  glm::vec3 m_LocalPosition{0.0f};
  glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_LocalScale{1.0f};
  Transform* m_Parent = nullptr;                        // owns us (through m_Children)
  std::vector<std::shared_ptr<SceneObject>> m_Children;  // owned children, in order
};

}  // namespace engine
