// A framework manager as a scene component: the component is the manager,
// gets its frame update from the world's time and shuts it down when
// destroyed.
#pragma once

#include "engine/scene/world.h"
#include "framework/components/framework_component.h"

namespace framework {

template <class TManager>
class UpdatedManagerComponent : public FrameworkComponent, public TManager {
 protected:
  void Update() override {
    const auto& time = GetWorld().GetTime();
    TManager::Update(static_cast<float>(time.DeltaTime()), static_cast<float>(time.UnscaledDeltaTime()));
  }
  void OnDestroy() override {
    TManager::Shutdown();
    FrameworkComponent::OnDestroy();
  }
};

}  // namespace framework
