/*
 * Turns pointer positions, buttons and scrolling into handler calls on scene objects. Each press,
 * release and scroll first runs PointerMove, which casts into the scene, stores the hit, updates
 * hover and advances drags, so the later steps work from a current hit. One record per pointer and
 * button carries the state from press to release, and the selection is kept separately for submit
 * and move events. Objects are remembered through weak references and looked up again before use,
 * because handlers may destroy them.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace engine {
namespace {

// Measured between presses, in unscaled time, so slowing or pausing the game does not change it.
constexpr double kDoubleClickSeconds = 0.3;

// Gives null for an object that is gone or no longer alive. The returned pointer does not keep the
// object alive, so it is for use at once and not for storing.
SceneObject* Lock(const std::weak_ptr<SceneObject>& ref) {
  auto locked = ref.lock();
  return locked && locked->IsAlive() ? locked.get() : nullptr;
}

// `object` and its parents, deepest first.
std::vector<SceneObject*> Chain(SceneObject* object) {
  std::vector<SceneObject*> chain;
  for (SceneObject* o = object; o;) {
    chain.push_back(o);
    Transform* parent = o->GetTransform()->GetParent();
    o = parent ? parent->GetSceneObject() : nullptr;
  }
  return chain;
}

}  // namespace

ComponentTypeInfo EventSystem::TypeInfo() {
  return DescribeComponent<EventSystem>("EventSystem", {Field("dragThreshold", &EventSystem::m_DragThreshold)});
}

// With several running systems, the first in root order wins.
EventSystem* EventSystem::Current(const World& world) {
  for (const auto& root : world.Roots()) {
    for (EventSystem* system : root->GetComponentsInChildren<EventSystem>()) {
      if (system->IsActiveAndEnabled()) return system;
    }
  }
  return nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screenPoint) const {
  std::vector<RaycastResult> results;
  RaycastAll(screenPoint, results);
  return results;
}

void EventSystem::RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const {
  results.clear();
  if (!GetSceneObject()) return;
  // A member used as scratch space, so its memory is reused from cast to cast. It is emptied again
  // afterwards to keep no pointers to components that may go away.
  m_Raycasters.clear();
  for (const auto& root : GetWorld().Roots()) {
    auto found = root->GetComponentsInChildren<BaseRaycaster>();
    m_Raycasters.insert(m_Raycasters.end(), found.begin(), found.end());
  }
  for (BaseRaycaster* raycaster : m_Raycasters) raycaster->Raycast(screenPoint, results);
  m_Raycasters.clear();
  // Sorted once over the hits of all raycasters together; PointerMove takes the first entry as the
  // object under the pointer.
  SortRaycastResults(results);
}

PointerEventData& EventSystem::Data(int pointerId, PointerButton button) {
  // Creates the record on first use only. Later calls get the same one back, which is how the last
  // position, click target and click time survive between events.
  auto [it, inserted] = m_Pointers.try_emplace(Key{pointerId, static_cast<int>(button)});
  if (inserted) {
    it->second.pointerId = pointerId;
    it->second.button = button;
  }
  return it->second;
}

const PointerEventData* EventSystem::Pointer(int pointerId, PointerButton button) const {
  auto it = m_Pointers.find(Key{pointerId, static_cast<int>(button)});
  return it == m_Pointers.end() ? nullptr : &it->second;
}

// Answers from the hit stored by the last PointerMove, without a new cast; a pointer that has not
// been seen yet gives false.
bool EventSystem::IsPointerOverObject(int pointerId) const {
  const PointerEventData* data = Pointer(pointerId);
  return data && Lock(data->pointerCurrentRaycast);
}

SceneObject* EventSystem::CurrentSelectedGameObject() const { return Lock(m_Selected); }

void EventSystem::SetSelectedGameObject(SceneObject* object) {
  SceneObject* before = Lock(m_Selected);
  if (object && !object->IsAlive()) object = nullptr;
  if (before == object) return;
  // Cleared before the deselect call and set before the select call, so a handler that asks for
  // the selection sees none in the first case and its own object in the second.
  m_Selected.reset();
  if (before) event_dispatch::Execute(before, EventKind::Deselect, m_BaseData);
  m_Selected = WeakFrom(object);
  if (object) event_dispatch::Execute(object, EventKind::Select, m_BaseData);
}

bool EventSystem::Submit() {
  if (!IsActiveAndEnabled()) return false;
  return event_dispatch::Execute(Lock(m_Selected), EventKind::Submit, m_BaseData);
}

bool EventSystem::Move(glm::vec2 direction) {
  if (!IsActiveAndEnabled()) return false;
  m_BaseData.moveDirection = direction;
  return event_dispatch::Execute(Lock(m_Selected), EventKind::Move, m_BaseData);
}

// Compares the parent chains of the old and new hit and notifies only the difference. Moving from
// child C to its sibling D under A sends an exit to C and an enter to D, while A hears nothing. A
// null hit exits everything.
void EventSystem::UpdateHover(PointerEventData& data, SceneObject* hit) {
  std::vector<SceneObject*> now = hit ? Chain(hit) : std::vector<SceneObject*>{};
  auto& before = m_Hovered[data.pointerId];
  std::vector<SceneObject*> old;
  for (const auto& ref : before) {
    if (SceneObject* o = Lock(ref)) old.push_back(o);
  }
  // The stored chain is deepest first, so children are left before their parents.
  for (SceneObject* o : old) {
    if (std::find(now.begin(), now.end(), o) == now.end()) {
      event_dispatch::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
  }
  data.pointerEnter = WeakFrom(event_dispatch::GetEventHandler<IPointerEnterHandler>(hit));
  for (auto it = now.rbegin(); it != now.rend(); ++it) {  // outermost first, as the pointer comes in
    if (std::find(old.begin(), old.end(), *it) == old.end()) {
      event_dispatch::Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
  }
  // Stored in the order of Chain, which the exit loop of the next call relies on.
  before.clear();
  for (SceneObject* o : now) before.push_back(WeakFrom(o));
}

void EventSystem::PointerMove(glm::vec2 position, int pointerId) {
  if (!IsActiveAndEnabled()) return;
  RaycastAll(position, m_Hits);
  SceneObject* hit = m_Hits.empty() ? nullptr : m_Hits.front().object;
  // Hover goes with the primary button's state; every button's state moves.
  PointerEventData& primary = Data(pointerId, PointerButton::Left);
  // Keys sort by pointer id first, so the records of one pointer are neighbours and the loop ends
  // at the next id.
  for (auto it = m_Pointers.lower_bound(Key{pointerId, 0}); it != m_Pointers.end() && it->first.first == pointerId;
       ++it) {
    PointerEventData& data = it->second;
    // Needs the old position, so it comes before the overwrite: from x = 100 to 130 gives a delta
    // of 30.
    data.delta = position - data.position;
    data.position = position;
    data.pointerCurrentRaycast = WeakFrom(hit);
  }
  // Runs after all records are updated, so hover handlers see the new position whichever button's
  // record they read. Drags follow in a second loop.
  UpdateHover(primary, hit);
  for (auto it = m_Pointers.lower_bound(Key{pointerId, 0}); it != m_Pointers.end() && it->first.first == pointerId;
       ++it) {
    if (it->second.pressed) UpdateDrag(it->second);
  }
}

void EventSystem::UpdateDrag(PointerEventData& data) {
  SceneObject* drag = Lock(data.pointerDrag);
  if (!drag) return;
  bool began = false;
  if (!data.dragging) {
    glm::vec2 moved = data.position - data.pressPosition;
    float threshold = static_cast<float>(m_DragThreshold);
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 and
    // waits, while (6, 8) gives 100 and starts the drag. Once dragging is set the distance is not
    // tested again, so moving back does not end it.
    if (glm::dot(moved, moved) < threshold * threshold) return;
    data.dragging = true;
    began = true;
    event_dispatch::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    SceneObject* press = Lock(data.pointerPress);
    // An object that takes both the press and the drag keeps its press and can still be clicked on
    // release.
    if (press && press != drag) {
      // Dragging something else (a scroll view under a button) ends the press.
      event_dispatch::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      data.eligibleForClick = false;
      data.pointerPress.reset();
      data.pointerClick.reset();
    }
  }
  // The first drag call follows the begin call even without movement, which a threshold of 0
  // allows; after that a still pointer sends nothing.
  if (began || data.delta != glm::vec2(0.0f)) {
    event_dispatch::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
  }
}

void EventSystem::PointerDown(glm::vec2 position, int pointerId, PointerButton button) {
  if (!IsActiveAndEnabled()) return;
  Data(pointerId, button);         // exists before the move, so it moves too
  PointerMove(position, pointerId);  // hover and raycast are current before the press
  PointerEventData& data = Data(pointerId, button);
  SceneObject* hit = Lock(data.pointerCurrentRaycast);
  data.pressed = true;
  data.dragging = false;
  data.used = false;
  // The move above may have set a delta, but a press starts from rest.
  data.delta = glm::vec2(0.0f);
  data.pressPosition = position;
  data.eligibleForClick = true;
  data.pointerPressRaycast = WeakFrom(hit);
  data.pressEventCamera.reset();  // overlay canvases: screen points are world points
  SceneObject* down = event_dispatch::GetEventHandler<IPointerDownHandler>(hit);
  SceneObject* click = event_dispatch::GetEventHandler<IPointerClickHandler>(hit);
  // Read before it is overwritten below: the target of the last press decides whether this one
  // continues a series of clicks.
  SceneObject* previousClick = Lock(data.pointerClick);
  data.pointerClick = WeakFrom(click);
  // Falls back to the click target, so an object that handles only clicks still counts as pressed.
  data.pointerPress = WeakFrom(down ? down : click);
  SceneObject* select = event_dispatch::GetEventHandler<ISelectHandler>(hit);
  // Pressing where nothing can be selected passes null and clears the selection.
  if (select != CurrentSelectedGameObject()) SetSelectedGameObject(select);
  if (down) event_dispatch::Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  double now = GetWorld().GetTime().UnscaledTime();
  // Compares with the press just before: presses on one target at 1.0, 1.2 and 1.4 s count 1, 2
  // and 3, and another at 2.0 s starts again at 1.
  if (click && previousClick == click && data.clickTime >= 0 && now - data.clickTime < kDoubleClickSeconds) {
    ++data.clickCount;
  } else {
    data.clickCount = 1;
  }
  data.clickTime = now;
  SceneObject* drag = event_dispatch::GetEventHandler<IDragHandler>(hit);
  data.pointerDrag = WeakFrom(drag);
  // Told at the press, before any movement and whether or not a drag follows.
  if (drag) event_dispatch::Execute(drag, EventKind::InitializePotentialDrag, data);
}

// The drop goes first, while pointerDrag and the dragging flag are still set, so the drop target
// can see what is being dropped.
void EventSystem::EndDrag(PointerEventData& data, SceneObject* hit) {
  if (SceneObject* drop = event_dispatch::GetEventHandler<IDropHandler>(hit)) {
    event_dispatch::Execute<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(data); });
  }
  if (SceneObject* drag = Lock(data.pointerDrag)) {
    event_dispatch::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  }
  data.dragging = false;
}

void EventSystem::PointerUp(glm::vec2 position, int pointerId, PointerButton button) {
  if (!IsActiveAndEnabled()) return;
  PointerMove(position, pointerId);
  PointerEventData& data = Data(pointerId, button);
  // A release without a press only moves the pointer.
  if (!data.pressed) return;
  SceneObject* hit = Lock(data.pointerCurrentRaycast);
  if (SceneObject* press = Lock(data.pointerPress)) {
    event_dispatch::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  }
  SceneObject* click = Lock(data.pointerClick);
  // Clicks only if the release leads to the same click handler as the press; the object hit may be
  // a different one. Sliding off the target before releasing cancels the click.
  if (click && data.eligibleForClick && event_dispatch::GetEventHandler<IPointerClickHandler>(hit) == click) {
    event_dispatch::Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  }
  if (data.dragging) EndDrag(data, hit);
  data.pressed = false;
  data.eligibleForClick = false;
  // The click target and click time stay, as the next press needs them to count double clicks.
  data.pointerPress.reset();
  data.pointerDrag.reset();
}

void EventSystem::Click(glm::vec2 position, int pointerId) {
  PointerDown(position, pointerId);
  PointerUp(position, pointerId);
}

void EventSystem::Scroll(glm::vec2 position, glm::vec2 delta, int pointerId) {
  if (!IsActiveAndEnabled()) return;
  PointerMove(position, pointerId);
  // Scrolling has no button of its own and uses the left button's record.
  PointerEventData& data = Data(pointerId, PointerButton::Left);
  data.scrollDelta = delta;
  SceneObject* hit = Lock(data.pointerCurrentRaycast);
  if (SceneObject* handler = event_dispatch::GetEventHandler<IScrollHandler>(hit)) {
    event_dispatch::Execute<IScrollHandler>(handler, [&](IScrollHandler& h) { h.OnScroll(data); });
  }
}

// Ends running drags so that their objects can finish up, but sends no drop, then forgets all
// pointers, hover chains and the selection. After enabling, everything starts from fresh records.
void EventSystem::OnDisable() {
  for (auto& entry : m_Pointers) {
    PointerEventData& data = entry.second;  // a plain reference: lambdas cannot capture bindings in C++20
    if (data.dragging) {
      if (SceneObject* drag = Lock(data.pointerDrag)) {
        event_dispatch::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
      }
    }
  }
  m_Pointers.clear();
  m_Hovered.clear();
  m_Selected.reset();
}

}  // namespace engine
