// The game's buttons: press and hover feedback through the alpha of a
// canvas group on the button's object and its local scale, an
// auto-repeating button, a button that leaves drags to what lies behind
// it, a hover reporter, and marker subclasses of the slider and the
// rich-text input field that view binding recognises.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/scene/component_types.h"
#include "engine/scene/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rich_text_input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_event.h"
#include "game/ui/frame_routines.h"

namespace Brackenly::UI {

// What CommonButton and DragAndOnClickButton share: a hover look that
// fades in on enter and out on exit (primary button only), OnHover, OnClick,
// and the normal look restored when disabled.
class FadingButtonBase : public engine::Component,
                         public engine::IPointerEnterHandler,
                         public engine::IPointerExitHandler,
                         public engine::IPointerClickHandler {
 public:
  static constexpr float FadeTime = 0.2f;
  static constexpr float OnHoverAlpha = 0.9f;
  static constexpr float OnClickAlpha = 0.8f;
  static constexpr glm::vec3 OnHoverScale{1.08f, 1.08f, 1.08f};
  static constexpr glm::vec3 OnClickScale{0.98f, 0.98f, 0.98f};

  engine::UiEvent<>& OnClick() { return m_OnClick; }
  engine::UiEvent<>& OnHover() { return m_OnHover; }
  engine::CanvasGroup* GetCanvasGroup() const { return m_CanvasGroup.lock().get(); }

  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Stops the fades and starts the alpha and scale fades to these values.
  void FadeTo(float alpha, glm::vec3 scale);
  void SetLook(float alpha, glm::vec3 scale);

  engine::UiEvent<> m_OnHover;
  engine::UiEvent<> m_OnClick;
  std::weak_ptr<engine::CanvasGroup> m_CanvasGroup;
  std::weak_ptr<engine::RectTransform> m_RectTransform;
  FrameRoutines m_Routines;
};

// Hover fades in, press snaps, release snaps back to the hover look. Only
// the primary button gives feedback; a click of any button fires OnClick.
class CommonButton : public FadingButtonBase, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  const char* TypeName() const override { return "CommonButton"; }
  static engine::ComponentTypeInfo TypeInfo();

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerClick(engine::PointerEventData& data) override;
};

// Fires OnClick at the press and again each frame whose game time passes
// the last click by more than `m_Interval`, until the primary button is
// released (leaving the button does not stop it). Alpha feedback only.
class LongPressButton : public engine::Component,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
 public:
  static constexpr float FadeTime = 0.3f;
  static constexpr float OnHoverAlpha = 0.7f;
  static constexpr float OnClickAlpha = 0.6f;

  const char* TypeName() const override { return "LongPressButton"; }
  static engine::ComponentTypeInfo TypeInfo();

  engine::UiEvent<>& OnClick() { return m_OnClick; }
  engine::UiEvent<>& OnHover() { return m_OnHover; }
  bool IsPressed() const { return m_IsPressed; }
  float Interval() const { return m_Interval; }
  void SetInterval(float seconds) { m_Interval = seconds; }
  engine::CanvasGroup* GetCanvasGroup() const { return m_CanvasGroup.lock().get(); }

  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  double GameTime() const;

  engine::UiEvent<> m_OnHover;
  engine::UiEvent<> m_OnClick;
  bool m_IsPressed = false;
  float m_Interval = 1.0f;
  double m_RecordTime = 0.0;
  std::weak_ptr<engine::CanvasGroup> m_CanvasGroup;
  FrameRoutines m_Routines;
};

// The hover look of CommonButton, no press feedback and no drag handling,
// so a drag that starts on it reaches the scroll view behind. Clicks of the
// primary button only.
class DragAndOnClickButton : public FadingButtonBase {
 public:
  const char* TypeName() const override { return "DragAndOnClickButton"; }
  static engine::ComponentTypeInfo TypeInfo();

  void OnPointerClick(engine::PointerEventData& data) override;
};

// Fires OnHover when a pointer enters (any button).
class CustomOnHoverUI : public engine::Component, public engine::IPointerEnterHandler {
 public:
  const char* TypeName() const override { return "CustomOnHoverUI"; }
  static engine::ComponentTypeInfo TypeInfo();

  engine::UiEvent<>& OnHover() { return m_OnHover; }
  void OnPointerEnter(engine::PointerEventData& data) override;

 private:
  engine::UiEvent<> m_OnHover;
};

// Markers for view binding; no state or behaviour of their own.
class CustomSlider : public engine::Slider {
 public:
  const char* TypeName() const override { return "CustomSlider"; }
  static engine::ComponentTypeInfo TypeInfo();
};

class CustomRichTextInputField : public engine::RichTextInputField {
 public:
  const char* TypeName() const override { return "CustomRichTextInputField"; }
  static engine::ComponentTypeInfo TypeInfo();
};

}  // namespace Brackenly::UI
