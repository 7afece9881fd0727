/*
 * Passes the world's scaled and unscaled frame times to the event pool, and shuts the pool down
 * before the component leaves the registry.
 */
#include "framework/components/event_component.h"

#include "engine/scene/world.h"

namespace framework {

void EventComponent::Update() {
  const auto& time = GetWorld().GetTime();
  EventPool::Update(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
}

void EventComponent::OnDestroy() {
  EventPool::Shutdown();
  FrameworkComponent::OnDestroy();
}

}  // namespace framework
