// A transparent layer that hands every pointer event to what lies beneath
// it, and a click logger for debugging.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/component_types.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/pointer_events.h"

namespace Brackenly::UI {

// Clicks, presses, releases, enter/exit, selection, submit, navigation and
// drag starts are passed on by the pass rule (PassEvent). The receiver of
// the initialise-potential-drag event is remembered until the drag ends:
// drag moves, drag ends and scrolls go straight to it.
class UITouchPass : public engine::Component,
                    public engine::IPointerClickHandler,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerEnterHandler,
                    public engine::IPointerExitHandler,
                    public engine::ISelectHandler,
                    public engine::IDeselectHandler,
                    public engine::ISubmitHandler,
                    public engine::IMoveHandler,
                    public engine::IInitializePotentialDragHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler,
                    public engine::IScrollHandler {
 public:
  const char* TypeName() const override { return "UITouchPass"; }
  static engine::ComponentTypeInfo TypeInfo();

  // The receiver of the current drag, or null.
  engine::SceneObject* CacheSceneObject() const { return m_CacheSceneObject.lock().get(); }

  void OnPointerClick(engine::PointerEventData& data) override { Pass(data, engine::EventKind::PointerClick); }
  void OnPointerDown(engine::PointerEventData& data) override { Pass(data, engine::EventKind::PointerDown); }
  void OnPointerUp(engine::PointerEventData& data) override { Pass(data, engine::EventKind::PointerUp); }
  void OnPointerEnter(engine::PointerEventData& data) override { Pass(data, engine::EventKind::PointerEnter); }
  void OnPointerExit(engine::PointerEventData& data) override { Pass(data, engine::EventKind::PointerExit); }
  void OnSelect(engine::PointerEventData& data) override { Pass(data, engine::EventKind::Select); }
  void OnDeselect(engine::PointerEventData& data) override { Pass(data, engine::EventKind::Deselect); }
  void OnSubmit(engine::PointerEventData& data) override { Pass(data, engine::EventKind::Submit); }
  void OnMove(engine::PointerEventData& data) override { Pass(data, engine::EventKind::Move); }
  void OnBeginDrag(engine::PointerEventData& data) override { Pass(data, engine::EventKind::BeginDrag); }
  void OnInitializePotentialDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnScroll(engine::PointerEventData& data) override;

 private:
  engine::SceneObject* Pass(engine::PointerEventData& data, engine::EventKind kind);

  std::weak_ptr<engine::SceneObject> m_CacheSceneObject;
  std::vector<engine::RaycastResult> m_Result;
};

// Logs every press that reaches it; nothing else.
class GlobalClickHandler : public engine::Component, public engine::IPointerDownHandler {
 public:
  const char* TypeName() const override { return "GlobalClickHandler"; }
  static engine::ComponentTypeInfo TypeInfo();
  void OnPointerDown(engine::PointerEventData& data) override;
};

}  // namespace Brackenly::UI
