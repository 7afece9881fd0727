/*
 * Converts points between world, camera, viewport and screen space, and builds rays from screen
 * positions. World points pass through camera space, are scaled by the visible half extents into
 * the viewport, and are then placed in the pixel rect; the reverse conversions undo these steps.
 * Setters throw on bad values before storing anything. TypeInfo exposes the fields by member
 * pointer rather than through the setters, so the conversions check size, field of view, aspect
 * and near plane again when they use them.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/exception.h"
#include "engine/platform/screen.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

constexpr float kTiny = 1e-6f;

bool Finite(float v) { return std::isfinite(v); }

// A divisor that is never zero (nor NaN), keeping the sign.
float SafeDivisor(float v) {
  // A NaN or infinite divisor becomes 1; a zero becomes the small positive limit.
  if (!Finite(v)) return 1.0f;
  if (std::fabs(v) < kTiny) return v < 0.0f ? -kTiny : kTiny;
  return v;
}

}  // namespace

ComponentTypeInfo Camera::TypeInfo() {
  return DescribeComponent<Camera>("Camera", {
      Field("orthographic", &Camera::m_Orthographic),
      Field("orthographicSize", &Camera::m_OrthographicSize),
      Field("fieldOfView", &Camera::m_FieldOfView),
      Field("nearClipPlane", &Camera::m_NearClipPlane),
      Field("farClipPlane", &Camera::m_FarClipPlane),
      Field("aspect", &Camera::m_Aspect),
      Field("backgroundColor", &Camera::m_BackgroundColor),
      Field("cullingMask", &Camera::m_CullingMask),
      Field("depth", &Camera::m_Depth),
      Field("viewportRect", &Camera::m_ViewportRect),
  });
}

void Camera::SetOrthographicSize(float size) {
  // The finite test is needed because NaN <= 0 is false and NaN would otherwise be accepted.
  if (!Finite(size) || size <= 0.0f) {
    throw EngineException(fmt::format("Invalid orthographic size {}; expected a finite value above 0.", size));
  }
  m_OrthographicSize = size;
}

void Camera::SetFieldOfView(float degrees) {
  if (!Finite(degrees) || degrees <= 0.0f || degrees >= 180.0f) {
    throw EngineException(fmt::format("Invalid field of view {}; expected 0 < degrees < 180.", degrees));
  }
  m_FieldOfView = degrees;
}

// Both planes are checked together before either is stored, so a throw leaves the old pair intact.
void Camera::SetClipPlanes(float nearPlane, float farPlane) {
  if (!Finite(nearPlane) || !Finite(farPlane) || nearPlane < 0.0f || farPlane <= nearPlane) {
    throw EngineException(
        fmt::format("Invalid clip planes {} and {}; expected 0 <= near < far.", nearPlane, farPlane));
  }
  m_NearClipPlane = nearPlane;
  m_FarClipPlane = farPlane;
}

float Camera::Aspect() const {
  if (Finite(m_Aspect) && m_Aspect > 0.0f) return m_Aspect;
  // With no aspect set, a rect of 960 by 1080 pixels gives about 0.89; a rect without height gives
  // 1.
  glm::vec4 rect = PixelRect();
  return rect.w > 0.0f ? rect.z / rect.w : 1.0f;
}

void Camera::SetAspect(float aspect) {
  if (!Finite(aspect) || aspect <= 0.0f) {
    throw EngineException(fmt::format("Invalid aspect {}; expected a finite value above 0.", aspect));
  }
  m_Aspect = aspect;
}

bool Camera::DrawsLayer(int layer) const {
  // Shifting a 32-bit mask by a negative count or by 32 or more is undefined. A mask of 5 draws
  // layers 0 and 2.
  if (layer < 0 || layer > 31) return false;
  return (CullingMask() >> layer) & 1u;
}

void Camera::SetViewportRect(const glm::vec4& rect) {
  if (!Finite(rect.x) || !Finite(rect.y) || !Finite(rect.z) || !Finite(rect.w) || rect.z <= 0.0f || rect.w <= 0.0f) {
    throw EngineException(fmt::format("Invalid viewport rect ({}, {}, {}, {}); expected a width and height above 0.",
                                      rect.x, rect.y, rect.z, rect.w));
  }
  m_ViewportRect = rect;
}

glm::vec4 Camera::PixelRect() const {
  // Read on each call, so a resized screen takes effect at once. On 1920 by 1080, the rect (0.5,
  // 0, 0.5, 1) becomes (960, 0, 960, 1080).
  ScreenSize screen = GetScreenSize();
  glm::vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
  return {m_ViewportRect.x * size.x, m_ViewportRect.y * size.y, m_ViewportRect.z * size.x, m_ViewportRect.w * size.y};
}

int Camera::PixelWidth() const { return static_cast<int>(std::lround(PixelRect().z)); }
int Camera::PixelHeight() const { return static_cast<int>(std::lround(PixelRect().w)); }

glm::vec2 Camera::HalfExtentsAt(float z) const {
  float aspect = Aspect();
  float halfHeight;
  if (m_Orthographic) {
    halfHeight = Finite(m_OrthographicSize) && m_OrthographicSize > 0.0f ? m_OrthographicSize : kTiny;
  } else {
    // The clamp keeps the tangent finite and above zero. At 60 degrees and z = 10 the half height
    // is about 5.77; a negative z gives negative extents.
    float fov = Finite(m_FieldOfView) ? std::clamp(m_FieldOfView, 0.01f, 179.0f) : 60.0f;
    halfHeight = std::tan(glm::radians(fov) * 0.5f) * z;
  }
  return {halfHeight * aspect, halfHeight};
}

glm::vec3 Camera::WorldToCameraPoint(const glm::vec3& world) const {
  Transform* t = GetTransform();
  if (!t) return world;
  // Undoes CameraToWorldPoint in reverse order: position first, then rotation. Without a
  // transform, camera and world space are the same.
  return glm::inverse(t->Rotation()) * (world - t->Position());
}

glm::vec3 Camera::CameraToWorldPoint(const glm::vec3& local) const {
  Transform* t = GetTransform();
  if (!t) return local;
  return t->Position() + t->Rotation() * local;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec3 c = WorldToCameraPoint(world);
  glm::vec2 half = HalfExtentsAt(c.z);
  // With orthographic size 5 and aspect 2, the camera-space point (5, 0, 3) gives 5 / 20 + 0.5 =
  // 0.75, so (0.75, 0.5, 3). In perspective, points behind the camera come out mirrored, so check
  // that z is positive.
  return {c.x / SafeDivisor(2.0f * half.x) + 0.5f, c.y / SafeDivisor(2.0f * half.y) + 0.5f, c.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  glm::vec2 half = HalfExtentsAt(viewport.z);
  glm::vec3 c((viewport.x - 0.5f) * 2.0f * half.x, (viewport.y - 0.5f) * 2.0f * half.y, viewport.z);
  return CameraToWorldPoint(c);
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
  glm::vec4 rect = PixelRect();
  return {(screen.x - rect.x) / SafeDivisor(rect.z), (screen.y - rect.y) / SafeDivisor(rect.w), screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
  glm::vec4 rect = PixelRect();
  return {rect.x + viewport.x * rect.z, rect.y + viewport.y * rect.w, viewport.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// The z of the input matters: in perspective, z = 0 gives the camera's own position for every
// pixel.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
  Ray ray;
  float nearPlane = Finite(m_NearClipPlane) ? std::max(m_NearClipPlane, 0.0f) : 0.0f;
  ray.origin = ViewportToWorldPoint({viewport, nearPlane});
  Transform* t = GetTransform();
  glm::quat rotation = t ? t->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (m_Orthographic) {
    ray.direction = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  } else {
    // Through the same viewport point one unit further away.
    glm::vec3 far = ViewportToWorldPoint({viewport, nearPlane + 1.0f});
    // Both points lie on one line through the camera, so their difference is the viewing
    // direction, and dividing by its length makes it a unit vector.
    glm::vec3 d = far - ray.origin;
    float len = glm::length(d);
    ray.direction = len > kTiny ? d / len : rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  }
  return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  // The depth of 0 is only a filler; the ray takes its start from the near plane.
  glm::vec3 v = ScreenToViewportPoint({screen, 0.0f});
  return ViewportPointToRay({v.x, v.y});
}

}  // namespace engine
