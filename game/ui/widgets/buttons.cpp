/*
 * Turns pointer events into button looks and UiEvents. Pointer handlers start alpha and scale
 * fades or set a look at once, and Update advances the running fades by the frame's delta time.
 * Fades and direct writes touch the same canvas group and rectangle, so handlers stop the fades
 * before they set a new look. The long-press button also keeps a press flag and the game time of
 * its last click, from which Update decides when to repeat.
 */
#include "game/ui/widgets/buttons.h"

#include "engine/scene/world.h"
#include "game/ui/ui_extension.h"

namespace Brackenly::UI {
namespace {

bool IsPrimary(const engine::PointerEventData& data) { return data.button == engine::PointerButton::Left; }

// The canvas group on `object`, added when it has none.
std::weak_ptr<engine::CanvasGroup> OwnCanvasGroup(engine::SceneObject& object) {
  engine::CanvasGroup* group = object.GetComponent<engine::CanvasGroup>();
  if (!group) group = object.AddComponent<engine::CanvasGroup>();
  return engine::WeakFrom(group);
}

}  // namespace

// FadingButtonBase

void FadingButtonBase::Awake() {
  m_CanvasGroup = OwnCanvasGroup(*GetSceneObject());
  m_RectTransform = engine::WeakFrom(GetSceneObject()->GetRectTransform());
}

void FadingButtonBase::Update() { m_Routines.Step(static_cast<float>(GetWorld().GetTime().DeltaTime())); }

// The new fades read their start values on their first step, so a change of direction midway goes
// on from the current look: leaving at alpha 0.95 fades from 0.95 to 1 over the full FadeTime.
void FadingButtonBase::FadeTo(float alpha, glm::vec3 scale) {
  m_Routines.StopAll();
  if (auto group = m_CanvasGroup.lock()) m_Routines.Start(UIExtension::FadeToAlpha(*group, alpha, FadeTime));
  if (auto rect = m_RectTransform.lock()) m_Routines.Start(UIExtension::FadeToScale(*rect, scale, FadeTime));
}

// Writes at once and leaves running fades alone, so callers stop them first.
void FadingButtonBase::SetLook(float alpha, glm::vec3 scale) {
  if (auto group = m_CanvasGroup.lock()) group->SetAlpha(alpha);
  if (auto rect = m_RectTransform.lock()) rect->SetLocalScale(scale);
}

void FadingButtonBase::OnPointerEnter(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  FadeTo(OnHoverAlpha, OnHoverScale);
  m_OnHover.Invoke();
}

void FadingButtonBase::OnPointerExit(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  FadeTo(1.0f, glm::vec3(1.0f));
}

// CommonButton

engine::ComponentTypeInfo CommonButton::TypeInfo() { return engine::DescribeComponent<CommonButton>("CommonButton", {}); }

void CommonButton::OnPointerDown(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  m_Routines.StopAll();  // a hover fade still running would undo the press look
  SetLook(OnClickAlpha, OnClickScale);
}

void CommonButton::OnPointerUp(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  m_Routines.StopAll();
  SetLook(OnHoverAlpha, OnHoverScale);
}

void CommonButton::OnPointerClick(engine::PointerEventData&) { m_OnClick.Invoke(); }

// Snaps rather than fades, so that no half-finished fade is left and the button shows alpha 1 and
// scale 1 when it is enabled again.
void FadingButtonBase::OnDisable() {
  m_Routines.StopAll();
  SetLook(1.0f, glm::vec3(1.0f));
}

// DragAndOnClickButton

engine::ComponentTypeInfo DragAndOnClickButton::TypeInfo() {
  return engine::DescribeComponent<DragAndOnClickButton>("DragAndOnClickButton", {});
}

void DragAndOnClickButton::OnPointerClick(engine::PointerEventData& data) {
  if (IsPrimary(data)) m_OnClick.Invoke();
}

// LongPressButton

engine::ComponentTypeInfo LongPressButton::TypeInfo() {
  return engine::DescribeComponent<LongPressButton>("LongPressButton",
                                                    {engine::Field("m_Interval", &LongPressButton::m_Interval)});
}

void LongPressButton::Awake() { m_CanvasGroup = OwnCanvasGroup(*GetSceneObject()); }

double LongPressButton::GameTime() const { return GetWorld().GetTime().GameTime(); }

// Fires at most once per call and counts on from the time of that click, so overshoot is not made
// up. With an interval of 1 and a press at 10.0, a frame at 11.25 clicks, and the next click needs
// a time above 12.25.
void LongPressButton::Update() {
  m_Routines.Step(static_cast<float>(GetWorld().GetTime().DeltaTime()));
  if (m_IsPressed && GameTime() - m_RecordTime > m_Interval) {
    m_RecordTime = GameTime();
    m_OnClick.Invoke();
  }
}

void LongPressButton::OnPointerEnter(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  m_Routines.StopAll();
  if (auto group = m_CanvasGroup.lock()) m_Routines.Start(UIExtension::FadeToAlpha(*group, OnHoverAlpha, FadeTime));
  m_OnHover.Invoke();
}

void LongPressButton::OnPointerExit(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  m_Routines.StopAll();
  if (auto group = m_CanvasGroup.lock()) m_Routines.Start(UIExtension::FadeToAlpha(*group, 1.0f, FadeTime));
}

void LongPressButton::OnPointerDown(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  m_Routines.StopAll();
  if (auto group = m_CanvasGroup.lock()) group->SetAlpha(OnClickAlpha);
  // Starts the interval at the press; with an older time left here, the next Update could click
  // again at once.
  m_RecordTime = GameTime();
  m_IsPressed = true;
  m_OnClick.Invoke();
}

void LongPressButton::OnPointerUp(engine::PointerEventData& data) {
  if (!IsPrimary(data)) return;
  m_Routines.StopAll();
  if (auto group = m_CanvasGroup.lock()) group->SetAlpha(OnHoverAlpha);
  m_IsPressed = false;
}

void LongPressButton::OnEnable() { m_IsPressed = false; }

// Clearing the flag matters as much as the look: if the release never reaches a disabled button, a
// press left set would let Update go on repeating clicks.
void LongPressButton::OnDisable() {
  m_Routines.StopAll();
  if (auto group = m_CanvasGroup.lock()) group->SetAlpha(1.0f);
  m_IsPressed = false;
}

// CustomOnHoverUI and the markers

engine::ComponentTypeInfo CustomOnHoverUI::TypeInfo() {
  return engine::DescribeComponent<CustomOnHoverUI>("CustomOnHoverUI", {});
}

void CustomOnHoverUI::OnPointerEnter(engine::PointerEventData&) { m_OnHover.Invoke(); }

// It adds no fields of its own; the last argument names the base type.
engine::ComponentTypeInfo CustomSlider::TypeInfo() {
  return engine::DescribeComponent<CustomSlider>("CustomSlider", {}, "Slider");
}

engine::ComponentTypeInfo CustomRichTextInputField::TypeInfo() {
  return engine::DescribeComponent<CustomRichTextInputField>("CustomRichTextInputField", {}, "RichTextInputField");
}

}  // namespace Brackenly::UI
