/*
 * Implements the placement of scene objects and the edits to the tree that holds them. Only local
 * values are stored; world position, rotation, scale and matrices are rebuilt by walking the
 * parent chain, so moving a parent moves its descendants without any update step. World setters
 * convert through the parent and then call the local setters. Position goes through the virtual
 * LocalPosition and SetLocalPosition, which lets a derived transform store it in another form.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/exception.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Maps any finite angle into [0, 360): 725 becomes 5 and -90 becomes 270.
float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod of a value just below 0 can round back up to exactly 360
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

glm::quat EulerToQuaternion(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  // z first, then x, then y: q = qy * qx * qz
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

// Reads the angles back from matrix entries. The x angle comes from asin and so lies within 90
// degrees of zero before wrapping; a rotation built from (100, 0, 0) returns as (80, 180, 180),
// the same orientation in other numbers.
glm::vec3 QuaternionToEuler(const glm::quat& rotation) {
  // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // Rounding can push the entry slightly past 1, where asin would give NaN.
  float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y = 0.0f;
  float z = 0.0f;
  if (std::abs(sinX) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // gimbal lock: y and z turn about the same axis, put it all in y
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// Unit length matters because Rotation multiplies these values along the chain without normalizing
// again.
void Transform::SetLocalRotation(const glm::quat& rotation) { m_LocalRotation = glm::normalize(rotation); }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    throw EngineException(fmt::format("Invalid child index {} of '{}'; expected 0..{}.", index,
                                      GetSceneObject() ? GetSceneObject()->GetName() : "", ChildCount() - 1));
  }
  return m_Children[static_cast<std::size_t>(index)]->GetTransform();
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->m_Parent) {
    if (t == other) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const Transform* current = this;
  while (true) {
    std::size_t slash = path.find('/');
    // For "A/B" the first pass takes "A" and the second takes "B", where no slash is left and
    // substr returns the rest. A trailing slash leaves an empty step, which yields null.
    std::string_view step = path.substr(0, slash);
    if (step.empty()) return nullptr;
    const Transform* next = nullptr;
    for (const auto& child : current->m_Children) {
      if (child->GetName() == step) {
        next = child->GetTransform();
        break;
      }
    }
    if (!next) return nullptr;
    if (slash == std::string_view::npos) return const_cast<Transform*>(next);
    current = next;
    path.remove_prefix(slash + 1);
  }
}

// All checks come before the first change, so a throw leaves the tree and the placement as they
// were.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject* self = GetSceneObject();
  if (!self || !self->IsAlive() || self->m_BeingDestroyed) {
    throw EngineException("Cannot set the parent of a destroyed object.");
  }
  // Setting the current parent again changes nothing, not even the sibling order.
  if (parent == m_Parent) return;
  if (parent) {
    SceneObject* parentObject = parent->GetSceneObject();
    if (!parentObject || !parentObject->IsAlive() || parentObject->m_BeingDestroyed) {
      throw EngineException(fmt::format("Cannot parent '{}' to a destroyed object.", self->GetName()));
    }
    if (&parentObject->GetWorld() != &self->GetWorld()) {
      throw EngineException(fmt::format("Cannot parent '{}' to '{}': they belong to different worlds.",
                                        self->GetName(), parentObject->GetName()));
    }
    // Also true when parent is this transform itself; linking it would close a loop and the walks
    // up the parent chain would never end.
    if (parent->IsChildOf(this)) {
      throw EngineException(fmt::format("Cannot parent '{}' to '{}': that is itself or one of its children.",
                                        self->GetName(), parentObject->GetName()));
    }
  }
  // Read before relinking, since these values are computed through the old parent.
  glm::vec3 position = Position();
  glm::quat rotation = Rotation();
  glm::vec3 scale = LossyScale();
  World& world = self->GetWorld();
  world.Relink(*self, parent);
  if (worldPositionStays) {
    glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
    glm::quat parentRotation = parent ? parent->Rotation() : glm::quat(1, 0, 0, 0);
    SetLocalRotation(glm::inverse(parentRotation) * rotation);
    // a zero parent scale cannot be undone; keep the old local scale then
    for (int axis = 0; axis < 3; ++axis) {
      // A world scale of 3 under a parent scale of 2 becomes a local scale of 1.5.
      if (parentScale[axis] != 0.0f) m_LocalScale[axis] = scale[axis] / parentScale[axis];
    }
    SetPosition(position);
  }
  // The active state depends on the parents, so the move may have switched this subtree on or off.
  world.SyncTree(*self);
}

int Transform::GetSiblingIndex() const {
  SceneObject* self = GetSceneObject();
  if (!self) return -1;
  // Root objects have no parent transform, so their order is kept in the world's root list.
  const auto& siblings = m_Parent ? m_Parent->m_Children : self->GetWorld().m_Roots;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == self) return static_cast<int>(i);
  }
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  SceneObject* self = GetSceneObject();
  if (!self) return;
  auto& siblings = m_Parent ? m_Parent->m_Children : self->GetWorld().m_Roots;
  int current = GetSiblingIndex();
  if (current < 0) return;
  int target = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  // This copy of the shared pointer keeps the object alive while it is out of the list.
  auto keep = siblings[static_cast<std::size_t>(current)];
  siblings.erase(siblings.begin() + current);
  // The index counts positions after the removal: moving A to 2 in A, B, C leaves B, C, then
  // inserts A at the end.
  siblings.insert(siblings.begin() + target, std::move(keep));
}

// Built as translation * rotation * scale, so a point is scaled first, then rotated, then moved.
glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), LocalPosition());
  m *= glm::mat4_cast(m_LocalRotation);
  return glm::scale(m, m_LocalScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
  glm::mat4 m = LocalMatrix();
  for (const Transform* t = m_Parent; t; t = t->m_Parent) m = t->LocalMatrix() * m;
  return m;
}

// Walks the chain and inverts a matrix on each call; keep the result when converting many points.
glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::Position() const {
  return m_Parent ? m_Parent->LocalToWorldPoint(LocalPosition()) : LocalPosition();
}

void Transform::SetPosition(const glm::vec3& position) {
  SetLocalPosition(m_Parent ? m_Parent->WorldToLocalPoint(position) : position);
}

glm::quat Transform::Rotation() const {
  glm::quat q = m_LocalRotation;
  for (const Transform* t = m_Parent; t; t = t->m_Parent) q = t->m_LocalRotation * q;
  return q;
}

void Transform::SetRotation(const glm::quat& rotation) {
  // With the parent turned 90 degrees about y and 120 wanted about the same axis, the local
  // rotation becomes 30.
  SetLocalRotation(m_Parent ? glm::inverse(m_Parent->Rotation()) * rotation : rotation);
}

// Multiplies scales per axis and ignores the rotations between them.
glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = m_LocalScale;
  for (const Transform* t = m_Parent; t; t = t->m_Parent) s *= t->m_LocalScale;
  return s;
}

glm::vec3 Transform::LocalToWorldPoint(const glm::vec3& point) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::WorldToLocalPoint(const glm::vec3& point) const {
  return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

// Scale and translation are left out, so the length of the direction is kept.
glm::vec3 Transform::LocalToWorldDirection(const glm::vec3& direction) const { return Rotation() * direction; }

glm::vec3 Transform::WorldToLocalDirection(const glm::vec3& direction) const {
  return glm::inverse(Rotation()) * direction;
}

}  // namespace engine
