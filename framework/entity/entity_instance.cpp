/*
 * Ties a built instance to the template asset reference it holds, and ends both. OnRelease unbinds
 * the logic, destroys the object and gives the asset back; the destructor gives it back if that
 * has not happened yet.
 */
#include "framework/entity/entity_instance.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "framework/entity/entity.h"

namespace framework {

EntityInstance::EntityInstance(std::string assetName, engine::SceneObject& object,
                               std::shared_ptr<engine::Asset> asset, AssetRelease releaseAsset)
    : ObjectBase(std::move(assetName)),
      m_Object(engine::WeakFrom(&object)),
      m_Asset(std::move(asset)),
      m_ReleaseAsset(std::move(releaseAsset)) {}

EntityInstance::~EntityInstance() { GiveAssetBack(); }

engine::SceneObject* EntityInstance::Object() const {
  auto object = m_Object.lock();
  return object && object->IsAlive() ? object.get() : nullptr;
}

Entity* EntityInstance::Logic() const {
  auto logic = m_Logic.lock();
  return logic && logic->IsAlive() ? logic.get() : nullptr;
}

void EntityInstance::SetLogic(Entity* logic) { m_Logic = engine::WeakFrom(logic); }

void EntityInstance::OnRelease(bool isShutdown) {
  (void)isShutdown;
  // Unbound first: the logic's OnDestroy must not call back into the pool
  // that is releasing this record.
  if (Entity* logic = Logic()) logic->Unbind();
  if (engine::SceneObject* object = Object()) object->GetWorld().DestroyImmediate(object);
  GiveAssetBack();
}

void EntityInstance::GiveAssetBack() {
  if (!m_Asset) return;
  // Emptied before the call, so the asset is given back at most once, even if the release function
  // throws or leads back here.
  auto asset = std::move(m_Asset);
  m_Asset.reset();
  if (!m_ReleaseAsset) return;
  // The destructor comes through here as well, and an exception leaving a destructor would end the
  // program.
  try {
    m_ReleaseAsset(asset);
  } catch (const std::exception& e) {
    engine::LogError("Failed to give back entity asset '{}': {}", Name(), e.what());
  }
}

}  // namespace framework
