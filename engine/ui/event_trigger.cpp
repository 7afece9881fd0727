/*
 * Keeps callbacks grouped in one entry per event kind and runs them when the object receives that
 * event. The pointer handlers in the header forward to Execute, which gathers the matching
 * callbacks and calls them in turn with the same PointerEventData, so what one callback changes in
 * the data the next one sees.
 */
#include "engine/ui/event_trigger.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace engine {

ComponentTypeInfo EventTrigger::TypeInfo() { return DescribeComponent<EventTrigger>("EventTrigger", {}); }

void EventTrigger::AddListener(EventTriggerType eventID, Callback callback) {
  for (Entry& entry : m_Entries) {
    if (entry.eventID == eventID) {
      entry.callbacks.push_back(std::move(callback));
      return;
    }
  }
  m_Entries.push_back({eventID, {std::move(callback)}});
}

int EventTrigger::ListenerCount(EventTriggerType eventID) const {
  int count = 0;
  for (const Entry& entry : m_Entries)
    if (entry.eventID == eventID) count += static_cast<int>(entry.callbacks.size());
  return count;
}

void EventTrigger::Execute(EventTriggerType eventID, PointerEventData& data) {
  // A copy: a callback may change the entries, or destroy this object.
  std::vector<Callback> callbacks;
  for (const Entry& entry : m_Entries)
    if (entry.eventID == eventID) callbacks.insert(callbacks.end(), entry.callbacks.begin(), entry.callbacks.end());
  for (const Callback& callback : callbacks) {
    // Calling an empty std::function throws std::bad_function_call, which would be logged as a
    // failure. ListenerCount still counts such a callback.
    if (!callback) continue;
    try {
      callback(data);
    } catch (const std::exception& e) {
      SceneObject* object = GetSceneObject();
      LogError("Failed to run an event trigger callback on '{}': {}", object ? object->GetName() : "", e.what());
    }
  }
}

}  // namespace engine
