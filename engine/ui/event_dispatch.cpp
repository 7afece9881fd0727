// Handler lookup and calls by event kind, for widgets that forward whatever
// event they received.
#include "engine/ui/event_system.h"

namespace engine::event_dispatch {
namespace {

// Calls `visit` with a null pointer of the handler interface of `kind` and
// the call that delivers such an event.
template <class Visit>
auto Dispatch(EventKind kind, Visit visit) {
  // The null pointer only carries the interface type to the visitor and must not be dereferenced.
  // The visitor's result is returned as it is, and since the return type is deduced, a visitor has
  // to return the same type for every interface.
  switch (kind) {
    case EventKind::PointerEnter:
      return visit(static_cast<IPointerEnterHandler*>(nullptr),
                   [](IPointerEnterHandler& h, PointerEventData& d) { h.OnPointerEnter(d); });
    case EventKind::PointerExit:
      return visit(static_cast<IPointerExitHandler*>(nullptr),
                   [](IPointerExitHandler& h, PointerEventData& d) { h.OnPointerExit(d); });
    case EventKind::PointerDown:
      return visit(static_cast<IPointerDownHandler*>(nullptr),
                   [](IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
    case EventKind::PointerUp:
      return visit(static_cast<IPointerUpHandler*>(nullptr),
                   [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
    case EventKind::PointerClick:
      return visit(static_cast<IPointerClickHandler*>(nullptr),
                   [](IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); });
    case EventKind::InitializePotentialDrag:
      return visit(static_cast<IInitializePotentialDragHandler*>(nullptr),
                   [](IInitializePotentialDragHandler& h, PointerEventData& d) { h.OnInitializePotentialDrag(d); });
    case EventKind::BeginDrag:
      return visit(static_cast<IBeginDragHandler*>(nullptr),
                   [](IBeginDragHandler& h, PointerEventData& d) { h.OnBeginDrag(d); });
    case EventKind::Drag:
      return visit(static_cast<IDragHandler*>(nullptr), [](IDragHandler& h, PointerEventData& d) { h.OnDrag(d); });
    case EventKind::EndDrag:
      return visit(static_cast<IEndDragHandler*>(nullptr),
                   [](IEndDragHandler& h, PointerEventData& d) { h.OnEndDrag(d); });
    case EventKind::Drop:
      return visit(static_cast<IDropHandler*>(nullptr), [](IDropHandler& h, PointerEventData& d) { h.OnDrop(d); });
    case EventKind::Scroll:
      return visit(static_cast<IScrollHandler*>(nullptr),
                   [](IScrollHandler& h, PointerEventData& d) { h.OnScroll(d); });
    case EventKind::Select:
      return visit(static_cast<ISelectHandler*>(nullptr),
                   [](ISelectHandler& h, PointerEventData& d) { h.OnSelect(d); });
    case EventKind::Deselect:
      return visit(static_cast<IDeselectHandler*>(nullptr),
                   [](IDeselectHandler& h, PointerEventData& d) { h.OnDeselect(d); });
    case EventKind::Submit:
      return visit(static_cast<ISubmitHandler*>(nullptr),
                   [](ISubmitHandler& h, PointerEventData& d) { h.OnSubmit(d); });
    // Leaves the switch for the return below, which gives the function a result on every path. A
    // new event kind needs its own case above, or it would be delivered as a move.
    case EventKind::Move:
      break;
  }
  // Submit, select and move events use the same data type as pointer events, so one call signature
  // serves all kinds.
  return visit(static_cast<IMoveHandler*>(nullptr), [](IMoveHandler& h, PointerEventData& d) { h.OnMove(d); });
}

}  // namespace

// The lambda deduces H from the pointer's type and ignores the call. Naming H explicitly selects
// the template overload, so this function does not call itself.
bool HasHandler(const SceneObject& object, EventKind kind) {
  return Dispatch(kind, [&]<class H>(H*, auto) { return HasHandler<H>(object); });
}

// Same scheme as HasHandler: the kind known at run time picks the interface, and the template
// lookup does the work.
SceneObject* GetEventHandler(SceneObject* start, EventKind kind) {
  return Dispatch(kind, [&]<class H>(H*, auto) { return GetEventHandler<H>(start); });
}

// Joins both parts that Dispatch supplies: for Scroll, H becomes IScrollHandler and the call runs
// OnScroll with the data. Data is captured by reference, so changes a handler makes are seen by
// the caller and by later handlers.
bool Execute(SceneObject* object, EventKind kind, PointerEventData& data) {
  return Dispatch(kind, [&]<class H>(H*, auto call) {
    return Execute<H>(object, [&](H& handler) { call(handler, data); });
  });
}

// Looks up one receiver and runs the event on that object alone. The result tells which object was
// chosen, or null if there was none; what Execute returned is not passed on.
SceneObject* ExecuteHierarchy(SceneObject* start, EventKind kind, PointerEventData& data) {
  SceneObject* handler = GetEventHandler(start, kind);
  if (handler) Execute(handler, kind, data);
  return handler;
}

}  // namespace engine::event_dispatch
