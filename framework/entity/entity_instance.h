// The pool record of one built entity instance: the instance root object,
// its logic component and the template asset reference it holds.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/scene/scene_object.h"
#include "framework/objectpool/object_base.h"

namespace framework {

class Entity;

// Named by the asset, so a group's pool hands out instances of the asked-for
// template. Holds only weak references to scene objects: the world may tear
// an instance down on its own at any time.
class EntityInstance final : public ObjectBase {
 public:
  // Gives the template asset reference back (the manager's resource manager
  // may be gone by then; the function copes).
  using AssetRelease = std::function<void(const std::shared_ptr<engine::Asset>&)>;

  EntityInstance(std::string assetName, engine::SceneObject& object, std::shared_ptr<engine::Asset> asset,
                 AssetRelease releaseAsset);
  ~EntityInstance() override;

  // The instance root, or null once the world has torn it down.
  engine::SceneObject* Object() const;
  // The logic component, or null (none yet, or torn down).
  Entity* Logic() const;
  void SetLogic(Entity* logic);

 protected:
  // Unbinds the logic, destroys the instance object now and gives the asset back.
  void OnRelease(bool isShutdown) override;

 private:
  void GiveAssetBack();

  std::weak_ptr<engine::SceneObject> m_Object;
  std::weak_ptr<Entity> m_Logic;
  std::shared_ptr<engine::Asset> m_Asset;
  AssetRelease m_ReleaseAsset;
};

}  // namespace framework
