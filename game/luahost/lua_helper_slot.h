// One entry of the Lua host's helper registry: the helper component found on
// the host's direct child of a fixed name, cached weakly after the first
// lookup.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/exception.h"

namespace Brackenly {

template <class THelper>
class LuaHelperSlot {
 public:
  // `childName` names both the child object and the helper class on it.
  explicit LuaHelperSlot(const char* childName) : m_ChildName(childName) {}

  // The cached helper when it is still alive; otherwise looks it up under
  // `host` and caches it. Throws framework::FrameworkException naming the
  // child when it or its helper component is missing.
  THelper* Get(const engine::Component& host) {
    if (THelper* cached = Cached()) return cached;
    engine::SceneObject* owner = host.GetSceneObject();
    const std::string ownerName = owner ? owner->GetName() : std::string("(destroyed)");
    engine::Transform* child = owner ? owner->GetTransform()->Find(m_ChildName) : nullptr;
    if (!child) {
      throw framework::FrameworkException("The Lua host '" + ownerName + "' has no child object named '" +
                                          m_ChildName + "'.");
    }
    auto* helper = child->GetSceneObject()->template GetComponent<THelper>();
    if (!helper) {
      throw framework::FrameworkException("The child object '" + std::string(m_ChildName) + "' of the Lua host '" +
                                          ownerName + "' has no " + m_ChildName + " component.");
    }
    m_Ref = engine::WeakFrom(helper);
    return helper;
  }

  // The cached helper if it is alive, without looking anything up.
  THelper* Cached() const {
    auto locked = m_Ref.lock();
    return locked && locked->IsAlive() ? locked.get() : nullptr;
  }

  // Shuts the cached helper down when it is alive; never looks one up.
  void ShutdownCached() const {
    if (THelper* helper = Cached()) helper->Shutdown();
  }

  const char* ChildName() const { return m_ChildName; }

 private:
  const char* m_ChildName;
  std::weak_ptr<THelper> m_Ref;
};

}  // namespace Brackenly
