/*
 * Forwards pointer events through Pass, which gives PassEvent this object and a reusable hit list
 * and returns the receiver. Only the preparation of a drag keeps that receiver; the later drag and
 * scroll handlers send to it directly, without a new search.
 */
#include "game/ui/widgets/touch_pass.h"

#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "game/ui/widgets/widget_support.h"

namespace Brackenly::UI {

engine::ComponentTypeInfo UITouchPass::TypeInfo() { return engine::DescribeComponent<UITouchPass>("UITouchPass", {}); }

engine::SceneObject* UITouchPass::Pass(engine::PointerEventData& data, engine::EventKind kind) {
  engine::SceneObject* self = GetSceneObject();
  return self ? PassEvent(*self, data, kind, m_Result) : nullptr;
}

// A pass that finds no receiver stores an empty reference, which also drops the one from an
// earlier drag.
void UITouchPass::OnInitializePotentialDrag(engine::PointerEventData& data) {
  m_CacheSceneObject = engine::WeakFrom(Pass(data, engine::EventKind::InitializePotentialDrag));
}

void UITouchPass::OnDrag(engine::PointerEventData& data) {
  engine::event_dispatch::Execute(CacheSceneObject(), engine::EventKind::Drag, data);
}

void UITouchPass::OnEndDrag(engine::PointerEventData& data) {
  engine::SceneObject* receiver = CacheSceneObject();
  // Cleared before the event goes out, so a receiver remembered during the handler is not wiped
  // afterwards.
  m_CacheSceneObject.reset();
  engine::event_dispatch::Execute(receiver, engine::EventKind::EndDrag, data);
}

void UITouchPass::OnScroll(engine::PointerEventData& data) {
  engine::event_dispatch::Execute(CacheSceneObject(), engine::EventKind::Scroll, data);
}

engine::ComponentTypeInfo GlobalClickHandler::TypeInfo() {
  return engine::DescribeComponent<GlobalClickHandler>("GlobalClickHandler", {});
}

void GlobalClickHandler::OnPointerDown(engine::PointerEventData&) {
  engine::LogDebug("@@@@@@@@@@@@@@@@ OnPointerDown @@@@@@@@@@@@@@@@");
}

}  // namespace Brackenly::UI
