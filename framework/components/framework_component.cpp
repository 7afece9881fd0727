/*
 * Registration goes through shared_from_this, so a shared_ptr must already own the component;
 * neither method can be called from a constructor or destructor.
 */
#include "framework/components/framework_component.h"

#include "framework/registry/component_registry.h"

namespace framework {

void FrameworkComponent::Awake() { ComponentRegistry::Register(shared_from_this()); }

void FrameworkComponent::OnDestroy() { ComponentRegistry::Unregister(shared_from_this()); }

}  // namespace framework
