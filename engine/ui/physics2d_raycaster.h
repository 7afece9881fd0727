// Pointer raycasts into the world: on an object with a camera, finds the
// 2D colliders under a screen point so that the event system sends pointer
// events (clicks, drags) to world objects such as sprites.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "engine/ui/graphic_raycaster.h"

namespace engine {

class Camera;

// A collider is hit when the camera's ray through the point meets the
// collider's plane (its object's world z) within the camera's clip range,
// inside its outline, on a layer both the camera and `eventMask` include.
// Hits sort by the sprite, line or world-text renderer on the hit object
// (sorting layer value, then order), then nearest first.
class Physics2DRaycaster : public BaseRaycaster {
 public:
  const char* TypeName() const override { return "Physics2DRaycaster"; }
  static ComponentTypeInfo TypeInfo();

  // Bit n set: colliders on layer n can be hit. All layers by default.
  std::uint32_t EventMask() const { return static_cast<std::uint32_t>(m_EventMask); }
  void SetEventMask(std::uint32_t mask) { m_EventMask = static_cast<int>(mask); }

  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const override;

 private:
  int m_EventMask = -1;  // as bits; an int so templates can set it
};

}  // namespace engine
