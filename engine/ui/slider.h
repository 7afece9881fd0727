// Sliders: a value between min and max, dragged along the slider's rect.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/rect_transform.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
 public:
  const char* TypeName() const override { return "Slider"; }
  static ComponentTypeInfo TypeInfo();

  float MinValue() const { return m_MinValue; }
  float MaxValue() const { return m_MaxValue; }
  // Changing a bound re-clamps the value (notifying when it moves).
  void SetMinValue(float value);
  void SetMaxValue(float value);
  bool WholeNumbers() const { return m_WholeNumbers; }
  void SetWholeNumbers(bool value);
  SliderDirection Direction() const { return m_Direction; }
  void SetDirection(SliderDirection direction) { m_Direction = direction; }

  float Value() const { return m_Value; }
  // Clamped to [min, max] (in either order of the bounds) and rounded with
  // wholeNumbers; onValueChanged runs when the stored value changed.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // 0..1 position of the value between the bounds (0 when they are equal).
  float NormalizedValue() const;
  void SetNormalizedValue(float value);

  // Rects that show the value: the fill's anchors stretch to it, the
  // handle's anchors sit on it.
  void SetFillRect(RectTransform* rect) { m_FillRect = WeakFrom(rect); UpdateVisuals(); }
  void SetHandleRect(RectTransform* rect) { m_HandleRect = WeakFrom(rect); UpdateVisuals(); }

  UiEvent<float>& OnValueChanged() { return m_OnValueChanged; }

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;

 protected:
  void Awake() override;

 private:
  void Set(float value, bool notify);
  float ClampValue(float value) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& data);

  float m_MinValue = 0.0f;
  float m_MaxValue = 1.0f;
  float m_Value = 0.0f;
  bool m_WholeNumbers = false;
  SliderDirection m_Direction = SliderDirection::LeftToRight;
  std::weak_ptr<RectTransform> m_FillRect;
  std::weak_ptr<RectTransform> m_HandleRect;
  UiEvent<float> m_OnValueChanged;
};

}  // namespace engine
