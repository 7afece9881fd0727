/*
 * Turns touch input into camera drags and pinch zooms, stores the movement vector and counts idle
 * time. Callbacks set up in Awake record which fingers are down, and Update reads those flags each
 * frame to choose between pinch, drag and neither. The press flags and the idle timer keep working
 * while InputDetectionActive is off; only gestures and movement stop.
 */
#include "game/input/input_component.h"

#include <cmath>

#include "engine/platform/screen.h"
#include "engine/scene/world.h"
#include "game/camera/camera_component.h"
#include "game/entry/game_entry.h"

namespace Brackenly {

engine::ComponentTypeInfo InputComponent::TypeInfo() {
  return engine::DescribeComponent<InputComponent>(
      "InputComponent", {
                            engine::Field("Threshold", &InputComponent::Threshold),
                            engine::Field("_isOpenFunctionPlayerNoOperation",
                                          &InputComponent::_isOpenFunctionPlayerNoOperation),
                            engine::Field("_oneFingerSmoothFactor", &InputComponent::_oneFingerSmoothFactor),
                            engine::Field("_smoothFactor", &InputComponent::_smoothFactor),
                        });
}

void InputComponent::Awake() {
  framework::FrameworkComponent::Awake();
  _InputActions = std::make_unique<PlayerControls>();
  _InputActions->Enable();
  engine::InputActionMap& touch = _InputActions->Touch();
  // The callbacks capture `this`, so the control map must not outlive the component. OnDestroy
  // drops it before the base class is torn down.
  touch["Touch1Press"].started.Add([this](engine::InputAction&) { OnTouch1Down(); });
  touch["Touch1Press"].canceled.Add([this](engine::InputAction&) { OnTouch1Up(); });
  touch["Touch2Press"].started.Add([this](engine::InputAction&) { _isTouch2Press = true; });
  touch["Touch2Press"].canceled.Add([this](engine::InputAction&) { _isTouch2Press = false; });
  _cachePosition = glm::vec3(0.0f);
}

void InputComponent::OnDestroy() {
  _InputActions.reset();  // the maps leave the input system with it
  framework::FrameworkComponent::OnDestroy();
}

void InputComponent::OnTouch1Down() {
  glm::vec2 p = _InputActions->Touch()["Touch1Pos"].ReadVector2();
  _oneFingerDragStartPos = p;
  // The edges are inclusive. All four limits start at 0, so until SetLimitingTouchInfo is called
  // only a press at exactly (0, 0) counts. A press outside leaves the flag off, which rules out
  // both drag and pinch.
  if (p.x >= _limitingTouchLeftPx && p.x <= _limitingTouchRightPx && p.y >= _limitingTouchDownPx &&
      p.y <= _limitingTouchTopPx) {
    _isTouch1Press = true;
  }
  // Sits outside the rectangle test because a touch anywhere on the screen ends the idle period.
  if (_isRecordPlayerNoOperation) {
    _isRecordPlayerNoOperation = false;
    _playerNoOperationTime = 0.0f;
  }
}

void InputComponent::OnTouch1Up() {
  _isTouch1Press = false;
  if (!_isRecordPlayerNoOperation) {
    _isRecordPlayerNoOperation = true;
    _playerNoOperationTime = 0.0f;
  }
}

void InputComponent::SetMovement() {
  // The control map is null before Awake and after OnDestroy.
  if (m_IsMobile || !InputDetectionActive || !_InputActions) return;
  _primaryMovement = _InputActions->Keyboard()["MovementVector"].ReadVector2();
}

void InputComponent::SetMovement(glm::vec2 movement) {
  if (!m_IsMobile || !InputDetectionActive) return;
  if (!std::isfinite(movement.x) || !std::isfinite(movement.y)) return;  // a broken value never sticks
  _primaryMovement = movement;
}

void InputComponent::GetLastNonNullValues() {
  // With the default threshold of 0.1, a movement of (0.06, 0.06) has length 0.085 and is ignored,
  // so the last real direction is kept when the stick returns to rest.
  if (glm::length(_primaryMovement) > Threshold.x) m_LastNonNullPrimaryMovement = _primaryMovement;
}

void InputComponent::SetLimitingTouchInfo(std::int32_t top, std::int32_t down, std::int32_t left, std::int32_t right) {
  engine::ScreenSize screen = engine::GetScreenSize();
  // Margins become absolute positions, with y counted from the bottom: a top margin of 100 on a
  // 1080 pixel high screen gives 980. The screen size is read only here, so call this again if it
  // changes.
  _limitingTouchTopPx = screen.height - top;
  _limitingTouchDownPx = down;
  _limitingTouchLeftPx = left;
  _limitingTouchRightPx = screen.width - right;
}

void InputComponent::SetIsRecordPlayerNoOperation(bool isRecord) {
  // Repeating the current value must not restart a count that is already running.
  if (isRecord == _isRecordPlayerNoOperation) return;
  _isRecordPlayerNoOperation = isRecord;
  _playerNoOperationTime = 0.0f;
}

void InputComponent::SetCurSceneIsRecordPlayerNoOperation(bool isRecord) {
  _curSceneIsRecordPlayerNoOperation = isRecord;
  if (!isRecord) _playerNoOperationTime = 0.0f;
}

void InputComponent::Update() {
  const float dt = static_cast<float>(GetWorld().GetTime().DeltaTime());
  if (InputDetectionActive && _InputActions) {
    engine::InputActionMap& touch = _InputActions->Touch();
    CameraComponent* camera = GameEntry::CameraMgr();
    if (_isTouch1Press && _isTouch2Press) {
      float d = glm::distance(touch["Touch1Pos"].ReadVector2(), touch["Touch2Pos"].ReadVector2());
      // -1 means no pinch is in progress. The first frame takes the current distance as its start,
      // so the zoom begins at zero instead of jumping. Going from 200 to 230 pixels then sends 0.1
      // * 30 = 3 with the default factor.
      if (_twoFingerLastDistance == -1.0f) _twoFingerLastDistance = d;
      if (camera) camera->TouchScaleMainCamera(_smoothFactor * (d - _twoFingerLastDistance));
      _twoFingerLastDistance = d;
    } else if (_isTouch1Press && !_isTouch2Press && touch["Touch1Press"].IsPressed()) {
      glm::vec2 p = touch["Touch1Pos"].ReadVector2();
      // Start minus current moves the camera against the finger. A drag 20 pixels to the left in a
      // 0.02 second frame gives 20 * 0.5 * 0.02 = 0.2 in x.
      glm::vec2 delta = (_oneFingerDragStartPos - p) * _oneFingerSmoothFactor * dt;
      _cachePosition = glm::vec3(delta, 0.0f);
      if (camera) camera->TouchMoveMainCamera(_cachePosition);
      // The next frame measures from here, so a finger held still adds no movement.
      _oneFingerDragStartPos = p;
      _twoFingerLastDistance = -1.0f;
    } else {
      _twoFingerLastDistance = -1.0f;
    }
  }
  // Time counts only while the feature is open, no touch has stopped the recording and the current
  // scene allows it.
  if (_isOpenFunctionPlayerNoOperation && _isRecordPlayerNoOperation && _curSceneIsRecordPlayerNoOperation) {
    _playerNoOperationTime += dt;
  }
}

}  // namespace Brackenly
