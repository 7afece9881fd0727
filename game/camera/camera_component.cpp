/*
 * Drives two virtual cameras, Family and Invest, of which SetCameraType keeps one in use at a
 * time. Awake looks up the child objects by name and starts in Family mode; zoom and drag calls
 * then act on the current camera and its look-at point. In Invest mode, drags are limited by the
 * scene collider's size minus the camera's view size, both held as shared state. Children are kept
 * as weak references, and a missing one turns the calls that need it into no-ops.
 */
#include "game/camera/camera_component.h"

#include <array>
#include <cmath>

#include "engine/core/bounds.h"
#include "engine/core/log.h"
#include "engine/physics2d/polygon_collider2d.h"

namespace Brackenly {
namespace {

// Lets a drag with one bad axis still move the look-at along the others.
float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// The object must already be owned by a shared_ptr, or shared_from_this throws. The cast is needed
// because that call may return a base class pointer.
template <class T>
std::weak_ptr<T> Weak(T* object) {
  return object ? std::static_pointer_cast<T>(object->shared_from_this()) : std::weak_ptr<T>();
}

}  // namespace

// NaN fails both comparisons and comes back as hi. With lo 2 and hi 8, 1 gives 2, 5 stays 5 and 9
// gives 8.
float ClampToRange(float v, float lo, float hi) {
  if (v < lo) return lo;
  return v <= hi ? v : hi;
}

engine::ComponentTypeInfo CameraComponent::TypeInfo() {
  return engine::DescribeComponent<CameraComponent>(
      "CameraComponent", {
                             engine::Field("_smoothFactor", &CameraComponent::_smoothFactor),
                             engine::Field("_minOrthoSize", &CameraComponent::_minOrthoSize),
                             engine::Field("_maxOrthoSize", &CameraComponent::_maxOrthoSize),
                             engine::Field("_touchMainCameraSmoothFactor", &CameraComponent::_touchMainCameraSmoothFactor),
                             engine::Field("InvestOffectX", &CameraComponent::InvestOffectX),
                         });
}

void CameraComponent::Awake() {
  framework::FrameworkComponent::Awake();
  // Must run before the current camera and look-at are copied below, or they would be copied while
  // still empty.
  FindChildren();
  _currentUseCameraType = CameraType::Family;
  _currentUseVirtualCamera = mFamilyVirtualCamera;
  _currentUseCameraLookAt = mFamilyCameraLookAt;
  SetActive(FamilyVirtualCamera(), true);
  SetActive(InvestVirtualCamera(), false);
}

void CameraComponent::OnDestroy() {
  // Releases whatever the callback captured before the base class tears down.
  _touchScaleMainCameraAction = nullptr;
  framework::FrameworkComponent::OnDestroy();
}

void CameraComponent::FindChildren() {
  engine::Transform* self = GetTransform();
  auto child = [&](const char* name) -> engine::Transform* {
    engine::Transform* t = self->Find(name);
    if (!t) engine::LogError("CameraComponent on '{}' has no child named '{}'.", GetSceneObject()->GetName(), name);
    return t;
  };
  // The unnamed last parameter exists only so that T can be deduced from a typed null pointer. A
  // null transform returns quietly because the child lookup has already logged it.
  auto component = [&]<class T>(engine::Transform* t, const char* name, T*) -> T* {
    if (!t) return nullptr;
    T* c = t->GetSceneObject()->GetComponent<T>();
    if (!c) engine::LogError("CameraComponent: the child '{}' has no {}.", t->GetSceneObject()->GetName(), name);
    return c;
  };
  engine::Transform* main = child("MainCamera");
  mMainCamera = Weak(component(main, "Camera", static_cast<engine::Camera*>(nullptr)));
  mUICamera = Weak(component(child("UICamera"), "Camera", static_cast<engine::Camera*>(nullptr)));
  mFamilyVirtualCamera =
      Weak(component(child("FamilyVirtualCamera"), "VirtualCamera", static_cast<engine::VirtualCamera*>(nullptr)));
  mFamilyCameraLookAt = Weak(child("FamilyCameraLookAt"));
  engine::Transform* invest = child("InvestVirtualCamera");
  mInvestVirtualCamera = Weak(component(invest, "VirtualCamera", static_cast<engine::VirtualCamera*>(nullptr)));
  mInvestCameraConfiner =
      Weak(component(invest, "PolygonConfiner2D", static_cast<engine::PolygonConfiner2D*>(nullptr)));
  mInvestCameraLookAt = Weak(child("InvestCameraLookAt"));
  engine::Transform* backdrop = main ? main->Find("DLCBG") : nullptr;
  // Only a warning, and only when the main camera exists, since its absence was logged above.
  if (main && !backdrop) engine::LogWarning("CameraComponent: the world camera has no 'DLCBG' backdrop.");
  _DLCBG = backdrop ? engine::WeakFrom(backdrop->GetSceneObject()) : std::weak_ptr<engine::SceneObject>();
}

engine::Camera* CameraComponent::GetMainCamera() const { return Live(mMainCamera); }
engine::Camera* CameraComponent::UICamera() const { return Live(mUICamera); }

void CameraComponent::InitMainCameraAction(std::function<void(float)> action) {
  _touchScaleMainCameraAction = std::move(action);
}

// Used by Family drags only; see the factor in TouchMoveMainCamera.
void CameraComponent::SetTouchMainCameraSmoothFactor(float factor) { _touchMainCameraSmoothFactor = factor; }

void CameraComponent::SetActive(engine::VirtualCamera* camera, bool active) {
  if (camera) camera->GetSceneObject()->SetActive(active);
}

// A zero, negative or non-finite size is dropped and the camera keeps the one it has.
void CameraComponent::SetSize(engine::VirtualCamera* camera, float size) {
  if (camera && std::isfinite(size) && size > 0.0f) camera->SetOrthographicSize(size);
}

// A null transform or one without a polygon collider leaves the previous shape and size in place.
void CameraComponent::SetInvestVirtualCameraBoundingShape2D(engine::Transform* bounds) {
  auto* collider = bounds ? bounds->GetSceneObject()->GetComponent<engine::PolygonCollider2D>() : nullptr;
  if (!collider) {
    engine::LogError("SetInvestVirtualCameraBoundingShape2D: '{}' has no PolygonCollider2D.",
                     bounds ? bounds->GetSceneObject()->GetName() : std::string("(none)"));
    return;
  }
  if (auto* confiner = Live(mInvestCameraConfiner)) {
    confiner->SetBoundingShape2D(collider);
    confiner->InvalidatePathCache();
  }
  // Extents are half sizes, so this stores the full size. The drag limits take it in at the next
  // RecomputeInvestBounds, so set the shape before switching to Invest.
  _investSceneBoundsSize = collider->GetBounds().Extents() * 2.0f;
}

// Repeating the current type does nothing, not even a recompute of the Invest limits, and an
// unknown value changes nothing.
void CameraComponent::SetCameraType(std::uint8_t type) {
  if (type == static_cast<std::uint8_t>(_currentUseCameraType)) return;
  if (type == static_cast<std::uint8_t>(CameraType::Invest)) {
    _currentUseCameraType = CameraType::Invest;
    _currentUseVirtualCamera = mInvestVirtualCamera;
    _currentUseCameraLookAt = mInvestCameraLookAt;
    SetActive(FamilyVirtualCamera(), false);
    SetActive(InvestVirtualCamera(), true);
    RecomputeInvestBounds();
  } else if (type == static_cast<std::uint8_t>(CameraType::Family)) {
    _currentUseCameraType = CameraType::Family;
    _currentUseVirtualCamera = mFamilyVirtualCamera;
    _currentUseCameraLookAt = mFamilyCameraLookAt;
    SetActive(FamilyVirtualCamera(), true);
    SetActive(InvestVirtualCamera(), false);
  }
}

// Measures the axis-aligned box around the camera position and the four corners of its near plane.
// The orthographic size is half the view height: size 5 and aspect 2, unrotated, give a box 20
// wide and 10 high. A scene 30 wide then leaves a drag limit of 10 in x.
void CameraComponent::RecomputeInvestBounds() {
  engine::VirtualCamera* invest = InvestVirtualCamera();
  if (!invest) return;
  const engine::CameraState& state = invest->State();
  const float s = state.lens.orthographicSize, a = state.lens.aspect, n = state.lens.nearClipPlane;
  const glm::vec3 p = state.correctedPosition;
  const glm::quat q = state.correctedOrientation;
  const std::array<glm::vec3, 4> corners{p + q * glm::vec3(-s * a, -s, n), p + q * glm::vec3(s * a, -s, n),
                                         p + q * glm::vec3(s * a, s, n), p + q * glm::vec3(-s * a, s, n)};
  // Starts as a point at the camera, so the box includes the camera position as well as the
  // corners.
  engine::Bounds box{p, glm::vec3(0.0f)};
  for (const glm::vec3& corner : corners) box.Encapsulate(corner);
  _investCameraBoundsSize = box.size;
  _investCanMovePoint = _investSceneBoundsSize - _investCameraBoundsSize;
}

void CameraComponent::TouchScaleMainCamera(float amount) {
  engine::VirtualCamera* current = CurrentVirtualCamera();
  if (!current || !std::isfinite(amount)) return;
  // With a positive _smoothFactor, a positive amount shrinks the orthographic size, which zooms
  // in.
  float size = ClampToRange(current->OrthographicSize() - _smoothFactor * amount, _minOrthoSize, _maxOrthoSize);
  SetSize(current, size);
  if (_currentUseCameraType == CameraType::Invest) {
    RecomputeInvestBounds();
  } else if (_touchScaleMainCameraAction) {
    // Inverse of the formula in ScaleMainCamera: a size 2 below the maximum is reported as level
    // 20. The size is read back from the camera, so the callback gets the value in effect rather
    // than the requested one.
    _touchScaleMainCameraAction((current->OrthographicSize() - _maxOrthoSize) / -0.1f);
  }
}

// Level 0 is fully zoomed out and each level takes 0.1 off the size, so level 30 asks for the
// maximum minus 3. From 100 up the minimum is used directly, whatever the span between the two
// limits. Infinities are caught by the first two branches. Unlike a touch zoom, this neither calls
// the callback nor recomputes the Invest limits.
void CameraComponent::ScaleMainCamera(float level) {
  float size;
  if (level <= 0.0f) {
    size = _maxOrthoSize;
  } else if (level >= 100.0f) {
    size = _minOrthoSize;
  } else if (std::isfinite(level)) {
    size = ClampToRange(_maxOrthoSize - 0.1f * level, _minOrthoSize, _maxOrthoSize);
  } else {
    return;  // NaN: no zoom level at all
  }
  SetSize(CurrentVirtualCamera(), size);
}

void CameraComponent::TouchMoveMainCamera(const glm::vec3& rawDelta) {
  engine::Transform* lookAt = CurrentCameraLookAt();
  if (!lookAt) return;
  const glm::vec3 d(FiniteOrZero(rawDelta.x), FiniteOrZero(rawDelta.y), FiniteOrZero(rawDelta.z));
  const glm::vec3 p = lookAt->Position();
  glm::vec3 next;
  if (_currentUseCameraType == CameraType::Invest) {
    // The limit applies to each side of InvestOffectX: with an offset of 2 and a limit of 10, x
    // stays between -8 and 12. The y range is centred on zero, and z is not limited.
    next.x = ClampToRange(p.x + d.x, InvestOffectX - _investCanMovePoint.x, InvestOffectX + _investCanMovePoint.x);
    next.y = ClampToRange(p.y + d.y, -_investCanMovePoint.y, _investCanMovePoint.y);
    next.z = p.z + d.z;
  } else {
    // A larger smooth factor makes the drag slower: 10 gives 1.25 and 35 gives 0. Depth is not
    // scaled.
    const float f = 1.75f - 0.05f * _touchMainCameraSmoothFactor;
    next = {p.x + f * d.x, p.y + f * d.y, p.z + d.z};
  }
  lookAt->SetPosition(next);
}

// A look-at never takes a NaN or infinite position: such a call is dropped.
void CameraComponent::SetMainCameraLockAtPostion(float x, float y, float z) {
  engine::Transform* lookAt = CurrentCameraLookAt();
  if (lookAt && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) lookAt->SetPosition({x, y, z});
}

// Moves the Invest look-at even while Family is in use, and does not apply the drag limits.
void CameraComponent::SetInvestCameraLookAtPostion(float x, float y, float z) {
  engine::Transform* lookAt = InvestCameraLookAt();
  if (lookAt && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) lookAt->SetPosition({x, y, z});
}

void CameraComponent::ShowOrHideDLCBG(bool show) {
  if (engine::SceneObject* backdrop = Live(_DLCBG)) backdrop->SetActive(show);
}

void CameraComponent::SetMainCameraBackgroudColor(float r, float g, float b, float a) {
  if (engine::Camera* main = GetMainCamera()) main->SetBackgroundColor({r, g, b, a});
}

}  // namespace Brackenly
