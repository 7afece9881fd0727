// Event triggers: a component that turns the pointer events its object
// receives from the event system into callbacks registered per event kind.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/component_types.h"
#include "engine/ui/pointer_events.h"

namespace engine {

enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  BeginDrag = 13,
  EndDrag = 14,
};

// Entries run in the order they were added; a callback may add or clear
// entries while it runs (the change applies from the next event). A
// callback's std::exception is logged and the other callbacks of the
// event still run.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
 public:
  using Callback = std::function<void(PointerEventData&)>;
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    std::vector<Callback> callbacks;
  };

  const char* TypeName() const override { return "EventTrigger"; }
  static ComponentTypeInfo TypeInfo();

  // Adds a callback to the entry of `eventID` (made when missing).
  void AddListener(EventTriggerType eventID, Callback callback);
  // Drops every entry.
  void ClearEntries() { m_Entries.clear(); }
  const std::vector<Entry>& Entries() const { return m_Entries; }
  // Number of callbacks registered for `eventID`.
  int ListenerCount(EventTriggerType eventID) const;

  void OnPointerEnter(PointerEventData& data) override { Execute(EventTriggerType::PointerEnter, data); }
  void OnPointerExit(PointerEventData& data) override { Execute(EventTriggerType::PointerExit, data); }
  void OnPointerDown(PointerEventData& data) override { Execute(EventTriggerType::PointerDown, data); }
  void OnPointerUp(PointerEventData& data) override { Execute(EventTriggerType::PointerUp, data); }
  void OnPointerClick(PointerEventData& data) override { Execute(EventTriggerType::PointerClick, data); }
  void OnBeginDrag(PointerEventData& data) override { Execute(EventTriggerType::BeginDrag, data); }
  void OnDrag(PointerEventData& data) override { Execute(EventTriggerType::Drag, data); }
  void OnEndDrag(PointerEventData& data) override { Execute(EventTriggerType::EndDrag, data); }
  void OnDrop(PointerEventData& data) override { Execute(EventTriggerType::Drop, data); }

 private:
  void Execute(EventTriggerType eventID, PointerEventData& data);

  std::vector<Entry> m_Entries;
};

}  // namespace engine
