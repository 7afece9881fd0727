// On-screen joysticks for UI canvases: a knob dragged within a range around
// a neutral point reports a two-axis value in [-1, 1]; the follower's
// background follows the finger past the range; the repositionable one
// jumps to where the finger touches down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_events.h"

namespace Brackenly {

// The game's component base class.
class BRKBehaviour : public engine::Component {
 public:
  const char* TypeName() const override { return "BRKBehaviour"; }
};

namespace Input::TouchController {

// Listeners called in order; invoking allocates nothing (the value events
// fire every frame). A listener may add or remove listeners.
template <class... Args>
class JoystickEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int AddListener(Listener listener) {
    if (!listener) return 0;
    m_Listeners.emplace_back(++m_NextId, std::make_shared<Listener>(std::move(listener)));
    return m_NextId;
  }
  void RemoveListener(int id) {
    std::erase_if(m_Listeners, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { m_Listeners.clear(); }
  int ListenerCount() const { return static_cast<int>(m_Listeners.size()); }
  void Invoke(Args... args) const {
    for (std::size_t i = 0; i < m_Listeners.size(); ++i) {
      std::shared_ptr<Listener> keep = m_Listeners[i].second;  // survives its own removal
      (*keep)(args...);
    }
  }

 private:
  std::vector<std::pair<int, std::shared_ptr<Listener>>> m_Listeners;
  int m_NextId = 0;
};

enum class MaxRangeModes : std::uint8_t { Distance = 0, DistanceToTransform = 1 };

class TouchJoystick : public BRKBehaviour,
                      public engine::IPointerDownHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler,
                      public engine::IPointerUpHandler {
 public:
  const char* TypeName() const override { return "TouchJoystick"; }
  static engine::ComponentTypeInfo TypeInfo();

  // Settings (template fields).
  std::weak_ptr<engine::Canvas> RootCanvas;
  std::weak_ptr<engine::Camera> TargetCamera;
  bool HorizontalAxisEnabled = true;
  bool VerticalAxisEnabled = true;
  MaxRangeModes MaxRangeMode = MaxRangeModes::Distance;
  float MaxRange = 1.5f;
  std::weak_ptr<engine::SceneObject> MaxRangeTransform;
  std::weak_ptr<engine::SceneObject> RotatingIndicator;
  float RotatingIndicatorThreshold = 0.1f;
  float PressedOpacity = 0.5f;
  bool InterpolateOpacity = true;
  float InterpolateOpacitySpeed = 1.0f;
  bool DrawGizmos = true;

  JoystickEvent<glm::vec2> JoystickValue;
  JoystickEvent<glm::vec2> JoystickNormalizedValue;
  JoystickEvent<float> JoystickMagnitudeValue;
  JoystickEvent<> OnPointerDownEvent;
  JoystickEvent<> OnDragEvent;
  JoystickEvent<> OnPointerUpEvent;

  // Outputs.
  glm::vec2 RawValue{0.0f};
  glm::vec2 NormalizedValue{0.0f};
  float Magnitude = 0.0f;

  // Whether the root canvas draws through a camera; read at start-up.
  bool ParentCanvasRenderMode() const { return m_CanvasUsesCamera; }
  void SetParentCanvasRenderMode(bool throughCamera) { m_CanvasUsesCamera = throughCamera; }

  float ComputedMaxRange() const;
  // Wires JoystickValue to the input component's movement (when there is one).
  void SetInputEvent();
  // Removes every JoystickValue listener.
  void ClearJoystickValue() { JoystickValue.RemoveAllListeners(); }
  void SetKnobTransform(engine::Transform* knob);
  void SetNeutralPosition();
  void SetNeutralPosition(glm::vec2 position);
  void ResetJoystick();

  glm::vec2 NeutralPosition() const { return m_NeutralPosition; }
  float TargetOpacity() const { return m_TargetOpacity; }
  engine::Transform* Knob() const;
  engine::CanvasGroup* FadingGroup() const;

  // Pointer events (the UI event system calls them).
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

 protected:
  void Start() override;
  void Update() override;

  virtual void Initialize();
  virtual void RefreshMaxRangeDistance();
  virtual void RotateIndicator();
  virtual void HandleOpacity();
  virtual glm::vec3 ConvertToWorld(glm::vec2 screenPoint, float depth) const;
  // Offset from the neutral point, limited to the range and the enabled axes.
  virtual glm::vec2 ClampToBounds(glm::vec2 target) const;
  virtual float EvaluateInputValue(float v) const;
  // Sets the value from the knob's offset and moves the knob.
  void ApplyDrag(glm::vec2 screenPoint);
  // The common per-frame step.
  void StepValues();
  float UnscaledDeltaTime() const;

  void SetFadingGroup(engine::CanvasGroup* group);

  glm::vec2 m_NeutralPosition{0.0f};
  glm::vec2 m_NewTargetPosition{0.0f};
  glm::vec3 m_NewKnobPosition{0.0f};
  float m_InitialZ = 0.0f;
  float m_InitialOpacity = 1.0f;
  float m_TargetOpacity = 1.0f;
  float m_MaxRangeTransformDistance = 0.0f;
  bool m_HasIndicator = false;
  bool m_CanvasUsesCamera = false;
  std::weak_ptr<engine::CanvasGroup> m_CanvasGroup;
  std::weak_ptr<engine::SceneObject> m_Knob;
};

class TouchRepositionableJoystick : public TouchJoystick {
 public:
  const char* TypeName() const override { return "TouchRepositionableJoystick"; }
  static engine::ComponentTypeInfo TypeInfo();

  std::weak_ptr<engine::CanvasGroup> KnobCanvasGroup;
  std::weak_ptr<engine::CanvasGroup> BackgroundCanvasGroup;
  bool ConstrainToInitialRectangle = true;
  bool ResetPositionToInitialOnRelease = false;

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  bool IsInitialized() const { return m_Initialized; }

 protected:
  void Start() override;
  void Update() override;
  virtual bool WithinBounds() const;

 private:
  engine::Transform* Background() const;

  glm::vec3 m_InitialPosition{0.0f};
  glm::vec3 m_NewPosition{0.0f};
  bool m_Initialized = false;
};

class TouchFollowerJoystick : public TouchJoystick {
 public:
  const char* TypeName() const override { return "TouchFollowerJoystick"; }
  static engine::ComponentTypeInfo TypeInfo();

  std::weak_ptr<engine::CanvasGroup> KnobCanvasGroup;
  std::weak_ptr<engine::CanvasGroup> BackgroundCanvasGroup;
  bool ResetPositionToInitialOnRelease = false;
  bool InterpolateFollowMovement = false;
  float InterpolateFollowMovementSpeed = 0.3f;
  bool SpringFollowInterpolation = false;
  float SpringDamping = 0.6f;
  float SpringFrequency = 4.0f;
  bool ShouldConstrainBackground = true;
  std::weak_ptr<engine::SceneObject> BackgroundConstraintRectTransform;
  float BackgroundConstraintPaddingLeft = 0.0f;
  float BackgroundConstraintPaddingRight = 0.0f;
  float BackgroundConstraintPaddingTop = 0.0f;
  float BackgroundConstraintPaddingBottom = 0.0f;

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  bool IsInitialized() const { return m_Initialized; }
  glm::vec3 BackgroundPositionTarget() const { return m_BackgroundPositionTarget; }
  // Inner rectangle corners: bottom-left, top-left, top-right, bottom-right.
  const glm::vec3* InnerCorners() const { return m_InnerCorners; }

 protected:
  void Start() override;
  void Update() override;
  glm::vec2 ClampToBounds(glm::vec2 target) const override;
  virtual void CreateInnerRect();
  virtual void HandleMovementInterpolation();
  virtual void ConstrainBackground();
  virtual void ComputeJoystickValue();

 private:
  engine::Transform* Background() const;

  glm::vec3 m_InitialPosition{0.0f};
  glm::vec3 m_NewPosition{0.0f};
  glm::vec3 m_InnerCorners[4]{};
  glm::vec3 m_BackgroundPositionTarget{0.0f};
  glm::vec3 m_SpringVelocity{0.0f};
  bool m_HasInnerRect = false;
  bool m_Initialized = false;
};

// Registers the joystick component types.
void RegisterTouchJoystickTypes(engine::ComponentTypeRegistry& types);

}  // namespace Input::TouchController
}  // namespace Brackenly
