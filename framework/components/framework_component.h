// Base of the framework's manager components: each registers itself with the
// component registry when it wakes, and leaves it when destroyed.
#pragma once

#include "engine/scene/component.h"

namespace framework {

class FrameworkComponent : public engine::Component {
 public:
  const char* TypeName() const override { return "FrameworkComponent"; }
  // Managers run before the game's components in every phase.
  int ExecutionOrder() const override { return -100; }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace framework
