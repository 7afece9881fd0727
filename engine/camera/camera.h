// Cameras: what part of the world is drawn where on the screen, and the
// conversions between world, viewport and screen coordinates.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/color.h"
#include "engine/scene/component_types.h"

namespace engine {

// A half line: origin + t * direction for t >= 0; direction has length 1.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A camera looks along its transform's forward (+z), up is the transform's
// +y; scale is ignored. Coordinates:
//   viewport  (0, 0) bottom-left to (1, 1) top-right of the camera's rect;
//   screen    pixels from the screen's bottom-left corner;
//   the z of a viewport or screen point is the distance in front of the
//   camera along its forward axis.
// An orthographic camera sees 2 * size vertically and 2 * size * aspect
// horizontally; a perspective one a vertical field of view in degrees.
class Camera : public Component {
 public:
  const char* TypeName() const override { return "Camera"; }
  static ComponentTypeInfo TypeInfo();

  bool Orthographic() const { return m_Orthographic; }
  void SetOrthographic(bool value) { m_Orthographic = value; }
  // Half the visible height in world units.
  float OrthographicSize() const { return m_OrthographicSize; }
  // Throws EngineException unless `size` is finite and above 0.
  void SetOrthographicSize(float size);
  float FieldOfView() const { return m_FieldOfView; }
  // Throws EngineException unless 0 < degrees < 180.
  void SetFieldOfView(float degrees);
  float NearClipPlane() const { return m_NearClipPlane; }
  float FarClipPlane() const { return m_FarClipPlane; }
  // Throws EngineException unless 0 <= near < far, both finite.
  void SetClipPlanes(float nearPlane, float farPlane);

  // Width over height: the one set, or else the pixel rect's.
  float Aspect() const;
  // Throws EngineException unless finite and above 0.
  void SetAspect(float aspect);
  // Back to following the pixel rect.
  void ResetAspect() { m_Aspect = 0.0f; }

  // The colour the camera clears its rect to before drawing.
  Color BackgroundColor() const { return m_BackgroundColor; }
  void SetBackgroundColor(const Color& color) { m_BackgroundColor = color; }

  // Bit n set: objects on layer n are drawn. All layers by default.
  std::uint32_t CullingMask() const { return static_cast<std::uint32_t>(m_CullingMask); }
  void SetCullingMask(std::uint32_t mask) { m_CullingMask = static_cast<int>(mask); }
  // True when the camera draws objects on `layer` (false outside 0..31).
  bool DrawsLayer(int layer) const;
  // Cameras draw in ascending depth.
  float Depth() const { return m_Depth; }
  void SetDepth(float depth) { m_Depth = depth; }

  // Normalised rect on the screen (x, y, width, height).
  glm::vec4 ViewportRect() const { return m_ViewportRect; }
  // Throws EngineException unless width and height are above 0.
  void SetViewportRect(const glm::vec4& rect);
  // The rect in screen pixels (x, y, width, height).
  glm::vec4 PixelRect() const;
  int PixelWidth() const;
  int PixelHeight() const;

  // Conversions. Degenerate inputs (a perspective point at the camera's
  // plane) give finite values, never NaN.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  // The ray from the near plane through a screen pixel, into the scene.
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  Ray ViewportPointToRay(const glm::vec2& viewport) const;

  // Camera space: world point relative to the camera, +z forward.
  glm::vec3 WorldToCameraPoint(const glm::vec3& world) const;
  glm::vec3 CameraToWorldPoint(const glm::vec3& local) const;

 private:
  // Half the visible width and height at distance `z`.
  glm::vec2 HalfExtentsAt(float z) const;

  bool m_Orthographic = true;
  float m_OrthographicSize = 5.0f;
  float m_FieldOfView = 60.0f;
  float m_NearClipPlane = 0.3f;
  float m_FarClipPlane = 1000.0f;
  float m_Aspect = 0.0f;  // 0: follow the pixel rect
  Color m_BackgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  int m_CullingMask = -1;  // as bits; an int so templates can set it
  float m_Depth = 0.0f;
  glm::vec4 m_ViewportRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
