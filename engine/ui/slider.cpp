/*
 * Keeps a number between two bounds and mirrors it in the anchors of a fill and a handle rect.
 * Presses and drags of the left button become a 0..1 position, which passes through
 * SetNormalizedValue and SetValue to Set, where a changed value is stored, drawn and announced in
 * that order. Awake fits the template's value and draws it without raising the event.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

ComponentTypeInfo Slider::TypeInfo() {
  return DescribeComponent<Slider>("Slider", {
      Field("minValue", &Slider::m_MinValue),
      Field("maxValue", &Slider::m_MaxValue),
      Field("value", &Slider::m_Value),
      Field("wholeNumbers", &Slider::m_WholeNumbers),
      EnumField("direction", &Slider::m_Direction,
                {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}}),
      Field("fillRect", &Slider::m_FillRect),
      Field("handleRect", &Slider::m_HandleRect),
  }, "Selectable");
}

void Slider::Awake() {
  // Templates set the fields in any order; the value fits the bounds from here on.
  m_Value = ClampValue(m_Value);
  UpdateVisuals();
}

float Slider::ClampValue(float value) const {
  if (!std::isfinite(value)) value = m_MinValue;
  // std::clamp needs the lower bound first, so swapped bounds are sorted: min 10 and max 0 give
  // the range 0..10.
  float lo = std::min(m_MinValue, m_MaxValue), hi = std::max(m_MinValue, m_MaxValue);
  value = std::clamp(value, lo, hi);
  if (m_WholeNumbers) value = std::round(value);
  return value;
}

void Slider::Set(float value, bool notify) {
  float clamped = ClampValue(value);
  if (clamped == m_Value) {
    // The position can shift although the value stays: 5 in 0..10 sits at 0.5, but at 0.25 once
    // the maximum is 20.
    UpdateVisuals();
    return;
  }
  m_Value = clamped;
  UpdateVisuals();
  if (notify) m_OnValueChanged.Invoke(m_Value);
}

void Slider::SetMinValue(float value) {
  m_MinValue = value;
  Set(m_Value, true);
}

void Slider::SetMaxValue(float value) {
  m_MaxValue = value;
  Set(m_Value, true);
}

void Slider::SetWholeNumbers(bool value) {
  m_WholeNumbers = value;
  Set(m_Value, true);
}

float Slider::NormalizedValue() const {
  if (m_MaxValue == m_MinValue) return 0.0f;
  // Swapped bounds work too, as both differences are then negative: min 10, max 0 and value 2.5
  // give 0.75.
  return std::clamp((m_Value - m_MinValue) / (m_MaxValue - m_MinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
  float t = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
  SetValue(m_MinValue + (m_MaxValue - m_MinValue) * t);
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  bool reversed = m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom;
  int axis = m_Direction == SliderDirection::BottomToTop || m_Direction == SliderDirection::TopToBottom ? 1 : 0;
  if (auto fill = m_FillRect.lock(); fill && fill->IsAlive()) {
    glm::vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
    // Only the slider's axis is written; the other keeps its anchors. At t = 0.25 the fill spans
    // 0..0.25, or 0.75..1 when reversed.
    lo[axis] = reversed ? 1.0f - t : 0.0f;
    hi[axis] = reversed ? 1.0f : t;
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (auto handle = m_HandleRect.lock(); handle && handle->IsAlive()) {
    glm::vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
    lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

void Slider::UpdateDrag(const PointerEventData& data) {
  RectTransform* rect = GetSceneObject() ? GetSceneObject()->GetRectTransform() : nullptr;
  if (!rect) return;
  glm::vec3 local = rect->WorldToLocalPoint({data.position, 0.0f});
  Rect r = rect->GetRect();
  int axis = m_Direction == SliderDirection::BottomToTop || m_Direction == SliderDirection::TopToBottom ? 1 : 0;
  float extent = axis == 0 ? r.width : r.height;
  if (extent <= 0) return;
  // With r.x = -50, width 200 and a local x of 0, t is 0.25. A pointer beyond either end is
  // clamped later by SetNormalizedValue.
  float t = ((axis == 0 ? local.x : local.y) - (axis == 0 ? r.x : r.y)) / extent;
  bool reversed = m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom;
  SetNormalizedValue(reversed ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(data);
}

}  // namespace engine
