// The game's cameras: the world and UI cameras, and the family and
// investment views (virtual cameras) that drive the world camera. Finger
// drags and pinches arrive from the input component as look-at moves and
// orthographic-size changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/camera/polygon_confiner2d.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/component_types.h"
#include "engine/scene/transform.h"
#include "framework/components/framework_component.h"

namespace Brackenly {

enum class CameraType : std::uint8_t { Family = 1, Invest = 2 };

// clamp(v, lo, hi): below lo gives lo, anything else is capped at hi (so an
// inverted range gives hi, and NaN gives hi).
float ClampToRange(float v, float lo, float hi);

class CameraComponent final : public framework::FrameworkComponent {
 public:
  const char* TypeName() const override { return "CameraComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  // The world camera and the UI camera (null when the scene lacks them).
  engine::Camera* GetMainCamera() const;
  engine::Camera* UICamera() const;

  // The zoom-level listener of the family view (null clears it).
  void InitMainCameraAction(std::function<void(float)> action);
  // The family view's drag speed setting.
  void SetTouchMainCameraSmoothFactor(float factor);
  // Makes the 2D polygon collider on `bounds` the investment view's
  // confining shape and stores its full size. Logs and does nothing when
  // `bounds` carries no polygon collider.
  void SetInvestVirtualCameraBoundingShape2D(engine::Transform* bounds);
  // Switches the active view; the current type or an unknown value does nothing.
  void SetCameraType(std::uint8_t type);
  // Pinch: a positive amount zooms in. Non-finite amounts are ignored.
  void TouchScaleMainCamera(float amount);
  // Zoom level 0 (widest) to 100 (closest).
  void ScaleMainCamera(float level);
  // Drag of the current view's look-at (non-finite components count as 0).
  void TouchMoveMainCamera(const glm::vec3& delta);
  void SetMainCameraLockAtPostion(float x, float y, float z);
  void SetInvestCameraLookAtPostion(float x, float y, float z);
  void ShowOrHideDLCBG(bool show);
  void SetMainCameraBackgroudColor(float r, float g, float b, float a);

  CameraType CurrentCameraType() const { return _currentUseCameraType; }
  engine::VirtualCamera* CurrentVirtualCamera() const { return Live(_currentUseVirtualCamera); }
  engine::Transform* CurrentCameraLookAt() const { return Live(_currentUseCameraLookAt); }
  engine::VirtualCamera* FamilyVirtualCamera() const { return Live(mFamilyVirtualCamera); }
  engine::VirtualCamera* InvestVirtualCamera() const { return Live(mInvestVirtualCamera); }
  engine::Transform* FamilyCameraLookAt() const { return Live(mFamilyCameraLookAt); }
  engine::Transform* InvestCameraLookAt() const { return Live(mInvestCameraLookAt); }
  glm::vec3 InvestSceneBoundsSize() const { return _investSceneBoundsSize; }
  glm::vec3 InvestCameraBoundsSize() const { return _investCameraBoundsSize; }
  glm::vec3 InvestCanMovePoint() const { return _investCanMovePoint; }
  float MinOrthoSize() const { return _minOrthoSize; }
  float MaxOrthoSize() const { return _maxOrthoSize; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  template <class T>
  static T* Live(const std::weak_ptr<T>& ref) {
    auto locked = ref.lock();
    return locked && locked->IsAlive() ? locked.get() : nullptr;
  }
  void FindChildren();
  void RecomputeInvestBounds();
  static void SetActive(engine::VirtualCamera* camera, bool active);
  static void SetSize(engine::VirtualCamera* camera, float size);

  std::weak_ptr<engine::Camera> mMainCamera;
  std::weak_ptr<engine::Camera> mUICamera;
  std::weak_ptr<engine::VirtualCamera> mFamilyVirtualCamera;
  std::weak_ptr<engine::Transform> mFamilyCameraLookAt;
  std::weak_ptr<engine::VirtualCamera> mInvestVirtualCamera;
  std::weak_ptr<engine::PolygonConfiner2D> mInvestCameraConfiner;
  std::weak_ptr<engine::Transform> mInvestCameraLookAt;
  std::weak_ptr<engine::SceneObject> _DLCBG;

  CameraType _currentUseCameraType = CameraType::Family;
  std::weak_ptr<engine::VirtualCamera> _currentUseVirtualCamera;
  std::weak_ptr<engine::Transform> _currentUseCameraLookAt;
  glm::vec3 _investSceneBoundsSize{0.0f};
  glm::vec3 _investCameraBoundsSize{0.0f};
  glm::vec3 _investCanMovePoint{0.0f};
  std::function<void(float)> _touchScaleMainCameraAction;
  float _smoothFactor = 0.05f;
  float _minOrthoSize = 5.0f;
  float _maxOrthoSize = 15.0f;
  float _touchMainCameraSmoothFactor = 1.0f;

 public:
  // x of the centre of the investment look-at's range (a template value).
  float InvestOffectX = 30.0f;
};

}  // namespace Brackenly
