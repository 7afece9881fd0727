/*
 * Moves UI rectangles with the pointer. Pointer positions are converted with the press camera, and
 * the offset taken at the start of a drag is added to later points, so that the grabbed spot can
 * stay under the pointer. UIDrag moves its rectangle freely and passes the end of the drag to
 * BaseDrag, which can send drop events. UIDragImage keeps to ranges worked out in Start, and its
 * Update may go on moving the image to an edge after release; clicks are ignored until that ends.
 */
#include "game/ui/widgets/drag.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/core/exception.h"
#include "engine/platform/screen.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "game/ui/widgets/widget_support.h"

namespace Brackenly::UI {
namespace {

const engine::Camera* PressCamera(const engine::PointerEventData& data) {
  return dynamic_cast<const engine::Camera*>(data.pressEventCamera.lock().get());
}

// Below the minimum gives the minimum; anything else is capped at the maximum.
float ClampRange(float v, glm::vec2 range) { return v < range.x ? range.x : std::min(v, range.y); }

}  // namespace

// BaseDrag

engine::ComponentTypeInfo BaseDrag::TypeInfo() {
  engine::ComponentTypeInfo info;
  info.name = "BaseDrag";
  info.create = [](engine::SceneObject&) -> engine::Component* {
    throw engine::EngineException("BaseDrag is a base type; use UIDrag or UIDragImage.");
  };
  info.fields.push_back(engine::Field("dropAll", &BaseDrag::dropAll));
  return info;
}

// Works in two passes, hits first and handlers second, with a list that keeps no target alive. The
// event's press-raycast is overwritten for each live target and still holds the last one
// afterwards.
void BaseDrag::OnEndDrag(engine::PointerEventData& data) {
  if (!dropAll || !GetSceneObject()) return;
  engine::EventSystem* events = engine::EventSystem::Current(GetWorld());
  if (!events) return;
  std::vector<engine::RaycastResult> hits;  // a drop is rare; the list is its own
  events->RaycastAll(data.position, hits);
  std::vector<std::weak_ptr<engine::SceneObject>> targets;
  engine::SceneObject* dragged = data.pointerDrag.lock().get();
  for (const auto& hit : hits) {
    if (hit.object && hit.object != dragged) targets.push_back(engine::WeakFrom(hit.object));
  }
  // Handlers may destroy objects: each target is checked when its turn comes.
  for (const auto& ref : targets) {
    auto target = ref.lock();
    if (!target || !target->IsAlive()) continue;
    data.pointerPressRaycast = ref;
    engine::event_dispatch::Execute(target.get(), engine::EventKind::Drop, data);
  }
}

// UIDrag

engine::ComponentTypeInfo UIDrag::TypeInfo() {
  return engine::DescribeComponent<UIDrag>(
      "UIDrag",
      {engine::Field("m_isPrecision", &UIDrag::m_isPrecision),
       engine::EnumField("m_OpMode", &UIDrag::m_OpMode,
                         {{"None", 0}, {"EnableRotateX", 1}, {"EnableRotateY", 2}, {"EnablePosition", 3}})},
      "BaseDrag");
}

// Call this before setting the mode or model id, as it resets both. It is also the one place that
// fills m_rt, without which EnablePosition moves nothing.
void UIDrag::Initialized() {
  m_rt = engine::WeakFrom(GetSceneObject() ? GetSceneObject()->GetRectTransform() : nullptr);
  m_OpMode = OpMode::None;
  m_CurrentOffsetAngle = glm::vec2(0.0f);
  m_ModelAssetId = 0;
}

// A rectangle at (300, 200, 0) grabbed at (280, 190, 0) gets the offset (20, 10, 0), so a pointer
// at (400, 250, 0) puts it at (420, 260, 0). Without precision, or when the conversion fails here,
// the offset stays zero and later points place the rectangle's position right at the pointer.
void UIDrag::OnBeginDrag(engine::PointerEventData& data) {
  m_offset = glm::vec3(0.0f);
  auto rt = m_rt.lock();
  glm::vec3 point;
  if (m_isPrecision && rt && ScreenPointToWorldPointInRectangle(rt.get(), data.position, PressCamera(data), point)) {
    m_offset = rt->Position() - point;
  }
  Move(data);
}

void UIDrag::OnDrag(engine::PointerEventData& data) { Move(data); }

void UIDrag::OnEndDrag(engine::PointerEventData& data) {
  // The last move comes before the drops, so handlers see the rectangle at its release point.
  Move(data);
  BaseDrag::OnEndDrag(data);
}

void UIDrag::Move(const engine::PointerEventData& data) {
  switch (m_OpMode) {
    case OpMode::EnablePosition: {
      auto rt = m_rt.lock();
      glm::vec3 point;
      if (rt && ScreenPointToWorldPointInRectangle(rt.get(), data.position, PressCamera(data), point)) {
        rt->SetPosition(point + m_offset);
      }
      break;
    }
    case OpMode::EnableRotateX:
      m_CurrentOffsetAngle.x += data.delta.x;
      m_CurrentOffsetAngle.y = 0.0f;
      break;
    case OpMode::EnableRotateY:
      m_CurrentOffsetAngle.x = 0.0f;
      m_CurrentOffsetAngle.y += data.delta.y;
      break;
    case OpMode::None: break;
  }
  // No model turns with the deltas yet: they are dropped each step.
  m_CurrentOffsetAngle = glm::vec2(0.0f);
}

// UIDragImage

engine::ComponentTypeInfo UIDragImage::TypeInfo() {
  return engine::DescribeComponent<UIDragImage>("UIDragImage",
                                                {engine::Field("container", &UIDragImage::container),
                                                 engine::Field("m_IsLockUpDown", &UIDragImage::m_IsLockUpDown),
                                                 engine::Field("m_IsAdsorbLeftRight", &UIDragImage::m_IsAdsorbLeftRight)},
                                                "BaseDrag");
}

void UIDragImage::Awake() { m_rt = engine::WeakFrom(GetSceneObject()->GetRectTransform()); }

// The ranges hold the local positions at which the image's edges meet the container's. A container
// from -500 to 500 and an image from -50 to 50 give x from -450 to 450. Without a container both
// ranges stay (0, 0), which pins the image to x and y of 0 while dragged.
void UIDragImage::Start() {
  auto rt = m_rt.lock();
  auto box = container.lock();
  if (rt && box) {
    engine::Rect c = box->GetRect();
    engine::Rect r = rt->GetRect();
    m_RangeMaxX = {c.x - r.x, (c.x + c.width) - (r.x + r.width)};
    m_RangeMaxY = m_IsLockUpDown ? glm::vec2(0.0f) : glm::vec2(c.y - r.y, (c.y + c.height) - (r.y + r.height));
  }
  m_AdsorbPoint = glm::vec3(0.0f);
}

void UIDragImage::OnBeginDrag(engine::PointerEventData& data) {
  m_IsStartAdsorb = false;
  auto rt = m_rt.lock();
  if (rt && ScreenPointToLocalPointInRectangle(container.lock().get(), data.position, PressCamera(data), m_LocalPoint)) {
    m_offset = glm::vec2(rt->LocalPosition()) - m_LocalPoint;
  }
  m_IsDragImage = true;
}

void UIDragImage::OnDrag(engine::PointerEventData& data) {
  auto rt = m_rt.lock();
  if (!rt) return;
  glm::vec2 local;
  if (ScreenPointToLocalPointInRectangle(container.lock().get(), data.position, PressCamera(data), local)) {
    rt->SetLocalPosition({local + m_offset, 0.0f});
  }
  glm::vec3 p = rt->LocalPosition();
  m_TargetPoint = {ClampRange(p.x, m_RangeMaxX), ClampRange(p.y, m_RangeMaxY), p.z};
  rt->SetLocalPosition(m_TargetPoint);
}

// The sign of x picks the edge: with a range of -450 to 450, -20 goes to -450 and 0 goes to 450.
// The early return keeps m_IsDragImage set, and Update clears it once the image arrives.
void UIDragImage::OnEndDrag(engine::PointerEventData&) {
  auto rt = m_rt.lock();
  if (m_IsAdsorbLeftRight && rt) {
    glm::vec3 p = rt->LocalPosition();
    float snapX = p.x >= 0.0f ? m_RangeMaxX.y : m_RangeMaxX.x;
    if (p.x != snapX) {
      m_AdsorbPoint = {snapX, p.y, p.z};
      m_IsStartAdsorb = true;
      return;
    }
  }
  m_IsDragImage = false;
}

void UIDragImage::Update() {
  if (!m_IsStartAdsorb) return;
  auto rt = m_rt.lock();
  if (!rt) return;
  glm::vec3 p = rt->LocalPosition();
  glm::vec3 to = m_AdsorbPoint - p;
  float distance = glm::length(to);
  float step = m_AdsorbSpeed * static_cast<float>(GetWorld().GetTime().DeltaTime());
  // Landing when the rest fits in one step prevents overshoot and a division by a zero distance.
  // At speed 2000 a frame of 0.01 covers 20 units.
  p = distance <= step ? m_AdsorbPoint : p + to / distance * step;
  rt->SetLocalPosition(p);
  glm::vec3 left = m_AdsorbPoint - p;
  if (glm::dot(left, left) < 1e-10f) {
    m_IsStartAdsorb = false;
    m_IsDragImage = false;
  }
}

void UIDragImage::OnPointerClick(engine::PointerEventData&) {
  if (!m_IsDragImage) m_OnClick.Invoke();
}

// A 1080 by 1920 screen gives h = 1920, and a square one counts as portrait. The vertical offsets
// stay, and the ranges from Start are not recalculated.
void UIDragImage::SetRectTransformSize() {
  engine::ScreenSize screen = engine::GetScreenSize();
  float h = screen.height >= screen.width ? static_cast<float>(screen.height) : 0.0f;
  if (auto box = container.lock()) {
    box->SetOffsetMin({-h, box->OffsetMin().y});
    box->SetOffsetMax({h, box->OffsetMax().y});
  }
  if (auto rt = m_rt.lock()) {
    rt->SetOffsetMin({-h / 2, rt->OffsetMin().y});
    rt->SetOffsetMax({h / 2, rt->OffsetMax().y});
  }
}

}  // namespace Brackenly::UI
