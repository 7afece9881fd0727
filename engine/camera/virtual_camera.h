// Virtual cameras: placements that follow a look-at transform with damping;
// the camera brain makes the world camera render what the live one sees.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/component_types.h"

namespace engine {

class Camera;
class PolygonConfiner2D;

// Lens of a virtual camera (orthographic).
struct LensSettings {
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float aspect = 1.0f;  // of the output camera; set by the brain
};

// What a virtual camera sees this frame. "Raw" is where the body put it,
// "corrected" after extensions such as the confiner.
struct CameraState {
  LensSettings lens;
  glm::vec3 rawPosition{0.0f};
  glm::quat rawOrientation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 correctedPosition{0.0f};
  glm::quat correctedOrientation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Activated and deactivated through its object. Each late update while
// running it moves towards the look-at's position plus `followOffset`;
// damping per axis is the time in seconds in which all but 1% of a distance
// is covered (0: at once). The first update after activation jumps. A
// PolygonConfiner2D on the same object then corrects the position so the
// view stays inside its shape. The object's transform follows the corrected
// position; its rotation is the camera's orientation.
class VirtualCamera : public Component {
 public:
  VirtualCamera();
  const char* TypeName() const override { return "VirtualCamera"; }
  static ComponentTypeInfo TypeInfo();
  // After ordinary components (which move look-at points), before the brain.
  int ExecutionOrder() const override { return 900; }

  // Among running virtual cameras of a world the highest priority is live;
  // on a tie the one activated last.
  int Priority() const { return m_Priority; }
  void SetPriority(int priority) { m_Priority = priority; }

  Transform* LookAt() const;
  void SetLookAt(Transform* target);

  glm::vec3 FollowOffset() const { return m_FollowOffset; }
  void SetFollowOffset(const glm::vec3& offset) { m_FollowOffset = offset; }
  glm::vec3 Damping() const { return m_Damping; }
  void SetDamping(const glm::vec3& seconds) { m_Damping = glm::max(seconds, glm::vec3(0.0f)); }

  // The lens's orthographic size; the state's lens follows at once.
  float OrthographicSize() const { return m_Lens.orthographicSize; }
  // Throws EngineException unless finite and above 0.
  void SetOrthographicSize(float size);
  const LensSettings& Lens() const { return m_Lens; }

  // The current state (lens always current; positions as of the last update).
  const CameraState& State() const { return m_State; }
  // Aspect of the camera this one drives; before a brain sets it, the screen's.
  void SetOutputAspect(float aspect);

  // One step of `deltaTime` seconds (the late update calls it with the
  // world's scaled frame time). Jumps when the previous state is not valid.
  void UpdateCameraState(float deltaTime);
  // Makes the next update jump to its target.
  void InvalidatePreviousState() { m_PreviousStateValid = false; }

  // The live virtual camera of `world`, or null when none runs.
  static VirtualCamera* FindLive(const World& world);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  // The view's half extents from the lens.
  glm::vec2 HalfExtents() const;

  int m_Priority = 10;
  std::weak_ptr<SceneObject> m_LookAt;
  glm::vec3 m_FollowOffset{0.0f, 0.0f, -10.0f};
  glm::vec3 m_Damping{0.0f};
  LensSettings m_Lens;
  CameraState m_State;
  bool m_PreviousStateValid = false;
  std::uint64_t m_ActivationSerial = 0;
};

// On the world camera's object: each late update, after the virtual cameras,
// copies the live one's corrected placement and lens to the camera. A change
// of the live camera blends over `blendTime` seconds (0: a cut).
class CameraBrain : public Component {
 public:
  const char* TypeName() const override { return "CameraBrain"; }
  static ComponentTypeInfo TypeInfo();
  int ExecutionOrder() const override { return 950; }

  float BlendTime() const { return m_BlendTime; }
  void SetBlendTime(float seconds) { m_BlendTime = seconds > 0.0f ? seconds : 0.0f; }
  // The virtual camera that drove the camera last frame, or null.
  VirtualCamera* ActiveVirtualCamera() const;
  bool IsBlending() const { return m_Blending; }

  // Applies the live camera now (the late update calls it).
  void ManualUpdate(float deltaTime);

 protected:
  void LateUpdate() override;

 private:
  float m_BlendTime = 0.0f;
  std::weak_ptr<VirtualCamera> m_Active;
  bool m_Blending = false;
  float m_BlendElapsed = 0.0f;
  glm::vec3 m_FromPosition{0.0f};
  glm::quat m_FromRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_FromSize = 5.0f;
};

// Registers Camera, VirtualCamera, CameraBrain and PolygonConfiner2D.
void RegisterCameraTypes(ComponentTypeRegistry& registry);

}  // namespace engine
