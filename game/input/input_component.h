// The input component: owns the control map, turns one-finger drags and
// two-finger pinches into camera moves and zooms, keeps the movement vector
// (keyboard or on-screen joystick) and times how long nobody touched the
// screen.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "framework/components/framework_component.h"
#include "game/input/player_controls.h"

namespace Brackenly {

class InputComponent final : public framework::FrameworkComponent {
 public:
  const char* TypeName() const override { return "InputComponent"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Master switch for camera gestures and movement.
  bool InputDetectionActive = false;
  // (0.1, 0.4); only x is used.
  glm::vec2 Threshold{0.1f, 0.4f};

  bool IsMobile() const { return m_IsMobile; }
  glm::vec2 PrimaryMovement() const { return _primaryMovement; }
  glm::vec2 LastNonNullPrimaryMovement() const { return m_LastNonNullPrimaryMovement; }
  PlayerControls* InputActions() const { return _InputActions.get(); }

  void SetIsMobile(bool isOpen) { m_IsMobile = isOpen; }
  void SetInputDetectionActive(bool isOpen) { InputDetectionActive = isOpen; }
  // From the keyboard (when not mobile and detection is active).
  void SetMovement();
  // From a joystick (when mobile and detection is active).
  void SetMovement(glm::vec2 movement);
  // Keeps the movement when it is longer than Threshold.x.
  void GetLastNonNullValues();
  // Margins in pixels from the top, bottom, left and right screen edges of
  // the rectangle in which a one-finger drag may start.
  void SetLimitingTouchInfo(std::int32_t top, std::int32_t down, std::int32_t left, std::int32_t right);
  void SetIsRecordPlayerNoOperation(bool isRecord);
  void SetCurSceneIsRecordPlayerNoOperation(bool isRecord);
  void SetOpenFunctionPlayerNoOperation(bool isOpen) { _isOpenFunctionPlayerNoOperation = isOpen; }
  void SetPlayerNoOperationTimeToZero() { _playerNoOperationTime = 0.0f; }
  float GetPlayerNoOperationTime() const { return _playerNoOperationTime; }

  // Read-outs for tests and tools.
  bool IsTouch1Press() const { return _isTouch1Press; }
  bool IsTouch2Press() const { return _isTouch2Press; }
  bool IsRecordPlayerNoOperation() const { return _isRecordPlayerNoOperation; }
  glm::vec3 CachePosition() const { return _cachePosition; }
  // (top, down, left, right) of the drag rectangle in pixels.
  glm::ivec4 LimitingRect() const {
    return {_limitingTouchTopPx, _limitingTouchDownPx, _limitingTouchLeftPx, _limitingTouchRightPx};
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnTouch1Down();
  void OnTouch1Up();

  bool m_IsMobile = false;
  glm::vec2 m_LastNonNullPrimaryMovement{0.0f};
  std::unique_ptr<PlayerControls> _InputActions;
  glm::vec2 _primaryMovement{0.0f};
  bool _isOpenFunctionPlayerNoOperation = false;
  bool _curSceneIsRecordPlayerNoOperation = false;
  bool _isRecordPlayerNoOperation = false;
  float _playerNoOperationTime = 0.0f;
  std::int32_t _limitingTouchTopPx = 0;
  std::int32_t _limitingTouchDownPx = 0;
  std::int32_t _limitingTouchLeftPx = 0;
  std::int32_t _limitingTouchRightPx = 0;
  bool _isTouch1Press = false;
  bool _isTouch2Press = false;
  glm::vec2 _oneFingerDragStartPos{0.0f};
  glm::vec3 _cachePosition{0.0f};
  float _oneFingerSmoothFactor = 0.5f;
  float _twoFingerLastDistance = -1.0f;
  float _smoothFactor = 0.1f;
};

}  // namespace Brackenly
