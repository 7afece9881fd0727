// The event pool as a scene component: fired events are delivered in its
// frame update, before the game's components run.
#pragma once

#include "engine/scene/component_types.h"
#include "framework/components/manager_component.h"
#include "framework/event/event_pool.h"

namespace framework {

class EventComponent final : public UpdatedManagerComponent<EventPool> {
 public:
  const char* TypeName() const override { return "EventComponent"; }
  static engine::ComponentTypeInfo TypeInfo() { return engine::DescribeComponent<EventComponent>("EventComponent", {}); }
};

}  // namespace framework
